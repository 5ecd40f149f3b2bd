#pragma once

#include "FactoryStates.h"

// The factory presets in an LV2 bundle: entries appended to the manifest that
// JUCE's LV2 helper wrote, and presets.ttl holding each one's state as the
// LV2 wrapper stores and restores it (one string property, the processor's
// block in MemoryBlock's base-64 form).
namespace Lv2Presets
{
// The factory position leads each URI (<plugin URI>/presets/01-Init,
// 02-Chuckle, ...), so that hosts keeping presets by URI list them in factory
// order; lilv's own collection follows its nodes' addresses, not the URIs.
// Projects may keep these URIs: they never change.
juce::String presetUri (const juce::String& pluginUri, int factoryIndex, const juce::String& name);

// The state text the LV2 wrapper stores for a processor state.
juce::String stateText (const juce::MemoryBlock& processorState);

// Writes presets.ttl and appends the entries to manifest.ttl, replacing
// entries an earlier run appended. False with the reason in error.
bool writeInto (const juce::File& bundle, const juce::String& pluginUri, const std::vector<FactoryStates::Entry>& presets, juce::String& error);
} // namespace Lv2Presets
