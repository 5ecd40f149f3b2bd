#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small rotary knob that hands right-clicks and ctrl-clicks to a callback
// instead of starting a drag.
class InitSlider : public juce::Slider
{
public:
    InitSlider() = default;

    std::function<void()> onPopupMenuClick;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitSlider)
};
