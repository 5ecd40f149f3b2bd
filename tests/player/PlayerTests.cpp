// The Standalone's file player, driven as its window drives it: the strip's
// controls and drops, the audio path through JUCE's processor player with a
// device of the test's own, and the strip's render held to the built
// command-line renderer.

#include "BrumoPluginHolder.h"
#include "MouseEvents.h"
#include "PlayerRig.h"
#include "PlayerStrip.h"
#include "RenderFiles.h"
#include "TestSupport.h"
#include "render/ParameterText.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace brumo::player::test;
using brumo::render::test::Audio;
namespace files = brumo::render::test;

constexpr double rate = PlayerRig::rate;
constexpr int block = PlayerRig::block;

// A file of the test signal, 32-bit float so that every sample read back is
// the one written.
Audio writeSignal (const juce::File& file, int channels, int frames)
{
    auto audio = files::testSignal (channels, rate, (double) frames / rate);
    audio.samples.resize ((size_t) (frames * channels));
    files::writeWav (file, audio, true);
    return audio;
}

// A settings file in the test's folder, as the app's PropertiesFile is.
std::unique_ptr<juce::PropertiesFile> settingsIn (const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "PlayerTestSettings";
    options.filenameSuffix = ".settings";
    options.folderName = folder.getFullPathName();
    return std::make_unique<juce::PropertiesFile> (folder.getChildFile ("PlayerTestSettings.settings"), options);
}

