#pragma once

#include "look/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box that hands right-clicks and ctrl-clicks to a callback instead of
// opening its list, and shows the focus ring while the keyboard works it.
class InitComboBox : public juce::ComboBox
{
public:
    InitComboBox()
        : juce::ComboBox (juce::String())
    {
    }

    std::function<void()> onPopupMenuClick;

    bool isFocusRingVisible() const noexcept { return focusRing.isVisible(); }

    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    brumo::look::FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitComboBox)
};
