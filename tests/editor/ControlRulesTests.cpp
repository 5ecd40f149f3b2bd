// What the editor says about its controls, and where the read-out goes, as
// plain functions without a window.

#include "editor/ControlRules.h"
#include "editor/ReadoutTracker.h"
#include "look/InitSlider.h"
#include "processor/BrumoAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (ControlRules, ListsTheSevenControlsInReadingOrder)
{
    std::vector<std::string> ids, captions;

    for (const auto& c : ControlRules::controls())
    {
        ids.emplace_back (c.paramID);
        captions.emplace_back (c.caption);
    }

    EXPECT_EQ (ids, (std::vector<std::string> { "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" }));
    EXPECT_EQ (captions, (std::vector<std::string> { "WOBBLE", "RATE", "FREE HZ", "BOUNCE", "SQUISH", "MIX", "OUT" }));
}

// Nothing may be thrown while the window is being built (a host would meet
// it): a parameter without rules has no entry, and a control watched for
// one shows no read-out, while the others still do.
TEST (ControlRules, AParameterWithoutRulesHasNoEntryAndNoReadout)
{
    EXPECT_EQ (ControlRules::controlFor ("noSuchParameter"), nullptr);
    ASSERT_NE (ControlRules::controlFor ("mix"), nullptr);
    EXPECT_STREQ (ControlRules::controlFor ("mix")->caption, "MIX");

    BrumoAudioProcessor processor;
    juce::Component window;
    window.setBounds (0, 0, 500, 420);
    InitSlider unknown, mix;
    unknown.setBounds (55, 352, 56, 56);
    mix.setBounds (145, 352, 56, 56);
    window.addAndMakeVisible (unknown);
    window.addAndMakeVisible (mix);

    ReadoutTracker tracker (window, processor.apvts);
    EXPECT_NO_THROW (tracker.watch (unknown, "noSuchParameter"));
    tracker.watch (mix, "mix");

    ASSERT_TRUE (unknown.onStep);
    unknown.onStep();
    EXPECT_FALSE (tracker.getReadout().isVisible());

    mix.onStep();
    EXPECT_TRUE (tracker.getReadout().isVisible());
    EXPECT_EQ (tracker.getReadout().getName(), "Mix");
}

TEST (ControlRules, ReadoutValuesReadAsAMusicianExpects)
{
    struct Case
    {
        const char* paramID;
        float plain;
        const char* hostText;
        const char* expected;
    };

    const Case cases[] = {
        { "wobble", 0.6f, "0.6000", "60.0%" },
        { "wobble", 0.6013f, "0.6013", "60.1%" }, // a fine step shows
        { "bounce", 0.0f, "0.0000", "0.0%" },
        { "squish", 0.4f, "0.4000", "40.0%" },
        { "mix", 1.0f, "1.0000", "100.0%" },
        { "freeRate", 3.07f, "3.07", "3.07 Hz" },
        { "gain", -6.5f, "-6.5", "-6.5 dB" },
        { "gain", 12.0f, "12.0", "12.0 dB" },
        { "rate", 7.0f, "Free", "Free" },
        { "rate", 5.0f, "1/8T", "1/8T" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.paramID << " " << c.plain);
        const auto* control = ControlRules::controlFor (c.paramID);
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (ControlRules::readoutValue (*control, c.plain, c.hostText), c.expected);
    }
}

TEST (ControlRules, TooltipsSayWhatAControlDoesAndHowToResetIt)
{
    for (const auto& c : ControlRules::controls())
    {
        SCOPED_TRACE (c.paramID);
        const auto tip = ControlRules::tooltip (c);

        EXPECT_TRUE (tip.startsWith (c.what));
        EXPECT_TRUE (tip.contains ("Right-click or ctrl-click: INIT menu."));
        // The rate box has no double-click value and no fine adjustment.
        EXPECT_EQ (tip.contains ("Double-click or alt-click: back to the preset's value."), c.isKnob);
        EXPECT_EQ (tip.contains ("Shift-drag"), c.isKnob);
    }
}

TEST (ControlRules, StepsAreAHundredthAndAThousandthOrHalfAndATenthOfADecibel)
{
    for (const auto& c : ControlRules::controls())
    {
        SCOPED_TRACE (c.paramID);
        const auto isGain = juce::String (c.paramID) == "gain";

        // The output's 36 dB range: half a decibel and a tenth of one.
        EXPECT_DOUBLE_EQ (c.steps.coarse * (isGain ? 36.0 : 1.0), isGain ? 0.5 : 0.01);
        EXPECT_DOUBLE_EQ (c.steps.fine * (isGain ? 36.0 : 1.0), isGain ? 0.1 : 0.001);
    }
}

// The editor's window and pill; the read-out goes above its control where
// there is room, else below, never over the control or the pill, always in
// the window with 2 pixels to spare, 4 pixels from the control.
TEST (ControlRules, TheReadoutGoesBesideItsControl)
{
    const juce::Rectangle<int> window { 0, 0, 500, 420 };
    juce::Array<juce::Rectangle<int>> pill;
    pill.add ({ 187, 34, 126, 17 });

    struct Case
    {
        const char* what;
        juce::Rectangle<int> control;
        int width;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        // Above, centred: x = 405 - 50, y = 128 - 4 - 18.
        { "free rate", { 360, 128, 90, 90 }, 100, { 355, 106, 100, 18 } },
        // Centred above it would meet the pill: aligned with its left side.
        { "wobble", { 30, 66, 280, 280 }, 110, { 30, 44, 110, 18 } },
        { "output", { 235, 352, 56, 56 }, 100, { 213, 330, 100, 18 } },
        // By the window's right edge: aligned with the control's right side.
        { "at the right edge", { 440, 200, 50, 40 }, 100, { 390, 178, 100, 18 } },
        // No room above: below, centred.
        { "at the top", { 20, 5, 100, 30 }, 60, { 40, 39, 60, 18 } },
        // Nowhere clear: above, pushed inside sideways.
        { "filling the window", { 0, 0, 500, 420 }, 100, { 200, -22, 100, 18 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto got = ControlRules::readoutBounds ({ c.width, 18 }, c.control, window, pill);
        EXPECT_EQ (got, c.expected) << got.toString();
    }
}
} // namespace
