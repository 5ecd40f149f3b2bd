#include "EngineTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

// The wobble engine's cost per frame, for each build of its kernels, against
// the tests' plain reference model run on the same blocks in the same loop:
//   dispatched  processBlock with the kernel this CPU gets
//   baseline    processBlock with the kernel for any CPU
//   scalar      processBlock with the kernel in plain float code
// Each iteration processes one block with the variant and the same block with
// the reference, each timed on its own, so both see the same machine state;
// the benchmark's time is the variant's. The engine benchmarks hold the
// parameters still; the ramps benchmarks move every parameter every 512
// frames, so that the smoothers never rest (for processBlock that includes
// setting the parameters as a host would). Pin the run to one core and read
// the medians:
//   taskset -c 3 build/bench/BrumoEngineBench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// ns_per_frame is the variant's per frame of the block (stereo or mono),
// reference_ns_per_frame the model's, vs_reference their ratio (below 1 is
// faster than the model); x_realtime is seconds of audio per second.

namespace
{
using brumo::reference::Settings;
using brumo::wobble::KernelPath;

enum class Variant
{
    dispatched,
    baseline,
    scalar,
    reference
};

enum class Input
{
    music,            // the tests' signal: two sines and noise
    silenceAfterBurst // a loud burst first, then zeros, so filter and delay decay towards denormals
};

constexpr double signalSeconds = 0.25; // the input loops over this much signal, which stays in the cache
constexpr double hostTempo = 120.0;

Settings benchSettings()
{
    Settings s; // the defaults, with enough depth and squish to sweep the filter hard
    s.wobble = 0.8f;
    s.squish = 0.6f;
    return s;
}

// The other end of the ramps: every parameter but the rate elsewhere.
Settings movedSettings()
{
    Settings s = benchSettings();
    s.wobble = 0.3f;
    s.squish = 0.9f;
    s.bounce = 0.8f;
    s.mix = 0.6f;
    s.gainDb = -4.0f;
    return s;
}

// One variant behind one call.
class Engine
{
public:
    Engine (Variant v, double sampleRate, int blockSize)
        : variant (v)
    {
        switch (variant)
        {
            case Variant::dispatched:
            case Variant::baseline:
            case Variant::scalar:
            {
                playHead.bpm = hostTempo;
                processor.setPlayHead (&playHead);
                brumo::test::applySettings (processor, benchSettings());
                const brumo::test::ScopedKernelPath path (pathOf (variant));
                processor.prepareToPlay (sampleRate, blockSize);
                break;
            }

            case Variant::reference:
                model.prepare (sampleRate, benchSettings());
                break;
        }
    }

    ~Engine() { processor.setPlayHead (nullptr); }

    void process (juce::AudioBuffer<float>& block, const Settings& settings)
    {
        switch (variant)
        {
            case Variant::dispatched:
            case Variant::baseline:
            case Variant::scalar:
                automate (settings);
                processor.processBlock (block, midi);
                break;

            case Variant::reference:
                model.process (block.getWritePointer (0),
                               block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr,
                               block.getNumSamples(),
                               settings,
                               hostTempo);
                break;
        }
    }

private:
    static KernelPath pathOf (Variant v)
    {
        if (v == Variant::baseline)
            return KernelPath::baseline;

        return v == Variant::scalar ? KernelPath::scalar : brumo::wobble::fastestPath();
    }

    // What a host's automation does before a block: each parameter that
    // moved gets its new value (looked up once, not by name every time).
    void automate (const Settings& settings)
    {
        const std::array<float, 7> values { settings.wobble, (float) settings.rate, settings.freeRate, settings.bounce, settings.squish, settings.mix, settings.gainDb };

        for (size_t i = 0; i < values.size(); ++i)
        {
            if (parameters[i] == nullptr)
                parameters[i] = processor.apvts.getParameter (BrumoAudioProcessor::getParameterIDs()[(int) i]);
            else if (juce::exactlyEqual (values[i], applied[i]))
                continue;

            parameters[i]->setValueNotifyingHost (parameters[i]->convertTo0to1 (values[i]));
            applied[i] = values[i];
        }
    }

    Variant variant;
    BrumoAudioProcessor processor;
    brumo::test::TempoPlayHead playHead;
    juce::MidiBuffer midi;
    brumo::reference::WobbleModel model;
    std::array<juce::RangedAudioParameter*, 7> parameters {};
    std::array<float, 7> applied {};
};

juce::AudioBuffer<float> makeInput (double sampleRate, int numChannels, Input input)
{
    juce::AudioBuffer<float> signal (numChannels, (int) (signalSeconds * sampleRate));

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
    BlockFeeder (double sampleRate, int blockSize, int numChannels, Input input)
        : signal (makeInput (sampleRate, numChannels, input))
        , block (numChannels, blockSize)
    {
    }

    juce::AudioBuffer<float>& next()
    {
        const auto n = block.getNumSamples();

        if (position + n > signal.getNumSamples())
            position = 0;

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, signal, ch, position, n);

        position += n;
        return block;
    }

private:
    juce::AudioBuffer<float> signal, block;
    int position = 0;
};