// As the editor's controls set a parameter.
void setPlainValue (BrumoAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::MouseEvent mouseAt (juce::Component& component, float x)
{
    return brumo::test::mouseEventOn (component, { x, (float) component.getHeight() / 2.0f }, juce::ModifierKeys::leftButtonModifier);
}

class PlayerTest : public brumo::test::PresetsFixture
{
protected:
    PlayerTest()
    {
        folder = presetsRoot.configHome().getParentDirectory().getChildFile ("player");
        folder.createDirectory();
        settings = settingsIn (folder);
        strip = std::make_unique<PlayerStrip> (rig.player, brumo, settings.get());
        strip->setBounds (0, 0, 500, PlayerStrip::preferredHeight);
    }

    ~PlayerTest() override
    {
        strip = nullptr;
        settings = nullptr;
    }

    // Plays blocks until about frames samples have been heard.
    void play (int frames)
    {
        probe.heard[0].clear();
        probe.heard[1].clear();
        probe.readings.clear();
        rig.player.play();
        rig.runBlocks ((frames + block - 1) / block);
    }

    // Waits for the strip's render to end, pumping messages as the app's loop does.
    static void waitForRender (PlayerStrip& renderer)
    {
        for (int i = 0; i < 3000 && renderer.isRendering(); ++i)
            brumo::test::pumpMessages (10);

        ASSERT_FALSE (renderer.isRendering()) << "the render did not end within 30 s";
    }

    juce::File folder;
    ProbeProcessor probe;
    PlayerRig rig { probe };
    BrumoAudioProcessor brumo; // the strip renders with its state
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<PlayerStrip> strip;
};

//==============================================================================
TEST_F (PlayerTest, TheFileIsTheProcessorsInputInPlaceOfTheDevices)
{
    constexpr int frames = 20000;

    for (const auto channels : { 2, 1 })
    {
        SCOPED_TRACE (juce::String (channels) + " channel(s)");
        const auto file = folder.getChildFile ("signal-" + juce::String (channels) + ".wav");
        const auto audio = writeSignal (file, channels, frames);

        // Without a file, the device's input is the processor's.
        rig.player.unload();
        play (block);
        ASSERT_FALSE (probe.heard[0].empty());
        EXPECT_FLOAT_EQ (probe.heard[0].front(), PlayerRig::deviceInputValue);

        ASSERT_TRUE (strip->openFile (file)) << strip->getStatusText();
        rig.settle();

        // Loaded and paused: the device's input is not heard.
        probe.heard[0].clear();
        rig.runBlocks (1);
        EXPECT_EQ (std::count (probe.heard[0].begin(), probe.heard[0].end(), 0.0f), block);

        play (frames + 4 * block);

        ASSERT_GE (probe.heard[0].size(), (size_t) frames);

        for (int channel = 0; channel < 2; ++channel)
        {
            // A mono file goes to both inputs, as a device's single channel does.
            const auto fileChannel = juce::jmin (channel, channels - 1);
            int mismatches = 0;

            for (int i = 0; i < frames; ++i)
                mismatches += probe.heard[channel][(size_t) i] != audio.at (fileChannel, i) ? 1 : 0;

            EXPECT_EQ (mismatches, 0) << "channel " << channel;

            for (auto i = (size_t) frames; i < probe.heard[channel].size(); ++i)
                ASSERT_EQ (probe.heard[channel][i], 0.0f) << "past the end, at " << i;
        }

        // The play head tells where each block starts while playing.
        for (size_t i = 0; i * block < (size_t) frames; ++i)
        {
            ASSERT_TRUE (probe.readings[i].playing) << "block " << i;
            ASSERT_EQ (probe.readings[i].time, (juce::int64) (i * block)) << "block " << i;
        }

        // Playing stopped at the end; the strip's timer rewinds.
        EXPECT_FALSE (rig.player.isPlaying());
        EXPECT_FALSE (probe.readings.back().playing);
        strip->update();
        EXPECT_EQ (rig.player.getPosition(), 0);
        EXPECT_EQ (strip->getPlayButton().getButtonText(), "Play");
    }
}

// The app's own holder, its processor made as the app makes it, with the
// test as its device: a loaded file sounds as the renderer renders it.
TEST_F (PlayerTest, TheAppsHolderPlaysTheFileAsTheRendererRendersIt)
{
    constexpr int frames = 12000;
    const auto file = folder.getChildFile ("held.wav");
    writeSignal (file, 2, frames);

    FileRenderer::Settings floatSamples;
    floatSamples.floatingPoint = true;
    const auto rendered = folder.getChildFile ("rendered.wav");
    const std::atomic<bool> keepGoing { false };
    ASSERT_EQ (FileRenderer::render (file, rendered, floatSamples, {}, keepGoing), "");
    const auto reference = files::readAudio (rendered);
    ASSERT_TRUE (reference.has_value());

    juce::PropertiesFile::Options options;
    options.applicationName = "HolderSettings";
    juce::PropertiesFile holderSettings (folder.getChildFile ("holder.settings"), options);
    FilePlayer filePlayer;
    BrumoPluginHolder holder (&holderSettings, filePlayer);
    ASSERT_EQ (holder.deviceManager.getCurrentAudioDevice(), nullptr) << "the test plays the device's part alone";

    QuietDevice device (rate, block);
    holder.audioDeviceAboutToStart (&device);

    // The device's input, which a loaded file keeps from the processor.
    std::vector<float> deviceInput ((size_t) block, PlayerRig::deviceInputValue);
    const float* inputs[] { deviceInput.data(), deviceInput.data() };
    std::vector<float> output[2];
    const auto runBlock = [&] {
        float left[block], right[block];
        float* outputs[] { left, right };
        holder.audioDeviceIOCallbackWithContext (inputs, 2, outputs, 2, block, {});
        output[0].insert (output[0].end(), left, left + block);
        output[1].insert (output[1].end(), right, right + block);
    };

    ASSERT_TRUE (filePlayer.load (file).isEmpty());
    settle (filePlayer, runBlock);
    output[0].clear();
    output[1].clear();

    // The engine starts afresh, as the renderer's does: the device restarts.
    holder.audioDeviceStopped();
    holder.audioDeviceAboutToStart (&device);
    filePlayer.play();

    for (int i = 0; i < frames / block; ++i)
        runBlock();

    const std::vector<float> played[] { output[0], output[1] };

    // Without a file the device's input is heard again, unless muted (as
    // JUCE's Standalone starts): the constant input gives a constant output.
    filePlayer.unload();

    for (const auto muted : { true, false })
    {
        SCOPED_TRACE (muted ? "muted" : "not muted");
        holder.getMuteInputValue().setValue (muted);
        brumo::test::pumpMessages (50);
        ASSERT_EQ (holder.isDeviceInputMuted(), muted);
        // Past the tail of what played before.
        for (int i = 0; i < 40; ++i)
            runBlock();

        float peak = 0.0f;

        for (auto i = output[0].size() - block; i < output[0].size(); ++i)
            peak = std::max (peak, std::abs (output[0][i]));

        if (muted)
            EXPECT_LT (peak, 1.0e-3f); // what is left of the file's tail
        else
            EXPECT_GT (peak, 0.05f); // the device's 0.25
    }

    holder.audioDeviceStopped();
    output[0] = played[0];
    output[1] = played[1];

    int mismatches = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < output[channel].size(); ++i)
            mismatches += output[channel][i] != reference->at (channel, (int) i) ? 1 : 0;

    EXPECT_GT (output[0].size(), (size_t) frames - block);
    EXPECT_EQ (mismatches, 0);
}

