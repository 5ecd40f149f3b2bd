#include "MouseEvents.h"
#include "WidgetProbes.h"
#include "look/PresetPill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace brumo::test;

namespace
{
const juce::Colour bodyColour { 0xFFFFE4F2 };
const juce::Colour borderColour { 0xFFFF9EC8 };
const juce::Colour textColour { 0xFF8A1C50 };
const juce::Colour accent { 0xFFFF2D78 };

// The pill's geometry, worked out here from its definition.
struct PillGeometry
{
    PillGeometry (int width, int height, const juce::String& name)
        : w ((float) width)
        , h ((float) height)
        , cy (h / 2.0f)
        , endRadius (h / 2.0f)
    {
        glyphs.addLineOfText (juce::Font (juce::FontOptions (9.5f, juce::Font::bold)), name, 0.0f, 0.0f);
        naturalWidth = glyphs.getBoundingBox (0, -1, true).getWidth();

        // Between the 18-pixel end zones the name and the 13 pixels of gap
        // and dot must fit: a wider name is drawn narrower, down to 70 % of
        // its width, and cut beyond that.
        availableWidth = juce::jmax (0.0f, w - 2.0f * 18.0f - 13.0f);
        scale = naturalWidth <= availableWidth ? 1.0f : juce::jmax (0.7f, availableWidth / naturalWidth);
        ellipsis = naturalWidth * scale > availableWidth;
        textWidth = ellipsis ? availableWidth : naturalWidth * scale;
        textX = w / 2.0f - (textWidth + 4.0f + 9.0f) / 2.0f;
        dot = { textX + textWidth + 4.0f + 4.5f, cy };
    }

    // Signed distance from the edge of the fully rounded outline, negative inside.
    float edgeDistance (Point p) const
    {
        const auto nearestOnSpine = juce::jlimit (endRadius, juce::jmax (endRadius, w - endRadius), p.x);
        return p.getDistanceFrom ({ nearestOnSpine, cy }) - endRadius;
    }

    // The dot's lumpy outline, in the mathematical convention (y down).
    float dotRadiusAt (Point p) const
    {
        const auto a = std::atan2 (p.y - dot.y, p.x - dot.x);
        return 4.5f + 0.99f * std::sin (3.0f * a + 0.6f);
    }

    float dotEdgeDistance (Point p) const { return p.getDistanceFrom (dot) - dotRadiusAt (p); }

    // Where the name's ink lands: the layout box left-aligned at textX and
    // centred vertically, narrowed about its left edge by the scale.
    juce::Rectangle<float> expectedInk() const
    {
        juce::Path ink;
        glyphs.createPath (ink);
        const auto box = glyphs.getBoundingBox (0, -1, true);
        const auto natural = ink.getBounds().translated (-box.getX(), (h - box.getHeight()) / 2.0f - box.getY());
        return { textX + natural.getX() * scale, natural.getY(), natural.getWidth() * scale, natural.getHeight() };
    }

    bool nearArrows (Point p) const { return p.x < 13.0f || p.x > w - 13.0f; }
    bool nearText (Point p) const { return p.x >= textX - 1.0f && p.x <= textX + textWidth + 1.0f; }

    float w, h, cy, endRadius;
    juce::GlyphArrangement glyphs;
    float naturalWidth = 0.0f, availableWidth = 0.0f, scale = 1.0f;
    bool ellipsis = false;
    float textWidth = 0.0f, textX = 0.0f;
    Point dot;
};

struct PillCase
{
    const char* name;
    bool unchanged;
};

void PrintTo (const PillCase& c, std::ostream* os)
{
    *os << '"' << c.name << "\", " << (c.unchanged ? "unchanged" : "changed");
}

class PresetPillDrawing : public ::testing::TestWithParam<PillCase>
{
protected:
    PresetPill pill;

