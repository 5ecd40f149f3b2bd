#include "EditorTestSupport.h"

#include <string>

using namespace brumo::test;

namespace
{
// One line per menu item: "# NAME" for a header, "---" for a separator,
// otherwise "ID NAME" with " [x]" when ticked and " (disabled)" when greyed.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("# " + item.text.toStdString());
        else
            lines.push_back (std::to_string (item.itemID) + " " + item.text.toStdString()
                             + (item.isTicked ? " [x]" : "") + (item.isEnabled ? "" : " (disabled)"));
    }

    return lines;
}

// As the keyboard delivers a key to the dialog.
bool pressKey (juce::Component& dialog, int keyCode)
{
    return dialog.keyPressed (juce::KeyPress (keyCode));
}

// Waits for a dismissed dialog to be deleted, which happens once its callback
// has run.
bool closes (juce::AlertWindow* dialog)
{
    const juce::Component::SafePointer<juce::AlertWindow> watched (dialog);
    return pumpUntil ([&watched] { return watched == nullptr; });
}

class PresetBar : public EditorFixture
{
protected:
    void SetUp() override { openEditor(); }

    // Removes the installed factory files; the marker stays, so no later
    // editor writes them again.
    void removeFactoryFiles()
    {
        for (const auto& f : processor.getFactoryPresetsFolder().findChildFiles (juce::File::findFiles, false))
            ASSERT_TRUE (f.deleteFile());
    }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;

        for (const auto& f : editor->getPresetFiles())
            names.add (f.getFileNameWithoutExtension());

        return names;
    }

    PresetPill& pill() { return onlyChildOfType<PresetPill> (*editor); }

    // Closes whatever menus the test opened and lets their callbacks run.
    static void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (30);
    }
};

const std::vector<std::string> factoryEntries = { "1 Chuckle", "2 Jiggle", "3 Slump", "4 Stepper", "5 Wiggle" };
} // namespace

TEST_F (PresetBar, MenuWithOnlyTheSixFactoryPresets)
{
    const std::vector<std::string> expected = {
        "# FACTORY",
        "1 Init [x]",
        "2 Chuckle",
        "3 Jiggle",
        "4 Slump",
        "5 Stepper",
        "6 Wiggle",
        "---",
        "1001 Save preset...",
        "1002 Delete preset (disabled)",
    };

    EXPECT_EQ (describe (editor->createPresetMenu()), expected);
    EXPECT_EQ (editor->getNumFactoryPresets(), 6);
}

TEST_F (PresetBar, MenuWithOnlyUserPresets)
{
    removeFactoryFiles();
    ASSERT_TRUE (processor.saveUserPreset ("beta").existsAsFile());
    ASSERT_TRUE (processor.saveUserPreset ("Alpha").existsAsFile());
    editor->refreshPresetList();

    // Sorted without regard to case; the current user preset is ticked and
    // may be deleted.
    const std::vector<std::string> expected = {
        "# FACTORY",
        "---",
        "# YOUR PRESETS",
        "1 Alpha [x]",
        "2 beta",
        "---",
        "1001 Save preset...",
        "1002 Delete preset",
    };

    EXPECT_EQ (describe (editor->createPresetMenu()), expected);
    EXPECT_EQ (editor->getNumFactoryPresets(), 0);
}

TEST_F (PresetBar, MenuWithNothingOnDiskAndArrowsThatDoNothing)
{
    removeFactoryFiles();
    editor->refreshPresetList();

    const std::vector<std::string> expected = { "# FACTORY", "---", "1001 Save preset...", "1002 Delete preset (disabled)" };
    EXPECT_EQ (describe (editor->createPresetMenu()), expected);

    setPlain ("bounce", 0.9f);
    pill().onNext();
    pill().onPrevious();
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FLOAT_EQ (plain ("bounce"), 0.9f);
}

