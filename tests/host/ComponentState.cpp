/*
 * Converts between the saved state of a hosted plug-in and the raw bytes of its component, and
 * builds or removes the trailer that follows the plug-in's own bytes. Saving unwraps the host's
 * XML document to its base64 text and decodes it, and restoring wraps the bytes up again the same
 * way. withTrailer and withoutTrailer must agree on the trailer's layout, since one writes from
 * the front what the other reads from the end.
 */
#include "ComponentState.h"

#include <cstring>

namespace brumo::host
{
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return componentStateOf (hostState);
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock state;

    // Data that does not parse, or a document with no such child, leaves the block empty, so
    // callers see a failure as a state of no bytes.
    if (const auto document = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = document->getChildByName ("IComponent"))
            state.fromBase64Encoding (component->getAllSubText());

    return state;
}

void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::XmlElement document ("VST3PluginState");
    document.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (document, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock privateData (bool bypassed)
{
    juce::ValueTree tree (trailerIdentifier);
    tree.setProperty ("Bypass", bypassed, nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginState,
                               const juce::MemoryBlock& privateBytes,
                               std::optional<juce::uint64> sizeField)
{
    juce::MemoryOutputStream out;
    out.write (pluginState.getData(), pluginState.getSize());
    out.writeInt64 (0);
    out.write (privateBytes.getData(), privateBytes.getSize());
    // A given sizeField changes this number alone; the private bytes before it are still written
    // whole.
    out.writeInt64 ((juce::int64) sizeField.value_or (privateBytes.getSize()));
    out.write (trailerIdentifier, trailerIdentifierSize);
    return out.getMemoryBlock();
}

juce::MemoryBlock withoutTrailer (const juce::MemoryBlock& state)
{
    const auto size = state.getSize();
    const auto* bytes = static_cast<const char*> (state.getData());
    // 15 + 2 * 8 = 31 bytes. With 20 private bytes, a state of 151 bytes gives back its first 151
    // - 31 - 20 = 100.
    constexpr auto fixedPart = trailerIdentifierSize + 2 * sizeof (juce::uint64);

    if (size < fixedPart || std::memcmp (bytes + size - trailerIdentifierSize, trailerIdentifier, trailerIdentifierSize) != 0)
        return state;

    const auto privateSize = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + size - trailerIdentifierSize - sizeof (juce::uint64));

    // The length check above keeps this subtraction from wrapping. A size field larger than the
    // room left cannot describe a trailer, so the state comes back whole.
    if (privateSize > size - fixedPart)
        return state;

    return { bytes, size - fixedPart - privateSize };
}
} // namespace brumo::host
