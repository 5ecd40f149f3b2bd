#pragma once

#include "Vst3Module.h"

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstaudioprocessor.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstparameterchanges.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstprocesscontext.h>

#include <optional>
#include <vector>

namespace brumo::host
{
// The VST3 bundle's IAudioProcessor::process called directly, as a host
// built on the SDK calls it: stereo buses, activated, a process context
// with the tempo, and the host's buffers connected as the test asks. The
// only parameter change it sends is its Bypass, at the start of a block.
class DirectVst3Processor
{
public:
    // The processor is set up for blocks of announcedBlockLength; the
    // buffers hold longestBlock samples.
    DirectVst3Processor (const juce::File& bundle, double sampleRate, int announcedBlockLength, int longestBlock);
    ~DirectVst3Processor();

    // Empty when the processor is active and processing.
    const juce::String& error() const { return failure; }

    // How the outputs are connected: to buffers of their own, onto their
    // inputs' buffers (a host that runs in place), the left only onto its
    // input, or each onto the other channel's input.
    enum class Wiring
    {
        separate,
        inPlace,
        leftInPlace,
        crossed
    };

    void wire (Wiring);

    // Sent as a change of the Bypass parameter with the next block.
    void setBypass (bool shouldBeBypassed) { pendingBypass = shouldBeBypassed; }

    // Processes the first numSamples of the inputs, at most longestBlock;
    // nothing in it allocates.
    void process (int numSamples);

    float* input (size_t channel) { return buffers[channel].data(); }
    const float* output (size_t channel) const { return outputs[channel]; }

private:
    // One parameter's value at the start of the block, or nothing.
    class Changes final : public Steinberg::Vst::IParameterChanges, public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::int32 PLUGIN_API getParameterCount() override { return value.has_value() ? 1 : 0; }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32& index) override;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return value.has_value() ? 1 : 0; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& point) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32& index) override;

        Steinberg::Vst::ParamID id = 0;
        std::optional<double> value;
    };

    Vst3Module module;
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor;
    std::vector<float> buffers[4]; // the inputs, then the outputs' own
    float* inputs[2] {};
    float* outputs[2] {};
    Steinberg::Vst::AudioBusBuffers inBus, outBus;
    Steinberg::Vst::ProcessContext context {};
    Changes inChanges, outChanges;
    Steinberg::Vst::ProcessData data;
    std::optional<bool> pendingBypass;
    bool active = false;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (DirectVst3Processor)
};
} // namespace brumo::host
