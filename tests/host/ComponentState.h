#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The state a VST3 host keeps in a project for the bundle's component, and
// the trailer JUCE's VST3 wrapper adds to it, built from their layouts so
// that tests can damage exactly one field.
namespace brumo::host
{
// The component state as JUCE's hosting keeps it: base64 text under
// "IComponent" in its own "VST3PluginState" document.
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);

// The same, from what the hosting saved (a project's copy).
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);

// Hands a component state back as a host reopening a project does: to the
// component, then to the controller.
void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

// The wrapper's trailer after the plug-in's own state: a zero word, the
// private data, that data's size (64-bit little-endian) and the identifier.
inline constexpr const char* trailerIdentifier = "JUCEPrivateData";
inline constexpr size_t trailerIdentifierSize = 15;

// The private data as the wrapper writes it: a value tree of the
// identifier's type holding its bypass flag.
juce::MemoryBlock privateData (bool bypassed);

// A component state: the plug-in's bytes, then a trailer around this private
// data, its size field holding sizeField when given (damaged), else the size.
juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginState,
                               const juce::MemoryBlock& privateBytes,
                               std::optional<juce::uint64> sizeField = {});

// The part of a component state before its trailer (all of it when it has
// none): the plug-in's own bytes.
juce::MemoryBlock withoutTrailer (const juce::MemoryBlock& state);
} // namespace brumo::host
