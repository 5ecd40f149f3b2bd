#include "BrumoAudioProcessor.h"

// The saved state arrives with the preset store; until then nothing is saved.

void BrumoAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void BrumoAudioProcessor::setStateInformation (const void*, int)
{
}
