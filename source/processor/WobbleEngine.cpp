#include "BrumoAudioProcessor.h"
#include "FloatingPointGuard.h"
#include "WobbleConstants.h"
#include "WobbleKernel.h"

#include <array>
#include <cmath>

namespace
{
using namespace brumo::wobble;

// The LFO at a phase in cycles: a sine that starts at 0, blended by bounce
// into a flat-topped bump that is -1 at the ends of the cycle and +1 in its
// middle. The kernels compute it per sample; this is the editor's copy, once
// per chunk.
float lfoShape (float phase, float bounce) noexcept
{
    const auto w = 2.0f * phase - 1.0f;
    const auto w2 = w * w;
    return (1.0f - bounce) * std::sin (juce::MathConstants<float>::twoPi * phase)
           + bounce * (1.0f - 2.0f * w2 * w2);
}

// One pass's worth of values of a group of smoothers, one per sample each,
// exactly as getNextValue gives them. A resting smoother's values are its
// target, written again only when that changes or more are needed. While any
// of them ramps, all of them step in one loop, on copies that the compiler
// can keep in registers (the smoothers themselves might alias the values
// written here), so that their chains of additions overlap.
template <size_t count>
class PassValues
{
public:
    void next (const std::array<juce::SmoothedValue<float>*, count>& smoothers, int numSamples) noexcept
    {
        std::array<juce::SmoothedValue<float>, count> ramps;
        bool anyRamps = false;

        for (size_t k = 0; k < count; ++k)
        {
            ramps[k] = *smoothers[k];
            anyRamps = anyRamps || ramps[k].isSmoothing();
        }

        if (anyRamps)
        {
            for (int j = 0; j < numSamples; ++j)
                for (size_t k = 0; k < count; ++k)
                    values[k][(size_t) j] = ramps[k].getNextValue();

            for (size_t k = 0; k < count; ++k)
            {
                *smoothers[k] = ramps[k];
                targetCount[k] = 0;
            }

            return;
        }

        for (size_t k = 0; k < count; ++k)
        {
            const auto target = ramps[k].getTargetValue();

            if (targetCount[k] < numSamples || ! juce::exactlyEqual (values[k][0], target))
            {
                std::fill (values[k].begin(), values[k].begin() + numSamples, target);
                targetCount[k] = numSamples;
            }
        }
    }

    const float* operator[] (size_t k) const noexcept { return values[k].data(); }

private:
    std::array<std::array<float, passLength>, count> values;
    std::array<int, count> targetCount {}; // leading values known to hold the target
};
} // namespace

void BrumoAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
    {
        maxChunkSize = 0;
        delayLength = 0;
        wobbleKernel = nullptr;
        return;
    }

    currentSampleRate = sampleRate;
    maxChunkSize = juce::jlimit (minChunkSize, largestChunkSize, maximumExpectedSamplesPerBlock);

    wetBuffer.setSize (2, maxChunkSize);
    wetBuffer.clear();
    dryBuffer.setSize (2, maxChunkSize);
    dryBuffer.clear();

    delayLength = juce::jmax ((int) std::ceil (maxDelaySeconds * sampleRate), minDelaySamples) + delayGuardSamples;
    // One sample more than the line holds, kept equal to its first sample,
    // so that an interpolated read never wraps between its two samples.
    delayBuffer.setSize (2, delayLength + 1);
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

    resetTo (wobbleSmoothed, parameters.wobble.get());
    resetTo (mixSmoothed, parameters.mix.get());
    resetTo (gainSmoothed, juce::Decibels::decibelsToGain (parameters.gain.get()));
    resetTo (squishSmoothed, parameters.squish.get());
    resetTo (bounceSmoothed, parameters.bounce.get());

    // A host that prepares again while bypassed stays bypassed, with no fade.
    resetTo (bypassSmoothed, bypassSmoothed.getTargetValue());

    wobbleKernel = &brumo::wobble::kernelFor (brumo::wobble::selectedPath());
}

void BrumoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void BrumoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void BrumoAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0 || maxChunkSize <= 0 || delayLength <= 0)
        return;

    // Only the tempo is followed; a missing or unusable one keeps the last.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
                hostBpm = *bpm;

    bypassSmoothed.setTargetValue (bypassed ? 1.0f : 0.0f);

    for (int start = 0; start < numSamples; start += maxChunkSize)
    {
        const auto chunkSize = juce::jmin (maxChunkSize, numSamples - start);

        if (bypassSmoothed.isSmoothing() || bypassed)
            processChunkCrossfaded (buffer, start, chunkSize);
        else
            processChunk (buffer, start, chunkSize);
    }
}

