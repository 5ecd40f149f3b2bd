#include "look/BrumoBlobKnob.h"
#include "look/KnobDrawing.h"
#include "look/BlobOutline.h"

namespace
{
// radians, 0 at 12 o'clock, clockwise: 270 degrees with the gap at the bottom
constexpr float arcStartAngle = 3.926991f; // 5 pi / 4
constexpr float arcEndAngle = 8.63938f;    // 11 pi / 4
constexpr float arcSweep = 4.7123895f;     // 3 pi / 2
constexpr int captionHeight = 20;          // pixels
} // namespace

BrumoBlobKnob::BrumoBlobKnob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (arcStartAngle, arcEndAngle, true);
}

juce::Path BrumoBlobKnob::createFocusRingPath() const
{
    constexpr float cornerSize = 24.0f; // pixels
    return brumo::look::FocusRing::frameInside (getLocalBounds(), cornerSize);
}

// Everything is recomputed from phase, modulation and displayValue on each
// paint; nothing of the slider's own state is read.
void BrumoBlobKnob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto radius = 0.36f * juce::jmin (w, h);

    const auto v = displayValue;
    const auto s = v * modulation; // squash: > 0 wide and flat, < 0 narrow and tall

    // At full wobble the ripple reaches past the knob's bounds: the outline
    // (and with it the gloss on the body) is then drawn a little smaller,
    // just enough to keep outline, rim and shadow inside.
    const auto blob = BlobOutline::make (w, h, v, modulation, phase);
    const auto outline = blob.createPath();
    const auto blobRadius = radius * blob.scale;

    g.setColour (juce::Colour (0x33AA2266));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, BlobOutline::shadowDrop));

    juce::ColourGradient body (juce::Colour (0xFFFF8FC2),
                               cx - 0.4f * radius,
                               cy - 0.7f * radius,
                               juce::Colour (0xFFE83A86),
                               cx + 0.3f * radius,
                               cy + 0.9f * radius,
                               true);
    body.addColour (0.55, juce::Colour (0xFFFF5FA2));
    g.setGradientFill (body);
    g.fillPath (outline);

    g.setColour (juce::Colour (0xFFC21F66).withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (2.5f));

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse (cx - 0.6f * (0.9f * blobRadius), cy - 0.75f * blobRadius, 0.9f * blobRadius, 0.45f * blobRadius);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillEllipse (cx - 0.35f * blobRadius, cy - 0.62f * blobRadius, 0.22f * blobRadius, 0.14f * blobRadius);

    const juce::Point<float> centre { cx, cy };
    const auto trackRadius = 1.35f * radius;
    const auto angle = arcStartAngle + v * arcSweep;
    brumo::look::drawValueArcs (g, centre, trackRadius, arcStartAngle, arcEndAngle, angle, 6.0f, juce::Colour (0x66FFFFFF), juce::Colour (0xFFFF2D78));
    brumo::look::fillRingedDot (g, brumo::look::pointOnClock (centre, trackRadius, angle), 14.0f, 8.0f, juce::Colour (0xFFB01358));

    // The face moves by whole pixels with the squash, not scaled by the size.
    const juce::Colour faceColour (0xFF5A1030);
    g.setColour (faceColour);
    const auto eyeY = cy - 0.12f * radius + 4.0f * s;
    g.fillEllipse (cx - 0.32f * radius - 4.0f, eyeY - 4.0f, 8.0f, 8.0f);
    g.fillEllipse (cx + 0.32f * radius - 4.0f, eyeY - 4.0f, 8.0f, 8.0f);

    juce::Path mouth;
    mouth.addCentredArc (cx,
                         cy + 0.22f * radius + 3.0f * s,
                         0.22f * radius,
                         (0.14f + 0.1f * v) * radius,
                         0.0f,
                         1.8849558f, // 0.6 pi to 1.4 pi: the lower part, a smile
                         4.3982296f,
                         true);
    g.strokePath (mouth, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0xFF8A1C50));
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText ("WOBBLE", getLocalBounds().removeFromBottom (captionHeight), juce::Justification::centred, true);
}
