#pragma once

#include "look/BlobOutline.h"
#include "look/KnobSlider.h"

// The large wobble knob, drawn as an animated blob with a face. It paints from
// its three animation fields only, which the editor's timer writes.
//
// What does not move from frame to frame is made once and kept: the body's
// gradient, worked out for every pixel, and the outlines of the track, value
// arc and thumb, which move only with the value. Both are made in the
// window's own coordinates, so that every pixel comes out as if drawn afresh.
class BrumoBlobKnob : public KnobSlider
{
public:
    BrumoBlobKnob();

    float phase = 0.0f;        // radians, only ever increased by the editor
    float modulation = 0.0f;   // the LFO's latest output, -1 .. 1
    float displayValue = 0.0f; // drawn value as a proportion 0 .. 1

    void paint (juce::Graphics& g) override;

protected:
    // The round track fills the knob to its edge: the ring frames it.
    juce::Path createFocusRingPath() const override;

private:
    // The track, value arc and thumb, as the paths a fill covers.
    struct ValueShapes
    {
        float value = -1.0f, scale = 0.0f;
        juce::Rectangle<int> bounds;
        juce::Path track, valueArc, thumbRing, thumbDot;
    };

    const ValueShapes& valueShapesFor (float value, float physicalScale);

    ValueShapes valueShapes;

    // The body's radial gradient over the window from its origin to the
    // knob's far corner, in physical pixels, with the knob's place in it.
    juce::Image bodyImage;
    juce::Rectangle<int> knobInBodyImage;
    float bodyImageScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoBlobKnob)
};
