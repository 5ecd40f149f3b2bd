/*
 * Builds a constant array of control descriptions from the parameter table at compile time. Lookup
 * by parameter ID hands out pointers into that array, and the text functions turn such an entry
 * into a tooltip or a read-out value. Placement works on rectangles alone, trying six candidate
 * positions before a fallback.
 */
#include "editor/ControlRules.h"

#include <utility>

namespace ControlRules
{
namespace
{
    constexpr Control controlOf (const ParameterTable::Entry& entry) noexcept
    {
        // Filled by position, so the order here must follow Control's fields.
        return { entry.id, entry.caption, entry.unit, entry.asPercent, ! entry.isChoice(), { entry.coarseStep, entry.fineStep }, entry.what };
    }

    template <size_t... indices>
    constexpr std::array<Control, sizeof...(indices)> controlsOf (std::index_sequence<indices...>) noexcept
    {
        return { { controlOf (ParameterTable::entries[indices])... } };
    }

    constexpr auto table = controlsOf (std::make_index_sequence<ParameterTable::count>());
} // namespace

const std::array<Control, ParameterTable::count>& controls() { return table; }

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
    // 0.256 reads "25.6%"; the host's text is ignored here.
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

    // Touching edges still fit: contains accepts a shared edge, and intersects needs a real
    // overlap.
    const auto fits = [&] (juce::Rectangle<int> r) {
        if (! inside.contains (r) || r.intersects (control))
            return false;

        for (const auto& k : keepClear)
            if (r.intersects (k))
                return false;

        return true;
    };

    // Rows are the outer loop, so all three columns above are tried before the first one below. A
    // control at y 100 to 140 with a read-out 20 high gives rows 76 and 144.
    for (const auto y : rows)
        for (const auto x : columns)
            if (const juce::Rectangle<int> r (x, y, w, h); fits (r))
                return r;

    // Nowhere clear of everything: above, pushed inside the window sideways.
    const auto x = juce::jlimit (inside.getX(), juce::jmax (inside.getX(), inside.getRight() - w), columns[0]);
    // The jmax keeps the limits in order when the read-out is wider than the inside, which then
    // starts at its left edge.
    return { x, rows[0], w, h };
}
} // namespace ControlRules
