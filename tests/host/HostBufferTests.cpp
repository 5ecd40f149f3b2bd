// A block longer than the LV2 bundle was told to expect is processed in full
// and in order, as the same samples sent in blocks of the announced size are:
// the slices the wrapper cuts it into must each land where they belong. And
// through either bundle's entry points the audio is the same to the bit
// however the host connects its buffers, through a bypass too: apart from
// the inputs (the processor reads the input where it lies), on them (in
// place, as JUCE's own hosting runs it, whose audio the other host tests
// hold to the engine's model), one channel in place and the other apart, or
// crossed (the wrapper processes in a buffer of its own). Neither the
// wrapper nor the processor may overwrite an input it has yet to read.

#include "DirectLv2Instance.h"
#include "DirectVst3Processor.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace brumo::host;

namespace
{
constexpr int announced = 64;
constexpr int totalSamples = 4096;

// Announced, shorter and longer blocks: whole and partial slices.
const std::vector<int> mixedLengths { announced, 1, 37, 3 * announced + 5, announced - 1 };

// Each channel of the input and of the output, end to end.
struct Rendered
{
    std::array<std::vector<float>, 2> input, output;
};

// Bypassed over this stretch, when asked: each switch fades (over 30 ms),
// and the bypass settles in between.
bool isBypassedAt (int position) { return position >= 800 && position < 2600; }
constexpr size_t settledInBypass = 2400;

// The test signal sent in blocks of the given lengths, taken in turn and
// again from the first, through a plug-in that fill() gives a block's input
// and run() processes it.
template <typename Plugin, typename Fill>
Rendered render (Plugin& plugin, const std::vector<int>& blockLengths, bool switchesBypass, Fill&& fill)
{
    Rendered rendered;

    for (int position = 0, block = 0; position < totalSamples; ++block)
    {
        const auto length = std::min (blockLengths[(size_t) block % blockLengths.size()], totalSamples - position);
        fill (length, position);

        for (size_t ch = 0; ch < 2; ++ch)
            rendered.input[ch].insert (rendered.input[ch].end(), plugin.input (ch), plugin.input (ch) + length);

        plugin.setBypass (switchesBypass && isBypassedAt (position));
        plugin.process (length);

        for (size_t ch = 0; ch < 2; ++ch)
            rendered.output[ch].insert (rendered.output[ch].end(), plugin.output (ch), plugin.output (ch) + length);

        position += length;
    }

    return rendered;
}

// DirectLv2Instance with the names render() calls.
struct Lv2Plugin
{
    Lv2Plugin (int longest)
        : instance (48000.0, announced, longest)
    {
    }

    float* input (size_t ch) { return instance.input (ch); }
    const float* output (size_t ch) const { return instance.output (ch).data(); }
    void setBypass (bool shouldBeBypassed) { instance.setEnabled (! shouldBeBypassed); }
    void process (int numSamples) { instance.run (numSamples); }

    DirectLv2Instance instance;
};

Rendered renderLv2 (const std::vector<int>& blockLengths, DirectLv2Instance::Wiring wiring = DirectLv2Instance::Wiring::separate, bool switchesBypass = false)
{
    Lv2Plugin plugin (*std::max_element (blockLengths.begin(), blockLengths.end()));

    if (! plugin.instance.exists())
        return {};

    plugin.instance.wire (wiring);
    return render (plugin, blockLengths, switchesBypass, [&] (int length, int position) { plugin.instance.fillInput (length, position); });
}

Rendered renderVst3 (DirectVst3Processor::Wiring wiring, bool switchesBypass)
{
    DirectVst3Processor plugin (bundle(), 48000.0, announced, *std::max_element (mixedLengths.begin(), mixedLengths.end()));

    if (plugin.error().isNotEmpty())
    {
        ADD_FAILURE() << plugin.error();
        return {};
    }

    // The Bypass parameter's value goes with every block, as a host's
    // automation may send it.
    plugin.wire (wiring);
    return render (plugin, mixedLengths, switchesBypass, [&] (int length, int position) {
        for (size_t ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                plugin.input (ch)[i] = 0.5f * std::sin (0.01f * (float) (position + i) + 0.7f * (float) ch);
    });
}

// Both renders whole, the expected one not silent, and sample by sample
// within tolerance (zero: to the bit).
void expectSameAudio (const Rendered& expected, const Rendered& actual, float tolerance)
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        ASSERT_EQ (expected.output[ch].size(), (size_t) totalSamples);
        ASSERT_EQ (actual.output[ch].size(), expected.output[ch].size());
        ASSERT_TRUE (std::any_of (expected.output[ch].begin(), expected.output[ch].end(), [] (float s) { return std::abs (s) > 1.0e-3f; }));

        for (size_t i = 0; i < expected.output[ch].size(); ++i)
            ASSERT_NEAR (actual.output[ch][i], expected.output[ch][i], tolerance) << "sample " << i;
    }
}