TEST_F (PlayerTest, LoopingWrapsToTheStartWithoutAGap)
{
    strip->getLoopButton().setToggleState (true, juce::sendNotificationSync);

    // Not a multiple of the block or of the reading thread's chunk, and one
    // shorter than a block and a chunk.
    for (const auto frames : { 10000, 1000, 100 })
    {
        SCOPED_TRACE (juce::String (frames) + " frames");
        const auto file = folder.getChildFile ("loop-" + juce::String (frames) + ".wav");
        const auto audio = writeSignal (file, 2, frames);

        ASSERT_TRUE (strip->openFile (file));
        rig.settle();
        play (juce::jmin (frames * 2 + frames / 2, 20000));

        int mismatches = 0;

        for (size_t i = 0; i < probe.heard[1].size(); ++i)
            mismatches += probe.heard[1][i] != audio.at (1, (int) (i % (size_t) frames)) ? 1 : 0;

        EXPECT_EQ (mismatches, 0);
        EXPECT_TRUE (rig.player.isPlaying());

        const auto heard = (juce::int64) probe.heard[1].size();
        EXPECT_EQ (rig.player.getPosition(), heard % frames);
        rig.player.pause();
    }
}

TEST_F (PlayerTest, AFileAtAnotherRateThanTheDevicesPlaysAtItsOwnSpeed)
{
    // 0.5 s at 44.1 kHz lasts 24000 samples of the 48 kHz device.
    constexpr int frames = 22050;
    constexpr double fileRate = 44100.0;
    const auto file = folder.getChildFile ("slower.wav");
    files::writeWav (file, files::testSignal (2, fileRate, (double) frames / fileRate), true);

    ASSERT_TRUE (strip->openFile (file));
    rig.settle();
    play (12000);
    EXPECT_NEAR ((double) rig.player.getPosition(), 12032.0 * fileRate / rate, 2.0) << "half way, in the file's samples";
    strip->update();
    EXPECT_EQ (strip->getTimeText(), "0:00.2 / 0:00.5");

    rig.runBlocks (12288 / block);
    const auto& readings = probe.readings;
    const auto playedBlocks = std::count_if (readings.begin(), readings.end(), [] (const auto& r) { return r.playing; });
    EXPECT_NEAR ((double) playedBlocks * block, 24000.0, block) << "played for as long as the file lasts";
    EXPECT_FALSE (rig.player.isPlaying());

    // What was heard is the file's, not silence: about as loud all through.
    const auto level = [&] (size_t from, size_t to) {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += (double) probe.heard[0][i] * probe.heard[0][i];
        return std::sqrt (sum / (double) (to - from));
    };
    EXPECT_GT (level (0, 12000), 0.2);
    EXPECT_NEAR (level (12000, 23800), level (0, 12000), 0.1);
}

