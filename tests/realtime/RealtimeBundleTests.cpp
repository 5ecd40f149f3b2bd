// What a host's audio thread meets inside each built bundle, hosted through
// JUCE's VST3 and LV2 hosting here and through our own lilv host in a process
// of its own: the counting interposer (RealtimeInterposer.cpp, linked into
// this executable and preloaded into the lilv host) records
// every allocation, free, blocking lock, wait, sleep and file or pipe access
// made while the thread is inside the plug-in's processing, and the module
// that asked for it. Nothing may come from Brumo's module, whatever the host
// does meanwhile on its message thread.

#include "DirectLv2Instance.h"
#include "DirectVst3Processor.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "RealtimeInterposer.h"
#include "TolerantXErrors.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
constexpr int blocksPerScenario = 300;

// What the host does on the audio thread before each block.
struct Scenario
{
    const char* name;
    bool automateEveryParameter;
    bool moveTransportAndBypass;
    bool randomBlockSizes;
    bool editorOpenAndClosing;
};

const Scenario scenarios[] = {
    { "steady", false, false, false, false },
    { "all seven parameters automated every block", true, false, false, false },
    { "tempo and transport moving, bypass switched, blocks of 1 to 512", false, true, true, false },
    { "automated, with the editor opening, closing and dragged", true, false, true, true },
};

struct FormatCase
{
    const char* name;
    Format format;
    const char* moduleFile;
};

const FormatCase formats[] = { { "VST3", Format::vst3, "Brumo.so" }, { "LV2", Format::lv2, "libBrumo.so" } };

// Events of each kind, from Brumo's module and from everything else.
struct Counts
{
    std::array<int, brumoRtKindCount> brumo {}, others {};
    std::vector<BrumoRtRecord> brumoRecords;

    int brumoBlocking() const
    {
        int total = 0;

        for (int kind = 0; kind < brumoRtKindCount; ++kind)
            if (kind != brumoRtTryLock)
                total += brumo[(size_t) kind];

        return total;
    }
};

// The VST3 bundle's Contents/x86_64-linux/Brumo.so, or the LV2 bundle's libBrumo.so.
bool isBrumoModule (const char* path)
{
    const auto name = juce::String (path).fromLastOccurrenceOf ("/", false, false);
    return name == "Brumo.so" || name == "libBrumo.so";
}

Counts collect()
{
    std::vector<BrumoRtRecord> records (512);
    const auto n = std::min (brumoRtRecords (records.data(), (int) records.size()), (int) records.size());
    Counts counts;

    for (int i = 0; i < n; ++i)
    {
        const auto& r = records[(size_t) i];

        if (isBrumoModule (r.module))
        {
            counts.brumo[(size_t) r.kind] += r.count;
            counts.brumoRecords.push_back (r);
        }
        else
        {
            counts.others[(size_t) r.kind] += r.count;
        }
    }

    return counts;
}

std::string describe (const Counts& counts)
{
    std::string text;

    for (const auto& r : counts.brumoRecords)
        text += "  " + std::to_string (r.count) + " x " + brumoRtKindName (r.kind) + " at " + r.module + " +0x"
                + juce::String::toHexString ((juce::int64) r.offset).toStdString() + "\n";

    return text;
}

// The plug-in's seven parameters, without the host's bypass (which JUCE's
// LV2 hosting lists among them, in the order of their URIs).
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> own;

    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter())
            own.push_back (p);

    return own;
}

// A transport that moves: tempo and play state change as the blocks go by.
class MovingPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto b = block.load();
        const auto bpm = 60.0 + (b % 97);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 3 + b % 2, 4 });
        info.setIsPlaying ((b / 37) % 2 == 0);
        info.setTimeInSamples ((juce::int64) b * maxBlock);
        info.setPpqPosition ((double) b * maxBlock / sampleRate * bpm / 60.0);
        return info;
    }

    std::atomic<int> block { 0 };
};

