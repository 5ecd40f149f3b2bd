// Opening and closing the editor, also while its menus and dialogs are open.
// Run under AddressSanitizer in CI: a callback that reached a destroyed
// editor, or a window that outlived its look-and-feel, shows up there.

#include "EditorTestSupport.h"

using namespace brumo::test;

namespace
{
class EditorLifetime : public EditorFixture
{
protected:
    void closeEditorAndSettle()
    {
        editor.reset();
        pumpMessages (100);
    }
};
} // namespace

TEST_F (EditorLifetime, OpensAndClosesManyTimesOnOneProcessor)
{
    for (int i = 0; i < 300; ++i)
    {
        openEditor();

        if (i % 50 == 0)
        {
            processor.displayRateHz = 40.0f;
            editor->timerCallback();
            pumpMessages (5);
        }

        // The bar lists the six factory presets: back from Init is the
        // sixth, and on from there is Init again.
        pill().onPrevious();
        EXPECT_EQ (processor.getCurrentPresetName(), "Wiggle");
        pill().onNext();
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
        editor.reset();
    }

    // The installation ran once; the editors left the processor as it was.
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_TRUE (processor.isPresetUnchanged());
}

TEST_F (EditorLifetime, ClosingWithThePresetMenuOpen)
{
    for (const bool menuOfInit : { false, true })
    {
        SCOPED_TRACE (menuOfInit);
        openShownEditor();

        if (menuOfInit)
            onlyChildOfType<BrumoBlobKnob> (*editor).onPopupMenuClick();
        else
            pill().onShowMenu();

        ASSERT_TRUE (pumpUntil ([] { return openMenuWindows().size() == 1; }));

        closeEditorAndSettle();
        EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().empty(); }))
            << "the menu closed with its target";
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    }
}

// Another window holds the keyboard focus, as a host's own window does
// when it closes the plug-in's: a menu does not then close by itself once
// its target has gone, and stays on screen in the framework's dark colours
// unless the editor closes it.
TEST_F (EditorLifetime, MenusCloseWithTheEditorWhileAnotherWindowHasTheFocus)
{
    struct FocusHolder : public juce::Component
    {
        FocusHolder()
        {
            setWantsKeyboardFocus (true);
            setBounds (560, 700, 100, 100);
            addToDesktop (0);
            setVisible (true);
        }

        ~FocusHolder() override { removeFromDesktop(); }
    };

    struct Case
    {
        const char* what;
        std::function<void (BrumoAudioProcessorEditor&)> open;
    };

    const Case cases[] = {
        { "preset menu", [] (BrumoAudioProcessorEditor& e) { EditorControls (e).presetPill.onShowMenu(); } },
        { "INIT menu", [] (BrumoAudioProcessorEditor& e) { childrenOfType<InitSlider> (e).front()->onPopupMenuClick(); } },
        { "rate list", [] (BrumoAudioProcessorEditor& e) { onlyChildOfType<InitComboBox> (e).showPopup(); } },
    };

    installTolerantXErrorHandler();
    FocusHolder otherWindow;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openShownEditor();
        c.open (*editor);
        ASSERT_TRUE (pumpUntil ([] { return openMenuWindows().size() == 1; }));

        otherWindow.grabKeyboardFocus();
        ASSERT_TRUE (otherWindow.hasKeyboardFocus (false));
        pumpMessages (100);
        ASSERT_EQ (openMenuWindows().size(), 1u) << "the menu stays open while the editor does";

        closeEditorAndSettle();
        EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().empty(); }, 1000)) << "the menu closed with the editor";

        // Whatever happened, the next case starts without a menu.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([] { return openMenuWindows().empty(); });
    }

    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
}

TEST_F (EditorLifetime, ClosingWithTheSaveDialogOpen)
{
    struct Case
    {
        const char* what;
        bool confirmFirst; // the dialog has answered, its callback is still pending
    };

    const Case cases[] = { { "open", false }, { "answered", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openShownEditor();
        auto* dialog = dialogFrom ("Save preset...");
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("name")->setText ("Never Saved");

        if (c.confirmFirst)
            dialog->exitModalState (1);

        closeEditorAndSettle();

        EXPECT_EQ (frontDialog(), nullptr);
        EXPECT_FALSE (processor.getUserPresetsFolder().getChildFile ("Never Saved.brumopreset").exists());
        EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    }
}

TEST_F (EditorLifetime, ClosingWithTheDeleteDialogOpen)
{
    const auto target = processor.saveUserPreset ("Survivor");
    ASSERT_TRUE (target.existsAsFile());

    for (const bool confirmFirst : { false, true })
    {
        SCOPED_TRACE (confirmFirst);
        openShownEditor();
        auto* dialog = dialogFrom ("Delete preset");
        ASSERT_NE (dialog, nullptr);

        if (confirmFirst)
            dialog->exitModalState (1);

        closeEditorAndSettle();

        EXPECT_EQ (frontDialog(), nullptr);
        EXPECT_TRUE (target.existsAsFile());
        EXPECT_EQ (processor.getCurrentPresetName(), "Survivor");
    }
}

TEST_F (EditorLifetime, ADialogClosedNormallyIsReleased)
{
    openShownEditor();
    const juce::Component::SafePointer<juce::AlertWindow> dialog (dialogFrom ("Save preset..."));
    ASSERT_NE (dialog, nullptr);

    dialog->exitModalState (0);
    EXPECT_TRUE (pumpUntil ([&dialog] { return dialog == nullptr; }))
        << "deleted once dismissed";

    closeEditorAndSettle();
}
