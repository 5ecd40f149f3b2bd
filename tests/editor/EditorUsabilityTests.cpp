// The window as a musician uses it: read-outs of the values, tooltips, the
// keyboard, and what a screen reader finds. Mouse and keys arrive through
// the window's peer, as the window system delivers them.

#include "EditorTestSupport.h"

using namespace brumo::test;

namespace
{
using Mods = juce::ModifierKeys;

const juce::Point<float> awayFromEverything { 490.0f, 10.0f };

using EditorUsability = ShownEditorFixture;
} // namespace

TEST_F (EditorUsability, HoveringAControlShowsItsNameAndValueBesideIt)
{
    EXPECT_FALSE (readout().isVisible());

    for (const auto& c : controlCases)
    {
        SCOPED_TRACE (c.paramID);
        input->move (c.centre());

        ASSERT_TRUE (readout().isVisible());
        EXPECT_EQ (readout().getName(), c.readoutName);
        EXPECT_EQ (readout().getValueText(), c.readoutValue);
        expectReadoutBeside (c);
        tick (ReadoutTracker::hideDelayTicks + 5);
        EXPECT_TRUE (readout().isVisible()) << "while the mouse stays over the control";

        input->move (awayFromEverything);
        expectReadoutGoesAfterItsDelay();
    }
}

TEST_F (EditorUsability, ADragShowsTheValueAsItGoesAndNeverCoversTheKnob)
{
    // 90 pixels to the right, out of the knob to where no control stands:
    // the slider's drag takes 250 pixels for the whole travel, so bounce
    // goes from 0.35 to 0.71.
    const auto& bounce = controlCase ("bounce");
    const auto start = bounce.centre();
    input->move (start);
    input->press (start);

    for (int dx = 10; dx <= 90; dx += 10)
    {
        input->drag (start + juce::Point<float> ((float) dx, 0.0f));
        EXPECT_EQ (readout().getValueText(), juce::String (35.0 + 0.4 * dx, 1) + "%") << dx;
        expectReadoutBeside (bounce);
    }

    tick (ReadoutTracker::hideDelayTicks + 5);
    EXPECT_TRUE (readout().isVisible()) << "throughout the drag";

    input->release (start + juce::Point<float> (90.0f, 0.0f));
    EXPECT_NEAR (plain ("bounce"), 0.71f, 1.0e-4f);
    expectReadoutGoesAfterItsDelay();
}

TEST_F (EditorUsability, TheBlobKnobsReadoutShowsTheRealValueNotTheDrawnOne)
{
    setPlain ("wobble", 0.9f); // from the host: the spring has not moved yet
    const auto& knob = onlyChildOfType<BrumoBlobKnob> (*editor);
    ASSERT_LT (knob.displayValue, 0.5f);

    input->move (controlCase ("wobble").centre());
    EXPECT_EQ (readout().getValueText(), "90.0%");

    // A host's automation moves it while it is shown.
    setPlain ("wobble", 0.25f);
    tick (1);
    EXPECT_EQ (readout().getValueText(), "25.0%");
}

TEST_F (EditorUsability, TheWheelShowsTheReadoutToo)
{
    // One notch down on mix: a hundredth of the travel, from 1.0 to 0.99.
    const auto& mix = controlCase ("mix");
    input->wheel (mix.centre(), -1.0f);
    EXPECT_NEAR (plain ("mix"), 0.99f, 1.0e-5f);
    EXPECT_EQ (readout().getValueText(), "99.0%");

    // With shift, a thousandth.
    input->wheel (mix.centre(), -1.0f, Mods::shiftModifier);
    EXPECT_NEAR (plain ("mix"), 0.989f, 1.0e-5f);
    EXPECT_EQ (readout().getValueText(), "98.9%");

    input->move (awayFromEverything);
    expectReadoutGoesAfterItsDelay();
}

TEST_F (EditorUsability, APopupClickPutsTheReadoutAway)
{
    const auto centre = controlCase ("bounce").centre();
    input->move (centre);
    ASSERT_TRUE (readout().isVisible());

    input->press (centre, Mods::rightButtonModifier);
    EXPECT_FALSE (readout().isVisible());
    input->release (centre);
}

