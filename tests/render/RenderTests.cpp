#include "HostedPlugin.h"
#include "RenderFiles.h"
#include "TolerantXErrors.h"
#include "WobbleReference.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace brumo::render::test;

namespace
{
constexpr int hostBlockSize = 512;
// Against the engine's model: the engine tests' bound, 1e-5, doubled. The
// same engine in the VST3 sits 1.01e-5 from the model at 44.1 kHz stereo
// defaults on this signal (the engine tests run 44.1 kHz in mono or with
// other settings); the renderer itself is held to the VST3 bit for bit.
constexpr float modelTolerance = 2.0e-5f;
constexpr int badCommandLine = 2, renderFailed = 1, interruptedStatus = 130;

juce::File scratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brumo-render-" + name, "", false);
    folder.createDirectory();
    return folder;
}

// A HOME of its own for the renderer, where no editor has ever installed
// the factory presets.
const juce::File& rendererHome()
{
    // Inside the host tests' own HOME, which goes when they end.
    static const auto home = [] {
        const auto folder = juce::File ("~").getChildFile ("renderer-home");
        folder.createDirectory();
        return folder;
    }();

    return home;
}

// Runs the built renderer as a shell would, with no display.
Run runRenderer (const juce::StringArray& arguments) { return brumo::render::test::runRenderer (BRUMO_RENDER_TOOL, arguments, rendererHome()); }

// Every file and folder below, hidden ones too, with its size.
juce::StringArray listing (const juce::File& folder)
{
    juce::StringArray entries;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile().getRelativePathFrom (folder) + " " + juce::String (entry.getFileSize()));

    entries.sort (false);
    return entries;
}

//==============================================================================
// A parameter as a person sets it: the id the renderer takes and the text.
struct Setting
{
    const char* id;
    juce::String text;
};

// The name under which a host lists the parameter of each id.
juce::String hostNameOf (const juce::String& id)
{
    const std::pair<const char*, const char*> names[] = {
        { "wobble", "Wobble" },
        { "rate", "Rate" },
        { "freeRate", "Free Rate" },
        { "bounce", "Bounce" },
        { "squish", "Squish" },
        { "mix", "Mix" },
        { "gain", "Output" },
    };

    for (const auto& [parameterId, name] : names)
        if (id == parameterId)
            return name;

    return {};
}

// The model's settings from what the hosted plug-in holds once set, as the
// engine tests take them: a 0 .. 1 value as held after its step's rounding,
// the rate's index from its normalised value, the others as typed.
brumo::reference::Settings modelSettings (const std::vector<Setting>& settings, const std::map<juce::String, std::pair<float, int>>& held)
{
    brumo::reference::Settings s;

    for (const auto& setting : settings)
    {
        const juce::String id (setting.id);

        const auto [normalised, steps] = held.at (id);
        const auto typed = setting.text.getFloatValue();

        if (id == "wobble")
            s.wobble = normalised;
        else if (id == "bounce")
            s.bounce = normalised;
        else if (id == "squish")
            s.squish = normalised;
        else if (id == "mix")
            s.mix = normalised;
        else if (id == "rate")
            s.rate = (int) std::lround (normalised * (float) (steps - 1));
        else if (id == "freeRate")
            s.freeRate = typed;
        else if (id == "gain")
            s.gainDb = typed;
    }

    return s;
}

struct FactoryPreset
{
    juce::String name;
    std::vector<Setting> settings;
};

