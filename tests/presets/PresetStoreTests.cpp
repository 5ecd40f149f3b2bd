/*
 * Exercises preset files on disk: saving, loading, deleting, and the snapshot of stored values
 * that decides whether the current preset counts as unchanged. Values go into the parameters
 * through setAll or setPlain, saveUserPreset writes them out, and loadPresetFile brings them back,
 * while restorePresetSnapshot renews just the stored side. The helper plain reads what a parameter
 * holds and getPresetValue what the snapshot holds. Tests of failing saves and refused loads call
 * observe beforehand and expectSame afterwards, so that a half-done operation shows up.
 */
#include "PresetTestUtilities.h"
#include "presets/PresetList.h"

#include <signal.h>
#include <sys/resource.h>

using namespace brumo::test;

namespace
{
// GoogleTest builds a new fixture for each test, so a test starts with a fresh processor; the
// cases looped over inside one test share it unless they make their own.
class PresetStore : public PresetsFixture
{
protected:
    juce::File userFile (const juce::String& fileName) const { return processor.getUserPresetsFolder().getChildFile (fileName); }

    // Lists files and folders directly in the user folder. Hidden ones are not filtered out, so a
    // dot-named temporary left by a save would be seen.
    juce::Array<juce::File> userFolderContents() const
    {
        return processor.getUserPresetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    }

    BrumoAudioProcessor processor;
};

// The state a failed operation must leave alone.
struct Observed
{
    // What the parameters hold, in the order of parameterIDs.
    std::vector<float> values;
    // What the snapshot holds, in the same order; it parts from values once a knob moves.
    std::vector<float> stored;
    juce::String name;
    bool isFactory;
};

// Reads through const access, so taking it before and after an operation does not disturb what is
// being compared.
Observed observe (const BrumoAudioProcessor& processor)
{
    Observed o { {}, {}, processor.getCurrentPresetName(), processor.isCurrentPresetFactory() };

    for (const auto* id : parameterIDs)
    {
        o.values.push_back (plain (processor, id));
        o.stored.push_back (processor.getPresetValue (id));
    }

    return o;
}

// Compares the floats exactly, without valueTolerance: a failed operation should not have written
// them again, even to nearly the same number.
void expectSame (const Observed& before, const Observed& after)
{
    EXPECT_EQ (after.values, before.values);
    EXPECT_EQ (after.stored, before.stored);
    EXPECT_EQ (after.name, before.name);
    EXPECT_EQ (after.isFactory, before.isFactory);
}
} // namespace

//==============================================================================
TEST_F (PresetStore, SaveWritesTheParameterTreeAsXmlText)
{
    setAll (processor, otherValues);

    // The outer spaces are there to be trimmed, both from the file name and from the stored
    // presetName.
    const auto file = processor.saveUserPreset ("  My Wobble  ");

    ASSERT_EQ (file, userFile ("My Wobble.brumopreset"));
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);

    EXPECT_TRUE (document->hasTagName ("BrumoState"));
    // The counts of attributes and children are fixed too, so an extra entry fails even when the
    // expected ones are right.
    ASSERT_EQ (document->getNumAttributes(), 3);
    EXPECT_EQ (document->getStringAttribute ("presetName"), "My Wobble");
    EXPECT_EQ (document->getStringAttribute ("presetIsFactory"), "0");
    EXPECT_EQ (document->getStringAttribute ("formatVersion"), "1");

    ASSERT_EQ (document->getNumChildElements(), 7);
    const auto stored = storedValues (*document);

    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (parameterIDs[i]);
        ASSERT_EQ (stored.count (parameterIDs[i]), 1u);
        EXPECT_NEAR (stored.at (parameterIDs[i]), otherValues[i], valueTolerance);
    }

    // rate is stored as its choice index, a whole number.
    const auto* rate = document->getChildByAttribute ("id", "rate");
    ASSERT_NE (rate, nullptr);
    // An exact comparison is possible because a small whole number has an exact floating-point
    // form.
    EXPECT_EQ (rate->getDoubleAttribute ("value"), 6.0);

    // The whole text is the default XML text format of that tree: UTF-8
    // declaration, "\r\n" line ends, lines wrapped at 60 characters, each
    // value the double form of the float the parameter holds.
    juce::XmlElement expected ("BrumoState");
    expected.setAttribute ("presetName", "My Wobble");
    expected.setAttribute ("presetIsFactory", "0");
    expected.setAttribute ("formatVersion", "1");

    // The children are taken in the document's own order, so the text comparison below fixes the
    // layout and number format but not the order of the parameters.
    for (const auto* child : document->getChildIterator())
    {
        auto* param = expected.createNewChildElement ("PARAM");
        const auto id = child->getStringAttribute ("id");
        param->setAttribute ("id", id);
        // Read from the live parameter and not copied from the document, so a value rounded on its
        // way to the file would make the texts differ.
        param->setAttribute ("value", (double) plain (processor, id));
    }

    EXPECT_EQ (text, expected.toString());
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With the pairs taken out, a line feed that remains had no carriage return before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    EXPECT_EQ (processor.getCurrentPresetName(), "My Wobble");
    EXPECT_FALSE (processor.isCurrentPresetFactory());
    EXPECT_TRUE (processor.isPresetUnchanged());
    // A preset save also puts the name and flag on the live tree, which saving a state does not
    // do.
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "My Wobble");
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("presetIsFactory"));

    // And it reads back.
    setAll (processor, defaultValues);
    // The defaults set just before make sure that the values found afterwards come from the file.
    ASSERT_TRUE (processor.loadPresetFile (file, false));
    expectAll (processor, otherValues);
}

