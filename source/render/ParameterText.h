#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

// A parameter setting as a person types it: the parameter's id and a value
// in its own units as a host's text shows it ("gain=-3", "rate=1/16T").
namespace ParameterText
{
// The table entry with this id (also without regard to case), or null.
const ParameterTable::Entry* findEntry (const juce::String& id);

// The ids, for a message about an unknown one.
juce::String listOfIds();

struct Setting
{
    ParameterTable::Index index = ParameterTable::count;
    float plainValue = 0.0f; // a choice's as its index
};

// Reads "ID=VALUE". A number may carry its unit ("-3 dB") and must lie in
// the parameter's range; a choice must be one of its names. On failure,
// error says what is wrong, with the range or the choices.
std::optional<Setting> parse (const juce::String& assignment, juce::String& error);
} // namespace ParameterText
