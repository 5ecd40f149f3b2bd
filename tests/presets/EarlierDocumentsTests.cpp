/*
 * Feeds stored bytes to a processor and checks two things: what it then holds (seven values,
 * preset name, factory flag) and what it writes back. States go through applyStateInformation()
 * and saveState(), with the posted calls drained in between. Preset files go through
 * loadPresetFile(), and the comparison is with files that installFactoryPresets() and
 * saveUserPreset() put on disk.
 */
#include "PresetTestUtilities.h"
#include "presets/PresetList.h"

// States and preset files that earlier builds wrote (tests/fixtures) restore
// to the values they were saved with, and are written again as the same
// documents.

using namespace brumo::test;

namespace
{
juce::File fixture (const char* name) { return juce::File (BRUMO_FIXTURES_DIR).getChildFile (name); }

juce::MemoryBlock fixtureBytes (const char* name)
{
    juce::MemoryBlock block;
    // EXPECT, not ASSERT: a fatal assertion returns void, which a function that returns a block
    // cannot do. After a failed read the caller goes on with whatever the block holds.
    EXPECT_TRUE (fixture (name).loadFileAsData (block)) << name;
    return block;
}

void expectSameDocument (const juce::String& written, const juce::String& earlier)
{
    EXPECT_TRUE (holdsEarlierDocument (written, earlier)) << written << "\ninstead of\n"
                                                          << earlier;
}

// Within a few steps of float rounding: snapping to a grid of 0.0001 can
// leave the nearest float to a value one step away.
void expectValues (const BrumoAudioProcessor& processor, const float (&values)[7])
{
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ (plain (processor, parameterIDs[i]), values[i]) << parameterIDs[i];
}

// The accented letter is two bytes in UTF-8, and the ampersand and quotes have to be escaped in an
// XML attribute, so this name tests encoding and escaping on the way in and out.
const juce::String userName = juce::String::fromUTF8 ("Caf\xc3\xa9 & \"Wobble\"");

struct StateFixture
{
    const char* file;
    float values[7]; // plain, in the order of parameterIDs
    juce::String presetName;
    bool isFactory;
};

class EarlierDocuments : public PresetsFixture
{
};

TEST_F (EarlierDocuments, StatesRestoreAsTheyWereSavedAndAreSavedAgainAlike)
{
    // The stored values win over those of the preset they name: the Jiggle state expects 0.5 and
    // -3 in the last two places, where the factory preset has 1 and 0, and still reports Jiggle as
    // current.
    const StateFixture cases[] = {
        { "state-init.bin", { 0.6f, 3.0f, 2.0f, 0.35f, 0.4f, 1.0f, 0.0f }, "Init", true },
        { "state-factory-changed.bin", { 0.55f, 4.0f, 2.0f, 0.0f, 0.9f, 0.5f, -3.0f }, "Jiggle", true },
        { "state-user.bin", { 0.25f, 6.0f, 5.5f, 0.125f, 0.75f, 0.5f, -6.5f }, userName, false },
        { "state-extremes.bin", { 1.0f, 7.0f, 12.0f, 1.0f, 0.0f, 0.0f, 12.0f }, "Init", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto block = fixtureBytes (c.file);

        BrumoAudioProcessor processor;
        ASSERT_TRUE (processor.applyStateInformation (block.getData(), (int) block.getSize()));
        drainPostedCalls();

        expectValues (processor, c.values);
        EXPECT_EQ (processor.getCurrentPresetName(), c.presetName);
        EXPECT_EQ (processor.isCurrentPresetFactory(), c.isFactory);

        expectSameDocument (stateText (saveState (processor)), stateText (block));
    }
}

TEST_F (EarlierDocuments, PresetFilesLoadAsTheyWereSavedAndAreWrittenAgainAlike)
{
    BrumoAudioProcessor processor;
    processor.installFactoryPresets();

    const float stepper[] = { 1.0f, 7.0f, 2.33f, 1.0f, 0.7684f, 1.0f, 0.0f };
    ASSERT_TRUE (processor.loadPresetFile (fixture ("factory-Stepper.brumopreset"), true));
    expectValues (processor, stepper);
    EXPECT_EQ (processor.getCurrentPresetName(), "Stepper");
    EXPECT_TRUE (processor.isCurrentPresetFactory());
    EXPECT_TRUE (processor.isPresetUnchanged());
    // Compares the file that installFactoryPresets() wrote above, not anything the load produced.
    expectSameDocument (processor.getFactoryPresetsFolder().getChildFile ("Stepper.brumopreset").loadFileAsString(),
                        fixture ("factory-Stepper.brumopreset").loadFileAsString());

    const float user[] = { 0.25f, 6.0f, 5.5f, 0.125f, 0.75f, 0.5f, -6.5f };
    ASSERT_TRUE (processor.loadPresetFile (fixture ("user-Cafe.brumopreset"), false));
    expectValues (processor, user);
    // The name comes from the document, since the file itself is called user-Cafe.
    EXPECT_EQ (processor.getCurrentPresetName(), userName);
    EXPECT_FALSE (processor.isCurrentPresetFactory());

    const auto saved = processor.saveUserPreset (userName);
    ASSERT_TRUE (saved.existsAsFile());
    expectSameDocument (saved.loadFileAsString(), fixture ("user-Cafe.brumopreset").loadFileAsString());
}
} // namespace
