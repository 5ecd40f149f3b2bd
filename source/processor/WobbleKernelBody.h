// The wobble engine's inner loops, included once by each kernel source file.
// Every function here has internal linkage and only the kernel table at the
// end is exported, under the build's own name BRUMO_KERNEL_NAMESPACE: code
// built for one instruction set can never be picked by the linker for the
// callers of another. For the same reason nothing here may call a function
// that the framework or the standard library defines inline. With
// BRUMO_KERNEL_FUSED_MULTIPLY_ADD set, mulAdd is one fused instruction; with
// BRUMO_KERNEL_SCALAR set, no vector intrinsics are used.
//
// A pass first runs everything free of feedback, in short loops that the
// compiler vectorises; then the filter and delay-time recursions in one
// scalar loop with their state in locals; then the delay line's reads.
//
// Outside the polynomials that stand in for library functions, the formulas
// keep their written order of operations and fuse nothing but exact
// doublings: the delay line turns a change in the last bit of the delay time
// into a change of the read position, and the resonant filter magnifies a
// change in the last bit of its states.

#ifndef BRUMO_KERNEL_NAMESPACE
#error "Define BRUMO_KERNEL_NAMESPACE before including this file."
#endif

#include "WobbleConstants.h"
#include "WobbleKernel.h"

#include <cstdint>
#include <cstring>
#include <math.h>

#if ! defined(BRUMO_KERNEL_FUSED_MULTIPLY_ADD) || ! defined(BRUMO_KERNEL_SCALAR)
#error "Define BRUMO_KERNEL_FUSED_MULTIPLY_ADD and BRUMO_KERNEL_SCALAR (0 or 1) before including this file."
#endif

// The scalar build is what a CPU without SSE2 runs; x86-64 builds it as well,
// so that its branches are run by the tests there too.
#if (defined(__SSE2__) || defined(_M_X64)) && ! BRUMO_KERNEL_SCALAR
#include <immintrin.h>
#define BRUMO_KERNEL_PAIRS 1 // the filter runs both channels in one register
#else
#define BRUMO_KERNEL_PAIRS 0
#endif