// The factory presets as the plug-in's editor installs them, read from the
// files it writes in the host's HOME (not the renderer's).
std::vector<FactoryPreset> installedFactoryPresets()
{
    {
        brumo::test::installTolerantXErrorHandler();
        juce::String error;
        auto plugin = brumo::host::loadPlugin (48000.0, hostBlockSize, error);

        if (plugin == nullptr)
            return {};

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Application Support/Kestrand/Brumo/Presets/Factory");
    std::vector<FactoryPreset> presets;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.brumopreset");
    files.sort();

    for (const auto& file : files)
    {
        const auto xml = juce::parseXML (file);

        if (xml == nullptr)
            continue;

        FactoryPreset preset { file.getFileNameWithoutExtension(), {} };

        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            for (const auto* id : { "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" })
                if (param->getStringAttribute ("id") == id)
                    preset.settings.push_back ({ id, juce::String (param->getDoubleAttribute ("value"), 6) });

        presets.push_back (std::move (preset));
    }

    return presets;
}

// The output a DAW gets from the built VST3 for this input: the settings
// through the host's texts (a choice's value by its index), the tempo from
// the transport, and silence for the plug-in's reported tail.
std::optional<Audio> renderWithTheVst3 (const Audio& input,
                                        const std::vector<Setting>& settings,
                                        bool byIndex,
                                        double bpm,
                                        bool tail,
                                        std::map<juce::String, std::pair<float, int>>& held,
                                        juce::String& error)
{
    auto plugin = brumo::host::loadPlugin (input.sampleRate, hostBlockSize, error);

    if (plugin == nullptr)
        return std::nullopt;

    const auto set = input.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! plugin->setBusesLayout (layout))
    {
        error = "layout refused";
        return std::nullopt;
    }

    struct TempoHead final : juce::AudioPlayHead
    {
        double bpm = 120.0;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            return info;
        }
    } head;

    for (const auto& s : settings)
    {
        for (auto* p : plugin->getParameters())
        {
            if (p->getName (100) == hostNameOf (s.id))
            {
                // A choice stored as its index: the host's steps spread it over 0 .. 1.
                const auto steps = p->getNumSteps();
                const auto byStep = byIndex && p->isDiscrete() && steps > 1;
                const auto target = byStep ? s.text.getFloatValue() / (float) (steps - 1) : p->getValueForText (s.text);

                // A host passes on changes only: from elsewhere first, so the
                // plug-in takes the value as its own preset load would.
                p->setValueNotifyingHost (target < 0.5f ? 1.0f : 0.0f);
                p->setValueNotifyingHost (target);
                held[s.id] = { p->getValue(), steps };
            }
        }

        if (held.count (s.id) == 0)
        {
            error = "the hosted plug-in has no parameter " + hostNameOf (s.id).quoted();
            return std::nullopt;
        }
    }

    // Prepared with the settings in place, as a DAW plays a loaded project.
    head.bpm = bpm;
    plugin->setPlayHead (&head);
    plugin->prepareToPlay (input.sampleRate, hostBlockSize);

    const auto tailFrames = tail ? (int) std::ceil (plugin->getTailLengthSeconds() * input.sampleRate) : 0;
    const auto total = input.frames() + tailFrames;
    Audio output { input.channels, input.sampleRate, 32, {} };
    juce::AudioBuffer<float> buffer (input.channels, hostBlockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += hostBlockSize)
    {
        const auto count = std::min (hostBlockSize, total - start);
        buffer.setSize (input.channels, count, false, false, true);

        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < input.channels; ++ch)
                buffer.setSample (ch, i, start + i < input.frames() ? input.at (ch, start + i) : 0.0f);

        plugin->processBlock (buffer, midi);

        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < input.channels; ++ch)
                output.samples.push_back (buffer.getSample (ch, i));
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
    return output;
}

// The engine's reference model over the same input and tail.
Audio renderWithTheModel (const Audio& input, const brumo::reference::Settings& s, double bpm, int totalFrames)
{
    brumo::reference::WobbleModel model;
    model.prepare (input.sampleRate, s);
    Audio output { input.channels, input.sampleRate, 32, {} };
    std::vector<float> left, right;

    for (int start = 0; start < totalFrames; start += hostBlockSize)
    {
        const auto count = std::min (hostBlockSize, totalFrames - start);
        left.assign ((size_t) count, 0.0f);
        right.assign ((size_t) count, 0.0f);

        for (int i = 0; i < count && start + i < input.frames(); ++i)
        {
            left[(size_t) i] = input.at (0, start + i);
            right[(size_t) i] = input.at (input.channels - 1, start + i);
        }

        model.process (left.data(), input.channels > 1 ? right.data() : nullptr, count, s, bpm);

        for (int i = 0; i < count; ++i)
        {
            output.samples.push_back (left[(size_t) i]);
            if (input.channels > 1)
                output.samples.push_back (right[(size_t) i]);
        }
    }

    return output;
}

