#include "HostileDocuments.h"
#include "Mutator.h"
#include "PresetTestUtilities.h"

#include <cmath>

using namespace brumo::test;

// Bounded fuzzing of the two parsers of outside data, the saved state and
// preset files, on the class: valid and hostile inputs mutated in the manner
// of a coverage fuzzer, with a fixed seed so that a failure can be replayed.
// tests/host/HostFuzzTests.cpp does the same through the built bundle.
namespace
{
// Whatever came in, each parameter holds a value of its range, and the
// preset bookkeeping holds numbers.
::testing::AssertionResult parametersAreSane (const BrumoAudioProcessor& processor)
{
    for (const auto* id : parameterIDs)
    {
        const auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const auto value = plain (processor, id);

        if (! std::isfinite (value) || value < range.start || value > range.end)
            return ::testing::AssertionFailure() << id << " holds " << value;

        if (! std::isfinite (processor.getPresetValue (id)))
            return ::testing::AssertionFailure() << id << " stores " << processor.getPresetValue (id);
    }

    return ::testing::AssertionSuccess();
}

class Fuzz : public PresetsFixture
{
protected:
    BrumoAudioProcessor processor;
};
} // namespace

TEST_F (Fuzz, SetStateInformationSurvivesBadBlocks)
{
    std::vector<juce::MemoryBlock> seeds;
    seeds.push_back (saveState (processor));
    setAll (processor, otherValues);
    ASSERT_TRUE (processor.saveUserPreset ("Seed Preset").existsAsFile());
    seeds.push_back (saveState (processor));
    seeds.push_back (stateBlock (presetDocument ({ { "presetName", "Hand" }, { "extra", "kept" } },
                                                 { { "rate", "7" }, { "freeRate", "11.5" }, { "gain", "-24" } })));

    for (const auto& hostile : hostileSeeds())
        seeds.push_back (stateBlock (hostile.toString()));

    juce::Random random (fuzzSeed());
    const auto iterations = fuzzIterations (3000);

    for (int i = 0; i < iterations; ++i)
    {
        const auto block = random.nextInt (10) == 0 ? garbage (random)
                                                    : mutate (seeds[(size_t) random.nextInt ((int) seeds.size())], random);

        // Mostly keep the header true to the text, so the XML parser is what
        // gets exercised.
        juce::MemoryBlock input (block);

        if (input.getSize() > 8 && random.nextInt (4) != 0)
        {
            const auto length = (juce::uint32) input.getSize() - 8;
            input.copyFrom (&length, 4, 4);
        }

        processor.setStateInformation (input.getData(), (int) input.getSize());
        ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;

        if (i % 100 == 99)
        {
            drainPostedCalls();
            ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;
        }
    }

    // Still a working processor: its own state goes round.
    drainPostedCalls();
    const auto document = juce::parseXML (stateText (saveState (processor)));
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("BrumoState"));
}

TEST_F (Fuzz, PresetFilesSurviveBadText)
{
    processor.installFactoryPresets();
    setAll (processor, otherValues);
    const auto userSeed = processor.saveUserPreset ("Seed Preset");
    ASSERT_TRUE (userSeed.existsAsFile());

    std::vector<juce::MemoryBlock> seeds;

    for (const auto& file : { userSeed,
                              processor.getFactoryPresetsFolder().getChildFile ("Stepper.brumopreset"),
                              processor.getFactoryPresetsFolder().getChildFile ("Chuckle.brumopreset") })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        seeds.push_back (data);
    }

    for (const auto& hostile : hostileSeeds())
        seeds.push_back (hostile);

    const auto target = processor.getUserPresetsFolder().getChildFile ("Fuzz.brumopreset");
    juce::Random random (fuzzSeed());
    const auto iterations = fuzzIterations (2000);

    for (int i = 0; i < iterations; ++i)
    {
        const auto text = mutate (seeds[(size_t) random.nextInt ((int) seeds.size())], random);
        ASSERT_TRUE (target.replaceWithData (text.getData(), text.getSize()) || text.isEmpty());

        if (processor.loadPresetFile (target, random.nextBool()))
        {
            EXPECT_TRUE (processor.getCurrentPresetName().isNotEmpty()) << "iteration " << i;
        }

        ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;

        // The rebuild reads the same file by name, unsnapped.
        processor.restorePresetSnapshot ("Fuzz");
        processor.isPresetUnchanged();
        ASSERT_TRUE (parametersAreSane (processor)) << "iteration " << i;
    }
}
