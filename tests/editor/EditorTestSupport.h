#pragma once

#include "TestSupport.h"
#include "TolerantXErrors.h"
#include "editor/BrumoAudioProcessorEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace brumo::test
{
// Runs the message loop until the condition holds, for at most maxMs; a
// loaded machine may need longer than a fixed pause.
template <typename Condition>
bool pumpUntil (Condition condition, int maxMs = 3000)
{
    for (int waited = 0; waited < maxMs; waited += 5)
    {
        if (condition())
            return true;

        pumpMessages (5);
    }

    return condition();
}

// The dialog that is modal now, if it is an alert window.
inline juce::AlertWindow* frontDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// The popup menus open now: each is a top-level window of its own.
inline std::vector<juce::Component*> openMenuWindows()
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu")
            found.push_back (c);

    return found;
}

// As the keyboard delivers a key to the dialog.
inline bool pressKey (juce::Component& dialog, int keyCode)
{
    return dialog.keyPressed (juce::KeyPress (keyCode));
}

// Waits for a dismissed dialog to be deleted, which happens once its callback
// has run.
inline bool closes (juce::AlertWindow* dialog)
{
    const juce::Component::SafePointer<juce::AlertWindow> watched (dialog);
    return pumpUntil ([&watched] { return watched == nullptr; });
}

// The one menu open now, read and worked as a screen reader does it: through
// the accessibility handlers of its items.
class OpenMenu
{
public:
    OpenMenu()
        : window (onlyMenuWindow())
    {
    }

    // One line per item: "# NAME" for a header, "---" for a separator,
    // otherwise the item's text with " [x]" when ticked and " (disabled)"
    // when it cannot be chosen.
    std::vector<std::string> describe() const
    {
        std::vector<std::string> lines;

        for (auto* item : window.getChildren())
        {
            const auto& handler = handlerOf (*item);
            const auto text = handler.getTitle().toStdString();

            if (handler.getActions().contains (juce::AccessibilityActionType::press))
                lines.push_back (text + (handler.getCurrentState().isChecked() ? " [x]" : ""));
            else if (handler.getRole() == juce::AccessibilityRole::menuItem)
                lines.push_back ("# " + text);
            else
                lines.push_back (text.empty() ? "---" : text + " (disabled)");
        }

        return lines;
    }

    // Presses the item with this text that comes after `skip` others of the
    // same text; the menu closes and reports it later.
    void choose (const juce::String& text, int skip = 0) const
    {
        for (auto* item : window.getChildren())
        {
            const auto& handler = handlerOf (*item);

            if (handler.getTitle() == text && handler.getActions().contains (juce::AccessibilityActionType::press) && skip-- == 0)
            {
                handler.getActions().invoke (juce::AccessibilityActionType::press);
                return;
            }
        }

        throw std::runtime_error ("no item to choose named " + text.toStdString());
    }

private:
    static juce::Component& onlyMenuWindow()
    {
        const auto windows = openMenuWindows();

        if (windows.size() != 1)
            throw std::runtime_error ("expected exactly one open menu");

        return *windows.front();
    }

    static juce::AccessibilityHandler& handlerOf (juce::Component& item)
    {
        auto* handler = item.getAccessibilityHandler();

        if (handler == nullptr)
            throw std::runtime_error ("a menu item without an accessibility handler");

        return *handler;
    }

    juce::Component& window;
};

// Opens a menu with the given action, then works it.
template <typename Open>
OpenMenu openMenuWith (Open open)
{
    open();

    if (! pumpUntil ([] { return openMenuWindows().size() == 1; }))
        throw std::runtime_error ("the menu did not open");

    return {};
}

// Closes every open menu and waits until their callbacks have run.
inline bool closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    return pumpUntil ([] { return openMenuWindows().empty(); });
}

// The editor's children of one type, in the order the editor added them.
template <typename ComponentType>
std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;

    for (auto* child : parent.getChildren())
        if (auto* c = dynamic_cast<ComponentType*> (child))
            found.push_back (c);

    return found;
}

template <typename ComponentType>
ComponentType& onlyChildOfType (juce::Component& parent)
{
    auto found = childrenOfType<ComponentType> (parent);

    if (found.size() != 1)
        throw std::runtime_error ("expected exactly one child of the type");

    return *found.front();
}