TEST_F (EditorUsability, AScreenReaderFindsEveryControlWithItsTitleValueAndHelp)
{
    auto* window = editor->getAccessibilityHandler();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getTitle(), "Brumo");

    // The captions are the controls' titles, not elements of their own.
    std::vector<juce::String> titles;

    for (auto* child : window->getChildren())
        titles.push_back (child->getTitle());

    EXPECT_EQ (titles, (std::vector<juce::String> { "Preset", "WOBBLE", "RATE", "FREE HZ", "BOUNCE", "SQUISH", "MIX", "OUT" }));

    const EditorControls controls (*editor);

    for (const auto& c : controlCases)
    {
        SCOPED_TRACE (c.paramID);
        juce::Component& control = juce::String (c.paramID) == "rate" ? static_cast<juce::Component&> (controls.rateBox) : controls.knobFor (c.paramID);
        auto* handler = control.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);

        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getRole(), juce::String (c.paramID) == "rate" ? juce::AccessibilityRole::comboBox : juce::AccessibilityRole::slider);
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.accessibleValue);
        EXPECT_TRUE (handler->getHelp().contains ("INIT")) << handler->getHelp();
    }

    // Values follow the parameters, from wherever they change.
    setPlain ("gain", -6.5f);
    setPlain ("freeRate", 3.07f);
    EXPECT_EQ (controls.knobFor ("gain").getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "-6.5 dB");
    EXPECT_EQ (controls.knobFor ("freeRate").getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "3.07 Hz");

    // The pill: the preset's name as its value; menu, next and previous.
    auto* pill = controls.presetPill.getAccessibilityHandler();
    ASSERT_NE (pill, nullptr);
    EXPECT_EQ (pill->getValueInterface()->getCurrentValueAsString(), "INIT");
    auto* value = pill->getValueInterface();
    value->setValue (value->getCurrentValue() + value->getRange().getInterval());
    EXPECT_EQ (processor.getCurrentPresetName(), "Chuckle");
    editor->timerCallback();
    EXPECT_EQ (value->getCurrentValueAsString(), "CHUCKLE");
    value->setValue (value->getCurrentValue() - value->getRange().getInterval());
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_TRUE (pill->getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().size() == 1; }));
}

TEST_F (EditorUsability, EveryControlExplainsItselfInATooltip)
{
    const EditorControls controls (*editor);

    // Looked for while the pointer is over the window, over any of its
    // controls, and not once it has left: a tooltip window keeps asking the
    // display where the pointer is.
    input->move ({ 250.0f, 20.0f });
    EXPECT_NO_THROW (onlyChildOfType<juce::TooltipWindow> (*editor)) << "the window shows tooltips";
    input->move (controls.smallKnob (2).getBounds().getCentre().toFloat());
    input->move (controls.rateBox.getBounds().getCentre().toFloat());
    EXPECT_NO_THROW (onlyChildOfType<juce::TooltipWindow> (*editor)) << "from one control to another";
    input->move ({ -30.0f, 200.0f });
    EXPECT_ANY_THROW (onlyChildOfType<juce::TooltipWindow> (*editor)) << "the pointer has left";
    input->move ({ 480.0f, 400.0f });
    EXPECT_NO_THROW (onlyChildOfType<juce::TooltipWindow> (*editor)) << "and come back";

    for (const auto& c : controlCases)
    {
        SCOPED_TRACE (c.paramID);
        const auto isRate = juce::String (c.paramID) == "rate";
        const auto tip = isRate ? controls.rateBox.getTooltip() : controls.knobFor (c.paramID).getTooltip();

        EXPECT_TRUE (tip.contains ("Right-click or ctrl-click: INIT")) << tip;
        EXPECT_EQ (tip.contains ("Double-click or alt-click"), ! isRate) << tip;
        EXPECT_EQ (tip.contains ("Shift-drag"), ! isRate) << tip;
        EXPECT_LT (tip.length(), 220) << "a few words";
    }

    // The pill's ends are its arrows.
    EXPECT_EQ (controls.presetPill.getTooltipAt (5), "Previous preset");
    EXPECT_EQ (controls.presetPill.getTooltipAt (120), "Next preset");
    EXPECT_TRUE (controls.presetPill.getTooltipAt (63).contains ("load, save or delete"));
}
