#include "EngineTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>

// What a bypassed instance costs against a processing one, measured in the
// same run: the engine runs on while bypassed (so nothing stale is heard when
// the bypass ends), and the output is the dry input. Counters: ns_per_frame
// (per stereo frame) of each, and bypassed_vs_processed, their ratio.

namespace
{
double nsPerFrame (double sampleRate, int blockSize, bool bypassed, benchmark::State* state)
{
    BrumoAudioProcessor processor;
    brumo::reference::Settings s;
    s.wobble = 0.8f;
    s.squish = 0.6f;
    brumo::test::applySettings (processor, s);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> signal (2, (int) sampleRate), block (2, blockSize);
    brumo::test::fillTestSignal (signal, sampleRate);
    juce::MidiBuffer midi;
    int position = 0, frames = 0;

    const auto processNext = [&] {
        if (position + blockSize > signal.getNumSamples())
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, position, blockSize);

        position += blockSize;
        frames += blockSize;

        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);

        benchmark::DoNotOptimize (block.getReadPointer (0));
    };

    // Past the crossfade, into the steady state.
    for (int i = 0; i < (int) (0.1 * sampleRate) / blockSize + 1; ++i)
        processNext();

    frames = 0;
    const auto start = std::chrono::steady_clock::now();

    if (state != nullptr)
    {
        for (auto _ : *state)
            processNext();
    }
    else
    {
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds (250))
            processNext();
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() * 1.0e9 / frames;
}

void bypassBench (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    const auto bypassedNs = nsPerFrame (sampleRate, blockSize, true, &state);
    const auto processedNs = nsPerFrame (sampleRate, blockSize, false, nullptr);
    state.counters["ns_per_frame"] = bypassedNs;
    state.counters["processed_ns_per_frame"] = processedNs;
    state.counters["bypassed_vs_processed"] = bypassedNs / processedNs;
}
} // namespace

BENCHMARK (bypassBench)->ArgNames ({ "rate", "block" })->Args ({ 48000, 512 })->Args ({ 96000, 64 });
