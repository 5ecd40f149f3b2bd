#include "BlobGeometry.h"
#include "BlobReference.h"
#include "WidgetProbes.h"
#include "look/BrumoBlobKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace brumo::test;

namespace
{
const juce::Colour accent { 0xFFFF2D78 };
const juce::Colour faceColour { 0xFF5A1030 };
const juce::Colour captionColour { 0xFF8A1C50 };

struct BlobCase
{
    int width, height;
    float value, modulation, phase;
};

void PrintTo (const BlobCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height << ", value " << c.value << ", modulation " << c.modulation << ", phase " << c.phase;
}

class BlobKnobDrawing : public ::testing::TestWithParam<BlobCase>
{
protected:
    BrumoBlobKnob knob;

    juce::Image render (const BlobCase& c)
    {
        knob.setBounds (0, 0, c.width, c.height);
        knob.displayValue = c.value;
        knob.modulation = c.modulation;
        knob.phase = c.phase;

        // The drawing follows displayValue only, never the slider's own value.
        knob.setRange (0.0, 1.0);
        knob.setValue (1.0 - c.value, juce::dontSendNotification);

        return renderComponent (knob,
                                juce::String::formatted ("blob-knob-%dx%d-v%.2f-m%.2f-t%.1f.png", c.width, c.height, c.value, c.modulation, c.phase));
    }
};

// Every layer where it shows alone: the thumb at the value angle, the value
// arc up to it and the track beyond, the body gradient, the two glosses, the
// eyes and the mouth where the squash s = value * modulation puts them, and
// nothing beyond the track and the shadow.
TEST_P (BlobKnobDrawing, DrawsEachLayerWhereItsGeometrySays)
{
    const auto c = GetParam();
    const auto image = render (c);
    const BlobGeometry blob (c.width, c.height, c.value, c.modulation, c.phase);

    expectRingedDot (image, blob.thumb, 4.0f, 7.0f, juce::Colour (0xFFB01358), 20);

    const auto start = 1.25f * pi;
    const auto end = 2.75f * pi;
    const auto capMargin = (3.0f + 1.0f) / (1.35f * blob.radius); // round caps reach 3 pixels past the ends
    const auto onTrack = [&] (Point p) { return blob.trackDistance (p) <= 3.0f - wholePixel && p.getDistanceFrom (blob.thumb) >= 7.0f + wholePixel; };

    expectPixels (
        image,
        "value arc",
        [&] (Point p) { return onTrack (p) && clockAngleWithin (blob.centre, p, start + capMargin, blob.valueAngle - capMargin); },
        [] (Point) { return accent; },
        3,
        c.value > 0.05f ? 50 : 0);

    // Where neither the blob nor its shadow can reach, the track lies on the
    // transparent background.
    const auto shadowReach = blob.greatestReach() + 6.0f;

    if (shadowReach < 1.35f * blob.radius - 3.0f - 1.0f)
        expectPixels (
            image,
            "track",
            [&] (Point p) { return onTrack (p) && clockAngleWithin (blob.centre, p, blob.valueAngle + capMargin, end - capMargin); },
            [] (Point) { return juce::Colour (0x66FFFFFF); },
            3,
            c.value < 0.95f ? 50 : 0);

    const auto inBody = [&] (Point p) { return p.getDistanceFrom (blob.centre) <= blob.leastReach() - 1.25f - 1.0f; };
    const auto clearOfFace = [&] (Point p) { return blob.eyeDistance (p) >= 4.0f + wholePixel && blob.mouthDistance (p) >= 1.5f + 1.0f; };

    expectPixels (
        image,
        "body",
        [&] (Point p) { return inBody (p) && clearOfFace (p) && ! blob.inGloss (p, 1.0f); },
        [&] (Point p) { return blob.bodyAt (p); },
        4,
        5000);
    expectPixels (
        image,
        "gloss",
        [&] (Point p) { return inBody (p) && blob.inGloss (p, -1.0f) && ! blob.inHighlight (p, 1.0f); },
        [&] (Point p) { return over (juce::Colours::white.withAlpha (0.5f), blob.bodyAt (p)); },
        4,
        500);
    expectPixels (
        image,
        "highlight",
        [&] (Point p) { return blob.inHighlight (p, -1.0f); },
        [&] (Point p) { return over (juce::Colours::white.withAlpha (0.85f), over (juce::Colours::white.withAlpha (0.5f), blob.bodyAt (p))); },
        4,
        50);
    expectPixels (
        image,
        "eyes",
        [&] (Point p) { return blob.eyeDistance (p) <= 4.0f - wholePixel; },
        [] (Point) { return faceColour; },
        3,
        2 * 20);
    // A pixel whose centre is this close to the mouth's centre line lies
    // wholly inside its 3-pixel stroke.
    expectPixels (
        image,
        "mouth",
        [&] (Point p) { return blob.mouthDistance (p) <= 1.5f - wholePixel; },
        [] (Point) { return faceColour; },
        3,
        20);

    const auto captionTop = (float) (c.height - juce::jmin (20, c.height));
    expectPixels (
        image,
        "outside the track and the shadow",
        [&] (Point p) {
        const auto d = p.getDistanceFrom (blob.centre);
        return p.y < captionTop && d >= 1.35f * blob.radius + 3.0f + wholePixel && d >= shadowReach + wholePixel
               && p.getDistanceFrom (blob.thumb) >= 7.0f + wholePixel;
        },
        [] (Point) { return juce::Colours::transparentBlack; },
        0,
        100);
}

INSTANTIATE_TEST_SUITE_P (
    ValuesAndPhases,
    BlobKnobDrawing,
    ::testing::Values (BlobCase { 280, 280, 0.0f, 0.0f, 0.0f },
                       BlobCase { 280, 280, 0.0f, 1.0f, 0.7f },  // s = 0: at rest though the modulator moves
                       BlobCase { 280, 280, 1.0f, 0.0f, 2.5f },  // s = 0 at full value
                       BlobCase { 280, 280, 0.5f, 0.6f, 1.0f },  // s = 0.3
                       BlobCase { 280, 280, 1.0f, 1.0f, 4.0f },  // s = 1: wide and flat, face 4 and 3 pixels down
                       BlobCase { 280, 280, 1.0f, -1.0f, 5.5f }, // s = -1: narrow and tall, face up
                       BlobCase { 280, 280, 0.25f, -0.5f, 999.0f },
                       // the smaller side sets the size, centred in the larger
                       BlobCase { 200, 280, 0.5f, 0.3f, 2.2f },
                       BlobCase { 300, 240, 0.75f, -0.4f, 0.3f }),
    [] (const auto& testInfo) { return "case" + std::to_string (testInfo.index); });

// The outline is the 64-edge polygon through the points of its formula: at
// its vertices straight right, below and above the centre, the body ends
// where the formula says, for any squash. The shadow is the outline moved 6
// pixels down, so it shows just below the bottom vertex.
TEST (BrumoBlobKnob, OutlineAndShadowEndWhereTheFormulaSays)
{
    struct Case
    {
        float value, modulation, phase;
    };

    // The last two reach past the bounds unless the outline is scaled down.
    const Case cases[] = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.8f }, { 0.5f, -1.0f, 2.0f }, { 0.3f, 0.5f, 4.4f }, { 1.0f, 1.0f, 1.1f }, { 0.8f, -0.7f, 3.3f } };
    ASSERT_LT (BlobGeometry (280, 280, 1.0f, 1.0f, 1.1f).unlimitedScale, 1.0f);
    ASSERT_LT (BlobGeometry (280, 280, 0.8f, -0.7f, 3.3f).unlimitedScale, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "value " << c.value << ", modulation " << c.modulation << ", phase " << c.phase);

        BrumoBlobKnob knob;
        knob.setBounds (0, 0, 280, 280);
        knob.displayValue = c.value;
        knob.modulation = c.modulation;
        knob.phase = c.phase;
        const auto image = renderComponent (knob, juce::String::formatted ("blob-outline-v%.2f-m%.2f-t%.1f.png", c.value, c.modulation, c.phase));
        const BlobGeometry blob (280, 280, c.value, c.modulation, c.phase);

        const auto alphaAt = [&] (Point p) { return (int) pixelAt (image, p).getAlpha(); };
        const auto clearOfTrack = [&] (Point p) { return blob.trackDistance (p) > 3.0f + 1.0f; };
        const Point down { 0.0f, 1.0f };

        const auto right = blob.outlinePoint (0.0f);
        EXPECT_EQ (alphaAt (right - Point (3.0f, 0.0f)), 255);

        if (clearOfTrack (right + Point (3.0f, 0.0f)))
        {
            EXPECT_LE (alphaAt (right + Point (3.0f, 0.0f)), 0x33 + 2); // at most the shadow
        }

        const auto top = blob.outlinePoint (1.5f * pi);
        EXPECT_EQ (alphaAt (top + down * 3.0f), 255);
        EXPECT_TRUE (clearOfTrack (top - down * 3.0f)); // the track has its gap at the bottom only
        EXPECT_EQ (alphaAt (top - down * 3.0f), 0);

        const auto bottom = blob.outlinePoint (0.5f * pi);
        EXPECT_EQ (alphaAt (bottom - down * 3.0f), 255);

        if (bottom.y + 10.0f < 260.0f) // above the caption
        {
            EXPECT_LE (colourDistance (pixelAt (image, bottom + down * 3.0f), juce::Colour (0x33AA2266)), 2);
            EXPECT_EQ (alphaAt (bottom + down * 9.0f), 0);
        }

        // The rim: a darker line on the outline's edge (unless a blob scaled
        // to fit puts its top under the track).
        if (clearOfTrack (top + down * 0.25f))
        {
            const auto rim = pixelAt (image, top + down * 0.25f);
            const auto rimColour = juce::Colour (0xFFC21F66);
            EXPECT_LT (colourDistance (rim.withAlpha (1.0f), rimColour), colourDistance (rim.withAlpha (1.0f), blob.bodyAt (top)));
        }
    }
}

