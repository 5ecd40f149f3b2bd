#include "look/BrumoBlobKnob.h"
#include "look/EdgeTableRuns.h"
#include "look/KnobDrawing.h"

#include <cmath>
#include <cstring>

namespace
{
// radians, 0 at 12 o'clock, clockwise: 270 degrees with the gap at the bottom
constexpr float arcStartAngle = 3.926991f; // 5 pi / 4
constexpr float arcEndAngle = 8.63938f;    // 11 pi / 4
constexpr float arcSweep = 4.7123895f;     // 3 pi / 2
constexpr int captionHeight = 20;          // pixels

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

const juce::PathStrokeType rimStroke (2.5f);
const juce::PathStrokeType mouthStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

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

    // Where the face and the gloss can leave ink: their shapes, the mouth's
    // stroke with its rounded ends, and a pixel of antialiasing.
    juce::Rectangle<float> faceBounds() const
    {
        return leftEye.getUnion (rightEye).getUnion (createMouth().getBounds().expanded (1.5f)).expanded (1.0f);
    }

    juce::Rectangle<float> glossBounds() const { return gloss.getUnion (highlight).expanded (1.0f); }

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

void BrumoBlobKnob::setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop)
{
    backdrop = std::move (paintBackdrop);
    setOpaque (backdrop != nullptr);
    frame = {};
    composed = {};
    repaint();
}

juce::Rectangle<int> BrumoBlobKnob::physicalArea (float scale) const
{
    const auto inWindow = getTopLevelComponent()->getLocalArea (this, getLocalBounds()).toFloat() * scale;
    const auto inParent = getBounds().toFloat() * scale;
    const auto whole = inWindow.getSmallestIntegerContainer();

    if (whole.toFloat() != inWindow || inParent.getSmallestIntegerContainer().toFloat() != inParent)
        return {};

    return whole;
}

juce::Rectangle<int> BrumoBlobKnob::inkedArea (const BlobOutline& blob, float scale) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The outline's points are its extremes; the rim reaches past them and
    // the shadow below them. The gloss can reach past a deep trough.
    auto left = blob.points.front().x, right = left, top = blob.points.front().y, bottom = top;

    for (const auto& p : blob.points)
    {
        left = juce::jmin (left, p.x);
        right = juce::jmax (right, p.x);
        top = juce::jmin (top, p.y);
        bottom = juce::jmax (bottom, p.y);
    }

    const auto outline = juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
    const BlobParts parts (w, h, displayValue, displayValue * modulation, blob.scale);
    const auto inked = outline.expanded (BlobOutline::rimReach)
                           .withBottom (outline.getBottom() + BlobOutline::shadowReach)
                           .getUnion (parts.glossBounds())
                           .getUnion (parts.faceBounds());
    const juce::Rectangle<int> frameBounds (juce::roundToInt (w * scale), juce::roundToInt (h * scale));
    return (inked * scale).expanded (1.0f).getSmallestIntegerContainer().getIntersection (frameBounds);
}

bool BrumoBlobKnob::needsWholeFrame (float scale, juce::Rectangle<int> area) const
{
    return frame.getBounds() != area.withZeroOrigin() || ! juce::exactlyEqual (composed.value, displayValue)
           || ! juce::exactlyEqual (composed.scale, scale) || composed.area != area;
}

void BrumoBlobKnob::repaintChangedArea()
{
    const auto scale = composed.scale;
    const auto area = backdrop != nullptr && scale > 0.0f ? physicalArea (scale) : juce::Rectangle<int>();

    if (area.isEmpty() || needsWholeFrame (scale, area))
    {
        repaint();
        return;
    }

    const auto blob = BlobOutline::make ((float) getWidth(), (float) getHeight(), displayValue, modulation, phase);
    const auto changed = inkedArea (blob, scale).getUnion (composedInk);
    repaint ((changed.toFloat() / scale).getSmallestIntegerContainer());
}

