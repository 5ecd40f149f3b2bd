/*
 * Runs a set of benchmarks against built plug-in bundles hosted in this process. The command line
 * is split into bundles, the caller's own options and what is left for the benchmark library. HOME
 * is then redirected before any plug-in loads, each bundle is loaded and handed to the caller to
 * register, and the summary follows the run. A VST3 that fails to load skips both run and summary
 * and gives exit code 1.
 */
#include "HostBenchSupport.h"
#include "TolerantXErrors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace brumo::bench
{
// Null when the path holds no plug-in of this format or creating the instance fails; the error
// text is dropped.
static std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat&& format, const juce::File& path)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path.getFullPathName());

    if (found.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*found.getFirst(), 48000.0, 256, error);
}

int runHostBenchmarks (int argc,
                       char** argv,
                       std::vector<Bundle>& bundles,
                       const std::function<bool (const juce::String&)>& extraArgument,
                       const std::function<void (Bundle&)>& registerBenchmarks,
                       const std::function<void()>& summary)
{
    std::vector<char*> benchmarkArgs { argv[0] };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg.startsWith ("--bundle="))
        {
            const auto nameAndPath = arg.fromFirstOccurrenceOf ("=", false, false);
            // Splits at the next equals sign: "--bundle=old=/tmp/Brumo.vst3" gives the name "old"
            // and the path "/tmp/Brumo.vst3".
            bundles.push_back ({ nameAndPath.upToFirstOccurrenceOf ("=", false, false).toStdString(), juce::File (nameAndPath.fromFirstOccurrenceOf ("=", false, false)), {} });
        }
        else if (! extraArgument (arg))
        {
            benchmarkArgs.push_back (argv[i]);
        }
    }

    if (bundles.empty())
        bundles.push_back ({ "this build", brumo::host::bundle(), {} });

    // The plug-in writes its factory presets into ~/.config: a private HOME.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brumo-host-bench-" + juce::Uuid().toString());
    home.getChildFile (".config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;

        // The vector must not grow from here on, as registered benchmarks may keep references to
        // its elements.
        for (auto& bundle : bundles)
        {
            bundle.plugin = load (juce::VST3PluginFormat(), bundle.path);

            // The LV2 is optional: without it the pointer stays null, and only a missing VST3 ends
            // the run.
            if (bundle.lv2Path().isDirectory())
                bundle.lv2Plugin = load (juce::LV2PluginFormat(), bundle.lv2Path());

            if (bundle.plugin == nullptr)
            {
                std::fprintf (stderr, "cannot load %s\n", bundle.path.getFullPathName().toRawUTF8());
                result = 1;
                break;
            }

            registerBenchmarks (bundle);
        }

        if (result == 0)
        {
            brumo::test::installTolerantXErrorHandler();

            auto count = (int) benchmarkArgs.size();
            benchmark::Initialize (&count, benchmarkArgs.data());
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            summary();
        }

        // The caller's vector outlives this scope, so the instances are released here, while JUCE
        // is still initialised.
        for (auto& bundle : bundles)
        {
            bundle.plugin.reset();
            bundle.lv2Plugin.reset();
        }

        brumo::host::pumpMessages (100);
    }

    home.deleteRecursively();
    return result;
}
} // namespace brumo::bench