// The message thread's share while audio runs: state round trips always,
// and with the editor, its windows coming and going and knob gestures.
void keepMessageThreadBusy (juce::AudioPluginInstance& plugin, const Scenario& scenario, const std::atomic<bool>& audioRunning)
{
    const auto parameters = ownParameters (plugin);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;

    for (int round = 0; audioRunning.load(); ++round)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        plugin.setStateInformation (state.getData(), (int) state.getSize());

        if (scenario.editorOpenAndClosing)
        {
            if (editor == nullptr)
            {
                editor.reset (plugin.createEditorIfNeeded());

                if (editor != nullptr)
                    window = std::make_unique<HostWindow> (*editor);
            }
            else if (round % 8 == 7)
            {
                window.reset();
                editor.reset();
            }

            auto* knob = parameters[(size_t) round % parameters.size()];
            knob->beginChangeGesture();
            knob->setValueNotifyingHost ((float) (round % 10) / 10.0f);
            knob->endChangeGesture();
        }

        pumpMessages (10);
    }

    window.reset();
    editor.reset();
}

// Runs one scenario: the audio thread counted, the message thread busy.
Counts run (juce::AudioPluginInstance& plugin, const Scenario& scenario)
{
    plugin.prepareToPlay (sampleRate, maxBlock);
    MovingPlayHead playHead;
    plugin.setPlayHead (&playHead);

    const auto parameters = ownParameters (plugin);
    EXPECT_EQ (parameters.size(), 7u);
    auto* bypass = plugin.getBypassParameter();
    std::atomic<bool> audioRunning { true };

    brumoRtClear();

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        std::mt19937 random (21);
        std::uniform_int_distribution<int> sizes (1, maxBlock);
        double phase = 0.0;

        for (int block = 0; block < blocksPerScenario; ++block)
        {
            playHead.block = block;
            const auto length = scenario.randomBlockSizes ? sizes (random) : maxBlock;

            if (scenario.automateEveryParameter)
                for (size_t i = 0; i < parameters.size(); ++i)
                    parameters[i]->setValue ((float) ((block * 7 + (int) i * 3) % 100) / 100.0f);

            if (scenario.moveTransportAndBypass && bypass != nullptr && block % 25 == 0)
                bypass->setValue ((block / 25) % 2 == 0 ? 1.0f : 0.0f);

            for (int i = 0; i < length; ++i)
            {
                const auto s = (float) (0.25 * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }

            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);

            brumoRtEnter();
            plugin.processBlock (view, midi);
            brumoRtLeave();

            // The pace of a real-time thread, so that the message thread's work overlaps.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        audioRunning = false;
    });

    keepMessageThreadBusy (plugin, scenario, audioRunning);
    audio.join();

    if (bypass != nullptr)
        bypass->setValue (0.0f);

    plugin.setPlayHead (nullptr);
    plugin.releaseResources();
    return collect();
}

class RealtimeThroughTheBundle : public ::testing::Test
{
protected:
    void SetUp() override { brumo::test::installTolerantXErrorHandler(); }
};
} // namespace

TEST_F (RealtimeThroughTheBundle, NothingFromTheModuleBlocksOrAllocates)
{
    for (const auto& f : formats)
    {
        juce::String error;
        auto plugin = loadPlugin (sampleRate, maxBlock, error, f.format);
        ASSERT_NE (plugin, nullptr) << f.name << ": " << error;

        for (const auto& scenario : scenarios)
        {
            SCOPED_TRACE (std::string (f.name) + ", " + scenario.name);
            const auto counts = run (*plugin, scenario);

            std::cout << f.name << " | " << scenario.name << " | from Brumo's module: " << counts.brumoBlocking() << " events, "
                      << counts.brumo[brumoRtTryLock] << " try-locks | from the host: " << counts.others[brumoRtAllocation]
                      << " allocations, " << counts.others[brumoRtLock] << " locks\n";

            EXPECT_EQ (counts.brumoBlocking(), 0) << describe (counts);
        }
    }
}