    juce::Image render (const PillCase& c)
    {
        pill.setBounds (0, 0, 126, 17);
        pill.presetName = c.name;
        pill.presetUnchanged = c.unchanged;
        return renderComponent (pill, juce::String ("preset-pill-") + juce::File::createLegalFileName (c.name) + (c.unchanged ? "-unchanged" : "-changed") + ".png");
    }
};

TEST_P (PresetPillDrawing, DrawsBodyBorderArrowsNameAndDot)
{
    const auto c = GetParam();
    const auto image = render (c);
    const PillGeometry geometry (126, 17, c.name);

    expectPixels (
        image,
        "outside",
        [&] (Point p) { return geometry.edgeDistance (p) >= wholePixel; },
        [] (Point) { return juce::Colours::transparentBlack; },
        0,
        20);
    // The 1-pixel border covers the outermost pixel row along the straight part.
    expectPixels (
        image,
        "border",
        [&] (Point p) { return (p.y < 1.0f || p.y > geometry.h - 1.0f) && p.x > geometry.endRadius + 1.0f && p.x < geometry.w - geometry.endRadius - 1.0f; },
        [] (Point) { return borderColour; },
        3,
        150);
    expectPixels (
        image,
        "body",
        [&] (Point p) {
        return geometry.edgeDistance (p) <= -1.0f - wholePixel && ! geometry.nearArrows (p) && ! geometry.nearText (p)
               && p.getDistanceFrom (geometry.dot) >= 4.5f + 0.99f + 0.6f + wholePixel;
        },
        [] (Point) { return bodyColour; },
        3,
        200);

    // Chevrons: the tips point outwards, the open sides face the middle.
    for (const auto& [ax, direction] : { std::pair { 9.0f, 1.0f }, std::pair { geometry.w - 9.0f, -1.0f } })
    {
        SCOPED_TRACE (ax);
        EXPECT_LE (colourDistance (pixelAt (image, { ax - 1.6f * direction, geometry.cy }), textColour), 90);
        EXPECT_LE (colourDistance (pixelAt (image, { ax + 1.6f * direction, geometry.cy - 4.0f }), textColour), 100);
        EXPECT_LE (colourDistance (pixelAt (image, { ax + 1.6f * direction, geometry.cy + 4.0f }), textColour), 100);
        EXPECT_LE (colourDistance (pixelAt (image, { ax + 1.6f * direction, geometry.cy }), bodyColour), 3);
    }

    const auto ink = boundsOfPixels (image, [&] (Point p, juce::Colour colour) { return ! geometry.nearArrows (p) && inkOf (textColour) (p, colour); });

    if (juce::String (c.name).isEmpty())
    {
        EXPECT_TRUE (ink.isEmpty()) << ink.toString();
        EXPECT_FLOAT_EQ (geometry.dot.x, 126.0f / 2.0f + 2.0f);
    }
    else
    {
        const auto expected = geometry.expectedInk();
        EXPECT_NEAR ((float) ink.getX(), expected.getX(), 1.5f);
        EXPECT_NEAR ((float) ink.getRight(), expected.getRight(), 1.5f);
        EXPECT_NEAR ((float) ink.getY(), expected.getY(), 1.5f);
        EXPECT_NEAR ((float) ink.getBottom(), expected.getBottom(), 1.5f);
    }

    const auto highlight = juce::Rectangle<float> (geometry.dot.x - 2.475f, geometry.cy - 2.7f, 2.25f, 1.575f);

    if (c.unchanged)
    {
        expectPixels (
            image,
            "filled dot",
            [&] (Point p) { return geometry.dotEdgeDistance (p) <= -wholePixel && ! highlight.expanded (wholePixel).contains (p); },
            [] (Point) { return accent; },
            3,
            25);
        // Too small to hold a whole pixel, but it lightens the one it sits on.
        EXPECT_GT (pixelAt (image, highlight.getCentre()).getGreen(), accent.getGreen() + 40);
    }
    else
    {
        expectPixels (
            image,
            "dot outline",
            [&] (Point p) { return std::abs (geometry.dotEdgeDistance (p)) <= 0.2f; },
            [] (Point) { return accent; },
            85, // at least half covered by the 1.2-pixel line
            10);
        expectPixels (
            image,
            "inside the outlined dot",
            [&] (Point p) { return geometry.dotEdgeDistance (p) <= -0.6f - 1.0f; }, // radial, so wider than the normal margin
            [] (Point) { return bodyColour; },
            3,
            5);
    }

    expectPixels (
        image,
        "around the dot",
        [&] (Point p) {
        const auto d = geometry.dotEdgeDistance (p);
        return d >= 0.6f + wholePixel && d <= 3.0f && ! geometry.nearText (p) && geometry.edgeDistance (p) <= -1.0f - wholePixel;
        },
        [] (Point) { return bodyColour; },
        3,
        20);
}

INSTANTIATE_TEST_SUITE_P (NamesAndStates,
                          PresetPillDrawing,
                          ::testing::Values (PillCase { "INIT", true },
                                             PillCase { "INIT", false },
                                             PillCase { "Deep Wub", true }, // drawn as given, not in capitals
                                             PillCase { "Wide Wobble 2", false },
                                             PillCase { " Dub ", true }, // its spaces count in the width
                                             PillCase { "", true },
                                             PillCase { "", false }),
                          [] (const auto& testInfo) { return "case" + std::to_string (testInfo.index); });

// A name wider than the room between the arrows is drawn narrower, in the
// same capitals and height, so that both arrows and the dot stay in sight;
// only past 70 % of its width is it cut, with an ellipsis.
TEST (PresetPill, LongNamesAreDrawnNarrowerThenCut)
{
    const char* const names[] = {
        "WIDE WOBBLE 2",                                    // fits
        "WIDEST WOBBLE 2",                                  // a little narrower
        "A VERY LONG PRESET NAME THAT RUNS PAST BOTH ENDS", // cut
    };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        PresetPill pill;
        pill.setBounds (0, 0, 126, 17);
        pill.presetName = name;
        const auto image = renderComponent (pill, juce::String ("preset-pill-fit-") + juce::File::createLegalFileName (name) + ".png");
        const PillGeometry geometry (126, 17, name);

        // The text's ink: between the arrows, where the narrowed layout puts it.
        const auto ink = boundsOfPixels (image, [&] (Point p, juce::Colour colour) { return ! geometry.nearArrows (p) && inkOf (textColour) (p, colour); });
        const auto expected = geometry.expectedInk();
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_GE (ink.getX(), 18);
        EXPECT_LE ((float) ink.getRight(), geometry.textX + geometry.availableWidth + 1.0f);
        EXPECT_NEAR ((float) ink.getX(), expected.getX(), 1.5f);
        EXPECT_NEAR ((float) ink.getY(), expected.getY(), 1.5f);
        EXPECT_NEAR ((float) ink.getBottom(), expected.getBottom(), 1.5f) << "same height: never re-cased or shrunk";

        if (! geometry.ellipsis)
            EXPECT_NEAR ((float) ink.getRight(), expected.getRight(), 1.5f);
        else
            EXPECT_GT ((float) ink.getRight(), geometry.textX + 0.8f * geometry.availableWidth) << "the cut name fills most of its room";

        // Both chevrons' tips and the filled dot are where they always are.
        for (const auto& [ax, direction] : { std::pair { 9.0f, 1.0f }, std::pair { geometry.w - 9.0f, -1.0f } })
            EXPECT_LE (colourDistance (pixelAt (image, { ax - 1.6f * direction, geometry.cy }), textColour), 90) << ax;

        expectPixels (
            image,
            "dot",
            [&] (Point p) { return geometry.dotEdgeDistance (p) <= -wholePixel && p.y > geometry.cy; },
            [] (Point) { return accent; },
            3,
            8);
        // The right chevron's nearest point: its tips' x less half its stroke.
        EXPECT_LT (geometry.dot.x + 4.5f + 0.99f, geometry.w - 9.0f - 1.6f - 0.8f - 1.0f) << "the dot stays clear of the right arrow";
        EXPECT_EQ (geometry.ellipsis, juce::String (name).length() > 20);
        EXPECT_EQ (geometry.scale<1.0f, juce::String (name).length()> 13);
    }
}

