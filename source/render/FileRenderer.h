#pragma once

#include "presets/FactoryPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <optional>
#include <functional>

class BrumoAudioProcessor;

// Renders one audio file through the processor, as a host would play it
// from start to end: in blocks, so memory stays the same whatever the
// file's length, into a hidden file beside the output that takes the
// output's name only once it is complete.
namespace FileRenderer
{
struct Settings
{
    // Plain values in the table's order; a parameter given none keeps the
    // processor's own default untouched.
    std::array<std::optional<float>, ParameterTable::count> values {};
    double bpm = 120.0;         // the tempo a synced rate follows
    bool tail = false;          // also the processor's tail past the input's end
    bool floatingPoint = false; // 32-bit float samples, else 24-bit integers
};

// The formats read and written, found by the file's extension.
juce::AudioFormatManager& formats();

// Why this file cannot be rendered (unreadable, not a format we read, a
// channel count the plug-in does not take), or empty when it can.
juce::String checkInput (const juce::File& input);

// Why nothing can be written to this output with these settings (an
// extension we cannot write, a sample format the format lacks), or empty.
juce::String checkOutput (const juce::File& output, const Settings& settings);

// Renders input to output, replacing an existing output only when whole.
// progress gets the share done, 0 .. 1; cancel is checked between blocks.
// Returns the reason it failed or stopped, or empty on success; whatever the
// outcome, no partial file is left behind.
juce::String render (const juce::File& input,
                     const juce::File& output,
                     const Settings& settings,
                     const std::function<void (double)>& progress,
                     const std::atomic<bool>& cancel);

// The same with a processor of the caller's, fresh (never prepared), made and
// later destroyed on the message thread, so that render() itself may run on
// any thread. The settings' values are applied to it as above.
juce::String render (BrumoAudioProcessor& processor,
                     const juce::File& input,
                     const juce::File& output,
                     const Settings& settings,
                     const std::function<void (double)>& progress,
                     const std::atomic<bool>& cancel);

// The block length the file is processed in.
inline constexpr int blockSize = 4096; // samples
} // namespace FileRenderer
