#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The player's position as a bar: a click or a drag asks to move there.
class PositionBar final : public juce::Component
{
public:
    PositionBar();

    // 0 .. 1 of the file's length.
    void setProportion (double proportion);
    double getProportion() const noexcept { return proportion; }

    // The proportion the pointer asks for, from a click or a drag.
    std::function<void (double)> onSeek;

    double proportionAt (float x) const noexcept;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void seekTo (const juce::MouseEvent&);

    double proportion = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionBar)
};
