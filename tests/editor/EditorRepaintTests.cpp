// The window as the screen shows it, tick after tick: only the areas the
// editor asks to repaint are painted again, as a host's window does, and the
// screen must then be what a whole fresh paint gives, at display scales 1
// and 2, while the value moves or stands, with the LFO running or still, and
// across a change of scale. And it must look as the knob drawn straight from
// its rules, repainted whole, made it look before.

#include "EditorTestSupport.h"
#include "SimulatedHostWindow.h"

using namespace brumo::test;

namespace
{
// Largest difference of the stored (premultiplied) channels of two images.
struct Difference
{
    int largest = 0;
    int pixels = 0; // that differ at all
    juce::Point<int> where;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = *reinterpret_cast<const juce::PixelARGB*> (da.getPixelPointer (x, y));
            const auto pb = *reinterpret_cast<const juce::PixelARGB*> (db.getPixelPointer (x, y));
            const auto distance = juce::jmax (std::abs ((int) pa.getRed() - (int) pb.getRed()),
                                              std::abs ((int) pa.getGreen() - (int) pb.getGreen()),
                                              std::abs ((int) pa.getBlue() - (int) pb.getBlue()),
                                              std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()));

            if (distance > 0)
                ++d.pixels;

            if (distance > d.largest)
            {
                d.largest = distance;
                d.where = { x, y };
            }
        }
    }

    return d;
}

class EditorRepaint : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        window = std::make_unique<SimulatedHostWindow> (*editor);
    }

    void TearDown() override { window.reset(); }

    BrumoBlobKnob& knob() { return onlyChildOfType<BrumoBlobKnob> (*editor); }

    std::unique_ptr<SimulatedHostWindow> window;
};

struct Scenario
{
    const char* what;
    float wobble;              // where the knob's value starts (the spring is let settle)
    bool lfoRuns;              // the LFO value the engine publishes moves each tick
    int valueJumpAt;           // the tick at which the host moves the value, or -1
    std::vector<float> scales; // the display scale, changed every 40 ticks
};
} // namespace