namespace
{
using namespace brumo::wobble;

constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 2.0f * pi;

// a * b + c, fused into one rounding where the build asks for it.
template <typename Real>
inline Real mulAdd (Real a, Real b, Real c) noexcept
{
#if BRUMO_KERNEL_FUSED_MULTIPLY_ADD
    if constexpr (sizeof (Real) == sizeof (float))
        return __builtin_fmaf (a, b, c);
    else
        return __builtin_fma (a, b, c);
#else
    return a * b + c;
#endif
}

inline float bitsToFloat (uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

inline uint32_t floatToBits (float f) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

inline float squareRoot (float x) noexcept
{
#if defined(_MSC_VER) && ! defined(__clang__)
    return sqrtf (x);
#else
    return __builtin_sqrtf (x);
#endif
}

// The smaller of a float and a non-negative limit (a NaN counts as the
// larger, so it comes out as the limit), by comparing bit patterns, which
// order like the values. Unlike a float comparison, the integer select keeps
// a loop vectorisable.
inline float minOfNonNegative (float a, float limit) noexcept
{
    const auto bitsA = floatToBits (a) & 0x7fffffffu;
    const auto bitsLimit = floatToBits (limit);
    return bitsToFloat (bitsA < bitsLimit ? bitsA : bitsLimit);
}

// False for both infinities and NaN.
inline bool isFinite (float x) noexcept
{
    return (floatToBits (x) & 0x7f800000u) != 0x7f800000u;
}

inline float finiteOrZero (float x) noexcept
{
    return isFinite (x) ? x : 0.0f;
}

inline float withSignOf (float magnitude, float sign) noexcept
{
    return bitsToFloat ((floatToBits (magnitude) & 0x7fffffffu) | (floatToBits (sign) & 0x80000000u));
}

// Adding this to a float of magnitude below 2^22 rounds it to an integer,
// which then sits in the low bits of the sum's pattern.
constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23

// 2^n for the integer n held in n + roundingShift, -126 <= n <= 127.
inline float powerOfTwo (float shiftedInteger) noexcept
{
    return bitsToFloat ((floatToBits (shiftedInteger) - floatToBits (roundingShift) + 127u) << 23);
}

// 2^x for |x| below 126: 2^n from the exponent bits times 2^f, |f| <= 1/2,
// by its Taylor series to f^7 (truncation below 1e-8).
inline float exp2Approx (float x) noexcept
{
    constexpr float c1 = 0.693147181f, c2 = 0.240226507f, c3 = 0.0555041087f, c4 = 0.00961812911f;
    constexpr float c5 = 0.00133335581f, c6 = 0.000154035304f, c7 = 1.52527338e-5f; // ln 2^k / k!

    const auto shifted = x + roundingShift;
    const auto f = x - (shifted - roundingShift);
    const auto f2 = f * f;
    const auto low = mulAdd (f2, mulAdd (f, c3, c2), mulAdd (f, c1, 1.0f));
    const auto high = mulAdd (f2, mulAdd (f, c7, c6), mulAdd (f, c5, c4));
    const auto p = mulAdd (f2 * f2, high, low);
    return p * powerOfTwo (shifted);
}

// sin (x) for |x| <= pi/2 by its Taylor series to x^13 (truncation below
// 7e-10 at pi/2).
inline float sinQuarterTurn (float x) noexcept
{
    const auto x2 = x * x;
    const auto x4 = x2 * x2;
    const auto low = mulAdd (x2, 1.0f / 120.0f, -1.0f / 6.0f);
    const auto middle = mulAdd (x2, 1.0f / 362880.0f, -1.0f / 5040.0f);
    const auto high = mulAdd (x2, 1.0f / 6227020800.0f, -1.0f / 39916800.0f);
    const auto p = mulAdd (x4, mulAdd (x4, high, middle), low);
    return x * (1.0f + x2 * p);
}

// tan (x) for 0 <= x <= 0.45 pi, the range of the filter's prewarped cutoff.
// cos (x) is taken as sin (pi/2 - x), with pi/2 split in two so that the
// difference keeps its precision where the tangent grows steep.
inline float tanBelowHalfPi (float x) noexcept
{
    constexpr float halfPiHigh = 1.57079637f;    // nearest float to pi/2
    constexpr float halfPiLow = -4.37113883e-8f; // pi/2 - halfPiHigh
    return sinQuarterTurn (x) / sinQuarterTurn ((halfPiHigh - x) + halfPiLow);
}

// sin (x) for 0 <= x <= 2 pi, rounded correctly in all but about 1 in 10^5
// cases: in double precision, x less the nearest multiple n of pi (pi in two
// parts), then the Taylor series of the remainder r, |r| <= pi/2, to r^15
// (truncation below 6e-12), negated for odd n.
inline float sineApprox (float x) noexcept
{
    constexpr double inversePi = 0.31830988618379067154;
    constexpr double doubleRoundingShift = 6755399441055744.0; // 1.5 * 2^52
    constexpr double piHigh = 3.1415926535897931160, piLow = 1.2246467991473532072e-16;

    const auto xd = (double) x;
    const auto shifted = xd * inversePi + doubleRoundingShift;
    const auto n = shifted - doubleRoundingShift; // 0 .. 2
    const auto r = (xd - n * piHigh) - n * piLow;
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto low = mulAdd (r2, 1.0 / 120.0, -1.0 / 6.0);
    const auto middle = mulAdd (r2, 1.0 / 362880.0, -1.0 / 5040.0);
    const auto high = mulAdd (r4, -1.0 / 1307674368000.0, mulAdd (r2, 1.0 / 6227020800.0, -1.0 / 39916800.0));
    const auto p = mulAdd (r4, mulAdd (r4, high, middle), low);
    const auto sine = (float) mulAdd (r * r2, p, r);

    uint64_t shiftedBits;
    std::memcpy (&shiftedBits, &shifted, sizeof (shiftedBits));
    return bitsToFloat (floatToBits (sine) ^ ((uint32_t) shiftedBits << 31));
}

// tanh (v) = e / (e + 2) with e = expm1 (2 |v|), the sign put back after.
// expm1 splits its argument into n ln 2 + r with |r| <= ln 2 / 2 and uses a
// Taylor series in r, so small inputs keep their relative precision. Beyond
// |v| = 9 tanh is 1 within a float step.
inline float tanhApprox (float v) noexcept
{
    constexpr float ln2High = 0.693145752f; // 16 significant bits, so n * ln2High is exact
    constexpr float ln2Low = 1.42860677e-6f;
    constexpr float invLn2 = 1.44269504f;

    // NaN is limited to 9 too, so a bad input sample saturates instead of
    // lodging in the filter for good.
    const auto y = 2.0f * minOfNonNegative (v, 9.0f);
    const auto shifted = mulAdd (y, invLn2, roundingShift);
    const auto n = shifted - roundingShift; // round (y / ln 2), 0 .. 26
    const auto r = (y - n * ln2High) - n * ln2Low;
    const auto r2 = r * r;
    const auto low = mulAdd (r, 1.0f / 6.0f, 0.5f);
    const auto middle = mulAdd (r, 1.0f / 120.0f, 1.0f / 24.0f);
    const auto high = mulAdd (r, 1.0f / 5040.0f, 1.0f / 720.0f);
    const auto p = mulAdd (r2, mulAdd (r2 * r2, high, mulAdd (r2, middle, low)), r);
    const auto twoToN = powerOfTwo (shifted);
    const auto e = mulAdd (twoToN, p, twoToN - 1.0f);
    return withSignOf (e / (e + 2.0f), v);
}

// One step of the trapezoidal state-variable filter; returns the low-pass
// output. s1 = 2 band - s1 is one rounding either way, since 2 band is exact.
inline float lowPassStep (float u, float a1, float a2, float a3, float& s1, float& s2) noexcept
{
    const auto e = u - s2;
    const auto band = a1 * s1 + a2 * e;
    const auto low = s2 + a2 * s1 + a3 * e;
    s1 = mulAdd (2.0f, band, -s1);
    s2 = mulAdd (2.0f, low, -s2);
    return low;
}

#if BRUMO_KERNEL_PAIRS
// 2 x - y, rounded once.
inline __m128 twiceLess (__m128 x, __m128 y) noexcept
{
#if BRUMO_KERNEL_FUSED_MULTIPLY_ADD
    return _mm_fmsub_ps (_mm_set1_ps (2.0f), x, y);
#else
    return _mm_sub_ps (_mm_add_ps (x, x), y);
#endif
}

// Two floats into the low lanes (the rest zero). The integer load is the one
// whose type may alias floats.
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

// The same step for a register of channels.
inline __m128 lowPassStep (__m128 u, __m128 a1, __m128 a2, __m128 a3, __m128& s1, __m128& s2) noexcept
{
    const auto e = _mm_sub_ps (u, s2);
    const auto band = _mm_add_ps (_mm_mul_ps (a1, s1), _mm_mul_ps (a2, e));
    const auto low = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (a2, s1)), _mm_mul_ps (a3, e));
    s1 = twiceLess (band, s1);
    s2 = twiceLess (low, s2);
    return low;
}
#endif