// The editor's controls, looked up as a host's user sees them: by type and by
// the order in which they stand in the window.
struct EditorControls
{
    explicit EditorControls (BrumoAudioProcessorEditor& editor)
        : wobbleKnob (onlyChildOfType<BrumoBlobKnob> (editor))
        , rateBox (onlyChildOfType<InitComboBox> (editor))
        , presetBar (onlyChildOfType<PresetBar> (editor))
        , presetPill (onlyChildOfType<PresetPill> (presetBar))
        , smallKnobs (childrenOfType<InitSlider> (editor))
        , labels (childrenOfType<juce::Label> (editor))
    {
    }

    // In the order freeRate, bounce, squish, mix, gain.
    InitSlider& smallKnob (int index) const { return *smallKnobs.at ((size_t) index); }

    juce::Label* label (const juce::String& text) const
    {
        for (auto* l : labels)
            if (l->getText() == text)
                return l;

        return nullptr;
    }

    // The knob bound to a parameter, for the six knobs.
    juce::Slider& knobFor (const juce::String& paramID) const
    {
        if (paramID == "wobble")
            return wobbleKnob;

        const juce::StringArray smallIDs { "freeRate", "bounce", "squish", "mix", "gain" };
        return smallKnob (smallIDs.indexOf (paramID));
    }

    BrumoBlobKnob& wobbleKnob;
    InitComboBox& rateBox;
    PresetBar& presetBar;
    PresetPill& presetPill;
    std::vector<InitSlider*> smallKnobs;
    std::vector<juce::Label*> labels;
};

// Mouse and keys as the window system delivers them: through the window's
// peer, so that the framework finds the component under the pointer, sends
// enter and exit, and keeps the drag with the pressed component. Positions
// are in the window's pixels. Each event is a second after the one before,
// so that no two presses make a double-click.
class PeerInput
{
public:
    explicit PeerInput (juce::Component& window)
        : peer (*window.getPeer())
    {
    }

    void move (juce::Point<float> p) { send (p, {}); }
    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { send (p, mods); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { send (p, mods); }
    void release (juce::Point<float> p) { send (p, {}); }

    void click (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        move (p);
        press (p, mods);
        release (p);
    }

    // One notch of a clicking wheel (as Linux reports it), up for +1.
    void wheel (juce::Point<float> p, float notches, juce::ModifierKeys heldKeys = {})
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = notches * 50.0f / 256.0f;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;

        const juce::ScopedValueSetter<juce::ModifierKeys> keys (juce::ModifierKeys::currentModifiers, heldKeys);
        move (p);
        peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, time += 1000, details);
    }

    bool key (int keyCode, juce::ModifierKeys mods = {})
    {
        const juce::ScopedValueSetter<juce::ModifierKeys> keys (juce::ModifierKeys::currentModifiers, mods);
        return peer.handleKeyPress (juce::KeyPress (keyCode, mods, 0));
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                               p,
                               mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation,
                               time += 1000);
    }

    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A processor and its editor over a fresh, empty presets root. The editor
// installs the factory presets when it is built, as in a host.
class EditorFixture : public PresetsFixture
{
protected:
    void openEditor()
    {
        installTolerantXErrorHandler();
        editor = std::make_unique<BrumoAudioProcessorEditor> (processor);
    }

    // On screen, as a host shows it: with a peer, keyboard focus and
    // accessibility handlers. Away from the top left corner, where the
    // host-level test photographs its own window while these tests run.
    void showEditor()
    {
        editor->setTopLeftPosition (700, 560);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (10);
    }

    void openShownEditor()
    {
        openEditor();
        showEditor();
    }

    PresetPill& pill() const { return onlyChildOfType<PresetPill> (onlyChildOfType<PresetBar> (*editor)); }

    // The preset menu as the pill opens it (the editor must be shown).
    OpenMenu openPresetMenu()
    {
        return openMenuWith ([this] { pill().onShowMenu(); });
    }

