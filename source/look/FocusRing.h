#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brumo::look
{
// The ring a control shows while it holds the keyboard focus and the user
// works it from the keyboard: it appears when Tab brings the focus or a key
// is used, and goes with a click or the focus. A click gives the focus too,
// but shows no ring. Message thread only.
class FocusRing
{
public:
    static inline const juce::Colour colour { 0xFFFF5FA2 }; // the palette's focused outline
    static constexpr float thickness = 2.0f;                // pixels

    bool isVisible() const noexcept { return visible; }

    void focusGained (juce::Component& owner, juce::Component::FocusChangeType cause)
    {
        show (owner, cause == juce::Component::focusChangedByTabKey);
    }

    void focusLost (juce::Component& owner) { show (owner, false); }
    void keyUsed (juce::Component& owner) { show (owner, true); } // keys reach only the focused control
    void clicked (juce::Component& owner) { show (owner, false); }

    // A rounded frame just inside a control's bounds.
    static juce::Path frameInside (juce::Rectangle<int> bounds, float cornerSize)
    {
        juce::Path ring;
        ring.addRoundedRectangle (bounds.toFloat().reduced (thickness / 2.0f), cornerSize);
        return ring;
    }

    void paint (juce::Graphics& g, const juce::Path& ring) const
    {
        if (! visible)
            return;

        g.setColour (colour);
        g.strokePath (ring, juce::PathStrokeType (thickness));
    }

private:
    void show (juce::Component& owner, bool shouldShow)
    {
        if (visible != shouldShow)
        {
            visible = shouldShow;
            owner.repaint();
        }
    }

    bool visible = false;
};
} // namespace brumo::look
