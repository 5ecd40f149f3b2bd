/*
 * Turns raw key presses and wheel movements into knob moves. A key becomes an action and a wheel
 * event becomes a signed step count, and steppedValue turns a step count into a legal value of the
 * range. The only state kept between calls is the wheel remainder, which the caller owns.
 */
#include "look/KnobInput.h"

namespace brumo::look
{
KnobKey knobKeyFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return KnobKey::none;

    const auto fine = mods.isShiftDown();
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return fine ? KnobKey::fineUp : KnobKey::stepUp;

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return fine ? KnobKey::fineDown : KnobKey::stepDown;

    // Shift has a fine version of the arrow keys only, so shift with any key below is not a knob
    // key.
    if (fine)
        return KnobKey::none;

    if (code == juce::KeyPress::pageUpKey)
        return KnobKey::pageUp;

    if (code == juce::KeyPress::pageDownKey)
        return KnobKey::pageDown;

    if (code == juce::KeyPress::homeKey)
        return KnobKey::toStart;

    if (code == juce::KeyPress::endKey)
        return KnobKey::toEnd;

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return KnobKey::toDoubleClickValue;

    return KnobKey::none;
}

double steppedValue (const juce::NormalisableRange<double>& range, double value, double travelStep, int steps)
{
    if (steps == 0 || range.end <= range.start)
        return value;

    // Steps are added to the position along the travel, so on a skewed range equal steps turn the
    // knob equally far.
    const auto position = range.convertTo0to1 (juce::jlimit (range.start, range.end, value));
    const auto target = juce::jlimit (0.0, 1.0, position + travelStep * (double) steps);
    auto result = range.snapToLegalValue (range.convertFrom0to1 (target));

    // Near the bottom of a skewed range a small step can snap back to where
    // it started.
    const auto moved = steps > 0 ? result > value : result < value;

    // With range 0 to 100, interval 1 and value 50, a 0.001 step aims at 50.1 and snaps back to
    // 50, so the result becomes 51. At an end of the travel target equals position and nothing is
    // forced.
    if (! moved && range.interval > 0.0 && ! juce::exactlyEqual (target, position))
        result = range.snapToLegalValue (value + range.interval * (steps > 0 ? 1.0 : -1.0));

    return juce::jlimit (range.start, range.end, result);
}

int wheelSteps (const juce::MouseWheelDetails& wheel, float& carried)
{
    // A sideways wheel (or shift with some mice) counts the other way round,
    // as the framework's slider counts it.
    auto amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (wheel.isReversed)
        amount = -amount;

    if (juce::exactlyEqual (amount, 0.0f))
        return 0;

    if (! wheel.isSmooth)
    {
        carried = 0.0f;
        const auto notches = juce::jmax (1, juce::roundToInt (std::abs (amount) / wheelNotch));
        return amount > 0.0f ? notches : -notches;
    }

    carried += amount;
    // With 0.15 carried, a delta of 0.10 makes 0.25: one step of about 0.195, leaving about 0.055.
    const auto steps = (int) (carried / wheelNotch); // towards zero
    carried -= (float) steps * wheelNotch;
    return steps;
}
} // namespace brumo::look
