#include "BrumoAudioProcessor.h"
#include "presets/PresetFile.h"

namespace
{
// The preset a state names when it names none.
constexpr const char* defaultPresetName = "Init";

// A NaN would pass every range check on its way into a parameter; a
// "value" that reads as NaN is dropped, so the framework restores that
// parameter as it restores one whose value is missing.
void dropUnreadableValues (juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasProperty (PresetFile::valueProperty)
            && ! PresetFile::toStoredValue (child.getProperty (PresetFile::valueProperty)).has_value())
            child.removeProperty (PresetFile::valueProperty, nullptr);
}

// The framework's binary XML block (copyXmlToBinary): magic number and text
// length, both 32-bit little-endian, then the UTF-8 text. Unwrapped as
// getXmlFromBinary does, but parsed by PresetFile::parse, which keeps from
// the framework's parser what sends it astray.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int binaryXmlHeaderSize = 8; // bytes

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= binaryXmlHeaderSize || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return nullptr;

    const auto available = sizeInBytes - binaryXmlHeaderSize;
    return PresetFile::parse (juce::addBytesToPointer (data, binaryXmlHeaderSize), (size_t) juce::jmin (available, textLength));
}

// Runs on the message thread; the processor may have gone by then.
void rebuildSnapshot (BrumoAudioProcessor* processor)
{
    if (processor != nullptr)
        processor->restorePresetSnapshot (processor->getCurrentPresetName());
}
} // namespace

void BrumoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;

    {
        const juce::ScopedLock lock (stateLock);
        state = apvts.copyState();

        if (! state.isValid())
            return;

        // On the copy only: the fields, not the live tree, say what is current.
        state.setProperty (PresetFile::presetNameProperty, getCurrentPresetName(), nullptr);
        state.setProperty (PresetFile::presetIsFactoryProperty, isCurrentPresetFactory(), nullptr);
    }

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BrumoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);

    if (xml == nullptr)
        return;

    {
        const juce::ScopedLock lock (stateLock);

        if (! xml->hasTagName (apvts.state.getType().toString()))
            return;

        auto state = juce::ValueTree::fromXml (*xml);
        dropUnreadableValues (state);
        apvts.replaceState (state);

        auto name = apvts.state.getProperty (PresetFile::presetNameProperty).toString();

        if (name.isEmpty())
            name = defaultPresetName;

        setCurrentPreset (name, apvts.state.getProperty (PresetFile::presetIsFactoryProperty, true));
    }

    // The snapshot is message-thread state: it is rebuilt there, from the
    // name that is current when the call runs. The weak reference's master
    // exists from construction, so taking one here is safe on any thread.
    const juce::WeakReference<BrumoAudioProcessor> weakThis (this);
    juce::MessageManager::callAsync ([weakThis] { rebuildSnapshot (weakThis.get()); });
}
