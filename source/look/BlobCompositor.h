#pragma once

#include "look/BlobLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Composes the blob knob's frames, background included, in an RGB image of
// the window's physical pixels, walking the knob's layers as the window's
// graphics context would fill them but touching only what changed: a new
// frame redraws only the rectangle the blob inked in it and in the last one,
// the layers that stand with the value are filled from edge tables kept
// from one frame to the next, the body is copied from its image without
// tiling, and while only the outline moves (the idle knob's ripple), what
// lies deep inside the body in both frames is left as it was.
//
// The edge tables are made at the window's place, not the image's, since
// the framework flattens curves to a tolerance, so that where it subdivides
// depends on where they lie: every pixel comes out as if drawn afresh.
class BlobCompositor
{
public:
    // What one frame is drawn from: the knob's animation fields, the
    // window's physical scale and the knob's place in its physical pixels.
    struct Frame
    {
        float phase = 0.0f, modulation = 0.0f, value = -1.0f, scale = 0.0f;
        juce::Rectangle<int> area;

        bool operator== (const Frame& other) const noexcept;
    };

    // What lies beneath the knob, painted in the knob's coordinates.
    using Backdrop = std::function<void (juce::Graphics&)>;

    // The body's gradient over the window, and the frame's place in it.
    struct BodyImage
    {
        const juce::Image& image;
        juce::Point<int> frameOrigin;
    };

    // Brings the frame image up to this frame.
    void compose (const Frame& next, const BlobLayers& layers, const Backdrop& backdrop, const BodyImage& body);

    // Whether the next frame must be composed whole: after a change of
    // value, display scale or place, or before the first frame.
    bool needsWholeFrame (float value, float scale, juce::Rectangle<int> area) const;

    // The pixels the next frame redraws where it need not be whole.
    juce::Rectangle<int> changedArea (const BlobLayers& layers) const;

    // Forgets the frame: the next one is composed whole.
    void reset();

    const juce::Image& getImage() const noexcept { return frame; }
    float getScale() const noexcept { return composed.scale; }

private:
    // What the layers that follow the outline and the face ink, in the
    // frame's pixels.
    juce::Rectangle<int> inkedPixels (const BlobLayers& layers, float scale, juce::Rectangle<int> frameBounds) const;

    // Each row's run of pixels that no layer changes from the last frame to
    // this one; all empty unless only the outline moved.
    void findUnchangedRuns (bool outlineOnlyMoves, float scale, juce::Range<int> captionRows);

    // Whether every pixel a shape of these bounds reaches lies in the
    // hidden runs of its rows: it would be filled nowhere.
    bool liesHidden (juce::Rectangle<float> bounds, float scale, const std::vector<juce::Range<int>>& hidden) const;

    // The kept edge table of a layer that stands with the value.
    const juce::EdgeTable& keptTable (size_t index, const BlobLayer& layer, const Frame& next);

    juce::Image frame;
    Frame composed;
    float composedOutlineScale = 0.0f;
    juce::Rectangle<int> composedInk;

    // Each row's wholly covered run of the body, in this frame and the last.
    std::vector<juce::Range<int>> bodyCore, lastBodyCore, unchangedRuns;

    // What lies beneath the knob, in the frame's pixels.
    juce::Image backdropImage;

    // The tables of the layers that stand with the value, for this frame.
    Frame keptFor;
    std::array<std::optional<juce::EdgeTable>, BlobLayers::numLayers> kept;
};
