#include "PresetTestUtilities.h"

#include <atomic>
#include <map>
#include <thread>

using namespace brumo::test;

namespace
{
class StateStress : public PresetsFixture
{
protected:
    BrumoAudioProcessor processor;
};

// Every name the test makes current, with the kind it is made current as: a
// saved state whose name and flag disagree was torn between two writers.
const std::map<juce::String, bool> kindOf {
    { "Init", true },
    { "Alpha", true },
    { "Beta", false },
    { "Saved", false },
};

void expectConsistent (const juce::String& name, bool isFactory)
{
    const auto found = kindOf.find (name);
    ASSERT_NE (found, kindOf.end()) << name;
    EXPECT_EQ (isFactory, found->second) << name;
}
} // namespace

TEST_F (StateStress, HostStateCallsMeetPresetWorkOnTheMessageThread)
{
    const auto alpha = writeFile (processor.getFactoryPresetsFolder().getChildFile ("Alpha.brumopreset"),
                                  presetDocument ({ { "presetName", "Alpha" } }, { { "wobble", "0.1" }, { "rate", "7" } }));
    const auto beta = writeFile (processor.getUserPresetsFolder().getChildFile ("Beta.brumopreset"),
                                 presetDocument ({ { "presetName", "Beta" } }, { { "wobble", "0.9" }, { "gain", "-12" } }));

    const juce::MemoryBlock states[] = {
        stateBlock (presetDocument ({ { "presetName", "Alpha" }, { "presetIsFactory", "1" } }, { { "wobble", "0.2" }, { "mix", "0.5" } })),
        stateBlock (presetDocument ({ { "presetName", "Beta" }, { "presetIsFactory", "0" } }, { { "wobble", "0.8" }, { "squish", "0.9" } })),
    };

    constexpr int hostIterations = 600;
    constexpr int messageIterations = 300;

    std::atomic<bool> hostDone { false };
    std::vector<juce::MemoryBlock> saved;

    // The host's state thread: save, restore, look at the current preset.
    const auto hostThread = [&] {
        for (int i = 0; i < hostIterations; ++i)
        {
            if (i % 3 == 0)
                saved.push_back (saveState (processor));

            restoreState (processor, states[i % 2]);
            processor.getCurrentPresetName();
            processor.isCurrentPresetFactory();
        }

        hostDone = true;
    };
    std::thread host (hostThread);

    // The message thread: what the editor does meanwhile, posted rebuilds
    // included.
    for (int i = 0; i < messageIterations || ! hostDone; ++i)
    {
        switch (i % 4)
        {
            case 0:
                EXPECT_TRUE (processor.loadPresetFile (alpha, true));
                break;
            case 1:
                EXPECT_TRUE (processor.loadPresetFile (beta, false));
                break;
            case 2:
                EXPECT_TRUE (processor.saveUserPreset ("Saved").existsAsFile());
                break;
            default:
                processor.isPresetUnchanged();
                processor.getPresetValue ("wobble");
                pumpMessages (1);
                break;
        }
    }

    host.join();
    drainPostedCalls();

    ASSERT_EQ (saved.size(), (size_t) hostIterations / 3);

    for (const auto& block : saved)
    {
        const auto document = juce::parseXML (stateText (block));
        ASSERT_NE (document, nullptr);
        ASSERT_EQ (storedValues (*document).size(), 7u);
        expectConsistent (document->getStringAttribute ("presetName"), document->getBoolAttribute ("presetIsFactory"));
    }

    expectConsistent (processor.getCurrentPresetName(), processor.isCurrentPresetFactory());
}
