#include "EditorTestSupport.h"

#include <cmath>

using namespace brumo::test;

namespace
{
class EditorWindow : public EditorFixture
{
protected:
    void SetUp() override { openEditor(); }
};

int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// The window's background drawn straight from its rules (gradient, three
// light discs, the sprinkles, title and subtitle) at a display scale.
juce::Image backgroundByTheRules (const std::vector<BrumoAudioProcessorEditor::Sprinkle>& sprinkles, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (500 * scale), juce::roundToInt (420 * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    juce::ColourGradient gradient (juce::Colour (0xFFFFC9E3), 0.0f, 0.0f, juce::Colour (0xFFBDF5E2), 0.0f, 420.0f, false);
    gradient.addColour (0.5, juce::Colour (0xFFDCC9FF));
    g.setGradientFill (gradient);
    g.fillAll();

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillEllipse (-60.0f, -60.0f, 220.0f, 220.0f);
    g.fillEllipse (500.0f - 150.0f, 420.0f - 130.0f, 220.0f, 220.0f);
    g.fillEllipse (500.0f - 90.0f, -50.0f, 160.0f, 160.0f);

    for (const auto& sprinkle : sprinkles)
    {
        const auto half = sprinkle.length * 0.5f;
        const auto dx = std::cos (sprinkle.angle) * half;
        const auto dy = std::sin (sprinkle.angle) * half;
        g.setColour (sprinkle.colour);
        g.drawLine (sprinkle.x - dx, sprinkle.y - dy, sprinkle.x + dx, sprinkle.y + dy, 3.0f);
    }

    g.setColour (juce::Colour (0xFF8A1C50));
    g.setFont (juce::FontOptions (22.0f, juce::Font::bold));
    g.drawText ("BRUMO", juce::Rectangle<int> (0, 8, 500, 26), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xFF9C4A78));
    g.setFont (juce::FontOptions (8.0f, juce::Font::bold));
    g.drawText ("WOBBLE MACHINE - KESTRAND", juce::Rectangle<int> (0, 53, 500, 9), juce::Justification::centred, true);
    return image;
}

// The editor painted into an image at a display scale, as a window with
// that scale paints it.
juce::Image paintAtScale (juce::Component& editor, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale), juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
    return image;
}

// Distance from point p to the segment a-b, in pixels.
float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const juce::Line<float> line (a, b);
    juce::Point<float> nearest;
    return line.getDistanceFromPoint (p, nearest);
}
} // namespace

TEST_F (EditorWindow, IsAFixedFiveHundredByFourHundredTwentyWindow)
{
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 420);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFFFFF0F8))
        << "the editor draws with its own look-and-feel";
}

TEST_F (EditorWindow, ControlsAndCaptionsStandWhereTheLayoutPutsThem)
{
    const EditorControls controls (*editor);
    ASSERT_EQ (controls.smallKnobs.size(), 5u);

    struct Case
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    const Case cases[] = {
        // The pill is centred with a truncating division: (500 - 126) / 2 = 187.
        { "pill", &controls.presetPill, { 187, 34, 126, 17 } },
        { "wobble", &controls.wobbleKnob, { 30, 66, 280, 280 } },
        { "rate", &controls.rateBox, { 345, 92, 120, 26 } },
        { "RATE", controls.label ("RATE"), { 340, 76, 130, 14 } },
        { "freeRate", &controls.smallKnob (0), { 360, 128, 90, 90 } },
        { "FREE HZ", controls.label ("FREE HZ"), { 345, 216, 120, 14 } },
        { "bounce", &controls.smallKnob (1), { 360, 240, 90, 90 } },
        { "BOUNCE", controls.label ("BOUNCE"), { 345, 328, 120, 14 } },
        // The bottom row stands 90 pixels apart: x = 55 + 90 i, captions 40 + 90 i.
        { "squish", &controls.smallKnob (2), { 55, 352, 56, 56 } },
        { "SQUISH", controls.label ("SQUISH"), { 40, 404, 86, 14 } },
        { "mix", &controls.smallKnob (3), { 145, 352, 56, 56 } },
        { "MIX", controls.label ("MIX"), { 130, 404, 86, 14 } },
        { "gain", &controls.smallKnob (4), { 235, 352, 56, 56 } },
        { "OUT", controls.label ("OUT"), { 220, 404, 86, 14 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.component, nullptr);
        EXPECT_EQ (editor->getLocalArea (c.component->getParentComponent(), c.component->getBounds()), c.bounds);
        EXPECT_TRUE (c.component->isVisible());
        EXPECT_TRUE (c.component->isEnabled());
    }

    EXPECT_EQ (controls.labels.size(), 6u);

    // The pill's bar is added last, on top of every control; only the
    // read-out, which takes no clicks, and the tooltips, hidden until the
    // mouse rests, stand above it.
    const auto& children = editor->getChildren();
    const auto pillIndex = children.indexOf (&controls.presetBar);
    ASSERT_GE (pillIndex, 0);

    for (int i = pillIndex + 1; i < children.size(); ++i)
    {
        SCOPED_TRACE (i);
        bool takesClicks = true, childrenTakeClicks = true;
        children[i]->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_TRUE (children[i]->isAlwaysOnTop());
        EXPECT_FALSE (takesClicks && children[i]->isVisible());
    }

    for (auto* control : std::initializer_list<juce::Component*> { &controls.wobbleKnob, &controls.rateBox, &controls.smallKnob (0), &controls.smallKnob (4) })
        EXPECT_LT (children.indexOf (control), pillIndex);
}

TEST_F (EditorWindow, CaptionsUseBoldDefaultFontsAndTheLookAndFeelColours)
{
    const EditorControls controls (*editor);

    for (auto* label : controls.labels)
    {
        SCOPED_TRACE (label->getText());
        const auto expectedHeight = label->getText() == "RATE" ? 12.0f : 11.0f;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), expectedHeight);
        EXPECT_TRUE (label->getFont().isBold());
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_FALSE (label->isColourSpecified (juce::Label::textColourId));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFF9C4A78));
    }
}

