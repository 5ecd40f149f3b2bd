#pragma once

#include "look/BlobOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// One layer of the blob knob's picture: a shape, how it is drawn, and what
// a renderer that keeps parts from frame to frame may know about it.
struct BlobLayer
{
    enum class Paint
    {
        colour, // the shape in a solid colour
        body,   // the shape showing the body's gradient
        caption // the caption's text in its strip
    };

    Paint paint = Paint::colour;
    juce::Colour colour;

    // The shape: the ellipse where it is not empty, else the path (which
    // the layers own); stroked where a stroke is given, filled otherwise.
    // The transform moves a filled path within the knob; strokes and
    // ellipses have none.
    const juce::Path* path = nullptr;
    juce::Rectangle<float> ellipse;
    std::optional<juce::PathStrokeType> stroke;
    juce::AffineTransform transform;

    // Moves with the value alone: its area can be kept while the value stays.
    bool standsWithValue = false;

    // Lies beneath the opaque body: hidden wherever the body covers a pixel
    // wholly.
    bool beneathBody = false;

    // Draws the layer as its shape says, in its colour.
    void draw (juce::Graphics& g) const;

    // The area a fill covers, as the software renderer makes it for a
    // stroke, an ellipse or a path at this physical scale (without the
    // transform): the path itself, or one made in storage.
    const juce::Path& area (float physicalScale, juce::Path& storage) const;

    // Where the shape can leave ink, before the transform and antialiasing.
    juce::Rectangle<float> reach() const;
};

// The blob knob's picture for one frame, as its layers from the bottom up:
// what every renderer of the knob walks.
class BlobLayers
{
public:
    // For a knob of these bounds (at the origin) showing value v (0 .. 1),
    // modulation m (-1 .. 1) and phase t (radians).
    BlobLayers (juce::Rectangle<int> bounds, float v, float m, float t);

    BlobLayers (const BlobLayers&) = delete;
    BlobLayers& operator= (const BlobLayers&) = delete;

    static constexpr size_t numLayers = 13;

    // The track's ends: radians, 0 at 12 o'clock, clockwise, 270 degrees
    // with the gap at the bottom.
    static constexpr float arcStartAngle = 3.926991f; // 5 pi / 4
    static constexpr float arcEndAngle = 8.63938f;    // 11 pi / 4

    auto begin() const noexcept { return layers.begin(); }
    auto end() const noexcept { return layers.end(); }
    const BlobLayer& operator[] (size_t index) const noexcept { return layers[index]; }

    // The outline and the factor that keeps it inside the bounds.
    const BlobOutline& getOutline() const noexcept { return outline; }

    // What the layers that follow the outline and the face can ink, with a
    // pixel of antialiasing, in the knob's coordinates.
    juce::Rectangle<float> getInkedArea() const noexcept { return inked; }

    juce::Rectangle<int> getCaptionArea() const noexcept { return captionArea; }

    // The body's gradient, the same in every frame of knobs of this size.
    static juce::ColourGradient bodyGradient (juce::Rectangle<int> bounds);

    static void drawCaption (juce::Graphics& g, juce::Rectangle<int> area);

private:
    BlobOutline outline;
    juce::Rectangle<float> inked;
    juce::Rectangle<int> captionArea;
    juce::Path outlinePath, track, valueArc, mouth;
    std::array<BlobLayer, numLayers> layers;
};
