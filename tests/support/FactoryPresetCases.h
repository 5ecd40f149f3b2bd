#pragma once

// The six factory presets as the preset bar lists them, with each one's
// values in the plug-in's units (a choice as its index), written out here
// for the tests that load them through a host, so that a preset that carries
// the wrong state is caught whatever wrote it. Free of any framework: the
// LV2 host tests, which link no JUCE, share it with the VST3 ones.

#include <map>
#include <string>
#include <vector>

namespace brumo::test
{
struct FactoryPresetCase
{
    std::string name;
    std::map<std::string, double> values; // by parameter ID
};

inline const std::vector<FactoryPresetCase>& factoryPresetCases()
{
    static const std::vector<FactoryPresetCase> cases {
        { "Init", { { "wobble", 0.6 }, { "rate", 3 }, { "freeRate", 2.0 }, { "bounce", 0.35 }, { "squish", 0.4 }, { "mix", 1.0 }, { "gain", 0.0 } } },
        { "Chuckle", { { "wobble", 1.0 }, { "rate", 5 }, { "freeRate", 3.65 }, { "bounce", 0.286 }, { "squish", 0.1651 }, { "mix", 1.0 }, { "gain", 0.0 } } },
        { "Jiggle", { { "wobble", 0.55 }, { "rate", 4 }, { "freeRate", 2.0 }, { "bounce", 0.0 }, { "squish", 0.9 }, { "mix", 1.0 }, { "gain", 0.0 } } },
        { "Slump", { { "wobble", 0.9 }, { "rate", 1 }, { "freeRate", 2.0 }, { "bounce", 0.7 }, { "squish", 0.25 }, { "mix", 1.0 }, { "gain", 0.0 } } },
        { "Stepper", { { "wobble", 1.0 }, { "rate", 7 }, { "freeRate", 2.33 }, { "bounce", 1.0 }, { "squish", 0.7684 }, { "mix", 1.0 }, { "gain", 0.0 } } },
        { "Wiggle", { { "wobble", 0.8 }, { "rate", 6 }, { "freeRate", 2.0 }, { "bounce", 0.15 }, { "squish", 0.35 }, { "mix", 1.0 }, { "gain", 0.0 } } },
    };

    return cases;
}

// Values are stored as the parameters snap them, to steps of 0.0001 or coarser.
inline constexpr double factoryValueTolerance = 1.0e-4;
} // namespace brumo::test
