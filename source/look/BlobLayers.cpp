/*
 * Works out the blob knob's picture for one frame as layers from the shadow up to the caption, and
 * turns a layer into paint, an area to fill or the bounds it can ink. The constructor measures
 * outline, face, track and thumb from one centre and base radius, then fills the member paths and
 * last the layers that point at them. What follows modulation or phase is gathered in the inked
 * area; layers that depend on bounds and value alone are marked as standing. The body and caption
 * layers carry no colour: their renderer calls bodyGradient() and drawCaption() for them.
 */
#include "look/BlobLayers.h"
#include "look/KnobDrawing.h"

namespace
{
// Must stay equal to arcEndAngle minus arcStartAngle, or the thumb would stop short of the track's
// end or run past it.
constexpr float arcSweep = 4.7123895f; // 3 pi / 2, from arcStartAngle to arcEndAngle
constexpr int captionHeight = 20;      // pixels

const juce::Colour shadowColour { 0x33AA2266 };
const juce::Colour rimColour = juce::Colour (0xFFC21F66).withAlpha (0.8f);
const juce::Colour glossColour = juce::Colour (0xFFFFFFFF).withAlpha (0.5f);
const juce::Colour highlightColour = juce::Colour (0xFFFFFFFF).withAlpha (0.85f);
const juce::Colour trackColour { 0x66FFFFFF };
const juce::Colour valueArcColour { 0xFFFF2D78 };
const juce::Colour thumbRingColour { 0xFFFFFFFF };
const juce::Colour thumbDotColour { 0xFFB01358 };
const juce::Colour faceColour { 0xFF5A1030 };
const juce::Colour captionColour { 0xFF8A1C50 };

// Half of this, 1.25 pixels, falls outside the outline. BlobOutline::rimReach (2.5) has to cover
// that and the antialiasing, so a thicker rim needs a larger reach.
const juce::PathStrokeType rimStroke (2.5f);
const juce::PathStrokeType arcStroke (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
const juce::PathStrokeType mouthStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

// BlobOutline::make uses the same 0.36 of the shorter side; change both together, or the face and
// track no longer fit the blob. A 200 x 150 knob gives 54.
float baseRadius (juce::Rectangle<int> bounds) noexcept { return 0.36f * (float) juce::jmin (bounds.getWidth(), bounds.getHeight()); }

BlobLayer colourLayer (juce::Colour colour, juce::Rectangle<float> ellipse)
{
    BlobLayer layer;
    layer.colour = colour;
    layer.ellipse = ellipse;
    return layer;
}

// Keeps the path's address, not a copy: the path must outlive the layer, so never pass a
// temporary.
BlobLayer colourLayer (juce::Colour colour, const juce::Path& path, std::optional<juce::PathStrokeType> stroke = {})
{
    BlobLayer layer;
    layer.colour = colour;
    layer.path = &path;
    layer.stroke = stroke;
    return layer;
}

// Only for shapes worked out from bounds and value. One that also followed modulation or phase
// would be shown stale from its kept area.
BlobLayer standingWithValue (BlobLayer layer)
{
    layer.standsWithValue = true;
    return layer;
}
} // namespace

// Needs a non-empty ellipse or a path. The caption layer has neither, so it must not come here,
// nor to area() or reach().
void BlobLayer::draw (juce::Graphics& g) const
{
    // Only the filled path below is given the transform; an ellipse or stroke would be drawn
    // unmoved.
    jassert (transform.isIdentity() || (ellipse.isEmpty() && ! stroke.has_value()));
    // Also replaces the image or gradient fill that the body layer leaves in g.
    g.setColour (colour);

    if (! ellipse.isEmpty())
        g.fillEllipse (ellipse);
    else if (stroke.has_value())
        g.strokePath (*path, *stroke);
    else
        g.fillPath (*path, transform);
}

// The result refers either to the layer's own path or to storage, so storage must stay alive and
// unchanged while it is used.
const juce::Path& BlobLayer::area (float physicalScale, juce::Path& storage) const
{
    if (! ellipse.isEmpty())
    {
        storage.clear();
        storage.addEllipse (ellipse);
        return storage;
    }

    if (! stroke.has_value())
        return *path;

    storage.clear();
    // The scale only refines how curves are subdivided; the stroked path stays in the knob's
    // coordinates.
    stroke->createStrokedPath (storage, *path, {}, physicalScale);
    return storage;
}

juce::Rectangle<float> BlobLayer::reach() const
{
    if (! ellipse.isEmpty())
        return ellipse;

    // A stroke puts half its thickness on each side of the line; the whole is added, leaving as
    // much again for joints. The 3 pixel mouth grows by 3, not 1.5.
    return path->getBounds().expanded (stroke.has_value() ? stroke->getStrokeThickness() : 0.0f);
}

// The caption takes the bottom 20 rows, or the whole knob where it is lower than that: rows 180 to
// 200 of a 200 pixel knob.
BlobLayers::BlobLayers (juce::Rectangle<int> bounds, float v, float m, float t)
    : outline (BlobOutline::make ((float) bounds.getWidth(), (float) bounds.getHeight(), v, m, t))
    , captionArea (bounds.withTop (bounds.getBottom() - juce::jmin (captionHeight, bounds.getHeight())))
{
    const auto centre = bounds.toFloat().getCentre();
    const auto radius = baseRadius (bounds);
    // The same product squashes the outline, so face and blob move together. With v = 0.5 and m =
    // 1 the eyes sink by 2 pixels and the mouth by 1.5.
    const auto s = v * m; // squash: > 0 wide and flat, < 0 narrow and tall

    // At full wobble the ripple reaches past the knob's bounds: the outline
    // (and with it the gloss on the body) is then drawn a little smaller,
    // just enough to keep outline, rim and shadow inside.
    const auto blobRadius = radius * outline.scale;
    const auto gloss = juce::Rectangle<float> (centre.x - 0.6f * (0.9f * blobRadius), centre.y - 0.75f * blobRadius, 0.9f * blobRadius, 0.45f * blobRadius);
    const auto highlight = juce::Rectangle<float> (centre.x - 0.35f * blobRadius, centre.y - 0.62f * blobRadius, 0.22f * blobRadius, 0.14f * blobRadius);

    // The face keeps the base radius and moves by whole pixels with the
    // squash, not scaled by the size.
    const auto eyeY = centre.y - 0.12f * radius + 4.0f * s;
    const auto leftEye = juce::Rectangle<float> (centre.x - 0.32f * radius - 4.0f, eyeY - 4.0f, 8.0f, 8.0f);
    const auto rightEye = juce::Rectangle<float> (centre.x + 0.32f * radius - 4.0f, eyeY - 4.0f, 8.0f, 8.0f);
    // The vertical radius grows with the value, from 0.14 to 0.24 of the base radius, so the smile
    // deepens as the knob is turned up.
    mouth.addCentredArc (centre.x,
                         centre.y + 0.22f * radius + 3.0f * s,
                         0.22f * radius,
                         (0.14f + 0.1f * v) * radius,
                         0.0f,
                         1.8849558f, // 0.6 pi to 1.4 pi: the lower part, a smile
                         4.3982296f,
                         true);

    const auto trackRadius = 1.35f * radius;
    // At v = 0.5 this is 3.927 + 2.356 = 6.283, a full turn, which puts the thumb at 12 o'clock.
    const auto valueAngle = arcStartAngle + v * arcSweep;
    const auto thumb = brumo::look::pointOnClock (centre, trackRadius, valueAngle);

    // The outline's points are its extremes; the rim reaches past them and
    // the shadow below them. The gloss can reach past a deep trough. The
    // face's shapes, the mouth's stroke with its rounded ends, and a pixel
    // of antialiasing.
    auto left = outline.points.front().x, right = left, top = outline.points.front().y, bottom = top;

    for (const auto& p : outline.points)
    {
        left = juce::jmin (left, p.x);
        right = juce::jmax (right, p.x);
        top = juce::jmin (top, p.y);
        bottom = juce::jmax (bottom, p.y);
    }

    const auto outlineBounds = juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
    // The shadow's reach replaces the rim's at the bottom: an outline ending at 150 gives 157, not
    // 152.5. The 1.5 is half the mouth's stroke. Track, arc, thumb and caption are left out, since
    // a new value has the whole frame composed.
    inked = outlineBounds.expanded (BlobOutline::rimReach)
                .withBottom (outlineBounds.getBottom() + BlobOutline::shadowReach)
                .getUnion (gloss.getUnion (highlight).expanded (1.0f))
                .getUnion (leftEye.getUnion (rightEye).getUnion (mouth.getBounds().expanded (1.5f)).expanded (1.0f));

    // The layers point at these members, which is why the class cannot be copied.
    outlinePath = outline.createPath();
    track = brumo::look::clockArc (centre, trackRadius, arcStartAngle, arcEndAngle);
    valueArc = brumo::look::clockArc (centre, trackRadius, arcStartAngle, valueAngle);

    auto shadow = colourLayer (shadowColour, outlinePath);
    shadow.transform = juce::AffineTransform::translation (0.0f, BlobOutline::shadowDrop);
    shadow.beneathBody = true;

    BlobLayer body;
    body.paint = BlobLayer::Paint::body;
    body.path = &outlinePath;

    BlobLayer caption;
    caption.paint = BlobLayer::Paint::caption;

    // Painting order: later layers cover earlier ones. The count must match numLayers, since a
    // shorter list would still compile and leave default layers with a null path.
    layers = { std::move (shadow),
               std::move (body),
               colourLayer (rimColour, outlinePath, rimStroke),
               colourLayer (glossColour, gloss),
               colourLayer (highlightColour, highlight),
               standingWithValue (colourLayer (trackColour, track, arcStroke)),
               standingWithValue (colourLayer (valueArcColour, valueArc, arcStroke)),
               standingWithValue (colourLayer (thumbRingColour, juce::Rectangle<float> (14.0f, 14.0f).withCentre (thumb))),
               standingWithValue (colourLayer (thumbDotColour, juce::Rectangle<float> (8.0f, 8.0f).withCentre (thumb))),
               colourLayer (faceColour, leftEye),
               colourLayer (faceColour, rightEye),
               colourLayer (faceColour, mouth, mouthStroke),
               std::move (caption) };
}

// Bright at the upper left, deep at the lower right.
juce::ColourGradient BlobLayers::bodyGradient (juce::Rectangle<int> bounds)
{
    const auto centre = bounds.toFloat().getCentre();
    const auto radius = baseRadius (bounds);
    // Every stop is opaque, which is what allows the shadow to be marked as hidden beneath the
    // body.
    juce::ColourGradient body (juce::Colour (0xFFFF8FC2),
                               centre.x - 0.4f * radius,
                               centre.y - 0.7f * radius,
                               juce::Colour (0xFFE83A86),
                               centre.x + 0.3f * radius,
                               centre.y + 0.9f * radius,
                               true);
    body.addColour (0.55, juce::Colour (0xFFFF5FA2));
    return body;
}

void BlobLayers::drawCaption (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (captionColour);
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    // The last argument ends the text in an ellipsis where the strip is too narrow for it.
    g.drawText ("WOBBLE", area, juce::Justification::centred, true);
}
