#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <limits>
#include <fstream>
#include <sstream>

// The choice between the engine's builds of its inner loops, and what the
// kernels promise beyond the reference comparison: the LFO's phase steps
// exactly as repeated addition in double precision, and the baseline's paired
// channels round as the plain float code does.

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
    EXPECT_TRUE (brumo::wobble::canRun (KernelPath::scalar));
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

    {
        const brumo::test::ScopedKernelPath scalar (KernelPath::scalar);
        EXPECT_EQ (brumo::wobble::selectedPath(), KernelPath::scalar);
    }

    EXPECT_EQ (brumo::wobble::selectedPath(), brumo::wobble::fastestPath());
    EXPECT_NE (brumo::wobble::kernelFor (KernelPath::baseline).wetPass, nullptr);

    if (brumo::wobble::canRun (KernelPath::avx2Fma))
    {
        EXPECT_NE (brumo::wobble::kernelFor (KernelPath::avx2Fma).wetPass, brumo::wobble::kernelFor (KernelPath::baseline).wetPass);
    }

#if BRUMO_HAS_SCALAR_KERNEL
    // A build of its own, so the tests that run the scalar path run its code.
    EXPECT_NE (brumo::wobble::kernelFor (KernelPath::scalar).wetPass, brumo::wobble::kernelFor (KernelPath::baseline).wetPass);
    EXPECT_NE (brumo::wobble::kernelFor (KernelPath::scalar).outputPass, brumo::wobble::kernelFor (KernelPath::baseline).outputPass);
#endif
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
    // be valid. The line holds one sample more than its length, the mirror of
    // its first.
    constexpr int delayLength = 2404;
    std::vector<float> delayLeft (delayLength + 1), delayRight (delayLength + 1);
    const std::vector<float> depth (brumo::wobble::passLength, 0.6f), squish (brumo::wobble::passLength, 0.4f), bounce (brumo::wobble::passLength, 0.35f);
    std::vector<float> input (brumo::wobble::passLength, 0.25f), wetLeft (brumo::wobble::passLength), wetRight (brumo::wobble::passLength);
    const auto& kernel = brumo::wobble::kernelFor (path);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const brumo::wobble::ChunkSettings settings { c.increment, 576.0f, 168.0f, 18000.0f, 48000.0f, delayLeft.data(), delayRight.data(), delayLength };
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

class KernelState : public ::testing::TestWithParam<KernelPath>
{
};

bool isSound (const brumo::wobble::RecursionState& state, int delayLength)
{
    return state.phase >= 0.0 && state.phase < 1.0
           && std::isfinite (state.filterS1Left) && std::isfinite (state.filterS2Left)
           && std::isfinite (state.filterS1Right) && std::isfinite (state.filterS2Right)
           && state.smoothedDelay >= 0.0f && state.smoothedDelay < (float) delayLength
           && state.delayWriteIndex >= 0 && state.delayWriteIndex < delayLength;
}