const BrumoBlobKnob::ValueTables& BrumoBlobKnob::valueTablesFor (float value, float scale, juce::Rectangle<int> frameBounds, juce::Point<int> offset)
{
    auto& tables = valueTables;

    if (juce::exactlyEqual (tables.value, value) && juce::exactlyEqual (tables.scale, scale) && tables.frame == frameBounds && tables.offset == offset)
        return tables;

    const auto& shapes = valueShapesFor (value, scale);
    const auto transform = juce::AffineTransform::scale (scale);
    tables.track.emplace (brumo::look::tableFor (shapes.track, transform, frameBounds, offset));
    tables.valueArc.emplace (brumo::look::tableFor (shapes.valueArc, transform, frameBounds, offset));
    tables.thumbRing.emplace (brumo::look::tableFor (shapes.thumbRing, transform, frameBounds, offset));
    tables.thumbDot.emplace (brumo::look::tableFor (shapes.thumbDot, transform, frameBounds, offset));
    tables.value = value;
    tables.scale = scale;
    tables.frame = frameBounds;
    tables.offset = offset;
    return tables;
}

// Draws what drawFrame draws, in the same order and with the same edge
// tables the graphics context would make, but through the framework's own
// fillers: the still shapes' tables are kept, the body is copied from its
// image without tiling, and only the rectangle that changed is touched.
void BrumoBlobKnob::composeFrame (float scale, juce::Rectangle<int> area)
{
    const auto next = FrameKey { phase, modulation, displayValue, scale, area };

    if (next == composed && frame.isValid())
        return;

    const auto whole = area.withZeroOrigin();
    const auto fresh = needsWholeFrame (scale, area);

    if (frame.getBounds() != whole)
        frame = juce::Image (juce::Image::RGB, whole.getWidth(), whole.getHeight(), false, juce::SoftwareImageType());

    if (! prepareBodyImage (scale))
    {
        jassertfalse; // physicalArea said the knob stands on whole pixels
        return;
    }

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto v = displayValue;
    const auto blob = BlobOutline::make (w, h, v, modulation, phase);
    const auto ink = inkedArea (blob, scale);
    const auto redrawn = fresh ? whole : ink.getUnion (composedInk);
    const auto outline = blob.createPath();
    const auto transform = juce::AffineTransform::scale (scale);
    const auto offset = area.getPosition(); // the frame's place in the window

    // The body, opaque, replaces whatever lies under the pixels it covers
    // wholly: the shadow need not be filled there.
    const auto body = brumo::look::tableFor (outline, transform, whole, offset);
    std::swap (bodyCore, lastBodyCore);
    bodyCore.assign ((size_t) whole.getHeight(), {});
    brumo::look::WhollyCovered core { bodyCore };
    body.iterate (core);

    const auto caption = (captionArea().toFloat() * scale).getSmallestIntegerContainer();
    const auto outlineOnlyMoves = ! fresh && juce::exactlyEqual (composed.modulation, modulation) && juce::exactlyEqual (composedOutlineScale, blob.scale);
    findUnchangedRuns (outlineOnlyMoves, scale, caption.getVerticalRange());

    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);

    if (fresh || backdropImage.getBounds() != whole)
    {
        backdropImage = juce::Image (juce::Image::RGB, whole.getWidth(), whole.getHeight(), false, juce::SoftwareImageType());
        juce::Graphics g (backdropImage);
        g.addTransform (transform);
        backdrop (g);
    }

    {
        const juce::Image::BitmapData beneath (backdropImage, juce::Image::BitmapData::readOnly);

        for (int y = redrawn.getY(); y < redrawn.getBottom(); ++y)
            brumo::look::forEachPartBeside (redrawn.getHorizontalRange(), unchangedRuns[(size_t) y], [&] (int left, int width) {
                std::memcpy (pixels.getPixelPointer (left, y), beneath.getPixelPointer (left, y), (size_t) (width * pixels.pixelStride));
            });
    }

    {
        const BlobParts parts (w, h, v, v * modulation, blob.scale);

        const auto fillHiding = [&pixels, redrawn] (const juce::EdgeTable& table, juce::Colour colour, const std::vector<juce::Range<int>>* hidden) {
            brumo::look::TableInside inside { table, redrawn, hidden };
            juce::RenderingHelpers::EdgeTableFillers::renderSolidFill (inside, pixels, colour.getPixelARGB(), false, (juce::PixelRGB*) nullptr);
        };

        const auto fill = [this, &fillHiding] (const juce::EdgeTable& table, juce::Colour colour) { fillHiding (table, colour, &unchangedRuns); };

        // A shape whose every pixel lies in the unchanged runs would be filled
        // nowhere: it need not be made at all.
        const auto liesUnchanged = [this, scale] (juce::Rectangle<float> bounds) {
            const auto pixelsReached = (bounds * scale).getSmallestIntegerContainer().expanded (1);

            for (int y = pixelsReached.getY(); y < pixelsReached.getBottom(); ++y)
                if (y < 0 || y >= (int) unchangedRuns.size() || ! unchangedRuns[(size_t) y].contains (pixelsReached.getHorizontalRange()))
                    return false;

            return true;
        };

        const auto fillPath = [&] (const juce::Path& path, juce::Colour colour) { fill (brumo::look::tableFor (path, transform, whole, offset), colour); };

        const auto strokePath = [&] (const juce::Path& path, const juce::PathStrokeType& stroke, juce::Colour colour) {
            if (liesUnchanged (path.getBounds().expanded (stroke.getStrokeThickness())))
                return;

            juce::Path stroked;
            stroke.createStrokedPath (stroked, path, {}, scale);
            fillPath (stroked, colour);
        };

        const auto fillEllipse = [&] (juce::Rectangle<float> ellipse, juce::Colour colour) {
            if (liesUnchanged (ellipse))
                return;

            juce::Path path;
            path.addEllipse (ellipse);
            fillPath (path, colour);
        };

        fillHiding (brumo::look::tableFor (outline, juce::AffineTransform::translation (0.0f, BlobOutline::shadowDrop).followedBy (transform), whole, offset), shadowColour, &bodyCore);

        {
            const juce::Image::BitmapData bodyPixels (bodyImage, juce::Image::BitmapData::readOnly);
            brumo::look::TableInside inside { body, redrawn, &unchangedRuns };
            juce::RenderingHelpers::EdgeTableFillers::renderImageUntransformed (inside, pixels, bodyPixels, 255, -knobInBodyImage.getX(), -knobInBodyImage.getY(), false);
        }

        strokePath (outline, rimStroke, rimColour);
        fillEllipse (parts.gloss, glossColour);
        fillEllipse (parts.highlight, highlightColour);

        const auto& tables = valueTablesFor (v, scale, whole, offset);
        fill (*tables.track, trackColour);
        fill (*tables.valueArc, valueArcColour);
        fill (*tables.thumbRing, thumbRingColour);
        fill (*tables.thumbDot, thumbDotColour);

        fillEllipse (parts.leftEye, faceColour);
        fillEllipse (parts.rightEye, faceColour);
        strokePath (parts.createMouth(), mouthStroke, faceColour);
    }

    // The caption's rows keep no run unchanged: it is drawn over all of them.
    if (caption.intersects (redrawn))
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (redrawn);
        g.addTransform (transform);
        drawCaption (g);
    }

    composed = next;
    composedOutlineScale = blob.scale;
    composedInk = ink;
}

