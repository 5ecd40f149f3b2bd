#pragma once

#include "look/BlobCompositor.h"
#include "look/BlobLayers.h"
#include "look/KnobSlider.h"

#include <functional>
#include <optional>

// The large wobble knob, drawn as an animated blob with a face. It paints from
// its three animation fields only, which the editor's timer writes: each
// paint walks the frame's layers (BlobLayers).
//
// Given what lies beneath it, the knob is opaque and has its frames composed
// by a BlobCompositor, which redraws only what changed and asks nothing of
// the window but that rectangle. Otherwise, or where the knob does not stand
// on whole physical pixels, it draws each frame afresh.
//
// The body's gradient is the same in every frame: it is worked out once for
// every pixel, in the window's own coordinates, so that every pixel comes
// out as a gradient fill in the window gives it.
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
    // The layers of the frame the fields describe, made once for a tick's
    // repaint request and the paint that follows it.
    const BlobLayers& currentLayers();

    // The frame straight onto g, every layer drawn afresh.
    void drawFrame (juce::Graphics& g, const BlobLayers& layers);

    // Makes the body's image ready; false where the knob does not stand on
    // whole physical pixels.
    bool prepareBodyImage (float scale);

    // The knob's place in the window's physical pixels, or nothing where it
    // or its place in the parent does not stand on whole pixels.
    juce::Rectangle<int> physicalArea (float scale) const;

    std::function<void (juce::Graphics&)> backdrop;
    BlobCompositor compositor;

    std::optional<BlobLayers> madeLayers;
    BlobCompositor::Frame layersFrame; // the fields and bounds they were made for

    // The body's radial gradient over the window from its origin to the
    // knob's far corner, in physical pixels, with the knob's place in it.
    juce::Image bodyImage;
    juce::Rectangle<int> knobInBodyImage;
    juce::Point<int> bodyImageOrigin; // the knob's place in the window
    float bodyImageScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoBlobKnob)
};
