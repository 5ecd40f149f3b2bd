// A block longer than the LV2 bundle was told to expect is processed in full
// and in order, as the same samples sent in blocks of the announced size are:
// the slices the wrapper cuts it into must each land where they belong.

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
Rendered render (const std::vector<int>& blockLengths)
{
    const auto longest = *std::max_element (blockLengths.begin(), blockLengths.end());
    DirectLv2Instance plugin (48000.0, announced, longest);
    Rendered rendered;

    if (! plugin.exists())
        return rendered;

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

    for (size_t ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        ASSERT_EQ (expected[ch].size(), (size_t) totalSamples);
        ASSERT_EQ (actual[ch].size(), expected[ch].size());
        ASSERT_TRUE (std::any_of (expected[ch].begin(), expected[ch].end(), [] (float s) { return std::abs (s) > 1.0e-3f; }));

        for (size_t i = 0; i < expected[ch].size(); ++i)
            ASSERT_NEAR (actual[ch][i], expected[ch][i], 1.0e-5f) << "sample " << i;
    }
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
