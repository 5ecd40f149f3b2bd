#include "FileRenderer.h"
#include "processor/BrumoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sched.h>
#include <string>

// The command-line renderer's cost, on stereo 48 kHz 24-bit WAV files:
//   RenderFile        reading, processing and writing a 60 s file
//   EngineInMemory    the same frames through processBlock alone, in the
//                     renderer's blocks, with no file: the baseline
//   RenderPeakMemory  the process's peak resident memory while a 10 s and
//                     while a 10 min file renders, in the same iteration,
//                     and, to show the gauge sees growth, while the long
//                     file's samples are held in memory whole
// x_realtime is seconds of audio per second; render_vs_engine is the file
// render's speed as a share of the engine's in this run. Run pinned to one
// core (the renderer is single-threaded):
//   taskset -c 3 build/bench/BrumoRenderBench

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int channels = 2;
constexpr double speedSeconds = 60.0;
constexpr double shortSeconds = 10.0, longSeconds = 600.0;

juce::File benchFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brumo-render-bench-" + juce::Uuid().toString());
        f.createDirectory();
        return f;
    }();

    return folder;
}

// A stereo 48 kHz 24-bit file of two sines and noise, made once per length.
juce::File inputFile (double seconds)
{
    const auto file = benchFolder().getChildFile ("in-" + juce::String ((int) seconds) + ".wav");

    if (file.existsAsFile())
        return file;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, channels, 24, {}, 0));
    juce::AudioBuffer<float> buffer (channels, FileRenderer::blockSize);
    juce::Random random (7);
    const auto total = (juce::int64) (seconds * sampleRate);

    for (juce::int64 start = 0; start < total; start += FileRenderer::blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) FileRenderer::blockSize, total - start);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * (ch + 1) * (double) (start + i) / sampleRate) + 0.1f * (random.nextFloat() - 0.5f));

        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    }

    return file;
}

// Keeps the benchmark on the core it starts on, as taskset would.
void pinToOneCore()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET ((size_t) sched_getcpu(), &set);
    sched_setaffinity (0, sizeof (set), &set);
}

// A field of /proc/self/status in kB (VmHWM is the peak resident size).
double statusKilobytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stod (line.substr (field.size() + 1));

    return 0.0;
}

// Starts a new peak from the present resident size (Linux 4.0 and later).
void resetPeakMemory() { std::ofstream ("/proc/self/clear_refs") << "5"; }

FileRenderer::Settings benchSettings()
{
    FileRenderer::Settings settings;
    settings.values[ParameterTable::wobble] = 0.8f;
    settings.values[ParameterTable::squish] = 0.6f;
    return settings;
}

double renderSeconds (const juce::File& input, const juce::File& output)
{
    const std::atomic<bool> cancel { false };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto problem = FileRenderer::render (input, output, benchSettings(), {}, cancel);

    if (problem.isNotEmpty())
        return -1.0;

    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

double engineSpeed = 0.0; // x_realtime of EngineInMemory, which runs first

void EngineInMemory (benchmark::State& state)
{
    pinToOneCore();
    BrumoAudioProcessor processor;
    const auto settings = benchSettings();

    for (size_t i = 0; i < settings.values.size(); ++i)
        if (settings.values[i].has_value())
            if (auto* p = processor.apvts.getParameter (ParameterTable::entries[i].id))
                p->setValueNotifyingHost (p->convertTo0to1 (*settings.values[i]));

    processor.prepareToPlay (sampleRate, FileRenderer::blockSize);

    // One block of signal, copied in before each block is processed, as a
    // file's samples arrive.
    juce::AudioBuffer<float> signal (channels, FileRenderer::blockSize), buffer (channels, FileRenderer::blockSize);
    juce::Random random (7);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < FileRenderer::blockSize; ++i)
            signal.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * (ch + 1) * i / sampleRate) + 0.1f * (random.nextFloat() - 0.5f));

    juce::MidiBuffer midi;
    const auto frames = (juce::int64) (speedSeconds * sampleRate);
    double totalSeconds = 0.0;

    for (auto _ : state)
    {
        const auto begin = juce::Time::getMillisecondCounterHiRes();

        for (juce::int64 start = 0; start < frames; start += FileRenderer::blockSize)
        {
            buffer.makeCopyOf (signal, true);
            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - begin) / 1000.0;
        totalSeconds += seconds;
        state.SetIterationTime (seconds);
    }

    engineSpeed = speedSeconds * (double) state.iterations() / totalSeconds;
    state.counters["x_realtime"] = engineSpeed;
}

void RenderFile (benchmark::State& state)
{
    pinToOneCore();
    const auto input = inputFile (speedSeconds);
    const auto output = benchFolder().getChildFile ("out-speed.wav");
    double totalSeconds = 0.0;

    for (auto _ : state)
    {
        const auto seconds = renderSeconds (input, output);

        if (seconds < 0.0)
        {
            state.SkipWithError ("the render failed");
            return;
        }

        totalSeconds += seconds;
        state.SetIterationTime (seconds);
    }

    const auto speed = speedSeconds * (double) state.iterations() / totalSeconds;
    state.counters["x_realtime"] = speed;

    if (engineSpeed > 0.0)
        state.counters["render_vs_engine"] = speed / engineSpeed;
    output.deleteFile();
}

void RenderPeakMemory (benchmark::State& state)
{
    pinToOneCore();
    const auto shortInput = inputFile (shortSeconds);
    const auto longInput = inputFile (longSeconds);
    const auto output = benchFolder().getChildFile ("out-memory.wav");
    double shortPeak = 0.0, longPeak = 0.0, before = 0.0;

    for (auto _ : state)
    {
        // The last iteration counts: by then both lengths find the one-off
        // allocations (format tables, the processor's first buffers) made.
        for (const auto& input : { shortInput, longInput })
        {
            resetPeakMemory();
            before = statusKilobytes ("VmRSS");

            if (renderSeconds (input, output) < 0.0)
            {
                state.SkipWithError ("the render failed");
                return;
            }

            (input == shortInput ? shortPeak : longPeak) = statusKilobytes ("VmHWM");
        }
    }

    // The gauge's check: the peak it reads while the long file's samples
    // are held whole, as a renderer that did not stream would hold them.
    resetPeakMemory();
    {
        std::vector<float> whole ((size_t) (longSeconds * sampleRate) * channels, 1.0f);
        benchmark::DoNotOptimize (whole.data());
    }
    state.counters["peak_if_held_whole_MB"] = statusKilobytes ("VmHWM") / 1024.0;

    state.counters["rss_before_MB"] = before / 1024.0;
    state.counters["peak_10s_MB"] = shortPeak / 1024.0;
    state.counters["peak_10min_MB"] = longPeak / 1024.0;
    state.counters["peak_10min_vs_10s"] = longPeak / shortPeak;
    output.deleteFile();
}
} // namespace

BENCHMARK (EngineInMemory)->Unit (benchmark::kMillisecond)->UseManualTime()->MinTime (2.0);
BENCHMARK (RenderFile)->Unit (benchmark::kMillisecond)->UseManualTime()->MinTime (2.0);
BENCHMARK (RenderPeakMemory)->Unit (benchmark::kMillisecond)->Iterations (2);
