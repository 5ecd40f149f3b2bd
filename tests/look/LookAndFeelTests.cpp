/*
 * Checks the knob drawing and colours of BrumoLookAndFeel. The colour tests compare findColour
 * results with a fixed table and with a plain LookAndFeel_V4. The drawing tests render a slider
 * into an image and compare its pixels with KnobGeometry, which works out the expected places and
 * colours separately from the drawing code. Each pixel check covers a region where one layer shows
 * alone and leaves out a thin band at its edges, where antialiasing mixes colours. A slider needs
 * its look-and-feel and bounds before renderKnob is called, and lets go of the look-and-feel
 * before that object is destroyed.
 */
#include "WidgetProbes.h"
#include "look/BrumoLookAndFeel.h"
#include "look/InitSlider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brumo::test;

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

// Expected for both the value arc and the pointer dot; the same value as the thumb row in the
// table below.
const juce::Colour accent { 0xFFFF2D78 };

TEST (BrumoLookAndFeel, SetsEveryColourOfItsTable)
{
    // The name serves only to tell the rows apart in a failure message, since the ids are bare
    // integers.
    struct Row
    {
        int id;
        juce::uint32 argb;
        const char* name;
    };

    // Values are ARGB with alpha first, so textBoxOutline at 0x00000000 is fully transparent,
    // while the other rows are opaque.
    const Row table[] = {
        { juce::Slider::rotarySliderFillColourId, 0xFFFF5FA2, "rotarySliderFill" },
        { juce::Slider::rotarySliderOutlineColourId, 0xFFFFD7EC, "rotarySliderOutline" },
        { juce::Slider::thumbColourId, 0xFFFF2D78, "thumb" },
        { juce::Slider::textBoxTextColourId, 0xFF8A3A68, "textBoxText" },
        { juce::Slider::textBoxOutlineColourId, 0x00000000, "textBoxOutline" },
        { juce::Label::textColourId, 0xFF9C4A78, "labelText" },
        { juce::ComboBox::backgroundColourId, 0xFFFFE4F2, "comboBackground" },
        { juce::ComboBox::textColourId, 0xFF8A3A68, "comboText" },
        { juce::ComboBox::outlineColourId, 0xFFFF9EC8, "comboOutline" },
        { juce::ComboBox::arrowColourId, 0xFFFF5FA2, "comboArrow" },
        { juce::PopupMenu::backgroundColourId, 0xFFFFF0F8, "menuBackground" },
        { juce::PopupMenu::textColourId, 0xFF8A1C50, "menuText" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFFFF5FA2, "menuHighlightedBackground" },
        { juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFF, "menuHighlightedText" },
        { juce::PopupMenu::headerTextColourId, 0xFF9C4A78, "menuHeaderText" },
        { juce::AlertWindow::backgroundColourId, 0xFFFFF0F8, "alertBackground" },
        { juce::AlertWindow::textColourId, 0xFF8A1C50, "alertText" },
        { juce::AlertWindow::outlineColourId, 0xFFFF9EC8, "alertOutline" },
        { juce::TextEditor::backgroundColourId, 0xFFFFFFFF, "editorBackground" },
        { juce::TextEditor::textColourId, 0xFF8A1C50, "editorText" },
        { juce::TextEditor::highlightedTextColourId, 0xFF8A1C50, "editorHighlightedText" },
        { juce::TextEditor::outlineColourId, 0xFFFF9EC8, "editorOutline" },
        { juce::TextEditor::focusedOutlineColourId, 0xFFFF5FA2, "editorFocusedOutline" },
        { juce::TextButton::buttonColourId, 0xFFFFE4F2, "buttonFace" },
        { juce::TextButton::textColourOffId, 0xFF8A1C50, "buttonText" },
        { juce::TooltipWindow::backgroundColourId, 0xFFFFF0F8, "tooltipBackground" },
        { juce::TooltipWindow::textColourId, 0xFF8A1C50, "tooltipText" },
        { juce::TooltipWindow::outlineColourId, 0xFFFF9EC8, "tooltipOutline" },
    };

    const BrumoLookAndFeel lookAndFeel;

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), row.argb);
    }
}

