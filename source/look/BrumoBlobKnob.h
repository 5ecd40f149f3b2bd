#pragma once

#include "look/KnobSlider.h"

// The large wobble knob, drawn as an animated blob with a face. It paints from
// its three animation fields only, which the editor's timer writes.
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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoBlobKnob)
};
