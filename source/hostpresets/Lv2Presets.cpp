/*
 * Builds two Turtle texts in one pass over the presets: manifest entries that name each preset and
 * point to presets.ttl, and the descriptions there that carry the states. Both use the same URI,
 * which ties an entry to its description. The existing manifest is read and cut at the marker
 * before anything is added, and the files are written only once both texts are complete.
 */
#include "Lv2Presets.h"

namespace
{
constexpr const char* presetsFileName = "presets.ttl";

// Starts what this program appends to the manifest, so that a second run
// replaces it.
constexpr const char* manifestMarker = "# Factory presets, appended after the LV2 helper's description";

constexpr const char* prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n";

// Backslashes are doubled first; the other way round, the ones put before the quotes would be
// doubled too and the string would end early.
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// The key under which the LV2 wrapper keeps the state.
juce::String stateKey (const juce::String& pluginUri) { return pluginUri + ":StateString"; }

bool replaceFile (const juce::File& file, const juce::String& text, juce::String& error)
{
    if (file.replaceWithText (text, false, false, "\n"))
        return true;

    error = "cannot write " + file.getFullPathName();
    return false;
}
} // namespace

juce::String Lv2Presets::presetUri (const juce::String& pluginUri, int factoryIndex, const juce::String& name)
{
    juce::String slug;

    // ASCII letters and digits pass; each other character becomes one hyphen. Index 9 with the
    // name Two Tone gives /presets/10-Two-Tone, and the number keeps URIs apart even where two
    // names give the same slug.
    for (const auto c : name)
        slug << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : juce::String ("-"));

    return pluginUri + "/presets/" + juce::String (factoryIndex + 1).paddedLeft ('0', 2) + "-" + slug;
}

juce::String Lv2Presets::stateText (const juce::MemoryBlock& processorState) { return processorState.toBase64Encoding(); }

bool Lv2Presets::writeInto (const juce::File& bundle, const juce::String& pluginUri, const std::vector<FactoryStates::Entry>& presets, juce::String& error)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");

    if (! manifestFile.existsAsFile())
    {
        error = "no manifest.ttl in " + bundle.getFullPathName();
        return false;
    }

    // Without the marker the whole text is kept, so a first run only appends. With it, everything
    // from the marker on is dropped, including the earlier run's prefixes and entries.
    auto manifest = manifestFile.loadFileAsString().upToFirstOccurrenceOf (manifestMarker, false, false).trimEnd() + "\n\n";
    manifest << manifestMarker << " (in factory order)\n"
             << prefixes << "\n";

    juce::String description;
    description << prefixes << "\n"
                << "<" << stateKey (pluginUri) << ">\n"
                << "\ta rdf:Property ;\n"
                << "\trdfs:label \"state\" ;\n"
                << "\trdfs:range xsd:string .\n";

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto uri = presetUri (pluginUri, (int) i, presets[i].name);

        manifest << "<" << uri << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (presets[i].name) << " ;\n"
                 << "\trdfs:seeAlso <" << presetsFileName << "> .\n\n";

        description << "\n<" << uri << ">\n"
                    << "\ta pset:Preset ;\n"
                    << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                    << "\trdfs:label " << quoted (presets[i].name) << " ;\n"
                    << "\tstate:state [\n"
                    << "\t\t<" << stateKey (pluginUri) << "> " << quoted (stateText (presets[i].state)) << "\n"
                    << "\t] .\n";
    }

    // The presets file goes first: if it cannot be written, the manifest is left as it was and
    // gains no entries without descriptions.
    return replaceFile (bundle.getChildFile (presetsFileName), description, error) && replaceFile (manifestFile, manifest.trimEnd() + "\n", error);
}
