#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <limits>

// What the engine does with what a host or a stray value can hand it: rates
// and block sizes no converter has, non-finite input, and non-finite values
// that reach its smoothers past the parameters. It must stay inside its
// buffers (the AddressSanitizer run checks that) and be sound again soon.

namespace
{
using brumo::reference::Settings;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

class EngineSafety : public ::testing::TestWithParam<brumo::wobble::KernelPath>
{
protected:
    void SetUp() override
    {
        if (! brumo::wobble::canRun (GetParam()))
            GTEST_SKIP() << "this CPU cannot run the " << brumo::test::nameOf (GetParam()) << " path";
    }

    const brumo::test::ScopedKernelPath usingPath { GetParam() };
};

void process (BrumoAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

struct Finiteness
{
    bool allFinite = true;
    bool withinLimiter = true; // |v| <= 1.5, the limiter's ceiling
    bool anySignal = false;
};

Finiteness check (const juce::AudioBuffer<float>& buffer)
{
    Finiteness f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto v = buffer.getSample (ch, i);
            f.allFinite = f.allFinite && std::isfinite (v);
            f.withinLimiter = f.withinLimiter && std::abs (v) <= 1.5f;
            f.anySignal = f.anySignal || std::abs (v) > 0.01f;
        }
    }

    return f;
}

// A rate the engine cannot run at leaves it unprepared, as before the first
// prepareToPlay, whatever it was before: the audio passes bit for bit.
TEST_P (EngineSafety, UnusableSampleRatesLeaveTheAudioAlone)
{
    const double rates[] = { 0.0, -1.0, -48000.0, 1.0, 999.0, 1.0e9, (double) nan, (double) inf, -(double) inf };

    for (const auto alreadyPrepared : { false, true })
    {
        for (const auto rate : rates)
        {
            SCOPED_TRACE (juce::String (rate) + (alreadyPrepared ? ", after a usable rate" : ", first"));
            BrumoAudioProcessor processor;

            if (alreadyPrepared)
            {
                processor.prepareToPlay (sampleRate, blockSize);
                juce::AudioBuffer<float> warmUp (2, blockSize);
                brumo::test::fillTestSignal (warmUp, sampleRate);
                process (processor, warmUp);
            }

            processor.prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (2, 3 * blockSize);
            brumo::test::fillTestSignal (buffer, sampleRate, 1000);
            juce::AudioBuffer<float> original;
            original.makeCopyOf (buffer);
            process (processor, buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << "channel " << ch << " sample " << i;

            // And a usable rate afterwards prepares it as ever.
            processor.prepareToPlay (sampleRate, blockSize);
            process (processor, buffer);
            const auto f = check (buffer);
            EXPECT_TRUE (f.allFinite && f.anySignal);
        }
    }
}

// A non-finite value sent to one of the parameters, as a host may send it,
// for a tenth of a second; then the parameter's own value again. From 50 ms after that on, the output is finite, within the
// limiter and carries the signal: nothing lodged in the filters, the delay
// line, the delay time or the phase.
TEST_P (EngineSafety, NonFiniteValuesThatReachTheSmoothersDoNotLodge)
{
    struct Case
    {
        const char* id;
        int rateChoice; // "Free" (7) where the free rate must be in use
    };

    const Case cases[] = { { "wobble", 3 }, { "rate", 3 }, { "freeRate", 7 }, { "bounce", 3 }, { "squish", 3 }, { "mix", 3 }, { "gain", 3 } };
    constexpr int badBlocks = 10;     // 100 ms
    constexpr int recoveryBlocks = 5; // 50 ms
    constexpr int checkedBlocks = 10;

    for (const auto& c : cases)
    {
        for (const auto bad : { nan, inf, -inf })
        {
            SCOPED_TRACE (juce::String (c.id) + " " + juce::String (bad));
            BrumoAudioProcessor processor;
            Settings s;
            s.rate = c.rateChoice;
            s.wobble = 1.0f;
            s.squish = 0.8f;
            brumo::test::applySettings (processor, s);
            processor.prepareToPlay (sampleRate, blockSize);

            auto& parameter = *processor.apvts.getParameter (c.id);
            const auto good = parameter.getValue();
            juce::AudioBuffer<float> buffer (2, blockSize);
            int position = 0;

            const auto nextBlock = [&] {
                brumo::test::fillTestSignal (buffer, sampleRate, position);
                position += blockSize;
                process (processor, buffer);
                return check (buffer);
            };

            parameter.setValue (bad);

            for (int b = 0; b < badBlocks; ++b)
                nextBlock();

            parameter.setValue (good);

            for (int b = 0; b < recoveryBlocks; ++b)
                nextBlock();

            bool anySignal = false;

            for (int b = 0; b < checkedBlocks; ++b)
            {
                const auto f = nextBlock();
                ASSERT_TRUE (f.allFinite) << "block " << b << " after the recovery time";
                ASSERT_TRUE (f.withinLimiter) << "block " << b << " after the recovery time";
                anySignal = anySignal || f.anySignal;
            }

            EXPECT_TRUE (anySignal);
            EXPECT_TRUE (std::isfinite (processor.displayRateHz.load()));
            EXPECT_TRUE (std::isfinite (processor.displayLfoValue.load()));
        }
    }
}

// Whole blocks of non-finite input, at full mix and at part mix: from 50 ms
// of finite input on, the output is finite and carries the signal.
TEST_P (EngineSafety, NonFiniteInputLeavesNoTrace)
{
    for (const auto mix : { 1.0f, 0.5f })
    {
        for (const auto bad : { nan, inf, -inf })
        {
            SCOPED_TRACE (juce::String (bad) + " at mix " + juce::String (mix));
            BrumoAudioProcessor processor;
            Settings s;
            s.mix = mix;
            s.wobble = 1.0f;
            s.squish = 1.0f;
            brumo::test::applySettings (processor, s);
            processor.prepareToPlay (sampleRate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int b = 0; b < 3; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), bad, blockSize);

                process (processor, buffer);
            }

            int position = 0;

            for (int b = 0; b < 15; ++b, position += blockSize)
            {
                brumo::test::fillTestSignal (buffer, sampleRate, position);
                process (processor, buffer);
                const auto f = check (buffer);

                if (b >= 5)
                {
                    ASSERT_TRUE (f.allFinite) << "block " << b;
                    ASSERT_TRUE (f.anySignal) << "block " << b;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths,
                          EngineSafety,
                          ::testing::ValuesIn (brumo::test::kernelPaths),
                          [] (const auto& p) { return std::string (brumo::test::nameOf (p.param)); });
} // namespace
