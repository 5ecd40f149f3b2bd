/*
 * Drives a whole BrumoAudioProcessor through processBlock and compares its output and its
 * published display values with closed-form formulas, or with the reference model where state has
 * to be checked. The fixture selects one kernel path, connects a play head whose tempo the tests
 * set, and skips paths the CPU cannot run. A typical test applies settings, prepares the
 * processor, processes a buffer in place and then reads the samples or the display atomics. Order
 * matters throughout: settings applied before prepareToPlay hold from the first sample, while a
 * gain changed afterwards ramps.
 */
#include "EngineTestSupport.h"
#include "TestSupport.h"

// Behaviours of the engine that follow from its formulas in closed form, and
// its lifecycle; the sample-for-sample comparison with the reference model is
// in WobbleEngineReferenceTests.cpp.

namespace
{
using brumo::reference::Settings;
using brumo::test::TempoPlayHead;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Index of each "rate" choice.
enum RateChoice
{
    // These values go straight into Settings::rate, so their order must match the parameter's
    // choices. In cycles per beat the expected rates work out as 1/4, 1/2, 1, 2, 4, 3 and 6, and
    // the last choice ignores the tempo.
    whole = 0,
    half,
    quarter,
    eighth,
    sixteenth,
    eighthTriplet,
    sixteenthTriplet,
    freeRate
};

// A processor with a play head, prepared on demand, on the path that the
// test's parameter names.
class WobbleEngineTest : public ::testing::TestWithParam<brumo::wobble::KernelPath>
{
protected:
    WobbleEngineTest() { processor.setPlayHead (&playHead); }
    // playHead is declared after processor and so is destroyed first; clearing the pointer here
    // keeps the processor from holding a dangling one during its own destruction.
    ~WobbleEngineTest() override { processor.setPlayHead (nullptr); }

    void SetUp() override
    {
        // Asking for a path the CPU lacks selects the fastest one instead, so without this skip
        // the test would pass under the name of a path it had not run.
        if (! brumo::wobble::canRun (GetParam()))
            GTEST_SKIP() << "this CPU cannot run the " << brumo::test::nameOf (GetParam()) << " path";
    }