TEST (BrumoLookAndFeel, LeavesOtherColoursAtTheDarkDefaults)
{
    const BrumoLookAndFeel lookAndFeel;
    // A freshly built framework object is the reference, so the test doesn't depend on which
    // look-and-feel is currently the default.
    const juce::LookAndFeel_V4 framework;

    // None of these ids may also stand in the table of the test above; an id that gains its own
    // colour has to move from here to there.
    const int untouched[] = {
        juce::ResizableWindow::backgroundColourId,
        juce::TextButton::buttonOnColourId,
        juce::TextButton::textColourOnId,
        juce::Slider::backgroundColourId,
        juce::Slider::trackColourId,
        juce::ComboBox::buttonColourId,
        juce::ComboBox::focusedOutlineColourId,
        juce::Label::backgroundColourId,
        juce::TextEditor::highlightColourId,
        juce::ListBox::backgroundColourId,
    };

    for (const auto id : untouched)
    {
        // Traced in hex, the form in which JUCE's headers declare colour ids, so a failing id can
        // be searched for.
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        EXPECT_EQ (lookAndFeel.findColour (id), framework.findColour (id));
    }

    // The framework's defaults are its dark scheme.
    const auto dark = juce::LookAndFeel_V4::getDarkColourScheme();
    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    // The loop only shows that both objects agree. These two lines tie the shared values to the
    // dark scheme itself.
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), dark.getUIColour (UI::windowBackground));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonOnColourId), dark.getUIColour (UI::highlightedFill));
}

TEST (BrumoLookAndFeel, IsNeverMadeTheDefault)
{
    // Must be taken before the construction below. Addresses are compared, so even a default with
    // identical colours would count as a change.
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    const BrumoLookAndFeel lookAndFeel;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}

// The small knob's geometry, worked out here from its definition: the area
// inset by 4 pixels, a body circle of the smaller side, arcs at 0.86 of its
// radius, the pointer at 0.6.
struct KnobGeometry
{
    // Example: a 90 x 56 area at the origin leaves 82 x 48 inside the inset, so the radius is 24
    // and the centre (45, 28). A side under 8 pixels is clamped to 0 rather than going negative,
    // which puts the centre 4 pixels from that side's start. Angles are in radians, clockwise from
    // 12 o'clock; proportion 0.25 of the span 1.2 pi to 2.8 pi gives 1.6 pi.
    KnobGeometry (juce::Rectangle<int> area, float proportion, float start, float end)
        : innerWidth (juce::jmax ((float) area.getWidth() - 8.0f, 0.0f))
        , innerHeight (juce::jmax ((float) area.getHeight() - 8.0f, 0.0f))
        , radius (juce::jmin (innerWidth, innerHeight) / 2.0f)
        , centre ((float) area.getX() + 4.0f + innerWidth / 2.0f, (float) area.getY() + 4.0f + innerHeight / 2.0f)
        , startAngle (start)
        , endAngle (end)
        , valueAngle (start + proportion * (end - start))
        , pointer (clockPoint (centre, 0.6f * radius, valueAngle))
    {
    }

    // The light end lies up and left of the centre, the darker end down and right. They are 0.9
    // radii apart across and 1.3 down, about 1.58 radii in all, so the shade at a point depends on
    // its distance from the light end, not from the knob's centre.
    juce::Colour bodyAt (Point p) const
    {
        return radialGradientAt (p,
                                 centre + Point (-0.4f * radius, -0.6f * radius),
                                 centre + Point (0.5f * radius, 0.7f * radius),
                                 { { 0.0f, juce::Colour (0xFFFFC2E0) }, { 1.0f, juce::Colour (0xFFFF7FB5) } });
    }

    // A positive margin widens the ellipse and a negative one shrinks it. The body check excludes
    // it with 1 and the gloss check enters it with -1, so the pixels along its edge belong to
    // neither.
    bool inGloss (Point p, float margin) const
    {
        return insideEllipse (p, centre.x - 0.55f * radius, centre.y - 0.75f * radius, 0.8f * radius, 0.5f * radius, margin);
    }

    // Distance from the middle line of the arcs' stroke, whichever side p is on. It ignores the
    // angle, so callers that want one arc must also test clockAngleWithin.
    float arcDistance (Point p) const { return std::abs (p.getDistanceFrom (centre) - 0.86f * radius); }