TEST_F (PresetBar, OpeningTheMenuRebuildsTheListFromDisk)
{
    ASSERT_TRUE (processor.saveUserPreset ("Hand Made").existsAsFile());
    EXPECT_FALSE (listedNames().contains ("Hand Made"));

    pill().onShowMenu();
    EXPECT_TRUE (listedNames().contains ("Hand Made"));
    EXPECT_EQ (editor->getPresetFiles().size(), 7);
    closeMenus();
}

TEST_F (PresetBar, EntriesAreTickedByTheirLegalFileName)
{
    // "A/B: C" is stored as "AB C.brumopreset"; a user "Init" stands beside
    // the factory one, and both carry the tick while "Init" is current.
    ASSERT_TRUE (processor.saveUserPreset ("A/B: C").existsAsFile());
    ASSERT_TRUE (processor.saveUserPreset ("Init").existsAsFile());
    ASSERT_TRUE (userFile ("AB C").existsAsFile());

    struct Case
    {
        const char* current;
        std::vector<std::string> ticked;
    };

    const Case cases[] = {
        { "A/B: C", { "7 AB C [x]" } },
        { "Init", { "1 Init [x]", "8 Init [x]" } },
        { "Jiggle", { "3 Jiggle [x]" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        const auto file = juce::String (c.current) == "Jiggle" ? factoryFile ("Jiggle")
                                                               : userFile (juce::File::createLegalFileName (c.current));
        ASSERT_TRUE (processor.loadPresetFile (file, file.isAChildOf (processor.getFactoryPresetsFolder())));
        editor->refreshPresetList();

        std::vector<std::string> ticked;

        for (const auto& line : describe (editor->createPresetMenu()))
            if (line.find (" [x]") != std::string::npos)
                ticked.push_back (line);

        EXPECT_EQ (ticked, c.ticked);
    }
}

TEST_F (PresetBar, ArrowsStepThroughTheListAndWrap)
{
    auto& p = pill();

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
        (s.next ? p.onNext : p.onPrevious)();
        EXPECT_EQ (processor.getCurrentPresetName(), s.expected);
        EXPECT_TRUE (processor.isCurrentPresetFactory());
        EXPECT_EQ (p.presetName, juce::String (s.expected).toUpperCase());
    }
}

TEST_F (PresetBar, ArrowsStartFromTheFirstEntryWhenNoneMatches)
{
    // A preset whose stored name matches no file name.
    ASSERT_TRUE (processor.saveUserPreset ("Other").existsAsFile());
    ASSERT_TRUE (userFile ("Other").moveFileTo (userFile ("Odd")));
    ASSERT_TRUE (processor.loadPresetFile (userFile ("Odd"), false));
    ASSERT_EQ (processor.getCurrentPresetName(), "Other");
    editor->refreshPresetList();

    pill().onNext();
    EXPECT_EQ (processor.getCurrentPresetName(), "Chuckle"); // entry 1

    ASSERT_TRUE (processor.loadPresetFile (userFile ("Odd"), false));
    pill().onPrevious();
    EXPECT_EQ (processor.getCurrentPresetName(), "Other") << "the last entry is the user file Odd";
    EXPECT_FALSE (processor.isCurrentPresetFactory());
}

TEST_F (PresetBar, ChoosingAnEntryLoadsIt)
{
    setPlain ("wobble", 0.1f);

    editor->handlePresetMenuResult (0); // dismissed
    editor->handlePresetMenuResult (7); // past the six entries, not a command
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_FLOAT_EQ (plain ("wobble"), 0.1f);

    editor->handlePresetMenuResult (3);
    EXPECT_EQ (processor.getCurrentPresetName(), "Jiggle");
    EXPECT_NEAR (plain ("wobble"), 0.55f, 1.0e-4);
    EXPECT_NEAR (plain ("squish"), 0.9f, 1.0e-4);
    EXPECT_EQ (pill().presetName, "JIGGLE");
    EXPECT_TRUE (pill().presetUnchanged);
}

TEST_F (PresetBar, CommandIdentifiersMovePastALongList)
{
    struct Case
    {
        int entries, save, remove;
    };

    // Entries use 1 .. n; the commands keep 1001 and 1002 until n reaches them.
    const Case cases[] = { { 0, 1001, 1002 }, { 6, 1001, 1002 }, { 1000, 1001, 1002 }, { 1001, 1002, 1003 }, { 1500, 1501, 1502 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entries);
        EXPECT_EQ (BrumoAudioProcessorEditor::savePresetItemId (c.entries), c.save);
        EXPECT_EQ (BrumoAudioProcessorEditor::deletePresetItemId (c.entries), c.remove);
        EXPECT_GT (BrumoAudioProcessorEditor::savePresetItemId (c.entries), c.entries);
    }
}

TEST_F (PresetBar, AListOfOverAThousandPresetsKeepsEveryEntryAndBothCommands)
{
    // 1001 user files: the 1001st entry has identifier 1001 + 6.
    const auto folder = processor.getUserPresetsFolder();
    ASSERT_TRUE (processor.saveUserPreset ("Template").existsAsFile());

    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (userFile ("Template").copyFileTo (folder.getChildFile (juce::String::formatted ("P%04d.brumopreset", i))));

    editor->refreshPresetList();
    const auto n = editor->getPresetFiles().size();
    ASSERT_EQ (n, 1007);

    const auto menu = describe (editor->createPresetMenu());
    EXPECT_EQ (menu.at (menu.size() - 2), "1008 Save preset...");
    EXPECT_EQ (menu.at (menu.size() - 1), "1009 Delete preset");
    EXPECT_NE (std::find (menu.begin(), menu.end(), "1001 P0994"), menu.end());

    // 1001 and 1002 now load entries; the commands answer to their new ids.
    editor->handlePresetMenuResult (1001);
    EXPECT_EQ (processor.getCurrentPresetName(), "Template") << "P0994 holds the preset named Template";
    EXPECT_EQ (frontDialog(), nullptr);

    editor->handlePresetMenuResult (1008);
    auto* dialog = frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save preset");
}

TEST_F (PresetBar, SaveDialogAsksForANameAndStartsFromTheCurrentUserPreset)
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

        editor->handlePresetMenuResult (1001);
        auto* dialog = frontDialog();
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

TEST_F (PresetBar, ReturnInTheSaveDialogSavesAndEscapeCancels)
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
        editor->showSaveDialog();
        auto* dialog = frontDialog();
        ASSERT_NE (dialog, nullptr);

        dialog->getTextEditor ("name")->setText ("Typed");
        EXPECT_TRUE (pressKey (*dialog, c.key));
        EXPECT_TRUE (closes (dialog));
        EXPECT_EQ (userFile ("Typed").existsAsFile(), c.saves);
        EXPECT_EQ (processor.getCurrentPresetName(), c.saves ? "Typed" : "Init");
    }

    EXPECT_EQ (pill().presetName, "TYPED");
    EXPECT_TRUE (listedNames().contains ("Typed"));
}

