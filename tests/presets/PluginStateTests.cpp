#include "PresetTestUtilities.h"

using namespace brumo::test;

namespace
{
class PluginState : public PresetsFixture
{
protected:
    BrumoAudioProcessor processor;
};

} // namespace

TEST_F (PluginState, RoundTripIntoAFreshProcessor)
{
    struct Case
    {
        const char* what;
        bool saveAsUser;
        const char* name;
        bool isFactory;
    };

    const Case cases[] = {
        { "user preset current", true, "Round Trip", false },
        { "factory preset current", false, "Init", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrumoAudioProcessor source;
        setAll (source, otherValues);

        if (c.saveAsUser)
        {
            ASSERT_TRUE (source.saveUserPreset (c.name).existsAsFile());
        }

        const auto block = saveState (source);
        ASSERT_GT (block.getSize(), 0u);

        BrumoAudioProcessor restored;
        restoreState (restored, block);

        expectAll (restored, otherValues);
        EXPECT_EQ (restored.getCurrentPresetName(), c.name);
        EXPECT_EQ (restored.isCurrentPresetFactory(), c.isFactory);

        // The posted rebuild takes the snapshot from the user file, or, with
        // no "Init" file on disk, from the restored values.
        drainPostedCalls();
        EXPECT_TRUE (restored.isPresetUnchanged());
        EXPECT_NEAR (restored.getPresetValue ("gain"), -6.5f, valueTolerance);
    }
}

TEST_F (PluginState, DefaultsAreSavedAsTheInitFactoryPreset)
{
    const auto text = stateText (saveState (processor));
    ASSERT_TRUE (text.isNotEmpty());

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("BrumoState"));
    EXPECT_EQ (document->getStringAttribute ("presetName"), "Init");
    EXPECT_EQ (document->getStringAttribute ("presetIsFactory"), "1");
    EXPECT_EQ (document->getStringAttribute ("formatVersion"), "1");

    const auto stored = storedValues (*document);
    ASSERT_EQ (stored.size(), 7u);

    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (stored.at (parameterIDs[i]), defaultValues[i], valueTolerance) << parameterIDs[i];

    // Saving reads the fields; the live tree is left as it was.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));
}

TEST_F (PluginState, UnreadableBlocksChangeNothing)
{
    const auto valid = stateBlock (stateDocument ({ { "presetName", "Theirs" } }, defaultValues));

    juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    juce::MemoryBlock wrongMagic (valid);
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;
    juce::MemoryBlock headerOnly (valid.getData(), 8);

    juce::MemoryBlock garbage (256);
    juce::Random random (1234);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    const Case cases[] = {
        { "another plug-in's root tag", stateBlock (stateDocument ({ { "presetName", "Theirs" } }, defaultValues, "OtherState")) },
        { "garbage", garbage },
        { "truncated block", truncated },
        { "wrong magic number", wrongMagic },
        { "header only", headerOnly },
        { "text that is not XML", stateBlock ("BrumoState presetName=Theirs") },
        { "instruction followed by text", stateBlock ("<BrumoState presetName=\"Theirs\"><?x?>text</BrumoState>") },
        { "empty block", {} },
    };

    setAll (processor, otherValues);
    ASSERT_TRUE (processor.saveUserPreset ("Mine").existsAsFile());
    setPlain (processor, "gain", 3.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (processor.applyStateInformation (c.block.getData(), (int) c.block.getSize()));
        drainPostedCalls();

        float expected[7];
        std::copy (std::begin (otherValues), std::end (otherValues), expected);
        expected[6] = 3.0f;
        expectAll (processor, expected);
        EXPECT_EQ (processor.getCurrentPresetName(), "Mine");
        EXPECT_FALSE (processor.isCurrentPresetFactory());
        EXPECT_NEAR (processor.getPresetValue ("gain"), -6.5f, valueTolerance);
    }

    EXPECT_FALSE (processor.applyStateInformation (nullptr, 0));
    EXPECT_EQ (processor.getCurrentPresetName(), "Mine");

    // The wrappers report the result to the host: a state of ours is taken.
    EXPECT_TRUE (processor.applyStateInformation (valid.getData(), (int) valid.getSize()));
    drainPostedCalls();
    EXPECT_EQ (processor.getCurrentPresetName(), "Theirs");
}

TEST_F (PluginState, MissingPresetAttributesFallBack)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* name;
        bool isFactory;
    };

    const Case cases[] = {
        { "neither", {}, "Init", true },
        { "only a user flag", { { "presetIsFactory", "0" } }, "Init", false },
        { "empty name", { { "presetName", "" } }, "Init", true },
        { "only a name", { { "presetName", "Found" } }, "Found", true },
        { "both", { { "presetName", "Found" }, { "presetIsFactory", "0" } }, "Found", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (processor.saveUserPreset ("Before").existsAsFile());

        restoreState (processor, stateBlock (stateDocument (c.attributes, otherValues)));

        expectAll (processor, otherValues);
        EXPECT_EQ (processor.getCurrentPresetName(), c.name);
        EXPECT_EQ (processor.isCurrentPresetFactory(), c.isFactory);
        drainPostedCalls();
        setAll (processor, defaultValues);
    }
}

