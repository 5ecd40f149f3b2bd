#include "editor/ControlRules.h"

namespace ControlRules
{
namespace
{
    // One coarse step is a hundredth of the travel and a fine one a thousandth;
    // the output level steps by 0.5 dB and 0.1 dB of its 36 dB range instead.
    constexpr brumo::look::KnobSteps travelSteps { 0.01, 0.001 };
    constexpr brumo::look::KnobSteps decibelSteps { 0.5 / 36.0, 0.1 / 36.0 };

    const std::array<Control, 7> table { {
        { "wobble", "WOBBLE", "", true, true, travelSteps, "How deep the LFO wobbles the sound." },
        { "rate", "RATE", "", false, false, travelSteps, "LFO speed as a note value of the host's tempo, or Free (FREE HZ)." },
        { "freeRate", "FREE HZ", " Hz", false, true, travelSteps, "LFO speed in hertz while RATE is Free." },
        { "bounce", "BOUNCE", "", true, true, travelSteps, "LFO shape, from a smooth sine to a bouncy bump." },
        { "squish", "SQUISH", "", true, true, travelSteps, "Drive and resonance of the filter." },
        { "mix", "MIX", "", true, true, travelSteps, "Dry and wobbled sound: all dry at the left, all wobble at the right." },
        { "gain", "OUT", " dB", false, true, decibelSteps, "Output level." },
    } };
} // namespace

const std::array<Control, 7>& controls() { return table; }

const Control* controlFor (const juce::String& paramID) noexcept
{
    for (const auto& c : table)
        if (paramID == c.paramID)
            return &c;

    return nullptr;
}

juce::String tooltip (const Control& control)
{
    juce::String tip (control.what);

    if (control.isKnob)
        tip << " Shift-drag, shift-wheel or shift-arrows: fine. Double-click or alt-click: back to the preset's value.";

    return tip << " Right-click or ctrl-click: INIT menu.";
}

juce::String readoutValue (const Control& control, float plainValue, const juce::String& hostText)
{
    if (control.asPercent)
        return juce::String (plainValue * 100.0f, 1) + "%";

    return hostText + control.unit;
}

juce::Rectangle<int> readoutBounds (juce::Rectangle<int> readoutSize,
                                    juce::Rectangle<int> control,
                                    juce::Rectangle<int> window,
                                    const juce::Array<juce::Rectangle<int>>& keepClear)
{
    const auto inside = window.reduced (readoutMargin);
    const auto w = readoutSize.getWidth();
    const auto h = readoutSize.getHeight();
    const int rows[] = { control.getY() - readoutGap - h, control.getBottom() + readoutGap };
    const int columns[] = { control.getCentreX() - w / 2, control.getX(), control.getRight() - w };

    const auto fits = [&] (juce::Rectangle<int> r) {
        if (! inside.contains (r) || r.intersects (control))
            return false;

        for (const auto& k : keepClear)
            if (r.intersects (k))
                return false;

        return true;
    };

    for (const auto y : rows)
        for (const auto x : columns)
            if (const juce::Rectangle<int> r (x, y, w, h); fits (r))
                return r;

    // Nowhere clear of everything: above, pushed inside the window sideways.
    const auto x = juce::jlimit (inside.getX(), juce::jmax (inside.getX(), inside.getRight() - w), columns[0]);
    return { x, rows[0], w, h };
}
} // namespace ControlRules
