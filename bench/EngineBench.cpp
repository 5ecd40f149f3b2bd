#include "EngineTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

// Times processBlock of the real processor and, for comparison, the plain
// reference model that the tests check it against. Run a Release build:
//   build/bench/BrumoEngineBench
// Counters, all from wall-clock time on one thread: ns_per_frame (per stereo
// frame), x_realtime (seconds of audio per second), the same two for the
// reference model measured in the same run, and the speed-up over it. On a
// busy machine, add --benchmark_repetitions=5 and read the medians.

namespace
{
using brumo::reference::Settings;

enum class Input
{
    music,            // the tests' signal: two sines and noise
    silenceAfterBurst // a loud burst first, then zeros, so filter and delay decay towards denormals
};

constexpr double signalSeconds = 1.0; // the input loops over this much signal

juce::AudioBuffer<float> makeInput (double sampleRate, Input input)
{
    juce::AudioBuffer<float> signal (2, (int) (signalSeconds * sampleRate));

    if (input == Input::music)
        brumo::test::fillTestSignal (signal, sampleRate);
    else
        signal.clear();

    return signal;
}

// Feeds consecutive blocks of a looping signal.
class BlockFeeder
{
public:
    BlockFeeder (double sampleRate, int blockSize, Input input)
        : signal (makeInput (sampleRate, input))
        , block (2, blockSize)
    {
    }

    juce::AudioBuffer<float>& next()
    {
        const auto n = block.getNumSamples();

        if (position + n > signal.getNumSamples())
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, position, n);

        position += n;
        return block;
    }

private:
    juce::AudioBuffer<float> signal, block;
    int position = 0;
};

void loudBurst (const std::function<void (juce::AudioBuffer<float>&)>& process, double sampleRate, int blockSize)
{
    juce::Random random (99);
    juce::AudioBuffer<float> burst (2, blockSize);

    for (int done = 0; done < (int) (0.2 * sampleRate); done += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                burst.setSample (ch, i, 4.0f * (random.nextFloat() * 2.0f - 1.0f));

        process (burst);
    }
}

Settings benchSettings()
{
    Settings s; // the defaults, with enough depth and squish to sweep the filter hard
    s.wobble = 0.8f;
    s.squish = 0.6f;
    return s;
}

// The reference model's cost per stereo frame, timed directly over at least
// a quarter of a second.
double referenceNsPerFrame (double sampleRate, int blockSize, Input input)
{
    brumo::reference::WobbleModel model;
    model.prepare (sampleRate, benchSettings());
    const auto process = [&] (juce::AudioBuffer<float>& b) { model.process (b.getWritePointer (0), b.getWritePointer (1), b.getNumSamples(), benchSettings(), 120.0); };

    if (input == Input::silenceAfterBurst)
        loudBurst (process, sampleRate, blockSize);

    BlockFeeder feeder (sampleRate, blockSize, input);
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    std::chrono::duration<double> elapsed {};

    do
    {
        process (feeder.next());
        frames += blockSize;
        elapsed = std::chrono::steady_clock::now() - start;
    } while (elapsed.count() < 0.25);

    return elapsed.count() * 1.0e9 / (double) frames;
}

void processorBench (benchmark::State& state, Input input)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    BrumoAudioProcessor processor;
    brumo::test::TempoPlayHead playHead;
    playHead.bpm = 120.0;
    processor.setPlayHead (&playHead);
    brumo::test::applySettings (processor, benchSettings());
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer midi;
    const auto process = [&] (juce::AudioBuffer<float>& b) { processor.processBlock (b, midi); };

    if (input == Input::silenceAfterBurst)
        loudBurst (process, sampleRate, blockSize);

    BlockFeeder feeder (sampleRate, blockSize, input);
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        auto& block = feeder.next();
        process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto processorNs = elapsed.count() * 1.0e9 / ((double) state.iterations() * blockSize);
    processor.setPlayHead (nullptr);

    const auto referenceNs = referenceNsPerFrame (sampleRate, blockSize, input);
    const auto realtimeFactor = [sampleRate] (double nsPerFrame) { return 1.0e9 / (nsPerFrame * sampleRate); };
    state.counters["ns_per_frame"] = processorNs;
    state.counters["x_realtime"] = realtimeFactor (processorNs);
    state.counters["ref_ns_per_frame"] = referenceNs;
    state.counters["ref_x_realtime"] = realtimeFactor (referenceNs);
    state.counters["speedup_vs_ref"] = referenceNs / processorNs;
}

void configurations (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block" });
    b->Args ({ 48000, 64 });
    b->Args ({ 48000, 512 });
    b->Args ({ 48000, 4096 });
    b->Args ({ 96000, 512 });
}
} // namespace

BENCHMARK_CAPTURE (processorBench, music, Input::music)->Apply (configurations);
BENCHMARK_CAPTURE (processorBench, silence_after_burst, Input::silenceAfterBurst)->Args ({ 48000, 512 })->ArgNames ({ "rate", "block" });