// Computed for every sample and then chosen, which keeps the loop free of
// branches. A NaN is passed on as it came.
inline float softLimit (float v) noexcept
{
    const auto magnitude = withSignOf (v, 1.0f);
    const auto bent = withSignOf (limiterKnee + limiterRange * tanhApprox ((magnitude - limiterKnee) / limiterRange), v);
    return magnitude > limiterKnee ? bent : v;
}

// The LFO's phase before each sample of a pass, and after the pass, stepped
// by repeated addition in double precision as the LFO's clock is defined.
// While the phase stays below the next power of two above it, every sum
// rounds the increment to the same multiple of that binade's unit, so the
// phase after j steps is start + j * step exactly, and the loop vectorises.
// A pass that reaches a power of two (or wraps at 1) steps one by one.
double stepPhase (double start, double increment, float* phase, int n) noexcept
{
    const auto next = start + increment;
    const auto step = next - start;
    const auto end = start + (double) n * step;

    uint64_t startBits;
    std::memcpy (&startBits, &start, sizeof (startBits));
    const auto topBits = (startBits & 0x7ff0000000000000ull) + (1ull << 52);
    double top;
    std::memcpy (&top, &topBits, sizeof (top));

    // A tie between two multiples goes to the even one, which can make the
    // first step differ from the rest.
    const auto nextStep = (next + increment) - next;

    if (start > 0.0 && end < top && ! (nextStep < step || nextStep > step))
    {
        for (int j = 0; j < n; ++j)
            phase[j] = (float) (start + (double) j * step);

        return end;
    }

    auto now = start;

    for (int j = 0; j < n; ++j)
    {
        phase[j] = (float) now;
        now += increment;

        if (now >= 1.0)
            now -= 1.0;
    }

    return now;
}

