#pragma once

// A plain, sample-by-sample model of the wobble engine, written from its
// formulas with no code shared with the plug-in. Tests run it beside the
// processor, and the engine benchmark times it for comparison. It treats each
// call as one chunk and needs no framework, so the host tests can use it too.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace brumo::reference
{
// Plain parameter values: `rate` is the choice index, `gainDb` in decibels.
struct Settings
{
    float wobble = 0.6f;
    int rate = 3;
    float freeRate = 2.0f;
    float bounce = 0.35f;
    float squish = 0.4f;
    float mix = 1.0f;
    float gainDb = 0.0f;
};

// A linear ramp to each new target in a fixed number of steps of equal size,
// added one per sample. (Computing each value afresh from the start instead
// would drift from a smoother that adds its step by up to 1e-4 over a 30 ms
// ramp in single precision.)
class Ramp
{
public:
    void reset (int steps, float value)
    {
        rampSteps = steps;
        current = target = value;
        stepsLeft = 0;
    }

    void setTarget (float newTarget)
    {
        if (std::equal_to<float>() (newTarget, target))
            return;

        target = newTarget;

        if (rampSteps <= 0)
        {
            current = target;
            return;
        }

        stepsLeft = rampSteps;
        step = (target - current) / (float) rampSteps;
    }

    float next()
    {
        if (stepsLeft > 0)
            current = --stepsLeft == 0 ? target : current + step;

        return current;
    }

    float value() const { return current; }

private:
    int rampSteps = 0, stepsLeft = 0;
    float current = 0.0f, target = 0.0f, step = 0.0f;
};

class WobbleModel
{
public:
    void prepare (double newSampleRate, const Settings& s)
    {
        sampleRate = newSampleRate;
        const int length = std::max ((int) std::ceil (0.05 * sampleRate), 64) + 4;
        delay[0].assign ((size_t) length, 0.0f);
        delay[1].assign ((size_t) length, 0.0f);
        writeIndex = 0;
        s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
        phase = 0.0;
        bpm = 120.0;
        delayTime = (float) (0.012 * sampleRate);

        const int steps = (int) std::floor (0.03 * sampleRate);
        depth.reset (steps, s.wobble);
        mix.reset (steps, s.mix);
        gain.reset (steps, toGain (s.gainDb));
        squish.reset (steps, s.squish);
        bounce.reset (steps, s.bounce);
    }

    // One chunk in place; right is null for a mono buffer.
    void process (float* left, float* right, int numSamples, const Settings& s, std::optional<double> hostTempo)
    {
        if (hostTempo.has_value() && *hostTempo > 0.0)
            bpm = *hostTempo;

        depth.setTarget (s.wobble);
        mix.setTarget (s.mix);
        gain.setTarget (toGain (s.gainDb));
        squish.setTarget (s.squish);
        bounce.setTarget (s.bounce);

        static const double cyclesPerBeat[] = { 0.25, 0.5, 1.0, 2.0, 4.0, 3.0, 6.0 };
        rateHz = s.rate < 7 ? std::clamp (bpm, 20.0, 400.0) / 60.0 * cyclesPerBeat[s.rate] : (double) s.freeRate;

        const auto length = (int) delay[0].size();
        const auto sr = (float) sampleRate;
        const auto d0 = (float) (0.012 * sampleRate);
        const auto d1 = (float) (0.0035 * sampleRate);
        const auto cutoffLimit = (float) std::min (0.45 * sampleRate, 18000.0);
        const float pi = 3.14159265358979f;

        for (int j = 0; j < numSamples; ++j)
        {
            const float dry[2] = { left[j], right != nullptr ? right[j] : left[j] };

            const float C = depth.next();
            const float E = squish.next();
            const float b = bounce.next();
            const float m = shape ((float) phase, b);
            const float H = m * C;

            const float fc = std::min (1264.9f * std::exp2 (2.66f * H), cutoffLimit);
            const float g = std::tan (pi * fc / sr);
            const float k = 1.0f / (0.707f + 6.0f * E);
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const float a2 = g * a1;
            const float a3 = g * a2;
            const float drive = 1.0f + 2.5f * E;

            for (int ch = 0; ch < 2; ++ch)
            {
                const float u = std::tanh (drive * dry[ch]) / std::sqrt (drive);
                const float e = u - s2[ch];
                const float band = a1 * s1[ch] + a2 * e;
                const float low = s2[ch] + a2 * s1[ch] + a3 * e;
                s1[ch] = 2.0f * band - s1[ch];
                s2[ch] = 2.0f * low - s2[ch];
                delay[ch][(size_t) writeIndex] = u + (low - u) * std::min (1.0f, 1.5f * C);
            }

            delayTime = delayTime + (d0 + d1 * H - delayTime) * 0.0015f;

            float position = (float) writeIndex - delayTime;
            if (position < 0.0f)
                position += (float) length;
            const int whole = (int) position;
            const float fraction = position - (float) whole;
            const int i0 = whole % length;
            const int i1 = (i0 + 1) % length;

            const float amp = 1.0f - 0.6f * C * (0.5f * m + 0.5f);
            const float balance[2] = { 1.0f - 0.45f * H, 1.0f + 0.45f * H };
            float wet[2];

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& line = delay[ch];
                const float d = line[(size_t) i0] + (line[(size_t) i1] - line[(size_t) i0]) * fraction;
                wet[ch] = d * amp * balance[ch];
            }

            phase += rateHz / sampleRate;
            if (phase >= 1.0)
                phase -= 1.0;
            writeIndex = (writeIndex + 1) % length;

            const float M = mix.next();
            const float G = gain.next();
            const float out[2] = { limit (G * (M * wet[0] + (1.0f - M) * dry[0])),
                                   limit (G * (M * wet[1] + (1.0f - M) * dry[1])) };

            if (right != nullptr)
            {
                left[j] = out[0];
                right[j] = out[1];
            }
            else
            {
                left[j] = (out[0] + out[1]) * 0.5f;
            }
        }

        lastShape = shape ((float) phase, bounce.value());
    }

    static float shape (float phase, float b)
    {
        const float w = 2.0f * phase - 1.0f;
        return (1.0f - b) * std::sin (2.0f * 3.14159265358979f * phase) + b * (1.0f - 2.0f * (w * w) * (w * w));
    }

    static float limit (float v)
    {
        if (std::abs (v) <= 0.9f)
            return v;
        return (v < 0.0f ? -1.0f : 1.0f) * (0.9f + 0.6f * std::tanh ((std::abs (v) - 0.9f) / 0.6f));
    }

    static float toGain (float db) { return std::pow (10.0f, db / 20.0f); }

    double rateHz = 0.0;    // of the last chunk
    float lastShape = 0.0f; // LFO shape at the phase reached after the last chunk

private:
    double sampleRate = 44100.0, phase = 0.0, bpm = 120.0;
    std::vector<float> delay[2];
    int writeIndex = 0;
    float delayTime = 0.0f;
    float s1[2] {}, s2[2] {};
    Ramp depth, mix, gain, squish, bounce;
};
} // namespace brumo::reference
