#pragma once

#include "look/KnobSlider.h"

// A small rotary knob, drawn by the look-and-feel, with the knobs' shared
// mouse, wheel, keyboard and accessibility rules.
class InitSlider : public KnobSlider
{
public:
    InitSlider() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitSlider)
};
