#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The blob knob's outline for one frame: 64 straight edges through points of
// the rippling, squashing radius formula, scaled down about the centre when
// the outline, its rim or its shadow would otherwise leave the knob.
struct BlobOutline
{
    static constexpr int numPoints = 65; // the last lands on the first

    // For a knob of w x h pixels showing value v (0 .. 1), modulation m
    // (-1 .. 1) and phase t (radians).
    static BlobOutline make (float w, float h, float v, float m, float t) noexcept;

    juce::Path createPath() const;

    // Pixels the rim and its antialiasing reach beyond the outline, and the
    // shadow's drop below it with a pixel of antialiasing.
    static constexpr float rimReach = 2.5f;
    static constexpr float shadowDrop = 6.0f;
    static constexpr float shadowReach = shadowDrop + 1.0f;

    juce::Point<float> centre;
    float radius = 0.0f; // the blob's base radius
    float scale = 1.0f;  // 1, or the factor that keeps everything inside
    std::array<juce::Point<float>, numPoints> points;
};
