/*
 * Times the processor's preset check, state save and restore, and user preset round trip. Each
 * benchmark builds its own processor before the timed loop, so construction is not counted.
 * DoNotOptimize keeps the compiler from dropping results nobody reads.
 */
#include "processor/BrumoAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::detail
{
// Defined by juce_events; dispatches one pending message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
void drainMessages()
{
    // True makes the call return false once the queue is empty, which ends the loop; with false it
    // would wait for a message.
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// The editor asks this on every 30 Hz tick.
void isPresetUnchanged (benchmark::State& state)
{
    BrumoAudioProcessor processor;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.isPresetUnchanged());
}
BENCHMARK (isPresetUnchanged);

void getStateInformation (benchmark::State& state)
{
    BrumoAudioProcessor processor;

    for (auto _ : state)
    {
        // A fresh block each time, so growing it from empty is part of the cost.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}
BENCHMARK (getStateInformation);

// Includes the posted snapshot rebuild (one folder look-up, no file found).
void setStateInformation (benchmark::State& state)
{
    BrumoAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    for (auto _ : state)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // Drained every iteration, or posted work would pile up untimed.
        drainMessages();
    }
}
BENCHMARK (setStateInformation);

void saveAndLoadUserPreset (benchmark::State& state)
{
    BrumoAudioProcessor processor;
    const auto file = processor.saveUserPreset ("Bench");

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (processor.saveUserPreset ("Bench"));
        // Loads the file returned by the untimed first save.
        benchmark::DoNotOptimize (processor.loadPresetFile (file, false));
    }
}
BENCHMARK (saveAndLoadUserPreset);
} // namespace
