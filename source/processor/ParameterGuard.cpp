#include "ParameterGuard.h"

#include <cmath>

namespace ParameterGuard
{
std::optional<float> normalisedValue (float proposed) noexcept
{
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
