#pragma once

#include <juce_core/juce_core.h>

// The extension of every preset file.
inline constexpr const char* presetFileExtension = ".brumopreset";

// The file name (without folder) under which a preset of this name is stored.
inline juce::String presetFileNameFor (const juce::String& presetName)
{
    return juce::File::createLegalFileName (presetName) + presetFileExtension;
}

// The ordered preset list the editor shows and steps through: factory
// entries first, in the factory table's order, then the user's files.
namespace PresetList
{
struct Listing
{
    juce::Array<juce::File> files; // menu order
    int numFactory = 0;            // entries at the head that are factory presets
};

// Lists the folders afresh: the factory files that exist, by the given
// names in their order, then the user folder's *.brumopreset files sorted
// by juce::File order.
Listing build (const juce::File& factoryFolder,
               const juce::File& userFolder,
               const juce::StringArray& factoryNames);

// The entry shown for a file: its name without extension.
juce::String displayName (const juce::File& file);

// Index of the first entry whose display name equals the legal file name
// of presetName (case-sensitive), or -1.
int findCurrent (const juce::Array<juce::File>& files, const juce::String& presetName);

// The index that stepping by delta from presetName reaches, wrapping both
// ways; entry 0 counts as current when none matches. -1 for an empty list.
int stepTarget (const juce::Array<juce::File>& files, const juce::String& presetName, int delta);
} // namespace PresetList
