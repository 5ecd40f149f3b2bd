// The widgets from the keyboard, the wheel and a screen reader: steps, the
// focus ring, and what the accessibility handlers hand a screen reader.

#include "MouseEvents.h"
#include "TestSupport.h"
#include "TolerantXErrors.h"
#include "WidgetProbes.h"
#include "look/BrumoBlobKnob.h"
#include "look/InitComboBox.h"
#include "look/InitSlider.h"
#include "look/PresetPill.h"

#include <gtest/gtest.h>

using namespace brumo::test;

namespace
{
using Key = juce::KeyPress;
using Mods = juce::ModifierKeys;

const juce::Colour ringColour { 0xFFFF5FA2 };

// A window on the desktop holding the widgets, so that they can take the
// keyboard focus and have accessibility handlers, as in a host.
struct TestWindow : public juce::Component
{
    TestWindow()
    {
        installTolerantXErrorHandler();
        setBounds (760, 600, 400, 300); // clear of the host-level test's window
        addToDesktop (0);
        setVisible (true);
    }

    ~TestWindow() override { removeFromDesktop(); }
};

// Counts a slider's gestures and values, as an attachment sees them.
struct GestureCounter : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    void sliderDragStarted (juce::Slider*) override { ++begun; }
    void sliderDragEnded (juce::Slider*) override { ++ended; }

    int begun = 0, ended = 0;
    std::vector<double> values;
};

// Both kinds of knob, set up as the editor sets them: the wobble range and
// the knobs' default steps of 1 % and 0.1 % of the travel.
template <typename Knob>
class KnobKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0, 0.0001);
        knob.setValue (0.5, juce::dontSendNotification);
        knob.setDoubleClickReturnValue (true, 0.25, Mods::altModifier);
        knob.setBounds (10, 10, 90, 90);
        knob.onStep = [this] { ++stepCallbacks; };
        window.addAndMakeVisible (knob);
        knob.addListener (&counter);
    }

    void TearDown() override { knob.removeListener (&counter); }

    TestWindow window;
    Knob knob;
    GestureCounter counter;
    int stepCallbacks = 0;
};

using Knobs = ::testing::Types<InitSlider, BrumoBlobKnob>;
TYPED_TEST_SUITE (KnobKeys, Knobs);

TYPED_TEST (KnobKeys, EachKeyIsOneStepAndOneGesture)
{
    struct Case
    {
        int keyCode;
        int mods;
        double expected; // from 0.5
    };

    const Case cases[] = {
        { Key::upKey, 0, 0.51 },
        { Key::rightKey, 0, 0.51 },
        { Key::downKey, 0, 0.49 },
        { Key::leftKey, 0, 0.49 },
        { Key::upKey, Mods::shiftModifier, 0.501 },
        { Key::downKey, Mods::shiftModifier, 0.499 },
        { Key::pageUpKey, 0, 0.6 },
        { Key::pageDownKey, 0, 0.4 },
        { Key::homeKey, 0, 0.0 },
        { Key::endKey, 0, 1.0 },
        { Key::deleteKey, 0, 0.25 }, // the double-click value
        { Key::backspaceKey, 0, 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "key " << c.keyCode << ", mods " << c.mods);
        this->knob.setValue (0.5, juce::dontSendNotification);
        this->counter = {};
        this->stepCallbacks = 0;

        EXPECT_TRUE (this->knob.keyPressed (Key (c.keyCode, Mods (c.mods), 0)));
        EXPECT_NEAR (this->knob.getValue(), c.expected, 1.0e-9);
        EXPECT_EQ (this->counter.begun, 1);
        EXPECT_EQ (this->counter.ended, 1);
        EXPECT_EQ (this->counter.values.size(), 1u);
        EXPECT_EQ (this->stepCallbacks, 1);
    }
}

TYPED_TEST (KnobKeys, KeysThatChangeNothingMakeNoGesture)
{
    this->knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_TRUE (this->knob.keyPressed (Key (Key::endKey, Mods(), 0)));
    EXPECT_TRUE (this->knob.keyPressed (Key (Key::upKey, Mods(), 0)));
    EXPECT_EQ (this->counter.begun, 0);

    // Keys it does not use go on to the host.
    EXPECT_FALSE (this->knob.keyPressed (Key (Key::upKey, Mods (Mods::ctrlModifier), 0)));
    EXPECT_FALSE (this->knob.keyPressed (Key (Key::spaceKey, Mods(), 0)));
    EXPECT_EQ (this->knob.getValue(), 1.0);
}

juce::MouseWheelDetails notch (float direction)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = direction * 50.0f / 256.0f; // one notch on Linux
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

