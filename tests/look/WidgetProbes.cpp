/*
 * Paints components into memory and checks the resulting pixels, with the geometry and colour
 * arithmetic such checks need. An image from renderComponent goes to one of the expect functions,
 * together with a predicate that picks the pixels and a function, a colour or a second image that
 * gives the wanted result. Predicates and colour functions are called with pixel centres, so pixel
 * (3, 4) is asked about as (3.5, 4.5). Mismatches are judged by the largest channel difference,
 * and a minimum pixel count keeps a region that matches too little from passing.
 */
#include "WidgetProbes.h"
#include "TestSupport.h"

#include <cmath>

namespace brumo::test
{
juce::Image renderComponent (juce::Component& component, const juce::String& pngName)
{
    // Cleared to transparent, so whatever the component leaves unpainted reads as alpha 0.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());

    {
        // The inner scope ends the drawing context before the image is read or written.
        juce::Graphics g (image);
        // Children are painted too; true ignores the component's own alpha level.
        component.paintEntireComponent (g, true);
    }

    writePng (image, pngName);
    return image;
}

void writePng (const juce::Image& image, const juce::String& pngName)
{
    const auto file = outputFolder().getChildFile (pngName);
    // An output stream on an existing file appends, which would leave the old picture at the
    // front.
    file.deleteFile();

    // If the file cannot be opened the picture is skipped and the test carries on.
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

// Source-over blending of colours that are not premultiplied. White at alpha 0.5 over opaque black
// gives a = 0.5 + 1 * 0.5 = 1 and channels of 0.5.
juce::Colour over (juce::Colour top, juce::Colour bottom)
{
    const auto ta = top.getFloatAlpha();
    const auto ba = bottom.getFloatAlpha();
    const auto a = ta + ba * (1.0f - ta);

    // Both colours are fully transparent; the division by a below would fail.
    if (a <= 0.0f)
        return juce::Colours::transparentBlack;

    const auto channel = [&] (float t, float b) { return (t * ta + b * ba * (1.0f - ta)) / a; };

    return juce::Colour::fromFloatRGBA (channel (top.getFloatRed(), bottom.getFloatRed()),
                                        channel (top.getFloatGreen(), bottom.getFloatGreen()),
                                        channel (top.getFloatBlue(), bottom.getFloatBlue()),
                                        a);
}

// Largest difference over the four channels, 0 to 255. The channels are premultiplied, so
// differences in hue count less as alpha falls, and two fully transparent colours are equal.
int colourDistance (juce::Colour a, juce::Colour b)
{
    const auto pa = a.getPixelARGB();
    const auto pb = b.getPixelARGB();

    return juce::jmax (std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()),
                       std::abs ((int) pa.getRed() - (int) pb.getRed()),
                       std::abs ((int) pa.getGreen() - (int) pb.getGreen()),
                       std::abs ((int) pa.getBlue() - (int) pb.getBlue()));
}

juce::Colour pixelAt (const juce::Image& image, Point p)
{
    // Floor, because a plain cast would turn -0.5 into column 0 instead of a position outside the
    // image.
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

// Radians clockwise from twelve o'clock, with y pointing down: centre (45, 45) and radius 43 give
// (45, 2) at angle 0.
Point clockPoint (Point centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

bool clockAngleWithin (Point centre, Point p, float from, float to)
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    auto angle = std::atan2 (p.x - centre.x, centre.y - p.y);

    // Brings the angle into one turn starting at from, so a range may cross twelve o'clock: with
    // from 5.5 and to 7.0, an angle of 0.3 becomes 6.58 and is inside.
    while (angle < from)
        angle += twoPi;

    while (angle >= from + twoPi)
        angle -= twoPi;

    return angle <= to;
}

// A positive margin widens the ellipse on every side, a negative one shrinks it.
bool insideEllipse (Point p, float left, float top, float width, float height, float margin)
{
    const auto rx = width / 2.0f + margin;
    const auto ry = height / 2.0f + margin;

    // Squaring below would hide a negative radius: width 4 with margin -3 would still accept
    // points.
    if (rx <= 0.0f || ry <= 0.0f)
        return false;

    const auto nx = (p.x - (left + width / 2.0f)) / rx;
    const auto ny = (p.y - (top + height / 2.0f)) / ry;
    return nx * nx + ny * ny <= 1.0f;
}

// Only the distance from centre to edge matters, and it must not be zero. The stops must be in
// ascending order and there must be at least one.
juce::Colour radialGradientAt (Point p, Point centre, Point edge, std::initializer_list<GradientStop> stops)
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, p.getDistanceFrom (centre) / edge.getDistanceFrom (centre));
    const auto* previous = stops.begin();