TEST_F (PresetBar, SavingTrimsTheNameAndMakesItTheCurrentUserPreset)
{
    setPlain ("squish", 0.25f);
    editor->handleSaveDialogResult (1, "  My Wob \t");

    ASSERT_TRUE (userFile ("My Wob").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "My Wob");
    EXPECT_FALSE (processor.isCurrentPresetFactory());
    EXPECT_EQ (pill().presetName, "MY WOB");
    EXPECT_TRUE (pill().presetUnchanged);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle", "My Wob" }));

    const auto menu = describe (editor->createPresetMenu());
    EXPECT_NE (std::find (menu.begin(), menu.end(), "7 My Wob [x]"), menu.end());
    EXPECT_EQ (menu.back(), "1002 Delete preset");

    editor->handlePresetMenuResult (1002);
    auto* dialog = frontDialog();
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

TEST_F (PresetBar, SavesThatWriteNothing)
{
    struct Case
    {
        int result;
        const char* typed;
    };

    const Case cases[] = { { 1, "" }, { 1, "  \t " }, { 0, "Cancelled" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        editor->handleSaveDialogResult (c.result, c.typed);
        EXPECT_TRUE (processor.getUserPresetsFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
        EXPECT_TRUE (processor.isCurrentPresetFactory());
        EXPECT_EQ (editor->getPresetFiles().size(), 6);
    }
}

TEST_F (PresetBar, SavingOverAnExistingNameReplacesIt)
{
    setPlain ("bounce", 0.2f);
    editor->handleSaveDialogResult (1, "Keep");
    setPlain ("bounce", 0.7f);
    editor->handleSaveDialogResult (1, "Keep");

    EXPECT_EQ (listedNames().size(), 7);
    EXPECT_EQ (listedNames().indexOf ("Keep"), 6);

    // Loading the file brings back the second save's value.
    setPlain ("bounce", 0.0f);
    editor->loadPresetAt (6);
    EXPECT_NEAR (plain ("bounce"), 0.7f, 1.0e-4);
}

TEST_F (PresetBar, SavingUnderAFactoryNameWritesAUserPreset)
{
    const auto factoryText = factoryFile ("Jiggle").loadFileAsString();
    setPlain ("mix", 0.3f);
    editor->handleSaveDialogResult (1, "Jiggle");

    EXPECT_TRUE (userFile ("Jiggle").existsAsFile());
    EXPECT_EQ (factoryFile ("Jiggle").loadFileAsString(), factoryText);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Init", "Chuckle", "Jiggle", "Slump", "Stepper", "Wiggle", "Jiggle" }));
    EXPECT_FALSE (processor.isCurrentPresetFactory());
    EXPECT_EQ (describe (editor->createPresetMenu()).back(), "1002 Delete preset");
}

TEST_F (PresetBar, DeletingTheCurrentUserPresetLoadsTheFirstEntry)
{
    editor->handleSaveDialogResult (1, "Doomed");
    setPlain ("wobble", 0.05f);

    editor->showDeleteDialog();
    auto* dialog = frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (pressKey (*dialog, juce::KeyPress::returnKey));
    EXPECT_TRUE (closes (dialog));
    EXPECT_FALSE (userFile ("Doomed").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_TRUE (processor.isCurrentPresetFactory());
    EXPECT_NEAR (plain ("wobble"), 0.6f, 1.0e-4);
    EXPECT_EQ (pill().presetName, "INIT");
    EXPECT_FALSE (listedNames().contains ("Doomed"));
}

TEST_F (PresetBar, DeleteIsRefusedForFactoryPresetsAndMissingFiles)
{
    // A factory preset: no dialog, and nothing goes.
    editor->handlePresetMenuResult (1002);
    EXPECT_EQ (frontDialog(), nullptr);

    // The target vanished by hand while the dialog was open: nothing happens.
    editor->handleSaveDialogResult (1, "Gone");
    ASSERT_TRUE (userFile ("Gone").deleteFile());
    editor->handleDeleteDialogResult (1, userFile ("Gone"));
    EXPECT_EQ (processor.getCurrentPresetName(), "Gone");
    EXPECT_EQ (pill().presetName, "GONE");

    // Cancelled, or aimed at a factory file: nothing is deleted.
    editor->handleSaveDialogResult (1, "Kept");
    editor->handleDeleteDialogResult (0, userFile ("Kept"));
    editor->handleDeleteDialogResult (1, factoryFile ("Init"));
    EXPECT_TRUE (userFile ("Kept").existsAsFile());
    EXPECT_TRUE (factoryFile ("Init").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Kept");
}

TEST_F (PresetBar, DeletingTheLastFileOnDiskLeavesTheNameShown)
{
    removeFactoryFiles();
    editor->handleSaveDialogResult (1, "Lonely");
    ASSERT_EQ (editor->getPresetFiles().size(), 1);

    editor->handleDeleteDialogResult (1, userFile ("Lonely"));
    EXPECT_TRUE (editor->getPresetFiles().isEmpty());
    EXPECT_EQ (processor.getCurrentPresetName(), "Lonely");
    editor->timerCallback();
    EXPECT_EQ (pill().presetName, "LONELY");
}
