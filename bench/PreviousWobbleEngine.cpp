#include "PreviousWobbleEngine.h"
#include "processor/FloatingPointGuard.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// The engine as it was before its inner loops moved into the pass kernels,
// kept unchanged (only its parameters come as plain values) so that the
// benchmark can measure the speed-up in the same run.

namespace
{
// LFO cycles per beat for the synced choices of "rate", by choice index. The
// triplets come after "1/16", so the table is not monotonic.
constexpr std::array<double, 7> rateMultipliers { 0.25, 0.5, 1.0, 2.0, 4.0, 3.0, 6.0 };
constexpr int freeRateIndex = 7;    // "Free": the LFO runs at freeRate Hz
constexpr double minSyncBpm = 20.0; // limits of the tempo used for synced rates
constexpr double maxSyncBpm = 400.0;

constexpr int minChunkSize = 64;          // samples
constexpr double smoothingSeconds = 0.03; // ramp length of every parameter smoother

constexpr double maxDelaySeconds = 0.05;
constexpr int minDelaySamples = 64;
constexpr int delayGuardSamples = 4;
constexpr double restingDelaySeconds = 0.012; // delay at the LFO's centre
constexpr double delaySwingSeconds = 0.0035;  // delay change per unit of modulation
constexpr float delayFollow = 0.0015f;        // one-pole step of the delay time, per sample

constexpr float centreCutoffHz = 1264.9f;
constexpr float cutoffSwingOctaves = 2.66f; // per unit of modulation
constexpr double maxCutoffFraction = 0.45;  // of the sample rate
constexpr double maxCutoffHz = 18000.0;
constexpr float minimumQ = 0.707f;
constexpr float squishQ = 6.0f;          // Q added at full squish
constexpr float squishDrive = 2.5f;      // drive added at full squish
constexpr float filterDepthScale = 1.5f; // the filter is fully in from depth 2/3 up

constexpr float levelDip = 0.6f;      // level lost at full depth and the top of the LFO
constexpr float balanceSwing = 0.45f; // left/right gain change per unit of modulation

constexpr float limiterKnee = 0.9f;
constexpr float limiterRange = 0.6f; // the output never exceeds knee + range

// The wet path runs in passes over this many samples at a time: the LFO,
// coefficient and saturation maths in a loop free of feedback, then the
// filter and delay recursions. The pass arrays live on the stack.
constexpr int passLength = 64;

// The LFO at a phase in cycles: a sine that starts at 0, blended by bounce
// into a flat-topped bump that is -1 at the ends of the cycle and +1 in its
// middle.
inline float lfoShape (float phase, float bounce) noexcept
{
    const auto w = 2.0f * phase - 1.0f;
    const auto w2 = w * w;
    return (1.0f - bounce) * std::sin (juce::MathConstants<float>::twoPi * phase)
           + bounce * (1.0f - 2.0f * w2 * w2);
}

inline float softLimit (float v) noexcept
{
    const auto magnitude = std::abs (v);

    if (magnitude <= limiterKnee)
        return v;

    return std::copysign (limiterKnee + limiterRange * std::tanh ((magnitude - limiterKnee) / limiterRange), v);
}

// One step of the trapezoidal state-variable filter; returns the low-pass output.
inline float lowPassStep (float u, float a1, float a2, float a3, float& s1, float& s2) noexcept
{
    const auto e = u - s2;
    const auto band = a1 * s1 + a2 * e;
    const auto low = s2 + a2 * s1 + a3 * e;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return low;
}

// exp2, tan and tanh below take most of the wet loop's time as library calls
// (tanh twice per frame). Written as straight-line arithmetic, they
// vectorise; each stays within a few units in the last place of the
// library's result over the range used here.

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

// The smaller of two non-negative floats (a NaN counts as the larger), by
// comparing their bit patterns, which order like the values. Unlike a float
// comparison, the integer select keeps a loop vectorisable.
inline float minOfNonNegative (float a, float b) noexcept
{
    const auto bitsA = floatToBits (a) & 0x7fffffffu;
    const auto bitsB = floatToBits (b);
    return bitsToFloat (bitsA < bitsB ? bitsA : bitsB);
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
    const auto p = 1.0f + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * (c6 + f * c7))))));
    return p * powerOfTwo (shifted);
}