TEST_F (PresetStore, NamesMapToLegalFileNamesAndAreStillFoundAsCurrent)
{
    // Has no dot, so it is simply cut: 140 characters become the first 128.
    const juce::String longName = juce::String::repeatedString ("a", 140);
    // 133 characters with the dot third from the end, so the ending is kept and the b's give way:
    // 125 + 3 = 128.
    const juce::String longDotted = juce::String::repeatedString ("b", 130) + ".v2";

    struct Case
    {
        juce::String name;     // as typed
        juce::String fileName; // the display name: the file name without extension
    };

    // Removed: " \ # @ , ; : < > * ^ | ? /. Over 128 characters a name is cut
    // to 128, keeping a last dot-part that starts within its last 12.
    const Case cases[] = {
        { "  Deep Wub  ", "Deep Wub" },
        { "Bass/Lead: Wide", "BassLead Wide" },
        { "a\"b\\c#d@e,f;g<h>i*j^k|l?m", "abcdefghijklm" },
        { longName, longName.substring (0, 128) },
        { longDotted, juce::String::repeatedString ("b", 125) + ".v2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = processor.saveUserPreset (c.name);

        ASSERT_EQ (file, userFile (c.fileName + ".brumopreset"));
        ASSERT_TRUE (file.existsAsFile());

        const auto document = juce::parseXML (file);
        ASSERT_NE (document, nullptr);
        // The document keeps the name as typed, less its outer spaces: "Bass/Lead: Wide" stays
        // whole inside a file called "BassLead Wide".
        EXPECT_EQ (document->getStringAttribute ("presetName"), c.name.trim());
        EXPECT_EQ (processor.getCurrentPresetName(), c.name.trim());

        const auto listing = PresetList::build (processor.getFactoryPresetsFolder(),
                                                processor.getUserPresetsFolder(),
                                                BrumoAudioProcessor::getFactoryPresetNames());
        // The name goes in as typed, so findCurrent has to reduce it just as the save did;
        // otherwise the 140-character name would not match its 128-character file.
        const auto current = PresetList::findCurrent (listing.files, listing.numFactory, { processor.getCurrentPresetName(), processor.isCurrentPresetFactory() });
        // No match gives -1, which must stop the case before it is used as an index.
        ASSERT_GE (current, 0);
        EXPECT_EQ (listing.files[current], file);
        // Just the preset extension is dropped, so the dotted name still ends in ".v2".
        EXPECT_EQ (PresetList::displayName (listing.files[current]), c.fileName);
    }
}

TEST_F (PresetStore, SavingUnderAnExistingNameReplacesTheFile)
{
    setPlain (processor, "wobble", 0.2f);
    ASSERT_TRUE (processor.saveUserPreset ("Mine").existsAsFile());

    setPlain (processor, "wobble", 0.9f);
    const auto file = processor.saveUserPreset ("Mine");
    ASSERT_TRUE (file.existsAsFile());

    // Comparing the whole listing shows that the second save replaced the first file and left
    // neither a numbered copy nor a temporary beside it.
    EXPECT_EQ (userFolderContents(), juce::Array<juce::File> { file });
    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_NEAR (storedValues (*document).at ("wobble"), 0.9f, valueTolerance);
}

TEST_F (PresetStore, NameWithoutAnyLegalCharacterWritesNothing)
{
    // Blank names, and names of which no file-name character is left
    // (which would otherwise write the hidden ".brumopreset").
    const char* const names[] = { "", "   ", "\t\r\n", "???", "///", " :?/ ", "\"*<>|" };

    // Moves the parameters away from the stored defaults, so a failed save that renewed the
    // snapshot would show in the stored values.
    setAll (processor, otherValues);
    const auto before = observe (processor);

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        // A default-constructed File is how saveUserPreset reports that nothing was written.
        EXPECT_EQ (processor.saveUserPreset (name), juce::File());
        EXPECT_TRUE (userFolderContents().isEmpty());
        expectSame (before, observe (processor));
        // Nothing has been saved or loaded in this test, so the live tree must still be without a
        // preset name. Observed does not cover the tree.
        EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));
    }
}

