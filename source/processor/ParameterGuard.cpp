/*
 * Screens values on their way into a parameter. Plain values are converted and passed to the
 * normalised overload, which both setValue overrides call too, so the limits stand in one place;
 * an empty result means the base setValue is skipped.
 */
#include "ParameterGuard.h"

#include <cmath>
#include <memory>

namespace ParameterGuard
{
std::optional<float> normalisedValue (float proposed) noexcept
{
    // Tested before the limiting: NaN compares false with both ends, so jlimit would hand it back
    // unchanged.
    if (std::isnan (proposed))
        return std::nullopt;

    return juce::jlimit (0.0f, 1.0f, proposed);
}

std::optional<float> normalisedValue (const juce::RangedAudioParameter& parameter, float plainValue) noexcept
{
    if (std::isnan (plainValue))
        return std::nullopt;

    // convertTo0to1 limits a value beyond the range, infinities included.
    return normalisedValue (parameter.convertTo0to1 (plainValue));
}

juce::NormalisableRange<float> keepingNaN (const juce::NormalisableRange<float>& range)
{
    // The lambdas share ownership of this copy, so the result may outlive the range passed in.
    const auto inner = std::make_shared<const juce::NormalisableRange<float>> (range);
    juce::NormalisableRange<float> result { range.start,
                                            range.end,
                                            [inner] (float, float, float v) { return inner->convertFrom0to1 (v); },
                                            [inner] (float, float, float v) { return inner->convertTo0to1 (v); },
                                            [inner] (float, float, float v) { return std::isnan (v) ? v : inner->snapToLegalValue (v); } };
    // The constructor taking functions leaves step and skew at their defaults, which code reading
    // these fields would otherwise see.
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}
} // namespace ParameterGuard

void GuardedFloatParameter::setValue (float newValue)
{
    if (const auto accepted = ParameterGuard::normalisedValue (newValue))
        AudioParameterFloat::setValue (*accepted);
}

void GuardedChoiceParameter::setValue (float newValue)
{
    if (const auto accepted = ParameterGuard::normalisedValue (newValue))
        AudioParameterChoice::setValue (*accepted);
}
