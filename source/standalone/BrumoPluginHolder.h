#pragma once

#include "FilePlayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// JUCE's holder of the Standalone's processor, devices and settings, with
// the file player in front of its processor: while a file is loaded, the
// file is the input (the device's input, muted or not, is not heard), and the
// processor's play head is the player's. The player is made before the
// holder and outlives it, as the holder starts the device in its constructor.
class BrumoPluginHolder final : public juce::StandalonePluginHolder
{
public:
    BrumoPluginHolder (juce::PropertySet* settingsToUse, FilePlayer& playerToUse)
        : StandalonePluginHolder (settingsToUse, false)
        , filePlayer (playerToUse)
    {
        if (auto* device = deviceManager.getCurrentAudioDevice())
            filePlayer.setOutputRate (device->getCurrentSampleRate());

        attachPlayHead();

        // Blocks that came before this constructor's end went without the player.
        activePlayer = &filePlayer;
    }

    ~BrumoPluginHolder() override
    {
        activePlayer = nullptr;
        stopPlaying();
    }

    // Gives the (new) processor the player's play head, with no block inside
    // the processor meanwhile: JUCE's player lends it a play head of its own
    // only while none is set.
    void attachPlayHead()
    {
        stopPlaying();

        if (processor != nullptr)
            processor->setPlayHead (&filePlayer.getPlayHead());

        startPlaying();
    }

    bool isDeviceInputMuted() const { return muteInput.load(); }

    //==============================================================================
    // The device's callbacks, which the holder registers with its device
    // manager (public for a test to play the device's part).
    void audioDeviceIOCallbackWithContext (const float* const* input,
                                           int numInputChannels,
                                           float* const* output,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override
    {
        auto* active = activePlayer.load();

        if ((active == nullptr || ! active->hasFile()) && muteInput)
        {
            emptyBuffer.clear();
            input = emptyBuffer.getArrayOfReadPointers();
        }

        if (active != nullptr)
            active->processBlock (player, input, numInputChannels, output, numOutputChannels, numSamples, context);
        else
            player.audioDeviceIOCallbackWithContext (input, numInputChannels, output, numOutputChannels, numSamples, context);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
        emptyBuffer.clear();

        if (auto* active = activePlayer.load())
            active->setOutputRate (device->getCurrentSampleRate());

        player.audioDeviceAboutToStart (device);
        player.setMidiOutput (deviceManager.getDefaultMidiOutput());
    }

    void audioDeviceStopped() override
    {
        player.setMidiOutput (nullptr);
        player.audioDeviceStopped();
        emptyBuffer.setSize (0, 0);
    }

private:
    FilePlayer& filePlayer;

    // Null until the constructor ends: the base's constructor already starts
    // the device. Static storage, so it is null even before that.
    inline static std::atomic<FilePlayer*> activePlayer { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoPluginHolder)
};