// One row per render: the input's envelope in grey behind the output's,
// per pixel column the lowest and highest sample of the first channel.
juce::Image envelopePicture (const Audio& input, const std::vector<std::pair<juce::String, Audio>>& renders)
{
    constexpr int width = 640, rowHeight = 72, labelWidth = 90;
    juce::Image image (juce::Image::RGB, width, rowHeight * (int) renders.size(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1d1f24));

    const auto drawEnvelope = [&g] (const Audio& audio, int frames, juce::Rectangle<int> area, juce::Colour colour) {
        g.setColour (colour);

        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto from = frames * x / area.getWidth(), to = std::max (from + 1, frames * (x + 1) / area.getWidth());
            auto low = 0.0f, high = 0.0f;

            for (int i = from; i < to && i < audio.frames(); ++i)
            {
                low = std::min (low, audio.at (0, i));
                high = std::max (high, audio.at (0, i));
            }

            const auto centre = (float) area.getCentreY(), half = (float) area.getHeight() * 0.45f;
            g.drawVerticalLine (area.getX() + x, centre - high * half, centre - low * half + 1.0f);
        }
    };

    for (size_t row = 0; row < renders.size(); ++row)
    {
        const auto& [name, output] = renders[row];
        const juce::Rectangle<int> rowArea (0, (int) row * rowHeight, width, rowHeight);
        const auto plot = rowArea.withTrimmedLeft (labelWidth).reduced (4);
        g.setColour (juce::Colours::white);
        g.setFont (juce::FontOptions (14.0f));
        g.drawText (name, rowArea.withWidth (labelWidth).reduced (6, 0), juce::Justification::centredLeft);
        drawEnvelope (input, output.frames(), plot, juce::Colour (0xff5a5f6a));
        drawEnvelope (output, output.frames(), plot, juce::Colour (0xffe0a030));
    }

    return image;
}

float largestDifference (const Audio& a, const Audio& b)
{
    if (a.samples.size() != b.samples.size())
        return std::numeric_limits<float>::infinity();

    float worst = 0.0f;

    for (size_t i = 0; i < a.samples.size(); ++i)
        worst = std::max (worst, std::abs (a.samples[i] - b.samples[i]));

    return worst;
}
} // namespace

