#pragma once

#include "ParameterGuard.h"
#include "ParameterTable.h"

// The parameters as the audio thread reads them: typed, and made together
// with the layout the value tree takes, so that nothing is looked up by
// name. The members stand in the table's order, which is the order they are
// made and so the host's.
struct ParameterReferences
{
    explicit ParameterReferences (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    GuardedFloatParameter& wobble;
    GuardedChoiceParameter& rate;
    GuardedFloatParameter& freeRate;
    GuardedFloatParameter& bounce;
    GuardedFloatParameter& squish;
    GuardedFloatParameter& mix;
    GuardedFloatParameter& gain;

    JUCE_DECLARE_NON_COPYABLE (ParameterReferences)
};
