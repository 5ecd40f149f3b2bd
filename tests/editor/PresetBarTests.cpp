#include "EditorTestSupport.h"
#include "StateFormat.h"

#include <string>

using namespace brumo::test;

namespace
{
// The bar in a shown editor, worked as a user works it: the pill's arrows,
// its menu read and chosen from as a screen reader does, and the dialogs
// typed into and answered with the keyboard.
class PresetBarInEditor : public EditorFixture
{
protected:
    void SetUp() override { openShownEditor(); }

    void TearDown() override
    {
        closeMenus();

        if (auto* dialog = frontDialog())
        {
            dialog->exitModalState (0);
            closes (dialog);
        }
    }

    // Removes the installed factory files; the marker stays, so no later
    // editor writes them again.
    void removeFactoryFiles()
    {
        for (const auto& f : processor.getFactoryPresetsFolder().findChildFiles (juce::File::findFiles, false))
            ASSERT_TRUE (f.deleteFile());
    }

    // The menu as it opens now, which lists the folders afresh; closed again.
    std::vector<std::string> menuLines()
    {
        const auto lines = openPresetMenu().describe();
        EXPECT_TRUE (closeMenus());
        return lines;
    }

    // The entries of the menu, without headers, separators and commands.
    juce::StringArray listedNames()
    {
        juce::StringArray names;
        bool inEntries = false;

        for (const auto& line : menuLines())
        {
            if (line.rfind ("# ", 0) == 0)
                inEntries = true;
            else if (line == "---")
                inEntries = false;
            else if (inEntries)
                names.add (juce::String (line).upToFirstOccurrenceOf (" [x]", false, false));
        }

        return names;
    }

