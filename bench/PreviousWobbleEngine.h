#pragma once

#include "WobbleReference.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The wobble engine's former formulation, one scalar loop after another, for
// the engine benchmark's same-run comparison. The tests hold the engine of
// the product to the reference model; this copy is frozen and used nowhere
// else.
class PreviousWobbleEngine
{
public:
    using Settings = brumo::reference::Settings;

    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock, const Settings& settings);
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings, double bpm) noexcept;

    float displayRateHz = 2.0f, displayLfoValue = 0.0f;

private:
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const Settings& settings) noexcept;

    double lfoPhase = 0.0;
    double hostBpm = 120.0;
    float filterS1Left = 0.0f, filterS2Left = 0.0f;
    float filterS1Right = 0.0f, filterS2Right = 0.0f;
    juce::AudioBuffer<float> delayBuffer;
    int delayLength = 0;
    int delayWriteIndex = 0;
    float smoothedDelay = 0.0f;
    double currentSampleRate = 44100.0;
    int maxChunkSize = 0;
    juce::AudioBuffer<float> wetBuffer;
    juce::SmoothedValue<float> wobbleSmoothed, mixSmoothed, gainSmoothed, squishSmoothed, bounceSmoothed;
};
