#include "HostedPlugin.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (ch + 1) * i / sampleRate));
}
} // namespace

TEST (HostAudio, AudioPassesThroughUnchangedInStereoAndMono)
{
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        juce::String error;
        auto plugin = loadPlugin (48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;

        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        plugin->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (channels, 512);
        fillSine (buffer, 48000.0);
        juce::AudioBuffer<float> original;
        original.makeCopyOf (buffer);

        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        plugin->releaseResources();

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
    }
}
