// How long the host's audio thread can be held up inside a built bundle by
// what its message thread does meanwhile. The audio thread automates all
// seven parameters and processes a block, over and over, at a real-time
// pace; each block's time is taken. Once the message thread only serves
// messages ("quiet"); once it works where the audio thread's locks used to
// be ("loaded"): the editor opening and closing (its attachments join and
// leave the parameters' listeners), gestures on every knob through the
// attachments' parameters, and state restores setting every parameter. The
// summary gives the worst block and the 99.9th percentile of each, and
// loaded over quiet: a bundle whose audio thread waits for the message
// thread shows a ratio well above one. Each bundle runs as a host built on
// the framework runs it, the VST3 bundle through its VST3 hosting and the
// LV2 bundle beside it through its LV2 hosting. Where the module exports
// brumoTestSuspendProcessing (the real-time test's copies of the bundles,
// build/tests/realtime/suspendable), the loaded message thread also suspends
// and resumes the processor, which takes the callback lock.
//
//   xvfb-run -a build/bench/BrumoContentionBench
//       [--bundle=NAME=PATH/Brumo.vst3 ...] [--blocks=N]
//
// Several bundles (say an older build and this one) are measured in one run.
// The LV2 bundle built before the real-time mends (JUCE patches 0020 to 0029)
// was seen to crash the host in its loaded run now and then (in the host's
// message loop, a posted message without a callback); this build's was not.

#include "HostBenchSupport.h"
#include "HostWindow.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

namespace
{
using brumo::bench::Bundle;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
int blocksPerRun = 4000;

std::vector<Bundle> bundles;

struct BlockTimes
{
    double worstMicroseconds = 0.0, p999Microseconds = 0.0;
};

// Worst and 99.9th percentile of each load, by bundle and format.
std::map<std::string, std::map<std::string, std::map<bool, BlockTimes>>> results;

using SuspendFunction = void (*) (int);

// The test copies' call that suspends (non-zero) or resumes the processor
// their module made last, or null for a module without it.
SuspendFunction findSuspend (const juce::File& module)
{
    auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return nullptr;

    const auto suspend = reinterpret_cast<SuspendFunction> (dlsym (handle, "brumoTestSuspendProcessing"));
    dlclose (handle); // the host keeps it loaded
    return suspend;
}

BlockTimes summarise (std::vector<double> micros)
{
    std::sort (micros.begin(), micros.end());
    return { micros.back(), micros[(size_t) std::floor (0.999 * (double) (micros.size() - 1))] };
}

// The message thread's work while the audio runs, where the audio thread's
// locks used to be taken too.
void loadMessageThread (juce::AudioPluginInstance& plugin, SuspendFunction suspend, const std::atomic<bool>& audioRunning)
{
    auto& parameters = plugin.getParameters();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<brumo::host::HostWindow> window;
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    for (int round = 0; audioRunning.load(); ++round)
    {
        if (round % 6 == 0)
        {
            window.reset();
            editor.reset();
            editor.reset (plugin.createEditorIfNeeded());

            if (editor != nullptr)
                window = std::make_unique<brumo::host::HostWindow> (*editor);
        }

        for (int i = 0; i < 7; ++i)
        {
            parameters[i]->beginChangeGesture();
            parameters[i]->setValueNotifyingHost ((float) ((round + i) % 20) / 20.0f);
            parameters[i]->endChangeGesture();
        }

        if (round % 3 == 0)
            plugin.setStateInformation (state.getData(), (int) state.getSize());

        if (suspend != nullptr)
        {
            for (int i = 0; i < 20; ++i)
            {
                suspend (1);
                suspend (0);
            }
        }

        brumo::host::pumpMessages (2);
    }

    window.reset();
    editor.reset();
}

void runBlocks (benchmark::State& state, juce::AudioPluginInstance& plugin, const std::string& bundleName, const std::string& format, SuspendFunction suspend, bool loaded)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    auto& parameters = plugin.getParameters();

    for (auto _ : state)
    {
        std::vector<double> micros;
        micros.reserve ((size_t) blocksPerRun);
        std::atomic<bool> audioRunning { true };

        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int block = 0; block < blocksPerRun; ++block)
            {
                for (int i = 0; i < 7; ++i)
                    parameters[i]->setValue ((float) ((block * 7 + i * 3) % 100) / 100.0f);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) (i + block * blockSize)));

                const auto start = std::chrono::steady_clock::now();
                plugin.processBlock (buffer, midi);
                const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
                micros.push_back (took.count());

                std::this_thread::sleep_for (std::chrono::microseconds (250));
            }

            audioRunning = false;
        });

        if (loaded)
            loadMessageThread (plugin, suspend, audioRunning);
        else
            while (audioRunning.load())
                brumo::host::pumpMessages (2);

        audio.join();

        const auto times = summarise (micros);
        results[bundleName][format][loaded] = times;
        state.counters["worst_us"] = times.worstMicroseconds;
        state.counters["p999_us"] = times.p999Microseconds;
    }

    plugin.releaseResources();
}

void printSummary()
{
    std::printf ("\nBlocks of %d at %.0f Hz, all seven parameters automated, %d blocks a run (microseconds):\n", blockSize, sampleRate, blocksPerRun);
    std::printf ("%-16s %-6s %12s %12s %10s %12s %12s %10s\n", "bundle", "format", "worst quiet", "worst load", "ratio", "p99.9 quiet", "p99.9 load", "ratio");

    for (const auto& bundle : bundles)
    {
        for (auto& [format, r] : results[bundle.name])
        {
            const auto& quiet = r[false];
            const auto& loaded = r[true];
            std::printf ("%-16s %-6s %12.1f %12.1f %10.2f %12.1f %12.1f %10.2f\n", bundle.name.c_str(), format.c_str(), quiet.worstMicroseconds, loaded.worstMicroseconds, loaded.worstMicroseconds / quiet.worstMicroseconds, quiet.p999Microseconds, loaded.p999Microseconds, loaded.p999Microseconds / quiet.p999Microseconds);
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto blocks = [] (const juce::String& arg) {
        if (! arg.startsWith ("--blocks="))
            return false;

        blocksPerRun = juce::jmax (100, arg.fromFirstOccurrenceOf ("=", false, false).getIntValue());
        return true;
    };

    const auto registerBundle = [] (Bundle& bundle) {
        struct Hosted
        {
            const char* format;
            juce::AudioPluginInstance* plugin;
            juce::File module;
        };

        const Hosted hosted[] = { { "VST3", bundle.plugin.get(), bundle.path.getChildFile ("Contents/x86_64-linux/" + bundle.path.getFileNameWithoutExtension() + ".so") },
                                  { "LV2", bundle.lv2Plugin.get(), bundle.lv2Path().getChildFile ("libBrumo.so") } };

        for (const auto& h : hosted)
        {
            if (h.plugin == nullptr)
                continue;

            for (const auto loaded : { false, true })
                benchmark::RegisterBenchmark ((bundle.name + "/" + h.format + (loaded ? "/loaded" : "/quiet")).c_str(),
                                              [&bundle, h, loaded, suspend = findSuspend (h.module)] (benchmark::State& state) { runBlocks (state, *h.plugin, bundle.name, h.format, suspend, loaded); })
                    ->Iterations (1)
                    ->Unit (benchmark::kMillisecond);
        }
    };

    return brumo::bench::runHostBenchmarks (argc, argv, bundles, blocks, registerBundle, printSummary);
}