TEST_F (PlayerTest, TheBarSeeksWhereItIsClickedAndDragged)
{
    constexpr int frames = 30000;
    const auto file = folder.getChildFile ("seek.wav");
    const auto audio = writeSignal (file, 2, frames);
    ASSERT_TRUE (strip->openFile (file));

    auto& bar = strip->getPositionBar();
    ASSERT_GT (bar.getWidth(), 100);
    const auto width = (float) bar.getWidth();

    // The middle of the bar is the middle of the file, its ends the file's ends.
    struct Case
    {
        float x;
        juce::int64 expected;
    };

    for (const auto& c : { Case { width / 2.0f, frames / 2 }, Case { 0.0f, 0 }, Case { width, frames } })
    {
        SCOPED_TRACE ("x = " + juce::String (c.x));
        bar.mouseDown (mouseAt (bar, c.x));
        EXPECT_NEAR ((double) rig.player.getPosition(), (double) c.expected, 1.0);
    }

    // A drag goes on seeking: from the middle to the first quarter or so.
    bar.mouseDown (mouseAt (bar, width / 2.0f));
    bar.mouseDrag (mouseAt (bar, width / 4.0f));
    const auto dragged = rig.player.getPosition();
    EXPECT_NEAR ((double) dragged, frames / 4.0, frames * 8.0 / width) << "within the bar's end insets";

    // Playing starts where the bar was left, and the time says so.
    rig.settle();
    play (block);
    ASSERT_EQ (probe.heard[0].size(), (size_t) block);

    for (int i = 0; i < block; ++i)
        ASSERT_EQ (probe.heard[0][(size_t) i], audio.at (0, (int) dragged + i)) << i;

    rig.player.pause();
    strip->update();
    EXPECT_EQ (strip->getTimeText(), PlayerStrip::formatTime (dragged + block, rate) + " / 0:00.6");
}

TEST_F (PlayerTest, ADroppedAudioFileIsLoadedAndAnythingElseRefusedWithAMessage)
{
    const auto wav = folder.getChildFile ("drop.wav");
    writeSignal (wav, 2, 4800);
    strip->filesDropped ({ wav.getFullPathName() }, 10, 10);
    ASSERT_EQ (rig.player.getFile(), wav);
    EXPECT_EQ (strip->getStatusText(), "drop.wav");
    rig.player.seek (1234);

    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("not audio");
    const auto fourChannels = folder.getChildFile ("quad.wav");
    files::writeWav (fourChannels, files::testSignal (4, rate, 0.05), true);

    struct Case
    {
        juce::StringArray dropped;
        const char* message;
    };

    const Case cases[] {
        { { text.getFullPathName() }, "not a WAV, AIFF or FLAC file" },
        { { fourChannels.getFullPathName() }, "has 4 channels; Brumo takes mono or stereo" },
        { { folder.getChildFile ("gone.wav").getFullPathName() }, "no input file" },
        { { wav.getFullPathName(), text.getFullPathName() }, "one file at a time" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dropped.joinIntoString (" "));
        strip->filesDropped (c.dropped, 10, 10);
        EXPECT_TRUE (strip->getStatusText().contains (c.message)) << strip->getStatusText();

        // Nothing changes: the same file, at the same place.
        EXPECT_EQ (rig.player.getFile(), wav);
        EXPECT_EQ (rig.player.getPosition(), 1234);
        EXPECT_EQ (rig.player.getLength(), 4800);
    }
}

