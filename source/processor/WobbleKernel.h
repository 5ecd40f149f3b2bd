#pragma once

// The wobble engine's inner loops, compiled once for baseline x86-64 (and any
// other CPU) and once more for AVX2 with FMA, and picked at run time; on
// x86-64 also in plain float code, the baseline of CPUs without SSE2, for the
// tests to run. This header is all that the processor sees of them: plain
// state and pointers, no framework types, so the kernels build without any of
// the framework's inline code (which, built for AVX2, could end up serving
// callers on older CPUs).

namespace brumo::wobble
{
// The kernels work in passes of at most this many samples; the caller hands
// them the smoothed parameters of one pass at a time.
constexpr int passLength = 128;

// What the wet path carries from sample to sample, held in locals for a pass
// and stored back after it.
struct RecursionState
{
    double phase; // cycles, 0 <= phase < 1
    float filterS1Left, filterS2Left, filterS1Right, filterS2Right;
    float smoothedDelay; // samples
    int delayWriteIndex;
};

// Fixed for a chunk.
struct ChunkSettings
{
    double phaseIncrement; // cycles per sample
    float restingDelay;    // samples
    float delaySwing;      // samples per unit of modulation
    float maxCutoff;       // Hz
    float sampleRate;      // Hz
    float* delayLeft;      // delayLength samples, then a mirror of the first
    float* delayRight;
    int delayLength; // samples
};

// The smoothed parameters, one value per sample of the pass.
struct PassParameters
{
    const float* depth;
    const float* squish;
    const float* bounce;
};

struct Kernel
{
    // Computes the wet signal of the inputs into wetLeft and wetRight; a
    // mono buffer passes its one channel as both inputs.
    void (*wetPass) (RecursionState&, const ChunkSettings&, const PassParameters&, const float* inLeft, const float* inRight, float* wetLeft, float* wetRight, int numSamples) noexcept;

    // Blends the wet signal with the dry input by mix, applies the gain and
    // the soft limiter, and writes the result into left and right, each of
    // which is its dry channel's very samples or lies apart from all the
    // inputs. For a mono buffer dryRight and right are null, and left
    // receives the average of both results. The wet signal may be used up on
    // the way.
    void (*outputPass) (float* wetLeft, float* wetRight, const float* dryLeft, const float* dryRight, float* left, float* right, const float* mix, const float* gain, int numSamples) noexcept;
};

enum class KernelPath
{
    baseline, // any CPU
    avx2Fma,  // x86-64 with AVX2 and FMA, and an OS that saves their registers
    scalar    // plain float code, which is the baseline where there is no SSE2; never the fastest
};

bool canRun (KernelPath) noexcept;
KernelPath fastestPath() noexcept;

// The path that engines prepared from now on use: the fastest one this CPU
// runs, unless a test or benchmark chose another with usePath. Message
// thread; the engine takes its kernel in prepareToPlay.
KernelPath selectedPath() noexcept;
void usePath (KernelPath) noexcept;
void useFastestPath() noexcept;

const Kernel& kernelFor (KernelPath) noexcept;
} // namespace brumo::wobble
