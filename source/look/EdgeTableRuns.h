#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// Edge tables filled pixel for pixel as the framework's graphics context
// fills them (EdgeTableFills.h), but kept from one frame to the next and
// limited to a rectangle without the context's clipping.
namespace brumo::look
{
// Calls fill (left, width) for the part of span before the hidden range and
// the part after it; for the whole span when nothing is hidden.
template <typename Fill>
void forEachPartBeside (juce::Range<int> span, juce::Range<int> hidden, Fill&& fill)
{
    const auto beforeEnd = hidden.isEmpty() ? span.getEnd() : juce::jmin (span.getEnd(), hidden.getStart());
    const auto afterStart = hidden.isEmpty() ? span.getEnd() : juce::jmax (span.getStart(), hidden.getEnd());

    if (beforeEnd > span.getStart())
        fill (span.getStart(), beforeEnd - span.getStart());

    if (span.getEnd() > afterStart)
        fill (afterStart, span.getEnd() - afterStart);
}

// An edge table's runs, passed on to a filler only inside a rectangle and,
// given one for each row, outside a hidden span of the row. The table's
// iteration hands over pixels, full pixels and runs with their level.
template <typename Filler>
struct RunsInside
{
    Filler& filler;
    juce::Rectangle<int> area;
    const std::vector<juce::Range<int>>* hiddenInRows = nullptr;
    bool rowInside = false;
    juce::Range<int> hidden;

    void setEdgeTableYPos (int y) noexcept
    {
        rowInside = y >= area.getY() && y < area.getBottom();
        hidden = hiddenInRows != nullptr && rowInside ? (*hiddenInRows)[(size_t) y] : juce::Range<int>();

        if (rowInside)
            filler.setEdgeTableYPos (y);
    }

    void handleEdgeTablePixel (int x, int alpha) noexcept
    {
        if (shows (x))
            filler.handleEdgeTablePixel (x, alpha);
    }

    void handleEdgeTablePixelFull (int x) noexcept
    {
        if (shows (x))
            filler.handleEdgeTablePixelFull (x);
    }

    void handleEdgeTableLine (int x, int width, int alpha) noexcept
    {
        forEachShownPart (x, width, [this, alpha] (int left, int w) { filler.handleEdgeTableLine (left, w, alpha); });
    }

private:
    bool shows (int x) const noexcept { return rowInside && x >= area.getX() && x < area.getRight() && ! hidden.contains (x); }

    template <typename Fill>
    void forEachShownPart (int x, int width, Fill&& fill) const noexcept
    {
        if (! rowInside)
            return;

        const juce::Range<int> run { juce::jmax (x, area.getX()), juce::jmin (x + width, area.getRight()) };
        forEachPartBeside (run, hidden, std::forward<Fill> (fill));
    }
};

// An edge table seen through a rectangle, iterated as a filler iterates it.
struct TableInside
{
    const juce::EdgeTable& table;
    juce::Rectangle<int> area;
    const std::vector<juce::Range<int>>* hiddenInRows = nullptr;

    template <typename Filler>
    void iterate (Filler& filler) const noexcept
    {
        RunsInside<Filler> runs { filler, area, hiddenInRows, false, {} };
        table.iterate (runs);
    }
};

// A path's edge table as the graphics context makes it for a window that
// shows the frame at offset, moved into the frame's own pixels, and only as
// large as the path: the table is set up and walked row by row over its whole
// area. Made at the window's place because the framework flattens curves
// to a tolerance, so that where it subdivides depends on where they lie.
inline juce::EdgeTable tableFor (const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> frame, juce::Point<int> offset)
{
    const auto inWindow = transform.translated ((float) offset.x, (float) offset.y);
    const auto area = path.getBoundsTransformed (inWindow).getSmallestIntegerContainer().expanded (1).getIntersection (frame + offset);
    juce::EdgeTable table (area, path, inWindow);
    table.translate ((float) -offset.x, -offset.y);
    return table;
}

// The longest run of wholly covered pixels in each row of an edge table.
struct WhollyCovered
{
    std::vector<juce::Range<int>>& rows;
    int y = 0;

    void setEdgeTableYPos (int row) noexcept { y = row; }
    void handleEdgeTablePixel (int x, int alpha) noexcept { handleEdgeTableLine (x, 1, alpha); }
    void handleEdgeTablePixelFull (int x) noexcept { keep (x, 1); }

    // Runs come with their level, full ones too.
    void handleEdgeTableLine (int x, int width, int alpha) noexcept
    {
        if (alpha >= 255)
            keep (x, width);
    }

    void keep (int x, int width) noexcept
    {
        auto& run = rows[(size_t) y];

        if (width > run.getLength())
            run = { x, x + width };
    }
};
} // namespace brumo::look
