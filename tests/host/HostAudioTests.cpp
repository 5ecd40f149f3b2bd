/*
 * Plays a sine through the built plug-in and through the reference model side by side, and
 * compares them sample by sample. Each case loads a fresh plug-in, sets its layout and play head
 * before preparing it, and then sends both the same blocks. The loop only gathers extremes and
 * flags, and the checks come after it, so a mismatch is reported once per case and not once per
 * sample.
 */
#include "HostedPlugin.h"
#include "WobbleReference.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The tempo a DAW would report while its transport runs.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double tempo)
        : bpm (tempo)
    {
    }

    // Only tempo and the playing flag are filled in; the position's other fields stay unset.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }

private:
    double bpm;
};

void fillSine (juce::AudioBuffer<float>& buffer, int firstSample)
{
    // Channel 0 carries 220 Hz and channel 1 440 Hz, so swapped channels would show. The phase
    // comes from the absolute sample number, which keeps the sine unbroken from block to block.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (ch + 1) * (firstSample + i) / sampleRate));
}
} // namespace

// The built bundles wobble a sine at their default settings exactly as the
// reference model of the engine does (which the processor tests hold the
// in-process engine to), in stereo and in mono, at the host's tempo. An LV2
// plug-in has one fixed set of ports, stereo for Brumo, so LV2 has no mono case.
TEST (HostAudio, DefaultSettingsWobbleASineLikeTheEngineModel)
{
    struct Case
    {
        int channels;
        std::optional<double> tempo;
        Format format = Format::vst3;
    };

    // An empty tempo means that the plug-in gets no play head and the model no tempo; the trace
    // prints it as 0.
    const Case cases[] = { { 2, {} }, { 1, {} }, { 2, 100.0 }, { 2, {}, Format::lv2 }, { 2, 100.0, Format::lv2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.format == Format::lv2 ? "LV2, " : "VST3, ") << c.channels << " channels, tempo "
                                         << c.tempo.value_or (0.0));
        juce::String error;
        auto plugin = loadPlugin (sampleRate, blockSize, error, c.format);
        ASSERT_NE (plugin, nullptr) << error;

        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // The layout has to be settled before prepareToPlay. A failed ASSERT ends the whole test,
        // so later cases do not run, while a failed EXPECT lets them.
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        FixedTempoPlayHead playHead (c.tempo.value_or (120.0));

        if (c.tempo.has_value())
            plugin->setPlayHead (&playHead);

        plugin->prepareToPlay (sampleRate, blockSize);

        brumo::reference::WobbleModel model;
        model.prepare (sampleRate, {});

        float largestChange = 0.0f, worstError = 0.0f;
        bool allFinite = true, withinLimit = true;

        // 0.2 s is 9600 samples, and whole blocks are sent until that is passed: 19 blocks, 9728
        // samples.
        for (int position = 0; position < (int) (0.2 * sampleRate); position += blockSize)
        {
            juce::AudioBuffer<float> buffer (c.channels, blockSize);
            fillSine (buffer, position);
            // processBlock overwrites its buffer with the output, so the input is copied
            // beforehand, once to measure the change and once for the model to work on.
            juce::AudioBuffer<float> input;
            input.makeCopyOf (buffer);
            juce::AudioBuffer<float> expected;
            expected.makeCopyOf (buffer);

            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
            model.process (expected.getWritePointer (0),
                           c.channels > 1 ? expected.getWritePointer (1) : nullptr,
                           blockSize,
                           {},
                           c.tempo);

            for (int ch = 0; ch < c.channels; ++ch)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto v = buffer.getSample (ch, i);
                    // A NaN has to be caught here, because the maxima below pass over it: std::max
                    // (worstError, NaN) returns worstError.
                    allFinite = allFinite && std::isfinite (v);
                    withinLimit = withinLimit && std::abs (v) <= 1.5f;
                    largestChange = std::max (largestChange, std::abs (v - input.getSample (ch, i)));
                    worstError = std::max (worstError, std::abs (v - expected.getSample (ch, i)));
                }
            }
        }

        plugin->releaseResources();
        // The play head is declared after the plug-in and so is destroyed before it; the plug-in
        // must not be left pointing at it.
        plugin->setPlayHead (nullptr);

        EXPECT_TRUE (allFinite);
        EXPECT_TRUE (withinLimit);
        // The agreement below would also hold if plug-in and model both passed the sine through
        // untouched, so the output must differ clearly from the input.
        EXPECT_GT (largestChange, 0.1f);
        EXPECT_LE (worstError, 1.0e-5f);
    }
}