// The state is made sound before each run and after each pass, so that
// nothing can lodge in it: a NaN or an infinity that a run left in a filter
// state or the delay time (from a parameter's NaN, or a filter driven beyond
// its range) is flushed, and an index or a phase out of its bounds starts
// afresh. For any state that finite input and parameters leave, this changes
// nothing.
void makeSound (RecursionState& state, const ChunkSettings& settings) noexcept
{
    const auto length = settings.delayLength;

    if (! (state.phase >= 0.0 && state.phase < 1.0))
        state.phase = 0.0;

    if (state.delayWriteIndex < 0 || state.delayWriteIndex >= length)
        state.delayWriteIndex = 0;

    if (! (state.smoothedDelay >= 0.0f && state.smoothedDelay < (float) length))
        state.smoothedDelay = settings.restingDelay;

    state.filterS1Left = finiteOrZero (state.filterS1Left);
    state.filterS2Left = finiteOrZero (state.filterS2Left);
    state.filterS1Right = finiteOrZero (state.filterS1Right);
    state.filterS2Right = finiteOrZero (state.filterS2Right);
}

// Zero for every NaN or infinity among the n samples written into a delay
// line from first on (wrapping once at most), and in its mirror of sample 0.
void flushNonFinite (float* line, int first, int n, int length) noexcept
{
    const auto end = first + n;
    const auto flush = [line] (int from, int to) {
        for (int i = from; i < to; ++i)
            line[i] = finiteOrZero (line[i]);
    };

    flush (first, end < length ? end : length);

    if (end >= length)
        flush (0, end - length);

    if (first == 0 || end > length)
        line[length] = line[0];
}