void BrumoBlobKnob::findUnchangedRuns (bool outlineOnlyMoves, float scale, juce::Range<int> captionRows)
{
    const auto rows = (int) bodyCore.size();
    unchangedRuns.assign ((size_t) rows, {});

    if (! outlineOnlyMoves || (int) lastBodyCore.size() != rows)
        return;

    // A pixel this far inside the body's wholly covered pixels, in this frame
    // and the last, is out of the rim's reach in both: it shows the body's
    // image and the parts that stand still on it, the same in both.
    const auto margin = (int) std::ceil (BlobOutline::rimReach * scale) + 1;

    for (int y = margin; y < rows - margin; ++y)
    {
        if (captionRows.contains (y))
            continue;

        auto run = bodyCore[(size_t) y].getIntersectionWith (lastBodyCore[(size_t) y]);

        for (int near = y - margin; near <= y + margin && ! run.isEmpty(); ++near)
            run = run.getIntersectionWith (bodyCore[(size_t) near]).getIntersectionWith (lastBodyCore[(size_t) near]);

        if (run.getLength() > 2 * margin)
            unchangedRuns[(size_t) y] = { run.getStart() + margin, run.getEnd() - margin };
    }
}

// Everything is worked out from phase, modulation and displayValue; nothing
// of the slider's own state is read.
void BrumoBlobKnob::paint (juce::Graphics& g)
{
    if (backdrop != nullptr)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (const auto area = physicalArea (scale); ! area.isEmpty())
        {
            composeFrame (scale, area);
            g.setOpacity (1.0f);
            g.drawImageTransformed (frame, juce::AffineTransform::scale (1.0f / scale));
            return;
        }

        // Opaque: what lies beneath is painted here too.
        const juce::Graphics::ScopedSaveState saved (g);
        backdrop (g);
    }

    drawFrame (g);
}