TEST (PresetPill, FitsANameByNarrowingBeforeCutting)
{
    struct Case
    {
        float naturalWidth;
        float scale;
        bool ellipsis;
    };

    // The 126-pixel pill leaves 126 - 2 * 18 - 13 = 77 pixels for the name.
    const Case cases[] = {
        { 0.0f, 1.0f, false },
        { 60.0f, 1.0f, false },
        { 77.0f, 1.0f, false },
        { 88.0f, 77.0f / 88.0f, false },
        { 110.0f, 0.7f, false }, // 77 / 110 is exactly the least scale
        { 140.0f, 0.7f, true },
        { 400.0f, 0.7f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.naturalWidth);
        const auto fit = PresetPill::fitName (126.0f, c.naturalWidth);
        EXPECT_FLOAT_EQ (fit.availableWidth, 77.0f);
        EXPECT_NEAR (fit.scale, c.scale, 1.0e-5f);
        EXPECT_EQ (fit.ellipsis, c.ellipsis);
    }

    EXPECT_FLOAT_EQ (PresetPill::fitName (40.0f, 10.0f).availableWidth, 0.0f) << "no room at all in a tiny pill";
}

// Which callback a press calls, by whole-pixel x and whatever the button.
TEST (PresetPill, RoutesPressesByZone)
{
    enum class Zone
    {
        previous,
        menu,
        next
    };

    struct Case
    {
        int width;
        float x;
        Zone expected;
    };

    const Case cases[] = {
        // The editor's 126-pixel pill: 0..17 previous, 18..108 menu, 109..125 next.
        { 126, 0.0f, Zone::previous },
        { 126, 17.0f, Zone::previous },
        { 126, 17.4f, Zone::previous }, // rounded to whole pixels
        { 126, 18.0f, Zone::menu },
        { 126, 63.0f, Zone::menu },
        { 126, 108.0f, Zone::menu },
        { 126, 108.6f, Zone::next },
        { 126, 109.0f, Zone::next },
        { 126, 125.0f, Zone::next },
        // From 36 pixels down there is no middle zone left.
        { 36, 18.0f, Zone::menu },
        { 36, 19.0f, Zone::next },
        { 35, 17.0f, Zone::previous },
        { 35, 18.0f, Zone::next },
        { 20, 1.0f, Zone::previous },
        { 20, 18.0f, Zone::next },
    };

    const juce::ModifierKeys buttons[] = { juce::ModifierKeys::leftButtonModifier,
                                           juce::ModifierKeys::rightButtonModifier,
                                           juce::ModifierKeys::middleButtonModifier,
                                           juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

    for (const auto& c : cases)
    {
        for (const auto mods : buttons)
        {
            SCOPED_TRACE (::testing::Message() << "width " << c.width << ", x " << c.x << ", mods " << mods.getRawFlags());

            PresetPill pill;
            pill.setBounds (0, 0, c.width, 17);
            int previous = 0, menu = 0, next = 0;
            pill.onPrevious = [&] { ++previous; };
            pill.onShowMenu = [&] { ++menu; };
            pill.onNext = [&] { ++next; };

            pill.mouseDown (mouseEventOn (pill, { c.x, 8.0f }, mods));

            EXPECT_EQ (previous, c.expected == Zone::previous ? 1 : 0);
            EXPECT_EQ (menu, c.expected == Zone::menu ? 1 : 0);
            EXPECT_EQ (next, c.expected == Zone::next ? 1 : 0);
        }
    }
}

// An empty std::function would throw if it were called.
TEST (PresetPill, PressWithoutCallbacksDoesNothing)
{
    PresetPill pill;
    pill.setBounds (0, 0, 126, 17);

    for (const auto x : { 2.0f, 60.0f, 120.0f })
        EXPECT_NO_THROW (pill.mouseDown (mouseEventOn (pill, { x, 8.0f }, juce::ModifierKeys::leftButtonModifier))) << x;
}

TEST (PresetPill, ShowsAPointingHandOnceTheMouseIsOver)
{
    PresetPill pill;
    pill.setBounds (0, 0, 126, 17);
    pill.mouseEnter (mouseEventOn (pill, { 60.0f, 8.0f }, {}));
    EXPECT_TRUE (pill.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}
} // namespace
