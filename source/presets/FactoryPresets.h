#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The factory presets as values, for whatever applies them without the
// files an editor installs (the command-line renderer).
namespace FactoryPresets
{
// Plain values in the table's order, a choice's as its index.
using Values = std::array<float, ParameterTable::count>;

// The values of the factory preset of exactly this name, if there is one.
std::optional<Values> valuesOf (const juce::String& name);
} // namespace FactoryPresets
