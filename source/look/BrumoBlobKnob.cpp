#include "look/BrumoBlobKnob.h"
#include "look/KnobDrawing.h"

namespace
{
// radians, 0 at 12 o'clock, clockwise: 270 degrees with the gap at the bottom
constexpr float arcStartAngle = 3.926991f; // 5 pi / 4
constexpr float arcEndAngle = 8.63938f;    // 11 pi / 4
constexpr float arcSweep = 4.7123895f;     // 3 pi / 2
constexpr int captionHeight = 20;          // pixels

// Where one frame's gloss and face lie; the gloss sits on the body and is
// scaled with the outline, the face keeps the base radius and moves by
// whole pixels with the squash.
struct BlobParts
{
    BlobParts (float w, float h, float v, float s, float outlineScale) noexcept
        : cx (w / 2.0f)
        , cy (h / 2.0f)
        , radius (0.36f * juce::jmin (w, h))
        , blobRadius (radius * outlineScale)
        , gloss (cx - 0.6f * (0.9f * blobRadius), cy - 0.75f * blobRadius, 0.9f * blobRadius, 0.45f * blobRadius)
        , highlight (cx - 0.35f * blobRadius, cy - 0.62f * blobRadius, 0.22f * blobRadius, 0.14f * blobRadius)
        , eyeY (cy - 0.12f * radius + 4.0f * s)
        , leftEye (cx - 0.32f * radius - 4.0f, eyeY - 4.0f, 8.0f, 8.0f)
        , rightEye (cx + 0.32f * radius - 4.0f, eyeY - 4.0f, 8.0f, 8.0f)
        , mouthCentre (cx, cy + 0.22f * radius + 3.0f * s)
        , mouthRadii (0.22f * radius, (0.14f + 0.1f * v) * radius)
    {
    }

    juce::Path createMouth() const
    {
        juce::Path mouth;
        mouth.addCentredArc (mouthCentre.x,
                             mouthCentre.y,
                             mouthRadii.x,
                             mouthRadii.y,
                             0.0f,
                             1.8849558f, // 0.6 pi to 1.4 pi: the lower part, a smile
                             4.3982296f,
                             true);
        return mouth;
    }

    float cx, cy, radius, blobRadius;
    juce::Rectangle<float> gloss, highlight;
    float eyeY;
    juce::Rectangle<float> leftEye, rightEye;
    juce::Point<float> mouthCentre, mouthRadii;
};

// Bright at the upper left, deep at the lower right.
juce::ColourGradient bodyGradient (const BlobParts& parts)
{
    juce::ColourGradient body (juce::Colour (0xFFFF8FC2),
                               parts.cx - 0.4f * parts.radius,
                               parts.cy - 0.7f * parts.radius,
                               juce::Colour (0xFFE83A86),
                               parts.cx + 0.3f * parts.radius,
                               parts.cy + 0.9f * parts.radius,
                               true);
    body.addColour (0.55, juce::Colour (0xFFFF5FA2));
    return body;
}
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

// The shapes a stroke or an ellipse of the graphics context would fill, made
// the same way: a stroke at the physical scale, an ellipse as its path.
const BrumoBlobKnob::ValueShapes& BrumoBlobKnob::valueShapesFor (float value, float physicalScale)
{
    auto& shapes = valueShapes;

    if (juce::exactlyEqual (shapes.value, value) && juce::exactlyEqual (shapes.scale, physicalScale) && shapes.bounds == getLocalBounds())
        return shapes;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Point<float> centre { w / 2.0f, h / 2.0f };
    const auto radius = 0.36f * juce::jmin (w, h);
    const auto trackRadius = 1.35f * radius;
    const auto angle = arcStartAngle + value * arcSweep;
    const juce::PathStrokeType arcStroke (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track, valueArc;
    track.addCentredArc (centre.x, centre.y, trackRadius, trackRadius, 0.0f, arcStartAngle, arcEndAngle, true);
    valueArc.addCentredArc (centre.x, centre.y, trackRadius, trackRadius, 0.0f, arcStartAngle, angle, true);

    shapes.track.clear();
    shapes.valueArc.clear();
    arcStroke.createStrokedPath (shapes.track, track, {}, physicalScale);
    arcStroke.createStrokedPath (shapes.valueArc, valueArc, {}, physicalScale);

    const auto thumb = brumo::look::pointOnClock (centre, trackRadius, angle);
    shapes.thumbRing.clear();
    shapes.thumbDot.clear();
    shapes.thumbRing.addEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (thumb));
    shapes.thumbDot.addEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (thumb));

