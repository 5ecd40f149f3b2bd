#pragma once

// Audio files as the renderer tests write and read them, without the
// framework's codecs: what the renderer writes is read by code of its own.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brumo::render::test
{
struct Audio
{
    int channels = 0;
    double sampleRate = 0.0;
    int bits = 0;               // per sample as stored
    std::vector<float> samples; // interleaved

    int frames() const { return channels > 0 ? (int) samples.size() / channels : 0; }
    float at (int channel, int frame) const { return samples[(size_t) (frame * channels + channel)]; }
};

// The engine tests' signal: sines a channel apart and a little noise,
// peaking near 0.9.
Audio testSignal (int channels, double sampleRate, double seconds);

// A WAV file of 32-bit float or 16-bit integer samples.
void writeWav (const juce::File& file, const Audio& audio, bool floatingPoint = true);

// WAV (16- or 24-bit integer, 32-bit float), AIFF (16- or 24-bit) and FLAC
// (through the reference tool, flac).
std::optional<Audio> readAudio (const juce::File& file);

// A WAV file of integer samples as FLAC, through the reference tool.
bool encodeFlac (const juce::File& wav, const juce::File& flacFile);

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr
};

// Runs the renderer at tool as a shell would, with this HOME and no display.
Run runRenderer (const juce::String& tool, const juce::StringArray& arguments, const juce::File& home);
} // namespace brumo::render::test
