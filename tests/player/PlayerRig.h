#pragma once

// The Standalone's audio path without a sound card: a device that only says
// what it is, JUCE's processor player as the holder has it, and a processor
// that keeps every input sample and play head reading it was given.

#include "FilePlayer.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

#include <vector>

namespace brumo::player::test
{
class QuietDevice final : public juce::AudioIODevice
{
public:
    QuietDevice (double rate, int block)
        : AudioIODevice ("quiet", "test")
        , sampleRate (rate)
        , blockSize (block)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "L", "R" }; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    const double sampleRate;
    const int blockSize;
};

// Stereo in and out; keeps what it hears.
class ProbeProcessor final : public juce::AudioProcessor
{
public:
    ProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo())
                              .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }

    struct Reading
    {
        double bpm = 0.0;
        bool playing = false;
        juce::int64 time = -1;
    };

    std::vector<float> heard[2];
    std::vector<Reading> readings; // one a block

    const juce::String getName() const override { return "probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int channel = 0; channel < 2; ++channel)
            heard[channel].insert (heard[channel].end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples());

        Reading reading;

        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                reading = { position->getBpm().orFallback (0.0), position->getIsPlaying(), position->getTimeInSamples().orFallback (-1) };

        readings.push_back (reading);
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Lets the audio side drop what was read for an earlier position (one block
// through runPausedBlock), then waits for the reading thread to read ahead.
template <typename RunBlock>
void settle (FilePlayer& player, RunBlock&& runPausedBlock)
{
    const auto wasPlaying = player.isPlaying();
    player.pause();
    runPausedBlock();

    for (int i = 0; i < 500 && ! player.isReadAhead(); ++i)
        juce::Thread::sleep (10);

    ASSERT_TRUE (player.isReadAhead()) << "the file was not read ahead within 5 s";

    if (wasPlaying)
        player.play();
}

// The file player in front of JUCE's processor player, as the Standalone's
// holder puts it, fed blocks by hand. The device's own input is a constant,
// so that a block that took it instead of the file shows.
class PlayerRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int block = 256;
    static constexpr float deviceInputValue = 0.25f;

    explicit PlayerRig (juce::AudioProcessor& processorToPlay)
        : processor (processorToPlay)
    {
        processor.setPlayHead (&player.getPlayHead());
        host.audioDeviceAboutToStart (&device);
        host.setProcessor (&processor);
        player.setOutputRate (rate);

        for (auto& channel : deviceInput)
            channel.assign ((size_t) block, deviceInputValue);
    }

    ~PlayerRig()
    {
        host.setProcessor (nullptr);
        host.audioDeviceStopped();
        processor.setPlayHead (nullptr);
    }

    void runBlocks (int count)
    {
        const float* inputs[] { deviceInput[0].data(), deviceInput[1].data() };
        std::vector<float> left ((size_t) block), right ((size_t) block);
        float* outputs[] { left.data(), right.data() };
        const juce::AudioIODeviceCallbackContext context {};

        for (int i = 0; i < count; ++i)
            player.processBlock (host, inputs, 2, outputs, 2, block, context);
    }

    void settle()
    {
        brumo::player::test::settle (player, [this] { runBlocks (1); });
    }

    FilePlayer player;
    juce::AudioProcessor& processor;

private:
    QuietDevice device { rate, block };
    juce::AudioProcessorPlayer host;
    std::vector<float> deviceInput[2];
};
} // namespace brumo::player::test
