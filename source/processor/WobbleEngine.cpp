#include "BrumoAudioProcessor.h"
#include "FloatingPointGuard.h"
#include "WobbleConstants.h"
#include "WobbleKernel.h"

#include <algorithm>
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

// The dry input into the output, unless it is already there.
void copyDry (const float* in, float* out, int numSamples) noexcept
{
    if (in != nullptr && out != nullptr && in != out)
        std::copy (in, in + numSamples, out);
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

BrumoAudioProcessor::Channels BrumoAudioProcessor::Channels::from (int startSample) const noexcept
{
    const auto at = [startSample] (auto* channel) { return channel != nullptr ? channel + startSample : channel; };
    return { at (inLeft), at (inRight), at (left), at (right) };
}

BrumoAudioProcessor::Channels BrumoAudioProcessor::inPlace (juce::AudioBuffer<float>& buffer) noexcept
{
    // Channels 0 and 1 are the ones the engine writes; a mono buffer has one.
    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    return { left, right, left, right };
}

void BrumoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (inPlace (buffer), buffer.getNumSamples(), false);
}

void BrumoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (inPlace (buffer), buffer.getNumSamples(), true);
}

void BrumoAudioProcessor::processBlockOutOfPlace (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    processOutOfPlace (input, output, midi, false);
}

void BrumoAudioProcessor::processBlockBypassedOutOfPlace (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    processOutOfPlace (input, output, midi, true);
}

void BrumoAudioProcessor::processOutOfPlace (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, bool bypassed)
{
    const auto numChannels = output.getNumChannels();

    // Anything but the engine's own mono or stereo goes the in-place way:
    // copied into the output, which is then processed.
    if (input.getNumChannels() != numChannels || input.getNumSamples() != output.getNumSamples() || numChannels < 1 || numChannels > 2)
    {
        if (bypassed)
            AudioProcessor::processBlockBypassedOutOfPlace (input, output, midi);
        else
            AudioProcessor::processBlockOutOfPlace (input, output, midi);

        return;
    }

    const auto stereo = numChannels == 2;
    const Channels channels { input.getReadPointer (0), stereo ? input.getReadPointer (1) : nullptr, output.getWritePointer (0), stereo ? output.getWritePointer (1) : nullptr };
    process (channels, output.getNumSamples(), bypassed);
}

void BrumoAudioProcessor::process (const Channels& channels, int numSamples, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (numSamples <= 0 || channels.left == nullptr)
        return;

    // Not prepared for this rate: the input passes as it came.
    if (maxChunkSize <= 0 || delayLength <= 0 || wobbleKernel == nullptr)
    {
        copyDry (channels.inLeft, channels.left, numSamples);
        copyDry (channels.inRight, channels.right, numSamples);
        return;
    }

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
            processChunkCrossfaded (channels.from (start), chunkSize);
        else
            processChunk (channels.from (start), chunkSize);
    }
}

void BrumoAudioProcessor::processChunkCrossfaded (const Channels& channels, int numSamples) noexcept
{
    // The dry signal: the input where it lies apart from the output, which
    // the engine overwrites, or else a copy of it.
    const auto dryOf = [this, numSamples] (const float* in, const float* out, int channel) -> const float* {
        if (in == nullptr || in != out)
            return in;

        dryBuffer.copyFrom (channel, 0, in, numSamples);
        return dryBuffer.getReadPointer (channel);
    };

    const auto* dryLeft = dryOf (channels.inLeft, channels.left, 0);
    const auto* dryRight = dryOf (channels.inRight, channels.right, 1);

    // The engine runs on while bypassed, so its delay line and filters hold
    // the present input, not a stale one, when the bypass ends.
    processChunk (channels, numSamples);

    // Settled in the bypass: the input, as it came.
    if (! bypassSmoothed.isSmoothing())
    {
        copyDry (dryLeft, channels.left, numSamples);
        copyDry (dryRight, channels.right, numSamples);
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        const auto bypass = bypassSmoothed.getNextValue();

        // Written so that the end of a fade passes the input bit for bit.
        channels.left[j] = (1.0f - bypass) * channels.left[j] + bypass * dryLeft[j];

        if (channels.right != nullptr)
            channels.right[j] = (1.0f - bypass) * channels.right[j] + bypass * dryRight[j];
    }
}

void BrumoAudioProcessor::processChunk (const Channels& channels, int numSamples) noexcept
{
    if (numSamples <= 0 || delayLength <= 0 || wobbleKernel == nullptr)
        return;

    jassert (numSamples <= maxChunkSize);

    // A mono input feeds both wet channels.
    const auto* inLeft = channels.inLeft;
    const auto* inRight = channels.inRight != nullptr ? channels.inRight : inLeft;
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
        wobbleKernel->wetPass (state, settings, parameters, inLeft + passStart, inRight + passStart, wetLeft + passStart, wetRight + passStart, passSize);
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

    // The output may go over the dry input, which the wet path has read.
    PassValues<2> outputParameters; // mix, gain

    for (int passStart = 0; passStart < numSamples; passStart += passLength)
    {
        const auto passSize = juce::jmin (passLength, numSamples - passStart);
        const auto pass = channels.from (passStart);
        outputParameters.next ({ &mixSmoothed, &gainSmoothed }, passSize);
        wobbleKernel->outputPass (wetLeft + passStart, wetRight + passStart, pass.inLeft, pass.inRight, pass.left, pass.right, outputParameters[0], outputParameters[1], passSize);
    }
}
