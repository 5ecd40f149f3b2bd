/*
 * Reads the command line into a RenderRequest and checks it in full, so that a mistake in the last
 * input is reported before the first is rendered. parse first gathers the raw option texts, then
 * turns them into settings, preset before single parameters, then pairs each input with its
 * output, and last compares the outputs with all inputs and with each other. Each step may end the
 * parse by filling error, which must be empty on entry because success leaves it as it was. The
 * checks create no file or folder.
 */
#include "RenderRequest.h"

#include "ParameterText.h"
#include "presets/PresetList.h"
#include "processor/BrumoAudioProcessor.h"

#include <filesystem>

namespace
{
juce::String quoted (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

// The values a preset file holds, as the processor takes them in.
std::optional<FactoryPresets::Values> valuesFromFile (const juce::File& file)
{
    // The values are read back from a temporary processor after loading, not taken from the file
    // directly, so they are what the processor made of it. They follow the table's order, as the
    // settings' values do.
    BrumoAudioProcessor processor;

    if (! processor.loadPresetFile (file, false))
        return std::nullopt;

    FactoryPresets::Values values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.apvts.getRawParameterValue (ParameterTable::entries[i].id)->load();

    return values;
}

// A factory preset by name (its own case first), a user preset by name, or
// a preset file by path.
std::optional<FactoryPresets::Values> presetValues (const juce::String& nameOrPath, const juce::File& workingFolder, juce::String& error)
{
    // A slash or the preset extension decides between path and name, without looking at the disk.
    // A preset file without the extension therefore needs a slash, as in "./mine".
    const auto looksLikePath = nameOrPath.containsChar ('/') || nameOrPath.endsWithIgnoreCase (presetFileExtension);

    if (looksLikePath)
    {
        const auto file = workingFolder.getChildFile (nameOrPath);

        if (! file.existsAsFile())
            error = "no preset file " + quoted (file);
        else if (const auto values = valuesFromFile (file))
            return values;
        else
            error = quoted (file) + " is not a Brumo preset";

        return std::nullopt;
    }

    const auto factoryNames = BrumoAudioProcessor::getFactoryPresetNames();

    if (const auto values = FactoryPresets::valuesOf (nameOrPath))
        return values;

    for (const auto& name : factoryNames)
        if (name.equalsIgnoreCase (nameOrPath))
            return FactoryPresets::valuesOf (name);

    // Reached only when no factory name matches in any case, so a factory preset hides a user
    // preset of the same name; that one can still be given by its path.
    const auto userFile = BrumoAudioProcessor().getUserPresetsFolder().getChildFile (presetFileNameFor (nameOrPath));

    if (userFile.existsAsFile())
    {
        if (const auto values = valuesFromFile (userFile))
            return values;

        error = "the user preset " + quoted (userFile) + " is not a Brumo preset";
        return std::nullopt;
    }

    error = "unknown preset '" + nameOrPath + "' (factory presets: " + factoryNames.joinIntoString (", ")
            + "; or a user preset's name, or a " + presetFileExtension + " path)";
    return std::nullopt;
}

// Tells whether two paths lead to one file, even when one or both do not exist yet, as is usual
// for outputs.
bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ec;
    const std::filesystem::path pa (a.getFullPathName().toStdString()), pb (b.getFullPathName().toStdString());

    // Hard links and symbolic links to the input are the input too.
    if (std::filesystem::equivalent (pa, pb, ec))
        return true;

    // equivalent cannot match files that do not exist. weakly_canonical resolves the part of the
    // path that does and tidies the rest, so "out/../a.wav" and "a.wav" compare equal before
    // either is written, provided "out" is a real folder and not a link.
    const auto ca = std::filesystem::weakly_canonical (pa, ec);

    if (ec)
        return false;

    const auto cb = std::filesystem::weakly_canonical (pb, ec);
    return ! ec && ca == cb;
}

// Returns the reason the folder cannot be used, or empty. A missing folder is an error here and is
// not created.
juce::String checkFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return "no folder " + quoted (folder);

    if (! folder.hasWriteAccess())
        return "cannot write in folder " + quoted (folder) + ": permission denied";

    return {};
}
} // namespace

juce::String RenderRequest::usage()
{
    return "usage: brumo-render [options] IN... (-o OUT | --output-dir DIR)\n"
           "  -o, --output FILE     the rendered file (.wav, .aif(f), .flac); one input only\n"
           "  --output-dir DIR      each input to DIR under its own file name\n"
           "  --preset NAME|PATH    a factory or user preset, or a .brumopreset file\n"
           "  --set ID=VALUE        a parameter in its own units, as a host shows it\n"
           "                        (ids: "
           + ParameterText::listOfIds() + ")\n"
                                          "  --bpm N               the tempo for synced rates (default 120)\n"
                                          "  --tail                also render the tail past the input's end\n"
                                          "  --bits 24|32          24-bit integer (default) or 32-bit float samples (WAV)\n"
                                          "  --force               replace an existing output\n"
                                          "  --progress, --quiet   show the progress bar always, or never\n"
                                          "                        (by default only on a terminal)\n";
}