TEST_F (EditorWindow, RateBoxListsTheRateChoicesInParameterOrder)
{
    const EditorControls controls (*editor);
    auto* rate = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("rate"));
    ASSERT_NE (rate, nullptr);
    ASSERT_EQ (controls.rateBox.getNumItems(), rate->choices.size());

    for (int i = 0; i < rate->choices.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (controls.rateBox.getItemId (i), i + 1);
        EXPECT_EQ (controls.rateBox.getItemText (i), rate->choices[i]);
    }
}

TEST_F (EditorWindow, EveryControlFollowsItsParameterAndTheReverse)
{
    const EditorControls controls (*editor);

    // Plain values inside each range that differ from the defaults and lie on
    // the parameters' steps.
    const std::pair<const char*, float> knobCases[] = {
        { "wobble", 0.25f },
        { "freeRate", 7.5f },
        { "bounce", 0.8f },
        { "squish", 0.1f },
        { "mix", 0.45f },
        { "gain", -6.5f },
    };

    for (const auto& [paramID, value] : knobCases)
    {
        SCOPED_TRACE (paramID);
        auto& knob = controls.knobFor (paramID);

        setPlain (paramID, value);
        EXPECT_NEAR (knob.getValue(), value, 1.0e-4);

        // Back from the control: halfway between the value and the default.
        const auto fromControl = (value + parameter (paramID).convertFrom0to1 (parameter (paramID).getDefaultValue())) * 0.5f;
        knob.setValue (fromControl, juce::sendNotificationSync);
        EXPECT_NEAR (plain (paramID), parameter (paramID).convertFrom0to1 (parameter (paramID).convertTo0to1 (fromControl)), 1.0e-4);
    }

    // The rate box shows choice index i as item i + 1.
    setPlain ("rate", 6.0f);
    EXPECT_EQ (controls.rateBox.getSelectedId(), 7);
    controls.rateBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("rate"), 1.0f);
}

TEST_F (EditorWindow, FreeRateKnobStaysEnabledWhateverTheRate)
{
    const EditorControls controls (*editor);

    for (const float choice : { 0.0f, 3.0f, 7.0f })
    {
        SCOPED_TRACE (choice);
        setPlain ("rate", choice);
        editor->timerCallback();
        EXPECT_TRUE (controls.smallKnob (0).isVisible());
        EXPECT_TRUE (controls.smallKnob (0).isEnabled());
    }
}

TEST_F (EditorWindow, SprinklesFollowTheSeededDrawsAndAreTheSameInEveryEditor)
{
    // Redraw the pattern here, in the documented order of draws.
    const juce::uint32 palette[] = { 0xFFFF2D78, 0xFF9A6BFF, 0xFF3DDBB4, 0xFFFFC63A, 0xFF42C8FF, 0xFFFFFFFF };
    juce::Random random (777);

    const auto& sprinkles = editor->getSprinkles();
    ASSERT_EQ (sprinkles.size(), 90u);

    for (size_t i = 0; i < sprinkles.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto x = random.nextFloat() * 500.0f;
        const auto y = random.nextFloat() * 420.0f;
        const auto angle = random.nextFloat() * juce::MathConstants<float>::pi;
        const auto length = random.nextFloat() * 6.0f + 5.0f;
        const auto colour = juce::Colour (palette[random.nextInt (6)]).withAlpha (random.nextFloat() * 0.35f + 0.3f);

        EXPECT_FLOAT_EQ (sprinkles[i].x, x);
        EXPECT_FLOAT_EQ (sprinkles[i].y, y);
        EXPECT_FLOAT_EQ (sprinkles[i].angle, angle);
        EXPECT_FLOAT_EQ (sprinkles[i].length, length);
        EXPECT_EQ (sprinkles[i].colour, colour);
    }

    // A second editor, on another processor, shows exactly the same.
    BrumoAudioProcessor otherProcessor;
    const BrumoAudioProcessorEditor other (otherProcessor);
    const auto& again = other.getSprinkles();
    ASSERT_EQ (again.size(), sprinkles.size());

    for (size_t i = 0; i < again.size(); ++i)
    {
        EXPECT_EQ (again[i].x, sprinkles[i].x);
        EXPECT_EQ (again[i].y, sprinkles[i].y);
        EXPECT_EQ (again[i].angle, sprinkles[i].angle);
        EXPECT_EQ (again[i].length, sprinkles[i].length);
        EXPECT_EQ (again[i].colour, sprinkles[i].colour);
    }
}

