#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brumo::host
{
// The built bundle in the build tree.
juce::File bundle();

// Where host tests write pictures for a person to look at.
juce::File outputFolder();

// The descriptions a VST3 host finds in the bundle.
juce::OwnedArray<juce::PluginDescription> scanBundle();

// An instance of the bundle's plug-in, created as a DAW creates one;
// null (with the reason in error) when it cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

// Runs the host's message loop for about this long.
void pumpMessages (int milliseconds);
} // namespace brumo::host
