#pragma once

#include "BlobReference.h"
#include "look/BrumoBlobKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brumo::test
{
// Gathers the areas a window's components ask to have repainted, in the
// window's pixels, as the window's peer would gather them.
struct RepaintRecorder : public juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c)
        : owner (c)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    void releaseResources() override {}

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return false; // there is no peer to tell
    }

    juce::Component& owner;
    juce::RectangleList<int> region;
};

// A host's window around some content, painted off screen as a Linux window
// paints itself: an opaque wrapper that fills black (as the VST3 wrapper's
// own component does), and repaints of the region its components asked for,
// each rectangle cleared and the whole tree painted clipped to them.
class SimulatedHostWindow : public juce::Component
{
public:
    explicit SimulatedHostWindow (juce::Component& content)
    {
        setOpaque (true);
        setBounds (content.getLocalBounds());
        addAndMakeVisible (content);
        setVisible (true);

        // The component owns its cached image.
        auto owned = std::make_unique<RepaintRecorder> (*this);
        recorder = owned.get();
        setCachedComponentImage (owned.release());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // The window's pixels at a display scale.
    juce::Image createScreen (float scale) const
    {
        return { juce::Image::ARGB, juce::roundToInt ((float) getWidth() * scale), juce::roundToInt ((float) getHeight() * scale), true, juce::SoftwareImageType() };
    }

    void askForWholeRepaint() { recorder->invalidateAll(); }

    // Paints what was asked for since the last call onto the screen; returns
    // the number of physical pixels painted.
    int paintGatheredRegion (juce::Image& screen, float scale)
    {
        juce::RectangleList<int> physical;

        for (const auto& r : recorder->region)
            physical.add ((r.toFloat() * scale).getSmallestIntegerContainer());

        recorder->region.clear();
        physical.clipTo (screen.getBounds());

        for (const auto& r : physical)
            screen.clear (r);

        {
            juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, physical);
            context.addTransform (juce::AffineTransform::scale (scale));
            juce::Graphics g (context);
            paintEntireComponent (g, true);
        }

        int pixels = 0;

        for (const auto& r : physical)
            pixels += r.getWidth() * r.getHeight();

        return pixels;
    }

    // The whole window painted afresh at a display scale.
    juce::Image paintWhole (float scale)
    {
        auto image = createScreen (scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintEntireComponent (g, true);
        return image;
    }

private:
    RepaintRecorder* recorder = nullptr;
};

// The blob knob as the editor had it before its repaints were narrowed: drawn
// whole, straight from its rules, from the animation fields the editor's
// timer sets on the real knob. In the editor's place of the real knob, it
// shows the previous way of drawing the same frames.
class PreviousSchemeKnob : public juce::Component
{
public:
    explicit PreviousSchemeKnob (BrumoBlobKnob& knobToFollow)
        : knob (knobToFollow)
    {
        setBounds (knob.getBounds());
        knob.setVisible (false);
        knob.getParentComponent()->addAndMakeVisible (this, knob.getParentComponent()->getIndexOfChildComponent (&knob));
    }

    void paint (juce::Graphics& g) override { paintBlobByTheRules (g, getWidth(), getHeight(), knob.displayValue, knob.modulation, knob.phase); }

private:
    BrumoBlobKnob& knob;
};
} // namespace brumo::test
