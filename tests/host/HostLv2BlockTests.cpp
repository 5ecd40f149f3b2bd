// A block longer than the LV2 bundle was told to expect is processed in full
// and in order, as the same samples sent in blocks of the announced size are:
// the slices the wrapper cuts it into must each land where they belong. And
// the audio is the same to the bit however the host connects its buffers: the
// wrapper processes in the host's outputs where they allow it, and must not
// overwrite an input it has yet to read.

#include "DirectLv2Instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace brumo::host;

namespace
{
constexpr int announced = 64;
constexpr int totalSamples = 4096;

using Rendered = std::array<std::vector<float>, 2>;

// Each output channel, end to end, of the test signal sent in blocks of the
// given lengths, taken in turn and again from the first.
Rendered render (const std::vector<int>& blockLengths, DirectLv2Instance::Wiring wiring = DirectLv2Instance::Wiring::separate)
{
    const auto longest = *std::max_element (blockLengths.begin(), blockLengths.end());
    DirectLv2Instance plugin (48000.0, announced, longest);
    Rendered rendered;

    if (! plugin.exists())
        return rendered;

    plugin.wire (wiring);

    for (int position = 0, block = 0; position < totalSamples; ++block)
    {
        const auto length = std::min (blockLengths[(size_t) block % blockLengths.size()], totalSamples - position);
        plugin.fillInput (length, position);
        plugin.run (length);

        for (size_t ch = 0; ch < 2; ++ch)
            rendered[ch].insert (rendered[ch].end(), plugin.output (ch).begin(), plugin.output (ch).begin() + length);

        position += length;
    }

    return rendered;
}

// Both renders whole, the expected one not silent, and sample by sample
// within tolerance (zero: to the bit).
void expectSameAudio (const Rendered& expected, const Rendered& actual, float tolerance)
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        ASSERT_EQ (expected[ch].size(), (size_t) totalSamples);
        ASSERT_EQ (actual[ch].size(), expected[ch].size());
        ASSERT_TRUE (std::any_of (expected[ch].begin(), expected[ch].end(), [] (float s) { return std::abs (s) > 1.0e-3f; }));

        for (size_t i = 0; i < expected[ch].size(); ++i)
            ASSERT_NEAR (actual[ch][i], expected[ch][i], tolerance) << "sample " << i;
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
} // namespace

TEST_P (HostLv2LongerBlocks, RenderAsBlocksOfTheAnnouncedSizeDo)
{
    const auto expected = render ({ announced });
    const auto actual = render (GetParam().blockLengths);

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

namespace
{
struct WiringCase
{
    const char* name;
    DirectLv2Instance::Wiring wiring;
};

void PrintTo (const WiringCase& c, std::ostream* os) { *os << c.name; }

class HostLv2Wiring : public ::testing::TestWithParam<WiringCase>
{
};
} // namespace

TEST_P (HostLv2Wiring, GivesTheAudioOfSeparateBuffersToTheBit)
{
    // Announced, shorter and longer blocks: whole and partial slices.
    const std::vector<int> lengths { announced, 1, 37, 3 * announced + 5, announced - 1 };
    const auto expected = render (lengths);
    const auto actual = render (lengths, GetParam().wiring);

    expectSameAudio (expected, actual, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Lv2,
                          HostLv2Wiring,
                          ::testing::Values (WiringCase { "in place", DirectLv2Instance::Wiring::inPlace },
                                             WiringCase { "crossed", DirectLv2Instance::Wiring::crossed }),
                          [] (const auto& info) { return std::string (info.param.wiring == DirectLv2Instance::Wiring::inPlace ? "InPlace" : "Crossed"); });