// Settled in the bypass, the output is the input as it came; processed, it is not.
void expectTheBypassHeard (const Rendered& rendered)
{
    ASSERT_GT (rendered.output[0].size(), settledInBypass);
    EXPECT_EQ (rendered.output[0][settledInBypass], rendered.input[0][settledInBypass]);
    EXPECT_NE (rendered.output[0][settledInBypass / 4], rendered.input[0][settledInBypass / 4]);
}

// Processed throughout and through a bypass, the audio of one wiring is the
// reference wiring's, to the bit.
template <typename Wiring, typename RenderWith>
void expectTheAudioOf (Wiring reference, Wiring wiring, RenderWith&& renderWith)
{
    for (const auto switchesBypass : { false, true })
    {
        SCOPED_TRACE (switchesBypass ? "through a bypass" : "processed throughout");
        const auto actual = renderWith (wiring, switchesBypass);
        expectSameAudio (renderWith (reference, switchesBypass), actual, 0.0f);

        if (switchesBypass)
            expectTheBypassHeard (actual);
    }
}

struct BlockCase
{
    const char* name;
    std::vector<int> blockLengths;
};

void PrintTo (const BlockCase& c, std::ostream* os) { *os << c.name; }

class HostLv2LongerBlocks : public ::testing::TestWithParam<BlockCase>
{
};

template <typename Wiring>
struct WiringCase
{
    const char* name;
    Wiring wiring;
};

template <typename Wiring>
void PrintTo (const WiringCase<Wiring>& c, std::ostream* os)
{
    *os << c.name;
}

class HostLv2Wiring : public ::testing::TestWithParam<WiringCase<DirectLv2Instance::Wiring>>
{
};

class HostVst3Wiring : public ::testing::TestWithParam<WiringCase<DirectVst3Processor::Wiring>>
{
};

const auto caseName = [] (const auto& info) { return std::string (info.param.name); };
} // namespace

TEST_P (HostLv2LongerBlocks, RenderAsBlocksOfTheAnnouncedSizeDo)
{
    const auto expected = renderLv2 ({ announced });
    const auto actual = renderLv2 (GetParam().blockLengths);

    expectSameAudio (expected, actual, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Lv2,
                          HostLv2LongerBlocks,
                          ::testing::Values (BlockCase { "whole slices", { 1024 } },
                                             BlockCase { "slices and a remainder", { 1000 } },
                                             BlockCase { "mixed with shorter blocks", { 17, 47, 1000, 64, 130 } }),
                          [] (const auto& info) {
    std::string name = info.param.name;
    std::replace (name.begin(), name.end(), ' ', '_');
    return name;
});

TEST_P (HostLv2Wiring, GivesTheAudioOfSeparateBuffersToTheBit)
{
    expectTheAudioOf (DirectLv2Instance::Wiring::separate, GetParam().wiring, [] (auto wiring, bool switchesBypass) { return renderLv2 (mixedLengths, wiring, switchesBypass); });
}

INSTANTIATE_TEST_SUITE_P (Lv2,
                          HostLv2Wiring,
                          ::testing::Values (WiringCase<DirectLv2Instance::Wiring> { "InPlace", DirectLv2Instance::Wiring::inPlace },
                                             WiringCase<DirectLv2Instance::Wiring> { "Crossed", DirectLv2Instance::Wiring::crossed }),
                          caseName);

TEST_P (HostVst3Wiring, GivesTheAudioOfInPlaceBuffersToTheBit)
{
    expectTheAudioOf (DirectVst3Processor::Wiring::inPlace, GetParam().wiring, renderVst3);
}

INSTANTIATE_TEST_SUITE_P (Vst3,
                          HostVst3Wiring,
                          ::testing::Values (WiringCase<DirectVst3Processor::Wiring> { "Separate", DirectVst3Processor::Wiring::separate },
                                             WiringCase<DirectVst3Processor::Wiring> { "LeftInPlace", DirectVst3Processor::Wiring::leftInPlace },
                                             WiringCase<DirectVst3Processor::Wiring> { "Crossed", DirectVst3Processor::Wiring::crossed }),
                          caseName);
