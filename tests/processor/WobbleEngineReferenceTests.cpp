/*
 * Runs each row of a case table on each kernel path and measures how far the processor's output
 * strays from the model's. The test prepares both sides, then feeds them equal copies of each
 * block and keeps the largest difference until the end, while the displayed rate and LFO value are
 * compared after each block. The model takes its settings from what the processor holds and its
 * tempo from the play head, so a change made to either reaches both sides in the same block.
 */
#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <limits>

// The processor runs beside the reference model on the same input and the
// same parameter moves; both must agree sample for sample.

namespace
{
using brumo::reference::Settings;
using brumo::test::TempoPlayHead;

constexpr float tolerance = 1.0e-5f;     // absolute, per output sample
// At 48 kHz this is 12000 samples, at 2 kHz only 500.
constexpr double durationSeconds = 0.25; // per case; the second settings come half-way

struct ReferenceCase
{
    const char* name;
    double sampleRate;
    // Goes to prepareToPlay only; the blocks that follow take their lengths from blockSizes and
    // may be longer.
    int announcedBlockSize;
    std::vector<int> blockSizes; // cycled through until the duration is filled
    int numChannels;
    Settings first;
    // From here on the fields have defaults, so a row may stop early; a row that sets a later one
    // writes {} for those it skips.
    std::optional<Settings> second = {};
    std::optional<double> tempo = {};
    // Empty means the first tempo stays, so a row cannot take the tempo away half-way.
    std::optional<double> secondTempo = {};
    float inputLevel = 1.0f; // scales the test signal, and the tolerance with it when below 1
};

// Starts from the default settings, so a row names only what it changes.
Settings with (std::function<void (Settings&)> change)
{
    Settings s;
    change (s);
    return s;
}

// GoogleTest finds this by argument lookup and prints the row's name in messages instead of its
// raw bytes.
std::ostream& operator<< (std::ostream& os, const ReferenceCase& c) { return os << c.name; }

using brumo::wobble::KernelPath;

class WobbleEngineMatchesReference : public ::testing::TestWithParam<std::tuple<ReferenceCase, KernelPath>>
{
};

TEST_P (WobbleEngineMatchesReference, SampleForSample)
{
    const auto& [c, path] = GetParam();

    // Asked before the path is selected, so a CPU without it skips the case instead of failing it.
    if (! brumo::wobble::canRun (path))
        GTEST_SKIP() << "this CPU cannot run the " << brumo::test::nameOf (path) << " path";

    // Declared before the processor, so it spans the processor's construction, preparation and
    // blocks and ends only after its destruction.
    const brumo::test::ScopedKernelPath usingPath (path);
    BrumoAudioProcessor processor;
    TempoPlayHead playHead;
    playHead.bpm = c.tempo;
    processor.setPlayHead (&playHead);
    brumo::test::applySettings (processor, c.first);
    processor.prepareToPlay (c.sampleRate, c.announcedBlockSize);

    brumo::reference::WobbleModel model;
    // Read back from the processor instead of taken from c.first, so the model starts from the
    // values the parameters really hold.
    model.prepare (c.sampleRate, brumo::test::heldSettings (processor));

    const auto total = (int) (durationSeconds * c.sampleRate);
    bool switched = false;
    float worstError = 0.0f;
    int worstSample = -1;

    for (int position = 0, blockIndex = 0; position < total; ++blockIndex)
    {
        // The change waits for the first block that starts at or past the middle. With blocks of
        // 512 and 64 at 48 kHz, 5760 is still before the middle at 6000, so the switch comes at
        // 6272.
        if (! switched && position >= total / 2)
        {
            switched = true;

            if (c.second.has_value())
                brumo::test::applySettings (processor, *c.second);

            if (c.secondTempo.has_value())
                playHead.bpm = c.secondTempo;
        }

        const auto blockSize = c.blockSizes[(size_t) blockIndex % c.blockSizes.size()];
        // The last block is cut to end at the total: with 70000 and 512 at 768 kHz, the fifth
        // block has 50976 samples left.
        const auto n = juce::jmin (blockSize, total - position);

        juce::AudioBuffer<float> buffer (c.numChannels, n);
        // Filled from the stream position, so the input does not restart with each block.
        brumo::test::fillTestSignal (buffer, c.sampleRate, position);
        buffer.applyGain (c.inputLevel);
        // Copied after the gain, so both sides get the same scaled input before either overwrites
        // its buffer.
        juce::AudioBuffer<float> expected;
        expected.makeCopyOf (buffer);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // The model also works in place; a mono case hands it a null second channel.
        model.process (expected.getWritePointer (0),
                       c.numChannels > 1 ? expected.getWritePointer (1) : nullptr,
                       n,
                       brumo::test::heldSettings (processor),
                       playHead.bpm);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto error = std::abs (buffer.getSample (ch, i) - expected.getSample (ch, i));

                if (! (error <= worstError)) // NaN counts as the worst
                {
                    worstError = error;
                    worstSample = position + i;
                }
            }
        }

        // Compared after both sides have finished the block, so each shows its state at the
        // block's end. A mismatch stops the case and names the block's first sample.
        ASSERT_FLOAT_EQ (processor.displayRateHz.load(), (float) model.rateHz) << "block at " << position;
        ASSERT_NEAR (processor.displayLfoValue.load(), model.lastShape, tolerance) << "block at " << position;

