#include "presets/FactoryPresets.h"
#include "processor/BrumoAudioProcessor.h"
#include "presets/PresetFile.h"
#include "presets/PresetList.h"

#include <array>

namespace
{
struct FactoryPreset
{
    const char* name;

    FactoryPresets::Values values;
};

// Also the order of the factory part of the preset list.
constexpr FactoryPreset factoryPresets[] = {
    { "Init", { 0.6f, 3.0f, 2.0f, 0.35f, 0.4f, 1.0f, 0.0f } },
    { "Chuckle", { 1.0f, 5.0f, 3.65f, 0.286f, 0.1651f, 1.0f, 0.0f } },
    { "Jiggle", { 0.55f, 4.0f, 2.0f, 0.0f, 0.9f, 1.0f, 0.0f } },
    { "Slump", { 0.9f, 1.0f, 2.0f, 0.7f, 0.25f, 1.0f, 0.0f } },
    { "Stepper", { 1.0f, 7.0f, 2.33f, 1.0f, 0.7684f, 1.0f, 0.0f } },
    { "Wiggle", { 0.8f, 6.0f, 2.0f, 0.15f, 0.35f, 1.0f, 0.0f } },
};

// Written once the present factory set is installed; its predecessor is
// removed by the installation.
constexpr const char* installedMarkerName = ".factory-v2";
constexpr const char* previousMarkerName = ".factory-v1";
constexpr const char installedMarkerText[] = "1";
} // namespace

juce::StringArray BrumoAudioProcessor::getFactoryPresetNames()
{
    juce::StringArray names;

    for (const auto& preset : factoryPresets)
        names.add (preset.name);

    return names;
}

std::optional<FactoryPresets::Values> FactoryPresets::valuesOf (const juce::String& name)
{
    for (const auto& preset : factoryPresets)
        if (name == preset.name)
            return preset.values;

    return std::nullopt;
}

void BrumoAudioProcessor::installFactoryPresets()
{
    const auto root = getPresetsFolder();
    const auto marker = root.getChildFile (installedMarkerName);

    if (marker.existsAsFile())
        return;

    // Every failure below is ignored: a factory file that could not be
    // written is simply missing from the list, and a marker that could not be
    // written makes the next editor try again.
    root.getChildFile (previousMarkerName).deleteFile();

    const auto factoryFolder = getFactoryPresetsFolder();
    factoryFolder.createDirectory();
    getUserPresetsFolder().createDirectory();

    for (const auto& file : factoryFolder.findChildFiles (juce::File::findFiles, false, "*"))
        file.deleteFile();

    const auto& ids = getParameterIDs();
    jassert ((size_t) ids.size() == std::tuple_size_v<decltype (FactoryPreset::values)>);

    for (const auto& preset : factoryPresets)
    {
        // The live tree's other root properties travel along unchanged.
        auto tree = apvts.copyState();
        tree.setProperty (PresetFile::presetNameProperty, preset.name, nullptr);

        for (int i = 0; i < ids.size(); ++i)
        {
            auto child = tree.getChildWithProperty (PresetFile::idProperty, ids[i]);

            if (child.isValid())
                child.setProperty (PresetFile::valueProperty, static_cast<double> (preset.values[(size_t) i]), nullptr);
        }

        PresetFile::write (factoryFolder.getChildFile (presetFileNameFor (preset.name)), tree);
    }

    PresetFile::replaceAtomically (marker, installedMarkerText, sizeof (installedMarkerText) - 1);
}
