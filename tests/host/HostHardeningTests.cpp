// What a damaged or crafted project, a preset file on disk or a host that
// breaks the rules can hand the built bundle: none of it may crash or hang
// the host, and whatever can be recovered is.

#include "ComponentState.h"
#include "HostedPlugin.h"
#include "HostileDocuments.h"
#include "StateFormat.h"
#include "WobbleReference.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numPluginParameters = 7; // the wrapper's bypass follows them
constexpr int bypassIndex = numPluginParameters;

std::unique_ptr<juce::AudioPluginInstance> load (int blockSize = 512)
{
    juce::String error;
    auto plugin = loadPlugin (sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// What a host shows of every parameter, the bypass included.
juce::StringArray parameterTexts (juce::AudioPluginInstance& plugin)
{
    juce::StringArray texts;

    for (auto* parameter : plugin.getParameters())
        texts.add (parameter->getName (32) + " " + parameter->getCurrentValueAsText());

    return texts;
}

// An instance moved away from the defaults, and the component state it saves.
struct Saved
{
    juce::MemoryBlock state;
    juce::StringArray texts;
};

Saved savedFromMovedInstance (bool bypassed = false)
{
    auto source = load();
    const auto& parameters = source->getParameters();
    parameters[0]->setValueNotifyingHost (0.25f); // wobble
    parameters[1]->setValueNotifyingHost (1.0f);  // rate "Free"
    parameters[6]->setValueNotifyingHost (0.5f);  // output -6 dB
    parameters[bypassIndex]->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    pumpMessages (50);
    return { componentState (*source), parameterTexts (*source) };
}

// The size field of a component state's trailer, written in place.
juce::MemoryBlock withSizeField (juce::MemoryBlock state, juce::uint64 size)
{
    const auto at = state.getSize() - trailerIdentifierSize - sizeof (juce::uint64);
    const auto little = juce::ByteOrder::swapIfBigEndian (size);
    state.copyFrom (&little, at, sizeof (little));
    return state;
}

void appendCompressedInt (juce::MemoryOutputStream& out, int value) { out.writeCompressedInt (value); }
} // namespace

// A size field that does not fit inside the block is never followed: the
// plug-in's own state before it is read, and only the wrapper's bypass flag
// is lost.
TEST (HostHardening, DamagedTrailerSizesAreNeverFollowed)
{
    const auto saved = savedFromMovedInstance();
    const auto pluginBytes = withoutTrailer (saved.state).getSize();
    ASSERT_LT (pluginBytes, saved.state.getSize()) << "the state carries the wrapper's trailer";

    // The private data must end before the size field, after the zero word.
    const auto largestThatFits = saved.state.getSize() - trailerIdentifierSize - 2 * sizeof (juce::uint64);

    struct Case
    {
        const char* what;
        juce::uint64 size;
        bool restored;
    };

    const Case cases[] = {
        { "0x7fffffff", 0x7fffffffu, true },
        { "every bit set", ~(juce::uint64) 0, true },
        { "the top bit alone", (juce::uint64) 1 << 63, true },
        { "one byte more than fits", largestThatFits + 1, true },
        { "zero", 0, true },
        // Fits, so it is followed: what it calls private data is the
        // plug-in's and fails the wrapper's checks, and the plug-in gets nothing.
        { "as large as fits", largestThatFits, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        const auto before = parameterTexts (*plugin);
        ASSERT_NE (before, saved.texts);

        restoreComponentState (*plugin, withSizeField (saved.state, c.size));
        pumpMessages (20);

        EXPECT_EQ (parameterTexts (*plugin), c.restored ? saved.texts : before);
    }
}

// The private data is read only as the wrapper writes it: a tree of its type
// holding numbers and flags and no children. Anything else leaves the bypass
// as it was, and the plug-in's own state is restored all the same.
TEST (HostHardening, CraftedPrivateDataIsIgnored)
{
    const auto saved = savedFromMovedInstance();
    const auto savedBypassedText = savedFromMovedInstance (true).texts[bypassIndex];
    const auto pluginState = withoutTrailer (saved.state);

    const auto treeHeader = [] (juce::MemoryOutputStream& out, int numProperties) {
        out.write (trailerIdentifier, trailerIdentifierSize + 1); // with its terminator
        appendCompressedInt (out, numProperties);
    };

    juce::MemoryOutputStream hugeChildCount, deepChildren, deepArrays, stringFlag;

    treeHeader (hugeChildCount, 0);
    appendCompressedInt (hugeChildCount, 0x7fffffff);

    // Each level: a type "a", no properties, one child.
    treeHeader (deepChildren, 0);
    appendCompressedInt (deepChildren, 1);
    for (int i = 0; i < 100000; ++i)
    {
        deepChildren.write ("a", 2);
        appendCompressedInt (deepChildren, 0);
        appendCompressedInt (deepChildren, 1);
    }

    // "Bypass" holding an array holding an array, and so on: each level a
    // size, the array marker (7) and one element.
    treeHeader (deepArrays, 1);
    deepArrays.write ("Bypass", 7);
    for (int i = 0; i < 100000; ++i)
    {
        appendCompressedInt (deepArrays, 1);
        deepArrays.writeByte (7);
        appendCompressedInt (deepArrays, 1);
    }

    // "Bypass" as the string "1" (marker 5): size 3, marker, text, terminator.
    treeHeader (stringFlag, 1);
    stringFlag.write ("Bypass", 7);
    appendCompressedInt (stringFlag, 3);
    stringFlag.writeByte (5);
    stringFlag.write ("1", 2);
    appendCompressedInt (stringFlag, 0);

    struct Case
    {
        const char* what;
        juce::MemoryBlock privateBytes;
        bool bypassed;
    };

    const Case cases[] = {
        { "a child count of 0x7fffffff", hugeChildCount.getMemoryBlock(), false },
        { "children nested 100000 deep", deepChildren.getMemoryBlock(), false },
        { "arrays nested 100000 deep", deepArrays.getMemoryBlock(), false },
        { "the flag as a string", stringFlag.getMemoryBlock(), false },
        { "the wrapper's own, bypassed", privateData (true), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);

        restoreComponentState (*plugin, withTrailer (pluginState, c.privateBytes));
        pumpMessages (20);

        auto expected = saved.texts;
        expected.set (bypassIndex, c.bypassed ? savedBypassedText : saved.texts[bypassIndex]);
        EXPECT_EQ (parameterTexts (*plugin), expected);
    }
}

// A host that sends more samples than it announced in setupProcessing gets
// them all processed, exactly as the engine model processes them.
TEST (HostHardening, BlocksLongerThanAnnouncedAreProcessedInFull)
{
    struct Case
    {
        int announced;
        int blockSize;
        int channels;
    };

    const Case cases[] = { { 64, 1000, 2 }, { 256, 4096, 1 }, { 512, 513, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "announced " << c.announced << ", sent " << c.blockSize << ", " << c.channels << " channels");
        auto plugin = load (c.announced);
        ASSERT_NE (plugin, nullptr);

        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        plugin->prepareToPlay (sampleRate, c.announced);

        brumo::reference::WobbleModel model;
        model.prepare (sampleRate, {});
        float worstError = 0.0f;

        for (int position = 0; position < 4 * c.blockSize; position += c.blockSize)
        {
            // The channels differ, so a channel written over by another shows.
            juce::AudioBuffer<float> buffer (c.channels, c.blockSize);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (ch + 1) * (position + i) / sampleRate));

            juce::AudioBuffer<float> expected;
            expected.makeCopyOf (buffer);
            model.process (expected.getWritePointer (0), c.channels > 1 ? expected.getWritePointer (1) : nullptr, c.blockSize, {}, {});

            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    worstError = std::max (worstError, std::abs (buffer.getSample (ch, i) - expected.getSample (ch, i)));
        }

        plugin->releaseResources();
        EXPECT_LE (worstError, 1.0e-5f);
    }
}

