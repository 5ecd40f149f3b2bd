#include "presets/PresetFile.h"

#include <cmath>
#include <limits>

namespace PresetFile
{
juce::ValueTree read (const juce::File& file)
{
    // A folder that bears a preset's name counts as missing.
    if (! file.existsAsFile())
        return {};

    const auto xml = juce::parseXML (file);

    if (xml == nullptr || ! xml->hasTagName (stateType))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

std::optional<float> toStoredValue (const juce::var& value)
{
    const auto number = static_cast<double> (value);

    if (std::isnan (number))
        return std::nullopt;

    // Narrowing a double beyond float's range is undefined; clamped, such a
    // value is still out of every parameter's range and snaps to its end.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, number));
}

std::optional<float> findStoredValue (const juce::ValueTree& tree, const juce::String& paramID)
{
    for (const auto& child : tree)
        if (child.getProperty (idProperty).toString() == paramID && child.hasProperty (valueProperty))
            return toStoredValue (child.getProperty (valueProperty));

    return std::nullopt;
}

bool write (const juce::File& target, const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream text;
    xml->writeTo (text, {});
    return replaceAtomically (target, text.getData(), text.getDataSize());
}

bool replaceAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    // Hidden, and with an extension of its own, so that a temporary left by
    // a crash is never listed as a preset. The TemporaryFile removes it on
    // every path.
    const auto temporary = target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
    const juce::TemporaryFile scratch (target, temporary);

    {
        juce::FileOutputStream out (scratch.getFile());

        if (! out.openedOk())
            return false;

        const auto written = out.write (data, numBytes);
        out.flush();

        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a file-size limit) reports no error of its
    // own: only the size on disk tells.
    if (scratch.getFile().getSize() != static_cast<juce::int64> (numBytes))
        return false;

    return scratch.overwriteTargetFileWithTemporary();
}
} // namespace PresetFile
