/*
 * Checks the installation of the factory presets against a table kept here, apart from the one in
 * the processor. installFactoryPresets() is run on a folder that does not exist yet, on one
 * already installed, and on one that holds just the earlier marker; the tests then read the files,
 * the marker and the PresetList built from the folders. The last test loads two installed presets
 * in turn to show that the second leaves nothing of the first behind. The tests share one fixture,
 * which gives each its own processor.
 */
#include "PresetTestUtilities.h"
#include "presets/PresetList.h"

using namespace brumo::test;

namespace
{
struct FactoryEntry
{
    const char* name;
    float values[7]; // in the order of parameterIDs; rate as its index
};

// The factory table, as the presets are meant to sound.
const FactoryEntry factoryTable[] = {
    { "Init", { 0.6f, 3.0f, 2.0f, 0.35f, 0.4f, 1.0f, 0.0f } },
    { "Chuckle", { 1.0f, 5.0f, 3.65f, 0.286f, 0.1651f, 1.0f, 0.0f } },
    { "Jiggle", { 0.55f, 4.0f, 2.0f, 0.0f, 0.9f, 1.0f, 0.0f } },
    { "Slump", { 0.9f, 1.0f, 2.0f, 0.7f, 0.25f, 1.0f, 0.0f } },
    { "Stepper", { 1.0f, 7.0f, 2.33f, 1.0f, 0.7684f, 1.0f, 0.0f } },
    { "Wiggle", { 0.8f, 6.0f, 2.0f, 0.15f, 0.35f, 1.0f, 0.0f } },
};

class FactoryPresets : public PresetsFixture
{
protected:
    juce::File root() const { return processor.getPresetsFolder(); }
    juce::File factory() const { return processor.getFactoryPresetsFolder(); }
    juce::File user() const { return processor.getUserPresetsFolder(); }
    juce::File marker() const { return root().getChildFile (".factory-v2"); }

    juce::StringArray factoryFileNames() const
    {
        juce::StringArray names;

        // Not recursive and with no filter on the extension: a leftover file of any kind breaks
        // the comparison with the table, while a subfolder and its contents do not count.
        for (const auto& f : factory().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());

        // The order in which a directory is listed is not fixed, so both name lists are sorted the
        // same way before they are compared.
        names.sort (false);
        return names;
    }

    static juce::StringArray tableFileNames()
    {
        juce::StringArray names;

        for (const auto& entry : factoryTable)
            names.add (juce::String (entry.name) + ".brumopreset");

        names.sort (false);
        return names;
    }

    BrumoAudioProcessor processor;
};
} // namespace

// Order counts here, so neither side is sorted.
TEST (FactoryPresetNames, AreTheTableInOrder)
{
    juce::StringArray expected;

    for (const auto& entry : factoryTable)
        expected.add (entry.name);

    EXPECT_EQ (BrumoAudioProcessor::getFactoryPresetNames(), expected);
}

TEST_F (FactoryPresets, FirstRunWritesTheTableWhateverTheParameters)
{
    // A user preset current and odd values: none of it may reach the values
    // in the files.
    const auto elsewhere = writeFile (presetsRoot.configHome().getChildFile ("elsewhere/Current.brumopreset"),
                                      presetDocument ({}, { { "wobble", "0.1" } }));
    // The file lies outside the presets folder and is loaded as a user preset. Its document gives
    // no name, and the current preset is later expected to be "Current", as the file is called.
    ASSERT_TRUE (processor.loadPresetFile (elsewhere, false));
    setAll (processor, otherValues);
    // Neither constructing the processor nor loading a preset has created the folder, so what is
    // found below comes from the installation.
    ASSERT_FALSE (root().exists());

    processor.installFactoryPresets();

    EXPECT_TRUE (factory().isDirectory());
    EXPECT_TRUE (user().isDirectory());
    EXPECT_TRUE (user().findChildFiles (juce::File::findFilesAndDirectories, false, "*").isEmpty());
    EXPECT_FALSE (root().getChildFile (".factory-v1").exists());

    ASSERT_TRUE (marker().existsAsFile());
    // One byte: the digit alone, with no byte-order mark or line end.
    EXPECT_EQ (marker().getSize(), 1);
    EXPECT_EQ (marker().loadFileAsString(), "1");

    EXPECT_EQ (factoryFileNames(), tableFileNames());

    for (const auto& entry : factoryTable)
    {
        SCOPED_TRACE (entry.name);
        const auto document = juce::parseXML (factory().getChildFile (juce::String (entry.name) + ".brumopreset"));
        ASSERT_NE (document, nullptr);
        EXPECT_TRUE (document->hasTagName ("BrumoState"));
        EXPECT_EQ (document->getStringAttribute ("presetName"), entry.name);
        EXPECT_EQ (document->getStringAttribute ("presetIsFactory"), "0"); // as the live tree had it

        const auto stored = storedValues (*document);
        ASSERT_EQ (stored.size(), 7u);

        // Written from the float table, widened to double: read back and
        // narrowed, each is the table's float exactly.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (stored.at (parameterIDs[i]), entry.values[i]) << parameterIDs[i];
    }

    // The installation changes neither the parameters nor the current preset.
    expectAll (processor, otherValues);
    EXPECT_EQ (processor.getCurrentPresetName(), "Current");
    EXPECT_FALSE (processor.isCurrentPresetFactory());

    const auto listing = PresetList::build (factory(), user(), BrumoAudioProcessor::getFactoryPresetNames());
    // Six of six: the user folder adds nothing, and the current preset is not listed, because its
    // file is in neither folder.
    EXPECT_EQ (listing.numFactory, 6);
    EXPECT_EQ (listing.files.size(), 6);
}

