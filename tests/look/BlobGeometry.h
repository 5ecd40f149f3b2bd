#pragma once

#include "WidgetProbes.h"

#include <cmath>
#include <limits>

namespace brumo::test
{
constexpr auto pi = juce::MathConstants<float>::pi;

// The blob knob's geometry, worked out here from its definition.
//
// The outline's radius formula can reach past the knob's bounds at high
// values; the knob then draws outline and gloss scaled down about the centre
// by fitScale, the largest factor that keeps every vertex at least rimReach
// pixels inside the bounds (rim half-width 1.25 with a pixel of
// antialiasing) and shadowReach above the bottom (the 6-pixel drop and a
// pixel). The body's gradient, the track and the face keep the base radius.
struct BlobGeometry
{
    static constexpr float rimReach = 2.5f;
    static constexpr float shadowReach = 7.0f;

    BlobGeometry (int width, int height, float value, float modulation, float phase)
        : w ((float) width)
        , h ((float) height)
        , v (value)
        , t (phase)
        , s (value * modulation)
        , ripple (0.06f + 0.16f * value)
        , radius (0.36f * juce::jmin (w, h))
        , centre (w / 2.0f, h / 2.0f)
        , valueAngle (1.25f * pi + v * 1.5f * pi)
        , thumb (clockPoint (centre, 1.35f * radius, valueAngle))
        , eyeY (centre.y - 0.12f * radius + 4.0f * s)
        , mouthCentre (centre.x, centre.y + 0.22f * radius + 3.0f * s)
        , mouthRadiusX (0.22f * radius)
        , mouthRadiusY ((0.14f + 0.1f * v) * radius)
        , unlimitedScale (largestFittingScale())
        , fitScale (juce::jmin (1.0f, unlimitedScale))
        , blobRadius (fitScale * radius)
    {
    }

    // Outline, in the mathematical convention: x by cos, y by sin, y down;
    // before the fit scale.
    float unscaledRadius (float a) const
    {
        return radius * (1.0f + ripple * std::sin (2.0f * t + 3.0f * a) + 0.6f * ripple * std::sin (5.0f * a - 3.1f * t))
               * (1.0f + 0.1f * s * std::cos (2.0f * a));
    }

    Point unscaledOffset (float a) const
    {
        const auto r = unscaledRadius (a);
        return { r * std::cos (a), r * std::sin (a) * (1.0f - 0.08f * s) };
    }

    Point outlinePoint (float a) const { return centre + unscaledOffset (a) * fitScale; }

    // The 64-edge polygon's vertices are its extremes; the largest factor
    // that keeps them all inside, which may be above 1.
    float largestFittingScale() const
    {
        auto scale = std::numeric_limits<float>::max();

        for (int i = 0; i <= 64; ++i)
        {
            const auto d = unscaledOffset (2.0f * pi * (float) i / 64.0f);

            if (d.x > 0.0f)
                scale = juce::jmin (scale, (w - centre.x - rimReach) / d.x);
            if (d.x < 0.0f)
                scale = juce::jmin (scale, (centre.x - rimReach) / -d.x);
            if (d.y > 0.0f)
                scale = juce::jmin (scale, (h - centre.y - shadowReach) / d.y);
            if (d.y < 0.0f)
                scale = juce::jmin (scale, (centre.y - rimReach) / -d.y);
        }

        return scale;
    }

    // Bounds of the outline's distance from the centre, whatever the ripple.
    float leastReach() const { return fitScale * radius * (1.0f - 1.6f * ripple) * (1.0f - 0.1f * std::abs (s)) * juce::jmin (1.0f, 1.0f - 0.08f * s); }
    float greatestReach() const { return fitScale * radius * (1.0f + 1.6f * ripple) * (1.0f + 0.1f * std::abs (s)) * juce::jmax (1.0f, 1.0f - 0.08f * s); }

    juce::Colour bodyAt (Point p) const
    {
        return radialGradientAt (p,
                                 centre + Point (-0.4f * radius, -0.7f * radius),
                                 centre + Point (0.3f * radius, 0.9f * radius),
                                 { { 0.0f, juce::Colour (0xFFFF8FC2) }, { 0.55f, juce::Colour (0xFFFF5FA2) }, { 1.0f, juce::Colour (0xFFE83A86) } });
    }

    // The gloss sits on the body: it is scaled with the outline.
    bool inGloss (Point p, float margin) const
    {
        return insideEllipse (p, centre.x - 0.54f * blobRadius, centre.y - 0.75f * blobRadius, 0.9f * blobRadius, 0.45f * blobRadius, margin);
    }

    bool inHighlight (Point p, float margin) const
    {
        return insideEllipse (p, centre.x - 0.35f * blobRadius, centre.y - 0.62f * blobRadius, 0.22f * blobRadius, 0.14f * blobRadius, margin);
    }

    float eyeDistance (Point p) const
    {
        return juce::jmin (p.getDistanceFrom ({ centre.x - 0.32f * radius, eyeY }),
                           p.getDistanceFrom ({ centre.x + 0.32f * radius, eyeY }));
    }

    // The mouth is the arc of its ellipse from 0.6 pi to 1.4 pi (0 at 12
    // o'clock, clockwise): the lower part.
    Point mouthPoint (float angle) const
    {
        return { mouthCentre.x + mouthRadiusX * std::sin (angle), mouthCentre.y - mouthRadiusY * std::cos (angle) };
    }

    float mouthDistance (Point p) const
    {
        constexpr int segments = 48;
        auto nearest = std::numeric_limits<float>::max();
        Point unused;

        for (int i = 0; i < segments; ++i)
        {
            const auto from = 0.6f * pi + 0.8f * pi * (float) i / segments;
            const auto to = 0.6f * pi + 0.8f * pi * (float) (i + 1) / segments;
            nearest = juce::jmin (nearest, juce::Line<float> (mouthPoint (from), mouthPoint (to)).getDistanceFromPoint (p, unused));
        }

        return nearest;
    }

    float trackDistance (Point p) const { return std::abs (p.getDistanceFrom (centre) - 1.35f * radius); }

    float w, h, v, t, s, ripple, radius;
    Point centre;
    float valueAngle;
    Point thumb;
    float eyeY;
    Point mouthCentre;
    float mouthRadiusX, mouthRadiusY;
    float unlimitedScale, fitScale, blobRadius;
};
} // namespace brumo::test
