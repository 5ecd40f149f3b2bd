#include "look/BrumoBlobKnob.h"
#include "look/KnobDrawing.h"
#include "look/PopupMenuClick.h"

namespace
{
// radians, 0 at 12 o'clock, clockwise: 270 degrees with the gap at the bottom
constexpr float arcStartAngle = 3.926991f; // 5 pi / 4
constexpr float arcEndAngle = 8.63938f;    // 11 pi / 4
constexpr float arcSweep = 4.7123895f;     // 3 pi / 2
constexpr int outlineSegments = 64;        // straight edges of the blob's outline
constexpr int captionHeight = 20;          // pixels
} // namespace

BrumoBlobKnob::BrumoBlobKnob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (arcStartAngle, arcEndAngle, true);
}

void BrumoBlobKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! brumo::look::takePopupMenuClick (e, onPopupMenuClick))
        juce::Slider::mouseDown (e);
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
    const auto t = phase;
    const auto s = v * modulation; // squash: > 0 wide and flat, < 0 narrow and tall
    const auto ripple = 0.06f + 0.16f * v;

    juce::Path outline;
    outline.preallocateSpace (3 * (outlineSegments + 1) + 1);

    // The outline alone uses the mathematical parametrisation: x by cos, y by
    // sin, y pointing down.
    const auto verticalSquash = 1.0f - 0.08f * s;

    for (int i = 0; i <= outlineSegments; ++i)
    {
        const auto a = (float) i * 6.2831855f * 0.015625f;
        const auto r = radius
                       * (1.0f + ripple * std::sin (2.0f * t + 3.0f * a) + 0.6f * ripple * std::sin (5.0f * a - 3.1f * t))
                       * (1.0f + 0.1f * s * std::cos (2.0f * a));
        const auto px = cx + r * std::cos (a);
        const auto py = cy + r * std::sin (a) * verticalSquash;

        if (i == 0)
            outline.startNewSubPath (px, py);
        else
            outline.lineTo (px, py);
    }

    outline.closeSubPath();

    constexpr float shadowDrop = 6.0f; // pixels
    g.setColour (juce::Colour (0x33AA2266));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, shadowDrop));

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
    g.fillEllipse (cx - 0.6f * (0.9f * radius), cy - 0.75f * radius, 0.9f * radius, 0.45f * radius);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillEllipse (cx - 0.35f * radius, cy - 0.62f * radius, 0.22f * radius, 0.14f * radius);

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
