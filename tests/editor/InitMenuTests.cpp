/*
 * Checks the two ways a control goes back to its preset value: the right-click INIT menu, and the
 * slider's double-click return value, which a click with alt also uses. The tests load or step to
 * a preset, move the parameters to values no factory preset has, trigger a reset and compare the
 * result with the table of plain values below. The fixture's processor and editor are shared by
 * the helpers within a test. Menus open and close through the message loop, so the tests pump it
 * and wait before they check anything.
 */
#include "EditorTestSupport.h"

#include <string>

using namespace brumo::test;

namespace
{
// A preset's stored plain values, by parameter, from the factory table.
struct PresetValues
{
    const char* name;
    float wobble, rate, freeRate, bounce, squish, mix, gain;

    // Walks the table by name. An id outside it throws, so a mistyped one fails the test rather
    // than comparing against some default.
    float operator[] (const juce::String& id) const
    {
        const std::pair<const char*, float> values[] = { { "wobble", wobble }, { "rate", rate }, { "freeRate", freeRate }, { "bounce", bounce }, { "squish", squish }, { "mix", mix }, { "gain", gain } };

        for (const auto& [key, value] : values)
            if (id == key)
                return value;

        throw std::runtime_error ("unknown parameter");
    }
};

const PresetValues initValues { "Init", 0.6f, 3.0f, 2.0f, 0.35f, 0.4f, 1.0f, 0.0f };
const PresetValues jiggleValues { "Jiggle", 0.55f, 4.0f, 2.0f, 0.0f, 0.9f, 1.0f, 0.0f };
const PresetValues stepperValues { "Stepper", 1.0f, 7.0f, 2.33f, 1.0f, 0.7684f, 1.0f, 0.0f };

// "rate" is left out because a combo box shows it, which has no double-click return value to
// check.
const char* const knobIDs[] = { "wobble", "freeRate", "bounce", "squish", "mix", "gain" };

// Plain values away from every factory preset's.
const std::pair<const char*, float> movedValues[] = { { "wobble", 0.123f }, { "rate", 0.0f }, { "freeRate", 9.5f }, { "bounce", 0.61f }, { "squish", 0.05f }, { "mix", 0.33f }, { "gain", -9.0f } };

class InitAndDoubleClick : public EditorFixture
{
protected:
    // Opens the editor without showing it. Each test calls showEditor itself, as some load a
    // preset first.
    void SetUp() override { openEditor(); }

    // A failed ASSERT leaves the test early, perhaps with a menu still open, which must not reach
    // the next test.
    void TearDown() override { closeMenus(); }

    // The INIT menu of the control bound to a parameter, as its right-click
    // opens it.
    OpenMenu openInitMenu (const juce::String& paramID)
    {
        const EditorControls controls (*editor);
        // The cast is to a reference, so a knob that is not a KnobSlider throws here instead of
        // giving a null to call through.
        auto& click = paramID == "rate" ? controls.rateBox.onPopupMenuClick
                                        : dynamic_cast<KnobSlider&> (controls.knobFor (paramID)).onPopupMenuClick;
        return openMenuWith (click);
    }

    // Chooses INIT and waits until the choice has been handled.
    static void chooseInit (const OpenMenu& menu)
    {
        menu.choose ("INIT");
        EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().empty(); }));
    }

    void moveEverything()
    {
        for (const auto& [id, value] : movedValues)
            setPlain (id, value);
    }

    // Reads the setting on each knob without clicking, so the parameters themselves stay as they
    // are.
    void expectDoubleClickValues (const PresetValues& preset)
    {
        const EditorControls controls (*editor);

        for (const auto* id : knobIDs)
        {
            SCOPED_TRACE (id);
            auto& knob = controls.knobFor (id);
            EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
            EXPECT_NEAR (knob.getDoubleClickReturnValue(), preset[id], 1.0e-4);
        }
    }
};
} // namespace