    // Settings go in before prepareToPlay so that smoothed parameters start at their targets.
    // Calling this again mid-test also restarts the LFO, filters and delay line.
    void prepare (const Settings& s, double sampleRate = 48000.0, int blockSize = 512)
    {
        brumo::test::applySettings (processor, s);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // The buffer may be longer than the prepared block size; several tests pass thousands of
    // samples after preparing for 512 and rely on the engine splitting them into chunks.
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Processes one mono block holding the given samples and returns it.
    std::vector<float> processMono (const std::vector<float>& input)
    {
        juce::AudioBuffer<float> buffer (1, (int) input.size());
        std::copy (input.begin(), input.end(), buffer.getWritePointer (0));
        process (buffer);
        // The two pointers form an iterator range, so the samples are copied out before the local
        // buffer goes away.
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    // Declared first, so the path is selected before the processor is built and stays selected
    // until after it is destroyed.
    const brumo::test::ScopedKernelPath usingPath { GetParam() };
    BrumoAudioProcessor processor;
    TempoPlayHead playHead;
};

float limited (float v) { return brumo::reference::WobbleModel::limit (v); }

// Blends a sine with a quartic bump, weighted by bounce. At phase 0.25 the sine is 1 and w is
// -0.5, so the bump is 1 - 2 * 0.0625 = 0.875; with bounce 0.35 the result is 0.65 + 0.30625 =
// 0.95625. At phase 0 the sine gives 0 but the bump gives -1.
float shapeAt (double phase, float bounce)
{
    const auto w = 2.0 * phase - 1.0;
    return (float) ((1.0 - bounce) * std::sin (twoPi * phase) + bounce * (1.0 - 2.0 * std::pow (w, 4.0)));
}

TEST_P (WobbleEngineTest, RateFollowsTempoChoiceAndLimits)
{
    struct Case
    {
        const char* name;
        int rate;
        std::optional<double> bpm;
        double expectedHz;
    };

    // Expected rates are BPM / 60 times the cycles per beat, with the tempo first clamped to
    // 20..400. For 1/8T at 90 that is 1.5 * 3 = 4.5 Hz. Positive infinity counts as a very fast
    // tempo and is clamped, and the two Free cases show that the tempo has no influence there.
    const Case cases[] = {
        { "1/8 at 120", eighth, 120.0, 4.0 },
        { "1/16T at 120", sixteenthTriplet, 120.0, 12.0 },
        { "1/1 at 120", whole, 120.0, 0.5 },
        { "1/8T at 90", eighthTriplet, 90.0, 4.5 },
        { "1/16 at 75", sixteenth, 75.0, 5.0 },
        { "1/2 at 150", half, 150.0, 1.25 },
        { "1/4 at 500 runs at 400", quarter, 500.0, 400.0 / 60.0 },
        { "1/1 at 10 runs at 20", whole, 10.0, 20.0 / 60.0 * 0.25 },
        { "1/2 at a huge tempo runs at 400", half, 1.0e300, 400.0 / 60.0 * 0.5 },
        { "1/4 at infinity runs at 400", quarter, std::numeric_limits<double>::infinity(), 400.0 / 60.0 },
        { "Free at 300 BPM", freeRate, 300.0, 3.5 },
        { "Free at 20 BPM", freeRate, 20.0, 3.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playHead.bpm = c.bpm;

        Settings s;
        s.rate = c.rate;
        s.freeRate = 3.5f;
        // Without bounce the LFO is a pure sine, so its displayed value depends on the phase
        // alone.
        s.bounce = 0.0f;
        prepare (s);

        // 480 samples at 48 kHz from phase 0 leave the LFO at rate / 100 cycles.
        juce::AudioBuffer<float> buffer (2, 480);
        brumo::test::fillTestSignal (buffer, 48000.0);
        process (buffer);

        EXPECT_NEAR (processor.displayRateHz.load(), c.expectedHz, 1.0e-6 * c.expectedHz);
        // Keeps the fractional part of the cycles run. At 4 Hz the phase is 0.04 and the expected
        // value sin (0.08 pi), about 0.249.
        const auto phase = c.expectedHz / 100.0 - std::floor (c.expectedHz / 100.0);
        EXPECT_NEAR (processor.displayLfoValue.load(), shapeAt (phase, 0.0f), 1.0e-5);
    }
}

TEST_P (WobbleEngineTest, UnusableTempoKeepsTheLastKnownOne)
{
    struct Case
    {
        const char* name;
        bool hasPlayHead;
        bool hasPosition;
        std::optional<double> bpm;
    };

    // Each case must be rejected rather than clamped: zero, negative and minus infinity do not
    // become 20 BPM. With a quarter-note rate, a clamp to 20 would show up as 0.333 Hz instead of
    // 1.5 Hz.
    const Case cases[] = {
        { "no play head", false, true, {} },
        { "no position", true, false, {} },
        { "position without tempo", true, true, {} },
        { "zero tempo", true, true, 0.0 },
        { "negative tempo", true, true, -140.0 },
        { "NaN tempo", true, true, std::numeric_limits<double>::quiet_NaN() },
        { "minus infinity", true, true, -std::numeric_limits<double>::infinity() },
    };

    Settings s;
    s.rate = quarter;
    prepare (s);

    juce::AudioBuffer<float> buffer (2, 64);
    playHead.bpm = 90.0;
    process (buffer);
    // Establishes 90 BPM as the held tempo; the cases below mean nothing if this fails, hence the
    // assertion that stops the test.
    ASSERT_FLOAT_EQ (processor.displayRateHz.load(), 1.5f);

    // The processor is not prepared again between cases, so the same held tempo has to survive all
    // of them in turn.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setPlayHead (c.hasPlayHead ? &playHead : nullptr);
        playHead.hasPosition = c.hasPosition;
        playHead.bpm = c.bpm;

        process (buffer);
        EXPECT_FLOAT_EQ (processor.displayRateHz.load(), 1.5f);
    }

    // Until a host reports a tempo, a fresh start runs at 120 BPM.
    processor.setPlayHead (nullptr);
    // Preparing drops the held 90 BPM, so the rate becomes 120 / 60 = 2 Hz rather than staying at
    // 1.5 Hz.
    processor.prepareToPlay (48000.0, 512);
    process (buffer);
    EXPECT_FLOAT_EQ (processor.displayRateHz.load(), 2.0f);
    processor.setPlayHead (&playHead);
}

TEST_P (WobbleEngineTest, FirstChunkStartsAtPhaseZeroAfterEveryPrepare)
{
    for (const auto bounce : { 0.0f, 1.0f, 0.35f })
    {
        SCOPED_TRACE (bounce);
        Settings s;
        s.bounce = bounce;
        prepare (s);

        // One sample at 4 Hz ("1/8" at 120 BPM) moves the phase by 4 / 48000.
        juce::AudioBuffer<float> one (2, 1);
        process (one);
        const auto afterOneSample = shapeAt (4.0 / 48000.0, bounce);
        // The tolerance is tight enough to tell one sample's step from none: at bounce 0 the sine
        // has moved by about 5.2e-4, at bounce 1 the bump by about 1.3e-3.
        EXPECT_NEAR (processor.displayLfoValue.load(), afterOneSample, 1.0e-5);

        // After 3001 samples in total the phase is about 0.25, far from the start for all three
        // shapes, so the restart checked below has something to undo.
        juce::AudioBuffer<float> more (2, 3000);
        process (more);
        EXPECT_GT (std::abs (processor.displayLfoValue.load() - afterOneSample), 0.1f);

        processor.prepareToPlay (48000.0, 512);
        process (one);
        EXPECT_NEAR (processor.displayLfoValue.load(), afterOneSample, 1.0e-5);
    }
}

// A rate whose resting delay, 0.012 * rate, is one float step above 576
// samples: at write index 576 the read position falls a hair below 0 and,
// wrapped, rounds to the delay line's length.
double rateWithDelayJustAboveWholeSamples()
{
    // About 48000.005 Hz. Near 2400, roughly the delay line's length, the float step is 2^-12,
    // four times the 2^-14 shortfall, which is why the wrapped position rounds up to the length
    // itself.
    return (576.0 + std::ldexp (1.0, -14)) / 0.012;
}

// The expected signal has no filter, LFO or channel balance in it, so this also checks that zero
// wobble takes those out of the fully wet path.
TEST_P (WobbleEngineTest, NoWobbleAndFullMixIsSaturatedInputDelayedBy12ms)
{
    struct Case
    {
        double sampleRate;
        float squish;
        float gainDb;
    };

    const Case cases[] = {
        { 44100.0, 0.4f, 0.0f },
        { 48000.0, 0.0f, 0.0f },
        { 48000.0, 1.0f, 12.0f },
        { 96000.0, 1.0f, 6.0f },
        { rateWithDelayJustAboveWholeSamples(), 0.4f, 0.0f },
    };

    // Guards the premise of the last case: if the product rounded to 576 exactly, the wrap at the
    // line's end would go untested.
    ASSERT_EQ ((float) (0.012 * rateWithDelayJustAboveWholeSamples()), 576.0f + std::ldexp (1.0f, -14));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, squish " << c.squish << ", gain " << c.gainDb);
        Settings s;
        s.wobble = 0.0f;
        s.mix = 1.0f;
        s.squish = c.squish;
        s.gainDb = c.gainDb;
        prepare (s, c.sampleRate, 256);

        // 60 ms of signal is longer than the 50 ms delay line, so the write index wraps within the
        // run.
        const auto n = (int) (0.06 * c.sampleRate);
        std::vector<float> input ((size_t) n);
        for (int i = 0; i < n; ++i)
            input[(size_t) i] = (float) (0.8 * std::sin (twoPi * 100.0 * i / c.sampleRate));

        const auto output = processMono (input);

        // Drive runs from 1 at no squish to 3.5 at full squish. The division by its square root
        // below offsets part of the added level.
        const auto drive = 1.0 + 2.5 * c.squish;
        const auto gain = std::pow (10.0, c.gainDb / 20.0);
        const auto saturated = [&] (int i) { return i < 0 ? 0.0 : std::tanh (drive * input[(size_t) i]) / std::sqrt (drive); };
        const auto delay = 0.012 * c.sampleRate;

        // The engine holds its read position in single precision, which puts
        // it up to 1.3e-4 samples off where the delay is not whole; at this
        // signal's steepest slope there (under 0.05 per sample after the
        // gain) that is below 1e-5.
        for (int i = 0; i < n; ++i)
        {
            const auto t = i - delay;
            // Linear interpolation between the two neighbouring samples. At 44.1 kHz the delay is
            // 529.2, so output 600 reads position 70.8: sample 70 plus 0.8 of the step to sample
            // 71. Positions before the start count as silence.
            const auto i0 = (int) std::floor (t);
            const auto f = t - i0;
            const auto delayed = saturated (i0) + (saturated (i0 + 1) - saturated (i0)) * f;
            ASSERT_NEAR (output[(size_t) i], limited ((float) (gain * delayed)), 1.0e-5) << "sample " << i;
        }
    }
}

TEST_P (WobbleEngineTest, NoMixIsGainTimesDryThroughTheLimiter)
{
    // Hand-derived points of the limiter at 0 dB: it leaves 0.9 alone, and
    // 1.5 becomes 0.9 + 0.6 tanh (1) = 0.9 + 0.6 * 0.7615942 = 1.3569565.
    struct Point
    {
        float in, out;
    };

    const Point points[] = { { 0.9f, 0.9f }, { -0.9f, -0.9f }, { 0.5f, 0.5f }, { 1.5f, 1.3569565f }, { -1.5f, -1.3569565f } };

    Settings s;
    s.mix = 0.0f;
    prepare (s);

    std::vector<float> input;
    for (const auto& p : points)
        input.push_back (p.in);

    const auto atUnity = processMono (input);

    for (size_t i = 0; i < std::size (points); ++i)
        EXPECT_NEAR (atUnity[i], points[i].out, 1.0e-6) << "input " << points[i].in;

    // A sweep of inputs at several gains: every output is the limited gain
    // times the input, and nothing goes past 1.5 however loud.
    for (const auto gainDb : { 0.0f, -24.0f, 12.0f })
    {
        SCOPED_TRACE (gainDb);
        s.gainDb = gainDb;
        // Preparing again makes the new gain hold from the first sample; otherwise the sweep would
        // be measured during the 30 ms ramp.
        prepare (s);

        std::vector<float> sweep;
        for (int i = -400; i <= 400; ++i)
            sweep.push_back ((float) i / 100.0f);
        // Must stay second to last, because the final check below finds it by that position. Even
        // at -24 dB it is about 63000, deep in saturation.
        sweep.push_back (1.0e6f);
        sweep.push_back (-1.0e30f);

        const auto output = processMono (sweep);
        const auto gain = std::pow (10.0, gainDb / 20.0);

        for (size_t i = 0; i < sweep.size(); ++i)
        {
            const auto v = gain * sweep[i];
            // The limiter is odd, so it works on the magnitude and puts the sign back. At +12 dB
            // an input of 0.5 becomes 1.99, and 0.9 + 0.6 tanh (1.818) is about 1.469.
            const auto expected = std::abs (v) <= 0.9 ? v : std::copysign (0.9 + 0.6 * std::tanh ((std::abs (v) - 0.9) / 0.6), v);
            EXPECT_NEAR (output[i], expected, 2.0e-6) << "input " << sweep[i];
            // The bound includes 1.5, since tanh rounds to exactly 1 for very large inputs.
            EXPECT_LE (std::abs (output[i]), 1.5f);
        }

        EXPECT_GT (output[output.size() - 2], 1.4999f);
    }
}

TEST_P (WobbleEngineTest, GainChangeRampsTheLinearFactorOver30ms)
{
    Settings s;
    s.mix = 0.0f;
    s.gainDb = -24.0f;
    prepare (s);

    // Changed after prepare, so the engine has to ramp from the old gain to this one.
    s.gainDb = 12.0f;
    brumo::test::applySettings (processor, s);

    constexpr float level = 0.1f;                 // stays below the limiter's knee at +12 dB
    constexpr int rampSamples = 1440;             // floor (0.03 * 48000)
    const std::vector<float> input (2000, level); // several blocks' worth, in chunks of 512
    const auto output = processMono (input);

    const auto from = std::pow (10.0, -24.0 / 20.0);
    const auto to = std::pow (10.0, 12.0 / 20.0);

    // The smoother adds a single-precision step per sample, so it may drift
    // from the exact line by up to half an ulp of 4 (1.2e-7) per step:
    // 1440 * 1.2e-7 = 1.7e-4 on the factor, 1.7e-5 on the output.
    for (int i = 0; i < (int) input.size(); ++i)
    {
        // The first sample already takes one step, so the ramp ends at index 1439. Half-way, at
        // index 719, the factor is the mean of 0.063 and 3.981, about 2.022; a ramp in decibels
        // would give 0.501 there.
        const auto progress = std::min (1.0, (i + 1.0) / rampSamples);
        ASSERT_NEAR (output[(size_t) i], level * (from + (to - from) * progress), 2.0e-5) << "sample " << i;
    }

    EXPECT_FLOAT_EQ (output[rampSamples - 1], (float) (level * to));
    // One step is worth about 2.7e-4 at this level, so a margin of 1e-4 shows that the ramp did
    // not end a sample early.
    EXPECT_LT (output[rampSamples - 2], output[rampSamples - 1] - 1.0e-4f);
}

TEST_P (WobbleEngineTest, MonoOutputIsTheAverageOfBothLimitedChannels)
{
    Settings s;
    s.wobble = 1.0f;
    s.gainDb = 9.0f; // loud enough that the limiter bends some samples
    s.mix = 0.7f;

    juce::AudioBuffer<float> stereo (2, 4000);
    brumo::test::fillTestSignal (stereo, 48000.0);
    // Both stereo channels get the same input as the mono buffer, so differences between them come
    // from the engine alone.
    stereo.copyFrom (1, 0, stereo, 0, 0, stereo.getNumSamples());
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());

