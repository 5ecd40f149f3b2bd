// What each format's wrapper adds to the processor's own cost, measured side
// by side in one run: every iteration processes one stereo block of 512 at
// 48 kHz through the processor alone (a module of the processor with no
// wrapper, processed in place) and one through a built bundle, each timed on
// its own, in alternating order, so that both meet the same machine. Each
// format runs both through the framework's hosting, as a host built on it
// runs it (the hosting's own share is in that figure), and through its entry
// points directly (IAudioProcessor::process, the LV2 descriptor's run()),
// with separate input and output buffers as most hosts give them, where the
// figure is the wrapper's alone; the LV2 bundle also with its outputs on its
// inputs (a host that runs in place, as the framework's VST3 hosting does),
// where the wrapper need not copy the input. Parameters rest at their
// defaults.
//
//   xvfb-run -a taskset -c 3 build/bench/BrumoWrapperBench_artefacts/Release/BrumoWrapperBench
//       [--bundle=NAME=PATH/Brumo.vst3 ...]
//
// The LV2 bundle of each is the one built beside it (PATH/../LV2/Brumo.lv2),
// so an older build's artefacts can be measured against this one in the same
// run. Counters: ns per frame of each, the wrapper's overhead per frame and
// per block, and the bundle's time over the processor's.

#include "DirectLv2Instance.h"
#include "DirectVst3Processor.h"
#include "HostBenchSupport.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

namespace
{
using brumo::bench::Bundle;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalBlocks = 24; // the input loops over a quarter second, which stays in the cache

std::vector<Bundle> bundles;

// The processor alone, loaded from its own module like the bundles.
class BareEngine
{
public:
    BareEngine()
    {
        library = dlopen (BRUMO_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        create = reinterpret_cast<void* (*) (double, int)> (dlsym (library, "brumoEngineCreate"));
        process = reinterpret_cast<void (*) (void*, float* const*, int, int)> (dlsym (library, "brumoEngineProcess"));
        destroy = reinterpret_cast<void (*) (void*)> (dlsym (library, "brumoEngineDestroy"));

        if (create != nullptr && process != nullptr && destroy != nullptr)
            handle = create (sampleRate, blockSize);
    }

    ~BareEngine()
    {
        if (handle != nullptr)
            destroy (handle);
    }

    bool exists() const noexcept { return handle != nullptr; }
    void run (float* const* channels) { process (handle, channels, 2, blockSize); }

private:
    void* library = nullptr; // left loaded: the framework's copy inside may still have threads about
    void* handle = nullptr;
    void* (*create) (double, int) = nullptr;
    void (*process) (void*, float* const*, int, int) = nullptr;
    void (*destroy) (void*) = nullptr;
};

// Two sines and a little noise, per channel.
std::vector<float> makeSignal (int channel)
{
    std::vector<float> signal ((size_t) (signalBlocks * blockSize));
    std::mt19937 random (7u + (unsigned) channel);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);

    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto t = (double) i / sampleRate;
        signal[i] = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                             + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * (1250.0 + 10.0 * channel) * t))
                    + noise (random);
    }

    return signal;
}

struct Figures
{
    double engineNsPerFrame = 0.0, bundleNsPerFrame = 0.0;
};

// The last repetition's figures, by bundle and format.
std::map<std::string, std::map<std::string, std::vector<Figures>>> results;

// Runs blocks through the processor alone and through runBundle, timing
// each; feedBundle (untimed, as the engine's copy of its input) hands the
// bundle the next input block.
template <typename FeedBundle, typename RunBundle>
void sideBySide (benchmark::State& state, const std::string& bundleName, const std::string& format, FeedBundle&& feedBundle, RunBundle&& runBundle)
{
    static BareEngine engine;

    if (! engine.exists())
    {
        state.SkipWithError ("cannot load the processor's own module");
        return;
    }

    const std::vector<float> signal[] { makeSignal (0), makeSignal (1) };
    juce::AudioBuffer<float> engineBlock (2, blockSize);
    std::chrono::nanoseconds engineTime {}, bundleTime {};
    int64_t blocks = 0;

    const auto timed = [] (auto&& fn) {
        const auto start = Clock::now();
        fn();
        return Clock::now() - start;
    };

    for (auto _ : state)
    {
        const auto offset = (size_t) ((blocks % signalBlocks) * blockSize);

        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (signal[ch].data() + offset, blockSize, engineBlock.getWritePointer (ch));

        feedBundle (signal[0].data() + offset, signal[1].data() + offset);
        const auto runEngine = [&] { engine.run (engineBlock.getArrayOfWritePointers()); };
        const auto runOther = [&] { runBundle(); };

        if ((blocks & 1) == 0)
        {
            engineTime += timed (runEngine);
            bundleTime += timed (runOther);
        }
        else
        {
            bundleTime += timed (runOther);
            engineTime += timed (runEngine);
        }

        benchmark::DoNotOptimize (engineBlock.getReadPointer (0)[blockSize - 1]);
        ++blocks;
    }

    const auto frames = (double) (blocks * blockSize);
    const Figures figures { (double) engineTime.count() / frames, (double) bundleTime.count() / frames };
    results[bundleName][format].push_back (figures);

    state.counters["engine_ns_per_frame"] = figures.engineNsPerFrame;
    state.counters["bundle_ns_per_frame"] = figures.bundleNsPerFrame;
    state.counters["overhead_ns_per_frame"] = figures.bundleNsPerFrame - figures.engineNsPerFrame;
    state.counters["overhead_ns_per_block"] = (figures.bundleNsPerFrame - figures.engineNsPerFrame) * blockSize;
    state.counters["ratio_to_engine"] = figures.bundleNsPerFrame / figures.engineNsPerFrame;
}

