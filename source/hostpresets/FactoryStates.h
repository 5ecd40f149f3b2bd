#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The saved state of each factory preset: what a fresh processor's
// getStateInformation gives once that preset is chosen in the preset bar
// (loaded from its installed factory file, as the bar loads it).
namespace FactoryStates
{
struct Entry
{
    juce::String name;
    juce::MemoryBlock state; // the processor's own block, before any wrapper adds to it
};

// In factory order; empty when a preset could not be loaded. Installs the
// factory files under the user's configuration folder, so the caller gives
// the process a HOME of its own.
std::vector<Entry> make();
} // namespace FactoryStates
