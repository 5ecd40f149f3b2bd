#include "presets/PresetList.h"

#include <algorithm>

namespace
{
// By full path, ignoring case on every platform (juce::File's own order is
// case-sensitive where the file system is); names that differ only in case
// keep a fixed order.
bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto& pathA = a.getFullPathName();
    const auto& pathB = b.getFullPathName();
    const auto order = pathA.compareIgnoreCase (pathB);
    return order != 0 ? order < 0 : pathA.compare (pathB) < 0;
}
} // namespace

namespace PresetList
{
Listing build (const juce::File& factoryFolder,
               const juce::File& userFolder,
               const juce::StringArray& factoryNames)
{
    Listing listing;

    for (const auto& name : factoryNames)
    {
        const auto file = factoryFolder.getChildFile (presetFileNameFor (name));

        if (file.existsAsFile())
            listing.files.add (file);
    }

    listing.numFactory = listing.files.size();

    auto userFiles = userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);

    std::sort (userFiles.begin(), userFiles.end(), comesBefore);
    listing.files.addArray (userFiles);
    return listing;
}

juce::String displayName (const juce::File& file) { return file.getFileNameWithoutExtension(); }

int findCurrent (const juce::Array<juce::File>& files, const juce::String& presetName)
{
    const auto legalName = juce::File::createLegalFileName (presetName);

    for (int i = 0; i < files.size(); ++i)
        if (displayName (files.getReference (i)) == legalName)
            return i;

    return -1;
}

int stepTarget (const juce::Array<juce::File>& files, const juce::String& presetName, int delta)
{
    const auto n = files.size();

    if (n == 0)
        return -1;

    const auto current = juce::jmax (0, findCurrent (files, presetName));
    return ((current + delta) % n + n) % n;
}
} // namespace PresetList