TEST_F (PresetStore, InterruptedWriteLeavesTheEarlierFileWhole)
{
    setPlain (processor, "wobble", 0.3f);
    const auto keep = processor.saveUserPreset ("Keep");
    ASSERT_TRUE (keep.existsAsFile());
    juce::MemoryBlock earlier;
    ASSERT_TRUE (keep.loadFileAsData (earlier));

    // Makes "Other" the current preset, so a failed save of "Keep" that changed the current name
    // would be noticed.
    const auto other = processor.saveUserPreset ("Other");
    ASSERT_TRUE (other.existsAsFile());
    // Puts the knob at 0.8 against a stored 0.3, so a snapshot taken by the failed save would be
    // noticed too.
    setPlain (processor, "wobble", 0.8f);
    const auto before = observe (processor);

    // A file-size limit far below one document cuts the write short, as a
    // full disk would; the system then reports the short write and nothing
    // else (SIGXFSZ is ignored so the process survives).
    rlimit previousLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
    // The default action of this signal ends the process, so it has to be ignored before the limit
    // is lowered.
    auto* const previousHandler = signal (SIGXFSZ, SIG_IGN);
    rlimit tinyLimit = previousLimit;
    // Lowers just the soft limit. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    tinyLimit.rlim_cur = 64; // bytes
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &tinyLimit), 0);

    const auto result = processor.saveUserPreset ("Keep");

    // The limit holds for the whole process, so it is lifted before the checks: an assertion that
    // returned early would otherwise leave later tests, and test output sent to a file, under 64
    // bytes.
    setrlimit (RLIMIT_FSIZE, &previousLimit);
    signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (result, juce::File());

    juce::MemoryBlock after;
    ASSERT_TRUE (keep.loadFileAsData (after));
    // Byte for byte the same, so the failed write did not go into the existing file.
    EXPECT_EQ (after, earlier);

    // No temporary is left behind, and the current preset has not moved.
    const auto contents = userFolderContents();
    // The two are "Keep" and "Other"; a third entry would be a leftover of the failed save.
    EXPECT_EQ (contents.size(), 2);
    EXPECT_TRUE (contents.contains (keep) && contents.contains (other));
    expectSame (before, observe (processor));
    // The knob at 0.8 still differs from the stored 0.3, as it did before the attempt.
    EXPECT_FALSE (processor.isPresetUnchanged());
}

TEST_F (PresetStore, TargetThatCannotBeReplacedFailsAndStays)
{
    // A folder that bears the preset's file name cannot be replaced by a file.
    const auto blocked = userFile ("Blocked.brumopreset");
    ASSERT_TRUE (blocked.createDirectory());
    // Makes the folder non-empty, and its text tells afterwards whether the contents were touched.
    const auto inside = writeFile (blocked.getChildFile ("inside.txt"), "kept");
    const auto before = observe (processor);

    EXPECT_EQ (processor.saveUserPreset ("Blocked"), juce::File());

    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (inside.loadFileAsString(), "kept");
    // The blocked folder is the single entry, so the failed save has cleared away what it wrote.
    EXPECT_EQ (userFolderContents(), juce::Array<juce::File> { blocked });
    expectSame (before, observe (processor));
}