    void next() { pill().onNext(); }
    void previous() { pill().onPrevious(); }
};

const std::vector<std::string> sixFactoryEntries = { "# FACTORY", "Init [x]", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle" };
} // namespace

TEST_F (PresetBarInEditor, MenuWithOnlyTheSixFactoryPresets)
{
    auto expected = sixFactoryEntries;
    expected.insert (expected.end(), { "---", "Save preset...", "Delete preset (disabled)" });

    EXPECT_EQ (menuLines(), expected);
}

TEST_F (PresetBarInEditor, MenuWithOnlyUserPresets)
{
    removeFactoryFiles();
    ASSERT_TRUE (processor.saveUserPreset ("beta").existsAsFile());
    ASSERT_TRUE (processor.saveUserPreset ("Alpha").existsAsFile());

    // Sorted without regard to case; the current user preset is ticked and
    // may be deleted.
    const std::vector<std::string> expected = {
        "# FACTORY",
        "---",
        "# YOUR PRESETS",
        "Alpha [x]",
        "beta",
        "---",
        "Save preset...",
        "Delete preset",
    };

    EXPECT_EQ (menuLines(), expected);

    // Stepping sees the factory entries gone too: from Alpha to beta, then
    // round to Alpha.
    next();
    EXPECT_EQ (processor.getCurrentPresetName(), "beta");
    next();
    EXPECT_EQ (processor.getCurrentPresetName(), "Alpha");
}

TEST_F (PresetBarInEditor, MenuWithNothingOnDiskAndArrowsThatDoNothing)
{
    removeFactoryFiles();

    const std::vector<std::string> expected = { "# FACTORY", "---", "Save preset...", "Delete preset (disabled)" };
    EXPECT_EQ (menuLines(), expected);

    setPlain ("bounce", 0.9f);
    next();
    previous();
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FLOAT_EQ (plain ("bounce"), 0.9f);
}

// The arrows step through the list as the menu last listed it; opening the
// menu lists the folders afresh.
TEST_F (PresetBarInEditor, OpeningTheMenuRebuildsTheListFromDisk)
{
    ASSERT_TRUE (processor.saveUserPreset ("Hand Made").existsAsFile());
    ASSERT_TRUE (userFile ("Hand Made").moveFileTo (userFile ("By Hand")));
    ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Wiggle"), true));

    next();
    EXPECT_EQ (processor.getCurrentPresetName(), "Init") << "the list has not seen the file yet";

    EXPECT_EQ (listedNames(), juce::StringArray ({ "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle", "By Hand" }));

    ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Wiggle"), true));
    next();
    EXPECT_EQ (processor.getCurrentPresetName(), "Hand Made");
    EXPECT_FALSE (processor.isCurrentPresetFactory());
}

TEST_F (PresetBarInEditor, OnlyTheCurrentEntryIsTickedMatchedByItsLegalFileNameAndKind)
{
    // "A/B: C" is stored as "AB C.brumopreset"; a user "Init" stands beside
    // the factory one, and only the one of the current preset's kind is
    // ticked. A project that does not say which kind its preset was (saved
    // before the kind was recorded) counts as a factory one, and finds a
    // user entry by its name where no factory entry has it.
    ASSERT_TRUE (processor.saveUserPreset ("A/B: C").existsAsFile());
    ASSERT_TRUE (processor.saveUserPreset ("Init").existsAsFile());
    ASSERT_TRUE (userFile ("AB C").existsAsFile());

    struct Case
    {
        const char* what;
        std::function<bool()> makeCurrent;
        std::vector<std::string> ticked; // section, then entry
    };

    const auto restore = [this] (const char* attributes) {
        return [this, attributes] {
            const auto state = stateBlock (juce::String ("<BrumoState ") + attributes + "/>");
            processor.setStateInformation (state.getData(), (int) state.getSize());
            return true;
        };
    };

    const Case cases[] = {
        { "user A/B: C", [this] { return processor.loadPresetFile (userFile ("AB C"), false); }, { "YOUR PRESETS: AB C" } },
        { "user Init", [this] { return processor.loadPresetFile (userFile ("Init"), false); }, { "YOUR PRESETS: Init" } },
        { "factory Init", [this] { return processor.loadPresetFile (factoryFile ("Init"), true); }, { "FACTORY: Init" } },
        { "factory Jiggle", [this] { return processor.loadPresetFile (factoryFile ("Jiggle"), true); }, { "FACTORY: Jiggle" } },
        { "restored user Init", restore ("presetName=\"Init\" presetIsFactory=\"0\""), { "YOUR PRESETS: Init" } },
        { "restored Init of no kind", restore ("presetName=\"Init\""), { "FACTORY: Init" } },
        { "restored A/B: C of no kind", restore ("presetName=\"A/B: C\""), { "YOUR PRESETS: AB C" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.makeCurrent());

        std::vector<std::string> ticked;
        std::string section;

        for (const auto& line : menuLines())
        {
            if (line.rfind ("# ", 0) == 0)
                section = line.substr (2);
            else if (const auto at = line.find (" [x]"); at != std::string::npos)
                ticked.push_back (section + ": " + line.substr (0, at));
        }

        EXPECT_EQ (ticked, c.ticked);
    }
}

// A user preset named like a factory one is stepped from where it stands in
// the list, not from the factory entry of that name.
TEST_F (PresetBarInEditor, ArrowsStepFromTheCurrentEntryOfItsKind)
{
    ASSERT_TRUE (processor.saveUserPreset ("Jiggle").existsAsFile());
    ASSERT_TRUE (processor.saveUserPreset ("Zap").existsAsFile());
    ASSERT_EQ (listedNames(), juce::StringArray ({ "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle", "Jiggle", "Zap" }));

    struct Case
    {
        bool startFromFactory;
        bool next;
        const char* expected;
        bool expectedIsFactory;
    };

    const Case cases[] = {
        { false, true, "Zap", false }, // the user Jiggle is entry 6
        { false, false, "Wiggle", true },
        { true, true, "Slump", true }, // the factory Jiggle is entry 2
        { true, false, "Chuckle", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << (c.startFromFactory ? "factory" : "user") << " Jiggle, " << (c.next ? "next" : "previous"));
        const auto start = c.startFromFactory ? factoryFile ("Jiggle") : userFile ("Jiggle");
        ASSERT_TRUE (processor.loadPresetFile (start, c.startFromFactory));

        c.next ? next() : previous();
        EXPECT_EQ (processor.getCurrentPresetName(), c.expected);
        EXPECT_EQ (processor.isCurrentPresetFactory(), c.expectedIsFactory);
    }
}

TEST_F (PresetBarInEditor, ArrowsStepThroughTheListAndWrap)
{
    struct Step
    {
        bool next;
        const char* expected;
    };

    // From "Init", the first of the six.
    const Step steps[] = { { false, "Wiggle" }, { true, "Init" }, { true, "Chuckle" }, { true, "Jiggle" }, { false, "Chuckle" } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.expected);
        s.next ? next() : previous();
        EXPECT_EQ (processor.getCurrentPresetName(), s.expected);
        EXPECT_TRUE (processor.isCurrentPresetFactory());
        EXPECT_EQ (pill().presetName, juce::String (s.expected).toUpperCase());
    }
}

TEST_F (PresetBarInEditor, ArrowsStartFromTheFirstEntryWhenNoneMatches)
{
    // A preset whose stored name matches no file name.
    ASSERT_TRUE (processor.saveUserPreset ("Other").existsAsFile());
    ASSERT_TRUE (userFile ("Other").moveFileTo (userFile ("Odd")));
    ASSERT_TRUE (processor.loadPresetFile (userFile ("Odd"), false));
    ASSERT_EQ (processor.getCurrentPresetName(), "Other");
    ASSERT_TRUE (listedNames().contains ("Odd"));

    next();
    EXPECT_EQ (processor.getCurrentPresetName(), "Chuckle"); // entry 1

    ASSERT_TRUE (processor.loadPresetFile (userFile ("Odd"), false));
    previous();
    EXPECT_EQ (processor.getCurrentPresetName(), "Other") << "the last entry is the user file Odd";
    EXPECT_FALSE (processor.isCurrentPresetFactory());
}

TEST_F (PresetBarInEditor, ChoosingAnEntryLoadsIt)
{
    setPlain ("wobble", 0.1f);

    openPresetMenu();
    ASSERT_TRUE (closeMenus()); // dismissed: nothing chosen
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FLOAT_EQ (plain ("wobble"), 0.1f);

    chooseFromPresetMenu ("Jiggle");
    EXPECT_EQ (processor.getCurrentPresetName(), "Jiggle");
    EXPECT_NEAR (plain ("wobble"), 0.55f, 1.0e-4);
    EXPECT_NEAR (plain ("squish"), 0.9f, 1.0e-4);
    EXPECT_EQ (pill().presetName, "JIGGLE");
    EXPECT_TRUE (pill().presetUnchanged);
}

// The menu's entries and its two commands answer to item identifiers of
// their own, so a list long enough to reach the commands' usual ones keeps
// every entry and both commands working.
TEST_F (PresetBarInEditor, ListsOfEveryLengthKeepEveryEntryAndBothCommands)
{
    ASSERT_TRUE (processor.saveUserPreset ("Template").existsAsFile());
    const auto folder = processor.getUserPresetsFolder();
    int copies = 0;

    // Entries in all: the six factory ones, Template, and the copies.
    for (const int entries : { 7, 1000, 1001, 1002, 1007 })
    {
        SCOPED_TRACE (entries);

        for (; 7 + copies < entries; ++copies)
            ASSERT_TRUE (userFile ("Template").copyFileTo (folder.getChildFile (juce::String::formatted ("P%04d.brumopreset", copies))));

        const auto names = listedNames();
        ASSERT_EQ (names.size(), entries);

        // The last entry loads (each copy holds the preset named Template).
        ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Jiggle"), true));
        chooseFromPresetMenu (names[entries - 1]);
        EXPECT_EQ (processor.getCurrentPresetName(), "Template");
        EXPECT_EQ (frontDialog(), nullptr) << "an entry opened a dialog";

        for (const char* command : { "Save preset...", "Delete preset" })
        {
            SCOPED_TRACE (command);
            auto* dialog = dialogFrom (command);
            ASSERT_NE (dialog, nullptr);
            EXPECT_EQ (dialog->getName(), juce::String (command).upToFirstOccurrenceOf ("...", false, false));
            EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::escapeKey));
            EXPECT_TRUE (closes (dialog));
            EXPECT_EQ (processor.getCurrentPresetName(), "Template") << "a command loaded an entry";
        }
    }
}

