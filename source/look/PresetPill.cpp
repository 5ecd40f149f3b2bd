#include "look/PresetPill.h"

namespace
{
constexpr int endZoneWidth = 18; // pixels at each end that step through the presets
} // namespace

void PresetPill::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Any button: the zones depend on the whole-pixel x only.
void PresetPill::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x;
    const auto& callback = x < endZoneWidth                ? onPrevious
                           : x > getWidth() - endZoneWidth ? onNext
                                                           : onShowMenu;

    if (callback != nullptr)
        callback();
}

void PresetPill::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cy = h / 2.0f;
    const juce::Colour textColour (0xFF8A1C50);

    g.setColour (juce::Colour (0xFFFFE4F2));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    g.setColour (juce::Colour (0xFFFF9EC8));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), h / 2.0f, 1.0f);

    // direction +1 points left, -1 right
    const auto drawArrow = [&g, cy, textColour] (float ax, float direction) {
        juce::Path chevron;
        chevron.startNewSubPath (ax + 1.6f * direction, cy - 4.0f);
        chevron.lineTo (ax - 1.6f * direction, cy);
        chevron.lineTo (ax + 1.6f * direction, cy + 4.0f);
        g.setColour (textColour);
        g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    drawArrow (9.0f, 1.0f);
    drawArrow (w - 9.0f, -1.0f);

    g.setFont (juce::FontOptions (9.5f, juce::Font::bold));

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (g.getCurrentFont(), presetName, 0.0f, 0.0f);
    const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();

    // pixels: the dot, and the gap between the name and the dot
    constexpr float dotSize = 9.0f;
    constexpr float dotGap = 4.0f;
    constexpr float dotRadius = dotSize / 2.0f;

    // The name is never shortened: a long one runs over the arrows and out
    // of the pill, clipped by the component's bounds.
    const auto textX = w / 2.0f - (textWidth + dotGap + dotSize) / 2.0f;
    g.setColour (textColour);
    g.drawText (presetName, juce::Rectangle<float> (textX, 0.0f, textWidth, h), juce::Justification::centredLeft, false);

    // A lumpy three-lobed circle, in the mathematical parametrisation (x by
    // cos, y by sin, y pointing down).
    constexpr int dotPoints = 48;
    const auto dx = textX + textWidth + dotGap + dotRadius;

    juce::Path dot;
    dot.preallocateSpace (3 * dotPoints + 1);

    for (int i = 0; i < dotPoints; ++i)
    {
        const auto a = (float) i * 6.2831855f / (float) dotPoints;
        const auto r = dotRadius + 0.99f * std::sin (3.0f * a + 0.6f);
        const auto px = dx + r * std::cos (a);
        const auto py = cy + r * std::sin (a);

        if (i == 0)
            dot.startNewSubPath (px, py);
        else
            dot.lineTo (px, py);
    }

    dot.closeSubPath();

    g.setColour (juce::Colour (0xFFFF2D78));

    if (presetUnchanged)
    {
        g.fillPath (dot);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.fillEllipse (dx - 0.55f * dotRadius, cy - 0.6f * dotRadius, 0.5f * dotRadius, 0.35f * dotRadius);
    }
    else
    {
        g.strokePath (dot, juce::PathStrokeType (1.2f));
    }
}