    prepare (s);
    process (stereo);
    // Restores the starting state of the stereo run; otherwise the mono run would continue with
    // its phase and delay line.
    prepare (s);
    process (mono);

    float balanceDifference = 0.0f;

    for (int i = 0; i < mono.getNumSamples(); ++i)
    {
        const auto left = stereo.getSample (0, i), right = stereo.getSample (1, i);
        // Averaging has to follow the limiter, which is not linear. For 1.5 and 0.5 the limited
        // average is about 0.928, whereas limiting their average of 1.0 would give about 0.999.
        ASSERT_FLOAT_EQ (mono.getSample (0, i), (left + right) * 0.5f) << "sample " << i;
        balanceDifference = std::max (balanceDifference, std::abs (left - right));
    }

    // The balance really did move the channels apart, so the average means something.
    EXPECT_GT (balanceDifference, 0.05f);
}

TEST_P (WobbleEngineTest, PrepareToPlayRestartsPhaseTempoFiltersAndDelay)
{
    Settings s;
    s.wobble = 1.0f;
    s.squish = 1.0f;
    prepare (s);

    // A tempo other than the default, so a held tempo that survived the restart would show as
    // about 3.23 Hz instead of 4 Hz in the last check.
    playHead.bpm = 97.0;
    // 9000 samples overwrite the 50 ms delay line several times with full-scale noise, so
    // leftovers in it or in the filters would be heard in the next run. The fixed seed makes
    // failures repeatable.
    juce::AudioBuffer<float> loud (2, 9000);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    process (loud);

    // A new start without any tempo from the host.
    processor.setPlayHead (nullptr);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 3000);
    brumo::test::fillTestSignal (buffer, 48000.0);
    juce::AudioBuffer<float> expected;
    // Copied before processing, because the engine writes over its input and the model needs the
    // same dry signal.
    expected.makeCopyOf (buffer);

