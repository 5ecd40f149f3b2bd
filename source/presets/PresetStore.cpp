#include "processor/BrumoAudioProcessor.h"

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

void BrumoAudioProcessor::capturePresetSnapshot()
{
    presetSnapshot.clear();

    for (const auto& id : getParameterIDs())
        if (auto* raw = apvts.getRawParameterValue (id))
            presetSnapshot[id] = raw->load();
}
