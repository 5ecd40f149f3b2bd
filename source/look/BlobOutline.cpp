#include "look/BlobOutline.h"

BlobOutline BlobOutline::make (float w, float h, float v, float m, float t) noexcept
{
    BlobOutline outline;
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto radius = 0.36f * juce::jmin (w, h);
    outline.centre = { cx, cy };
    outline.radius = radius;

    const auto s = v * m; // squash: > 0 wide and flat, < 0 narrow and tall
    const auto ripple = 0.06f + 0.16f * v;
    const auto verticalSquash = 1.0f - 0.08f * s;

    std::array<float, numPoints> radii {}, cosines {}, sines {};

    // The largest scale that keeps every point, grown by the rim's reach (and
    // below by the shadow's), inside the bounds. The polygon's extremes are
    // its points, so checking them is enough.
    auto scale = 1.0f;
    const auto limit = [&scale] (float room, float reach) {
        if (reach > 0.0f)
            scale = juce::jmin (scale, juce::jmax (room, 0.0f) / reach);
    };

    // The outline alone uses the mathematical parametrisation: x by cos, y by
    // sin, y pointing down.
    for (int i = 0; i < numPoints; ++i)
    {
        const auto a = (float) i * 6.2831855f * 0.015625f;
        radii[(size_t) i] = radius
                            * (1.0f + ripple * std::sin (2.0f * t + 3.0f * a) + 0.6f * ripple * std::sin (5.0f * a - 3.1f * t))
                            * (1.0f + 0.1f * s * std::cos (2.0f * a));
        cosines[(size_t) i] = std::cos (a);
        sines[(size_t) i] = std::sin (a);

        const auto dx = radii[(size_t) i] * cosines[(size_t) i];
        const auto dy = radii[(size_t) i] * sines[(size_t) i] * verticalSquash;
        limit (w - rimReach - cx, dx);
        limit (cx - rimReach, -dx);
        limit (h - shadowReach - cy, dy);
        limit (cy - rimReach, -dy);
    }

    outline.scale = scale;

    // At scale 1 these are exactly the unscaled points, bit for bit.
    for (int i = 0; i < numPoints; ++i)
    {
        const auto r = radii[(size_t) i] * scale;
        outline.points[(size_t) i] = { cx + r * cosines[(size_t) i], cy + r * sines[(size_t) i] * verticalSquash };
    }

    return outline;
}

juce::Path BlobOutline::createPath() const
{
    juce::Path path;
    path.preallocateSpace (3 * numPoints + 1);
    path.startNewSubPath (points.front());

    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);

    path.closeSubPath();
    return path;
}
