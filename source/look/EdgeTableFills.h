#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

// What an edge table's runs are filled with in an RGB image, blended with the
// framework's own pixel operations exactly as its software renderer blends a
// solid colour or an unscaled opaque image, so that a frame composed with them
// is the frame the graphics context draws.
namespace brumo::look
{
// A solid colour.
class SolidFill
{
public:
    SolidFill (const juce::Image::BitmapData& destination, juce::Colour colour) noexcept
        : dest (destination)
        , source (colour.getPixelARGB())
    {
        jassert (dest.pixelFormat == juce::Image::RGB);
    }

    void setEdgeTableYPos (int y) noexcept { line = dest.getLinePointer (y); }
    void handleEdgeTablePixel (int x, int alpha) const noexcept { pixel (x)->blend (source, (juce::uint32) alpha); }
    void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (source); }

    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        auto colour = source;
        colour.multiplyAlpha (alpha);
        const auto opaque = colour.getAlpha() >= 0xff;

        for (int i = 0; i < width; ++i)
        {
            if (opaque)
                pixel (x + i)->set (colour);
            else
                pixel (x + i)->blend (colour);
        }
    }

private:
    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (line + x * dest.pixelStride); }

    const juce::Image::BitmapData& dest;
    juce::PixelARGB source;
    juce::uint8* line = nullptr;
};

// An opaque RGB image, not tiled: the destination's pixel (x, y) shows the
// image's pixel (x, y) + offset.
class OpaqueImageFill
{
public:
    OpaqueImageFill (const juce::Image::BitmapData& destination, const juce::Image::BitmapData& image, juce::Point<int> imageOffset) noexcept
        : dest (destination)
        , src (image)
        , offset (imageOffset)
    {
        jassert (dest.pixelFormat == juce::Image::RGB && src.pixelFormat == juce::Image::RGB);
    }

    void setEdgeTableYPos (int y) noexcept
    {
        line = dest.getLinePointer (y);
        sourceLine = src.getLinePointer (y + offset.y);
    }

    void handleEdgeTablePixel (int x, int alpha) const noexcept { pixel (x)->blend (*sourcePixel (x), (juce::uint32) alpha); }

    // The renderer blends a full pixel at its extra alpha of 256 (255 + 1).
    void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (*sourcePixel (x), 256u); }

    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        jassert (x + offset.x >= 0 && x + offset.x + width <= src.width);

        if (alpha >= 0xfe)
        {
            std::memcpy (pixel (x), sourcePixel (x), (size_t) (width * dest.pixelStride));
            return;
        }

        for (int i = 0; i < width; ++i)
            pixel (x + i)->blend (*sourcePixel (x + i), (juce::uint32) alpha);
    }

private:
    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (line + x * dest.pixelStride); }

    const juce::PixelRGB* sourcePixel (int x) const noexcept
    {
        return reinterpret_cast<const juce::PixelRGB*> (sourceLine + (x + offset.x) * src.pixelStride);
    }

    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& src;
    juce::Point<int> offset;
    juce::uint8* line = nullptr;
    const juce::uint8* sourceLine = nullptr;
};
} // namespace brumo::look
