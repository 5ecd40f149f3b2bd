// What each format's wrapper adds to the processor's own cost, measured side
// by side in one run: every iteration processes one stereo block of 512 at
// 48 kHz through the processor alone (a module of the processor with no
// wrapper, processed in place) and one through a built bundle, each timed on
// its own, in alternating order, so that both meet the same machine. The
// VST3 bundle runs through the framework's VST3 hosting (whose own share is
// in its figure), the LV2 bundle through its entry points directly, with
// separate input and output buffers as hosts give them. Parameters rest at
// their defaults.
//
//   xvfb-run -a taskset -c 3 build/bench/BrumoWrapperBench_artefacts/Release/BrumoWrapperBench
//       [--bundle=NAME=PATH/Brumo.vst3 ...]
//
// The LV2 bundle of each is the one built beside it (PATH/../../LV2/Brumo.lv2),
// so an older build's artefacts can be measured against this one in the same
// run. Counters: ns per frame of each, the wrapper's overhead per frame and
// per block, and the bundle's time over the processor's.

#include "DirectLv2Instance.h"
#include "HostBenchSupport.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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

void vst3 (benchmark::State& state, Bundle& bundle)
{
    auto& plugin = *bundle.plugin;
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto feed = [&] (const float* left, const float* right) {
        block.copyFrom (0, 0, left, blockSize);
        block.copyFrom (1, 0, right, blockSize);
    };

    sideBySide (state, bundle.name, "VST3", feed, [&] {
        plugin.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (1)[blockSize - 1]);
    });

    plugin.releaseResources();
}

void lv2 (benchmark::State& state, const Bundle& bundle)
{
    const auto dir = bundle.path.getParentDirectory().getSiblingFile ("LV2").getChildFile ("Brumo.lv2");
    brumo::host::DirectLv2Instance instance (sampleRate, blockSize, blockSize, dir.getFullPathName().toRawUTF8());

    if (! instance.exists())
    {
        state.SkipWithError (("cannot instantiate " + dir.getFullPathName()).toRawUTF8());
        return;
    }

    const auto feed = [&] (const float* left, const float* right) {
        std::copy_n (left, blockSize, instance.input (0));
        std::copy_n (right, blockSize, instance.input (1));
        instance.resetSequences();
    };

    sideBySide (state, bundle.name, "LV2", feed, [&] {
        instance.run (blockSize);
        benchmark::DoNotOptimize (instance.output (1)[blockSize - 1]);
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
    std::printf ("%-16s %-6s %14s %14s %16s %16s %10s\n", "bundle", "format", "engine/frame", "bundle/frame", "overhead/frame", "overhead/block", "ratio");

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

            std::printf ("%-16s %-6s %14.2f %14.2f %16.2f %16.0f %10.3f\n", bundle.name.c_str(), format.c_str(), median (engine), median (wrapped), median (overhead), median (overhead) * blockSize, median (ratio));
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
        benchmark::RegisterBenchmark ((bundle.name + "/VST3").c_str(), [&bundle] (benchmark::State& state) { vst3 (state, bundle); })
            ->Iterations (20000);
        benchmark::RegisterBenchmark ((bundle.name + "/LV2").c_str(), [&bundle] (benchmark::State& state) { lv2 (state, bundle); })
            ->Iterations (20000);
    };

    return brumo::bench::runHostBenchmarks ((int) args.size(), args.data(), bundles, [] (const juce::String&) { return false; }, registerBundle, printSummary);
}