// One run of at most passLength samples. Everything free of feedback comes
// first, in loops short enough for the CPU to overlap their iterations. Then
// the recursions, alone in a scalar loop, so that it runs at the pace of
// their chains of dependent steps; then the delay line's reads.
void wetRun (RecursionState& state, const ChunkSettings& settings, const PassParameters& parameters, const float* inLeft, const float* inRight, float* __restrict wetLeft, float* __restrict wetRight, int n) noexcept
{
    const auto* depth = parameters.depth;
    const auto* squish = parameters.squish;
    const auto* bounce = parameters.bounce;
    const auto length = settings.delayLength;

    makeSound (state, settings);

    alignas (32) float phase[passLength];
    // Any usual increment is far below a cycle per sample.
    const auto increment = settings.phaseIncrement >= 0.0 && settings.phaseIncrement < 1.0 ? settings.phaseIncrement : 0.0;
    state.phase = stepPhase (state.phase, increment, phase, n);

    alignas (32) float sine[passLength];

    for (int j = 0; j < n; ++j)
        sine[j] = sineApprox (twoPi * phase[j]);

    alignas (32) float modulation[passLength], delayTarget[passLength], filterAmount[passLength];
    alignas (32) float gains[2 * passLength]; // left and right interleaved
    const auto restingDelay = settings.restingDelay;
    const auto delaySwing = settings.delaySwing;

    for (int j = 0; j < n; ++j)
    {
        const auto w = 2.0f * phase[j] - 1.0f;
        const auto w2 = w * w;
        const auto lfo = (1.0f - bounce[j]) * sine[j] + bounce[j] * (1.0f - 2.0f * w2 * w2);
        const auto h = lfo * depth[j];
        modulation[j] = h;
        delayTarget[j] = restingDelay + delaySwing * h;

        const auto level = 1.0f - levelDip * depth[j] * (0.5f * lfo + 0.5f);
        gains[2 * j] = level * (1.0f - balanceSwing * h);
        gains[2 * j + 1] = level * (1.0f + balanceSwing * h);

        const auto fullFilter = filterDepthScale * depth[j];
        filterAmount[j] = fullFilter < 1.0f ? fullFilter : 1.0f;
    }

    alignas (32) float angle[passLength];
    const auto maxCutoff = settings.maxCutoff;
    const auto sampleRate = settings.sampleRate;

    for (int j = 0; j < n; ++j)
    {
        const auto cutoff = minOfNonNegative (centreCutoffHz * exp2Approx (cutoffSwingOctaves * modulation[j]), maxCutoff);
        angle[j] = pi * cutoff / sampleRate;
    }

    alignas (32) float g[passLength];

    for (int j = 0; j < n; ++j)
        g[j] = tanBelowHalfPi (angle[j]);

    alignas (32) float coefficient1[passLength], coefficient2[passLength], coefficient3[passLength];

    for (int j = 0; j < n; ++j)
    {
        const auto k = 1.0f / (minimumQ + squishQ * squish[j]);
        const auto a1 = 1.0f / (1.0f + g[j] * (g[j] + k));
        const auto a2 = g[j] * a1;
        coefficient1[j] = a1;
        coefficient2[j] = a2;
        coefficient3[j] = g[j] * a2;
    }

    alignas (32) float drive[passLength], makeUp[passLength];

    for (int j = 0; j < n; ++j)
    {
        drive[j] = 1.0f + squishDrive * squish[j];
        makeUp[j] = squareRoot (drive[j]);
    }

    alignas (32) float saturatedLeft[passLength], saturatedRight[passLength];

    for (int j = 0; j < n; ++j)
        saturatedLeft[j] = tanhApprox (drive[j] * inLeft[j]);

    for (int j = 0; j < n; ++j)
        saturatedRight[j] = tanhApprox (drive[j] * inRight[j]);

    // Left and right interleaved, as the filter takes them.
    alignas (32) float input[2 * passLength];

    for (int j = 0; j < n; ++j)
    {
        input[2 * j] = saturatedLeft[j] / makeUp[j];
        input[2 * j + 1] = saturatedRight[j] / makeUp[j];
    }

    alignas (32) float delayTime[passLength];
    auto delay = state.smoothedDelay;
    const auto firstWriteIndex = state.delayWriteIndex;
    auto writeIndex = firstWriteIndex;
    auto* delayLeft = settings.delayLeft;
    auto* delayRight = settings.delayRight;

#if BRUMO_KERNEL_PAIRS
    // Both channels' states in the low two lanes; every lane rounds as the
    // scalar steps would.
    auto s1 = _mm_setr_ps (state.filterS1Left, state.filterS1Right, 0.0f, 0.0f);
    auto s2 = _mm_setr_ps (state.filterS2Left, state.filterS2Right, 0.0f, 0.0f);

    for (int j = 0; j < n; ++j)
    {
        const auto u = loadPair (input + 2 * j);
        const auto low = lowPassStep (u, _mm_set1_ps (coefficient1[j]), _mm_set1_ps (coefficient2[j]), _mm_set1_ps (coefficient3[j]), s1, s2);
        const auto y = _mm_add_ps (u, _mm_mul_ps (_mm_sub_ps (low, u), _mm_set1_ps (filterAmount[j])));
        const auto yLeft = _mm_cvtss_f32 (y), yRight = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
        const auto mirror = writeIndex == 0 ? length : writeIndex;
        delayLeft[writeIndex] = yLeft;
        delayRight[writeIndex] = yRight;
        delayLeft[mirror] = yLeft;
        delayRight[mirror] = yRight;

        delay = delay + (delayTarget[j] - delay) * delayFollow;
        delayTime[j] = delay;

        if (++writeIndex >= length)
            writeIndex = 0;
    }

    alignas (16) float states[8];
    _mm_store_ps (states, s1);
    _mm_store_ps (states + 4, s2);
    state.filterS1Left = states[0];
    state.filterS1Right = states[1];
    state.filterS2Left = states[4];
    state.filterS2Right = states[5];
#else
    auto s1Left = state.filterS1Left, s2Left = state.filterS2Left;
    auto s1Right = state.filterS1Right, s2Right = state.filterS2Right;

    for (int j = 0; j < n; ++j)
    {
        const auto uLeft = input[2 * j], uRight = input[2 * j + 1];
        const auto lowLeft = lowPassStep (uLeft, coefficient1[j], coefficient2[j], coefficient3[j], s1Left, s2Left);
        const auto lowRight = lowPassStep (uRight, coefficient1[j], coefficient2[j], coefficient3[j], s1Right, s2Right);
        const auto yLeft = uLeft + (lowLeft - uLeft) * filterAmount[j];
        const auto yRight = uRight + (lowRight - uRight) * filterAmount[j];
        const auto mirror = writeIndex == 0 ? length : writeIndex;
        delayLeft[writeIndex] = yLeft;
        delayRight[writeIndex] = yRight;
        delayLeft[mirror] = yLeft;
        delayRight[mirror] = yRight;

        delay = delay + (delayTarget[j] - delay) * delayFollow;
        delayTime[j] = delay;

        if (++writeIndex >= length)
            writeIndex = 0;
    }

    state.filterS1Left = s1Left;
    state.filterS2Left = s2Left;
    state.filterS1Right = s1Right;
    state.filterS2Right = s2Right;
#endif

    state.smoothedDelay = delay;
    state.delayWriteIndex = writeIndex;

    // Only finite values stay in the line, so none lingers there: what this
    // run wrote is flushed before anything reads it, outside the recursions'
    // loop, whose pace it would otherwise share.
    flushNonFinite (delayLeft, firstWriteIndex, n, length);
    flushNonFinite (delayRight, firstWriteIndex, n, length);

    // The reads. A position that rounds up to the length reads index 0 (the
    // fraction is taken before wrapping, so it is not a far extrapolation),
    // and the sample after the last is the mirror of the first, so the two
    // samples of a read always lie side by side. The delay time is limited
    // to the line (a NaN to 0) before it becomes an index, so every read lies
    // inside the line whatever the time holds; a usual time is far inside.
    alignas (32) int index0[passLength];
    alignas (32) float fraction[passLength];
    const auto lengthAsFloat = (float) length;
    const auto longestDelay = (float) (length - 1);

    for (int j = 0; j < n; ++j)
    {
        const auto unwrapped = firstWriteIndex + j;
        const auto sampleIndex = unwrapped >= length ? unwrapped - length : unwrapped;
        const auto positive = delayTime[j] > 0.0f ? delayTime[j] : 0.0f;
        const auto time = positive < longestDelay ? positive : longestDelay;
        const auto position = (float) sampleIndex - time;
        const auto readPosition = position < 0.0f ? position + lengthAsFloat : position;
        const auto whole = (int) readPosition;
        fraction[j] = readPosition - (float) whole;
        index0[j] = whole >= length ? whole - length : whole;
    }

#if BRUMO_KERNEL_PAIRS
    for (int j = 0; j < n; ++j)
    {
        const auto i0 = index0[j];
        const auto left = loadPair (delayLeft + i0);
        const auto right = loadPair (delayRight + i0);
        const auto first = _mm_unpacklo_ps (left, right); // left 0, right 0, left 1, right 1
        const auto second = _mm_movehl_ps (first, first);
        const auto delayed = _mm_add_ps (first, _mm_mul_ps (_mm_sub_ps (second, first), _mm_set1_ps (fraction[j])));
        const auto wet = _mm_mul_ps (delayed, loadPair (gains + 2 * j));
        wetLeft[j] = _mm_cvtss_f32 (wet);
        wetRight[j] = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, 1));
    }