// A bundle as the framework's hosting runs it: in place, as it always does.
void hosted (benchmark::State& state, juce::AudioPluginInstance& plugin, const std::string& bundleName, const std::string& format)
{
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto feed = [&] (const float* left, const float* right) {
        block.copyFrom (0, 0, left, blockSize);
        block.copyFrom (1, 0, right, blockSize);
    };

    sideBySide (state, bundleName, format, feed, [&] {
        plugin.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (1)[blockSize - 1]);
    });

    plugin.releaseResources();
}

void lv2 (benchmark::State& state, const Bundle& bundle, brumo::host::DirectLv2Instance::Wiring wiring, const std::string& format)
{
    const auto dir = bundle.lv2Path();
    brumo::host::DirectLv2Instance instance (sampleRate, blockSize, blockSize, dir.getFullPathName().toRawUTF8());

    if (! instance.exists())
    {
        state.SkipWithError (("cannot instantiate " + dir.getFullPathName()).toRawUTF8());
        return;
    }

    instance.wire (wiring);

    const auto feed = [&] (const float* left, const float* right) {
        std::copy_n (left, blockSize, instance.input (0));
        std::copy_n (right, blockSize, instance.input (1));
        instance.resetSequences();
    };

    sideBySide (state, bundle.name, format, feed, [&] {
        instance.run (blockSize);
        benchmark::DoNotOptimize (instance.output (1)[blockSize - 1]);
    });
}

// The LV2 bundle as the framework's LV2 hosting runs it.
void lv2Hosted (benchmark::State& state, const Bundle& bundle)
{
    if (bundle.lv2Plugin == nullptr)
    {
        state.SkipWithError (("cannot load " + bundle.lv2Path().getFullPathName()).toRawUTF8());
        return;
    }

    hosted (state, *bundle.lv2Plugin, bundle.name, "LV2 hosted");
}

// The VST3 bundle's IAudioProcessor::process called directly, with separate
// input and output buffers, empty parameter change lists.
void vst3Direct (benchmark::State& state, const Bundle& bundle)
{
    brumo::host::DirectVst3Processor processor (bundle.path, sampleRate, blockSize, blockSize);

    if (processor.error().isNotEmpty())
    {
        state.SkipWithError (processor.error().toRawUTF8());
        return;
    }

    const auto feed = [&] (const float* left, const float* right) {
        std::copy_n (left, blockSize, processor.input (0));
        std::copy_n (right, blockSize, processor.input (1));
    };

    sideBySide (state, bundle.name, "VST3 direct", feed, [&] {
        processor.process (blockSize);
        benchmark::DoNotOptimize (processor.output (1)[blockSize - 1]);
    });
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void printSummary()
{
    std::printf ("\nStereo blocks of %d at %.0f Hz, medians over the repetitions (ns):\n", blockSize, sampleRate);
    std::printf ("%-16s %-16s %14s %14s %16s %16s %10s\n", "bundle", "format", "engine/frame", "bundle/frame", "overhead/frame", "overhead/block", "ratio");

    for (const auto& bundle : bundles)
    {
        for (const auto& [format, runs] : results[bundle.name])
        {
            std::vector<double> engine, wrapped, overhead, ratio;

            for (const auto& r : runs)
            {
                engine.push_back (r.engineNsPerFrame);
                wrapped.push_back (r.bundleNsPerFrame);
                overhead.push_back (r.bundleNsPerFrame - r.engineNsPerFrame);
                ratio.push_back (r.bundleNsPerFrame / r.engineNsPerFrame);
            }

            std::printf ("%-16s %-16s %14.2f %14.2f %16.2f %16.0f %10.3f\n", bundle.name.c_str(), format.c_str(), median (engine), median (wrapped), median (overhead), median (overhead) * blockSize, median (ratio));
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Repetitions interleaved unless the command line says otherwise.
    std::vector<char*> args (argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9", interleaving = "--benchmark_enable_random_interleaving=true";
    const auto given = [&] (const char* prefix) {
        return std::any_of (args.begin() + 1, args.end(), [prefix] (const char* a) { return juce::String (a).startsWith (prefix); });
    };

    if (! given ("--benchmark_repetitions"))
        args.push_back (repetitions.data());

    if (! given ("--benchmark_enable_random_interleaving"))
        args.push_back (interleaving.data());

    const auto registerBundle = [] (Bundle& bundle) {
        using Wiring = brumo::host::DirectLv2Instance::Wiring;
        const std::pair<const char*, std::function<void (benchmark::State&)>> cases[] = {
            { "VST3 hosted", [&bundle] (benchmark::State& state) { hosted (state, *bundle.plugin, bundle.name, "VST3 hosted"); } },
            { "VST3 direct", [&bundle] (benchmark::State& state) { vst3Direct (state, bundle); } },
            { "LV2 hosted", [&bundle] (benchmark::State& state) { lv2Hosted (state, bundle); } },
            { "LV2 direct", [&bundle] (benchmark::State& state) { lv2 (state, bundle, Wiring::separate, "LV2 direct"); } },
            { "LV2 in place", [&bundle] (benchmark::State& state) { lv2 (state, bundle, Wiring::inPlace, "LV2 in place"); } },
        };

        for (const auto& [format, run] : cases)
            benchmark::RegisterBenchmark ((bundle.name + "/" + format).c_str(), run)->Iterations (20000);
    };

    return brumo::bench::runHostBenchmarks ((int) args.size(), args.data(), bundles, [] (const juce::String&) { return false; }, registerBundle, printSummary);
}