TEST_F (PluginState, RestoredNameWithoutAFileTakesTheRestoredValues)
{
    restoreState (processor, stateBlock (stateDocument ({ { "presetName", "Gone" }, { "presetIsFactory", "0" } }, otherValues)));

    // Until the posted call runs the editor may see the previous snapshot.
    EXPECT_FALSE (processor.isPresetUnchanged());

    drainPostedCalls();
    EXPECT_EQ (processor.getCurrentPresetName(), "Gone");
    EXPECT_TRUE (processor.isPresetUnchanged());

    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (processor.getPresetValue (parameterIDs[i]), otherValues[i], valueTolerance) << parameterIDs[i];
}

TEST_F (PluginState, SnapshotIsRebuiltFromTheCurrentKindsFolderFirst)
{
    // A factory "Init" (wobble 0.6) and a user "Init" (wobble 0.3).
    processor.installFactoryPresets();
    setPlain (processor, "wobble", 0.3f);
    ASSERT_TRUE (processor.saveUserPreset ("Init").existsAsFile());

    struct Case
    {
        const char* flag;
        float storedWobble;
        bool unchanged;
    };

    const Case cases[] = {
        { "0", 0.3f, true },  // the user's file
        { "1", 0.6f, false }, // the factory file, against restored wobble 0.3
    };

    float restoredValues[7];
    std::copy (std::begin (defaultValues), std::end (defaultValues), restoredValues);
    restoredValues[0] = 0.3f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flag);
        BrumoAudioProcessor restored;
        restoreState (restored, stateBlock (stateDocument ({ { "presetName", "Init" }, { "presetIsFactory", c.flag } }, restoredValues)));
        drainPostedCalls();

        EXPECT_NEAR (restored.getPresetValue ("wobble"), c.storedWobble, valueTolerance);
        EXPECT_EQ (restored.isPresetUnchanged(), c.unchanged);
    }
}

TEST_F (PluginState, TextThatIsNotUtf8IsReadAsEightBit)
{
    // A lead byte (0xF2) followed by ASCII, cut off where the framework's
    // own decoder would step past the end of the text: read as Latin-1.
    const juce::String document ("<BrumoState presetName=\"Name\"><PARAM id=\"wobble\" value=\"0.25\"/></BrumoState>");
    auto block = stateBlock (document);
    const auto quote = document.indexOf ("Name\"") + 4;
    static_cast<char*> (block.getData())[8 + quote - 1] = (char) 0xf2;

    restoreState (processor, block);

    EXPECT_EQ (processor.getCurrentPresetName(), juce::String::fromUTF8 ("Nam\xc3\xb2"));
    EXPECT_NEAR (plain (processor, "wobble"), 0.25f, valueTolerance);
}

// A value that reads as NaN says nothing, so its parameter keeps the value it
// has, as for a NaN from any other path; the other values of the state are
// taken. Each parameter in turn, in each spelling a damaged file may hold.
TEST_F (PluginState, NaNValuesKeepThePresentValue)
{
    for (const auto* text : { "nan", "-nan", "NaN" })
    {
        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (juce::String (text) + " for " + parameterIDs[i]);
            BrumoAudioProcessor fresh;
            setAll (fresh, otherValues);

            std::vector<juce::String> texts;

            for (const auto v : defaultValues)
                texts.push_back (juce::String (v));

            texts[(size_t) i] = text;
            std::vector<ParamText> params;

            for (int k = 0; k < 7; ++k)
                params.push_back ({ parameterIDs[k], texts[(size_t) k].toRawUTF8() });

            restoreState (fresh, stateBlock (presetDocument ({}, params)));

            float expected[7];
            std::copy (std::begin (defaultValues), std::end (defaultValues), expected);
            expected[i] = otherValues[i];
            expectAll (fresh, expected);
            EXPECT_FALSE (stateText (saveState (fresh)).containsIgnoreCase ("nan"));
        }
    }
}

TEST_F (PluginState, DestroyingTheProcessorRightAfterARestoreIsSafe)
{
    const auto block = stateBlock (stateDocument ({ { "presetName", "Late" } }, otherValues));

    for (int i = 0; i < 3; ++i)
    {
        auto doomed = std::make_unique<BrumoAudioProcessor>();
        restoreState (*doomed, block);
        EXPECT_EQ (doomed->getCurrentPresetName(), "Late");
        doomed.reset();
    }

    // The posted rebuilds run after the processors have gone and find
    // nothing; what a use after free would do there, AddressSanitizer sees
    // (this executable runs under it in CI).
    drainPostedCalls();
}

// A restore takes the values as the framework's replaceState does, though it
// applies them itself: the last child naming a parameter wins, one without a
// value and a parameter without a child take the default, and children that
// name no parameter stay in the tree, so a state from a later version keeps
// them when saved again.
TEST_F (PluginState, RestoreTakesValuesAsTheFrameworkDoes)
{
    setAll (processor, otherValues);

    const auto document = presetDocument ({ { "presetName", "Later" } },
                                          { { "wobble", "0.1" },
                                            { "wobble", "0.2" },
                                            { "mix", nullptr },
                                            { "future", "0.7" } });
    restoreState (processor, stateBlock (document));

    float expected[7];
    std::copy (std::begin (defaultValues), std::end (defaultValues), expected);
    expected[0] = 0.2f; // the second wobble
    expectAll (processor, expected);

    const auto saved = juce::parseXML (stateText (saveState (processor)));
    ASSERT_NE (saved, nullptr);
    const auto* future = saved->getChildByAttribute ("id", "future");
    ASSERT_NE (future, nullptr);
    EXPECT_EQ (future->getStringAttribute ("value"), "0.7");
    EXPECT_NEAR (storedValues (*saved).at ("wobble"), 0.2f, valueTolerance);
}
