// The wrapper's Bypass parameter, switched by the host as a DAW's bypass
// button does, on the built bundle.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int bypassIndex = 7; // after the plug-in's seven parameters

struct Segment
{
    double seconds;
    bool bypassed;
    std::function<float (int channel, int sample)> input;
};

struct Rendered
{
    std::vector<float> left, right, inLeft;
    std::vector<int> segmentStarts;
};

// Renders the segments one after another through a fresh instance, setting
// the bypass between blocks as a host does.
Rendered render (const std::vector<Segment>& segments)
{
    juce::String error;
    auto plugin = loadPlugin (sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    Rendered out;

    if (plugin == nullptr)
        return out;

    plugin->prepareToPlay (sampleRate, blockSize);
    auto* bypass = plugin->getParameters()[bypassIndex];
    int position = 0;

    for (const auto& segment : segments)
    {
        out.segmentStarts.push_back (position);
        bypass->setValueNotifyingHost (segment.bypassed ? 1.0f : 0.0f);
        const auto end = position + (int) (segment.seconds * sampleRate);

        for (; position < end; position += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, segment.input (ch, position + i));

            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
            {
                out.left.push_back (buffer.getSample (0, i));
                out.right.push_back (buffer.getSample (1, i));
                out.inLeft.push_back (segment.input (0, position + i));
            }
        }
    }

    plugin->releaseResources();
    return out;
}

float largestStep (const std::vector<float>& signal, int from, int to)
{
    float step = 0.0f;

    for (int i = juce::jmax (1, from); i < juce::jmin (to, (int) signal.size()); ++i)
        step = std::max (step, std::abs (signal[(size_t) i] - signal[(size_t) i - 1]));

    return step;
}

float peak (const std::vector<float>& signal, int from, int to)
{
    float level = 0.0f;

    for (int i = from; i < juce::jmin (to, (int) signal.size()); ++i)
        level = std::max (level, std::abs (signal[(size_t) i]));

    return level;
}
} // namespace

// A loud burst, the bypass, a long silence, the bypass off: nothing of the
// burst may come back out of the delay line or the filter.
TEST (HostBypass, NothingOfTheAudioBeforeABypassIsHeardAfterIt)
{
    const auto burst = [] (int channel, int sample) {
        return 0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * sample / sampleRate);
    };
    const auto silence = [] (int, int) { return 0.0f; };

    const auto out = render ({ { 0.5, false, burst }, { 1.0, true, silence }, { 0.3, false, silence } });
    ASSERT_EQ (out.segmentStarts.size(), 3u);

    const auto after = out.segmentStarts[2];
    EXPECT_GT (peak (out.left, 0, out.segmentStarts[1]), 0.1f) << "the burst was wobbled and heard";
    EXPECT_LT (peak (out.left, after, (int) out.left.size()), 1.0e-4f);
    EXPECT_LT (peak (out.right, after, (int) out.right.size()), 1.0e-4f);
}

// Both switches fade: no sample-to-sample step around them is larger than
// the steps of the processed and the dry signal themselves.
TEST (HostBypass, BothSwitchesAreFreeOfClicks)
{
    const auto tone = [] (int channel, int sample) {
        return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * (110.0 + 55.0 * channel) * sample / sampleRate);
    };

    const auto out = render ({ { 0.4, false, tone }, { 0.4, true, tone }, { 0.4, false, tone } });
    ASSERT_EQ (out.segmentStarts.size(), 3u);

    // The steady parts: well after each switch's fade (30 ms).
    const auto settle = (int) (0.1 * sampleRate);
    const auto on = out.segmentStarts[1], off = out.segmentStarts[2];

    for (const auto* channel : { &out.left, &out.right })
    {
        const auto processedStep = largestStep (*channel, settle, on);
        const auto dryStep = largestStep (*channel, on + settle, off);
        const auto steady = std::max (processedStep, dryStep);
        ASSERT_GT (steady, 0.0f);

        EXPECT_LE (largestStep (*channel, on - blockSize, on + settle), 1.5f * steady) << "switching the bypass on";
        EXPECT_LE (largestStep (*channel, off - blockSize, off + settle), 1.5f * steady) << "switching the bypass off";
    }

    // Fully bypassed, the output is the input.
    for (int i = on + settle; i < off; ++i)
        ASSERT_EQ (out.left[(size_t) i], out.inLeft[(size_t) i]) << i;
}
