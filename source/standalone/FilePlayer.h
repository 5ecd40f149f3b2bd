#pragma once

#include "FileStream.h"
#include "PlayerPlayHead.h"

#include <juce_audio_devices/juce_audio_devices.h>

// The Standalone's file player: while a file is loaded, it is the processor's
// input in place of the device's, and the play head tells the processor the
// player's tempo, position and whether it plays. The transport is driven on
// the message thread; processBlock runs on the audio thread, where it takes
// no lock and allocates nothing.
class FilePlayer
{
public:
    FilePlayer() = default;
    // Made before the audio device starts, destroyed after it stopped.

    static constexpr double minTempo = 20.0, maxTempo = 400.0, defaultTempo = 120.0; // BPM, the engine's range

    //==============================================================================
    // Message thread.

    // Loads the file paused at its start, or says why it cannot (and keeps
    // what was loaded before).
    juce::String load (const juce::File& file);
    void unload();
    const juce::File& getFile() const noexcept { return file; }
    bool hasFile() const noexcept { return stream.isOpen(); }

    void play();
    void pause();
    bool isPlaying() const noexcept { return stream.isPlaying(); }
    void setLooping (bool shouldLoop) { stream.setLooping (shouldLoop); }
    bool isLooping() const noexcept { return stream.isLooping(); }

    void seek (juce::int64 position) { stream.seek (position); } // samples of the file
    juce::int64 getPosition() const noexcept { return stream.getPosition(); }
    juce::int64 getLength() const noexcept { return stream.getLength(); }
    double getFileRate() const noexcept { return stream.getFileRate(); }

    // The file is read ahead for the position asked (FileStream::isReadAhead).
    bool isReadAhead() const noexcept { return stream.isReadAhead(); }

    // Limited to the engine's range.
    void setTempo (double bpm);
    double getTempo() const noexcept { return playHead.bpm.load(); }

    // Called by the message thread's timer: rewinds once playing has reached
    // the end, and says whether it did.
    bool rewindIfEnded();

    juce::AudioPlayHead& getPlayHead() noexcept { return playHead; }

    // The rate of the blocks processBlock gets (the device's).
    void setOutputRate (double sampleRate) { stream.setOutputRate (sampleRate); }

    static constexpr int maxBlockSize = 8192; // samples; longer blocks go in slices
    static constexpr int maxOutputChannels = 32;

    // Audio thread: calls next with the file's block as input while a file is
    // loaded, else with the given input.
    void processBlock (juce::AudioIODeviceCallback& next,
                       const float* const* input,
                       int numInputChannels,
                       float* const* output,
                       int numOutputChannels,
                       int numSamples,
                       const juce::AudioIODeviceCallbackContext& context) noexcept;

private:
    FileStream stream;
    PlayerPlayHead playHead;
    juce::File file;
    juce::AudioBuffer<float> fileBlock { FileStream::maxChannels, maxBlockSize };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePlayer)
};