// Opening the editor for the first time in a host's process starts no
// fork() from the module: a fork marks the host's whole process
// copy-on-write, and the audio thread's writes until the child has started
// its program fault, stalling blocks tenfold. (The editor's desktop asks
// gsettings whether the desktop is dark; the check needs it installed.) The
// control: a fork from the test itself is counted against its own file.
TEST_F (RealtimeThroughTheBundle, TheModuleNeverForksTheHost)
{
    ASSERT_TRUE (juce::File ("/usr/bin/gsettings").existsAsFile()) << "the editor would start no program to be counted";

    for (const auto& f : formats)
    {
        SCOPED_TRACE (f.name);
        juce::String error;
        auto plugin = loadPlugin (sampleRate, maxBlock, error, f.format);
        ASSERT_NE (plugin, nullptr) << error;
        brumoRtCountForksFrom (f.moduleFile);

        for (int round = 0; round < 3; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            auto window = std::make_unique<HostWindow> (*editor);
            pumpMessages (100);
            window.reset();
            editor.reset();
            pumpMessages (20);
        }

        EXPECT_EQ (brumoRtForks(), 0);
    }

    brumoRtCountForksFrom (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName().toRawUTF8());

    if (const auto child = fork(); child == 0)
        _exit (0);
    else if (child > 0)
        waitpid (child, nullptr, 0);

    EXPECT_EQ (brumoRtForks(), 1);
    brumoRtCountForksFrom ("");
}

// The control: calls into the module on the counted thread that do allocate
// and lock are caught, and laid at the module's door.
TEST_F (RealtimeThroughTheBundle, ModuleEventsOnTheCountedThreadAreCaught)
{
    for (const auto& f : formats)
    {
        SCOPED_TRACE (f.name);
        juce::String error;
        auto plugin = loadPlugin (sampleRate, maxBlock, error, f.format);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRate, maxBlock);

        brumoRtClear();
        juce::MemoryBlock state;

        // The host's side of this call waits for the message thread, which is
        // this one: it serves messages meanwhile.
        std::atomic<bool> done { false };
        std::thread audio ([&] {
            brumoRtEnter();
            plugin->getStateInformation (state);
            brumoRtLeave();
            done = true;
        });

        while (! done.load())
            pumpMessages (5);

        audio.join();

        const auto counts = collect();
        EXPECT_GT (state.getSize(), 0u);
        EXPECT_GT (counts.brumo[brumoRtAllocation], 0) << describe (counts);
        EXPECT_GT (counts.brumo[brumoRtFree], 0) << describe (counts);
        EXPECT_GT (counts.brumoBlocking(), counts.brumo[brumoRtAllocation] + counts.brumo[brumoRtFree]) << "a lock too:\n"
                                                                                                        << describe (counts);

        // Outside the counted stretch nothing is recorded.
        brumoRtClear();
        plugin->getStateInformation (state);
        EXPECT_EQ (collect().brumoBlocking(), 0);
        plugin->releaseResources();
    }
}

// The wrappers only try the callback lock: a block that finds it held (the
// interposer has the module's try-lock fail, as if the message thread held
// it) is the dry input, exactly, and the blocks around it are processed.
TEST_F (RealtimeThroughTheBundle, ABlockThatFindsTheCallbackLockHeldPassesItsInputThrough)
{
    struct Case
    {
        const char* what;
        bool lockHeld;
    };

    const Case cases[] = { { "processed", false }, { "the lock held", true }, { "processed again", false }, { "held twice running", true }, { "held twice running", true }, { "processed at last", false } };

    for (const auto& f : formats)
    {
        juce::String error;
        auto plugin = loadPlugin (sampleRate, maxBlock, error, f.format);
        ASSERT_NE (plugin, nullptr) << f.name << ": " << error;
        plugin->prepareToPlay (sampleRate, maxBlock);

        // Deep wobble, mostly wet: far from the dry input.
        const auto parameters = ownParameters (*plugin);
        ASSERT_EQ (parameters.size(), 7u);

        for (auto* p : parameters)
            p->setValueNotifyingHost (0.9f);

        juce::AudioBuffer<float> buffer (2, maxBlock), input (2, maxBlock);
        juce::MidiBuffer midi;
        int block = 0;

        // How far one block's output lies from its input.
        const auto processOne = [&] (bool lockHeld) {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < maxBlock; ++i)
                    input.setSample (ch, i, 0.5f * std::sin (0.013f * (float) (i + block * maxBlock) + (float) ch));

            ++block;
            buffer.makeCopyOf (input);
            brumoRtFailTryLocksFrom (lockHeld ? f.moduleFile : "");
            brumoRtEnter();
            plugin->processBlock (buffer, midi);
            brumoRtLeave();
            brumoRtFailTryLocksFrom ("");

            float difference = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < maxBlock; ++i)
                    difference = std::max (difference, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));

            return difference;
        };

        // Past the parameters' smoothing.
        for (int i = 0; i < 20; ++i)
            processOne (false);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (f.name) + ", " + c.what);
            const auto difference = processOne (c.lockHeld);

            if (c.lockHeld)
                EXPECT_EQ (difference, 0.0f);
            else
                EXPECT_GT (difference, 0.01f);
        }

        plugin->releaseResources();
    }
}

