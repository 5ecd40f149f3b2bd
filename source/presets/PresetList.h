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
// by full path without regard to case, on every platform (paths that differ
// only in case keep a fixed order between them).
Listing build (const juce::File& factoryFolder,
               const juce::File& userFolder,
               const juce::StringArray& factoryNames);

// The entry shown for a file: its name without extension.
juce::String displayName (const juce::File& file);

// The current preset as the processor records it.
struct Current
{
    juce::String name;
    bool isFactory = true;
};

// Index of the entry that holds the current preset: the first whose display
// name equals the legal file name of its name (case-sensitive) among the
// entries of its own kind (the first numFactory entries are the factory
// presets); failing that, the first such entry of the other kind, so that a
// preset whose kind was not recorded is still found by its name. -1 when no
// entry matches.
int findCurrent (const juce::Array<juce::File>& files, int numFactory, const Current& current);

// The index that stepping by delta from the current preset reaches,
// wrapping both ways; entry 0 counts as current when none matches. -1 for
// an empty list.
int stepTarget (const juce::Array<juce::File>& files, int numFactory, const Current& current, int delta);
} // namespace PresetList
