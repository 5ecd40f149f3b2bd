#pragma once

// What the benchmarks that host built bundles share: the bundles named on
// the command line (--bundle=NAME=PATH/Brumo.vst3, this build's when none),
// each loaded through the framework's VST3 hosting, with the LV2 bundle built
// beside it (PATH/Brumo.lv2 or PATH/../LV2/Brumo.lv2) through its LV2
// hosting, and a main that gives the run a private HOME and the framework's
// message thread.

#include "HostedPlugin.h"

#include <functional>
#include <string>
#include <vector>

namespace brumo::bench
{
struct Bundle
{
    std::string name;
    juce::File path;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioPluginInstance> lv2Plugin; // null when there is no LV2 bundle beside

    // Brumo.lv2 beside Brumo.vst3, or in the LV2 folder beside its VST3 folder,
    // as in a build's artefacts.
    juce::File lv2Path() const
    {
        const auto beside = path.getSiblingFile ("Brumo.lv2");
        return beside.isDirectory() ? beside : path.getParentDirectory().getSiblingFile ("LV2").getChildFile ("Brumo.lv2");
    }
};

// Runs the benchmarks that registerBenchmarks registers for the bundles
// named in argv (whose other arguments go to Google Benchmark), then summary.
// extraArgument sees each argument first and takes it by returning true.
int runHostBenchmarks (int argc,
                       char** argv,
                       std::vector<Bundle>& bundles,
                       const std::function<bool (const juce::String&)>& extraArgument,
                       const std::function<void (Bundle&)>& registerBenchmarks,
                       const std::function<void()>& summary);
} // namespace brumo::bench