TEST (BrumoBlobKnob, CaptionSitsCentredInTheBottomStrip)
{
    const juce::Point<int> sizes[] = { { 280, 280 }, { 200, 280 }, { 320, 300 } };

    for (const auto size : sizes)
    {
        SCOPED_TRACE (size.toString().toStdString());

        BrumoBlobKnob knob;
        knob.setBounds (0, 0, size.x, size.y);
        const auto image = renderComponent (knob, "blob-caption-" + juce::String (size.x) + "x" + juce::String (size.y) + ".png");

        // Where centred text lands: its layout box centred in the strip.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (juce::FontOptions (15.0f, juce::Font::bold)), "WOBBLE", 0.0f, 0.0f);
        const auto box = glyphs.getBoundingBox (0, -1, false);
        juce::Path ink;
        glyphs.createPath (ink);
        const auto stripTop = (float) size.y - 20.0f;
        const auto expected = ink.getBounds().translated (((float) size.x - box.getWidth()) / 2.0f - box.getX(),
                                                          stripTop + (20.0f - box.getHeight()) / 2.0f - box.getY());

        const auto found = boundsOfPixels (image, [&] (Point p, juce::Colour colour) { return p.y >= stripTop - 10.0f && inkOf (captionColour) (p, colour); });

        ASSERT_FALSE (found.isEmpty());
        EXPECT_GE ((float) found.getY(), stripTop);
        EXPECT_NEAR ((float) found.getX(), expected.getX(), 1.5f);
        EXPECT_NEAR ((float) found.getRight(), expected.getRight(), 1.5f);
        EXPECT_NEAR ((float) found.getY(), expected.getY(), 1.5f);
        EXPECT_NEAR ((float) found.getBottom(), expected.getBottom(), 1.5f);
    }
}