    // Members are initialised in the order declared here, not in that of the constructor's list:
    // radius needs both inner sizes, and pointer needs centre, radius and valueAngle, so it stays
    // last.
    float innerWidth, innerHeight, radius;
    Point centre;
    float startAngle, endAngle, valueAngle;
    Point pointer;
};

juce::Image renderKnob (juce::Slider& slider, float proportion, const juce::String& pngName)
{
    // Going through the slider's own mapping puts the pointer at the same angle whatever the
    // range, so callers that set no range can use this too.
    slider.setValue (slider.proportionOfLengthToValue (proportion), juce::dontSendNotification);
    return renderComponent (slider, pngName);
}

struct KnobCase
{
    int width, height;
    float proportion;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// KnobCase; otherwise failures would show the parameter as raw bytes.
void PrintTo (const KnobCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height << " at " << c.proportion;
}

class SmallKnobDrawing : public ::testing::TestWithParam<KnobCase>
{
protected:
    // Declared before the slider so that it is destroyed after it.
    BrumoLookAndFeel lookAndFeel;
    InitSlider slider;

    void SetUp() override
    {
        // As the editor sets up its small knobs.
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Without a text box the whole bounds go to the rotary drawing, which is what lets the
        // test build its KnobGeometry from getLocalBounds().
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&lookAndFeel);
    }

    // Detaches while both objects still exist; JUCE expects no component to be using a
    // look-and-feel when it is destroyed.
    void TearDown() override { slider.setLookAndFeel (nullptr); }
};

// Every layer of the knob where it shows alone: pointer dot and ring at the
// value angle, the value arc from the start to there, the track beyond, the
// body gradient, the gloss, and nothing outside the body.
TEST_P (SmallKnobDrawing, DrawsEachLayerWhereItsGeometrySays)
{
    const auto param = GetParam();
    slider.setBounds (0, 0, param.width, param.height);

    const auto image = renderKnob (slider,
                                   param.proportion,
                                   juce::String::formatted ("small-knob-%dx%d-%.2f.png", param.width, param.height, param.proportion));

    // The framework's default rotary span, which the editor keeps.
    const auto& rotary = slider.getRotaryParameters();
    // Asserted rather than expected, because every region below is laid out from these two angles.
    // They are 216 and 504 degrees, a sweep of 288 degrees with the gap at the bottom.
    ASSERT_FLOAT_EQ (rotary.startAngleRadians, 1.2f * pi);
    ASSERT_FLOAT_EQ (rotary.endAngleRadians, 2.8f * pi);

    const KnobGeometry knob (slider.getLocalBounds(), param.proportion, 1.2f * pi, 2.8f * pi);
    expectRingedDot (image, knob.pointer, 3.0f, 5.0f, accent, 4);

    // The ringed dot reaches 5 pixels from its centre and can cover part of the arcs. At radius 24
    // it reaches 14.4 + 5 = 19.4 pixels out, while the arcs' inner edge is at 20.64 - 1.75 =
    // 18.89.
    const auto awayFromPointer = [&] (Point p) { return p.getDistanceFrom (knob.pointer) >= 5.0f + wholePixel; };

    // The round caps reach 1.75 pixels past each arc's ends.
    const auto capMargin = (1.75f + 1.0f) / (0.86f * knob.radius);
    // The stroke is 3.5 pixels wide, 1.75 to each side of its middle line; only pixels wholly
    // within it count.
    const auto onArcBand = [&] (Point p) { return knob.arcDistance (p) <= 1.75f - wholePixel && awayFromPointer (p); };
    // capMargin is a length divided by the arc's radius, hence an angle: 2.75 / 20.64, about 0.13
    // radians, at radius 24. An arc shorter than two margins has no pixels clear of its caps, so
    // the checks below then ask for none. That happens to the value arc at proportion 0 and to the
    // track at 1.
    const auto sweep = knob.valueAngle - knob.startAngle;

    expectPixels (
        image,
        "value arc",
        [&] (Point p) { return onArcBand (p) && clockAngleWithin (knob.centre, p, knob.startAngle + capMargin, knob.valueAngle - capMargin); },
        [] (Point) { return accent; },
        3,
        sweep > 2.0f * capMargin ? 10 : 0);

    // White at alpha 0x55, one third opaque, so the body gradient shows through and the expected
    // colour differs from pixel to pixel.
    const auto trackColour = juce::Colour (0x55FFFFFF);
    expectPixels (
        image,
        "track",
        [&] (Point p) { return onArcBand (p) && clockAngleWithin (knob.centre, p, knob.valueAngle + capMargin, knob.endAngle - capMargin); },
        [&] (Point p) { return over (trackColour, knob.bodyAt (p)); },
        4,
        knob.endAngle - knob.valueAngle > 2.0f * capMargin ? 10 : 0);

    // Leaves out the full circle at the arcs' radius, including the gap at the bottom where no arc
    // runs.
    const auto clearOfArcs = [&] (Point p) { return knob.arcDistance (p) >= 1.75f + wholePixel && awayFromPointer (p); };
    const auto inBody = [&] (Point p) { return p.getDistanceFrom (knob.centre) <= knob.radius - wholePixel; };

    expectPixels (
        image,
        "body",
        [&] (Point p) { return inBody (p) && clearOfArcs (p) && ! knob.inGloss (p, 1.0f); },
        [&] (Point p) { return knob.bodyAt (p); },
        4,
        200);
    // Needs no inBody test, since the ellipse reaches only about 0.8 of the radius from the
    // centre. At the smaller sizes it can still touch the arcs, hence clearOfArcs.
    expectPixels (
        image,
        "gloss",
        [&] (Point p) { return clearOfArcs (p) && knob.inGloss (p, -1.0f); },
        [&] (Point p) { return over (juce::Colours::white.withAlpha (0.45f), knob.bodyAt (p)); },
        4,
        50);
    expectPixels (
        image,
        "outside the body",
        [&] (Point p) { return p.getDistanceFrom (knob.centre) >= knob.radius + wholePixel; },
        [] (Point) { return juce::Colours::transparentBlack; },
        0,
        100);
}

