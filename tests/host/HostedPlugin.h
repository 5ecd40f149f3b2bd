#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brumo::host
{
// The plug-in formats whose built bundles a host test can load.
enum class Format
{
    vst3,
    lv2
};

// The built bundle in the build tree (see BRUMO_VST3_INSTALLED).
juce::File bundle (Format format = Format::vst3);

// The Brumo.vst3 that JUCE's VST3 scan finds in its default folders, or none.
juce::File installedVst3Bundle();

// Where host tests write pictures for a person to look at.
juce::File outputFolder();

// The descriptions a host of that format finds in the bundle.
juce::OwnedArray<juce::PluginDescription> scanBundle (Format format = Format::vst3);

// An instance of the bundle's plug-in, created as a DAW creates one;
// null (with the reason in error) when it cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate,
                                                       int blockSize,
                                                       juce::String& error,
                                                       Format format = Format::vst3);

// The same for the bundle at bundleFile, of that format.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundleFile,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error,
                                                       Format format);

// Runs the host's message loop for about this long.
void pumpMessages (int milliseconds);

// A bus layout a host may offer, and whether the plug-in should take it.
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool supported;
};

// Checks each case against the plug-in's answer (GoogleTest expectations).
void expectLayouts (juce::AudioPluginInstance& plugin, std::initializer_list<LayoutCase> cases);
} // namespace brumo::host