#else
    for (int j = 0; j < n; ++j)
    {
        const auto i0 = index0[j];
        wetLeft[j] = (delayLeft[i0] + (delayLeft[i0 + 1] - delayLeft[i0]) * fraction[j]) * gains[2 * j];
        wetRight[j] = (delayRight[i0] + (delayRight[i0 + 1] - delayRight[i0]) * fraction[j]) * gains[2 * j + 1];
    }
#endif
}

void wetPass (RecursionState& state, const ChunkSettings& settings, const PassParameters& parameters, const float* inLeft, const float* inRight, float* wetLeft, float* wetRight, int numSamples) noexcept
{
    // The reads come after all of a run's writes, which is the same as
    // reading sample by sample only while no read reaches back as far as a
    // sample written later in the run: the delay line is long enough for
    // that at any usual sample rate, and otherwise runs are single samples.
    // A run also never wraps past the line twice.
    const auto farthestRead = settings.restingDelay + settings.delaySwing + 2.0f;
    const auto runLength = farthestRead + (float) passLength < (float) settings.delayLength && settings.delayLength > passLength ? passLength : 1;

    if (settings.delayLength <= 0)
        return;

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto n = numSamples - start < runLength ? numSamples - start : runLength;
        const PassParameters run { parameters.depth + start, parameters.squish + start, parameters.bounce + start };
        wetRun (state, settings, run, inLeft + start, inRight + start, wetLeft + start, wetRight + start, n);
    }

    makeSound (state, settings);
}

