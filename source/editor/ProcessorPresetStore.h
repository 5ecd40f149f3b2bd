#pragma once

#include "editor/PresetBar.h"
#include "processor/BrumoAudioProcessor.h"

// The processor's preset store as the preset bar asks for it. The factory
// presets are on disk from the start, as the bar lists them when it is built,
// except in JUCE's LV2 build step, which opens an editor only to describe it:
// a build must not write into the builder's home.
class ProcessorPresetStore : public PresetBar::Store
{
public:
    explicit ProcessorPresetStore (BrumoAudioProcessor& p)
        : processor (p)
    {
        if (! isLv2DescriptionStep())
            processor.installFactoryPresets();
    }

    static bool isLv2DescriptionStep()
    {
        const auto host = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
        return host.getFileNameWithoutExtension() == "juce_lv2_helper";
    }

    juce::File getFactoryPresetsFolder() const override { return processor.getFactoryPresetsFolder(); }
    juce::File getUserPresetsFolder() const override { return processor.getUserPresetsFolder(); }
    juce::StringArray getFactoryPresetNames() const override { return BrumoAudioProcessor::getFactoryPresetNames(); }

    juce::String getCurrentPresetName() const override { return processor.getCurrentPresetName(); }
    bool isCurrentPresetFactory() const override { return processor.isCurrentPresetFactory(); }
    bool isPresetUnchanged() const override { return processor.isPresetUnchanged(); }

    bool loadPresetFile (const juce::File& file, bool isFactory) override { return processor.loadPresetFile (file, isFactory); }
    juce::File saveUserPreset (const juce::String& name) override { return processor.saveUserPreset (name); }
    bool deleteUserPreset (const juce::File& file) override { return processor.deleteUserPreset (file); }

private:
    BrumoAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetStore)
};
