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