TYPED_TEST (KnobKeys, TheWheelStepsEachNotchFinelyWithShift)
{
    const juce::Point<float> centre { 45.0f, 45.0f };

    this->knob.mouseWheelMove (mouseEventOn (this->knob, centre, Mods()), notch (1.0f));
    EXPECT_NEAR (this->knob.getValue(), 0.51, 1.0e-9);
    this->knob.mouseWheelMove (mouseEventOn (this->knob, centre, Mods (Mods::shiftModifier)), notch (-1.0f));
    EXPECT_NEAR (this->knob.getValue(), 0.509, 1.0e-9);

    EXPECT_EQ (this->counter.begun, 2) << "a gesture per notch";
    EXPECT_EQ (this->counter.ended, 2);
    EXPECT_EQ (this->stepCallbacks, 2);

    // Not while a button is held: that is a drag.
    this->knob.mouseWheelMove (mouseEventOn (this->knob, centre, Mods (Mods::leftButtonModifier)), notch (1.0f));
    EXPECT_NEAR (this->knob.getValue(), 0.509, 1.0e-9);
}

// Shift-drag: a tenth of the plain drag's change for the same pixels, also
// when shift comes in the middle of a drag, which stays one gesture.
TYPED_TEST (KnobKeys, ShiftDragAdjustsFinelyInOneGesture)
{
    // The slider's plain drag: 250 pixels (its default) for the whole
    // travel, up and right both counting.
    constexpr double pixelsForFullTravel = 250.0;
    const juce::Point<float> down { 45.0f, 45.0f };
    const Mods plain (Mods::leftButtonModifier);
    const Mods fine (Mods::leftButtonModifier | Mods::shiftModifier);
    auto& k = this->knob;

    k.mouseDown (mouseEventOn (k, down, plain));
    k.mouseDrag (mouseEventOn (k, { 45.0f, 20.0f }, plain, down)); // 25 up
    EXPECT_NEAR (k.getValue(), 0.5 + 25.0 / pixelsForFullTravel, 1.0e-3);

    k.mouseDrag (mouseEventOn (k, { 45.0f, -30.0f }, fine, down)); // 50 more up, fine
    EXPECT_NEAR (k.getValue(), 0.5 + (25.0 + 5.0) / pixelsForFullTravel, 1.0e-3);

    k.mouseDrag (mouseEventOn (k, { 55.0f, -30.0f }, fine, down)); // 10 right, fine
    EXPECT_NEAR (k.getValue(), 0.5 + (25.0 + 5.0 + 1.0) / pixelsForFullTravel, 1.0e-3);

    k.mouseDrag (mouseEventOn (k, { 55.0f, -40.0f }, plain, down)); // 10 more up, plain
    EXPECT_NEAR (k.getValue(), 0.5 + (25.0 + 5.0 + 1.0 + 10.0) / pixelsForFullTravel, 1.0e-3);

    k.mouseUp (mouseEventOn (k, { 55.0f, -40.0f }, Mods(), down));
    EXPECT_EQ (this->counter.begun, 1);
    EXPECT_EQ (this->counter.ended, 1);
}

TYPED_TEST (KnobKeys, AScreenReaderHearsTheTextAndSetsTheValueInOneGesture)
{
    auto& k = this->knob;
    k.setTitle ("MIX");
    k.setTooltip ("Dry and wet.");
    k.textFromValueFunction = [] (double v) { return juce::String (v, 4); };
    k.setTextValueSuffix (" dB");

    auto* handler = k.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "MIX");
    EXPECT_EQ (handler->getHelp(), "Dry and wet.");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), "0.5000 dB");

    // An increment moves as far as an arrow key.
    const auto range = value->getRange();
    ASSERT_TRUE (range.isValid());
    EXPECT_NEAR (range.getInterval(), 0.01, 1.0e-9);
    EXPECT_EQ (range.getMinimumValue(), 0.0);
    EXPECT_EQ (range.getMaximumValue(), 1.0);

    value->setValue (value->getCurrentValue() + range.getInterval());
    EXPECT_NEAR (k.getValue(), 0.51, 1.0e-9);
    value->setValueAsString ("0.3 dB");
    EXPECT_NEAR (k.getValue(), 0.3, 1.0e-9);
    EXPECT_EQ (this->counter.begun, 2);
    EXPECT_EQ (this->counter.ended, 2);
}

// The ring's pixels: a 2-pixel line on the ring's path, nothing there
// without it. The small knob's is a circle 2 pixels inside its bounds, the
// blob knob's a rounded frame along its edges.
TYPED_TEST (KnobKeys, TheFocusRingShowsForTheKeyboardOnly)
{
    auto& k = this->knob;
    const auto ringPixel = [&k] {
        const auto image = renderComponent (k, "focus-ring.png");
        // Straight above the centre, one pixel inside the top edge of the
        // ring's 2-pixel line (the small knob's circle has radius 43).
        const auto y = std::is_same_v<TypeParam, BrumoBlobKnob> ? 1 : 45 - 43;
        return image.getPixelAt (45, y);
    };

    const auto before = ringPixel();
    EXPECT_FALSE (k.isFocusRingVisible());

    k.focusGained (juce::Component::focusChangedDirectly); // as a host or a screen reader gives it: no ring
    EXPECT_FALSE (k.isFocusRingVisible());
    k.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (k.isFocusRingVisible());

    EXPECT_TRUE (k.keyPressed (Key (Key::upKey, Mods(), 0)));
    EXPECT_TRUE (k.isFocusRingVisible()) << "used from the keyboard";
    EXPECT_LE (colourDistance (ringPixel(), ringColour), 3) << "before: " << before.toDisplayString (true);

    k.mouseDown (mouseEventOn (k, { 45.0f, 45.0f }, Mods (Mods::leftButtonModifier)));
    k.mouseUp (mouseEventOn (k, { 45.0f, 45.0f }, Mods()));
    EXPECT_FALSE (k.isFocusRingVisible()) << "a click hides it";
    EXPECT_EQ (ringPixel(), before);

    k.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (k.isFocusRingVisible()) << "Tab shows it";
    k.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (k.isFocusRingVisible());
}

class PillKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pill.setBounds (10, 10, 126, 17);
        pill.onPrevious = [this] { calls.push_back ("previous"); };
        pill.onNext = [this] { calls.push_back ("next"); };
        pill.onShowMenu = [this] { calls.push_back ("menu"); };
        window.addAndMakeVisible (pill);
    }

    TestWindow window;
    PresetPill pill;
    std::vector<std::string> calls;
};

TEST_F (PillKeys, ArrowsStepAndEnterOrSpaceOpensTheMenu)
{
    struct Case
    {
        int keyCode;
        int mods;
        const char* expected; // null: the key is left to the host
    };

    const Case cases[] = {
        { Key::leftKey, 0, "previous" },
        { Key::rightKey, 0, "next" },
        { Key::returnKey, 0, "menu" },
        { Key::spaceKey, 0, "menu" },
        { Key::leftKey, Mods::shiftModifier, "previous" },
        { Key::rightKey, Mods::ctrlModifier, nullptr },
        { Key::upKey, 0, nullptr },
        { Key::tabKey, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "key " << c.keyCode << ", mods " << c.mods);
        calls.clear();
        EXPECT_EQ (pill.keyPressed (Key (c.keyCode, Mods (c.mods), 0)), c.expected != nullptr);
        EXPECT_EQ (calls, c.expected != nullptr ? std::vector<std::string> { c.expected } : std::vector<std::string>());
    }
}

TEST_F (PillKeys, AScreenReaderReadsTheNameAndStepsOrOpensTheMenu)
{
    pill.setTitle ("Preset");
    pill.presetName = "DEEP WUB";

    auto* handler = pill.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Preset");
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_TRUE (handler->getCurrentState().isExpandable());
    EXPECT_TRUE (handler->getHelp().containsIgnoreCase ("previous"));

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getCurrentValueAsString(), "DEEP WUB");

    // Press and show-menu open the menu; an increment or a decrement, as a
    // screen reader steps an adjustable element, is next or previous.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::toggle));

    const auto range = value->getRange();
    ASSERT_TRUE (range.isValid());
    value->setValue (value->getCurrentValue() + range.getInterval());
    value->setValue (value->getCurrentValue() - range.getInterval());
    value->setValue (value->getCurrentValue());

    EXPECT_EQ (calls, (std::vector<std::string> { "menu", "menu", "next", "previous" }));
}

TEST_F (PillKeys, TooltipsSayWhatEachZoneDoes)
{
    // The zones of a press: 0 .. 17 previous, 18 .. 108 menu, 109 .. 125 next.
    EXPECT_EQ (pill.getTooltipAt (5), "Previous preset");
    EXPECT_EQ (pill.getTooltipAt (17), "Previous preset");
    EXPECT_EQ (pill.getTooltipAt (120), "Next preset");
    EXPECT_EQ (pill.getTooltipAt (109), "Next preset");

    for (const auto x : { 18, 63, 108 })
        EXPECT_TRUE (pill.getTooltipAt (x).containsIgnoreCase ("load, save or delete")) << x;
}

TEST_F (PillKeys, TheFocusRingFollowsThePillsRoundedEnds)
{
    const auto image = [this] { return renderComponent (pill, "preset-pill-focused.png"); };
    const auto before = image().getPixelAt (63, 1);

    pill.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (pill.isFocusRingVisible());
    EXPECT_LE (colourDistance (image().getPixelAt (63, 1), ringColour), 3) << "over the top border";

    pill.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (pill.isFocusRingVisible());
    EXPECT_EQ (image().getPixelAt (63, 1), before);
}

TEST (InitComboBoxKeys, TheFocusRingShowsOnceTheKeyboardIsUsed)
{
    TestWindow window;
    InitComboBox box;
    box.addItemList ({ "1/4", "1/8", "Free" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (10, 10, 120, 26);
    window.addAndMakeVisible (box);

    box.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (box.isFocusRingVisible());
    EXPECT_TRUE (box.keyPressed (Key (Key::downKey, Mods(), 0)));
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_TRUE (box.isFocusRingVisible());

    const auto image = renderComponent (box, "rate-box-focused.png");
    EXPECT_LE (colourDistance (image.getPixelAt (60, 1), ringColour), 3);

    box.mouseDown (mouseEventOn (box, { 60.0f, 13.0f }, Mods (Mods::rightButtonModifier)));
    EXPECT_FALSE (box.isFocusRingVisible());
}
} // namespace
