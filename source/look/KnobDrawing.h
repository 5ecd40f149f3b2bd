#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The clock geometry of every knob (the blob knob's track and thumb too), and
// the small knobs' drawing. Angles are radians, 0 at 12 o'clock, growing
// clockwise.
namespace brumo::look
{
inline juce::Point<float> pointOnClock (juce::Point<float> centre, float radius, float angle) noexcept
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// An arc of a circle from one angle to another, as a path to stroke.
inline juce::Path clockArc (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    return arc;
}

// The whole track from startAngle to endAngle, then the value arc from
// startAngle to valueAngle over it, on one circle.
inline void drawValueArcs (juce::Graphics& g,
                           juce::Point<float> centre,
                           float radius,
                           float startAngle,
                           float endAngle,
                           float valueAngle,
                           float thickness,
                           juce::Colour trackColour,
                           juce::Colour valueColour)
{
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (trackColour);
    g.strokePath (clockArc (centre, radius, startAngle, endAngle), stroke);
    g.setColour (valueColour);
    g.strokePath (clockArc (centre, radius, startAngle, valueAngle), stroke);
}

// A white disc with a smaller coloured one on the same centre: the pointer
// of a knob. Diameters in pixels.
inline void fillRingedDot (juce::Graphics& g, juce::Point<float> centre, float ringDiameter, float dotDiameter, juce::Colour dotColour)
{
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (ringDiameter, ringDiameter).withCentre (centre));
    g.setColour (dotColour);
    g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre (centre));
}
} // namespace brumo::look