// sin (x) for 0 <= x <= pi/2 by its Taylor series to x^13 (truncation below
// 7e-10 at pi/2).
inline float sinQuarterTurn (float x) noexcept
{
    const auto x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f + x2 * (1.0f / 6227020800.0f)))))));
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
    const auto shifted = y * invLn2 + roundingShift;
    const auto n = shifted - roundingShift; // round (y / ln 2), 0 .. 26
    const auto r = (y - n * ln2High) - n * ln2Low;
    const auto p = r + r * r * (1.0f / 2.0f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f))))));
    const auto scale = powerOfTwo (shifted);
    const auto e = scale * p + (scale - 1.0f);
    return std::copysign (e / (e + 2.0f), v);
}
} // namespace

void PreviousWobbleEngine::prepare (double sampleRate, int maximumExpectedSamplesPerBlock, const Settings& settings)
{
    currentSampleRate = sampleRate;
    maxChunkSize = juce::jmax (maximumExpectedSamplesPerBlock, minChunkSize);

    wetBuffer.setSize (2, maxChunkSize);
    wetBuffer.clear();

    delayLength = juce::jmax ((int) std::ceil (maxDelaySeconds * sampleRate), minDelaySamples) + delayGuardSamples;
    delayBuffer.setSize (2, delayLength);
    delayBuffer.clear();

    delayWriteIndex = 0;
    filterS1Left = filterS2Left = filterS1Right = filterS2Right = 0.0f;
    lfoPhase = 0.0;
    hostBpm = 120.0;
    smoothedDelay = (float) (restingDelaySeconds * sampleRate);

    const auto resetTo = [sampleRate] (juce::SmoothedValue<float>& smoother, float value) {
        smoother.reset (sampleRate, smoothingSeconds);
        smoother.setCurrentAndTargetValue (value);
    };

    resetTo (wobbleSmoothed, settings.wobble);
    resetTo (mixSmoothed, settings.mix);
    resetTo (gainSmoothed, juce::Decibels::decibelsToGain (settings.gainDb));
    resetTo (squishSmoothed, settings.squish);
    resetTo (bounceSmoothed, settings.bounce);
}

void PreviousWobbleEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings, double bpm) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0 || maxChunkSize <= 0 || delayLength <= 0)
        return;

    if (bpm > 0.0)
        hostBpm = bpm;

    for (int start = 0; start < numSamples; start += maxChunkSize)
        processChunk (buffer, start, juce::jmin (maxChunkSize, numSamples - start), settings);
}