TEST_F (PresetBarInEditor, SaveDialogAsksForANameAndStartsFromTheCurrentUserPreset)
{
    struct Case
    {
        const char* loadUser; // null: stay on the factory "Init"
        const char* initialText;
    };

    const Case cases[] = { { nullptr, "" }, { "My Wob", "My Wob" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.initialText);

        if (c.loadUser != nullptr)
        {
            ASSERT_TRUE (processor.saveUserPreset (c.loadUser).existsAsFile());
        }

        auto* dialog = dialogFrom ("Save preset...");
        ASSERT_NE (dialog, nullptr);

        EXPECT_EQ (dialog->getName(), "Save preset");
        EXPECT_EQ (dialog->getDescription(), "Save preset. Name your wobble:");
        EXPECT_EQ (&dialog->getLookAndFeel(), &editor->getLookAndFeel());
        EXPECT_EQ (dialog->getTextEditorContents ("name"), c.initialText);
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        EXPECT_EQ (dialog->getTextEditor ("name")->getPasswordCharacter(), 0);

        ASSERT_EQ (dialog->getNumButtons(), 2);
        EXPECT_EQ (dialog->getButton (0)->getButtonText(), "Save");
        EXPECT_TRUE (dialog->getButton (0)->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (dialog->getButton (1)->getButtonText(), "Cancel");
        EXPECT_TRUE (dialog->getButton (1)->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

        dialog->exitModalState (0);
        EXPECT_TRUE (closes (dialog));
        EXPECT_EQ (frontDialog(), nullptr);
    }
}

TEST_F (PresetBarInEditor, ReturnInTheSaveDialogSavesAndEscapeCancels)
{
    struct Case
    {
        int key;
        bool saves;
    };

    const Case cases[] = { { juce::KeyPress::escapeKey, false }, { juce::KeyPress::returnKey, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_TRUE (saveAs ("Typed", c.key));
        EXPECT_EQ (userFile ("Typed").existsAsFile(), c.saves);
        EXPECT_EQ (processor.getCurrentPresetName(), c.saves ? "Typed" : "Init");
    }

    EXPECT_EQ (pill().presetName, "TYPED");
    EXPECT_TRUE (listedNames().contains ("Typed"));
}

TEST_F (PresetBarInEditor, SavingTrimsTheNameAndMakesItTheCurrentUserPreset)
{
    setPlain ("squish", 0.25f);
    ASSERT_TRUE (saveAs ("  My Wob \t"));

    ASSERT_TRUE (userFile ("My Wob").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "My Wob");
    EXPECT_FALSE (processor.isCurrentPresetFactory());
    EXPECT_EQ (pill().presetName, "MY WOB");
    EXPECT_TRUE (pill().presetUnchanged);

    // The list takes the new file in at once: stepping on from it wraps to
    // the first entry, and back reaches it again.
    next();
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    previous();
    EXPECT_EQ (processor.getCurrentPresetName(), "My Wob");

    const auto menu = menuLines();
    EXPECT_NE (std::find (menu.begin(), menu.end(), "My Wob [x]"), menu.end());
    EXPECT_EQ (menu.back(), "Delete preset");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle", "My Wob" }));

    auto* dialog = dialogFrom ("Delete preset");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete preset");
    EXPECT_EQ (dialog->getDescription(), "Delete preset. Delete 'My Wob'? This can't be undone.");
    EXPECT_EQ (&dialog->getLookAndFeel(), &editor->getLookAndFeel());
    ASSERT_EQ (dialog->getNumButtons(), 2);
    EXPECT_EQ (dialog->getButton (0)->getButtonText(), "Delete");
    EXPECT_TRUE (dialog->getButton (0)->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (dialog->getButton (1)->getButtonText(), "Cancel");
    EXPECT_TRUE (dialog->getButton (1)->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    // Escape keeps the preset.
    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::escapeKey));
    EXPECT_TRUE (closes (dialog));
    EXPECT_TRUE (userFile ("My Wob").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "My Wob");
}

TEST_F (PresetBarInEditor, SavesThatWriteNothing)
{
    struct Case
    {
        int key;
        const char* typed;
    };

    const Case cases[] = { { juce::KeyPress::returnKey, "" }, { juce::KeyPress::returnKey, "  \t " }, { juce::KeyPress::escapeKey, "Cancelled" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_TRUE (saveAs (c.typed, c.key));
        EXPECT_TRUE (processor.getUserPresetsFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
        EXPECT_TRUE (processor.isCurrentPresetFactory());
        EXPECT_EQ (listedNames().size(), 6);
    }
}

TEST_F (PresetBarInEditor, SavingOverAnExistingNameReplacesIt)
{
    setPlain ("bounce", 0.2f);
    ASSERT_TRUE (saveAs ("Keep"));
    setPlain ("bounce", 0.7f);
    ASSERT_TRUE (saveAs ("Keep"));

    EXPECT_EQ (listedNames().size(), 7);
    EXPECT_EQ (listedNames().indexOf ("Keep"), 6);

    // Loading the file brings back the second save's value.
    setPlain ("bounce", 0.0f);
    chooseFromPresetMenu ("Keep");
    EXPECT_NEAR (plain ("bounce"), 0.7f, 1.0e-4);
}

TEST_F (PresetBarInEditor, SavingUnderAFactoryNameWritesAUserPreset)
{
    const auto factoryText = factoryFile ("Jiggle").loadFileAsString();
    setPlain ("mix", 0.3f);
    ASSERT_TRUE (saveAs ("Jiggle"));

    EXPECT_TRUE (userFile ("Jiggle").existsAsFile());
    EXPECT_EQ (factoryFile ("Jiggle").loadFileAsString(), factoryText);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle", "Jiggle" }));
    EXPECT_FALSE (processor.isCurrentPresetFactory());
    EXPECT_EQ (menuLines().back(), "Delete preset");
}

TEST_F (PresetBarInEditor, DeletingTheCurrentUserPresetLoadsTheFirstEntry)
{
    ASSERT_TRUE (saveAs ("Doomed"));
    setPlain ("wobble", 0.05f);

    EXPECT_TRUE (answerDeleteDialog (juce::KeyPress::returnKey));
    EXPECT_FALSE (userFile ("Doomed").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_TRUE (processor.isCurrentPresetFactory());
    EXPECT_NEAR (plain ("wobble"), 0.6f, 1.0e-4);
    EXPECT_EQ (pill().presetName, "INIT");

    // The list lets the file go at once: back from the first entry is the
    // last factory one.
    previous();
    EXPECT_EQ (processor.getCurrentPresetName(), "Wiggle");
    EXPECT_FALSE (listedNames().contains ("Doomed"));
}

TEST_F (PresetBarInEditor, DeleteIsRefusedForFactoryPresetsAndMissingFiles)
{
    // A factory preset: the command cannot be chosen.
    EXPECT_EQ (menuLines().back(), "Delete preset (disabled)");

    // The target vanished by hand while the dialog was open: nothing happens.
    ASSERT_TRUE (saveAs ("Gone"));
    auto* dialog = dialogFrom ("Delete preset");
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (userFile ("Gone").deleteFile());
    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::returnKey));
    EXPECT_TRUE (closes (dialog));
    EXPECT_EQ (processor.getCurrentPresetName(), "Gone");
    EXPECT_EQ (pill().presetName, "GONE");

    // The target is the file of the preset current when the dialog opened,
    // whatever is current when it is answered.
    ASSERT_TRUE (saveAs ("Kept"));
    ASSERT_TRUE (saveAs ("Other"));
    ASSERT_TRUE (processor.loadPresetFile (userFile ("Kept"), false));
    dialog = dialogFrom ("Delete preset");
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (processor.loadPresetFile (userFile ("Other"), false));
    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::returnKey));
    EXPECT_TRUE (closes (dialog));
    EXPECT_FALSE (userFile ("Kept").existsAsFile());
    EXPECT_TRUE (userFile ("Other").existsAsFile());
    EXPECT_TRUE (factoryFile ("Init").existsAsFile());
}

TEST_F (PresetBarInEditor, DeletingTheLastFileOnDiskLeavesTheNameShown)
{
    removeFactoryFiles();
    ASSERT_TRUE (saveAs ("Lonely"));
    ASSERT_EQ (listedNames(), juce::StringArray ({ "Lonely" }));

    EXPECT_TRUE (answerDeleteDialog (juce::KeyPress::returnKey));
    EXPECT_TRUE (listedNames().isEmpty());
    EXPECT_EQ (processor.getCurrentPresetName(), "Lonely");
    editor->timerCallback();
    EXPECT_EQ (pill().presetName, "LONELY");
}