TEST_F (InitAndDoubleClick, InitRestoresTheCurrentPresetsValueInOneGesture)
{
    showEditor();
    // Loading comes before moving: Jiggle stays the current preset while every value differs from
    // it, such as wobble at 0.123 instead of 0.55, so an INIT that does nothing cannot pass.
    ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Jiggle"), true));
    moveEverything();

    HostRecorder host;
    // The recorder lives on the stack and the processor outlives it, so it has to be removed
    // before the test ends.
    processor.addListener (&host);

    // The rate box's item ids are one above the plain value, as 0 means no selection in a JUCE
    // combo box: Jiggle's rate 4 is id 5.
    const EditorControls controls (*editor);
    const auto& ids = BrumoAudioProcessor::getParameterIDs();

    for (int index = 0; index < ids.size(); ++index)
    {
        const auto& id = ids[index];
        SCOPED_TRACE (id);
        host.events.clear();

        const auto menu = openInitMenu (id);
        host.events.clear(); // only what choosing does
        chooseInit (menu);

        // Jiggle's value, not the parameter's default.
        EXPECT_NEAR (plain (id), jiggleValues[id], 1.0e-4);
        // Events carry the parameter's own index, which need not be its place in this loop. One
        // begin, one value and one end make a single gesture for the host.
        const auto i = std::to_string (parameter (id).getParameterIndex());
        EXPECT_EQ (host.events, (std::vector<std::string> { "begin " + i, "value " + i, "end " + i }));

        // The attachment carries it to the control.
        if (id == "rate")
            EXPECT_EQ (controls.rateBox.getSelectedId(), (int) jiggleValues[id] + 1);
        else
            EXPECT_NEAR (controls.knobFor (id).getValue(), jiggleValues[id], 1.0e-4);
    }

    processor.removeListener (&host);
    // Holds only once the loop has put back everything that moveEverything changed.
    EXPECT_TRUE (processor.isPresetUnchanged());
}

TEST_F (InitAndDoubleClick, InitDoesNothingWhenDismissedOrForAnUnknownParameter)
{
    showEditor();
    moveEverything();
    HostRecorder host;
    processor.addListener (&host);

    openInitMenu ("wobble");
    EXPECT_TRUE (closeMenus());

    // A menu of its own at the wobble knob, for a parameter the processor lacks.
    InitMenus ownMenus { processor };
    auto& knob = EditorControls (*editor).wobbleKnob;
    // The lambda refers to ownMenus, which must live until the menu has closed; chooseInit waits
    // for that.
    chooseInit (openMenuWith ([&] { ownMenus.showInitMenu (knob, "noSuchParameter"); }));

    processor.removeListener (&host);
    EXPECT_TRUE (host.events.empty());
    EXPECT_FLOAT_EQ (plain ("wobble"), 0.123f);
}

TEST_F (InitAndDoubleClick, InitMenuHasOneItem)
{
    showEditor();

    for (const auto& control : controlCases)
    {
        SCOPED_TRACE (control.paramID);
        // A ticked or disabled item would carry " [x]" or " (disabled)" after its text, so the
        // bare word checks both.
        EXPECT_EQ (openInitMenu (control.paramID).describe(), (std::vector<std::string> { "INIT" })) << "one item, enabled and not ticked";
        EXPECT_TRUE (closeMenus());
    }
}

TEST_F (InitAndDoubleClick, EverySevenControlsPopupClickOpensAMenuAtIt)
{
    showEditor();
    const EditorControls controls (*editor);

    // Pointers to the controls' own callbacks, not copies. Wobble and rate here plus five small
    // knobs make the seven expected below.
    std::vector<std::pair<const char*, std::function<void()>*>> clicks = { { "wobble", &controls.wobbleKnob.onPopupMenuClick }, { "rate", &controls.rateBox.onPopupMenuClick } };

    for (auto* knob : controls.smallKnobs)
        clicks.emplace_back ("small knob", &knob->onPopupMenuClick);

    ASSERT_EQ (clicks.size(), 7u);

    for (const auto& [what, click] : clicks)
    {
        SCOPED_TRACE (what);
        // Calling an empty std::function throws, so an unconnected control is reported here first.
        ASSERT_TRUE (*click);
        (*click)();

        // The menu opens drawn with the editor's colours.
        ASSERT_TRUE (pumpUntil ([&] { return openMenuWindows().size() == 1; }));
        EXPECT_EQ (&openMenuWindows().front()->getLookAndFeel(), &editor->getLookAndFeel());

        // The next round waits for exactly one menu window, so this one has to be gone by then.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpUntil ([&] { return openMenuWindows().empty(); }));
    }
}

