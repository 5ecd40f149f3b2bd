// The window from the keyboard: Tab through the controls, the steps and
// the pill's keys, each change one host gesture. These need the keyboard
// focus of the display, so they run alone.

#include "EditorTestSupport.h"

using namespace brumo::test;

namespace
{
using Mods = juce::ModifierKeys;

class EditorKeyboard : public ShownEditorFixture
{
protected:
    void SetUp() override
    {
        ShownEditorFixture::SetUp();

        // Keys go to the window that has the display's focus.
        editor->getPeer()->grabFocus();
        ASSERT_TRUE (pumpUntil ([this] { return editor->getPeer()->isFocused(); }));
    }
};
} // namespace

TEST_F (EditorKeyboard, TabVisitsEveryControlInReadingOrderWithItsRing)
{
    const EditorControls controls (*editor);
    const std::vector<juce::Component*> readingOrder = {
        &controls.presetPill,
        &controls.wobbleKnob,
        &controls.rateBox,
        &controls.smallKnob (0),
        &controls.smallKnob (1),
        &controls.smallKnob (2),
        &controls.smallKnob (3),
        &controls.smallKnob (4)
    };

    const auto ringShown = [&] (juce::Component* c) {
        if (auto* knob = dynamic_cast<KnobSlider*> (c))
            return knob->isFocusRingVisible();

        if (auto* box = dynamic_cast<InitComboBox*> (c))
            return box->isFocusRingVisible();

        return dynamic_cast<PresetPill*> (c)->isFocusRingVisible();
    };

    // Twice round, so the wrap from the last control back to the first is seen.
    for (int i = 0; i < 2 * (int) readingOrder.size(); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_TRUE (input->key (juce::KeyPress::tabKey));
        auto* expected = readingOrder[(size_t) i % readingOrder.size()];
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected);
        EXPECT_TRUE (ringShown (expected));

        for (auto* other : readingOrder)
            EXPECT_TRUE (other == expected || ! ringShown (other));
    }

    // Shift-Tab goes back: from the last control (gain) to mix.
    ASSERT_TRUE (input->key (juce::KeyPress::tabKey, Mods::shiftModifier));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &controls.smallKnob (3));

    // A click moves the focus without a ring.
    input->click (controlCase ("freeRate").centre()); // on the free-rate knob
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &controls.smallKnob (0));
    EXPECT_FALSE (ringShown (&controls.smallKnob (0)));
}

TEST_F (EditorKeyboard, EachKeyboardChangeIsOneHostGesture)
{
    const EditorControls controls (*editor);
    HostRecorder host;
    processor.addListener (&host);

    // From the defaults: up one coarse step on each knob (a hundredth of the
    // travel, half a decibel on the output), then Delete back to the
    // preset's value; down one choice on the rate box.
    struct Case
    {
        const char* paramID;
        float afterUp;
    };

    const Case cases[] = {
        { "wobble", 0.61f },
        { "freeRate", 0.1f + 11.9f * std::pow (std::sqrt (1.9f / 11.9f) + 0.01f, 2.0f) },
        { "bounce", 0.36f },
        { "squish", 0.41f },
        { "mix", 1.0f }, // at the top already: no change and no gesture
        { "gain", 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paramID);
        const auto before = plain (c.paramID);
        const auto changes = std::abs (c.afterUp - before) > 1.0e-6f;
        const auto index = std::to_string (parameter (c.paramID).getParameterIndex());
        const std::vector<std::string> oneGesture { "begin " + index, "value " + index, "end " + index };

        controls.knobFor (c.paramID).grabKeyboardFocus();
        host.events.clear();
        ASSERT_TRUE (input->key (juce::KeyPress::upKey));
        EXPECT_NEAR (plain (c.paramID), c.afterUp, 0.006f); // the free rate snaps to 0.01 Hz
        EXPECT_EQ (host.events, changes ? oneGesture : std::vector<std::string>());

        host.events.clear();
        ASSERT_TRUE (input->key (juce::KeyPress::deleteKey));
        EXPECT_NEAR (plain (c.paramID), before, 1.0e-5f) << "back to the preset's value";
        EXPECT_EQ (host.events, changes ? oneGesture : std::vector<std::string>());
    }

    controls.rateBox.grabKeyboardFocus();
    host.events.clear();
    ASSERT_TRUE (input->key (juce::KeyPress::downKey));
    EXPECT_TRUE (pumpUntil ([this] { return juce::approximatelyEqual (plain ("rate"), 4.0f); })) << "the box tells its attachment asynchronously";
    const auto rateIndex = std::to_string (parameter ("rate").getParameterIndex());
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin " + rateIndex, "value " + rateIndex, "end " + rateIndex }));

    processor.removeListener (&host);
}

TEST_F (EditorKeyboard, ThePillStepsAndOpensItsMenuFromTheKeyboard)
{
    const EditorControls controls (*editor);
    controls.presetPill.grabKeyboardFocus();

    // The factory list: Init, Chuckle, Jiggle, ... in the table's order.
    ASSERT_TRUE (input->key (juce::KeyPress::rightKey));
    EXPECT_EQ (processor.getCurrentPresetName(), "Chuckle");
    ASSERT_TRUE (input->key (juce::KeyPress::leftKey));
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");

    ASSERT_TRUE (input->key (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindows().size() == 1; }));
}

TEST_F (EditorKeyboard, AKeyShowsTheReadoutToo)
{
    // A key on the focused output knob: half a decibel, without the mouse.
    auto& gain = EditorControls (*editor).knobFor ("gain");
    gain.grabKeyboardFocus();
    ASSERT_TRUE (input->key (juce::KeyPress::upKey));
    EXPECT_NEAR (plain ("gain"), 0.5f, 1.0e-5f);
    EXPECT_EQ (readout().getName(), "Output");
    EXPECT_EQ (readout().getValueText(), "0.5 dB");
    expectReadoutBeside (controlCase ("gain"));
    expectReadoutGoesAfterItsDelay();
}
