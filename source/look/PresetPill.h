#pragma once

#include "look/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset selector at the top of the editor: previous and next zones at its
// ends, the preset menu in between, and the same three from the keyboard
// (left, right, Enter or Space) and from a screen reader. Whoever changes
// presetName or presetUnchanged calls repaint().
class PresetPill : public juce::Component, public juce::TooltipClient
{
public:
    PresetPill();

    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onShowMenu;

    juce::String presetName { "INIT" };
    bool presetUnchanged = true; // filled dot while true, outlined once changed

    // How the name fits between the arrows: drawn narrower down to
    // minimumTextScale of its width, and cut with an ellipsis only past that.
    struct NameFit
    {
        float scale = 1.0f;          // horizontal scale of the font
        bool ellipsis = false;       // cut to availableWidth
        float availableWidth = 0.0f; // pixels for the name between the end zones
    };

    static constexpr float minimumTextScale = 0.7f;
    static NameFit fitName (float pillWidth, float naturalTextWidth) noexcept;

    // What a press at this x (local, whole pixels) would do, in a few words.
    juce::String getTooltipAt (int x) const;
    juce::String getTooltip() override;

    bool isFocusRingVisible() const noexcept { return focusRing.isVisible(); }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    const std::function<void()>& callbackAt (int x) const noexcept;

    brumo::look::FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPill)
};
