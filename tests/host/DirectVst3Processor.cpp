/*
 * Brings a VST3 component up to active processing on one stereo bus each way, then feeds it blocks
 * through a ProcessData that is filled in once and reused. The constructor negotiates buses, sets
 * up processing and activates, in that order, and records a failure instead of throwing. Between
 * blocks, wire() changes where the channel pointers lead and setBypass() leaves a value that the
 * next process() sends. The nested Changes class stands in for the host's parameter change list.
 */
#include "DirectVst3Processor.h"

namespace brumo::host
{
using namespace Steinberg;

DirectVst3Processor::DirectVst3Processor (const juce::File& bundle, double sampleRate, int announcedBlockLength, int longestBlock)
    : module (bundle)
{
    if (module.error().isNotEmpty())
    {
        failure = module.error();
        return;
    }

    processor = FUnknownPtr<Vst::IAudioProcessor> (&module.component());
    auto& component = module.component();
    Vst::SpeakerArrangement inArrangement = Vst::SpeakerArr::kStereo, outArrangement = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, announcedBlockLength, sampleRate };

    // The conditions run in order and stop at the first refusal, so setActive is reached only with
    // the buses and the setup accepted.
    if (processor == nullptr || processor->setBusArrangements (&inArrangement, 1, &outArrangement, 1) != kResultTrue
        || component.activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk
        || component.activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk
        || processor->setupProcessing (setup) != kResultOk || component.setActive (true) != kResultOk)
    {
        failure = "the component does not take stereo blocks of " + juce::String (announcedBlockLength);
        return;
    }

    // Set only once setActive has succeeded, so the destructor does not deactivate a component
    // that was never activated.
    active = true;
    processor->setProcessing (true);

    auto& controller = module.controller();

    // The Bypass parameter is found by its flag, not by a fixed id, and the id found goes with
    // every change sent later.
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
        if (Vst::ParameterInfo info {}; controller.getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            inChanges.id = info.id;

    for (auto& buffer : buffers)
        buffer.assign ((size_t) longestBlock, 0.0f);

    inBus.numChannels = outBus.numChannels = 2;
    // The buses point at the two pointer arrays, not at the samples, so wire() takes effect at the
    // next block without touching data.
    inBus.channelBuffers32 = inputs;
    outBus.channelBuffers32 = outputs;

    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.state = Vst::ProcessContext::kTempoValid;

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    data.processContext = &context;

    wire (Wiring::separate);
}

DirectVst3Processor::~DirectVst3Processor()
{
    if (active)
    {
        processor->setProcessing (false);
        module.component().setActive (false);
    }
}

void DirectVst3Processor::wire (Wiring wiring)
{
    // Starts from separate buffers whatever the wiring was before, then redirects outputs. With
    // leftInPlace the left output shares buffer 0 while the right keeps its own, buffer 3.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        inputs[ch] = buffers[ch].data();
        outputs[ch] = buffers[ch + 2].data();
    }

    if (wiring == Wiring::inPlace || wiring == Wiring::leftInPlace)
        outputs[0] = inputs[0];

    if (wiring == Wiring::inPlace)
        outputs[1] = inputs[1];

    if (wiring == Wiring::crossed)
    {
        outputs[0] = inputs[1];
        outputs[1] = inputs[0];
    }
}

void DirectVst3Processor::process (int numSamples)
{
    jassert (numSamples <= (int) buffers[0].size());

    // Cleared first so that a change goes out with one block only; without a new setBypass(), the
    // next block reports no parameter changes.
    inChanges.value.reset();

    if (pendingBypass.has_value())
        inChanges.value = *pendingBypass ? 1.0 : 0.0;

    pendingBypass.reset();
    data.numSamples = numSamples;
    processor->process (data);
    // Keeps the reported position continuous: after blocks of 64 and 37 samples the next one
    // starts at 101.
    context.projectTimeSamples += numSamples;
}

// No other interface is offered, and the reference counts are constant, because the object is a
// member and lives as long as its DirectVst3Processor.
tresult PLUGIN_API DirectVst3Processor::Changes::queryInterface (const TUID, void** object)
{
    *object = nullptr;
    return kNoInterface;
}

Vst::IParamValueQueue* PLUGIN_API DirectVst3Processor::Changes::getParameterData (int32 index)
{
    // The list and its single queue are the same object, so it hands out itself, and null when
    // there is no value to send.
    return index == 0 && value.has_value() ? this : nullptr;
}

// The changes out have no room: the wrapper reports nothing while the
// parameters rest.
Vst::IParamValueQueue* PLUGIN_API DirectVst3Processor::Changes::addParameterData (const Vst::ParamID&, int32& index)
{
    index = 0;
    return nullptr;
}

tresult PLUGIN_API DirectVst3Processor::Changes::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& point)
{
    if (index != 0 || ! value.has_value())
        return kResultFalse;

    // Offset 0 puts the change on the block's first sample.
    sampleOffset = 0;
    point = *value;
    return kResultOk;
}

tresult PLUGIN_API DirectVst3Processor::Changes::addPoint (int32, Vst::ParamValue, int32& index)
{
    index = 0;
    return kResultFalse;
}
} // namespace brumo::host
