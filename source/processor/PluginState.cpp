#include "BrumoAudioProcessor.h"
#include "presets/PresetFile.h"

#include <array>

namespace
{
// The preset a state names when it names none.
constexpr const char* defaultPresetName = "Init";

constexpr size_t numParameters = ParameterTable::count;

// The values a restored tree gives the parameters, taken as the framework's
// replaceState takes them: from every child whose "id" names a parameter, the
// last one winning, its "value"; the default for a child without one and for
// a parameter that no child names. A value that reads as NaN says nothing, so
// the parameter keeps its present value, as it does for a NaN from any other
// path (it would pass every range check on its way in). In the tree itself
// each of them holds the parameter's present value instead, a child being
// added for a parameter it lacks, so that swapping the tree in changes no
// parameter, and so reaches no host, while stateLock is held; the restored
// values are applied after it.
using RestoredValues = std::array<float, numParameters>;

RestoredValues takeRestoredValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& apvts)
{
    const auto& ids = BrumoAudioProcessor::getParameterIDs();
    RestoredValues values {};
    std::array<bool, numParameters> named {};

    const auto defaultOf = [&apvts] (const juce::String& id) {
        const auto* parameter = apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };

    for (auto child : state)
    {
        const auto index = ids.indexOf (child.getProperty (PresetFile::idProperty).toString());

        if (index < 0)
            continue;

        const auto present = apvts.getRawParameterValue (ids[index])->load();
        values[(size_t) index] = child.hasProperty (PresetFile::valueProperty)
                                     ? PresetFile::toStoredValue (child.getProperty (PresetFile::valueProperty)).value_or (present)
                                     : defaultOf (ids[index]);
        named[(size_t) index] = true;
        child.setProperty (PresetFile::valueProperty, present, nullptr);
    }

    for (size_t i = 0; i < numParameters; ++i)
    {
        if (named[i])
            continue;

        const auto& id = ids[(int) i];
        values[i] = defaultOf (id);
        state.appendChild (juce::ValueTree ("PARAM", { { PresetFile::idProperty, id }, { PresetFile::valueProperty, apvts.getRawParameterValue (id)->load() } }), nullptr);
    }

    return values;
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

    // Bytes after the text (a trailer some wrappers leave) are not ours; a
    // text longer than any document of ours is refused unread by parse.
    const auto available = sizeInBytes - binaryXmlHeaderSize;
    return PresetFile::parse (juce::addBytesToPointer (data, binaryXmlHeaderSize), (size_t) juce::jmin (available, textLength));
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

    if (const auto xml = PresetFile::toXml (state))
        copyXmlToBinary (*xml, destData);
}

void BrumoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    applyStateInformation (data, sizeInBytes);
}

bool BrumoAudioProcessor::applyStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (PresetFile::stateType))
        return false;

    // The version describes the document, not the live tree, whose copies
    // are written with the current one.
    auto state = juce::ValueTree::fromXml (*xml);
    state.removeProperty (PresetFile::formatVersionProperty, nullptr);
    const auto restored = takeRestoredValues (state, apvts);

    {
        const juce::ScopedLock lock (stateLock);
        apvts.replaceState (state);

        auto name = apvts.state.getProperty (PresetFile::presetNameProperty).toString();

        if (name.isEmpty())
            name = defaultPresetName;

        setCurrentPreset (name, apvts.state.getProperty (PresetFile::presetIsFactoryProperty, true));
    }

    const auto& ids = getParameterIDs();

    for (size_t i = 0; i < restored.size(); ++i)
        if (! juce::approximatelyEqual (restored[i], apvts.getRawParameterValue (ids[(int) i])->load()))
            setParameterNotifyingHost (ids[(int) i], restored[i]);

    // The snapshot is message-thread state: it is rebuilt there, from the
    // name that is current when the call runs, and never once destruction
    // has begun, on whichever thread the host destroys the processor.
    snapshotCalls.post ([this] { restorePresetSnapshot (getCurrentPresetName()); });
    return true;
}