// A state no finite run leaves, handed to a pass as it is: the pass stays
// inside its delay line (exactly as long as the kernel needs, so that the
// AddressSanitizer run sees any step outside), writes only finite values into
// it, gives finite wet samples for finite parameters, and leaves a sound
// state. Non-finite parameters, as a smoother holding a NaN would give them,
// may make that pass's wet samples NaN, but leave the line and the state sound.
TEST_P (KernelState, AnUnsoundStateIsMadeSoundAndEveryReadStaysInTheLine)
{
    const auto path = GetParam();

    if (! brumo::wobble::canRun (path))
        GTEST_SKIP() << "this CPU cannot run the " << brumo::test::nameOf (path) << " path";

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr int delayLength = 2404; // 48 kHz
    constexpr int n = brumo::wobble::passLength;

    struct Case
    {
        const char* name;
        brumo::wobble::RecursionState state;
        float parameter; // depth, squish and bounce alike
        double increment;
    };

    const Case cases[] = {
        { "NaN phase", { (double) nan, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, 0.6f, 4.0 / 48000.0 },
        { "phase beyond a cycle", { 1.0e12, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, 0.6f, 4.0 / 48000.0 },
        { "negative phase", { -3.5, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, 0.6f, 4.0 / 48000.0 },
        { "NaN increment", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, 0.6f, (double) nan },
        { "huge increment", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, 0.6f, 1.0e9 },
        { "negative increment", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, 0.6f, -0.01 },
        { "NaN filter states", { 0.25, nan, nan, nan, nan, 576.0f, 10 }, 0.6f, 4.0 / 48000.0 },
        { "infinite filter states", { 0.25, inf, -inf, -inf, inf, 576.0f, 10 }, 0.6f, 4.0 / 48000.0 },
        { "NaN delay time", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, nan, 100 }, 0.6f, 4.0 / 48000.0 },
        { "infinite delay time", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, inf, 100 }, 0.6f, 4.0 / 48000.0 },
        { "negative delay time", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, -1.0e6f, 100 }, 0.6f, 4.0 / 48000.0 },
        { "delay time beyond the line", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 1.0e9f, 2400 }, 0.6f, 4.0 / 48000.0 },
        { "negative write index", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, -7 }, 0.6f, 4.0 / 48000.0 },
        { "write index at the length", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, delayLength }, 0.6f, 4.0 / 48000.0 },
        { "write index far beyond", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, std::numeric_limits<int>::max() }, 0.6f, 4.0 / 48000.0 },
        { "NaN parameters", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, nan, 4.0 / 48000.0 },
        { "infinite parameters", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, inf, 4.0 / 48000.0 },
        { "negative infinite parameters", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 }, -inf, 4.0 / 48000.0 },
        { "NaN parameters as the line wraps", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, delayLength - 50 }, nan, 4.0 / 48000.0 },
        { "infinite parameters as the line wraps", { 0.25, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, delayLength - 1 }, inf, 4.0 / 48000.0 },
    };

    const auto& kernel = brumo::wobble::kernelFor (path);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> delayLeft (delayLength + 1, 0.0f), delayRight (delayLength + 1, 0.0f);
        const std::vector<float> parameter (n, c.parameter);
        std::vector<float> input (n), wetLeft (n), wetRight (n);

        for (int j = 0; j < n; ++j)
            input[(size_t) j] = 0.5f * (float) std::sin (0.05 * j);

        const brumo::wobble::ChunkSettings settings { c.increment, 576.0f, 168.0f, 18000.0f, 48000.0f, delayLeft.data(), delayRight.data(), delayLength };
        auto state = c.state;
        const auto finiteParameters = std::isfinite (c.parameter);

        for (int pass = 0; pass < 3; ++pass)
        {
            SCOPED_TRACE (pass);
            kernel.wetPass (state, settings, { parameter.data(), parameter.data(), parameter.data() }, input.data(), input.data(), wetLeft.data(), wetRight.data(), n);

            EXPECT_TRUE (isSound (state, delayLength));
            EXPECT_TRUE (std::all_of (delayLeft.begin(), delayLeft.end(), [] (float v) { return std::isfinite (v); }));
            EXPECT_TRUE (std::all_of (delayRight.begin(), delayRight.end(), [] (float v) { return std::isfinite (v); }));

            if (finiteParameters)
            {
                EXPECT_TRUE (std::all_of (wetLeft.begin(), wetLeft.end(), [] (float v) { return std::isfinite (v); }));
                EXPECT_TRUE (std::all_of (wetRight.begin(), wetRight.end(), [] (float v) { return std::isfinite (v); }));
            }
        }
    }
}

using brumo::test::bitsOf;