// A host that keeps its input and output buffers apart, as hosts built on
// the VST3 SDK and lilv hosts do, is served by the processor reading the
// input where it lies. Through each bundle's entry points with such buffers:
// blocks of 1 to 512 with the bypass switched meet nothing blocking or
// allocating from the module, and a block that finds the callback lock held
// leaves the dry input in the output buffers (the wrapper copies it there,
// as the processor did not run), never the last block's audio.
TEST_F (RealtimeThroughTheBundle, SeparateBuffersMeetNothingFromTheModuleAndAHeldLockGivesTheDryInput)
{
    DirectVst3Processor vst3 (bundle (Format::vst3), sampleRate, maxBlock, maxBlock);
    ASSERT_TRUE (vst3.error().isEmpty()) << vst3.error();
    DirectLv2Instance lv2 (sampleRate, maxBlock, maxBlock, bundle (Format::lv2).getFullPathName().toRawUTF8());
    ASSERT_TRUE (lv2.exists());

    struct Runner
    {
        const char* name;
        const char* moduleFile;
        std::function<float*(size_t)> input;
        std::function<const float*(size_t)> output;
        std::function<void (bool)> setBypass;
        std::function<void (int)> process;
    };

    const Runner runners[] = {
        { "VST3", "Brumo.so", [&] (size_t ch) { return vst3.input (ch); }, [&] (size_t ch) { return vst3.output (ch); }, [&] (bool b) { vst3.setBypass (b); }, [&] (int n) { vst3.process (n); } },
        { "LV2", "libBrumo.so", [&] (size_t ch) { return lv2.input (ch); }, [&] (size_t ch) { return lv2.output (ch).data(); }, [&] (bool b) { lv2.setEnabled (! b); }, [&] (int n) {
             lv2.resetSequences();
             lv2.run (n); } },
    };

    for (const auto& r : runners)
    {
        SCOPED_TRACE (r.name);
        int64_t position = 0;

        const auto fill = [&] (int n) {
            for (size_t ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    r.input (ch)[i] = 0.5f * std::sin (0.013f * (float) (position + i) + (float) ch);

            position += n;
        };

        // How far the output lies from the input of a block of maxBlock.
        const auto distanceFromInput = [&] {
            float distance = 0.0f;

            for (size_t ch = 0; ch < 2; ++ch)
                for (int i = 0; i < maxBlock; ++i)
                    distance = std::max (distance, std::abs (r.output (ch)[i] - r.input (ch)[i]));

            return distance;
        };

        std::mt19937 random (17);
        std::uniform_int_distribution<int> sizes (1, maxBlock);
        brumoRtClear();

        for (int block = 0; block < blocksPerScenario; ++block)
        {
            const auto n = sizes (random);
            fill (n);

            if (block % 37 == 0)
                r.setBypass ((block / 37) % 2 == 1);

            brumoRtEnter();
            r.process (n);
            brumoRtLeave();
        }

        const auto counts = collect();
        EXPECT_EQ (counts.brumoBlocking(), 0) << describe (counts);
        EXPECT_GT (counts.brumo[brumoRtTryLock], 0) << "the blocks were counted";

        // Processed, past the bypass's fade, then a block with the lock held,
        // then processed again.
        r.setBypass (false);

        for (int block = 0; block < 10; ++block)
        {
            fill (maxBlock);
            r.process (maxBlock);
        }

        EXPECT_GT (distanceFromInput(), 0.01f) << "processed";

        fill (maxBlock);
        brumoRtFailTryLocksFrom (r.moduleFile);
        brumoRtEnter();
        r.process (maxBlock);
        brumoRtLeave();
        brumoRtFailTryLocksFrom ("");
        EXPECT_EQ (distanceFromInput(), 0.0f) << "the lock held";

        fill (maxBlock);
        r.process (maxBlock);
        EXPECT_GT (distanceFromInput(), 0.01f) << "processed again";
    }
}

#if defined(BRUMO_SUSPENDABLE_VST3) && defined(BRUMO_SUSPENDABLE_LV2)
// While the processor is suspended (as its own code may suspend it; here
// through the test copies of the bundles, whose modules export
// brumoTestSuspendProcessing), every block is silence, exactly, whether the
// wrapper gets the callback lock or finds it held: never the input, stale or
// half-made audio. A block that finds the lock held while processing runs is
// the dry input. After the resume the processor goes on as if the blocks it
// did not process had never come: a twin instance given only the processed
// blocks gives the same audio, to the bit.
TEST_F (RealtimeThroughTheBundle, BlocksWhileSuspendedAreSilenceAndProcessingGoesOnAfterTheResume)
{
    struct Case
    {
        const char* what;
        bool suspended, lockHeld;
    };

    const Case cases[] = { { "processed", false, false }, { "suspended", true, false }, { "suspended, the lock held", true, true }, { "still suspended", true, false }, { "resumed", false, false }, { "the lock held after the resume", false, true }, { "processed again", false, false }, { "suspended once more", true, false }, { "resumed at last", false, false } };

    struct SuspendableBundle
    {
        const char* name;
        Format format;
        const char* path;
        const char* moduleInBundle;
        const char* moduleFile;
    };

    const SuspendableBundle bundles[] = { { "VST3", Format::vst3, BRUMO_SUSPENDABLE_VST3, "Contents/x86_64-linux/Brumo.so", "Brumo.so" },
                                          { "LV2", Format::lv2, BRUMO_SUSPENDABLE_LV2, "libBrumo.so", "libBrumo.so" } };

    for (const auto& b : bundles)
    {
        SCOPED_TRACE (b.name);
        const juce::File bundleFile (b.path);
        juce::String error;

        // The twin first: the hook suspends the processor its module created last.
        auto twin = loadPlugin (bundleFile, sampleRate, maxBlock, error, b.format);
        ASSERT_NE (twin, nullptr) << error;
        auto plugin = loadPlugin (bundleFile, sampleRate, maxBlock, error, b.format);
        ASSERT_NE (plugin, nullptr) << error;

        auto* module = dlopen (bundleFile.getChildFile (b.moduleInBundle).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE (module, nullptr) << "the host loaded the test copy's module";
        const auto suspend = reinterpret_cast<void (*) (int)> (dlsym (module, "brumoTestSuspendProcessing"));
        dlclose (module);
        ASSERT_NE (suspend, nullptr);

        for (auto* p : { twin.get(), plugin.get() })
        {
            p->prepareToPlay (sampleRate, maxBlock);

            // Deep wobble, mostly wet: far from the dry input.
            for (auto* parameter : ownParameters (*p))
                parameter->setValueNotifyingHost (0.9f);
        }

        juce::AudioBuffer<float> input (2, maxBlock), buffer (2, maxBlock), twinBuffer (2, maxBlock);
        juce::MidiBuffer midi;
        int block = 0;

        const auto nextInput = [&] {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < maxBlock; ++i)
                    input.setSample (ch, i, 0.5f * std::sin (0.013f * (float) (i + block * maxBlock) + (float) ch));

            ++block;
        };

        // How many samples differ, and the largest difference.
        const auto compare = [] (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y) {
            int differing = 0;
            float largest = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < maxBlock; ++i)
                    if (x.getSample (ch, i) != y.getSample (ch, i))
                    {
                        ++differing;
                        largest = std::max (largest, std::abs (x.getSample (ch, i) - y.getSample (ch, i)));
                    }

            return std::make_pair (differing, largest);
        };

        const auto processTwin = [&] {
            twinBuffer.makeCopyOf (input);
            twin->processBlock (twinBuffer, midi);
        };

        // Past the parameters' smoothing, both alike.
        for (int i = 0; i < 20; ++i)
        {
            nextInput();
            buffer.makeCopyOf (input);
            plugin->processBlock (buffer, midi);
            processTwin();
        }

        juce::AudioBuffer<float> silence (2, maxBlock);
        silence.clear();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            nextInput();
            suspend (c.suspended ? 1 : 0);
            buffer.makeCopyOf (input);

            brumoRtClear();
            brumoRtFailTryLocksFrom (c.lockHeld ? b.moduleFile : "");
            brumoRtEnter();
            plugin->processBlock (buffer, midi);
            brumoRtLeave();
            brumoRtFailTryLocksFrom ("");
            const auto counts = collect();

            EXPECT_EQ (counts.brumoBlocking(), 0) << describe (counts);
            EXPECT_EQ (counts.brumo[brumoRtTryLock], 1) << "the wrapper tried the callback lock, once";

            if (c.suspended)
            {
                EXPECT_EQ (compare (buffer, silence).first, 0) << "silence, every sample";
            }
            else if (c.lockHeld)
            {
                EXPECT_EQ (compare (buffer, input).first, 0) << "the dry input, every sample";
            }
            else
            {
                processTwin();
                EXPECT_EQ (compare (buffer, twinBuffer).first, 0) << "the twin's audio, to the bit";
                EXPECT_GT (compare (buffer, input).second, 0.01f) << "processed, not the input";
            }
        }

        suspend (0);
        plugin->releaseResources();
        twin->releaseResources();
    }
}
#endif

