// The processor alone, built as a module of its own with none of the format
// wrappers: the yardstick that the wrapper benchmark loads beside the VST3
// and LV2 bundles, so that all three run through the same kind of module
// boundary in one process. The host's buffers are processed in place.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
struct Engine
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor { createPluginFilter() };
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) void* brumoEngineCreate (double sampleRate, int blockSize)
{
    auto engine = std::make_unique<Engine>();
    engine->processor->enableAllBuses();
    engine->processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    engine->processor->prepareToPlay (sampleRate, blockSize);
    return engine.release();
}

extern "C" __attribute__ ((visibility ("default"))) void brumoEngineProcess (void* handle, float* const* channels, int numChannels, int numSamples)
{
    auto& engine = *static_cast<Engine*> (handle);
    engine.buffer.setDataToReferTo (channels, numChannels, numSamples);
    engine.processor->processBlock (engine.buffer, engine.midi);
}

extern "C" __attribute__ ((visibility ("default"))) void brumoEngineDestroy (void* handle)
{
    auto* engine = static_cast<Engine*> (handle);
    engine->processor->releaseResources();
    delete engine;
}
