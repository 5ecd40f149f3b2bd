#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The transport the Standalone's processor sees: the tempo field's value, and
// the player's position and whether it plays. Written on the message and
// audio threads, read on the audio thread, all through atomics.
class PlayerPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm.load());
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (position.load());
        return info;
    }

    std::atomic<double> bpm { 120.0 };
    std::atomic<bool> playing { false };
    std::atomic<juce::int64> position { 0 }; // samples of the file
};
