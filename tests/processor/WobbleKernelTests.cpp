#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

// The choice between the engine's two builds of its inner loops, and what the
// kernels promise beyond the reference comparison: the LFO's phase steps
// exactly as repeated addition in double precision.

namespace
{
using brumo::wobble::KernelPath;

// The CPU flags as the Linux kernel reports them, which it clears for
// extensions whose registers it does not save.
std::string cpuFlags()
{
    std::ifstream cpuinfo ("/proc/cpuinfo");
    std::string line;

    while (std::getline (cpuinfo, line))
        if (line.rfind ("flags", 0) == 0)
            return line + " ";

    return {};
}

bool hasFlag (const std::string& flags, const std::string& flag)
{
    return flags.find (" " + flag + " ") != std::string::npos;
}

TEST (WobbleKernelChoice, FastPathExactlyWhereTheSystemReportsAvx2AndFma)
{
    const auto flags = cpuFlags();
    ASSERT_FALSE (flags.empty());

    EXPECT_TRUE (brumo::wobble::canRun (KernelPath::baseline));
    EXPECT_EQ (brumo::wobble::canRun (KernelPath::avx2Fma), hasFlag (flags, "avx2") && hasFlag (flags, "fma"));
    EXPECT_EQ (brumo::wobble::fastestPath(), brumo::wobble::canRun (KernelPath::avx2Fma) ? KernelPath::avx2Fma : KernelPath::baseline);
}

TEST (WobbleKernelChoice, AChosenPathHoldsUntilTheFastestIsAskedForAgain)
{
    EXPECT_EQ (brumo::wobble::selectedPath(), brumo::wobble::fastestPath());

    {
        const brumo::test::ScopedKernelPath baseline (KernelPath::baseline);
        EXPECT_EQ (brumo::wobble::selectedPath(), KernelPath::baseline);

        // A path this CPU cannot run is never chosen.
        brumo::wobble::usePath (KernelPath::avx2Fma);
        EXPECT_EQ (brumo::wobble::selectedPath(), brumo::wobble::fastestPath());
    }

    EXPECT_EQ (brumo::wobble::selectedPath(), brumo::wobble::fastestPath());
    EXPECT_NE (brumo::wobble::kernelFor (KernelPath::baseline).wetPass, nullptr);

    if (brumo::wobble::canRun (KernelPath::avx2Fma))
    {
        EXPECT_NE (brumo::wobble::kernelFor (KernelPath::avx2Fma).wetPass, brumo::wobble::kernelFor (KernelPath::baseline).wetPass);
    }
}

uint64_t bitsOf (double value)
{
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// The LFO clock as defined: one addition per sample, wrapping at 1.
double stepSerially (double phase, double increment, int numSamples)
{
    for (int j = 0; j < numSamples; ++j)
    {
        phase += increment;

        if (phase >= 1.0)
            phase -= 1.0;
    }

    return phase;
}

struct PhaseCase
{
    const char* name;
    double start, increment;
};

class KernelPhase : public ::testing::TestWithParam<KernelPath>
{
};

TEST_P (KernelPhase, StepsExactlyAsRepeatedAddition)
{
    const auto path = GetParam();

    if (! brumo::wobble::canRun (path))
        GTEST_SKIP() << "this CPU cannot run the " << brumo::test::nameOf (path) << " path";

    constexpr double halfUnit = 1.1102230246251565e-16; // 2^-53, a unit in the last place of [0.5, 1)

    const PhaseCase cases[] = {
        { "4 Hz at 48 kHz from 0", 0.0, 4.0 / 48000.0 },
        { "12 Hz at 44.1 kHz", 0.3, 12.0 / 44100.0 },
        { "0.1 Hz at 96 kHz", 0.7, 0.1 / 96000.0 },
        { "just below one half", 0.5 - 7.0 * (6.0 / 48000.0), 6.0 / 48000.0 },
        { "just below one, so it wraps", 1.0 - 3.0 * (4.5 / 44100.0), 4.5 / 44100.0 },
        { "just after a wrap", 1.0e-9, 2.0 / 48000.0 },
        { "an increment half-way between two units, odd start", 0.75 + halfUnit, 8193.0 * halfUnit / 2.0 },
        { "an increment half-way between two units, even start", 0.75, 8193.0 * halfUnit / 2.0 },
        { "a step of a whole unit", 0.6, halfUnit },
    };

    // A pass's state besides the phase; the filter and delay only need to
    // be valid.
    std::vector<float> delayLeft (2404), delayRight (2404);
    const std::vector<float> depth (brumo::wobble::passLength, 0.6f), squish (brumo::wobble::passLength, 0.4f), bounce (brumo::wobble::passLength, 0.35f);
    std::vector<float> input (brumo::wobble::passLength, 0.25f), wetLeft (brumo::wobble::passLength), wetRight (brumo::wobble::passLength);
    const auto& kernel = brumo::wobble::kernelFor (path);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const brumo::wobble::ChunkSettings settings { c.increment, 576.0f, 168.0f, 18000.0f, 48000.0f, delayLeft.data(), delayRight.data(), (int) delayLeft.size() };
        brumo::wobble::RecursionState state { c.start, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 };
        auto expected = c.start;

        for (const auto passSize : { brumo::wobble::passLength, 1, 37, brumo::wobble::passLength, 2, brumo::wobble::passLength })
        {
            SCOPED_TRACE (passSize);
            kernel.wetPass (state, settings, { depth.data(), squish.data(), bounce.data() }, input.data(), input.data(), wetLeft.data(), wetRight.data(), passSize);
            expected = stepSerially (expected, c.increment, passSize);
            ASSERT_EQ (bitsOf (state.phase), bitsOf (expected)) << state.phase << " instead of " << expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths,
                          KernelPhase,
                          ::testing::ValuesIn (brumo::test::kernelPaths),
                          [] (const auto& p) { return std::string (brumo::test::nameOf (p.param)); });
} // namespace