//==============================================================================
TEST_F (PresetStore, LoadSnapsValuesIntoRange)
{
    const auto file = writeFile (userFile ("Wild.brumopreset"),
                                 presetDocument ({ { "presetName", "Wild One" } },
                                                 { { "wobble", "1.7" },
                                                   { "rate", "12" },
                                                   { "freeRate", "50" },
                                                   { "bounce", "-0.5" },
                                                   { "squish", "0.12345678" },
                                                   { "mix", "0.5" },
                                                   { "gain", "3.14159" } }));

    ASSERT_TRUE (processor.loadPresetFile (file, false));

    // Clamped to the ranges; squish to its 0.0001 grid, gain to 0.1 dB.
    const float expected[] = { 1.0f, 7.0f, 12.0f, 0.0f, 0.1235f, 0.5f, 3.1f };
    expectAll (processor, expected);

    // The document's presetName wins over the file name, which would have given "Wild".
    EXPECT_EQ (processor.getCurrentPresetName(), "Wild One");
    EXPECT_FALSE (processor.isCurrentPresetFactory());
    EXPECT_TRUE (processor.isPresetUnchanged());

    // A load takes its snapshot from the snapped values and not from the file's text: rate is
    // stored as 7, not 12. That is why the preset counts as unchanged straight after loading.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (processor.getPresetValue (parameterIDs[i]), expected[i], valueTolerance) << parameterIDs[i];

    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Wild One");
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("presetIsFactory"));
}

// Numbers no parameter can take, as a damaged or hand-edited file holds
// them: a NaN leaves the parameter where it was (as a missing value does),
// the infinities and values beyond a float's range are limited, and neither
// the next preset saved nor the next state holds anything but numbers.
TEST_F (PresetStore, NonFiniteValuesInAFileAreKeptOutOrLimited)
{
    struct Case
    {
        const char* text;
        int end; // -1 the value stays, 0 the range's start, 1 its end
    };

    // 1e400 lies beyond even a double, which ends near 1.8e308, and is expected to land on the
    // same limit as inf.
    const Case cases[] = { { "nan", -1 }, { "-nan", -1 }, { "NaN", -1 }, { "inf", 1 }, { "-inf", 0 }, { "1e400", 1 }, { "-1e400", 0 } };
    // Both tables follow the order of parameterIDs and are compared exactly, so they must be the
    // very ends of the ranges.
    const float minimum[] = { 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, -24.0f };
    const float maximum[] = { 1.0f, 7.0f, 12.0f, 1.0f, 1.0f, 1.0f, 12.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A processor for each case, so that limited values and the snapshot of an earlier case do
        // not carry over.
        BrumoAudioProcessor fresh;
        std::vector<float> before;

        for (const auto* id : parameterIDs)
            before.push_back (plain (fresh, id));

        std::vector<ParamText> params;

        for (const auto* id : parameterIDs)
            params.push_back ({ id, c.text });

        const auto file = writeFile (userFile ("Damaged.brumopreset"), presetDocument ({ { "presetName", "Damaged" } }, params));
        // The document itself is sound, so the load succeeds even when none of its values can be
        // used.
        ASSERT_TRUE (fresh.loadPresetFile (file, false));

        for (int i = 0; i < 7; ++i)
        {
            // For gain, "nan" expects the value held before the load, "-inf" expects -24 and
            // "1e400" expects 12.
            const auto expected = c.end < 0 ? before[(size_t) i] : c.end == 0 ? minimum[i]
                                                                              : maximum[i];
            EXPECT_EQ (plain (fresh, parameterIDs[i]), expected) << parameterIDs[i];
        }

        const auto saved = fresh.saveUserPreset ("Resaved");
        ASSERT_TRUE (saved.existsAsFile());

        // Looks at both ways out, the preset file and the saved state, since a bad number kept in
        // either would come back at the next load.
        for (const auto& text : { saved.loadFileAsString(), stateText (saveState (fresh)) })
        {
            // The search covers the whole text, names included, so a preset name used here must
            // not contain "nan" or "inf"; "Resaved" does not.
            EXPECT_FALSE (text.containsIgnoreCase ("nan")) << text;
            EXPECT_FALSE (text.containsIgnoreCase ("inf")) << text;
        }
    }
}

