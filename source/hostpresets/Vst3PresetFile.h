#pragma once

#include <juce_core/juce_core.h>

// A VST3 preset file (.vstpreset) of Brumo's component, laid out as the VST3
// SDK's PresetFile::savePreset writes one, all numbers little-endian:
//
//   0   "VST3", format version (int32, 1), the component's class ID as 32
//       hex digits, offset of the chunk list (int64)
//   48  'Comp' chunk: the component state, as IComponent::getState gives it
//       'Cont' chunk: the controller state, empty (Brumo's controller keeps
//       none, and the SDK's writer records an empty chunk for it)
//   then "List", entry count (int32), and per chunk its ID, offset (int64)
//       and size (int64)
namespace Vst3PresetFile
{
// The component state the VST3 wrapper writes for this processor state: the
// block, then the wrapper's trailer holding its bypass (off).
juce::MemoryBlock componentState (const juce::MemoryBlock& processorState);

// The component's class ID as the file holds it.
juce::String componentClassId();

// The whole file for this component state.
juce::MemoryBlock write (const juce::MemoryBlock& componentState);
} // namespace Vst3PresetFile