TEST_F (PlayerTest, TheTempoFieldReachesThePlayHeadAndTheSyncedRate)
{
    const auto file = folder.getChildFile ("tempo.wav");
    writeSignal (file, 2, 4800);
    ASSERT_TRUE (strip->openFile (file));
    rig.settle();

    // The field keeps to the engine's range of 20 to 400 BPM.
    struct Case
    {
        double typed, expected;
    };

    for (const auto& c : { Case { 96.5, 96.5 }, Case { 1000.0, 400.0 }, Case { 5.0, 20.0 } })
    {
        SCOPED_TRACE (c.typed);
        strip->getTempoField().setValue (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (rig.player.getTempo(), c.expected);
        play (block);
        ASSERT_FALSE (probe.readings.empty());
        EXPECT_DOUBLE_EQ (probe.readings.back().bpm, c.expected);
        EXPECT_TRUE (probe.readings.back().playing);
        rig.player.pause();
    }

    // Through Brumo's own engine: a quarter-note rate at 90 BPM is 1.5 Hz.
    BrumoAudioProcessor processor;
    PlayerRig brumoRig (processor);
    ASSERT_TRUE (brumoRig.player.load (file).isEmpty());
    brumoRig.player.setTempo (90.0);
    juce::String error;
    const auto quarter = ParameterText::parse ("rate=1/4", error);
    ASSERT_TRUE (quarter.has_value()) << error;
    setPlainValue (processor, "rate", quarter->plainValue);
    brumoRig.settle();
    brumoRig.player.play();
    brumoRig.runBlocks (4);
    EXPECT_FLOAT_EQ (processor.displayRateHz.load(), 1.5f);
}

TEST_F (PlayerTest, TheLastFolderAndTheTempoAreKeptInTheSettings)
{
    const auto sub = folder.getChildFile ("loops");
    sub.createDirectory();
    const auto file = sub.getChildFile ("kept.wav");
    writeSignal (file, 1, 4800);

    // Before anything was kept: the default tempo.
    EXPECT_DOUBLE_EQ (strip->getTempoField().getValue(), 120.0);
    EXPECT_DOUBLE_EQ (rig.player.getTempo(), 120.0);

    ASSERT_TRUE (strip->openFile (file));
    strip->getTempoField().setValue (133.0, juce::sendNotificationSync);
    strip = nullptr;
    ASSERT_TRUE (settings->saveIfNeeded());
    settings = nullptr;

    // Read back from the file, by a new strip and player.
    const auto reread = settingsIn (folder);
    EXPECT_EQ (reread->getValue ("playerFolder"), sub.getFullPathName());
    FilePlayer player;
    PlayerStrip again (player, brumo, reread.get());
    EXPECT_DOUBLE_EQ (again.getTempoField().getValue(), 133.0);
    EXPECT_DOUBLE_EQ (player.getTempo(), 133.0);
    EXPECT_EQ (again.getLastFolder(), sub);
}

//==============================================================================
// The built renderer with the test's HOME, where the factory presets were installed.
files::Run runRenderer (const juce::StringArray& arguments)
{
    return files::runRenderer (BRUMO_RENDER_TOOL, arguments, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

juce::StringArray filesIn (const juce::File& where)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (where, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getFileName());

    // Hidden ones too: the renderer's partial files are.
    for (const auto& entry : juce::RangedDirectoryIterator (where, false, ".*", juce::File::findFiles))
        names.addIfNotAlreadyThere (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

TEST_F (PlayerTest, RenderWritesTheSameFileAsTheCommandLine)
{
    brumo.installFactoryPresets();

    struct Case
    {
        juce::String name, preset;
        juce::StringArray sets;
        double bpm;
        bool tail;
        int channels;
    };

    // The Standalone always holds a preset, Init at the least: as its
    // processor starts, and after a restored state.
    std::vector<Case> cases {
        { "as it starts", {}, {}, 120.0, false, 2 },
        { "restored", "Init", {}, 120.0, false, 2 },
        { "values, tempo and tail", "Init", { "rate=1/16T", "gain=-3", "mix=0.8" }, 97.0, true, 2 },
        { "mono", "Chuckle", { "squish=0.9" }, 140.0, true, 1 },
    };

    for (const auto& name : BrumoAudioProcessor::getFactoryPresetNames())
        cases.push_back ({ "factory " + name, name, {}, 133.0, true, 2 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = folder.getChildFile ("in-" + juce::String (c.channels) + ".wav");
        writeSignal (input, c.channels, 9600);
        ASSERT_TRUE (strip->openFile (input)) << strip->getStatusText();

        // The strip renders Brumo as it is: the preset loaded, values set as
        // the editor sets them.
        BrumoAudioProcessor brumoNow;
        const auto processor = c.preset.isEmpty() ? &brumoNow : &brumo;

        if (c.preset.isNotEmpty())
            ASSERT_TRUE (brumo.loadPresetFile (brumo.getFactoryPresetsFolder().getChildFile (c.preset + ".brumopreset"), true));

        PlayerStrip renderer (rig.player, *processor, settings.get());
        juce::StringArray arguments { "--preset", c.preset.isEmpty() ? juce::String ("Init") : c.preset };

        for (const auto& assignment : c.sets)
        {
            juce::String error;
            const auto setting = ParameterText::parse (assignment, error);
            ASSERT_TRUE (setting.has_value()) << error;
            setPlainValue (*processor, ParameterTable::entries[(size_t) setting->index].id, setting->plainValue);
            arguments.addArray ({ "--set", assignment });
        }

        renderer.getTempoField().setValue (c.bpm, juce::sendNotificationSync);
        renderer.getTailButton().setToggleState (c.tail, juce::sendNotificationSync);
        arguments.addArray ({ "--bpm", juce::String (c.bpm) });

        if (c.tail)
            arguments.add ("--tail");

        const auto fromStrip = folder.getChildFile ("strip.wav");
        const auto fromCommand = folder.getChildFile ("command.wav");
        fromStrip.deleteFile();
        fromCommand.deleteFile();

        ASSERT_TRUE (renderer.startRender (fromStrip)) << renderer.getStatusText();
        EXPECT_TRUE (renderer.isRendering());
        waitForRender (renderer);
        EXPECT_EQ (renderer.getStatusText(), "Rendered strip.wav");

        arguments.addArray ({ input.getFullPathName(), "-o", fromCommand.getFullPathName() });
        const auto run = runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::MemoryBlock stripBytes, commandBytes;
        ASSERT_TRUE (fromStrip.loadFileAsData (stripBytes));
        ASSERT_TRUE (fromCommand.loadFileAsData (commandBytes));
        EXPECT_GT (stripBytes.getSize(), (size_t) (9600 * c.channels * 3));
        EXPECT_TRUE (stripBytes == commandBytes) << "the strip's render differs from the command line's";
    }
}

TEST_F (PlayerTest, CancellingARenderOrClosingTheStripLeavesNoFile)
{
    // Long enough that the render is still running when asked to stop.
    const auto input = folder.getChildFile ("long.wav");
    files::writeWav (input, files::testSignal (2, rate, 90.0), false);
    ASSERT_TRUE (strip->openFile (input));
    const auto before = filesIn (folder);
    const auto output = folder.getChildFile ("cancelled.wav");

    ASSERT_TRUE (strip->startRender (output));
    strip->cancelRender();
    waitForRender (*strip);
    EXPECT_EQ (strip->getStatusText(), "Render cancelled: nothing written");
    EXPECT_FALSE (output.exists());
    EXPECT_EQ (filesIn (folder), before);

    // The window closed during a render: the strip goes, the file is not written.
    ASSERT_TRUE (strip->startRender (output));
    strip = nullptr;
    EXPECT_FALSE (output.exists());
    EXPECT_EQ (filesIn (folder), before);
}

TEST_F (PlayerTest, RenderRefusesToOverwriteThePlayedFileOrAnUnknownFormat)
{
    const auto input = folder.getChildFile ("played.wav");
    writeSignal (input, 2, 4800);
    EXPECT_FALSE (strip->startRender (input)) << "nothing loaded yet";
    ASSERT_TRUE (strip->openFile (input));
    const auto before = filesIn (folder);

    struct Case
    {
        juce::File output;
        const char* message;
    };

    for (const auto& c : { Case { input, "cannot be the file played" }, Case { folder.getChildFile ("out.mp3"), "the extension must be .wav, .aif, .aiff or .flac" } })
    {
        SCOPED_TRACE (c.output.getFileName());
        EXPECT_FALSE (strip->startRender (c.output));
        EXPECT_FALSE (strip->isRendering());
        EXPECT_TRUE (strip->getStatusText().contains (c.message)) << strip->getStatusText();
        EXPECT_EQ (filesIn (folder), before);
    }
}
} // namespace