// A preset load leaves a parameter without a usable value where it is, whereas restoring a state
// sends a parameter without a child to its default.
TEST_F (PresetStore, LoadChangesOnlyTheParametersTheFileHas)
{
    // Starts away from the defaults, so a parameter wrongly reset by the load would be noticed.
    setAll (processor, otherValues);

    // An unknown id is ignored; a child without a value does not count, the
    // next one for the same id does; a NaN is no value at all.
    const auto file = writeFile (userFile ("Partial.brumopreset"),
                                 presetDocument ({},
                                                 { { "bogus", "0.9" },
                                                   { "wobble", "0.1" },
                                                   { "squish", nullptr },
                                                   { "squish", "0.8" },
                                                   { "bounce", "nan" } }));

    ASSERT_TRUE (processor.loadPresetFile (file, true));

    float expected[7];
    std::copy (std::begin (otherValues), std::end (otherValues), expected);
    // The indices follow parameterIDs. Bounce, index 3, keeps its earlier value because the file
    // gives it a NaN.
    expected[0] = 0.1f; // wobble
    expected[4] = 0.8f; // squish
    expectAll (processor, expected);
    // Holds for the parameters the file leaves out as well: they were moved off the defaults
    // before the load, yet count as unchanged after it.
    EXPECT_TRUE (processor.isPresetUnchanged());
}

TEST_F (PresetStore, PresetNameComesFromTheFileElseItsFileName)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> attributes;
        bool isFactory;
        const char* expectedName;
    };

    // The file's own "presetIsFactory" plays no part: the caller's flag does.
    const Case cases[] = {
        { "no presetName", {}, false, "Hand Made" },
        { "empty presetName", { { "presetName", "" } }, true, "Hand Made" },
        { "other presetName", { { "presetName", "Elsewhere" }, { "presetIsFactory", "0" } }, true, "Elsewhere" },
        { "factory file flag ignored", { { "presetIsFactory", "1" } }, false, "Hand Made" },
    };

    // One processor serves the whole table. The third case leaves "Elsewhere" current, so the
    // fourth shows the name really falling back to the file name and not just staying put.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeFile (userFile ("Hand Made.brumopreset"), presetDocument (c.attributes, { { "wobble", "0.5" } }));

        ASSERT_TRUE (processor.loadPresetFile (file, c.isFactory));
        EXPECT_EQ (processor.getCurrentPresetName(), c.expectedName);
        EXPECT_EQ (processor.isCurrentPresetFactory(), c.isFactory);
    }
}

TEST_F (PresetStore, RefusedFilesChangeNothing)
{
    const auto folder = processor.getUserPresetsFolder();
    writeFile (folder.getChildFile ("NotXml.brumopreset"), "this is not xml");
    writeFile (folder.getChildFile ("Empty.brumopreset"), "");
    // Well formed, with a wobble value that would show if applied, so the root tag is the one
    // reason to refuse it.
    writeFile (folder.getChildFile ("Other.brumopreset"),
               presetDocument ({ { "presetName", "Other" } }, { { "wobble", "0.1" } }, "OtherPluginState"));
    folder.getChildFile ("Folder.brumopreset").createDirectory();

    // Text after a processing instruction inside an element once sent the
    // XML parser round for ever.
    writeFile (folder.getChildFile ("Instruction.brumopreset"),
               "<?xml version=\"1.0\"?>\r\n<BrumoState><?x?>text<PARAM id=\"wobble\" value=\"0.1\"/></BrumoState>");

    // The last name is not written above and stands for a file that does not exist.
    const char* const fileNames[] = { "NotXml.brumopreset",
                                      "Empty.brumopreset",
                                      "Other.brumopreset",
                                      "Folder.brumopreset",
                                      "Instruction.brumopreset",
                                      "Missing.brumopreset" };

    setAll (processor, otherValues);
    ASSERT_TRUE (processor.saveUserPreset ("Mine").existsAsFile());
    // Sets gain to 3 against a stored -6.5, so a refused load that reset the knob or renewed the
    // snapshot would be caught either way.
    setPlain (processor, "gain", 3.0f);
    const auto before = observe (processor);

    for (const auto* fileName : fileNames)
    {
        SCOPED_TRACE (fileName);
        // Passes the factory flag while a user preset is current, so a flag taken over before the
        // refusal would be noticed.
        EXPECT_FALSE (processor.loadPresetFile (folder.getChildFile (fileName), true));
        expectSame (before, observe (processor));
        // The tree keeps its own copy of the name, which Observed does not cover.
        EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Mine");
    }
}

