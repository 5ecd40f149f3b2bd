#include "EditorTestSupport.h"

using namespace brumo::test;

namespace
{
class EditorTimer : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The knob's value at the bottom, so the spring starts at rest.
        setPlain ("wobble", 0.0f);
        openEditor();
    }

    BrumoBlobKnob& knob() { return onlyChildOfType<BrumoBlobKnob> (*editor); }
};
} // namespace

TEST_F (EditorTimer, PhaseGrowsWithTheClampedDisplayRate)
{
    // Per tick the phase grows by (r * 0.5 + 0.8) / 30 * 2 pi * 0.35, with r
    // clamped to 0.05 .. 20: 0.825 / 30 * 2.199115 = 0.060476 at the bottom and
    // 10.8 / 30 * 2.199115 = 0.791681 at the top.
    struct Case
    {
        float rateHz, increment;
    };

    const Case cases[] = { { 0.0f, 0.060476f }, { 0.05f, 0.060476f }, { 2.0f, 0.131947f }, { 20.0f, 0.791681f }, { 40.0f, 0.791681f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateHz);
        processor.displayRateHz = c.rateHz;
        const auto before = knob().phase;
        editor->timerCallback();
        const auto once = knob().phase;
        editor->timerCallback();

        EXPECT_NEAR (once - before, c.increment, 2.0e-5);
        EXPECT_NEAR (knob().phase - once, c.increment, 2.0e-5);
    }
}

TEST_F (EditorTimer, PhaseDropsByExactlyAThousandOncePastIt)
{
    processor.displayRateHz = 20.0f;
    constexpr float increment = 0.791681f; // see PhaseGrowsWithTheClampedDisplayRate

    int drops = 0;

    // 1000 / 0.791681 = 1263.1 ticks to pass 1000.
    for (int tick = 0; tick < 1300; ++tick)
    {
        const auto before = knob().phase;
        editor->timerCallback();
        const auto after = knob().phase;

        ASSERT_LE (after, 1000.0f);

        if (after < before)
        {
            ++drops;
            EXPECT_EQ (tick, 1263);
            EXPECT_NEAR (after, before + increment - 1000.0f, 1.0e-3);
            EXPECT_GT (before + increment, 1000.0f);
        }
    }

    EXPECT_EQ (drops, 1);
}

TEST_F (EditorTimer, SpringCarriesTheDrawnValueAfterAJumpAndHoldsItAtTheTop)
{
    // With target 1 and the spring at rest at 0:
    //   v1 = 0.3,                                 p1 = 0.3
    //   v2 = 0.7 * 0.3 + 0.3 * 0.62 = 0.396,       p2 = 0.696
    //   v3 = 0.304 * 0.3 + 0.396 * 0.62 = 0.33672, p3 = 1.03272
    //   v4 = -0.03272 * 0.3 + 0.33672 * 0.62 = 0.19895, p4 = 1.23167
    //   v5 = -0.23167 * 0.3 + 0.19895 * 0.62 = 0.05385, p5 = 1.28552
    //   v6 = -0.28552 * 0.3 + 0.05385 * 0.62 = -0.05227, p6 = 1.23325
    // The drawn value is p clamped to 0 .. 1.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (knob().displayValue, 0.0f);
    EXPECT_FLOAT_EQ (editor->getSpringPosition(), 0.0f);

    setPlain ("wobble", 1.0f);

    const float springs[] = { 0.3f, 0.696f, 1.03272f, 1.23167f, 1.28552f, 1.23325f };

    for (const auto expected : springs)
    {
        SCOPED_TRACE (expected);
        editor->timerCallback();
        EXPECT_NEAR (editor->getSpringPosition(), expected, 2.0e-5);
        EXPECT_NEAR (knob().displayValue, juce::jmin (expected, 1.0f), 2.0e-5);
    }
}

TEST_F (EditorTimer, SpringSettlesOnTheKnobsProportion)
{
    // wobble runs 0 .. 1 without skew, so its proportion is its value; the
    // damped spring (0.3 stiffness, 0.62 carry-over) settles well inside 200 ticks.
    setPlain ("wobble", 0.4f);

    for (int i = 0; i < 200; ++i)
        editor->timerCallback();

    EXPECT_NEAR (knob().displayValue, 0.4f, 1.0e-4);
}

TEST_F (EditorTimer, ModulationIsClamped)
{
    const std::pair<float, float> cases[] = { { -3.0f, -1.0f }, { -0.25f, -0.25f }, { 0.7f, 0.7f }, { 5.0f, 1.0f } };

    for (const auto& [published, expected] : cases)
    {
        SCOPED_TRACE (published);
        processor.displayLfoValue = published;
        editor->timerCallback();
        EXPECT_FLOAT_EQ (knob().modulation, expected);
    }
}

TEST_F (EditorTimer, PillFollowsPresetChangesWithinOneTick)
{
    EXPECT_EQ (pill().presetName, "INIT");
    EXPECT_FALSE (pill().presetUnchanged) << "wobble was moved from Init's 0.6 before the editor opened";

    ASSERT_TRUE (processor.loadPresetFile (factoryFile ("Wiggle"), true));
    editor->timerCallback();
    EXPECT_EQ (pill().presetName, "WIGGLE");
    EXPECT_TRUE (pill().presetUnchanged);

    // Wiggle keeps bounce at 0.15: away, then back within one tick each.
    setPlain ("bounce", 0.5f);
    editor->timerCallback();
    EXPECT_FALSE (pill().presetUnchanged);

    setPlain ("bounce", 0.15f);
    editor->timerCallback();
    EXPECT_TRUE (pill().presetUnchanged);
    EXPECT_EQ (pill().presetName, "WIGGLE");
}

TEST_F (EditorTimer, PresetDisplayTouchesNothingWhileNothingMoves)
{
    editor->timerCallback();
    auto& wobble = onlyChildOfType<BrumoBlobKnob> (*editor);

    // Marks the display would overwrite if it did not return early.
    pill().presetName = "MARK";
    pill().presetUnchanged = true;
    wobble.setDoubleClickReturnValue (true, 0.123, juce::ModifierKeys::altModifier);

    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (pill().presetName, "MARK");
    EXPECT_TRUE (pill().presetUnchanged);
    EXPECT_DOUBLE_EQ (wobble.getDoubleClickReturnValue(), 0.123);

    // A change of state reaches the pill and the double-click values again.
    setPlain ("wobble", 0.6f); // back to Init's stored value
    editor->timerCallback();
    EXPECT_EQ (pill().presetName, "INIT");
    EXPECT_TRUE (pill().presetUnchanged);
    EXPECT_NEAR (wobble.getDoubleClickReturnValue(), 0.6, 1.0e-6);
}