    process (buffer);
    brumo::reference::WobbleModel model;
    model.prepare (48000.0, brumo::test::heldSettings (processor));
    // The empty tempo matches the missing play head, so a newly built model shows what a processor
    // without any past should give.
    model.process (expected.getWritePointer (0), expected.getWritePointer (1), expected.getNumSamples(), brumo::test::heldSettings (processor), {});

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), expected.getSample (ch, i), 1.0e-5) << "channel " << ch << " sample " << i;

    EXPECT_FLOAT_EQ (processor.displayRateHz.load(), 4.0f);
    processor.setPlayHead (&playHead);
}

TEST_P (WobbleEngineTest, EmptyOrUnpreparedBlocksAreLeftAlone)
{
    struct Case
    {
        const char* name;
        bool prepared;
        int channels, samples;
    };

    const Case cases[] = {
        { "before prepareToPlay, stereo", false, 2, 256 },
        { "before prepareToPlay, mono", false, 1, 3000 },
        { "no samples", true, 2, 0 },
        { "no channels", true, 0, 256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The fixture's processor is left aside so that each case starts from one that has
        // processed nothing, with its display values still at their initial state.
        BrumoAudioProcessor fresh;

        if (c.prepared)
            fresh.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        brumo::test::fillTestSignal (buffer, 48000.0);
        juce::AudioBuffer<float> original;
        original.makeCopyOf (buffer);

        juce::MidiBuffer midi;
        fresh.processBlock (buffer, midi);

        // Exact equality, not a tolerance: the block must come back bit for bit as it went in.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.samples; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

        // No chunk ran, so nothing was published.
        EXPECT_EQ (fresh.displayRateHz.load(), 2.0f);
        EXPECT_EQ (fresh.displayLfoValue.load(), 0.0f);
    }
}

TEST_P (WobbleEngineTest, ChannelsAboveTheSecondAreNotTouched)
{
    prepare (Settings {});

    juce::AudioBuffer<float> buffer (4, 1500);
    brumo::test::fillTestSignal (buffer, 48000.0);
    juce::AudioBuffer<float> original;
    original.makeCopyOf (buffer);
    juce::AudioBuffer<float> expected;
    expected.makeCopyOf (buffer);

    process (buffer);
    brumo::reference::WobbleModel model;
    model.prepare (48000.0, brumo::test::heldSettings (processor));
    // The model gets the play head's tempo, so both LFOs run at the same rate.
    model.process (expected.getWritePointer (0), expected.getWritePointer (1), expected.getNumSamples(), brumo::test::heldSettings (processor), playHead.bpm);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        ASSERT_NEAR (buffer.getSample (0, i), expected.getSample (0, i), 1.0e-5);
        ASSERT_NEAR (buffer.getSample (1, i), expected.getSample (1, i), 1.0e-5);
        // The upper channels are compared exactly with the input, while the first two only have to
        // match the model within rounding.
        ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));
        ASSERT_EQ (buffer.getSample (3, i), original.getSample (3, i));
    }
}

