#include "FilePlayer.h"

#include "render/FileRenderer.h"

#include <array>
#include <cmath>

juce::String FilePlayer::load (const juce::File& fileToLoad)
{
    // What the renderer plays, the player plays: the same formats and the
    // same channel counts (mono or stereo).
    if (const auto problem = FileRenderer::checkInput (fileToLoad); problem.isNotEmpty())
        return problem;

    std::unique_ptr<juce::AudioFormatReader> reader (FileRenderer::formats().createReaderFor (fileToLoad));

    if (reader == nullptr)
        return "cannot read '" + fileToLoad.getFullPathName() + "'";

    stream.open (std::move (reader));
    file = fileToLoad;
    playHead.playing = false;
    playHead.position = 0;
    return {};
}

void FilePlayer::unload()
{
    stream.close();
    file = juce::File();
    playHead.playing = false;
}

void FilePlayer::play()
{
    if (! hasFile())
        return;

    if (getPosition() >= getLength())
        stream.seek (0);

    stream.setPlaying (true);
}

void FilePlayer::pause()
{
    stream.setPlaying (false);
}

void FilePlayer::setTempo (double bpm)
{
    playHead.bpm = std::isfinite (bpm) ? juce::jlimit (minTempo, maxTempo, bpm) : defaultTempo;
}

bool FilePlayer::rewindIfEnded()
{
    if (! stream.takeEndReached())
        return false;

    stream.seek (0);
    return true;
}

void FilePlayer::processBlock (juce::AudioIODeviceCallback& next,
                               const float* const* input,
                               int numInputChannels,
                               float* const* output,
                               int numOutputChannels,
                               int numSamples,
                               const juce::AudioIODeviceCallbackContext& context) noexcept
{
    if (! stream.isOpen() || numOutputChannels > maxOutputChannels)
    {
        playHead.playing = false;
        next.audioDeviceIOCallbackWithContext (input, numInputChannels, output, numOutputChannels, numSamples, context);
        return;
    }

    // A mono file is one input channel, which JUCE's player hands to every
    // input of the processor, as it does with a device's single channel.
    const auto channels = juce::jlimit (1, FileStream::maxChannels, stream.getNumChannels());
    auto* const* block = fileBlock.getArrayOfWritePointers();
    std::array<float*, maxOutputChannels> outputSlice {};

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const auto length = juce::jmin (maxBlockSize, numSamples - start);

        for (int channel = 0; channel < numOutputChannels; ++channel)
            outputSlice[(size_t) channel] = output[channel] + start;

        // Playing for the whole block that holds the file's last samples.
        playHead.playing = stream.isPlaying();
        playHead.position = stream.read (block, channels, length);
        next.audioDeviceIOCallbackWithContext (fileBlock.getArrayOfReadPointers(), channels, outputSlice.data(), numOutputChannels, length, context);
    }
}