void PreviousWobbleEngine::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const Settings& settings) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0 || delayLength <= 0)
        return;

    jassert (numSamples <= maxChunkSize);

    // A mono buffer feeds both wet channels.
    const auto* dryLeft = buffer.getReadPointer (0, startSample);
    const auto* dryRight = numChannels > 1 ? buffer.getReadPointer (1, startSample) : dryLeft;
    auto* wetLeft = wetBuffer.getWritePointer (0);
    auto* wetRight = wetBuffer.getWritePointer (1);
    std::copy (dryLeft, dryLeft + numSamples, wetLeft);
    std::copy (dryRight, dryRight + numSamples, wetRight);

    wobbleSmoothed.setTargetValue (settings.wobble);
    mixSmoothed.setTargetValue (settings.mix);
    gainSmoothed.setTargetValue (juce::Decibels::decibelsToGain (settings.gainDb));
    squishSmoothed.setTargetValue (settings.squish);
    bounceSmoothed.setTargetValue (settings.bounce);

    const auto rateIndex = juce::jlimit (0, freeRateIndex, settings.rate);
    const auto rateHz = rateIndex < freeRateIndex
                            ? juce::jlimit (minSyncBpm, maxSyncBpm, hostBpm) / 60.0 * rateMultipliers[(size_t) rateIndex]
                            : (double) settings.freeRate;
    const auto phaseIncrement = rateHz / currentSampleRate; // cycles per sample

    const auto restingDelay = (float) (restingDelaySeconds * currentSampleRate); // samples
    const auto delaySwing = (float) (delaySwingSeconds * currentSampleRate);
    const auto maxCutoff = (float) juce::jmin (maxCutoffFraction * currentSampleRate, maxCutoffHz);
    const auto sampleRate = (float) currentSampleRate;

    auto* delayLeft = delayBuffer.getWritePointer (0);
    auto* delayRight = delayBuffer.getWritePointer (1);
    auto phase = lfoPhase;

    for (int passStart = 0; passStart < numSamples; passStart += passLength)
    {
        const auto passSize = juce::jmin (passLength, numSamples - passStart);
        auto* inLeft = wetLeft + passStart;
        auto* inRight = wetRight + passStart;

        // Serial: the smoothers, the phase and the library's sin, which keeps
        // the modulation (and so the delay time) exact.
        float depth[passLength], squish[passLength], modulation[passLength];
        float lfoValue[passLength], makeUp[passLength], filterAmount[passLength];

        for (int j = 0; j < passSize; ++j)
        {
            depth[j] = wobbleSmoothed.getNextValue();
            squish[j] = squishSmoothed.getNextValue();
            const auto bounce = bounceSmoothed.getNextValue();

            lfoValue[j] = lfoShape ((float) phase, bounce);
            modulation[j] = lfoValue[j] * depth[j];
            makeUp[j] = std::sqrt (1.0f + squishDrive * squish[j]);
            filterAmount[j] = juce::jmin (1.0f, filterDepthScale * depth[j]);

            phase += phaseIncrement;

            if (phase >= 1.0)
                phase -= 1.0;
        }

        // Vectorised: coefficients, level, balance, delay target and saturation.
        float a1[passLength], a2[passLength], a3[passLength];
        float delayTarget[passLength], level[passLength], balanceLeft[passLength], balanceRight[passLength];

        for (int j = 0; j < passSize; ++j)
        {
            const auto cutoff = minOfNonNegative (centreCutoffHz * exp2Approx (cutoffSwingOctaves * modulation[j]), maxCutoff);
            const auto g = tanBelowHalfPi (juce::MathConstants<float>::pi * cutoff / sampleRate);
            const auto k = 1.0f / (minimumQ + squishQ * squish[j]);
            a1[j] = 1.0f / (1.0f + g * (g + k));
            a2[j] = g * a1[j];
            a3[j] = g * a2[j];

            delayTarget[j] = restingDelay + delaySwing * modulation[j];
            level[j] = 1.0f - levelDip * depth[j] * (0.5f * lfoValue[j] + 0.5f);
            balanceLeft[j] = 1.0f - balanceSwing * modulation[j];
            balanceRight[j] = 1.0f + balanceSwing * modulation[j];

            // In place: the copied input becomes the filter's input.
            const auto drive = 1.0f + squishDrive * squish[j];
            inLeft[j] = tanhApprox (drive * inLeft[j]) / makeUp[j];
            inRight[j] = tanhApprox (drive * inRight[j]) / makeUp[j];
        }

        for (int j = 0; j < passSize; ++j)
        {
            const auto uLeft = inLeft[j];
            const auto uRight = inRight[j];
            const auto lowLeft = lowPassStep (uLeft, a1[j], a2[j], a3[j], filterS1Left, filterS2Left);
            const auto lowRight = lowPassStep (uRight, a1[j], a2[j], a3[j], filterS1Right, filterS2Right);

            delayLeft[delayWriteIndex] = uLeft + (lowLeft - uLeft) * filterAmount[j];
            delayRight[delayWriteIndex] = uRight + (lowRight - uRight) * filterAmount[j];

            smoothedDelay += (delayTarget[j] - smoothedDelay) * delayFollow;

            auto readPosition = (float) delayWriteIndex - smoothedDelay;

            if (readPosition < 0.0f)
                readPosition += (float) delayLength;

            // The fraction is taken before wrapping: a position that rounds up
            // to delayLength reads index 0, not a far extrapolation past it.
            auto i0 = (int) readPosition;
            const auto fraction = readPosition - (float) i0;

            if (i0 >= delayLength)
                i0 -= delayLength;

            const auto i1 = i0 + 1 < delayLength ? i0 + 1 : 0;

            const auto delayedLeft = delayLeft[i0] + (delayLeft[i1] - delayLeft[i0]) * fraction;
            const auto delayedRight = delayRight[i0] + (delayRight[i1] - delayRight[i0]) * fraction;
            inLeft[j] = delayedLeft * level[j] * balanceLeft[j];
            inRight[j] = delayedRight * level[j] * balanceRight[j];

            if (++delayWriteIndex >= delayLength)
                delayWriteIndex = 0;
        }
    }

    lfoPhase = phase;
    displayRateHz = (float) rateHz;
    displayLfoValue = lfoShape ((float) phase, bounceSmoothed.getCurrentValue());

    auto* outLeft = buffer.getWritePointer (0, startSample);
    auto* outRight = numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    for (int j = 0; j < numSamples; ++j)
    {
        const auto mix = mixSmoothed.getNextValue();
        const auto gain = gainSmoothed.getNextValue();
        const auto left = softLimit (gain * (mix * wetLeft[j] + (1.0f - mix) * dryLeft[j]));
        const auto right = softLimit (gain * (mix * wetRight[j] + (1.0f - mix) * dryRight[j]));

        if (outRight != nullptr)
        {
            outLeft[j] = left;
            outRight[j] = right;
        }
        else
        {
            outLeft[j] = (left + right) * 0.5f;
        }
    }
}