    for (const auto& stop : stops)
    {
        if (proportion <= stop.proportion)
        {
            const auto span = stop.proportion - previous->proportion;
            // The span is zero at the first stop, where previous is the stop itself, and between
            // stops at the same proportion.
            const auto amount = span > 0.0f ? (proportion - previous->proportion) / span : 0.0f;
            return previous->colour.interpolatedWith (stop.colour, amount);
        }

        previous = &stop;
    }

    // Beyond the last stop its colour continues.
    return previous->colour;
}

void expectPixels (const juce::Image& image,
                   const char* what,
                   const std::function<bool (Point)>& where,
                   const std::function<juce::Colour (Point)>& expected,
                   int tolerance,
                   int minPixels)
{
    constexpr int reportedMismatches = 5;
    int checked = 0;
    int mismatches = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const Point centre { (float) x + 0.5f, (float) y + 0.5f };

            if (! where (centre))
                continue;

            ++checked;
            const auto want = expected (centre);
            const auto got = image.getPixelAt (x, y);

            // The count rises for each mismatch, but only the first few are printed; the total is
            // reported after the loops.
            if (colourDistance (want, got) > tolerance && ++mismatches <= reportedMismatches)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << got.toDisplayString (true)
                              << ", expected " << want.toDisplayString (true);
        }
    }

    EXPECT_EQ (mismatches, 0) << what << ": " << mismatches << " of " << checked << " pixels differ";
    EXPECT_GE (checked, minPixels) << what << ": too few pixels in the region";
}

// Compares the premultiplied values as stored, avoiding the rounding of a trip through
// juce::Colour. Both images must be ARGB, as the cast below relies on it.
void expectSameStoredPixels (const juce::Image& image,
                             const juce::Image& expected,
                             const char* what,
                             const std::function<bool (Point)>& where,
                             int tolerance,
                             int minPixels)
{
    // Leaves this function on a size mismatch, before the loops could read outside the smaller
    // image; the calling test continues.
    ASSERT_EQ (image.getBounds(), expected.getBounds()) << what;
    const juce::Image::BitmapData got (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData want (expected, juce::Image::BitmapData::readOnly);

    const auto stored = [] (const juce::Image::BitmapData& data, int x, int y) {
        return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
    };

    int checked = 0, mismatches = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! where ({ (float) x + 0.5f, (float) y + 0.5f }))
                continue;

            ++checked;
            const auto a = stored (got, x, y);
            const auto b = stored (want, x, y);
            const auto distance = juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                                              std::abs ((int) a.getRed() - (int) b.getRed()),
                                              std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                              std::abs ((int) a.getBlue() - (int) b.getBlue()));

            if (distance > tolerance && ++mismatches <= 5)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") differs by " << distance;
        }
    }

    EXPECT_EQ (mismatches, 0) << what << ": " << mismatches << " of " << checked << " pixels differ";
    EXPECT_GE (checked, minPixels) << what << ": too few pixels in the region";
}

// Both regions stay wholePixel away from the circles' edges, where antialiasing blends colours.
// minPixels applies to dot and ring separately.
void expectRingedDot (const juce::Image& image, Point centre, float dotRadius, float ringRadius, juce::Colour dotColour, int minPixels)
{
    expectPixels (
        image,
        "pointer dot",
        [&] (Point p) { return p.getDistanceFrom (centre) <= dotRadius - wholePixel; },
        [&] (Point) { return dotColour; },
        3,
        minPixels);
    expectPixels (
        image,
        "pointer ring",
        [&] (Point p) {
        const auto d = p.getDistanceFrom (centre);
        return d >= dotRadius + wholePixel && d <= ringRadius - wholePixel;
        },
        [] (Point) { return juce::Colours::white; },
        3,
        minPixels);
}

// Smallest rectangle around the selected pixels, empty if there are none: (3, 4) and (7, 5) give
// origin (3, 4), width 5, height 2.
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (Point, juce::Colour)>& select)
{
    juce::Rectangle<int> bounds;
    bool found = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! select ({ (float) x + 0.5f, (float) y + 0.5f }, image.getPixelAt (x, y)))
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            bounds = found ? bounds.getUnion (pixel) : pixel;
            found = true;
        }
    }

    return bounds;
}

std::function<bool (Point, juce::Colour)> inkOf (juce::Colour colour)
{
    return [colour] (Point, juce::Colour pixel) {
        // Alpha is dropped from the colour comparison so that partly covered edge pixels count as
        // ink, down to alpha 96.
        return pixel.getAlpha() >= 96 && colourDistance (pixel.withAlpha (1.0f), colour.withAlpha (1.0f)) <= 40;
    };
}

} // namespace brumo::test
