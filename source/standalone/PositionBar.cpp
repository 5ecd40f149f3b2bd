/*
 * Draws a proportion as a bar with a head, and turns presses and drags into seek requests. The
 * pointer and outside callers both set the position through setProportion. Painting and pointer
 * mapping share one inset, so the head lands under the pointer.
 */
#include "PositionBar.h"

namespace
{
const juce::Colour trackColour { 0xFFFFE4F2 };
const juce::Colour outlineColour { 0xFFFF9EC8 };
const juce::Colour playedColour { 0xFFFF5FA2 };
const juce::Colour headColour { 0xFF8A1C50 };
constexpr float inset = 4.0f; // px at each end, so the ends can be clicked
} // namespace

PositionBar::PositionBar()
{
    setTitle ("Position");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PositionBar::setProportion (double newProportion)
{
    newProportion = juce::jlimit (0.0, 1.0, newProportion);

    // An unchanged value costs no repaint, so frequent calls are cheap.
    if (! juce::exactlyEqual (newProportion, proportion))
    {
        proportion = newProportion;
        repaint();
    }
}

double PositionBar::proportionAt (float x) const noexcept
{
    const auto width = (float) getWidth() - 2.0f * inset;
    // At 108 px wide, x = 54 gives (54 - 4) / 100 = 0.5; x = 2 clamps to 0. Widths up to 8 px give
    // 0, avoiding a division by zero.
    return width > 0.0f ? juce::jlimit (0.0, 1.0, (double) ((x - inset) / width)) : 0.0;
}

void PositionBar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f, (float) getHeight() * 0.3f);
    g.setColour (trackColour);
    g.fillRoundedRectangle (bounds, 3.0f);

    const auto headX = inset + (float) proportion * ((float) getWidth() - 2.0f * inset);
    g.setColour (playedColour);
    g.fillRoundedRectangle (bounds.withRight (juce::jmax (bounds.getX() + 1.0f, headX)), 3.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);

    g.setColour (headColour);
    g.fillRoundedRectangle (juce::Rectangle<float> (headX - 1.5f, 2.0f, 3.0f, (float) getHeight() - 4.0f), 1.5f);
}

void PositionBar::mouseDown (const juce::MouseEvent& event) { seekTo (event); }
void PositionBar::mouseDrag (const juce::MouseEvent& event) { seekTo (event); }

void PositionBar::seekTo (const juce::MouseEvent& event)
{
    const auto asked = proportionAt (event.position.x);
    // Moves the head at once, even when onSeek is unset.
    setProportion (asked);

    if (onSeek)
        onSeek (asked);
}
