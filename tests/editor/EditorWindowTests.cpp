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
        EXPECT_EQ (c.component->getBounds(), c.bounds);
        EXPECT_TRUE (c.component->isVisible());
        EXPECT_TRUE (c.component->isEnabled());
    }

    EXPECT_EQ (controls.labels.size(), 6u);
    EXPECT_EQ (editor->getChildren().getLast(), &controls.presetPill) << "the pill is the last child, on top";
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
