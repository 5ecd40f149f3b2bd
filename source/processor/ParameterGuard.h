#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The one rule for a value that reaches a parameter, from wherever it comes:
// a host's normalised value or automation, a saved state, a preset file, a
// controller or our own setters. NaN says nothing, so the parameter keeps the
// value it has; anything else is limited to the parameter's range, the
// infinities to its nearer end. Every parameter of the layout is one of the
// two classes below, which apply it at the one place every path goes
// through: setValue.
namespace ParameterGuard
{
// The normalised value a parameter takes, or none when it keeps its own.
std::optional<float> normalisedValue (float proposed) noexcept;

// The same for a plain value in the parameter's own units.
std::optional<float> normalisedValue (const juce::RangedAudioParameter& parameter, float plainValue) noexcept;

// A range that converts as the given one does and snaps a NaN to itself.
juce::NormalisableRange<float> keepingNaN (const juce::NormalisableRange<float>& range);
} // namespace ParameterGuard

class GuardedFloatParameter final : public juce::AudioParameterFloat
{
public:
    using AudioParameterFloat::AudioParameterFloat;

    void setValue (float newValue) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuardedFloatParameter)
};

class GuardedChoiceParameter final : public juce::AudioParameterChoice
{
public:
    using AudioParameterChoice::AudioParameterChoice;

    void setValue (float newValue) override;

    // The framework's choice range, but for a NaN, which it snaps to the first
    // choice before any setValue could see it (the LV2 wrapper converts a
    // patch:Set's plain value so): here it stays NaN, and so keeps the value.
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range = ParameterGuard::keepingNaN (AudioParameterChoice::getNormalisableRange());

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuardedChoiceParameter)
};
