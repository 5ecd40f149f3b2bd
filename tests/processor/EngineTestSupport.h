#pragma once

// Small pieces that the engine tests and the engine benchmark share: a play
// head with a settable tempo, parameter setting by plain value, and a
// repeatable test signal.

#include "processor/BrumoAudioProcessor.h"
#include "processor/WobbleKernel.h"
#include "WobbleReference.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>

namespace brumo::test
{
// Every build of the engine's inner loops, each run by name in the tests.
inline constexpr wobble::KernelPath kernelPaths[] = { wobble::KernelPath::baseline, wobble::KernelPath::avx2Fma, wobble::KernelPath::scalar };

inline const char* nameOf (wobble::KernelPath path)
{
    switch (path)
    {
        case wobble::KernelPath::baseline:
            return "Baseline";
        case wobble::KernelPath::avx2Fma:
            return "Avx2Fma";
        case wobble::KernelPath::scalar:
            return "Scalar";
    }

    return "Unknown";
}

} // namespace brumo::test

namespace brumo::wobble
{
inline std::ostream& operator<< (std::ostream& os, KernelPath path) { return os << test::nameOf (path); }
} // namespace brumo::wobble

namespace brumo::test
{
// Processors prepared while this lives use the given path.
class ScopedKernelPath
{
public:
    explicit ScopedKernelPath (wobble::KernelPath path) { wobble::usePath (path); }
    ~ScopedKernelPath() { wobble::useFastestPath(); }

    JUCE_DECLARE_NON_COPYABLE (ScopedKernelPath)
};

// Reports only a tempo, or a position without one, or no position at all.
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;

        if (bpm.has_value())
            info.setBpm (*bpm);

        return info;
    }

    std::optional<double> bpm;
    bool hasPosition = true;
};

inline void setPlainValue (BrumoAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void applySettings (BrumoAudioProcessor& processor, const reference::Settings& s)
{
    setPlainValue (processor, "wobble", s.wobble);
    setPlainValue (processor, "rate", (float) s.rate);
    setPlainValue (processor, "freeRate", s.freeRate);
    setPlainValue (processor, "bounce", s.bounce);
    setPlainValue (processor, "squish", s.squish);
    setPlainValue (processor, "mix", s.mix);
    setPlainValue (processor, "gain", s.gainDb);
}

// The values the parameters really hold, after snapping to their steps.
inline reference::Settings heldSettings (BrumoAudioProcessor& processor)
{
    const auto raw = [&processor] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };

    reference::Settings s;
    s.wobble = raw ("wobble");
    s.rate = (int) raw ("rate");
    s.freeRate = raw ("freeRate");
    s.bounce = raw ("bounce");
    s.squish = raw ("squish");
    s.mix = raw ("mix");
    s.gainDb = raw ("gain");
    return s;
}

// A sample's bits, for comparisons to the bit (NaNs included).
inline uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Two sines and some noise, a different mix per channel, peaking near 0.9.
inline void fillTestSignal (juce::AudioBuffer<float>& buffer, double sampleRate, int firstSample = 0)
{
    juce::Random random (1234 + firstSample);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) (firstSample + i) / sampleRate;
            const auto low = 0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * (ch + 1) * t);
            const auto high = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 1375.0 * t);
            buffer.setSample (ch, i, (float) (low + high) + 0.1f * (random.nextFloat() * 2.0f - 1.0f));
        }
    }
}
} // namespace brumo::test