void BrumoAudioProcessor::processChunkCrossfaded (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // Channels 0 and 1 are the ones the engine writes; a mono buffer has one.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);

    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, startSample, numSamples);

    // The engine runs on while bypassed, so its delay line and filters hold
    // the present input, not a stale one, when the bypass ends.
    processChunk (buffer, startSample, numSamples);

    // Settled in the bypass: the input, as it came.
    if (! bypassSmoothed.isSmoothing())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, startSample, dryBuffer, ch, 0, numSamples);

        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        const auto bypass = bypassSmoothed.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // Written so that the end of a fade passes the input bit for bit.
            auto* out = buffer.getWritePointer (ch, startSample);
            out[j] = (1.0f - bypass) * out[j] + bypass * dryBuffer.getSample (ch, j);
        }
    }
}

void BrumoAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0 || delayLength <= 0 || wobbleKernel == nullptr)
        return;

    jassert (numSamples <= maxChunkSize);

    // A mono buffer feeds both wet channels.
    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    const auto* dryRight = right != nullptr ? right : left;
    auto* wetLeft = wetBuffer.getWritePointer (0);
    auto* wetRight = wetBuffer.getWritePointer (1);

    wobbleSmoothed.setTargetValue (parameters.wobble.get());
    mixSmoothed.setTargetValue (parameters.mix.get());
    gainSmoothed.setTargetValue (juce::Decibels::decibelsToGain (parameters.gain.get()));
    squishSmoothed.setTargetValue (parameters.squish.get());
    bounceSmoothed.setTargetValue (parameters.bounce.get());

    // One multiplier per note value of the table's choices, then "Free". The
    // limit keeps the look-up sound whatever index the choice holds.
    static_assert (std::size (ParameterTable::rateChoices) == std::size (rateMultipliers) + 1 && freeRateIndex == (int) std::size (rateMultipliers));
    const auto rateIndex = juce::jlimit (0, freeRateIndex, parameters.rate.getIndex());
    const auto chosenRateHz = rateIndex < freeRateIndex
                                  ? juce::jlimit (minSyncBpm, maxSyncBpm, hostBpm) / 60.0 * rateMultipliers[(size_t) rateIndex]
                                  : (double) parameters.freeRate.get();
    const auto rateHz = std::isfinite (chosenRateHz) && chosenRateHz >= 0.0 ? chosenRateHz : 0.0;

    const brumo::wobble::ChunkSettings settings {
        rateHz / currentSampleRate, // cycles per sample
        (float) (restingDelaySeconds * currentSampleRate),
        (float) (delaySwingSeconds * currentSampleRate),
        (float) juce::jmin (maxCutoffFraction * currentSampleRate, maxCutoffHz),
        (float) currentSampleRate,
        delayBuffer.getWritePointer (0),
        delayBuffer.getWritePointer (1),
        delayLength
    };

    brumo::wobble::RecursionState state { lfoPhase, filterS1Left, filterS2Left, filterS1Right, filterS2Right, smoothedDelay, delayWriteIndex };
    PassValues<3> wetParameters; // depth, squish, bounce

    for (int passStart = 0; passStart < numSamples; passStart += passLength)
    {
        const auto passSize = juce::jmin (passLength, numSamples - passStart);
        wetParameters.next ({ &wobbleSmoothed, &squishSmoothed, &bounceSmoothed }, passSize);
        const brumo::wobble::PassParameters parameters { wetParameters[0], wetParameters[1], wetParameters[2] };
        wobbleKernel->wetPass (state, settings, parameters, left + passStart, dryRight + passStart, wetLeft + passStart, wetRight + passStart, passSize);
    }

    lfoPhase = state.phase;
    filterS1Left = state.filterS1Left;
    filterS2Left = state.filterS2Left;
    filterS1Right = state.filterS1Right;
    filterS2Right = state.filterS2Right;
    smoothedDelay = state.smoothedDelay;
    delayWriteIndex = state.delayWriteIndex;

    // The editor draws with these: never a NaN, whatever a smoother holds.
    const auto shape = lfoShape ((float) lfoPhase, bounceSmoothed.getCurrentValue());
    displayRateHz.store ((float) rateHz, std::memory_order_relaxed);
    displayLfoValue.store (std::isfinite (shape) ? shape : 0.0f, std::memory_order_relaxed);

    // The output goes over the dry input, which the wet path has read.
    PassValues<2> outputParameters; // mix, gain

    for (int passStart = 0; passStart < numSamples; passStart += passLength)
    {
        const auto passSize = juce::jmin (passLength, numSamples - passStart);
        outputParameters.next ({ &mixSmoothed, &gainSmoothed }, passSize);
        wobbleKernel->outputPass (wetLeft + passStart, wetRight + passStart, left + passStart, right != nullptr ? right + passStart : nullptr, outputParameters[0], outputParameters[1], passSize);
    }
}
