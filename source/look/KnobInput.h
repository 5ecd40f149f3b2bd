#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The knobs' rules for the keyboard, the mouse wheel and fine dragging, as
// plain functions of their inputs.
namespace brumo::look
{
// How far one step moves a knob, as proportions of its travel (0 .. 1).
struct KnobSteps
{
    double coarse = 0.01;
    double fine = 0.001;
};

// What a key press asks of a focused knob. Keys with ctrl, alt or command
// held are left to the host.
enum class KnobKey
{
    none,
    stepUp,
    stepDown,
    fineUp,
    fineDown,
    pageUp, // ten coarse steps
    pageDown,
    toStart,
    toEnd,
    toDoubleClickValue
};

KnobKey knobKeyFor (const juce::KeyPress& key);

// The value `steps` steps of `travelStep` (a proportion of the travel) away
// from `value`, snapped to the range's legal values and kept inside it.
// When snapping would swallow the move, it moves by one interval instead,
// so that a step never goes unseen.
double steppedValue (const juce::NormalisableRange<double>& range, double value, double travelStep, int steps);

// The number of steps one wheel event makes: each notch of a wheel that
// clicks is at least one step; a smooth wheel or trackpad gathers its small
// deltas in `carried` until they add up to a notch.
int wheelSteps (const juce::MouseWheelDetails& wheel, float& carried);

// A notch of a clicking wheel as the framework reports it on Linux; other
// systems report a little more.
inline constexpr float wheelNotch = 50.0f / 256.0f;

// Fine dragging moves the knob this much of the ordinary amount per pixel.
inline constexpr float fineDragFactor = 0.1f;

// Where the slider is told the pointer is during a drag: each movement of
// the real pointer moves it by as much, or by fineDragFactor of it while
// fine is held, so that switching in the middle of a drag never jumps.
inline juce::Point<float> dragPosition (juce::Point<float> previousDragPosition,
                                        juce::Point<float> previousPointer,
                                        juce::Point<float> pointer,
                                        bool fine) noexcept
{
    return previousDragPosition + (pointer - previousPointer) * (fine ? fineDragFactor : 1.0f);
}
} // namespace brumo::look
