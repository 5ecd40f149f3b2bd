#pragma once

#include "ParameterLayout.h"
#include "PostedCallGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>

namespace brumo::wobble
{
struct Kernel;
}

// The one processor of the plug-in: identity, parameters, the wobble engine,
// the saved state and the preset bookkeeping. The engine's members are touched
// only by the thread that processes audio; the preset members only by the
// message thread, except the current preset's name and kind, which the host's
// state thread may also write (see presetInfoLock).
class BrumoAudioProcessor : public juce::AudioProcessor
{
public:
    BrumoAudioProcessor();
    ~BrumoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    // The host's bypass: the engine keeps running, so nothing stale is heard
    // when the bypass ends, and the output crossfades between the processed
    // and the dry signal over the smoothing time at both switches.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlockBypassed;

    // The same, reading the host's input where it lies: no copy into the
    // output first, and none of the dry signal while crossfading.
    void processBlockOutOfPlace (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer&) override;
    void processBlockBypassedOutOfPlace (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Restores as setStateInformation does; false when the block was refused
    // (not a state of this plug-in) and nothing changed.
    bool applyStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    // Parameters
    // Their ids in the table's order, in which every preset operation walks them.
    static const juce::StringArray& getParameterIDs();

private:
    explicit BrumoAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);

    // Made with the layout, before the value tree takes it over.
    ParameterReferences parameters;

public:
    juce::AudioProcessorValueTreeState apvts;

    //==============================================================================
    // Editor feedback, written once per chunk by the audio thread.
    std::atomic<float> displayRateHz { 2.0f };   // Hz
    std::atomic<float> displayLfoValue { 0.0f }; // LFO shape, -1 .. 1

    //==============================================================================
    // Preset store (message thread)
    juce::File getPresetsFolder() const;
    juce::File getFactoryPresetsFolder() const;
    juce::File getUserPresetsFolder() const;

    bool loadPresetFile (const juce::File& file, bool isFactory);
    juce::File saveUserPreset (const juce::String& name);
    bool deleteUserPreset (const juce::File& file);

    bool isPresetUnchanged() const;
    float getPresetValue (const juce::String& paramID) const;
    void capturePresetSnapshot();
    void restorePresetSnapshot (const juce::String& presetName);

    void installFactoryPresets();
    static juce::StringArray getFactoryPresetNames();

    // The current preset's name and kind. These are read and written under
    // presetInfoLock, since a host may restore state off the message thread.
    juce::String getCurrentPresetName() const;
    bool isCurrentPresetFactory() const;

private:
    //==============================================================================
    // The channels the engine reads and writes: right is null in mono. An
    // input channel is its output channel's very samples (in place) or lies
    // apart from both outputs.
    struct Channels
    {
        const float* inLeft;
        const float* inRight;
        float* left;
        float* right;

        Channels from (int startSample) const noexcept;
    };

    static Channels inPlace (juce::AudioBuffer<float>& buffer) noexcept;
    void processOutOfPlace (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, bool bypassed);
    void process (const Channels& channels, int numSamples, bool bypassed) noexcept;
    void processChunk (const Channels& channels, int numSamples) noexcept;
    void processChunkCrossfaded (const Channels& channels, int numSamples) noexcept;
    void setCurrentPreset (const juce::String& name, bool isFactory);

    // Sets a parameter to a plain value (snapped into its range) and tells the
    // host. Never called with a lock of ours held: telling the host may take
    // the host's own locks, which its save thread can hold while it waits for
    // ours in getStateInformation.
    void setParameterNotifyingHost (const juce::String& paramID, float plainValue);

    //==============================================================================
    // Wobble engine state (audio thread, and prepareToPlay)
    double lfoPhase = 0.0; // cycles, 0 <= phase < 1
    double hostBpm = 120.0;
    float filterS1Left = 0.0f, filterS2Left = 0.0f;
    float filterS1Right = 0.0f, filterS2Right = 0.0f;
    juce::AudioBuffer<float> delayBuffer;
    int delayLength = 0; // samples
    int delayWriteIndex = 0;
    float smoothedDelay = 0.0f; // samples
    double currentSampleRate = 44100.0;
    int maxChunkSize = 0;
    juce::AudioBuffer<float> wetBuffer;
    juce::SmoothedValue<float> wobbleSmoothed, mixSmoothed, gainSmoothed, squishSmoothed, bounceSmoothed;
    juce::SmoothedValue<float> bypassSmoothed;           // 0 processed, 1 bypassed
    juce::AudioBuffer<float> dryBuffer;                  // one chunk of the host's input, while crossfading
    const brumo::wobble::Kernel* wobbleKernel = nullptr; // the inner loops for this CPU, set in prepareToPlay

    //==============================================================================
    // Preset bookkeeping
    mutable juce::CriticalSection presetInfoLock;
    juce::String currentPresetName { "Init" };
    bool currentPresetIsFactory = true;
    std::map<juce::String, float> presetSnapshot; // message thread only

    // Serialises the host's state calls with the preset store's own work on
    // the live parameter tree (its handle and root properties are not
    // thread-safe). Held on the message thread and on the host's state thread,
    // never on the audio thread and never while a parameter changes (see
    // setParameterNotifyingHost); taken before presetInfoLock when both are
    // needed.
    juce::CriticalSection stateLock;

    //==============================================================================
    // What setStateInformation leaves for the message thread; closed first
    // in the destructor.
    PostedCallGuard snapshotCalls;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BrumoAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoAudioProcessor)
};
