#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box that hands right-clicks and ctrl-clicks to a callback instead of
// opening its list.
class InitComboBox : public juce::ComboBox
{
public:
    InitComboBox()
        : juce::ComboBox (juce::String())
    {
    }

    std::function<void()> onPopupMenuClick;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitComboBox)
};