#ifdef BRUMO_LILV_HOST
// The LV2 bundle as our own lilv host (tests/lv2host) runs it, the
// interposer preloaded into that process: 300 run() calls on its audio
// thread while its main thread saves and restores the state.
TEST_F (RealtimeThroughTheBundle, LilvHostRunsMeetNothingFromTheModule)
{
    const char* const scenarios[] = { "steady", "automated", "varied" };

    for (const auto* scenario : scenarios)
    {
        SCOPED_TRACE (scenario);
        juce::StringArray command { BRUMO_LILV_HOST, "realtime", bundle (Format::lv2).getFullPathName(), "48000", "512", scenario, "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" };

        ::setenv ("LD_PRELOAD", BRUMO_REALTIME_INTERPOSER, 1);
        juce::ChildProcess host;
        const auto started = host.start (command);
        ::unsetenv ("LD_PRELOAD");
        ASSERT_TRUE (started);

        const auto output = host.readAllProcessOutput();
        EXPECT_EQ (host.getExitCode(), 0u) << output;

        int fromBrumo = 0, tryLocks = 0, roundTrips = 0;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", "");

            if (line.startsWith ("state round trips "))
                roundTrips = fields[3].getIntValue();

            if (fields[0] != "event" || ! isBrumoModule (fields[3].toRawUTF8()))
                continue;

            (fields[1] == "try-lock" ? tryLocks : fromBrumo) += fields[2].getIntValue();
        }

        std::cout << "LV2 (lilv host) | " << scenario << " | from Brumo's module: " << fromBrumo << " events, " << tryLocks << " try-locks | state round trips meanwhile: " << roundTrips << "\n";

        EXPECT_EQ (fromBrumo, 0) << output;
        EXPECT_EQ (tryLocks, 300) << "the wrapper tries the callback lock once a run, and the interposer counts it\n"
                                  << output;
        EXPECT_GT (roundTrips, 0);
    }
}
#endif
