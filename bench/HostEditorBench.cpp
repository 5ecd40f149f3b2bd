// What the open editor costs as a host pays it: built bundles loaded through
// the framework's VST3 hosting, no audio running, and the process's CPU time
// (all threads, user and system) over a fixed time with the plug-in loaded
// and no window, with the host's window open and empty, and with the editor
// shown in it. The host's own loop, the plug-in's timers, painting and the
// transfer to the X server are all in it; the X server's own work is not.
// Run by hand, under Xvfb, pinned to one core:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 3 build/bench/BrumoHostEditorBench
//       [--bundle=NAME=PATH/Brumo.vst3 ...] [--seconds=10] [--scale=2]
//       --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
//
// Without --bundle it measures the bundle of this build. With several, each
// is measured in the same run, and the summary gives each one's open editor
// (editor minus no window), what it adds to the empty window, and its ratio
// to the first bundle's. --scale asks the editor for that display scale, as
// a host on a high-density display does (the screen must hold the larger
// window: xvfb-run's own is 640 x 480).

#include "HostBenchSupport.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace
{
using brumo::bench::Bundle;

std::vector<Bundle> bundles;
double measuredSeconds = 10.0;
float displayScale = 1.0f;

// What the host shows while it is measured.
enum class Window
{
    none,
    empty, // the host's window at the editor's size, with nothing in it
    editor
};

// Core percent of every repetition, by bundle and by window.
std::map<std::string, std::map<Window, std::vector<double>>> results;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// The host's window, with the plug-in's editor embedded in it or empty.
struct EditorWindow
{
    EditorWindow (juce::AudioPluginInstance& plugin, bool withEditor)
        : editor (withEditor ? plugin.createEditorIfNeeded() : nullptr)
    {
        window.setBounds (40, 40, juce::roundToInt (500.0f * displayScale), juce::roundToInt (420.0f * displayScale));

        if (editor != nullptr)
        {
            if (! juce::exactlyEqual (displayScale, 1.0f))
                editor->setScaleFactor (displayScale);

            window.setSize (editor->getWidth(), editor->getHeight());
            std::fprintf (stderr, "the host's window: %d x %d\n", window.getWidth(), window.getHeight());
            window.addAndMakeVisible (*editor);
        }

        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        if (editor != nullptr)
            window.removeChildComponent (editor.get());

        editor.reset();
        window.removeFromDesktop();
    }

    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

void idleHost (benchmark::State& state, Bundle& bundle, Window shown)
{
    std::unique_ptr<EditorWindow> window;

    if (shown != Window::none)
        window = std::make_unique<EditorWindow> (*bundle.plugin, shown == Window::editor);

    // Let the window open, map and paint whole, and the knob's drawn value
    // settle on the parameter's (about 70 ticks), before timing: the idle
    // editor is what is measured.
    brumo::host::pumpMessages (3000);

    for (auto _ : state)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        brumo::host::pumpMessages ((int) (measuredSeconds * 1000.0));
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const auto share = (processCpuSeconds() - cpuBefore) / wall.count() * 100.0;

        state.SetIterationTime (wall.count());
        state.counters["corePercent"] = share;
        results[bundle.name][shown].push_back (share);
    }

    window.reset();
    brumo::host::pumpMessages (200);
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;

    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void printSummary()
{
    std::printf ("\nMedian share of one core (%%), %.0f s each, display scale %.2g:\n", measuredSeconds, (double) displayScale);
    std::printf ("%-16s %10s %10s %10s %12s %14s %10s\n", "bundle", "no window", "empty", "editor", "open editor", "over empty", "vs first");
    double firstOpen = 0.0;

    for (const auto& bundle : bundles)
    {
        auto& r = results[bundle.name];
        const auto without = median (r[Window::none]);
        const auto empty = median (r[Window::empty]);
        const auto with = median (r[Window::editor]);
        const auto open = with - without;

        if (&bundle == &bundles.front())
            firstOpen = open;

        std::printf ("%-16s %10.2f %10.2f %10.2f %12.2f %14.2f %10.2f\n", bundle.name.c_str(), without, empty, with, open, with - empty, firstOpen > 0.0 ? open / firstOpen : 0.0);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto ownArgument = [] (const juce::String& arg) {
        const auto value = arg.fromFirstOccurrenceOf ("=", false, false);

        if (arg.startsWith ("--seconds="))
            measuredSeconds = value.getDoubleValue();
        else if (arg.startsWith ("--scale="))
            displayScale = value.getFloatValue();
        else
            return false;

        return true;
    };

    const auto registerBundle = [] (Bundle& bundle) {
        for (const auto& [shown, label] : { std::pair { Window::none, "/noWindow" }, std::pair { Window::empty, "/emptyWindow" }, std::pair { Window::editor, "/editor" } })
            benchmark::RegisterBenchmark ((bundle.name + label).c_str(),
                                          [&bundle, shown = shown] (benchmark::State& state) { idleHost (state, bundle, shown); })
                ->Iterations (1)
                ->UseManualTime()
                ->Unit (benchmark::kSecond);
    };

    return brumo::bench::runHostBenchmarks (argc, argv, bundles, ownArgument, registerBundle, printSummary);
}