juce::Image renderKnob (int size, float value, float modulation, float phase)
{
    BrumoBlobKnob knob;
    knob.setBounds (0, 0, size, size);
    knob.displayValue = value;
    knob.modulation = modulation;
    knob.phase = phase;

    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    knob.paintEntireComponent (g, true);
    return image;
}

// At full wobble the outline formula reaches about 162 pixels from the
// centre of a 280-pixel knob; nothing of the blob may reach the knob's edge
// pixels in any frame. Only the arcs' outer edge (at 139.08 of 140 pixels)
// grazes them: 8 % of the opaque value arc is about 21 steps of alpha, while
// a blob cut at the edge leaves its shadow's 51 or the body's 255 there.
TEST (BrumoBlobKnob, AtFullWobbleTheBlobStaysInsideTheKnobInEveryFrame)
{
    constexpr int size = 280;
    constexpr int trackGraze = 30; // alpha
    int frames = 0, framesThatNeedTheLimit = 0;

    for (const auto modulation : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        for (int frame = 0; frame < 48; ++frame)
        {
            const auto phase = 0.37f * (float) frame; // the editor's steps are 0.06 to 0.8 radians
            SCOPED_TRACE (::testing::Message() << "modulation " << modulation << ", phase " << phase);
            const auto image = renderKnob (size, 1.0f, modulation, phase);
            ++frames;
            framesThatNeedTheLimit += BlobGeometry (size, size, 1.0f, modulation, phase).unlimitedScale < 1.0f ? 1 : 0;

            int inked = 0;

            for (int i = 0; i < size; ++i)
                for (const auto& [x, y] : { std::pair { i, 0 }, std::pair { i, size - 1 }, std::pair { 0, i }, std::pair { size - 1, i } })
                    inked += image.getPixelAt (x, y).getAlpha() > trackGraze ? 1 : 0;

            EXPECT_EQ (inked, 0) << "blob pixels on the knob's edge";
        }
    }

    // The fault shows in a good share of these frames without the limit.
    EXPECT_GT (framesThatNeedTheLimit, frames / 5);
}

