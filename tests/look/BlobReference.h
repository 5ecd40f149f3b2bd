/*
 * Builds the blob knob's expected picture, which the knob tests compare with the knob's own
 * rendering at a tolerance of 0. One function paints the layers back to front, and the other gives
 * it a blank image to paint on. Several layers are translucent, so their order is part of the
 * result. Rewriting a float expression, even into an algebraically equal one, can change a pixel
 * and fail that comparison.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace brumo::test
{
// The blob knob drawn step by step from its drawing rules, straight into a
// graphics context, with nothing cached, clipped or scaled to fit: what
// every frame of the knob must look like where the blob fits its bounds.
// Colours 0xAARRGGBB; track angles radians, 0 at 12 o'clock, clockwise.
inline void paintBlobByTheRules (juce::Graphics& g, int width, int height, float v, float m, float t)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto R = 0.36f * juce::jmin (w, h);
    // Squash: positive s widens the outline and flattens it. At s = 1 the sideways reach is
    // multiplied by 1.1 and the vertical one by 0.9 * 0.92 = 0.828, before the ripple.
    const auto s = v * m;
    const auto A = 0.06f + 0.16f * v;

    // 1. The outline: 65 points, the last on the first, straight edges.
    juce::Path outline;

    for (int i = 0; i <= 64; ++i)
    {
        const auto a = (float) i * 6.2831855f * 0.015625f;
        const auto r = R * (1.0f + A * std::sin (2.0f * t + 3.0f * a) + 0.6f * A * std::sin (5.0f * a - 3.1f * t)) * (1.0f + 0.1f * s * std::cos (2.0f * a));
        const juce::Point<float> p { cx + r * std::cos (a), cy + r * std::sin (a) * (1.0f - 0.08f * s) };

        if (i == 0)
            outline.startNewSubPath (p);
        else
            outline.lineTo (p);
    }

    outline.closeSubPath();

    // 2. Shadow, 3. body, 4. rim, 5. gloss.
    g.setColour (juce::Colour (0x33AA2266));
    // Goes first, so that the body covers all but the part that sticks out below.
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 6.0f));

    // Radial: the first point is the centre and the second sets the reach, about 1.75 R away.
    juce::ColourGradient body (juce::Colour (0xFFFF8FC2), cx - 0.4f * R, cy - 0.7f * R, juce::Colour (0xFFE83A86), cx + 0.3f * R, cy + 0.9f * R, true);
    body.addColour (0.55, juce::Colour (0xFFFF5FA2));
    g.setGradientFill (body);
    g.fillPath (outline);

    g.setColour (juce::Colour (0xFFC21F66).withAlpha (0.8f));
    // Centred on the outline, so 1.25 pixels fall on either side of it.
    g.strokePath (outline, juce::PathStrokeType (2.5f));

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse (cx - 0.6f * (0.9f * R), cy - 0.75f * R, 0.9f * R, 0.45f * R);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillEllipse (cx - 0.35f * R, cy - 0.62f * R, 0.22f * R, 0.14f * R);

    // 6. Track, 7. value arc, 8. thumb.
    const juce::PathStrokeType arcStroke (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // v = 0 gives 225 degrees (lower left), v = 0.5 the top, v = 1 gives 495, which is lower
    // right; the quarter at the bottom stays open.
    const auto theta = 3.926991f + v * 4.7123895f;

    juce::Path track;
    track.addCentredArc (cx, cy, 1.35f * R, 1.35f * R, 0.0f, 3.926991f, 8.63938f, true);
    g.setColour (juce::Colour (0x66FFFFFF));
    g.strokePath (track, arcStroke);

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, 1.35f * R, 1.35f * R, 0.0f, 3.926991f, theta, true);
    g.setColour (juce::Colour (0xFFFF2D78));
    g.strokePath (valueArc, arcStroke);

    // Clockwise from 12 o'clock, x goes by sin and y by minus cos.
    const auto tx = cx + 1.35f * R * std::sin (theta);
    const auto ty = cy - 1.35f * R * std::cos (theta);
    g.setColour (juce::Colours::white);
    g.fillEllipse (tx - 7.0f, ty - 7.0f, 14.0f, 14.0f);
    g.setColour (juce::Colour (0xFFB01358));
    g.fillEllipse (tx - 4.0f, ty - 4.0f, 8.0f, 8.0f);

    // 9. Eyes, 10. mouth.
    g.setColour (juce::Colour (0xFF5A1030));
    const auto ey = cy - 0.12f * R + 4.0f * s;
    g.fillEllipse (cx - 0.32f * R - 4.0f, ey - 4.0f, 8.0f, 8.0f);
    g.fillEllipse (cx + 0.32f * R - 4.0f, ey - 4.0f, 8.0f, 8.0f);

    juce::Path mouth;
    // From 108 to 252 degrees through 180, the lowest point, so the mouth smiles; its height
    // radius grows from 0.14 R to 0.24 R with v.
    mouth.addCentredArc (cx, cy + 0.22f * R + 3.0f * s, 0.22f * R, (0.14f + 0.1f * v) * R, 0.0f, 1.8849558f, 4.3982296f, true);
    g.strokePath (mouth, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // 11. Caption.
    g.setColour (juce::Colour (0xFF8A1C50));
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText ("WOBBLE", juce::Rectangle<int> (width, height).removeFromBottom (20), juce::Justification::centred, true);
}

// The image starts out transparent and is a software one, as in the tests' renderKnob, so both
// pictures come from the same renderer.
inline juce::Image renderBlobByTheRules (int width, int height, float v, float m, float t)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paintBlobByTheRules (g, width, height, v, m, t);
    return image;
}
} // namespace brumo::test