void loudBurst (Engine& engine, double sampleRate, int blockSize, int numChannels)
{
    juce::Random random (99);
    juce::AudioBuffer<float> burst (numChannels, blockSize);

    for (int done = 0; done < (int) (0.2 * sampleRate); done += blockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                burst.setSample (ch, i, 4.0f * (random.nextFloat() * 2.0f - 1.0f));

        engine.process (burst, benchSettings());
    }
}

void run (benchmark::State& state, Variant variant, Input input, bool ramps)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto numChannels = (int) state.range (2);

    Engine engine (variant, sampleRate, blockSize), reference (Variant::reference, sampleRate, blockSize);

    if (input == Input::silenceAfterBurst)
    {
        loudBurst (engine, sampleRate, blockSize, numChannels);
        loudBurst (reference, sampleRate, blockSize, numChannels);
    }

    BlockFeeder feeder (sampleRate, blockSize, numChannels, input);
    juce::AudioBuffer<float> referenceBlock (numChannels, blockSize);
    // While ramping, the parameters swap ends every rampMoveFrames frames,
    // whatever the block size, so the 30 ms ramps never finish and the
    // host's cost of moving them weighs the same per frame.
    constexpr int rampMoveFrames = 512;
    const Settings ends[] = { benchSettings(), movedSettings() };
    int64_t framesDone = 0;
    double seconds = 0.0, referenceSeconds = 0.0;

    using Clock = std::chrono::steady_clock;
    const auto timed = [] (Engine& e, juce::AudioBuffer<float>& block, const Settings& settings) {
        const auto start = Clock::now();
        e.process (block, settings);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        return std::chrono::duration<double> (Clock::now() - start).count();
    };

    for (auto _ : state)
    {
        auto& block = feeder.next();
        referenceBlock.makeCopyOf (block, true);
        const auto& settings = ends[ramps ? (framesDone / rampMoveFrames) % 2 : 0];
        const auto elapsed = timed (engine, block, settings);
        state.SetIterationTime (elapsed);
        seconds += elapsed;
        referenceSeconds += timed (reference, referenceBlock, settings);
        framesDone += blockSize;
    }

    // Seconds per frame, shown in ns; and frames per second over the rate.
    const auto frames = (double) blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsIterationInvariantRate);

    if (framesDone > 0 && referenceSeconds > 0.0)
    {
        state.counters["reference_ns_per_frame"] = referenceSeconds * 1.0e9 / (double) framesDone;
        state.counters["vs_reference"] = seconds / referenceSeconds;
    }
}

void engine (benchmark::State& state, Variant variant) { run (state, variant, Input::music, false); }
void ramps (benchmark::State& state, Variant variant) { run (state, variant, Input::music, true); }
void silenceAfterBurst (benchmark::State& state, Variant variant) { run (state, variant, Input::silenceAfterBurst, false); }

void everyConfiguration (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block", "channels" })->UseManualTime();

    for (const auto rate : { 44100, 48000, 96000 })
        for (const auto block : { 32, 512, 4096 })
            for (const auto channels : { 1, 2 })
                b->Args ({ rate, block, channels });
}

// Stereo at the usual rate and block, and at twice the rate in small blocks,
// where the per-call costs weigh most.
void stereoUsualAndSmallBlocks (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block", "channels" })->UseManualTime();
    b->Args ({ 48000, 512, 2 });
    b->Args ({ 96000, 32, 2 });
}
} // namespace

BENCHMARK_CAPTURE (engine, dispatched, Variant::dispatched)->Apply (everyConfiguration);
BENCHMARK_CAPTURE (engine, baseline, Variant::baseline)->Apply (everyConfiguration);
BENCHMARK_CAPTURE (engine, scalar, Variant::scalar)->Apply (everyConfiguration);

BENCHMARK_CAPTURE (ramps, dispatched, Variant::dispatched)->Apply (stereoUsualAndSmallBlocks);
BENCHMARK_CAPTURE (ramps, baseline, Variant::baseline)->Apply (stereoUsualAndSmallBlocks);
BENCHMARK_CAPTURE (ramps, scalar, Variant::scalar)->Apply (stereoUsualAndSmallBlocks);

BENCHMARK_CAPTURE (silenceAfterBurst, dispatched, Variant::dispatched)->Apply (stereoUsualAndSmallBlocks);