void BrumoBlobKnob::drawFrame (juce::Graphics& g)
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

    g.setColour (shadowColour);
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, BlobOutline::shadowDrop));

    // The body's gradient is the same in every frame: a copy of it shows
    // through the outline, where the knob stands on whole physical pixels.
    if (prepareBodyImage (scale))
    {
        // A fill with the image (tiled, but never past its edge), not a clip
        // to the outline: the framework's clips to paths cost more than
        // they save.
        g.setFillType (juce::FillType (bodyImage, juce::AffineTransform::scale (1.0f / scale).translated (-(float) bodyImageOrigin.x, -(float) bodyImageOrigin.y)));
        g.fillPath (outline);
    }
    else
    {
        g.setGradientFill (bodyGradient (parts));
        g.fillPath (outline);
    }

    g.setColour (rimColour);
    g.strokePath (outline, rimStroke);

    g.setColour (glossColour);
    g.fillEllipse (parts.gloss);
    g.setColour (highlightColour);
    g.fillEllipse (parts.highlight);

    const auto& value = valueShapesFor (v, scale);
    g.setColour (trackColour);
    g.fillPath (value.track);
    g.setColour (valueArcColour);
    g.fillPath (value.valueArc);
    g.setColour (thumbRingColour);
    g.fillPath (value.thumbRing);
    g.setColour (thumbDotColour);
    g.fillPath (value.thumbDot);

    // The face moves by whole pixels with the squash, not scaled by the size.
    g.setColour (faceColour);
    g.fillEllipse (parts.leftEye);
    g.fillEllipse (parts.rightEye);
    g.strokePath (parts.createMouth(), mouthStroke);

    drawCaption (g);
}

bool BrumoBlobKnob::prepareBodyImage (float scale)
{
    const auto origin = getTopLevelComponent()->getLocalPoint (this, juce::Point<int>());
    const auto physicalKnob = (getLocalBounds() + origin).toFloat() * scale;
    const auto knobArea = physicalKnob.getSmallestIntegerContainer();

    if (knobArea.toFloat() != physicalKnob)
        return false;

    if (bodyImage.isNull() || knobArea != knobInBodyImage || ! juce::exactlyEqual (scale, bodyImageScale))
    {
        // Made with the window's own transform (scale, then the knob's place
        // in it), so that every pixel is the one a gradient fill in the
        // window gives.
        const BlobParts parts ((float) getWidth(), (float) getHeight(), 0.0f, 0.0f, 1.0f);
        bodyImage = juce::Image (juce::Image::RGB, knobArea.getRight(), knobArea.getBottom(), false, juce::NativeImageType());
        juce::Graphics bodyGraphics (bodyImage);
        bodyGraphics.addTransform (juce::AffineTransform::scale (scale));
        bodyGraphics.setOrigin (origin);
        bodyGraphics.setGradientFill (bodyGradient (parts));
        bodyGraphics.fillRect (getLocalBounds());
        knobInBodyImage = knobArea;
        bodyImageScale = scale;
    }

    bodyImageOrigin = origin;
    return true;
}

void BrumoBlobKnob::drawCaption (juce::Graphics& g) const
{
    g.setColour (captionColour);
    g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    g.drawText ("WOBBLE", captionArea(), juce::Justification::centred, true);
}

juce::Rectangle<int> BrumoBlobKnob::captionArea() const
{
    return getLocalBounds().removeFromBottom (captionHeight);
}
