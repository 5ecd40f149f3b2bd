#pragma once

#include "look/KnobInput.h"
#include "processor/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// What the editor tells the user about each control, and where it shows it:
// titles, tooltips, units, steps and the read-out's text and place, as plain
// data taken from the parameter table and functions that need no window.
namespace ControlRules
{
struct Control
{
    const char* paramID;
    const char* caption; // the caption under the control, also its accessible title
    const char* unit;    // after the host's text, with its space; empty for none
    bool asPercent;      // the read-out shows the 0 .. 1 value as a percentage
    bool isKnob;         // a knob (with a double-click value), else the rate box
    brumo::look::KnobSteps steps;
    const char* what; // what it does, in a few words
};

// One control per parameter, in the table's order: the reading order, which
// is also the order Tab takes after the preset pill.
const std::array<Control, ParameterTable::count>& controls();

// The entry of a parameter, or nullptr for one without a control.
const Control* controlFor (const juce::String& paramID) noexcept;

// The control's tooltip: what it does, then how to adjust it finely, send it
// back to the preset's value and open its INIT menu.
juce::String tooltip (const Control& control);

// What the read-out shows as the value: a percentage with one decimal for
// the controls that read as one, otherwise the host's text and the unit.
juce::String readoutValue (const Control& control, float plainValue, const juce::String& hostText);

// Where a read-out of this size goes for a control in a window: above the
// control, else below it, centred on it or aligned with either of its
// sides, inside the window and clear of the control and of every keepClear
// rectangle; the first place that fits wins. Without one it sits above,
// clear of the control at least.
juce::Rectangle<int> readoutBounds (juce::Rectangle<int> readoutSize,
                                    juce::Rectangle<int> control,
                                    juce::Rectangle<int> window,
                                    const juce::Array<juce::Rectangle<int>>& keepClear);

// Pixels between a read-out and its control, and between it and the window's edge.
inline constexpr int readoutGap = 4;
inline constexpr int readoutMargin = 2;
} // namespace ControlRules
