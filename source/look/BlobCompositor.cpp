/*
 * Keeps one finished frame and repaints as little of it as a change allows. compose() settles
 * which rectangle must be redrawn and which runs in it can stay, puts the backdrop back in the
 * rest of it, then fills the layers in order. The backdrop, the edge tables that stand with the
 * value, the body's covered runs and the inked area are kept between frames. Each frame is judged
 * against the one before, so the composed record must match the pixels in the image.
 */
#include "look/BlobCompositor.h"
#include "look/EdgeTableFills.h"
#include "look/EdgeTableRuns.h"

#include <cmath>
#include <cstring>

namespace
{
const BlobLayer& bodyLayer (const BlobLayers& layers)
{
    const auto found = std::find_if (layers.begin(), layers.end(), [] (const BlobLayer& l) { return l.paint == BlobLayer::Paint::body; });
    jassert (found != layers.end());
    return *found;
}
} // namespace

bool BlobCompositor::Frame::operator== (const Frame& other) const noexcept
{
    return juce::exactlyEqual (phase, other.phase) && juce::exactlyEqual (modulation, other.modulation) && juce::exactlyEqual (value, other.value)
           && juce::exactlyEqual (scale, other.scale) && area == other.area;
}

// Phase and modulation are not compared: a change in them alone is repaired within the old and new
// ink, while a new value, scale or area redraws everything.
bool BlobCompositor::needsWholeFrame (float value, float scale, juce::Rectangle<int> area) const
{
    return frame.getBounds() != area.withZeroOrigin() || ! juce::exactlyEqual (composed.value, value) || ! juce::exactlyEqual (composed.scale, scale)
           || composed.area != area;
}

// Covers the ink about to be drawn and the ink it replaces. Ask before compose(), which overwrites
// composedInk, and only while needsWholeFrame() is false, since the scale and bounds used are the
// last frame's.
juce::Rectangle<int> BlobCompositor::changedArea (const BlobLayers& layers) const
{
    return inkedPixels (layers, composed.scale, frame.getBounds()).getUnion (composedInk);
}

void BlobCompositor::reset()
{
    // The invalid image makes the next compose() run even if its frame equals the cleared record.
    // The kept tables may stay, as they have their own key.
    frame = {};
    composed = {};
}

juce::Rectangle<int> BlobCompositor::inkedPixels (const BlobLayers& layers, float scale, juce::Rectangle<int> frameBounds) const
{
    // At scale 1.5, ink from x 10 to 20 becomes 15 to 30, then 14 to 31 with the extra pixel, cut
    // to the frame.
    return (layers.getInkedArea() * scale).expanded (1.0f).getSmallestIntegerContainer().getIntersection (frameBounds);
}

bool BlobCompositor::liesHidden (juce::Rectangle<float> bounds, float scale, const std::vector<juce::Range<int>>& hidden) const
{
    const auto pixelsReached = (bounds * scale).getSmallestIntegerContainer().expanded (1);

    // A row outside the list counts as not hidden, so the layer is then filled.
    for (int y = pixelsReached.getY(); y < pixelsReached.getBottom(); ++y)
        if (y < 0 || y >= (int) hidden.size() || ! hidden[(size_t) y].contains (pixelsReached.getHorizontalRange()))
            return false;

    return true;
}

const juce::EdgeTable& BlobCompositor::keptTable (size_t index, const BlobLayer& layer, const Frame& next)
{
    // Phase and modulation are not in the key, so the tables outlast an animation step; a new
    // value, scale or area drops them all at once.
    if (! (juce::exactlyEqual (keptFor.value, next.value) && juce::exactlyEqual (keptFor.scale, next.scale) && keptFor.area == next.area))
    {
        for (auto& table : kept)
            table.reset();

        keptFor = next;
    }

    auto& table = kept[index];

    if (! table.has_value())
    {
        juce::Path storage;
        table.emplace (brumo::look::tableFor (layer.area (next.scale, storage),
                                              layer.transform.scaled (next.scale),
                                              next.area.withZeroOrigin(),
                                              next.area.getPosition()));
    }

    return *table;
}

