/*
 * Wraps a processor state in two layers. componentState() adds the trailer that the VST3 wrapper
 * puts after the plug-in's own data, and write() sets the result between a file header and a chunk
 * list. write() adds no trailer itself, so its input must already have gone through
 * componentState().
 */
#include "Vst3PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The wrapper's marker and tree type for its own data after the plug-in's.
constexpr const char* wrapperDataIdentifier = "JUCEPrivateData";

constexpr juce::int32 formatVersion = 1;
constexpr juce::int64 headerSize = 4 + 4 + 32 + 8; // bytes

void writeId (juce::MemoryOutputStream& out, const char* id) { out.write (id, 4); }
} // namespace

juce::MemoryBlock Vst3PresetFile::componentState (const juce::MemoryBlock& processorState)
{
    // As the wrapper's getStateInformation appends it: a zero, its tree, the
    // tree's size, then the marker (without a terminating zero).
    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);

    juce::ValueTree wrapperData (wrapperDataIdentifier);
    wrapperData.setProperty ("Bypass", juce::var (false), nullptr);
    wrapperData.writeToStream (trailer);

    // The count is taken before this number is written: the leading zero's 8 bytes plus the tree,
    // less those 8, leaves the tree alone. From the marker at the end, a reader can step back by
    // this size to the tree's start.
    trailer.writeInt64 ((juce::int64) (trailer.getDataSize() - sizeof (juce::int64)));
    trailer << wrapperDataIdentifier;

    auto state = processorState;
    state.append (trailer.getData(), trailer.getDataSize());
    return state;
}

juce::String Vst3PresetFile::componentClassId()
{
    using Extensions = juce::VST3ClientExtensions;
    const auto id = Extensions::convertJucePluginId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode, Extensions::InterfaceType::component);
    // Group size 0 leaves out the spaces between bytes, so 16 bytes give the 32 digits that
    // write() copies.
    return juce::String::toHexString (id.data(), (int) id.size(), 0).toUpperCase();
}

juce::MemoryBlock Vst3PresetFile::write (const juce::MemoryBlock& componentStateBlock)
{
    const auto classId = componentClassId();
    jassert (classId.length() == 32);

    // The chunks follow the header, the list follows the chunks.
    const auto componentOffset = headerSize;
    // A state of 100 bytes puts the controller chunk at 48 + 100 = 148. That chunk is empty, so
    // the list starts at 148 too.
    const auto controllerOffset = componentOffset + (juce::int64) componentStateBlock.getSize();
    const auto listOffset = controllerOffset;

    juce::MemoryOutputStream out;
    writeId (out, "VST3");
    out.writeInt (formatVersion);
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (listOffset);
    out.write (componentStateBlock.getData(), componentStateBlock.getSize());

    struct Entry
    {
        const char* id;
        juce::int64 offset, size;
    };

    const Entry entries[] = {
        { "Comp", componentOffset, controllerOffset - componentOffset },
        { "Cont", controllerOffset, 0 },
    };

    jassert ((juce::int64) out.getPosition() == listOffset);
    writeId (out, "List");
    out.writeInt ((int) std::size (entries));

    for (const auto& entry : entries)
    {
        writeId (out, entry.id);
        out.writeInt64 (entry.offset);
        out.writeInt64 (entry.size);
    }

    return out.getMemoryBlock();
}