TEST_F (EditorRepaint, TheScreenAfterEachTickIsWhatAWholePaintGives)
{
    const Scenario scenarios[] = {
        { "idle, default value", 0.6f, false, -1, { 1.0f } },
        { "audio running", 0.6f, true, -1, { 1.0f } },
        { "full wobble, outline scaled to fit", 1.0f, true, -1, { 1.0f } },
        { "the host moves the value", 0.2f, true, 15, { 1.0f } },
        { "at display scale 2", 0.8f, true, 20, { 2.0f } },
        { "the display scale changes", 0.6f, true, 50, { 1.0f, 2.0f, 1.0f } },
    };

    // The same frames drawn whole, straight from the rules, each time: a
    // pixel the knob failed to redraw shows there as a difference of more
    // than a step (the rounding of a transform's last bit may give one).
    BrumoAudioProcessor otherProcessor;
    BrumoAudioProcessorEditor otherEditor (otherProcessor);
    auto& otherKnob = onlyChildOfType<BrumoBlobKnob> (otherEditor);
    PreviousSchemeKnob previous (otherKnob);
    SimulatedHostWindow drawnWhole (otherEditor);
    int comparedWithTheRules = 0;

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.what);
        setPlain ("wobble", s.wobble);
        processor.displayRateHz = 3.0f;

        // Let the spring settle on the value, unpainted.
        for (int i = 0; i < 60; ++i)
            editor->timerCallback();

        int repaintedPixels = 0, wholePixels = 0, checks = 0;

        for (size_t period = 0; period < s.scales.size(); ++period)
        {
            const auto scale = s.scales[period];

            // A new scale repaints the whole window, as a host's does.
            auto screen = window->createScreen (scale);
            window->askForWholeRepaint();
            window->paintGatheredRegion (screen, scale);

            for (int tick = 0; tick < 40; ++tick)
            {
                const auto absoluteTick = (int) period * 40 + tick;

                if (s.lfoRuns)
                    processor.displayLfoValue = std::sin (0.37f * (float) absoluteTick);

                if (absoluteTick == s.valueJumpAt)
                    setPlain ("wobble", 1.0f - s.wobble);

                editor->timerCallback();
                repaintedPixels += window->paintGatheredRegion (screen, scale);
                wholePixels += screen.getWidth() * screen.getHeight();

                const auto difference = compare (screen, window->paintWhole (scale));
                ++checks;
                ASSERT_EQ (difference.largest, 0) << "tick " << absoluteTick << ", scale " << scale << ": " << difference.pixels
                                                  << " pixels stale, the worst at " << difference.where.toString();

                // Where the blob fits, the rules drew it without a limit.
                const auto w = (float) knob().getWidth();

                if (BlobOutline::make (w, w, knob().displayValue, knob().modulation, knob().phase).scale >= 1.0f)
                {
                    otherKnob.phase = knob().phase;
                    otherKnob.modulation = knob().modulation;
                    otherKnob.displayValue = knob().displayValue;
                    // The knob only: the rest shows the other editor's own state.
                    const auto knobOnScreen = (knob().getBounds().toFloat() * scale).getSmallestIntegerContainer();
                    const auto fromTheRules = compare (screen.getClippedImage (knobOnScreen), drawnWhole.paintWhole (scale).getClippedImage (knobOnScreen));
                    ASSERT_LE (fromTheRules.largest, 1) << "tick " << absoluteTick << ", scale " << scale << ": " << fromTheRules.pixels
                                                        << " pixels differ from the rules, the worst at " << fromTheRules.where.toString();
                    ++comparedWithTheRules;
                }
            }
        }

        EXPECT_EQ (checks, 40 * (int) s.scales.size());

        // While the value stands, each tick repaints the knob, not the window.
        const auto knobShare = (float) (knob().getWidth() * knob().getHeight()) / (float) (editor->getWidth() * editor->getHeight());
        EXPECT_TRUE (s.valueJumpAt >= 0 || (float) repaintedPixels <= knobShare * (float) wholePixels) << repaintedPixels << " of " << wholePixels;
    }

    EXPECT_GT (comparedWithTheRules, 150);
}

// The whole window, frame by frame, against the knob as it was drawn before
// (whole, straight from its rules) in the same editor: the same within one
// step per channel, at several values, phases and both display scales.
TEST_F (EditorRepaint, FramesLookAsTheyDidBefore)
{
    SimulatedHostWindow& current = *window;
    BrumoAudioProcessor otherProcessor;
    BrumoAudioProcessorEditor otherEditor (otherProcessor);
    PreviousSchemeKnob previous (onlyChildOfType<BrumoBlobKnob> (otherEditor));
    SimulatedHostWindow before (otherEditor);

    int compared = 0;

    for (const auto scale : { 1.0f, 2.0f })
    {
        for (const auto value : { 0.0f, 0.35f, 0.6f, 0.9f })
        {
            for (const auto modulation : { -0.8f, 0.0f, 0.5f })
            {
                SCOPED_TRACE (::testing::Message() << "scale " << scale << ", value " << value << ", modulation " << modulation);

                for (auto* e : { editor.get(), &otherEditor })
                {
                    auto& k = onlyChildOfType<BrumoBlobKnob> (*e);
                    k.displayValue = value;
                    k.modulation = modulation;
                }

                for (const auto phase : { 0.4f, 2.9f, 5.3f })
                {
                    // Only frames that fit the knob: there the old drawing
                    // needed no limit.
                    const auto w = (float) knob().getWidth();
                    if (BlobOutline::make (w, w, value, modulation, phase).scale < 1.0f)
                        continue;

                    knob().phase = phase;
                    onlyChildOfType<BrumoBlobKnob> (otherEditor).phase = phase;

                    const auto difference = compare (current.paintWhole (scale), before.paintWhole (scale));
                    EXPECT_LE (difference.largest, 0) << "phase " << phase << ", " << difference.pixels << " pixels differ, by up to " << difference.largest << " at " << difference.where.toString();
                    ++compared;
                }
            }
        }
    }

    EXPECT_GT (compared, 40);
}
