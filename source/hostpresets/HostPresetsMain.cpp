// Writes the factory presets for the hosts' own preset menus, at build time:
//
//   brumo-host-presets lv2 BUNDLE PLUGIN_URI
//       presets.ttl and the manifest's preset entries of an LV2 bundle whose
//       manifest JUCE's LV2 helper has written
//   brumo-host-presets vst3 FOLDER
//       FOLDER/<Name>.vstpreset for each factory preset
//
// The states come from the processor itself (FactoryStates), which installs
// its factory files under HOME: the build runs it with a HOME of its own.

#include "FactoryStates.h"
#include "Lv2Presets.h"
#include "Vst3PresetFile.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "brumo-host-presets: %s\n", message.toRawUTF8());
    return 1;
}

int writeVst3Presets (const juce::File& folder, const std::vector<FactoryStates::Entry>& presets)
{
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    // Files of presets no longer in the table go.
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        old.deleteFile();

    for (const auto& preset : presets)
    {
        // Hosts label a preset by its file name.
        const auto file = folder.getChildFile (juce::File::createLegalFileName (preset.name) + ".vstpreset");
        const auto bytes = Vst3PresetFile::write (Vst3PresetFile::componentState (preset.state));

        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            return fail ("cannot write " + file.getFullPathName());
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");

    if (! ((command == "lv2" && argc == 4) || (command == "vst3" && argc == 3)))
        return fail ("usage: brumo-host-presets lv2 BUNDLE PLUGIN_URI | vst3 FOLDER");

    // The parameter tree runs timers: the message manager, but no display.
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto presets = FactoryStates::make();

    if (presets.empty())
        return fail ("a factory preset could not be loaded");

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));

    if (command == "vst3")
        return writeVst3Presets (target, presets);

    juce::String error;
    return Lv2Presets::writeInto (target, juce::String::fromUTF8 (argv[3]), presets, error) ? 0 : fail (error);
}