// The baseline build runs the filter and the delay reads of both channels in
// one SSE2 register, lane for lane as the scalar build's plain float code
// does, and fuses nothing: the two must agree bit for bit, in the wet signal,
// the state, the delay line and the output, whether the output goes over the
// input or into arrays of its own.
TEST (WobbleKernelBuilds, PairedChannelsRoundAsThePlainFloatCodeDoes)
{
    const auto& scalar = brumo::wobble::kernelFor (KernelPath::scalar);
    const auto& baseline = brumo::wobble::kernelFor (KernelPath::baseline);

    if (scalar.wetPass == baseline.wetPass)
        GTEST_SKIP() << "the baseline build is the scalar code here";

    struct Case
    {
        const char* name;
        float depth, squish, bounce, inputLevel, mix, gain;
        bool mono;
    };

    // Loud enough inputs and gains drive the saturation and the limiter.
    const Case cases[] = {
        { "moderate stereo", 0.6f, 0.4f, 0.35f, 0.8f, 1.0f, 1.0f, false },
        { "full depth and squish, limited", 1.0f, 1.0f, 0.0f, 3.0f, 0.7f, 2.5f, false },
        { "no depth, all bounce", 0.0f, 0.2f, 1.0f, 0.5f, 0.5f, 0.8f, false },
        { "mono, limited", 0.9f, 0.7f, 0.5f, 2.0f, 1.0f, 3.0f, true },
    };

    constexpr int delayLength = 2404; // 48 kHz
    constexpr int n = brumo::wobble::passLength;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        struct Run
        {
            const brumo::wobble::Kernel& kernel;
            bool apart = false; // the output in arrays of its own, not over the input
            std::vector<float> delayLeft = std::vector<float> (delayLength + 1), delayRight = std::vector<float> (delayLength + 1);
            std::vector<float> left = std::vector<float> (n), right = std::vector<float> (n), wetLeft = std::vector<float> (n), wetRight = std::vector<float> (n);
            brumo::wobble::RecursionState state { 0.1, 0.0f, 0.0f, 0.0f, 0.0f, 576.0f, 0 };
        };

        Run runs[] = { { scalar }, { baseline }, { baseline, true } };
        std::vector<float> depth (n), squish (n), bounce (n), mix (n, c.mix), gain (n, c.gain);
        juce::Random random (7);

        for (int pass = 0; pass < 40; ++pass)
        {
            SCOPED_TRACE (pass);

            // Slowly moving parameters and a fresh stretch of signal, the same for both.
            for (int j = 0; j < n; ++j)
            {
                const auto t = (float) (pass * n + j);
                const auto wave = 0.5f + 0.5f * std::sin (0.0007f * t);
                depth[(size_t) j] = c.depth * wave;
                squish[(size_t) j] = c.squish * wave;
                bounce[(size_t) j] = c.bounce * (1.0f - wave);
            }

            std::vector<float> inLeft (n), inRight (n);

            for (int j = 0; j < n; ++j)
            {
                inLeft[(size_t) j] = c.inputLevel * (std::sin (0.031f * (float) (pass * n + j)) + 0.2f * (random.nextFloat() - 0.5f));
                inRight[(size_t) j] = c.mono ? inLeft[(size_t) j] : c.inputLevel * std::sin (0.017f * (float) (pass * n + j));
            }

            for (auto& r : runs)
            {
                const brumo::wobble::ChunkSettings settings { 4.0 / 48000.0, 576.0f, 168.0f, 18000.0f, 48000.0f, r.delayLeft.data(), r.delayRight.data(), delayLength };
                // An output of its own starts as garbage that must all be overwritten.
                r.left = r.apart ? std::vector<float> (n, 1.0e30f) : inLeft;
                r.right = r.apart ? std::vector<float> (n, 1.0e30f) : inRight;
                const auto* dryLeft = r.apart ? inLeft.data() : r.left.data();
                const auto* dryRight = r.apart ? inRight.data() : r.right.data();
                r.kernel.wetPass (r.state, settings, { depth.data(), squish.data(), bounce.data() }, dryLeft, dryRight, r.wetLeft.data(), r.wetRight.data(), n);
                r.kernel.outputPass (r.wetLeft.data(), r.wetRight.data(), dryLeft, c.mono ? nullptr : dryRight, r.left.data(), c.mono ? nullptr : r.right.data(), mix.data(), gain.data(), n);
            }

            const auto sameBits = [] (const std::vector<float>& x, const std::vector<float>& y) {
                return std::equal (x.begin(), x.end(), y.begin(), y.end(), [] (float p, float q) { return bitsOf (p) == bitsOf (q); });
            };

            const auto& a = runs[0];

            for (const Run& b : { std::cref (runs[1]), std::cref (runs[2]) })
            {
                SCOPED_TRACE (b.apart ? "baseline, output apart" : "baseline, in place");
                ASSERT_TRUE (sameBits (a.left, b.left));

                if (! c.mono)
                    ASSERT_TRUE (sameBits (a.right, b.right));

                ASSERT_TRUE (sameBits (a.delayLeft, b.delayLeft));
                ASSERT_TRUE (sameBits (a.delayRight, b.delayRight));
                ASSERT_TRUE (sameBits ({ a.state.filterS1Left, a.state.filterS2Left, a.state.filterS1Right, a.state.filterS2Right, a.state.smoothedDelay },
                                       { b.state.filterS1Left, b.state.filterS2Left, b.state.filterS1Right, b.state.filterS2Right, b.state.smoothedDelay }));
                ASSERT_EQ (a.state.delayWriteIndex, b.state.delayWriteIndex);
                ASSERT_EQ (bitsOf (a.state.phase), bitsOf (b.state.phase));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths,
                          KernelState,
                          ::testing::ValuesIn (brumo::test::kernelPaths),
                          [] (const auto& p) { return std::string (brumo::test::nameOf (p.param)); });

INSTANTIATE_TEST_SUITE_P (Paths,
                          KernelPhase,
                          ::testing::ValuesIn (brumo::test::kernelPaths),
                          [] (const auto& p) { return std::string (brumo::test::nameOf (p.param)); });
} // namespace