// The bit pattern of the largest magnitude added, which orders like the value.
struct PeakBits
{
    uint32_t bits = 0;

    void add (float v) noexcept
    {
        const auto b = floatToBits (v) & 0x7fffffffu;
        bits = b > bits ? b : bits;
    }
};

inline float blended (float wet, float dry, float mix, float gain) noexcept
{
    return gain * (mix * wet + (1.0f - mix) * dry);
}

// g (m wet + (1 - m) dry) over io, which holds the wet signal or the dry
// one; returns the peak's bits.
template <bool ioHoldsWet>
uint32_t blendOver (float* io, const float* __restrict other, const float* __restrict mix, const float* __restrict gain, int n) noexcept
{
    PeakBits peak;

    for (int j = 0; j < n; ++j)
    {
        const auto v = ioHoldsWet ? blended (io[j], other[j], mix[j], gain[j]) : blended (other[j], io[j], mix[j], gain[j]);
        io[j] = v;
        peak.add (v);
    }

    return peak.bits;
}

// The same into an output of its own.
uint32_t blendApart (float* __restrict out, const float* __restrict wet, const float* __restrict dry, const float* __restrict mix, const float* __restrict gain, int n) noexcept
{
    PeakBits peak;

    for (int j = 0; j < n; ++j)
    {
        const auto v = blended (wet[j], dry[j], mix[j], gain[j]);
        out[j] = v;
        peak.add (v);
    }

    return peak.bits;
}

void limit (float* __restrict values, int n) noexcept
{
    for (int j = 0; j < n; ++j)
        values[j] = softLimit (values[j]);
}

// The limiter leaves everything up to its knee alone, which is most passes of
// most music, so it runs only on passes that reach beyond.
void outputPass (float* wetLeft, float* wetRight, const float* dryLeft, const float* dryRight, float* left, float* right, const float* mix, const float* gain, int numSamples) noexcept
{
    const auto kneeBits = floatToBits (limiterKnee);

    if (right != nullptr)
    {
        const auto blendChannel = [&] (float* out, const float* wet, const float* dry) {
            return out == dry ? blendOver<false> (out, wet, mix, gain, numSamples) : blendApart (out, wet, dry, mix, gain, numSamples);
        };

        const auto peakLeft = blendChannel (left, wetLeft, dryLeft);
        const auto peakRight = blendChannel (right, wetRight, dryRight);

        if (peakLeft > kneeBits || peakRight > kneeBits)
        {
            limit (left, numSamples);
            limit (right, numSamples);
        }

        return;
    }

    // Both results of a mono buffer wait in the wet channels, each limited,
    // until they are averaged into its one channel.
    const auto peakLeft = blendOver<true> (wetLeft, dryLeft, mix, gain, numSamples);
    const auto peakRight = blendOver<true> (wetRight, dryLeft, mix, gain, numSamples);

    if (peakLeft > kneeBits || peakRight > kneeBits)
    {
        limit (wetLeft, numSamples);
        limit (wetRight, numSamples);
    }

    for (int j = 0; j < numSamples; ++j)
        left[j] = (wetLeft[j] + wetRight[j]) * 0.5f;
}
} // namespace

namespace brumo::wobble::BRUMO_KERNEL_NAMESPACE
{
extern const Kernel kernel;
const Kernel kernel { wetPass, outputPass };
} // namespace brumo::wobble::BRUMO_KERNEL_NAMESPACE
