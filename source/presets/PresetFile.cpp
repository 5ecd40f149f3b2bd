#include "presets/PresetFile.h"
#include "presets/DocumentGate.h"

#include <cmath>
#include <limits>

namespace
{
// Well-formed UTF-8 as the Unicode standard defines it (its table 3-7): no
// stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF and no sequence cut short.
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t numBytes)
{
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint8 low = 0x80, high = 0xbf; // range of the second byte

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;  // overlong
            high = lead == 0xed ? 0x9f : 0xbf; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;  // overlong
            high = lead == 0xf4 ? 0x8f : 0xbf; // past U+10FFFF
        }
        else
        {
            return false;
        }

        if (numBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

// Text that is not UTF-8 (a file saved by hand in an 8-bit code page) is
// taken byte for byte as Latin-1, up to a zero byte as any string would be.
// Encoded as UTF-8 in one pass: appending to a String character by character
// measures it each time, which takes minutes for a large file.
juce::String fromEightBitText (const juce::uint8* bytes, size_t numBytes)
{
    juce::MemoryOutputStream utf8 (numBytes * 2);

    for (size_t i = 0; i < numBytes && bytes[i] != 0; ++i)
    {
        if (bytes[i] < 0x80)
        {
            utf8.writeByte ((char) bytes[i]);
        }
        else
        {
            utf8.writeByte ((char) (0xc0 | (bytes[i] >> 6)));
            utf8.writeByte ((char) (0x80 | (bytes[i] & 0x3f)));
        }
    }

    return utf8.toUTF8();
}
} // namespace

namespace PresetFile
{

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > DocumentGate::maxDocumentBytes)
        return nullptr;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::String text;

    if (numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        // Converted unit by unit into well-formed text.
        text = juce::String::createStringFromData (bytes, (int) numBytes);
    }
    else
    {
        if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
        {
            bytes += 3;
            numBytes -= 3;
        }

        text = isWellFormedUtf8 (bytes, numBytes) ? juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes)
                                                  : fromEightBitText (bytes, numBytes);
    }

    if (! DocumentGate::admits (text))
        return nullptr;

    return juce::parseXML (text);
}

juce::ValueTree read (const juce::File& file)
{
    // A folder that bears a preset's name counts as missing; a file far
    // larger than any preset is not read at all.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) DocumentGate::maxDocumentBytes)
        return {};

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    const auto xml = parse (data.getData(), data.getSize());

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

std::unique_ptr<juce::XmlElement> toXml (const juce::ValueTree& tree)
{
    auto xml = tree.createXml();

    if (xml != nullptr)
        xml->setAttribute (formatVersionProperty, currentFormatVersion);

    return xml;
}

bool write (const juce::File& target, const juce::ValueTree& tree)
{
    const auto xml = toXml (tree);

    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream text;
    xml->writeTo (text, {});

    // What could not be read back is not written.
    if (text.getDataSize() > DocumentGate::maxDocumentBytes)
        return false;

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