// Through the project's component state: the hostile documents change
// nothing, and the instance saves what it saved before.
TEST (HostHardening, HostileDocumentsInAStateChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->getParameters()[0]->setValueNotifyingHost (0.25f);
    pumpMessages (20);

    const auto before = componentState (*plugin);
    const auto texts = parameterTexts (*plugin);

    for (const auto& document : brumo::test::hostileDocuments())
    {
        SCOPED_TRACE (document.what);
        restoreComponentState (*plugin, withTrailer (brumo::test::stateBlock (document.text), privateData (false)));
        pumpMessages (20);

        EXPECT_EQ (parameterTexts (*plugin), texts);
        EXPECT_EQ (componentState (*plugin), before);
    }
}

// A state that names a preset whose file is hostile: the snapshot rebuild
// that follows the restore reads that file, so one bad file on disk would
// crash every project that names it.
TEST (HostHardening, AHostileFileThatAStateNamesCrashesNothing)
{
    // The plug-in finds its presets under this process's (private) HOME.
    const auto presets = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Application Support/Kestrand/Brumo/Presets");

    for (const auto& document : brumo::test::hostileDocuments())
    {
        SCOPED_TRACE (document.what);

        for (const auto* folder : { "User", "Factory" })
        {
            SCOPED_TRACE (folder);
            const auto file = presets.getChildFile (folder).getChildFile ("Hostile.brumopreset");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (document.text));

            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            const auto isFactory = juce::String (folder) == "Factory" ? "1" : "0";
            const auto state = brumo::test::stateBlock (juce::String ("<BrumoState presetName=\"Hostile\" presetIsFactory=\"") + isFactory
                                                        + "\"><PARAM id=\"wobble\" value=\"0.25\"/></BrumoState>");
            restoreComponentState (*plugin, withTrailer (state, privateData (false)));
            pumpMessages (50); // the rebuild runs here

            EXPECT_EQ (plugin->getParameters()[0]->getCurrentValueAsText(), "0.2500");
            EXPECT_TRUE (brumo::test::stateText (withoutTrailer (componentState (*plugin))).contains ("presetName=\"Hostile\""));
            file.deleteFile();
        }
    }
}
