#pragma once

#include "look/BlobOutline.h"
#include "look/KnobSlider.h"

#include <functional>
#include <optional>
#include <vector>

// The large wobble knob, drawn as an animated blob with a face. It paints from
// its three animation fields only, which the editor's timer writes.
//
// Given what lies beneath it, the knob is opaque and composes each frame in
// an image of its own, background included: a new frame redraws only the
// rectangle the blob inked in it and in the last one, fills the shapes that
// stand still (track, value arc, thumb) from edge tables kept from one frame
// to the next, and asks the window to repaint only that rectangle. While only
// the outline moves (the idle knob's ripple), what lies deep inside the body
// in both frames is left as it was.
//
// What does not move from frame to frame is made once and kept: the body's
// gradient, worked out for every pixel, and the outlines of the track, value
// arc and thumb, which move only with the value. Both are made in the
// window's own coordinates, so that every pixel comes out as if drawn afresh.
class BrumoBlobKnob : public KnobSlider
{
public:
    BrumoBlobKnob();

    float phase = 0.0f;        // radians, only ever increased by the editor
    float modulation = 0.0f;   // the LFO's latest output, -1 .. 1
    float displayValue = 0.0f; // drawn value as a proportion 0 .. 1

    // Paints what lies under the knob, in the knob's coordinates.
    void setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop);

    // Asks for a repaint of what the animation fields changed since the last
    // frame painted; the editor's timer calls it after setting them.
    void repaintChangedArea();

    void paint (juce::Graphics& g) override;

protected:
    // The round track fills the knob to its edge: the ring frames it.
    juce::Path createFocusRingPath() const override;

private:
    // The track, value arc and thumb, as the paths a fill covers.
    struct ValueShapes
    {
        float value = -1.0f, scale = 0.0f;
        juce::Rectangle<int> bounds;
        juce::Path track, valueArc, thumbRing, thumbDot;
    };

    const ValueShapes& valueShapesFor (float value, float physicalScale);

    // The frame straight onto g, every shape drawn afresh.
    void drawFrame (juce::Graphics& g);
    void drawCaption (juce::Graphics& g) const;
    juce::Rectangle<int> captionArea() const;

    // Makes the body's image ready; false where the knob does not stand on
    // whole physical pixels.
    bool prepareBodyImage (float scale);

    // The knob's place in the window's physical pixels, or nothing where it
    // or its place in the parent does not stand on whole pixels.
    juce::Rectangle<int> physicalArea (float scale) const;

    // What the blob inks, in the frame's pixels.
    juce::Rectangle<int> inkedArea (const BlobOutline& blob, float scale) const;

    // Whether the frame must be composed whole: after a change of value,
    // display scale or place, or before the first frame.
    bool needsWholeFrame (float scale, juce::Rectangle<int> area) const;

    // Brings the frame image up to the fields.
    void composeFrame (float scale, juce::Rectangle<int> area);

    // Each row's run of pixels that no layer changes from the last frame to
    // this one; all empty unless only the outline moved.
    void findUnchangedRuns (bool outlineOnlyMoves, float scale, juce::Range<int> captionRows);

    struct FrameKey
    {
        float phase = 0.0f, modulation = 0.0f, value = -1.0f, scale = 0.0f;
        juce::Rectangle<int> area;

        bool operator== (const FrameKey& other) const noexcept
        {
            return juce::exactlyEqual (phase, other.phase) && juce::exactlyEqual (modulation, other.modulation)
                   && juce::exactlyEqual (value, other.value) && juce::exactlyEqual (scale, other.scale) && area == other.area;
        }
    };

    // The edge tables of the shapes that move only with the value, in the
    // frame's pixels.
    struct ValueTables
    {
        float value = -1.0f, scale = 0.0f;
        juce::Rectangle<int> frame;
        juce::Point<int> offset;
        std::optional<juce::EdgeTable> track, valueArc, thumbRing, thumbDot;
    };

    const ValueTables& valueTablesFor (float value, float scale, juce::Rectangle<int> frameBounds, juce::Point<int> offset);

    ValueShapes valueShapes;
    ValueTables valueTables;

    std::function<void (juce::Graphics&)> backdrop;

    // The frame as last composed, and the pixels its blob inked.
    juce::Image frame;
    FrameKey composed;
    float composedOutlineScale = 0.0f;
    juce::Rectangle<int> composedInk;

    // Each row's wholly covered run of the body, in this frame and the last.
    std::vector<juce::Range<int>> bodyCore, lastBodyCore, unchangedRuns;

    // What lies beneath the knob, in the frame's pixels.
    juce::Image backdropImage;

    // The body's radial gradient over the window from its origin to the
    // knob's far corner, in physical pixels, with the knob's place in it.
    juce::Image bodyImage;
    juce::Rectangle<int> knobInBodyImage;
    juce::Point<int> bodyImageOrigin; // the knob's place in the window
    float bodyImageScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoBlobKnob)
};