    // Chooses an item from the preset menu and waits until its choice has
    // been handled.
    void chooseFromPresetMenu (const juce::String& text, int skip = 0)
    {
        openPresetMenu().choose (text, skip);
        EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().empty(); }));
    }

    // The dialog that a command of the preset menu opens.
    juce::AlertWindow* dialogFrom (const juce::String& command)
    {
        chooseFromPresetMenu (command);
        return frontDialog();
    }

    // Types a name into the save dialog and answers it with a key; false if
    // no dialog opened or it did not close.
    bool saveAs (const juce::String& typed, int key = juce::KeyPress::returnKey)
    {
        auto* dialog = dialogFrom ("Save preset...");

        if (dialog == nullptr || dialog->getTextEditor ("name") == nullptr)
            return false;

        dialog->getTextEditor ("name")->setText (typed);
        return pressKey (*dialog, key) && closes (dialog);
    }

    bool answerDeleteDialog (int key)
    {
        auto* dialog = dialogFrom ("Delete preset");
        return dialog != nullptr && pressKey (*dialog, key) && closes (dialog);
    }

    juce::RangedAudioParameter& parameter (const juce::String& paramID)
    {
        auto* p = processor.apvts.getParameter (paramID);

        if (p == nullptr)
            throw std::runtime_error ("no such parameter");

        return *p;
    }

    // Plain value, as the host would set it.
    void setPlain (const juce::String& paramID, float value)
    {
        auto& p = parameter (paramID);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float plain (const juce::String& paramID) { return processor.apvts.getRawParameterValue (paramID)->load(); }

    juce::File factoryFile (const juce::String& name) const
    {
        return processor.getFactoryPresetsFolder().getChildFile (name + ".brumopreset");
    }

    juce::File userFile (const juce::String& name) const
    {
        return processor.getUserPresetsFolder().getChildFile (name + ".brumopreset");
    }

    BrumoAudioProcessor processor;
    std::unique_ptr<BrumoAudioProcessorEditor> editor;
};
// What a host hears from the processor: gestures and values, in order.
struct HostRecorder : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("value " + std::to_string (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + std::to_string (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + std::to_string (index)); }

    std::vector<std::string> events;
};

// Where each control stands in the window, and what it shows at the
// parameters' defaults (wobble 0.6, rate 1/8, free rate 2.00 Hz, bounce
// 0.35, squish 0.4, mix 1.0, output 0.0 dB), as the read-out and as a screen
// reader has it (the host's text, with the unit where there is one).
struct ControlCase
{
    const char* paramID;
    juce::Rectangle<int> bounds;
    const char* title;
    const char* readoutName;
    const char* readoutValue;
    const char* accessibleValue;

    juce::Point<float> centre() const { return bounds.toFloat().getCentre(); }
};

inline const ControlCase controlCases[] = {
    { "wobble", { 30, 66, 280, 280 }, "WOBBLE", "Wobble", "60.0%", "0.6000" },
    { "rate", { 345, 92, 120, 26 }, "RATE", "Rate", "1/8", "1/8" },
    { "freeRate", { 360, 128, 90, 90 }, "FREE HZ", "Free Rate", "2.00 Hz", "2.00 Hz" },
    { "bounce", { 360, 240, 90, 90 }, "BOUNCE", "Bounce", "35.0%", "0.3500" },
    { "squish", { 55, 352, 56, 56 }, "SQUISH", "Squish", "40.0%", "0.4000" },
    { "mix", { 145, 352, 56, 56 }, "MIX", "Mix", "100.0%", "1.0000" },
    { "gain", { 235, 352, 56, 56 }, "OUT", "Output", "0.0 dB", "0.0 dB" },
};

inline const ControlCase& controlCase (const char* paramID)
{
    for (const auto& c : controlCases)
        if (juce::String (c.paramID) == paramID)
            return c;

    throw std::runtime_error ("no such control");
}

inline const juce::Rectangle<int> pillBounds { 187, 34, 126, 17 };

// The editor on screen with mouse and keys through its peer, and the
// read-out it shows.
class ShownEditorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        openShownEditor();
        input = std::make_unique<PeerInput> (*editor);
    }

    void TearDown() override
    {
        input.reset();
        juce::PopupMenu::dismissAllActiveMenus();
    }

    const ValueReadout& readout() const { return editor->getReadouts().getReadout(); }

    void tick (int times)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    // The read-out is up now, and still there just before its delay runs
    // out after the last use; then it goes.
    void expectReadoutGoesAfterItsDelay()
    {
        EXPECT_TRUE (readout().isVisible());
        tick (ReadoutTracker::hideDelayTicks - 1);
        EXPECT_TRUE (readout().isVisible()) << "stays a little while";
        tick (1);
        EXPECT_FALSE (readout().isVisible()) << "then goes";
    }

    // Beside the control, touching neither it nor the pill, in the window.
    void expectReadoutBeside (const ControlCase& c)
    {
        const auto bounds = readout().getBounds();
        EXPECT_FALSE (bounds.intersects (c.bounds)) << "covers the control: " << bounds.toString();
        EXPECT_FALSE (bounds.intersects (pillBounds)) << bounds.toString();
        EXPECT_TRUE (editor->getLocalBounds().contains (bounds)) << bounds.toString();
        EXPECT_TRUE (bounds.intersects (c.bounds.expanded (ControlRules::readoutGap + 1))) << "right beside it: " << bounds.toString();
    }

    std::unique_ptr<PeerInput> input;
};
} // namespace brumo::test