// The marker left by the first call makes the second leave the folder alone, so a preset the user
// deleted stays deleted and an edited one keeps its text.
TEST_F (FactoryPresets, SecondRunWritesNothing)
{
    processor.installFactoryPresets();

    const auto jiggle = factory().getChildFile ("Jiggle.brumopreset");
    const auto slump = factory().getChildFile ("Slump.brumopreset");
    ASSERT_TRUE (jiggle.deleteFile());
    ASSERT_TRUE (slump.replaceWithText ("edited by hand"));
    const auto extra = writeFile (factory().getChildFile ("Extra.brumopreset"), "mine");

    processor.installFactoryPresets();

    EXPECT_FALSE (jiggle.exists());
    EXPECT_EQ (slump.loadFileAsString(), "edited by hand");
    EXPECT_TRUE (extra.existsAsFile());

    const auto listing = PresetList::build (factory(), user(), BrumoAudioProcessor::getFactoryPresetNames());
    // Six installed, less Jiggle, plus Extra makes six files again, yet the count is 5: it is not
    // simply the number of files in the folder.
    EXPECT_EQ (listing.numFactory, 5);
    // Jiggle's file is gone, so looking it up as a factory preset gives -1 instead of a
    // neighbouring index.
    EXPECT_EQ (PresetList::findCurrent (listing.files, listing.numFactory, { "Jiggle", true }), -1);
}

TEST_F (FactoryPresets, EarlierMarkerAloneTriggersAFullReinstall)
{
    // Without the current marker the installation runs in full, even though the earlier marker
    // shows that presets were installed before. The files below each stand for one kind of
    // leftover: an outdated preset, a hidden file, a damaged preset under a current name, a file
    // in a subfolder and a user preset.
    writeFile (root().getChildFile (".factory-v1"), "1");
    const auto stale = writeFile (factory().getChildFile ("Old.brumopreset"), "old");
    const auto hidden = writeFile (factory().getChildFile (".hidden"), "old");
    writeFile (factory().getChildFile ("Init.brumopreset"), "not a preset any more");
    const auto nested = writeFile (factory().getChildFile ("sub/Kept.brumopreset"), "nested");
    const auto mine = writeFile (user().getChildFile ("Mine.brumopreset"), "user's own");

    processor.installFactoryPresets();

    EXPECT_FALSE (root().getChildFile (".factory-v1").exists());
    EXPECT_EQ (marker().loadFileAsString(), "1");
    EXPECT_FALSE (stale.exists());
    EXPECT_FALSE (hidden.exists());
    EXPECT_EQ (factoryFileNames(), tableFileNames());
    // Clearing stops at the top level of the factory folder, and the user folder is not touched.
    EXPECT_EQ (nested.loadFileAsString(), "nested");
    EXPECT_EQ (mine.loadFileAsString(), "user's own");

    // The file held plain text before, so parsing it as XML shows that it was rewritten and not
    // just kept because its name was right.
    const auto init = juce::parseXML (factory().getChildFile ("Init.brumopreset"));
    ASSERT_NE (init, nullptr);
    EXPECT_EQ (init->getStringAttribute ("presetName"), "Init");
}

TEST_F (FactoryPresets, StepperThenInitRestoresEveryDefault)
{
    processor.installFactoryPresets();

    ASSERT_TRUE (processor.loadPresetFile (factory().getChildFile ("Stepper.brumopreset"), true));
    // Differs from Init in the first five values (1 against 0.6, 7 against 3 and so on), so a
    // value that the next load failed to set would show.
    const float stepper[] = { 1.0f, 7.0f, 2.33f, 1.0f, 0.7684f, 1.0f, 0.0f };
    expectAll (processor, stepper);
    EXPECT_EQ (processor.getCurrentPresetName(), "Stepper");
    // The files store presetIsFactory as 0; the flag follows the second argument of
    // loadPresetFile().
    EXPECT_TRUE (processor.isCurrentPresetFactory());
    EXPECT_TRUE (processor.isPresetUnchanged());

    ASSERT_TRUE (processor.loadPresetFile (factory().getChildFile ("Init.brumopreset"), true));
    expectAll (processor, defaultValues);

    for (const auto* id : parameterIDs)
    {
        // Compares with the default that the parameter itself declares, in the normalised range 0
        // to 1, so the Init preset and the parameter layout cannot drift apart unnoticed.
        const auto* parameter = processor.apvts.getParameter (id);
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << id;
    }

    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    // The reference for "unchanged" has moved on to Init; measured against Stepper, these values
    // would count as changed.
    EXPECT_TRUE (processor.isPresetUnchanged());
}