// Fills each layer with the edge table the graphics context would make for
// it, blended as the context blends it.
void BlobCompositor::compose (const Frame& next, const BlobLayers& layers, const Backdrop& backdrop, const BodyImage& body)
{
    if (next == composed && frame.isValid())
        return;

    const auto whole = next.area.withZeroOrigin();
    const auto fresh = needsWholeFrame (next.value, next.scale, next.area);

    // Left uncleared, because a size change also makes fresh true and the backdrop is then copied
    // over the whole image.
    if (frame.getBounds() != whole)
        frame = juce::Image (juce::Image::RGB, whole.getWidth(), whole.getHeight(), false, juce::SoftwareImageType());

    const auto scale = next.scale;
    const auto ink = inkedPixels (layers, scale, whole);
    // Old ink from 10 to 50 and new ink from 14 to 54 redraw 10 to 54; without the old part, its
    // edge would stay behind.
    const auto redrawn = fresh ? whole : ink.getUnion (composedInk);
    const auto offset = next.area.getPosition(); // the frame's place in the window
    juce::Path storage;
    const auto tableOf = [&] (const BlobLayer& layer) {
        return brumo::look::tableFor (layer.area (scale, storage), layer.transform.scaled (scale), whole, offset);
    };

    // The body, opaque, replaces whatever lies under the pixels it covers
    // wholly: what lies beneath it need not be filled there.
    const auto bodyTable = tableOf (bodyLayer (layers));
    std::swap (bodyCore, lastBodyCore);
    bodyCore.assign ((size_t) whole.getHeight(), {});
    brumo::look::WhollyCovered core { bodyCore };
    bodyTable.iterate (core);

    const auto outlineScale = layers.getOutline().scale;
    const auto caption = (layers.getCaptionArea().toFloat() * scale).getSmallestIntegerContainer();
    const auto outlineOnlyMoves = ! fresh && juce::exactlyEqual (composed.modulation, next.modulation) && juce::exactlyEqual (composedOutlineScale, outlineScale);
    findUnchangedRuns (outlineOnlyMoves, scale, caption.getVerticalRange());

    if (fresh || backdropImage.getBounds() != whole)
    {
        backdropImage = juce::Image (juce::Image::RGB, whole.getWidth(), whole.getHeight(), false, juce::SoftwareImageType());
        juce::Graphics g (backdropImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        backdrop (g);
    }

    {
        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData beneath (backdropImage, juce::Image::BitmapData::readOnly);

        // The layers blend onto what is there, so the last frame's pixels must go first, except in
        // the unchanged runs, which the fills below are told to leave out.
        for (int y = redrawn.getY(); y < redrawn.getBottom(); ++y)
            brumo::look::forEachPartBeside (redrawn.getHorizontalRange(), unchangedRuns[(size_t) y], [&] (int left, int width) {
                std::memcpy (pixels.getPixelPointer (left, y), beneath.getPixelPointer (left, y), (size_t) (width * pixels.pixelStride));
            });
    }

    for (size_t index = 0; index < BlobLayers::numLayers; ++index)
    {
        const auto& layer = layers[index];

        if (layer.paint == BlobLayer::Paint::caption)
        {
            // The caption's rows keep no run unchanged: it is drawn over all of them.
            if (caption.intersects (redrawn))
            {
                juce::Graphics g (frame);
                // Clipped in pixels, before the scaling. Caption pixels outside this area were not
                // put back to the backdrop and would be blended a second time.
                g.reduceClipRegion (redrawn);
                g.addTransform (juce::AffineTransform::scale (scale));
                BlobLayers::drawCaption (g, layers.getCaptionArea());
            }

            continue;
        }

        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);

        if (layer.paint == BlobLayer::Paint::body)
        {
            const juce::Image::BitmapData bodyPixels (body.image, juce::Image::BitmapData::readOnly);
            brumo::look::OpaqueImageFill fill (pixels, bodyPixels, body.frameOrigin);
            brumo::look::TableInside { bodyTable, redrawn, &unchangedRuns }.iterate (fill);
            continue;
        }

        // Layers beneath the body can leave out all it covers wholly; the others can leave out
        // only the unchanged runs, which lie inside the covered ones.
        const auto& hidden = layer.beneathBody ? bodyCore : unchangedRuns;
        std::optional<juce::EdgeTable> made;

        if (! layer.standsWithValue)
        {
            if (liesHidden (layer.reach().transformedBy (layer.transform), scale, hidden))
                continue;

            made.emplace (tableOf (layer));
        }

        const auto& table = layer.standsWithValue ? keptTable (index, layer, next) : *made;
        brumo::look::SolidFill fill (pixels, layer.colour);
        brumo::look::TableInside { table, redrawn, &hidden }.iterate (fill);
    }

    composed = next;
    composedOutlineScale = outlineScale;
    composedInk = ink;
}

void BlobCompositor::findUnchangedRuns (bool outlineOnlyMoves, float scale, juce::Range<int> captionRows)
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

        // Rows up to the margin above and below must be covered too; the outer loop's limits keep
        // these indices within the list.
        for (int near = y - margin; near <= y + margin && ! run.isEmpty(); ++near)
            run = run.getIntersectionWith (bodyCore[(size_t) near]).getIntersectionWith (lastBodyCore[(size_t) near]);

        // With a reach of 5.2 pixels the margin is 6 + 1 = 7, and a run from 100 to 130 shrinks to
        // 107 to 123. A run of 14 pixels or fewer would have nothing left.
        if (run.getLength() > 2 * margin)
            unchangedRuns[(size_t) y] = { run.getStart() + margin, run.getEnd() - margin };
    }
}
