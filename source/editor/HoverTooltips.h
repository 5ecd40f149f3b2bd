#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The window's tooltips, looked for only while the pointer is over it. A
// tooltip window asks the display server where the pointer is several times
// a second for as long as it exists, which an editor left open for hours
// need not pay while the pointer is elsewhere. Message thread only.
class HoverTooltips : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& windowToWatch, int millisecondsBeforeTipAppears)
        : window (windowToWatch)
        , delayMs (millisecondsBeforeTipAppears)
    {
        window.addMouseListener (this, true);
    }

    ~HoverTooltips() override { window.removeMouseListener (this); }

private:
    void mouseEnter (const juce::MouseEvent&) override
    {
        if (! tips.has_value())
            tips.emplace (&window, delayMs);
    }

    // Leaving one of the window's components for another keeps them.
    void mouseExit (const juce::MouseEvent& e) override
    {
        if (! window.getLocalBounds().toFloat().contains (e.getEventRelativeTo (&window).position))
            tips.reset();
    }

    juce::Component& window;
    const int delayMs;
    std::optional<juce::TooltipWindow> tips; // a child of the window while it exists

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};
