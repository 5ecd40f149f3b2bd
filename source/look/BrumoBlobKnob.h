#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The large wobble knob, drawn as an animated blob with a face. It paints from
// its three animation fields only, which the editor's timer writes.
class BrumoBlobKnob : public juce::Slider
{
public:
    BrumoBlobKnob();

    std::function<void()> onPopupMenuClick; // right-click or ctrl-click

    float phase = 0.0f;        // radians, only ever increased by the editor
    float modulation = 0.0f;   // the LFO's latest output, -1 .. 1
    float displayValue = 0.0f; // drawn value as a proportion 0 .. 1

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoBlobKnob)
};