//==============================================================================
// The renderer's file is what the built VST3 gives a DAW for the same input
// and settings, and what the engine's reference model gives, over defaults,
// every factory preset (by name, in a HOME where no editor installed them),
// mono, other sample rates, a synced rate at a tempo, the tail, a 24-bit
// AIFF output, and FLAC read and written.
TEST (Render, SameSoundAsTheVst3AndTheEngineModel)
{
    struct Case
    {
        juce::String name;
        int channels = 2;
        double sampleRate = 48000.0;
        juce::String preset;
        std::vector<Setting> settings;
        std::optional<double> bpm;
        bool tail = false;
        juce::String extension = ".wav";
        bool floatOutput = true;
        bool presetByIndex = false; // settings hold a choice's index, as preset files do
        bool flacInput = false;     // 16-bit samples, encoded by the reference tool
    };

    std::vector<Case> cases {
        { "defaults" },
        { "mono", 1 },
        { "44.1 kHz", 2, 44100.0 },
        { "96 kHz mono", 1, 96000.0 },
        { "1/16T at 100 BPM, -3 dB",
          2,
          48000.0,
          {},
          { { "rate", "1/16T" }, { "gain", "-3" } },
          100.0 },
        { "free rate, half mix", 2, 48000.0, {}, { { "rate", "Free" }, { "freeRate", "5.5" }, { "mix", "0.5" } } },
        { "tail", 2, 48000.0, {}, {}, {}, true },
        { "mono tail at 44.1 kHz", 1, 44100.0, {}, {}, 90.0, true },
        { "24-bit AIFF", 2, 48000.0, {}, {}, {}, false, ".aiff", false },
        { "FLAC in, 24-bit FLAC out, mono at 44.1 kHz", 1, 44100.0, {}, {}, {}, false, ".flac", false, false, true },
    };

    const auto presets = installedFactoryPresets();
    ASSERT_GE (presets.size(), 6u) << "the editor installed no factory presets";

    for (const auto& preset : presets)
        cases.push_back ({ "factory preset " + preset.name, 2, 48000.0, preset.name, preset.settings, 120.0, true, ".wav", true, true });

    const auto folder = scratchFolder ("same");
    std::vector<std::pair<juce::String, Audio>> presetRenders; // for the picture

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto input = testSignal (c.channels, c.sampleRate, 0.2);
        const auto inFile = folder.getChildFile (c.flacInput ? "in.flac" : "in.wav");
        const auto outFile = folder.getChildFile ("out" + c.extension);
        outFile.deleteFile();

        if (c.flacInput)
        {
            const auto pcm = folder.getChildFile ("in16.wav");
            writeWav (pcm, input, false);
            ASSERT_TRUE (encodeFlac (pcm, inFile));
            input = readAudio (pcm).value(); // the samples the file holds
        }
        else
        {
            writeWav (inFile, input);
        }

        juce::StringArray arguments { inFile.getFullPathName(), "-o", outFile.getFullPathName() };

        if (c.floatOutput)
            arguments.addArray ({ "--bits", "32" });
        if (c.preset.isNotEmpty())
            arguments.addArray ({ "--preset", c.preset });
        if (! c.presetByIndex)
            for (const auto& s : c.settings)
                arguments.addArray ({ "--set", juce::String (s.id) + "=" + s.text });
        if (c.bpm.has_value())
            arguments.addArray ({ "--bpm", juce::String (*c.bpm) });
        if (c.tail)
            arguments.add ("--tail");

        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << "printed with no terminal: " << run.output;

        const auto rendered = readAudio (outFile);
        ASSERT_TRUE (rendered.has_value());
        ASSERT_GE (rendered->samples.size(), input.samples.size());
        EXPECT_EQ (rendered->channels, c.channels);
        EXPECT_EQ (rendered->sampleRate, c.sampleRate);
        EXPECT_EQ (rendered->bits, c.floatOutput ? 32 : 24);

        juce::String error;
        std::map<juce::String, std::pair<float, int>> held;
        auto hosted = renderWithTheVst3 (input, c.settings, c.presetByIndex, c.bpm.value_or (120.0), c.tail, held, error);
        ASSERT_TRUE (hosted.has_value()) << error;
        EXPECT_GT (hosted->frames(), input.frames() - 1);
        auto expected = renderWithTheModel (input, modelSettings (c.settings, held), c.bpm.value_or (120.0), hosted->frames());

        // 24-bit samples are the float ones limited to the format's range
        // and rounded to steps of 2^-23.
        const auto quantisation = c.floatOutput ? 0.0f : 1.0f / 8388608.0f;

        if (! c.floatOutput)
            for (auto* audio : { &*hosted, &expected })
                for (auto& sample : audio->samples)
                    sample = juce::jlimit (-1.0f, 1.0f - quantisation, sample);

        EXPECT_LE (largestDifference (*rendered, *hosted), quantisation);
        EXPECT_LE (largestDifference (*rendered, expected), modelTolerance + quantisation);

        float change = 0.0f;
        for (size_t i = 0; i < input.samples.size(); ++i)
            change = std::max (change, std::abs (rendered->samples[i] - input.samples[i]));
        EXPECT_GT (change, 0.05f) << "the render left the input as it was";

        if (c.presetByIndex)
            presetRenders.push_back ({ c.preset, *rendered });
    }

    // What each factory preset does to the test signal, for a person to see.
    const auto picture = brumo::host::outputFolder().getChildFile ("render-factory-presets.png");
    const auto image = envelopePicture (testSignal (2, 48000.0, 0.2), presetRenders);
    juce::FileOutputStream stream (picture);
    ASSERT_TRUE (stream.setPosition (0) && stream.truncate().wasOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));

    EXPECT_FALSE (rendererHome().getChildFile (".config").exists()) << "the renderer wrote into HOME";
    folder.deleteRecursively();
}

