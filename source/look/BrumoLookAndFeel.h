#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's pink palette for the standard controls, menus and dialogs, and
// the drawing of the small rotary knobs. Message thread only.
class BrumoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrumoLookAndFeel();

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoLookAndFeel)
};