// The limit changes nothing where the blob fits: such frames are the same,
// pixel for pixel, as the knob drawn straight from its rules, also with the
// parts the knob keeps from one paint to the next (the body's gradient, the
// track, value arc and thumb).
TEST (BrumoBlobKnob, FramesThatFitAreDrawnExactlyByTheRules)
{
    constexpr int size = 280;
    int compared = 0;

    for (const auto value : { 0.0f, 0.35f, 0.6f, 0.8f, 1.0f })
    {
        for (const auto modulation : { -1.0f, 0.4f, 1.0f })
        {
            for (int frame = 0; frame < 12; ++frame)
            {
                const auto phase = 0.53f * (float) frame;

                // Clear of the boundary, so that float rounding cannot decide.
                if (BlobGeometry (size, size, value, modulation, phase).unlimitedScale < 1.001f)
                    continue;

                SCOPED_TRACE (::testing::Message() << "value " << value << ", modulation " << modulation << ", phase " << phase);
                expectSameStoredPixels (
                    renderKnob (size, value, modulation, phase),
                    renderBlobByTheRules (size, size, value, modulation, phase),
                    "whole frame",
                    [] (Point) { return true; },
                    0,
                    size * size);
                ++compared;
            }
        }
    }

    EXPECT_GT (compared, 60);
}

// A window with the knob where the editor puts it, over a steep gradient, so
// that a pixel composed from the wrong place or left from an earlier frame
// shows. (Opaque, as the editor's background: antialiased edges that a clip
// cuts are not drawn alike in every renderer.) Composed: the knob is given the
// backdrop and composes its frames. Fresh: the window paints the backdrop
// and the knob draws each frame afresh over it.
class KnobInAWindow
{
public:
    explicit KnobInAWindow (bool composed)
    {
        window.setBounds (0, 0, 400, 420);
        knob.setBounds (30, 66, 280, 280);
        window.addAndMakeVisible (knob);

        if (composed)
            knob.setBackdrop ([this] (juce::Graphics& g) {
                g.setOrigin (-knob.getPosition());
                paintBackdrop (g);
            });
    }

