#include "processor/BrumoAudioProcessor.h"
#include "processor/ParameterGuard.h"
#include "presets/PresetFile.h"
#include "presets/PresetList.h"

#include <cmath>

namespace
{
// How far (normalised) a parameter may sit from its stored value and still
// count as unchanged.
constexpr float unchangedTolerance = 0.0001f;
} // namespace

juce::File BrumoAudioProcessor::getPresetsFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Kestrand")
        .getChildFile ("Brumo")
        .getChildFile ("Presets");
}

juce::File BrumoAudioProcessor::getFactoryPresetsFolder() const { return getPresetsFolder().getChildFile ("Factory"); }
juce::File BrumoAudioProcessor::getUserPresetsFolder() const { return getPresetsFolder().getChildFile ("User"); }

juce::String BrumoAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return currentPresetName;
}

bool BrumoAudioProcessor::isCurrentPresetFactory() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return currentPresetIsFactory;
}

void BrumoAudioProcessor::setCurrentPreset (const juce::String& name, bool isFactory)
{
    const juce::ScopedLock lock (presetInfoLock);
    currentPresetName = name;
    currentPresetIsFactory = isFactory;
}

//==============================================================================
void BrumoAudioProcessor::setParameterNotifyingHost (const juce::String& paramID, float plainValue)
{
    // The host is told only of a value the parameter takes.
    if (auto* parameter = apvts.getParameter (paramID))
        if (const auto normalised = ParameterGuard::normalisedValue (*parameter, plainValue))
            parameter->setValueNotifyingHost (*normalised);
}

bool BrumoAudioProcessor::loadPresetFile (const juce::File& file, bool isFactory)
{
    const auto preset = PresetFile::read (file);

    if (! preset.isValid())
        return false;

    // A parameter the file does not mention is set to what it holds.
    for (const auto& id : getParameterIDs())
        if (const auto* raw = apvts.getRawParameterValue (id))
            setParameterNotifyingHost (id, PresetFile::findStoredValue (preset, id).value_or (raw->load()));

    auto name = preset.getProperty (PresetFile::presetNameProperty).toString();

    if (name.isEmpty())
        name = file.getFileNameWithoutExtension();

    {
        const juce::ScopedLock lock (stateLock);
        setCurrentPreset (name, isFactory);
        apvts.state.setProperty (PresetFile::presetNameProperty, name, nullptr);
        apvts.state.setProperty (PresetFile::presetIsFactoryProperty, isFactory, nullptr);
    }

    capturePresetSnapshot();
    return true;
}

juce::File BrumoAudioProcessor::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();

    // A name that keeps no character a file name may hold ("???", "///")
    // would write a hidden file with an empty display name: treat it as blank.
    if (juce::File::createLegalFileName (trimmed).isEmpty())
        return {};

    const auto folder = getUserPresetsFolder();
    folder.createDirectory();

    juce::ValueTree preset;

    {
        const juce::ScopedLock lock (stateLock);
        preset = apvts.copyState();
        preset.setProperty (PresetFile::presetNameProperty, trimmed, nullptr);
        preset.setProperty (PresetFile::presetIsFactoryProperty, false, nullptr);
        apvts.state.setProperty (PresetFile::presetNameProperty, trimmed, nullptr);
        apvts.state.setProperty (PresetFile::presetIsFactoryProperty, false, nullptr);
    }

    const auto target = folder.getChildFile (presetFileNameFor (trimmed));

    if (! PresetFile::write (target, preset))
        return {};

    {
        const juce::ScopedLock lock (stateLock);
        setCurrentPreset (trimmed, false);
    }

    capturePresetSnapshot();
    return target;
}

bool BrumoAudioProcessor::deleteUserPreset (const juce::File& file)
{
    // juce::File resolves ".." when it is built, so a path that climbs out of
    // the user folder is not a child of it.
    return file.existsAsFile() && file.isAChildOf (getUserPresetsFolder()) && file.deleteFile();
}

//==============================================================================
bool BrumoAudioProcessor::isPresetUnchanged() const
{
    for (const auto& id : getParameterIDs())
    {
        const auto* parameter = apvts.getParameter (id);
        const auto stored = presetSnapshot.find (id);

        if (parameter == nullptr || stored == presetSnapshot.end())
            return false;

        if (std::abs (parameter->getValue() - parameter->convertTo0to1 (stored->second)) > unchangedTolerance)
            return false;
    }

    return true;
}

float BrumoAudioProcessor::getPresetValue (const juce::String& paramID) const
{
    if (const auto stored = presetSnapshot.find (paramID); stored != presetSnapshot.end())
        return stored->second;

    if (const auto* raw = apvts.getRawParameterValue (paramID))
        return raw->load();

    return 0.0f;
}

void BrumoAudioProcessor::capturePresetSnapshot()
{
    presetSnapshot.clear();

    for (const auto& id : getParameterIDs())
        if (auto* raw = apvts.getRawParameterValue (id))
            presetSnapshot[id] = raw->load();
}

void BrumoAudioProcessor::restorePresetSnapshot (const juce::String& presetName)
{
    // A user preset may share a factory preset's name: look first in the
    // folder the current preset came from.
    const auto fileName = presetFileNameFor (presetName);
    const auto factoryFile = getFactoryPresetsFolder().getChildFile (fileName);
    const auto userFile = getUserPresetsFolder().getChildFile (fileName);
    const auto fromFactory = isCurrentPresetFactory();
    const auto& first = fromFactory ? factoryFile : userFile;
    const auto& second = fromFactory ? userFile : factoryFile;

    const auto preset = PresetFile::read (first.existsAsFile() ? first : second);

    if (! preset.isValid())
    {
        capturePresetSnapshot();
        return;
    }

    presetSnapshot.clear();

    // Stored as read, not snapped: the unchanged test snaps when it compares.
    for (const auto& id : getParameterIDs())
        if (auto* raw = apvts.getRawParameterValue (id))
            presetSnapshot[id] = PresetFile::findStoredValue (preset, id).value_or (raw->load());
}
