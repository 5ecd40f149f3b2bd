#include "EngineTestSupport.h"
#include "TestSupport.h"

// A host that keeps its input and output in buffers of their own has the
// processor read the input where it lies and write the output apart. The
// audio must be the in-place processing's to the bit (which the reference
// tests hold to the model), in every build of the inner loops, whatever the
// channels, block lengths and bypass switches; every output sample is
// written, and the input is left as it came.

namespace
{
using brumo::wobble::KernelPath;

struct WiringCase
{
    const char* name;
    int numChannels;
    bool leftInPlace; // channel 0's output over its input, the other apart
    double sampleRate;
    std::vector<int> blockLengths; // taken in turn
};

void PrintTo (const WiringCase& c, std::ostream* os) { *os << c.name; }

constexpr int preparedBlock = 256;
constexpr int totalSamples = 12000;
constexpr float unwritten = 1.0e30f;

// Processed, then bypassed, then processed again: each switch fades, and the
// bypass settles in between.
bool isBypassedAt (int position, double sampleRate) { return position >= 0.05 * sampleRate && position < 0.15 * sampleRate; }

using Rendered = std::vector<std::vector<float>>;

Rendered render (const WiringCase& c, KernelPath path, bool outOfPlace)
{
    const brumo::test::ScopedKernelPath kernel (path);
    BrumoAudioProcessor processor;
    brumo::test::applySettings (processor, brumo::reference::Settings { 0.9f, 4, 2.0f, 0.5f, 0.8f, 0.7f, 3.0f });
    processor.prepareToPlay (c.sampleRate, preparedBlock);

    Rendered rendered ((size_t) c.numChannels);
    juce::MidiBuffer midi;

    for (int position = 0, block = 0; position < totalSamples; ++block)
    {
        const auto length = std::min (c.blockLengths[(size_t) block % c.blockLengths.size()], totalSamples - position);
        const auto bypassed = isBypassedAt (position, c.sampleRate);

        juce::AudioBuffer<float> input (c.numChannels, length);
        brumo::test::fillTestSignal (input, c.sampleRate, position);
        juce::AudioBuffer<float> dry;
        dry.makeCopyOf (input);

        juce::AudioBuffer<float> result;

        if (outOfPlace)
        {
            juce::AudioBuffer<float> apart (c.numChannels, length);
            apart.clear();

            for (int ch = 0; ch < c.numChannels; ++ch)
                juce::FloatVectorOperations::fill (apart.getWritePointer (ch), unwritten, length);

            float* outputs[2] {};

            for (int ch = 0; ch < c.numChannels; ++ch)
                outputs[ch] = ch == 0 && c.leftInPlace ? input.getWritePointer (0) : apart.getWritePointer (ch);

            juce::AudioBuffer<float> output (outputs, c.numChannels, length);

            if (bypassed)
                processor.processBlockBypassedOutOfPlace (input, output, midi);
            else
                processor.processBlockOutOfPlace (input, output, midi);

            for (int ch = c.leftInPlace ? 1 : 0; ch < c.numChannels; ++ch)
                for (int i = 0; i < length; ++i)
                    EXPECT_EQ (brumo::test::bitsOf (input.getSample (ch, i)), brumo::test::bitsOf (dry.getSample (ch, i)))
                        << "input channel " << ch << " changed at " << position + i;

            result.makeCopyOf (output);
        }
        else
        {
            if (bypassed)
                processor.processBlockBypassed (input, midi);
            else
                processor.processBlock (input, midi);

            result.makeCopyOf (input);
        }

        for (int ch = 0; ch < c.numChannels; ++ch)
            rendered[(size_t) ch].insert (rendered[(size_t) ch].end(), result.getReadPointer (ch), result.getReadPointer (ch) + length);

        position += length;
    }

    return rendered;
}

class OutOfPlace : public ::testing::TestWithParam<std::tuple<WiringCase, KernelPath>>
{
};
} // namespace

TEST_P (OutOfPlace, GivesTheInPlaceAudioToTheBit)
{
    const auto& [c, path] = GetParam();

    if (! brumo::wobble::canRun (path))
        GTEST_SKIP() << "this CPU does not run that build";

    const auto expected = render (c, path, false);
    const auto actual = render (c, path, true);

    ASSERT_EQ (actual.size(), expected.size());

    for (size_t ch = 0; ch < expected.size(); ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        ASSERT_EQ (actual[ch].size(), (size_t) totalSamples);
        ASSERT_TRUE (std::any_of (expected[ch].begin(), expected[ch].end(), [] (float s) { return std::abs (s) > 1.0e-3f; }));

        for (size_t i = 0; i < expected[ch].size(); ++i)
            ASSERT_EQ (brumo::test::bitsOf (actual[ch][i]), brumo::test::bitsOf (expected[ch][i]))
                << "sample " << i << ": " << actual[ch][i] << " against " << expected[ch][i];
    }
}

INSTANTIATE_TEST_SUITE_P (
    Engine,
    OutOfPlace,
    ::testing::Combine (::testing::Values (WiringCase { "StereoApart", 2, false, 48000.0, { preparedBlock } },
                                           WiringCase { "MonoApart", 1, false, 44100.0, { preparedBlock } },
                                           WiringCase { "LeftInPlaceRightApart", 2, true, 48000.0, { preparedBlock } },
                                           WiringCase { "BlocksLongerAndShorterThanPrepared", 2, false, 96000.0, { 1, 700, 37, preparedBlock, 1000 } },
                                           // Below the rates the engine serves: the input passes unchanged.
                                           WiringCase { "RateItCannotServe", 2, false, 500.0, { preparedBlock } }),
                        ::testing::ValuesIn (brumo::test::kernelPaths)),
    [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "_" + brumo::test::nameOf (std::get<1> (info.param)); });
