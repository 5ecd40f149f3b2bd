#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>

// Helpers for the drawing tests: render a component off screen, model the
// colours it should show, and compare whole regions of pixels against them.
namespace brumo::test
{
using Point = juce::Point<float>;

// A pixel lies wholly inside a shape when its centre is at least this far
// from the shape's edge (half the pixel's diagonal, rounded up).
constexpr float wholePixel = 0.75f;

// Renders the component at its current size with the software renderer, on a
// transparent background, and writes the picture into the output folder.
juce::Image renderComponent (juce::Component& component, const juce::String& pngName);

void writePng (const juce::Image& image, const juce::String& pngName);

// Source-over compositing of two unpremultiplied colours.
juce::Colour over (juce::Colour top, juce::Colour bottom);

// Largest difference of the premultiplied channels, 0 to 255.
int colourDistance (juce::Colour a, juce::Colour b);

// The stored pixel whose area holds this point.
juce::Colour pixelAt (const juce::Image& image, Point p);

// Drawing angles: radians, 0 at 12 o'clock, clockwise (y points down).
Point clockPoint (Point centre, float radius, float angle);

// True when the point's angle around the centre, taken in the turn that
// starts at `from`, lies between `from` and `to` (from <= to <= from + 2 pi).
bool clockAngleWithin (Point centre, Point p, float from, float to);

// True when p lies inside the axis-aligned ellipse (left, top, width, height)
// grown by `margin` pixels (shrunk when margin is negative).
bool insideEllipse (Point p, float left, float top, float width, float height, float margin);

struct GradientStop
{
    float proportion;
    juce::Colour colour;
};

// A radial gradient as the renderer draws it: the colour is a linear blend
// of the stops by distance from `centre`, in units of |edge - centre|.
juce::Colour radialGradientAt (Point p, Point centre, Point edge, std::initializer_list<GradientStop> stops);

// Checks every pixel whose centre satisfies `where` against `expected`, each
// premultiplied channel within `tolerance`, and that at least `minPixels` were
// checked. Reports the first few mismatches under the name `what`.
void expectPixels (const juce::Image& image,
                   const char* what,
                   const std::function<bool (Point)>& where,
                   const std::function<juce::Colour (Point)>& expected,
                   int tolerance,
                   int minPixels);

// Compares two images of the same size as they are stored, premultiplied,
// at every pixel whose centre satisfies `where`: each channel within
// `tolerance`, at least `minPixels` compared.
void expectSameStoredPixels (const juce::Image& image,
                             const juce::Image& expected,
                             const char* what,
                             const std::function<bool (Point)>& where,
                             int tolerance,
                             int minPixels);

// A knob's pointer: a disc of `dotColour` of radius dotRadius inside a white
// one of radius ringRadius, both centred on `centre`.
void expectRingedDot (const juce::Image& image, Point centre, float dotRadius, float ringRadius, juce::Colour dotColour, int minPixels);

// The bounding box of the pixels for which `select` (given the pixel's
// centre and its unpremultiplied colour) is true; empty when there are none.
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (Point, juce::Colour)>& select);

// Selects opaque-enough pixels whose unpremultiplied colour is close to
// `colour`: the ink of text or lines drawn in it, antialiased edges included.
std::function<bool (Point, juce::Colour)> inkOf (juce::Colour colour);
} // namespace brumo::test