    juce::Image paint (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (400.0f * scale), juce::roundToInt (420.0f * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, false);
        return image;
    }

    BrumoBlobKnob knob;

private:
    static void paintBackdrop (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFF0F8), 0.0f, 0.0f, juce::Colour (0xFF102080), 400.0f, 420.0f, false));
        g.fillRect (0, 0, 400, 420);
    }

    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { paintBackdrop (g); }
    } window;
};

// Frame after frame, the composed knob, which redraws only what changed and
// keeps the rest, is the knob drawn afresh, pixel for pixel: while only the
// outline ripples, while the LFO moves, after a jump of the value, at full
// wobble with the outline scaled to fit, and at display scales 1, 1.5 and 2.
TEST (BrumoBlobKnob, ComposedFramesAreTheFreshFramesPixelForPixel)
{
    struct Stretch
    {
        const char* what;
        float value;
        bool lfoRuns;
        int ticks;
    };

    const Stretch stretches[] = { { "only the outline ripples", 0.6f, false, 12 },
                                  { "the LFO moves", 0.6f, true, 12 },
                                  { "after a jump of the value", 0.15f, true, 8 },
                                  { "full wobble", 1.0f, true, 16 },
                                  { "full wobble, the LFO at rest", 1.0f, false, 8 } };

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        KnobInAWindow composed (true), fresh (false);
        float phase = 0.2f;
        int tick = 0, framesThatNeededTheLimit = 0;

        for (const auto& stretch : stretches)
        {
            for (int i = 0; i < stretch.ticks; ++i, ++tick)
            {
                SCOPED_TRACE (::testing::Message() << "scale " << scale << ", " << stretch.what << ", tick " << tick);
                phase += 0.37f;
                const auto modulation = stretch.lfoRuns ? std::sin (0.9f * (float) tick) : 0.8f;

                for (auto* k : { &composed.knob, &fresh.knob })
                {
                    k->phase = phase;
                    k->modulation = modulation;
                    k->displayValue = stretch.value;
                }

                framesThatNeededTheLimit += BlobGeometry (280, 280, stretch.value, modulation, phase).unlimitedScale < 1.0f ? 1 : 0;
                composed.knob.repaintChangedArea();
                const auto image = composed.paint (scale);
                expectSameStoredPixels (
                    image,
                    fresh.paint (scale),
                    "the window",
                    [] (Point) { return true; },
                    0,
                    image.getWidth() * image.getHeight());

                if (::testing::Test::HasFailure())
                    return;
            }
        }

        EXPECT_GT (framesThatNeededTheLimit, 4);
    }
}

// The outline is recomputed from the phase on each paint: the same phase
// draws the same blob, another phase another one.
TEST (BrumoBlobKnob, OutlineFollowsThePhaseOnly)
{
    BrumoBlobKnob knob;
    knob.setBounds (0, 0, 280, 280);
    knob.displayValue = 0.6f;
    knob.modulation = 0.2f;
    knob.phase = 1.0f;

    const auto first = renderComponent (knob, "blob-phase-1.png");
    knob.setValue (knob.getMaximum(), juce::dontSendNotification);
    const auto again = renderComponent (knob, "blob-phase-1-again.png");
    knob.phase = 1.4f;
    const auto later = renderComponent (knob, "blob-phase-1.4.png");

    expectPixels (
        again,
        "same phase",
        [] (Point) { return true; },
        [&] (Point p) { return pixelAt (first, p); },
        0,
        280 * 280);

    int changed = 0;

    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 280; ++x)
            changed += first.getPixelAt (x, y) != later.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changed, 500);
}
} // namespace