TEST_F (EditorWindow, PaintShowsTheGradientTitleAndSubtitle)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 500);
    ASSERT_EQ (image.getHeight(), 420);

    const auto file = outputFolder().getChildFile ("editor.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

    // The gradient runs from peach-pink at y 0 through lavender at y 210
    // (proportion 0.5) to mint at y 420. Each probe stands clear of the light
    // discs, the controls and every sprinkle (3-pixel strokes, so 3 pixels of
    // margin), so only the gradient is seen there.
    const auto clearOfSprinkles = [this] (juce::Point<float> p) {
        for (const auto& s : editor->getSprinkles())
        {
            const auto half = s.length * 0.5f;
            const juce::Point<float> d (std::cos (s.angle) * half, std::sin (s.angle) * half);
            const juce::Point<float> centre (s.x, s.y);

            if (distanceToSegment (p, centre - d, centre + d) < 3.0f)
                return false;
        }

        return true;
    };

    struct Probe
    {
        int y;
        juce::Colour expected;
        int xFrom, xTo; // a clear stretch of the row to search for a probe
    };

    const juce::Colour top (0xFFFFC9E3), middle (0xFFDCC9FF), mint (0xFFBDF5E2);
    // Row 419 is 1/210 of the way short of mint: within a step of it.
    const Probe probes[] = { { 1, top, 170, 400 }, { 210, middle, 312, 343 }, { 419, mint, 310, 349 } };

    for (const auto& probe : probes)
    {
        SCOPED_TRACE (probe.y);
        int checked = 0;

        for (int x = probe.xFrom; x <= probe.xTo; ++x)
        {
            if (! clearOfSprinkles ({ (float) x + 0.5f, (float) probe.y + 0.5f }))
                continue;

            EXPECT_LE (channelDistance (image.getPixelAt (x, probe.y), probe.expected), 3) << "x " << x;
            ++checked;
        }

        EXPECT_GT (checked, 5);
    }

    // Title and subtitle: text pixels of their colours, centred on the window.
    const auto textPixels = [&image] (juce::Rectangle<int> area, juce::Colour colour) {
        int count = 0, minX = image.getWidth(), maxX = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (channelDistance (image.getPixelAt (x, y), colour) <= 24)
                {
                    ++count;
                    minX = juce::jmin (minX, x);
                    maxX = juce::jmax (maxX, x);
                }

        return std::make_tuple (count, minX, maxX);
    };

    const auto [titleCount, titleLeft, titleRight] = textPixels ({ 0, 8, 500, 26 }, juce::Colour (0xFF8A1C50));
    EXPECT_GT (titleCount, 40);
    EXPECT_NEAR ((titleLeft + titleRight) / 2, 250, 4);
    EXPECT_GT (titleRight - titleLeft, 40) << "five capitals at 22 pixels";

    const auto [subCount, subLeft, subRight] = textPixels ({ 0, 53, 500, 9 }, juce::Colour (0xFF9C4A78));
    EXPECT_GT (subCount, 40);
    EXPECT_NEAR ((subLeft + subRight) / 2, 250, 4);
    EXPECT_GT (subRight - subLeft, 80) << "a whole line of 8-pixel capitals";
}

// The background is drawn once per display scale and copied from then on:
// at scale 2 the copy has the physical pixels' full detail, the same as the
// background drawn straight at that scale, not an enlarged copy of the scale
// 1 one; and it follows the scale back and forth.
TEST_F (EditorWindow, TheBackgroundKeepsFullDetailAtEveryDisplayScale)
{
    for (const auto scale : { 1.0f, 2.0f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintAtScale (*editor, scale);
        const auto expected = backgroundByTheRules (editor->getSprinkles(), scale);
        if (auto out = outputFolder().getChildFile ("editor-at-scale-" + juce::String (scale, 0) + ".png").createOutputStream())
            juce::PNGImageFormat().writeImageToStream (image, *out);
        ASSERT_EQ (image.getWidth(), expected.getWidth());

        // Wherever no control stands.
        const auto clearOfControls = [&] (int x, int y) {
            for (auto* child : editor->getChildren())
                if (child->isVisible() && child->getBounds().toFloat().expanded (1.0f).contains ((float) x / scale, (float) y / scale))
                    return false;

            return true;
        };

        int checked = 0, mismatches = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (! clearOfControls (x, y))
                    continue;

                ++checked;

                if (channelDistance (image.getPixelAt (x, y), expected.getPixelAt (x, y)) > 1 && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << image.getPixelAt (x, y).toDisplayString (true) << ", expected " << expected.getPixelAt (x, y).toDisplayString (true);
            }
        }

        EXPECT_EQ (mismatches, 0) << "of " << checked;
        EXPECT_GT (checked, (int) (0.4f * (float) (image.getWidth() * image.getHeight())));
    }
}
