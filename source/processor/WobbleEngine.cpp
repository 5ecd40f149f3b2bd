#include "BrumoAudioProcessor.h"

// The engine arrives separately; until then audio passes through untouched.

void BrumoAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    maxChunkSize = juce::jmax (maximumExpectedSamplesPerBlock, 64);
}

void BrumoAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

void BrumoAudioProcessor::processChunk (juce::AudioBuffer<float>&, int, int) noexcept
{
}