//==============================================================================
// Each bad request ends with one line naming the problem and the exit
// status for its kind, and leaves the folder as it was: no output, no
// temporary file, an existing output untouched.
TEST (Render, BadInputsAreRefusedWithOneLineAndLeaveNoFile)
{
    const auto folder = scratchFolder ("bad");
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    writeWav (folder.getChildFile ("in.wav"), testSignal (2, 48000.0, 0.05));
    writeWav (folder.getChildFile ("second.wav"), testSignal (1, 48000.0, 0.05));
    writeWav (folder.getChildFile ("six.wav"), testSignal (6, 48000.0, 0.05));
    folder.getChildFile ("text.wav").replaceWithText ("not audio");
    folder.getChildFile ("existing.wav").replaceWithText ("an earlier file");
    folder.getChildFile ("broken.brumopreset").replaceWithText ("<NotAPreset/>");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("in.wav").createSymbolicLink (folder.getChildFile ("sub/in.wav"), true);

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    const Case cases[] = {
        { "no such input", { path ("missing.wav"), "-o", path ("out.wav") }, badCommandLine, "no input file" },
        { "not audio", { path ("text.wav"), "-o", path ("out.wav") }, badCommandLine, "not a WAV, AIFF or FLAC file" },
        { "six channels", { path ("six.wav"), "-o", path ("out.wav") }, badCommandLine, "has 6 channels; Brumo takes mono or stereo" },
        { "unknown preset", { path ("in.wav"), "-o", path ("out.wav"), "--preset", "Nope" }, badCommandLine, "unknown preset 'Nope' (factory presets: Init, " },
        { "no preset file", { path ("in.wav"), "-o", path ("out.wav"), "--preset", path ("gone.brumopreset") }, badCommandLine, "no preset file" },
        { "not a preset", { path ("in.wav"), "-o", path ("out.wav"), "--preset", path ("broken.brumopreset") }, badCommandLine, "is not a Brumo preset" },
        { "unknown id", { path ("in.wav"), "-o", path ("out.wav"), "--set", "depth=1" }, badCommandLine, "unknown parameter 'depth' (parameters: wobble, rate, freeRate," },
        { "above the range", { path ("in.wav"), "-o", path ("out.wav"), "--set", "gain=20" }, badCommandLine, "gain=20 is outside its range -24 .. 12 dB" },
        { "below the range", { path ("in.wav"), "-o", path ("out.wav"), "--set", "freeRate=0.05 Hz" }, badCommandLine, "outside its range 0.1 .. 12 Hz" },
        { "not a number", { path ("in.wav"), "-o", path ("out.wav"), "--set", "wobble=lots" }, badCommandLine, "wobble=lots is not a number (range 0 .. 1)" },
        { "not a rate", { path ("in.wav"), "-o", path ("out.wav"), "--set", "rate=1/3" }, badCommandLine, "rate=1/3 is not one of its choices: 1/1, 1/2, 1/4, 1/8, 1/16, 1/8T, 1/16T, Free" },
        { "output is the input", { path ("in.wav"), "-o", path ("in.wav"), "--force" }, badCommandLine, "is the input" },
        { "output is a link's target", { path ("sub/in.wav"), "--output-dir", folder.getFullPathName(), "--force" }, badCommandLine, "is the input" },
        { "output over another input", { path ("in.wav"), path ("sub/in.wav"), "--output-dir", path ("sub") }, badCommandLine, "is the input" },
        { "output exists", { path ("in.wav"), "-o", path ("existing.wav") }, badCommandLine, "exists; add --force to replace it" },
        { "no such folder", { path ("in.wav"), "-o", path ("nowhere/out.wav") }, badCommandLine, "no folder" },
        { "unwritable folder", { path ("in.wav"), "-o", "/proc/brumo-out.wav" }, renderFailed, "cannot write in folder '/proc'" },
        { "unknown extension", { path ("in.wav"), "-o", path ("out.mp3") }, badCommandLine, "the extension must be .wav, .aif, .aiff or .flac" },
        { "float AIFF", { path ("in.wav"), "-o", path ("out.aiff"), "--bits", "32" }, badCommandLine, "AIFF file takes no 32-bit float samples" },
        { "float FLAC", { path ("in.wav"), "-o", path ("out.flac"), "--bits", "32" }, badCommandLine, "FLAC file takes no 32-bit float samples" },
        { "bad bit depth", { path ("in.wav"), "-o", path ("out.wav"), "--bits", "16" }, badCommandLine, "--bits takes 24 or 32" },
        { "bad tempo", { path ("in.wav"), "-o", path ("out.wav"), "--bpm", "fast" }, badCommandLine, "--bpm takes a tempo above 0" },
        { "two inputs, one output", { path ("in.wav"), path ("second.wav"), "-o", path ("out.wav") }, badCommandLine, "-o takes one input" },
        { "no output", { path ("in.wav") }, badCommandLine, "give either -o OUT or --output-dir DIR" },
        { "unknown option", { path ("in.wav"), "-o", path ("out.wav"), "--wobbly" }, badCommandLine, "unknown option '--wobbly'" },
    };

    const auto before = listing (folder);
    ASSERT_FALSE (before.isEmpty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runRenderer (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.startsWith ("brumo-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "more than one line: " << run.output;
        EXPECT_EQ (listing (folder).joinIntoString ("\n"), before.joinIntoString ("\n"));
    }

    EXPECT_EQ (folder.getChildFile ("existing.wav").loadFileAsString(), "an earlier file");
    EXPECT_FALSE (juce::File ("/proc/brumo-out.wav").exists());
    folder.deleteRecursively();
}

// Several inputs go to one folder under their own names; --force replaces
// an existing output whole.
TEST (Render, SeveralInputsToAFolderAndForcedReplacement)
{
    const auto folder = scratchFolder ("many");
    const auto out = folder.getChildFile ("out");
    out.createDirectory();
    const Audio inputs[] = { testSignal (2, 48000.0, 0.1), testSignal (1, 44100.0, 0.07) };
    writeWav (folder.getChildFile ("a.wav"), inputs[0]);
    writeWav (folder.getChildFile ("b.wav"), inputs[1], false);
    out.getChildFile ("b.wav").replaceWithText ("an earlier file");

    const auto run = runRenderer ({ folder.getChildFile ("a.wav").getFullPathName(), folder.getChildFile ("b.wav").getFullPathName(), "--output-dir", out.getFullPathName(), "--force", "--preset", "jiggle" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const char* names[] = { "a.wav", "b.wav" };

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto rendered = readAudio (out.getChildFile (names[i]));
        ASSERT_TRUE (rendered.has_value());
        EXPECT_EQ (rendered->channels, inputs[i].channels);
        EXPECT_EQ (rendered->sampleRate, inputs[i].sampleRate);
        EXPECT_EQ (rendered->frames(), inputs[i].frames());
        EXPECT_EQ (rendered->bits, 24);
    }

    EXPECT_EQ (out.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 2) << "a temporary file stayed";
    folder.deleteRecursively();
}

// Ctrl-C during a render stops it with the shell's status for an interrupt
// and leaves neither the output nor its temporary file.
TEST (Render, InterruptLeavesNothingBehind)
{
    const auto folder = scratchFolder ("interrupt");
    const auto input = folder.getChildFile ("long.wav");
    writeWav (input, testSignal (2, 48000.0, 240.0), false);
    const auto before = listing (folder);
    const auto output = folder.getChildFile ("out.wav");

    const juce::String tool (BRUMO_RENDER_TOOL);
    const auto in = input.getFullPathName(), out = output.getFullPathName();
    char* argv[] = { const_cast<char*> (tool.toRawUTF8()), const_cast<char*> (in.toRawUTF8()), const_cast<char*> ("-o"), const_cast<char*> (out.toRawUTF8()), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, argv[0], nullptr, nullptr, argv, environ), 0);

    // Interrupted once the partial file is being written.
    bool sawPartial = false;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;

    while (! sawPartial && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        sawPartial = listing (folder).size() > before.size();
        if (! sawPartial)
            juce::Thread::sleep (1);
    }

    ::kill (pid, SIGINT);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);

    EXPECT_TRUE (sawPartial);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), interruptedStatus);
    EXPECT_EQ (listing (folder).joinIntoString ("\n"), before.joinIntoString ("\n"));
    folder.deleteRecursively();
}
