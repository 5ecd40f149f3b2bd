// The knobs' keyboard, wheel and fine-drag rules as plain functions.

#include "look/KnobInput.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brumo::look;

namespace
{
using Key = juce::KeyPress;
using Mods = juce::ModifierKeys;

TEST (KnobInput, KeysMapToTheirSteps)
{
    struct Case
    {
        int keyCode;
        int mods;
        KnobKey expected;
    };

    const Case cases[] = {
        { Key::upKey, 0, KnobKey::stepUp },
        { Key::rightKey, 0, KnobKey::stepUp },
        { Key::downKey, 0, KnobKey::stepDown },
        { Key::leftKey, 0, KnobKey::stepDown },
        { Key::upKey, Mods::shiftModifier, KnobKey::fineUp },
        { Key::rightKey, Mods::shiftModifier, KnobKey::fineUp },
        { Key::downKey, Mods::shiftModifier, KnobKey::fineDown },
        { Key::leftKey, Mods::shiftModifier, KnobKey::fineDown },
        { Key::pageUpKey, 0, KnobKey::pageUp },
        { Key::pageDownKey, 0, KnobKey::pageDown },
        { Key::homeKey, 0, KnobKey::toStart },
        { Key::endKey, 0, KnobKey::toEnd },
        { Key::deleteKey, 0, KnobKey::toDoubleClickValue },
        { Key::backspaceKey, 0, KnobKey::toDoubleClickValue },
        // Left to the host: shortcuts with ctrl, alt or command, and keys
        // the knobs do not use.
        { Key::upKey, Mods::ctrlModifier, KnobKey::none },
        { Key::upKey, Mods::altModifier, KnobKey::none },
        { Key::leftKey, Mods::commandModifier, KnobKey::none },
        { Key::homeKey, Mods::shiftModifier, KnobKey::none },
        { Key::spaceKey, 0, KnobKey::none },
        { Key::returnKey, 0, KnobKey::none },
        { Key::tabKey, 0, KnobKey::none },
        { 'a', 0, KnobKey::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "key " << c.keyCode << ", mods " << c.mods);
        EXPECT_EQ (knobKeyFor (Key (c.keyCode, Mods (c.mods), 0)), c.expected);
    }
}

// The parameters' own ranges: linear 0 .. 1 by 0.0001, the free rate 0.1 ..
// 12 Hz by 0.01 with skew 0.5, the output -24 .. 12 dB by 0.1.
juce::NormalisableRange<double> unitRange() { return { 0.0, 1.0, 0.0001 }; }
juce::NormalisableRange<double> rateRange() { return { 0.1, 12.0, 0.01, 0.5 }; }
juce::NormalisableRange<double> decibelRange() { return { -24.0, 12.0, 0.1 }; }

// The free rate's position on its knob, and back: ((v - 0.1) / 11.9)^0.5.
double ratePosition (double hz) { return std::sqrt ((hz - 0.1) / 11.9); }
double rateAt (double position) { return 0.1 + 11.9 * position * position; }
double toHundredths (double hz) { return std::round (hz * 100.0) / 100.0; }

TEST (KnobInput, StepsMoveByAShareOfTheTravelAndNeverGetLost)
{
    struct Case
    {
        const char* what;
        juce::NormalisableRange<double> range;
        double value, travelStep;
        int steps;
        double expected;
    };

    const Case cases[] = {
        { "coarse up", unitRange(), 0.6, 0.01, 1, 0.61 },
        { "fine down", unitRange(), 0.6, 0.001, -1, 0.599 },
        { "ten steps", unitRange(), 0.6, 0.01, 10, 0.7 },
        { "stops at the top", unitRange(), 0.995, 0.01, 1, 1.0 },
        { "stops at the bottom", unitRange(), 0.0, 0.01, -3, 0.0 },
        { "stays at the top", unitRange(), 1.0, 0.01, 1, 1.0 },
        { "half a decibel up", decibelRange(), -6.5, 0.5 / 36.0, 1, -6.0 },
        { "a tenth of a decibel down", decibelRange(), 0.0, 0.1 / 36.0, -1, -0.1 },
        // Skewed: a hundredth of the travel from 2 Hz, snapped to 0.01 Hz.
        { "free rate coarse up", rateRange(), 2.0, 0.01, 1, toHundredths (rateAt (ratePosition (2.0) + 0.01)) },
        { "free rate coarse down", rateRange(), 2.0, 0.01, -1, toHundredths (rateAt (ratePosition (2.0) - 0.01)) },
        // At the bottom a thousandth of the travel is 0.0000119 Hz, which
        // snaps back to 0.1: the step moves one 0.01 Hz interval instead.
        { "free rate fine up at the bottom", rateRange(), 0.1, 0.001, 1, 0.11 },
        { "free rate fine down near the bottom", rateRange(), 0.11, 0.001, -1, 0.1 },
        { "no steps", unitRange(), 0.3, 0.01, 0, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (steppedValue (c.range, c.value, c.travelStep, c.steps), c.expected, 1.0e-9);
    }
}

juce::MouseWheelDetails wheel (float deltaX, float deltaY, bool smooth = false, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = smooth;
    w.isInertial = false;
    return w;
}

TEST (KnobInput, EveryWheelNotchIsAtLeastOneStep)
{
    // What the systems report for one notch: Linux 50 / 256, Windows
    // 0.5 * 120 / 256, a Mac mouse about 10 / 256.
    struct Case
    {
        const char* what;
        juce::MouseWheelDetails details;
        int expected;
    };

    const Case cases[] = {
        { "Linux notch up", wheel (0.0f, 50.0f / 256.0f), 1 },
        { "Linux notch down", wheel (0.0f, -50.0f / 256.0f), -1 },
        { "Windows notch", wheel (0.0f, 60.0f / 256.0f), 1 },
        { "Windows double notch", wheel (0.0f, 120.0f / 256.0f), 2 },
        { "Mac notch", wheel (0.0f, 10.0f / 256.0f), 1 },
        { "reversed", wheel (0.0f, 50.0f / 256.0f, false, true), -1 },
        { "sideways counts the other way", wheel (50.0f / 256.0f, 0.0f), -1 },
        { "nothing", wheel (0.0f, 0.0f), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        float carried = 0.0f;
        EXPECT_EQ (wheelSteps (c.details, carried), c.expected);
    }
}

TEST (KnobInput, ASmoothWheelGathersItsDeltasIntoNotches)
{
    // Twenty small deltas of a tenth of a notch each make two steps, in the
    // events where the sum passes a whole notch.
    float carried = 0.0f;
    std::vector<int> stepsAt;

    for (int i = 1; i <= 20; ++i)
        if (wheelSteps (wheel (0.0f, 0.1f * wheelNotch, true), carried) != 0)
            stepsAt.push_back (i);

    ASSERT_EQ (stepsAt.size(), 2u);
    EXPECT_NEAR (stepsAt[0], 10, 1);
    EXPECT_NEAR (stepsAt[1], 20, 1);

    // Going back the other way gives it back.
    int back = 0;

    for (int i = 0; i < 20; ++i)
        back += wheelSteps (wheel (0.0f, -0.1f * wheelNotch, true), carried);

    EXPECT_EQ (back, -2);
}

TEST (KnobInput, FineDragMovesATenthAndNeverJumps)
{
    const juce::Point<float> start { 40.0f, 40.0f };

    // 20 pixels up plainly, 30 up with shift, 10 up plainly again.
    auto position = dragPosition (start, start, { 40.0f, 20.0f }, false);
    EXPECT_EQ (position, juce::Point<float> (40.0f, 20.0f));

    position = dragPosition (position, { 40.0f, 20.0f }, { 40.0f, -10.0f }, true);
    EXPECT_NEAR (position.y, 20.0f - 30.0f * fineDragFactor, 1.0e-5f);

    position = dragPosition (position, { 40.0f, -10.0f }, { 40.0f, -20.0f }, false);
    EXPECT_NEAR (position.y, 20.0f - 3.0f - 10.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (position.x, 40.0f);
}
} // namespace