//==============================================================================
TEST_F (PresetStore, DeleteRemovesOnlyFilesBelowTheUserFolder)
{
    const auto user = processor.getUserPresetsFolder();
    const auto factory = processor.getFactoryPresetsFolder();
    const auto elsewhere = presetsRoot.configHome().getChildFile ("elsewhere");

    struct Case
    {
        const char* what;
        juce::File file;
        bool deleted;
    };

    // The entries are built in order, so the factory file already exists when the path with ".."
    // names it. "User2" begins with the letters of "User" and would pass for a path inside it if
    // just the beginnings of the strings were compared.
    const Case cases[] = {
        { "user preset", writeFile (user.getChildFile ("Mine.brumopreset"), "x"), true },
        { "below a user sub-folder", writeFile (user.getChildFile ("sub/Deep.brumopreset"), "x"), true },
        { "factory preset", writeFile (factory.getChildFile ("Init.brumopreset"), "x"), false },
        { "file elsewhere", writeFile (elsewhere.getChildFile ("Loose.brumopreset"), "x"), false },
        { "climbs out with ..", juce::File (user.getFullPathName() + "/../Factory/Init.brumopreset"), false },
        { "user folder's sibling", writeFile (user.getSiblingFile ("User2").getChildFile ("Near.brumopreset"), "x"), false },
        { "missing user file", user.getChildFile ("Gone.brumopreset"), false },
        { "the user folder itself", user, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Asks for exists and not existsAsFile because the last case is a folder.
        const auto existed = c.file.exists();
        EXPECT_EQ (processor.deleteUserPreset (c.file), c.deleted);
        // Gone if deleted, otherwise as before: a refused file stays, and the missing one gives
        // false && true, so it is still missing.
        EXPECT_EQ (c.file.exists(), existed && ! c.deleted);
    }

    // This file was aimed at twice, directly and through the ".." path.
    EXPECT_TRUE (factory.getChildFile ("Init.brumopreset").existsAsFile());
    // None of these deletions moves the current preset.
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
}

//==============================================================================
TEST_F (PresetStore, UnchangedFollowsTheKnobsAwayAndBack)
{
    // Fresh: the snapshot is the defaults, the "Init" preset.
    EXPECT_TRUE (processor.isPresetUnchanged());

    const auto file = writeFile (userFile ("Snap.brumopreset"), presetDocument ({}, { { "wobble", "0.5" }, { "gain", "-3" } }));
    ASSERT_TRUE (processor.loadPresetFile (file, false));
    // The loop below starts from this state, so it is asserted here and not merely expected.
    ASSERT_TRUE (processor.isPresetUnchanged());

    struct Move
    {
        const char* id;
        float away; // plain value
    };

    // Two wobble steps are 0.0002 normalised, past the 0.0001 tolerance;
    // one gain step is 0.1 / 36 = 0.0028; one rate choice is 1/7.
    const Move moves[] = { { "wobble", 0.5002f }, { "gain", -2.9f }, { "rate", 4.0f }, { "freeRate", 2.01f } };

    // Each turn moves one parameter away and back, so the next one starts again from an unchanged
    // preset.
    for (const auto& m : moves)
    {
        SCOPED_TRACE (m.id);
        const auto stored = processor.getPresetValue (m.id);

        setPlain (processor, m.id, m.away);
        EXPECT_FALSE (processor.isPresetUnchanged());
        // Moving a knob must not write to the snapshot, or there would be nothing left to return
        // to.
        EXPECT_EQ (processor.getPresetValue (m.id), stored);

        setPlain (processor, m.id, stored);
        EXPECT_TRUE (processor.isPresetUnchanged());
    }
}

TEST_F (PresetStore, RebuiltSnapshotIsComparedOnTheSnappedNormalisedValue)
{
    ASSERT_TRUE (processor.saveUserPreset ("Edge").existsAsFile()); // wobble 0.6, a user preset

    struct Case
    {
        // Kept as text so that the expected float below comes from reading the same characters as
        // the file holds.
        const char* storedWobble;
        bool unchanged;
    };

    // The rebuilt snapshot keeps what the file says; comparing snaps it to
    // the 0.0001 grid first: 0.60004 is 0.6 (unchanged), 0.6003 is three
    // steps (0.0003 normalised) away.
    const Case cases[] = { { "0.6", true }, { "0.60004", true }, { "0.6003", false }, { "7", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedWobble);
        writeFile (userFile ("Edge.brumopreset"), presetDocument ({}, { { "wobble", c.storedWobble } }));
        // Reads the file again by preset name and renews just the stored side; the parameter stays
        // at 0.6, which the stored value is then compared with.
        processor.restorePresetSnapshot ("Edge");

        // The stored 7 is not limited to the end of wobble's range, 1, as a load would have
        // limited it.
        EXPECT_EQ (processor.getPresetValue ("wobble"), juce::String (c.storedWobble).getFloatValue());
        EXPECT_EQ (processor.isPresetUnchanged(), c.unchanged);
    }
}

TEST_F (PresetStore, PresetValueFallsBackToNothing)
{
    // The defaults until something is loaded.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (processor.getPresetValue (parameterIDs[i]), defaultValues[i], valueTolerance) << parameterIDs[i];

    // A stored value stays while the knob moves.
    setPlain (processor, "squish", 0.9f);
    // Still the default, 0.4, although the parameter now holds 0.9.
    EXPECT_NEAR (processor.getPresetValue ("squish"), 0.4f, valueTolerance);

    // No parameter by that id: 0.
    EXPECT_EQ (processor.getPresetValue ("noSuchParameter"), 0.0f);
    EXPECT_EQ (processor.getPresetValue (""), 0.0f);
}

TEST_F (PresetStore, TextThatIsNotUtf8IsReadAsEightBit)
{
    struct Case
    {
        const char* what;
        // The file's raw contents. A hex escape swallows every hex digit after it, so the next
        // character must not be one; the "u" after \xf2 and the quote after \xe9 end theirs.
        const char* bytes;
        const char* expectedNameUtf8;
    };

    // Latin-1 bytes: 0xE9 is U+00E9, 0xF2 is U+00F2. The second is a broken
    // UTF-8 lead byte followed by ASCII, which the parser must never see as
    // UTF-8.
    const Case cases[] = {
        { "saved in Latin-1", "<BrumoState presetName=\"Caf\xe9\"><PARAM id=\"wobble\" value=\"0.5\"/></BrumoState>", "Caf\xc3\xa9" },
        { "broken sequence", "<BrumoState presetName=\"\xf2umo\"><PARAM id=\"wobble\" value=\"0.5\"/></BrumoState>", "\xc3\xb2umo" },
        { "UTF-8 with a byte-order mark", "\xef\xbb\xbf<BrumoState presetName=\"Caf\xc3\xa9\"/>", "Caf\xc3\xa9" },
    };

    const auto file = userFile ("Encoded.brumopreset");
    // Nothing has been saved in this test, so the folder is made here before a file is written
    // into it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written as bytes because a juce::String would go out as UTF-8 and lose the encoding
        // under test. The texts hold no zero byte, so strlen gives their full length.
        ASSERT_TRUE (file.replaceWithData (c.bytes, std::strlen (c.bytes)));
        ASSERT_TRUE (processor.loadPresetFile (file, false));
        // Read as Latin-1, the third name would come out one character longer, with 0xC3 and 0xA9
        // as two letters. That document has no parameters and must load all the same.
        EXPECT_EQ (processor.getCurrentPresetName(), juce::String::fromUTF8 (c.expectedNameUtf8));
    }
}