TEST_P (WobbleEngineTest, NonFiniteInputDoesNotSilenceTheEngine)
{
    struct Case
    {
        const char* name;
        float bad;
    };

    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+infinity", std::numeric_limits<float>::infinity() },
        { "-infinity", -std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings s;
        // A partial mix sends the bad samples down both the dry and the delayed path.
        s.mix = 0.8f;
        prepare (s);

        juce::AudioBuffer<float> buffer (2, 512);
        brumo::test::fillTestSignal (buffer, 48000.0);
        // The index's parity picks the channel, so 3 and 101 go to the right and 100 and 400 to
        // the left. Each channel is hit, and 100 and 101 fall next to each other.
        for (const auto i : { 3, 100, 101, 400 })
            buffer.setSample (i % 2, i, c.bad);
        process (buffer);

        // Once the bad samples have left the 50 ms delay line, every output
        // is a real signal again.
        for (int block = 1; block < 10; ++block)
        {
            // The offset continues the signal across blocks. Nine blocks are 4608 samples, well
            // beyond the 2400 that 50 ms takes at 48 kHz.
            brumo::test::fillTestSignal (buffer, 48000.0, block * 512);
            process (buffer);
        }

        // Silence is finite and within the limit, so without this flag an engine that had gone
        // mute would pass.
        bool sawSignal = false;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto v = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (v)) << "channel " << ch << " sample " << i;
                ASSERT_LE (std::abs (v), 1.5f);
                sawSignal = sawSignal || std::abs (v) > 0.05f;
            }
        }

        EXPECT_TRUE (sawSignal);
    }
}

// Runs every test above once per kernel path. The lambda turns the path's name into the test's
// suffix, so names must be unique and valid in a GoogleTest name.
INSTANTIATE_TEST_SUITE_P (Paths,
                          WobbleEngineTest,
                          ::testing::ValuesIn (brumo::test::kernelPaths),
                          [] (const auto& p) { return std::string (brumo::test::nameOf (p.param)); });
} // namespace