INSTANTIATE_TEST_SUITE_P (EditorSizes,
                          SmallKnobDrawing,
                          ::testing::Values (KnobCase { 90, 90, 0.0f },
                                             KnobCase { 90, 90, 0.5f },
                                             KnobCase { 90, 90, 1.0f },
                                             KnobCase { 56, 56, 0.0f },
                                             KnobCase { 56, 56, 0.37f },
                                             KnobCase { 56, 56, 1.0f },
                                             // a circle of the smaller side, centred in the larger one
                                             KnobCase { 90, 56, 0.25f },
                                             KnobCase { 50, 80, 0.75f }),
                          [] (const auto& testInfo) {
    // GoogleTest allows only letters, digits and underscores in these names, so the proportion
    // becomes a whole percentage: 0.37 at 56 pixels gives 56x56_at_37. Two cases that round to the
    // same name would clash.
    const auto& c = testInfo.param;
    return std::to_string (c.width) + "x" + std::to_string (c.height) + "_at_"
           + std::to_string (juce::roundToInt (c.proportion * 100.0f));
});

// In the editor: R = 41 at 90 pixels, R = 24 at 56, so the track lies at
// 35.26 and 20.64 pixels from the centre. The pointer sits at 0.6 R: at value
// 0.5 (angle 2 pi, 12 o'clock) straight above the centre.
TEST (BrumoLookAndFeel, PlacesThePointerAtTwelveOClockForHalfValue)
{
    struct Case
    {
        int size;
        float radius;
    };

    for (const auto c : { Case { 90, 41.0f }, Case { 56, 24.0f } })
    {
        SCOPED_TRACE (c.size);
        const KnobGeometry knob ({ 0, 0, c.size, c.size }, 0.5f, 1.2f * pi, 2.8f * pi);
        EXPECT_FLOAT_EQ (knob.radius, c.radius);
        // A small tolerance is needed because the sine of a float 2 pi is not exactly 0. The
        // pointer's y comes to 45 - 24.6 = 20.4 at 90 pixels and 28 - 14.4 = 13.6 at 56.
        EXPECT_NEAR (knob.pointer.x, (float) c.size / 2.0f, 1.0e-4f);
        EXPECT_NEAR (knob.pointer.y, (float) c.size / 2.0f - 0.6f * c.radius, 1.0e-4f);

        BrumoLookAndFeel lookAndFeel;
        InitSlider slider;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setBounds (0, 0, c.size, c.size);
        const auto image = renderKnob (slider, 0.5f, "small-knob-half-" + juce::String (c.size) + ".png");
        slider.setLookAndFeel (nullptr);

        EXPECT_LE (colourDistance (pixelAt (image, knob.pointer), accent), 3);
        // Where a swapped sin and cos would have put it (3 o'clock).
        EXPECT_GT (colourDistance (pixelAt (image, knob.centre + Point (0.6f * c.radius, 0.0f)), accent), 40);
    }
}

