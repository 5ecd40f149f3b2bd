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
// thread shows a ratio well above one.
//
//   xvfb-run -a build/bench/BrumoContentionBench
//       [--bundle=NAME=PATH/Brumo.vst3 ...] [--blocks=N]
//
// Several bundles (say an older build and this one) are measured in one run.

#include "HostBenchSupport.h"
#include "HostWindow.h"

#include <benchmark/benchmark.h>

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

// Worst and 99.9th percentile of each load, by bundle.
std::map<std::string, std::map<bool, BlockTimes>> results;

BlockTimes summarise (std::vector<double> micros)
{
    std::sort (micros.begin(), micros.end());
    return { micros.back(), micros[(size_t) std::floor (0.999 * (double) (micros.size() - 1))] };
}

// The message thread's work while the audio runs, where the audio thread's
// locks used to be taken too.
void loadMessageThread (juce::AudioPluginInstance& plugin, const std::atomic<bool>& audioRunning)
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

        brumo::host::pumpMessages (2);
    }

    window.reset();
    editor.reset();
}

void runBlocks (benchmark::State& state, Bundle& bundle, bool loaded)
{
    auto& plugin = *bundle.plugin;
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
            loadMessageThread (plugin, audioRunning);
        else
            while (audioRunning.load())
                brumo::host::pumpMessages (2);

        audio.join();

        const auto times = summarise (micros);
        results[bundle.name][loaded] = times;
        state.counters["worst_us"] = times.worstMicroseconds;
        state.counters["p999_us"] = times.p999Microseconds;
    }

    plugin.releaseResources();
}

void printSummary()
{
    std::printf ("\nBlocks of %d at %.0f Hz, all seven parameters automated, %d blocks a run (microseconds):\n", blockSize, sampleRate, blocksPerRun);
    std::printf ("%-16s %12s %12s %10s %12s %12s %10s\n", "bundle", "worst quiet", "worst load", "ratio", "p99.9 quiet", "p99.9 load", "ratio");

    for (const auto& bundle : bundles)
    {
        auto& r = results[bundle.name];
        const auto& quiet = r[false];
        const auto& loaded = r[true];
        std::printf ("%-16s %12.1f %12.1f %10.2f %12.1f %12.1f %10.2f\n", bundle.name.c_str(), quiet.worstMicroseconds, loaded.worstMicroseconds, loaded.worstMicroseconds / quiet.worstMicroseconds, quiet.p999Microseconds, loaded.p999Microseconds, loaded.p999Microseconds / quiet.p999Microseconds);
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
        for (const auto loaded : { false, true })
            benchmark::RegisterBenchmark ((bundle.name + (loaded ? "/loaded" : "/quiet")).c_str(),
                                          [&bundle, loaded] (benchmark::State& state) { runBlocks (state, bundle, loaded); })
                ->Iterations (1)
                ->Unit (benchmark::kMillisecond);
    };

    return brumo::bench::runHostBenchmarks (argc, argv, bundles, blocks, registerBundle, printSummary);
}
