/*
 * Checks the engine's bypass crossfade, first against an expected signal mixed sample by sample
 * from the reference model and the dry input, then across a second prepareToPlay. In the first
 * test the processor, the model and a bypass ramp advance block by block over the same input, so
 * all three must see the same blocks in the same order. The second test settles the bypass,
 * prepares again and looks for the dry input from the very first sample.
 */
#include "EngineTestSupport.h"
#include "TestSupport.h"

// The host's bypass: the engine runs on, and the output crossfades linearly
// between the processed signal (the reference model, which never stops) and
// the dry input over the smoothing time, at both switches.

namespace
{
using brumo::reference::Ramp;
using brumo::reference::Settings;

constexpr float tolerance = 1.0e-5f; // the engine's own, per sample
constexpr double smoothingSeconds = 0.03;

struct BypassCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    int numChannels;
};

// Processed, bypassed, processed again, in blocks; each phase longer than a
// crossfade, so every fade runs to its end.
bool isBypassedAt (double seconds) { return seconds >= 0.1 && seconds < 0.25; }
} // namespace

TEST (Bypass, CrossfadesToTheDryInputAndBackOverTheSmoothingTime)
{
    // Every fade spans several blocks: at 48 kHz it takes 0.03 * 48000 = 1440 samples, nearly
    // three blocks of 512, so the ramp must carry over from block to block.
    const BypassCase cases[] = {
        { "48 kHz stereo, blocks of 512", 48000.0, 512, 2 },
        { "44.1 kHz mono, blocks of 256", 44100.0, 256, 1 },
        { "96 kHz stereo, blocks of 100", 96000.0, 100, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        BrumoAudioProcessor processor;
        brumo::test::applySettings (processor, Settings { 0.9f, 4, 2.0f, 0.5f, 0.8f, 1.0f, 0.0f });
        processor.prepareToPlay (c.sampleRate, c.blockSize);

        brumo::reference::WobbleModel model;
        // Takes the values read back from the parameters, since these snap to their steps and may
        // differ from the ones set above.
        model.prepare (c.sampleRate, brumo::test::heldSettings (processor));

        Ramp bypass;
        bypass.reset ((int) std::floor (smoothingSeconds * c.sampleRate), 0.0f);

        float worstError = 0.0f;
        int fullyBypassed = 0, notTheInput = 0, fading = 0;
        juce::MidiBuffer midi;

        for (int position = 0; position < (int) (0.4 * c.sampleRate); position += c.blockSize)
        {
            juce::AudioBuffer<float> buffer (c.numChannels, c.blockSize);
            brumo::test::fillTestSignal (buffer, c.sampleRate, position);
            juce::AudioBuffer<float> dry, processed;
            // Both copies must be taken before the processor runs, because it overwrites buffer in
            // place.
            dry.makeCopyOf (buffer);
            processed.makeCopyOf (buffer);

            model.process (processed.getWritePointer (0),
                           c.numChannels > 1 ? processed.getWritePointer (1) : nullptr,
                           c.blockSize,
                           brumo::test::heldSettings (processor),
                           {});

            // Decided once per block, from its first sample: at 48 kHz with blocks of 512 the
            // bypass starts at 5120, the first block start at or after 4800, and ends at 12288.
            const auto bypassed = isBypassedAt (position / c.sampleRate);

            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            bypass.setTarget (bypassed ? 1.0f : 0.0f);

            for (int i = 0; i < c.blockSize; ++i)
            {
                // Stepped once per sample frame, outside the channel loop, so both channels share
                // one crossfade position.
                const auto b = bypass.next();
                fading += b > 0.0f && b < 1.0f ? 1 : 0;

                for (int ch = 0; ch < c.numChannels; ++ch)
                {
                    const auto out = buffer.getSample (ch, i);
                    const auto expected = (1.0f - b) * processed.getSample (ch, i) + b * dry.getSample (ch, i);
                    worstError = std::max (worstError, std::abs (out - expected));

                    if (juce::exactlyEqual (b, 1.0f))
                    {
                        ++fullyBypassed;
                        notTheInput += juce::exactlyEqual (out, dry.getSample (ch, i)) ? 0 : 1;
                    }
                }
            }
        }

        EXPECT_LE (worstError, tolerance);
        // Keeps the next check from passing merely because no sample was ever fully bypassed.
        EXPECT_GT (fullyBypassed, 0);
        EXPECT_EQ (notTheInput, 0) << "a full bypass passes the input bit for bit";
        // The last step of a fade lands on its target and isn't counted, which leaves 1439 of 1440
        // frames per fade at 48 kHz.
        EXPECT_GE (fading, 2 * ((int) std::floor (smoothingSeconds * c.sampleRate) - 1)) << "both switches fade";
    }
}

TEST (Bypass, PreparingAgainKeepsTheBypassWithoutAFade)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    BrumoAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;

    // Fully bypassed after a second of blocks.
    for (int i = 0; i < 100; ++i)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        brumo::test::fillTestSignal (buffer, sampleRate, i * blockSize);
        processor.processBlockBypassed (buffer, midi);
    }

    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    brumo::test::fillTestSignal (buffer, sampleRate);
    juce::AudioBuffer<float> dry;
    dry.makeCopyOf (buffer);
    processor.processBlockBypassed (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), dry.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    // Leaving the bypass fades in from the dry input.
    processor.processBlock (buffer, midi);
    // The buffer still holds the dry input here, so dry remains the right comparison for this
    // block.
    EXPECT_NEAR (buffer.getSample (0, 0), dry.getSample (0, 0), 0.01f);
    // After 480 of the 1440 fade samples the processed signal makes up about a third of the
    // output, enough to differ from the input.
    EXPECT_NE (buffer.getSample (0, blockSize - 1), dry.getSample (0, blockSize - 1));
}