        position += n;
    }

    // The allowance shrinks with quiet input but never grows: a level of 0.001 permits 1e-8, while
    // a level of 12 still permits 1e-5.
    EXPECT_LE (worstError, tolerance * juce::jmin (1.0f, c.inputLevel)) << "worst at sample " << worstSample;
    // The play head is declared after the processor and so is destroyed first; this keeps the
    // processor from holding a pointer to it by then.
    processor.setPlayHead (nullptr);
}

// The rate is an index into the parameter's choices: 7 is Free, 6 is 1/16T, 4 is 1/16 and 0 is
// 1/1. A row without a tempo leaves the play head's bpm empty.
const ReferenceCase referenceCases[] = {
    { "DefaultsStereo48kAnnouncedBlocks", 48000.0, 512, { 512 }, 2, Settings {} },
    { "DefaultsMono44k1OddBlocks", 44100.0, 256, { 1, 7, 64, 100, 255 }, 1, Settings {}, {}, 100.0 },
    { "Stereo96kBlocksLongerThanAnnounced", 96000.0, 128, { 1000, 333, 129 }, 2, Settings {}, {}, 132.0 },
    { "AnnouncedBelowMinimumChunk", 48000.0, 16, { 200, 16 }, 2, Settings {}, {}, 90.0 },
    { "FreeRateIgnoresTempo", 48000.0, 512, { 480 }, 2, with ([] (Settings& s) { s.rate = 7; s.freeRate = 5.5f; }), {}, 77.0 },
    { "FullDepthFlatTopFastTriplets", 48000.0, 512, { 512 }, 2, with ([] (Settings& s) { s.wobble = 1.0f; s.bounce = 1.0f; s.squish = 1.0f; s.rate = 6; }), {}, 140.0 },
    { "ShallowSinePartMixWhole", 44100.0, 512, { 300 }, 2, with ([] (Settings& s) { s.wobble = 0.3f; s.bounce = 0.0f; s.squish = 0.0f; s.mix = 0.5f; s.gainDb = -6.0f; s.rate = 0; }), {}, 60.0 },
    { "LoudIntoLimiterMono96k", 96000.0, 1024, { 1024 }, 1, with ([] (Settings& s) { s.gainDb = 12.0f; s.mix = 0.8f; s.rate = 4; }) },
    { "EveryParameterChangesMidStream", 48000.0, 512, { 512, 64 }, 2, with ([] (Settings& s) { s.wobble = 0.2f; s.bounce = 0.0f; s.squish = 0.1f; s.mix = 1.0f; s.gainDb = -24.0f; s.rate = 3; }), with ([] (Settings& s) { s.wobble = 0.9f; s.bounce = 1.0f; s.squish = 0.9f; s.mix = 0.3f; s.gainDb = 6.0f; s.rate = 6; }), 120.0, 95.0 },
    { "SyncedToFreeMidStreamMono", 44100.0, 64, { 64, 1, 500 }, 1, Settings {}, with ([] (Settings& s) { s.rate = 7; s.freeRate = 12.0f; s.wobble = 1.0f; }), 128.0 },
    { "QuietInputKeepsItsPrecision", 48000.0, 512, { 512 }, 2, with ([] (Settings& s) { s.wobble = 1.0f; s.squish = 1.0f; s.gainDb = 12.0f; }), {}, 120.0, {}, 1.0e-3f },
    { "HotInputSaturatesHard", 44100.0, 512, { 512 }, 2, with ([] (Settings& s) { s.squish = 0.8f; s.mix = 0.9f; }), {}, 120.0, {}, 12.0f },
    { "TempoAboveLimit", 48000.0, 512, { 512 }, 2, with ([] (Settings& s) { s.rate = 2; s.wobble = 0.8f; }), {}, 500.0, 10.0 },
    // The ends of the rates in use, and block sizes a careless host announces:
    // none, a negative one, and one no buffer could hold (blocks then come in
    // chunks).
    { "Rate8kAnnouncedNothing", 8000.0, 0, { 100, 64, 1 }, 2, with ([] (Settings& s) { s.wobble = 1.0f; s.rate = 6; }), {}, 120.0 },
    { "Rate11025AnnouncedNegative", 11025.0, -1, { 256 }, 1, Settings {}, {}, 100.0 },
    { "Rate768kAnnouncedTheLargestInt", 768000.0, std::numeric_limits<int>::max(), { 70000, 512 }, 2, with ([] (Settings& s) { s.wobble = 1.0f; s.squish = 1.0f; s.rate = 4; }), {}, 120.0 },
    { "Rate384kAnnouncedTheSmallestInt", 384000.0, std::numeric_limits<int>::min(), { 4096 }, 2, Settings {}, {}, 120.0 },
    // So low that the shortest delay is shorter than a pass of the engine.
    { "DelayLineShorterThanAPass", 2000.0, 256, { 256, 7 }, 2, with ([] (Settings& s) { s.wobble = 1.0f; s.rate = 6; }), {}, 180.0 },
};

// Test names join the row's name and the path's with an underscore. GoogleTest needs them unique
// and made of letters, digits and underscores, so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P (Cases,
                          WobbleEngineMatchesReference,
                          ::testing::Combine (::testing::ValuesIn (referenceCases), ::testing::ValuesIn (brumo::test::kernelPaths)),
                          [] (const auto& p) { return std::string (std::get<0> (p.param).name) + "_" + brumo::test::nameOf (std::get<1> (p.param)); });
} // namespace
