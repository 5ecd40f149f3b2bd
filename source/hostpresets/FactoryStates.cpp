/*
 * Loads each factory preset into a processor of its own and collects the state that processor then
 * saves.
 */
#include "FactoryStates.h"
#include "presets/PresetList.h"
#include "processor/BrumoAudioProcessor.h"

std::vector<FactoryStates::Entry> FactoryStates::make()
{
    BrumoAudioProcessor installer;
    installer.installFactoryPresets();

    std::vector<Entry> entries;

    for (const auto& name : BrumoAudioProcessor::getFactoryPresetNames())
    {
        // One instance per preset: the state must not depend on what was
        // chosen before.
        BrumoAudioProcessor processor;
        const auto file = processor.getFactoryPresetsFolder().getChildFile (presetFileNameFor (name));

        // One failure drops the entries gathered so far as well, so the caller gets the full set
        // or an empty list.
        if (! processor.loadPresetFile (file, true))
            return {};

        Entry entry { name, {} };
        processor.getStateInformation (entry.state);

        if (entry.state.isEmpty())
            return {};

        entries.push_back (std::move (entry));
    }

    return entries;
}
