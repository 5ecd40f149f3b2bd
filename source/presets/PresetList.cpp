/*
 * Builds the preset list from two folders and finds positions in it. build puts factory files
 * ahead of user files and records where the first group ends; findCurrent and stepTarget need that
 * count along with the same array. Nothing is kept between calls, so an index fits only the
 * listing it came from.
 */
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
    // std::sort is not stable, so this case-sensitive tie-break is what fixes the order.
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

    // Counts files found, not names given: with six names and one file missing, user entries start
    // at 5.
    listing.numFactory = listing.files.size();

    auto userFiles = userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);

    std::sort (userFiles.begin(), userFiles.end(), comesBefore);
    listing.files.addArray (userFiles);
    return listing;
}

juce::String displayName (const juce::File& file) { return file.getFileNameWithoutExtension(); }

int findCurrent (const juce::Array<juce::File>& files, int numFactory, const Current& current)
{
    const auto legalName = juce::File::createLegalFileName (current.name);
    const auto userStart = juce::jlimit (0, files.size(), numFactory);

    const auto firstMatchIn = [&] (int begin, int end) {
        for (int i = begin; i < end; ++i)
            if (displayName (files.getReference (i)) == legalName)
                return i;

        return -1;
    };

    const auto factoryMatch = firstMatchIn (0, userStart);
    const auto userMatch = firstMatchIn (userStart, files.size());
    const auto own = current.isFactory ? factoryMatch : userMatch;
    // With own at -1, the larger index is the other kind's match, or -1 if both failed.
    return own >= 0 ? own : juce::jmax (factoryMatch, userMatch);
}

int stepTarget (const juce::Array<juce::File>& files, int numFactory, const Current& current, int delta)
{
    const auto n = files.size();

    if (n == 0)
        return -1;

    const auto from = juce::jmax (0, findCurrent (files, numFactory, current));
    // A negative remainder keeps its sign, hence the added n: from 0 by -1 with n = 5 gives -1,
    // then 4.
    return ((from + delta) % n + n) % n;
}
} // namespace PresetList