    shapes.value = value;
    shapes.scale = physicalScale;
    shapes.bounds = getLocalBounds();
    return shapes;
}

// Everything is worked out from phase, modulation and displayValue; nothing
// of the slider's own state is read.
void BrumoBlobKnob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto v = displayValue;
    const auto s = v * modulation; // squash: > 0 wide and flat, < 0 narrow and tall
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // At full wobble the ripple reaches past the knob's bounds: the outline
    // (and with it the gloss on the body) is then drawn a little smaller,
    // just enough to keep outline, rim and shadow inside.
    const auto blob = BlobOutline::make (w, h, v, modulation, phase);
    const auto outline = blob.createPath();
    const BlobParts parts (w, h, v, s, blob.scale);

    g.setColour (juce::Colour (0x33AA2266));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, BlobOutline::shadowDrop));

    // The body's gradient is the same in every frame: a copy of it shows
    // through the outline, where the knob stands on whole physical pixels.
    const auto origin = getTopLevelComponent()->getLocalPoint (this, juce::Point<int>());
    const auto physicalKnob = (getLocalBounds() + origin).toFloat() * scale;
    const auto knobArea = physicalKnob.getSmallestIntegerContainer();

    if (knobArea.toFloat() == physicalKnob)
    {
        if (bodyImage.isNull() || knobArea != knobInBodyImage || ! juce::exactlyEqual (scale, bodyImageScale))
        {
            // Made with the window's own transform (scale, then the knob's
            // place in it), so that every pixel is the one a gradient fill
            // in the window gives.
            bodyImage = juce::Image (juce::Image::RGB, knobArea.getRight(), knobArea.getBottom(), false, juce::NativeImageType());
            juce::Graphics bodyGraphics (bodyImage);
            bodyGraphics.addTransform (juce::AffineTransform::scale (scale));
            bodyGraphics.setOrigin (origin);
            bodyGraphics.setGradientFill (bodyGradient (parts));
            bodyGraphics.fillRect (getLocalBounds());
            knobInBodyImage = knobArea;
            bodyImageScale = scale;
        }

        // A fill with the image (tiled, but never past its edge), not a clip
        // to the outline: the framework's clips to paths cost more than
        // they save.
        g.setFillType (juce::FillType (bodyImage, juce::AffineTransform::scale (1.0f / scale).translated (-(float) origin.x, -(float) origin.y)));
        g.fillPath (outline);
    }
    else
    {
        g.setGradientFill (bodyGradient (parts));
        g.fillPath (outline);
    }

    g.setColour (juce::Colour (0xFFC21F66).withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (2.5f));

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse (parts.gloss);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillEllipse (parts.highlight);

    const auto& value = valueShapesFor (v, scale);
    g.setColour (juce::Colour (0x66FFFFFF));
    g.fillPath (value.track);
    g.setColour (juce::Colour (0xFFFF2D78));
    g.fillPath (value.valueArc);
    g.setColour (juce::Colours::white);
    g.fillPath (value.thumbRing);
    g.setColour (juce::Colour (0xFFB01358));
    g.fillPath (value.thumbDot);

    // The face moves by whole pixels with the squash, not scaled by the size.
    g.setColour (juce::Colour (0xFF5A1030));
    g.fillEllipse (parts.leftEye);
    g.fillEllipse (parts.rightEye);
    g.strokePath (parts.createMouth(), juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0xFF8A1C50));
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText ("WOBBLE", getLocalBounds().removeFromBottom (captionHeight), juce::Justification::centred, true);
}
