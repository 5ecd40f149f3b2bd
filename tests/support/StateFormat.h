#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// The plug-in's saved state as bytes, built from its layout rather than by the
// code under test. Framework-free beyond juce_core, so the host tests (which
// only see the built bundle) share it with the class tests.
namespace brumo::test
{
// The framework's binary XML block: magic number 0x21324356 and the text's
// byte count, both 32-bit little-endian, then the UTF-8 text and a
// terminating zero.
inline juce::MemoryBlock stateBlock (const juce::String& xmlText)
{
    const auto* utf8 = xmlText.toRawUTF8();
    const auto length = (juce::uint32) std::strlen (utf8);
    juce::MemoryBlock block;
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                    juce::ByteOrder::swapIfBigEndian (length) };
    block.append (header, sizeof (header));
    block.append (utf8, length + 1);
    return block;
}

// True when a document written now holds what one of an earlier build held,
// with the current format version besides, which earlier builds did not write.
inline bool holdsEarlierDocument (const juce::String& written, const juce::String& earlier)
{
    const auto now = juce::parseXML (written);
    const auto before = juce::parseXML (earlier);

    if (now == nullptr || before == nullptr || now->getStringAttribute ("formatVersion") != "1")
        return false;

    now->removeAttribute ("formatVersion");
    return now->isEquivalentTo (before.get(), false);
}

// A document of the plug-in's with only wobble set, at 0.25, and a root
// "formatVersion" of this text when one is given.
inline juce::String documentWithVersion (const char* version)
{
    juce::String root ("<BrumoState presetName=\"Init\" presetIsFactory=\"1\"");

    if (version != nullptr)
        root << " formatVersion=\"" << version << "\"";

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + root + "><PARAM id=\"wobble\" value=\"0.25\"/></BrumoState>";
}

// The format versions a document may carry as a host hands it over: none,
// this one, later ones and nonsense, all read as today's format.
inline constexpr const char* versionsReadAsToday[] = { nullptr, "1", "2", "4000000000", "0", "-3", "one", "" };

// The XML text of such a block; empty when the block is not one.
inline juce::String stateText (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9 || juce::ByteOrder::littleEndianInt (block.getData()) != 0x21324356)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));

    if ((size_t) length + 9 != block.getSize() || static_cast<const char*> (block.getData())[8 + length] != 0)
        return {};

    return juce::String::fromUTF8 (juce::addBytesToPointer (static_cast<const char*> (block.getData()), 8), (int) length);
}
} // namespace brumo::test