// A real right-click on each control, through the window, and INIT chosen
// from the menu that opens with the keyboard: exactly the clicked control's
// parameter goes back to the preset's value, and no other moves.
TEST_F (InitAndDoubleClick, InitFromARightClickResetsTheClickedControlsParameterOnly)
{
    ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Jiggle"), true));
    editor->timerCallback();
    showEditor();
    PeerInput input (*editor);

    for (const auto& control : controlCases)
    {
        SCOPED_TRACE (control.paramID);
        // Moves the control reset in the last round away again, so each round starts with all
        // seven off the preset.
        moveEverything();

        const auto centre = control.centre();
        input.move (centre);
        input.press (centre, juce::ModifierKeys::rightButtonModifier);
        input.release (centre);
        ASSERT_TRUE (pumpUntil ([] { return openMenuWindows().size() == 1; }));

        auto* menu = openMenuWindows().front();
        // Down highlights the only item and return chooses it, wherever the pointer is.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        const juce::String clicked (control.paramID);
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (plain (clicked) - jiggleValues[clicked]) < 1.0e-4f; }));

        // After a click on wobble, for example, wobble is 0.55 while rate is still 0 and gain
        // still -9.
        for (const auto& [id, moved] : movedValues)
            EXPECT_NEAR (plain (id), clicked == id ? jiggleValues[id] : moved, 1.0e-4) << id;

        EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().empty(); }));
    }
}

TEST_F (InitAndDoubleClick, DoubleClickValuesFollowTheCurrentPreset)
{
    showEditor();
    expectDoubleClickValues (initValues);

    struct Step
    {
        const char* what;
        std::function<void()> action;
        PresetValues expected;
    };

    // After a save the values are the ones saved; after a delete, Init's.
    const PresetValues saved { "Mine", 0.123f, 0.0f, 9.5f, 0.61f, 0.05f, 0.33f, -9.0f };

    // The order matters, as each step starts from the preset the last one left: two steps on from
    // Jiggle pass Slump and reach Stepper, and the delete removes the "Mine" just saved. That save
    // stores what moveEverything set, so its values repeat movedValues.
    const Step steps[] = {
        { "load Jiggle", [this] { chooseFromPresetMenu ("Jiggle"); }, jiggleValues },
        { "step to Slump, Stepper", [this] { pill().onNext(); pill().onNext(); }, stepperValues },
        { "save", [this] { moveEverything(); EXPECT_TRUE (saveAs ("Mine")); }, saved },
        { "delete", [this] { EXPECT_TRUE (answerDeleteDialog (juce::KeyPress::returnKey)); }, initValues },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        s.action();
        EXPECT_EQ (processor.getCurrentPresetName(), s.expected.name);
        expectDoubleClickValues (s.expected);
    }
}

TEST_F (InitAndDoubleClick, AltClickOnAKnobReturnsItToThePresetValue)
{
    ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Jiggle"), true));
    editor->timerCallback(); // the display takes the new preset over
    moveEverything();

    showEditor();
    const EditorControls controls (*editor);
    auto& squish = controls.knobFor ("squish");

    // A single click with alt held, as a user would do it.
    const auto centre = squish.getLocalBounds().getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Handed straight to the knob, in its own coordinates, as one click without a drag. A JUCE
    // slider takes a press with alt as a request for its double-click value.
    const juce::MouseEvent press (source, centre, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &squish, &squish, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false);
    squish.mouseDown (press);
    squish.mouseUp (press.withNewPosition (centre));

    // Squish was moved to 0.05, so 0.9 can only come from the click.
    EXPECT_NEAR (plain ("squish"), jiggleValues["squish"], 1.0e-4);
    EXPECT_NEAR (plain ("bounce"), 0.61f, 1.0e-4) << "other knobs stay where they were";
}
