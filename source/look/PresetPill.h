#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset selector at the top of the editor: previous and next zones at its
// ends, the preset menu in between. Whoever changes presetName or
// presetUnchanged calls repaint().
class PresetPill : public juce::Component
{
public:
    PresetPill() = default;

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onShowMenu;

    juce::String presetName { "INIT" };
    bool presetUnchanged = true; // filled dot while true, outlined once changed

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPill)
};