// Later steps rely on earlier ones: the settings must be complete before the outputs are checked
// against them, and all jobs must be known before they are compared. A repeated option keeps its
// last value, except --set, which adds up, and inputs, which become a job each.
RenderRequest RenderRequest::parse (const juce::StringArray& arguments, const juce::File& workingFolder, juce::String& error)
{
    RenderRequest request;

    juce::StringArray inputs, assignments;
    juce::String output, outputDir, preset, bpm, bits;
    // Hands back a fresh request, so a failure never leaks half-read jobs or settings to the
    // caller.
    const auto fail = [&error] (const juce::String& message) {
        error = message;
        return RenderRequest {};
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        juce::String attached;
        bool hasAttached = false;

        // Splits at the first equals sign only, so "--set=gain=-3" gives "--set" with the value
        // "gain=-3". Arguments without the two dashes stay whole: an input named "a=b.wav" is
        // kept, and "-o=x" ends as an unknown option.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            attached = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasAttached = true;
        }

        // Taking the next argument moves the loop's own index past it, so the value is not read
        // again as an option or input. It is taken even if it starts with a dash.
        const auto takeValue = [&] (juce::String& target) {
            if (hasAttached)
                target = attached;
            else if (i + 1 < arguments.size())
                target = arguments[++i];
            else
                return false;

            return true;
        };

        juce::String value;

        // Ends the parse at once, so that help needs no input or output. An error in an earlier
        // argument is still reported first.
        if (argument == "-h" || argument == "--help")
        {
            request.helpOnly = true;
            return request;
        }

        if (argument == "-o" || argument == "--output" || argument == "--output-dir" || argument == "--preset"
            || argument == "--set" || argument == "--bpm" || argument == "--bits")
        {
            if (! takeValue (value))
                return fail (argument + " needs a value");

            if (argument == "--set")
                assignments.add (value);
            else if (argument == "--output-dir")
                outputDir = value;
            else if (argument == "--preset")
                preset = value;
            else if (argument == "--bpm")
                bpm = value;
            else if (argument == "--bits")
                bits = value;
            else
                output = value;
        }
        else if (argument == "--tail" || argument == "--force" || argument == "--progress" || argument == "--quiet")
        {
            if (hasAttached)
                return fail (argument + " takes no value");

            if (argument == "--tail")
                request.settings.tail = true;
            else if (argument == "--force")
                request.force = true;
            else
                request.progress = argument == "--progress" ? Progress::always : Progress::never;
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            return fail ("unknown option '" + argument + "' (see --help)");
        }
        else
        {
            inputs.add (arguments[i]);
        }
    }

    if (inputs.isEmpty())
        return fail ("no input file (see --help)");

    // Equal emptiness means that both were given or neither was; one test refuses the two cases.
    if (output.isEmpty() == outputDir.isEmpty())
        return fail ("give either -o OUT or --output-dir DIR");

    if (output.isNotEmpty() && inputs.size() > 1)
        return fail ("-o takes one input; use --output-dir DIR for " + juce::String (inputs.size()));

    if (bits.isNotEmpty())
    {
        if (bits != "24" && bits != "32")
            return fail ("--bits takes 24 or 32 (float), not '" + bits + "'");

        request.settings.floatingPoint = bits == "32";
    }

    if (bpm.isNotEmpty())
    {
        const auto tempo = bpm.getDoubleValue();

        // The character test refuses signs, exponents and trailing text such as "120bpm", which
        // getDoubleValue alone would read as 120. Zero, and a lone "." that reads as 0, fail the
        // second test.
        if (! bpm.containsOnly ("0123456789.") || ! (tempo > 0.0))
            return fail ("--bpm takes a tempo above 0, not '" + bpm + "'");

        request.settings.bpm = tempo;
    }

    if (preset.isNotEmpty())
    {
        const auto values = presetValues (preset, workingFolder, error);

        // presetValues has already filled error, so an empty request is enough. The same holds for
        // ParameterText::parse below.
        if (! values.has_value())
            return {};

        for (size_t i = 0; i < values->size(); ++i)
            request.settings.values[i] = (*values)[i];
    }

    // Applied after the preset wherever the options stood, so "--set gain=-3 --preset NAME" still
    // renders at -3. For a repeated id the last one counts. Parameters set by neither stay without
    // a value and keep the processor's default.
    for (const auto& assignment : assignments)
    {
        const auto setting = ParameterText::parse (assignment, error);

        if (! setting.has_value())
            return {};

        request.settings.values[(size_t) setting->index] = setting->plainValue;
    }

    for (const auto& name : inputs)
    {
        const auto input = workingFolder.getChildFile (name);

        if (const auto problem = FileRenderer::checkInput (input); problem.isNotEmpty())
            return fail (problem);

        // getChildFile returns an absolute path as it is, so both relative and absolute names
        // work. With --output-dir the input's file name is kept, extension included, so the
        // output's format follows the input's.
        const auto target = output.isNotEmpty() ? workingFolder.getChildFile (output)
                                                : workingFolder.getChildFile (outputDir).getChildFile (input.getFileName());
        request.jobs.add ({ input, target });
    }

    // A second pass, because a job's output may clash with the input of a job added after it.
    for (const auto& job : request.jobs)
    {
        for (const auto& other : request.jobs)
        {
            // Includes the job's own input, as when --output-dir is the folder the input lies in.
            // --force does not lift this refusal.
            if (sameFile (job.output, other.input))
                return fail ("the output " + quoted (job.output) + " is the input " + quoted (other.input) + "; refusing to overwrite it");

            // Skips the job itself by address. "a/x.wav" and "b/x.wav" sent to one folder meet
            // here, as does one input given twice.
            if (&other != &job && sameFile (job.output, other.output))
                return fail ("two inputs would both write " + quoted (job.output));
        }

        if (const auto problem = FileRenderer::checkOutput (job.output, request.settings); problem.isNotEmpty())
            return fail (problem);

        if (job.output.exists() && ! request.force)
            return fail ("the output " + quoted (job.output) + " exists; add --force to replace it");

        // Reached for a folder only with --force, which replaces files but not folders; without
        // it, the test above has already refused the existing path.
        if (job.output.isDirectory())
            return fail ("the output " + quoted (job.output) + " is a folder");

        if (const auto problem = checkFolder (job.output.getParentDirectory()); problem.isNotEmpty())
            return fail (problem);
    }

    return request;
}