// At 8 pixels or less on a side the body, gloss and arcs vanish and only the
// two pointer circles show, centred in the area (drawn here at an offset, in
// a larger image, so the circles are not clipped).
TEST (BrumoLookAndFeel, TinyKnobShowsOnlyThePointerCircles)
{
    // Each area has at least one side of 8 pixels or less, which makes the radius 0. The pointer
    // centres come to (24, 24), (24, 30) and (42, 24), all more than 5 pixels from the image's
    // edges.
    const juce::Rectangle<int> areas[] = { { 20, 20, 8, 8 }, { 20, 10, 8, 40 }, { 12, 20, 60, 5 } };

    for (const auto area : areas)
    {
        SCOPED_TRACE (area.toString().toStdString());
        BrumoLookAndFeel lookAndFeel;
        // Only fills the parameter of drawRotarySlider; it is never laid out or painted itself.
        juce::Slider slider;
        // Cleared on creation, so that undrawn pixels are exactly transparent, as the last check
        // with its tolerance of 0 requires.
        juce::Image image (juce::Image::ARGB, 80, 64, true, juce::SoftwareImageType());

        {
            // The inner scope ends the drawing context before the image is written and read.
            juce::Graphics g (image);
            lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0.7f, 1.2f * pi, 2.8f * pi, slider);
        }

        writePng (image, "small-knob-tiny-" + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + ".png");

        const KnobGeometry knob (area, 0.7f, 1.2f * pi, 2.8f * pi);
        // With a radius of 0 the pointer falls on the centre whatever the value angle, so the 0.7
        // has no effect on the picture.
        ASSERT_EQ (knob.radius, 0.0f);
        EXPECT_EQ (knob.pointer, knob.centre);
        expectRingedDot (image, knob.pointer, 3.0f, 5.0f, accent, 4);
        expectPixels (
            image,
            "nothing beyond the pointer",
            [&] (Point p) { return p.getDistanceFrom (knob.centre) >= 5.0f + wholePixel; },
            [] (Point) { return juce::Colours::transparentBlack; },
            0,
            1000);
    }
}

TEST (BrumoLookAndFeel, RotaryDrawingIgnoresTheSlidersColoursAndState)
{
    BrumoLookAndFeel lookAndFeel;
    InitSlider slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setBounds (0, 0, 90, 90);

    // Has to be rendered before the colours and the enabled state change, as it is the reference
    // for the comparison.
    const auto plain = renderKnob (slider, 0.3f, "small-knob-plain.png");

    // Colours set on the component take precedence over those of the look-and-feel, so drawing
    // code that looked any of these up would turn green.
    for (const auto id : { juce::Slider::rotarySliderFillColourId,
                           juce::Slider::rotarySliderOutlineColourId,
                           juce::Slider::thumbColourId,
                           juce::Slider::backgroundColourId,
                           juce::Slider::trackColourId })
        slider.setColour (id, juce::Colours::limegreen);

    slider.setEnabled (false);
    // Same value and size as the first picture, so a difference can come only from the colours or
    // the disabled state.
    const auto restyled = renderKnob (slider, 0.3f, "small-knob-restyled.png");
    slider.setLookAndFeel (nullptr);

    // Takes in the whole image, all 8100 pixels, with no tolerance.
    expectPixels (
        restyled,
        "restyled and disabled knob",
        [] (Point) { return true; },
        [&] (Point p) { return pixelAt (plain, p); },
        0,
        90 * 90);
    // The comparison means something only if the knob drew anything.
    EXPECT_EQ (pixelAt (plain, { 45.0f, 45.0f }).getAlpha(), 255);
}
} // namespace
