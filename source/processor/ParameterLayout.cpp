#include "BrumoAudioProcessor.h"
#include "ParameterGuard.h"

namespace
{
constexpr int parameterVersion = 1;

std::unique_ptr<GuardedFloatParameter> makeFloat (const char* id, const char* name, float min, float max, float interval, float skew, float defaultValue)
{
    return std::make_unique<GuardedFloatParameter> (juce::ParameterID { id, parameterVersion },
                                                    name,
                                                    juce::NormalisableRange<float> (min, max, interval, skew),
                                                    defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout BrumoAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat ("wobble", "Wobble", 0.0f, 1.0f, 0.0001f, 1.0f, 0.6f));
    layout.add (std::make_unique<GuardedChoiceParameter> (
        juce::ParameterID { "rate", parameterVersion },
        "Rate",
        juce::StringArray { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" },
        3));
    layout.add (makeFloat ("freeRate", "Free Rate", 0.1f, 12.0f, 0.01f, 0.5f, 2.0f));
    layout.add (makeFloat ("bounce", "Bounce", 0.0f, 1.0f, 0.0001f, 1.0f, 0.35f));
    layout.add (makeFloat ("squish", "Squish", 0.0f, 1.0f, 0.0001f, 1.0f, 0.4f));
    layout.add (makeFloat ("mix", "Mix", 0.0f, 1.0f, 0.0001f, 1.0f, 1.0f));
    layout.add (makeFloat ("gain", "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f));

    return layout;
}

const juce::StringArray& BrumoAudioProcessor::getParameterIDs()
{
    static const juce::StringArray ids { "wobble", "rate", "freeRate", "bounce", "squish", "mix", "gain" };
    return ids;
}
