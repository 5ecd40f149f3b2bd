// What the open editor costs: one timer tick with the knob's repaint drawn by
// the software renderer, as an idle editor pays 30 times a second, and a full
// paint of the window. Run the Release build:
//   build/bench/BrumoEditorBench
// (xvfb-run -a in front when no display is set).

#include "editor/BrumoAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
constexpr double timerRateHz = 30.0;

juce::Image softwareImage (juce::Component& c)
{
    return juce::Image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
}

struct EditorUnderTest
{
    EditorUnderTest()
    {
        processor.displayRateHz = 4.0f;
        processor.displayLfoValue = 0.5f;
    }

    BrumoAudioProcessor processor;
    BrumoAudioProcessorEditor editor { processor };
    BrumoBlobKnob& knob = *[this] {
        for (auto* child : editor.getChildren())
            if (auto* k = dynamic_cast<BrumoBlobKnob*> (child))
                return k;

        std::abort();
    }();
};

// One tick after another with the published LFO moving, as while audio runs;
// wholeWindow paints what a window redraws (the knob's rectangle of the whole
// editor, background included, since the knob is not opaque), otherwise the
// knob alone.
void timerTicks (benchmark::State& state, bool wholeWindow)
{
    EditorUnderTest e;
    juce::Component& painted = wholeWindow ? static_cast<juce::Component&> (e.editor) : e.knob;
    auto image = softwareImage (painted);
    float lfo = 0.0f;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        lfo = lfo > 0.9f ? -1.0f : lfo + 0.1f;
        e.processor.displayLfoValue = lfo;
        e.editor.timerCallback();

        juce::Graphics g (image);
        if (wholeWindow)
            g.reduceClipRegion (e.knob.getBounds());
        painted.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    // Share of one core that ticking at 30 Hz takes, in percent.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["corePercentAt30Hz"] = elapsed.count() / (double) state.iterations() * timerRateHz * 100.0;
}

void BM_TimerTickWithKnobRepaint (benchmark::State& state) { timerTicks (state, false); }
void BM_TimerTickAsTheWindowRepaints (benchmark::State& state) { timerTicks (state, true); }

void BM_TimerTickOnly (benchmark::State& state)
{
    EditorUnderTest e;

    for (auto _ : state)
    {
        e.editor.timerCallback();
        benchmark::DoNotOptimize (e.knob.displayValue);
    }
}

void BM_FullEditorPaint (benchmark::State& state)
{
    EditorUnderTest e;
    auto image = softwareImage (e.editor);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        e.editor.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

BENCHMARK (BM_TimerTickWithKnobRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimerTickAsTheWindowRepaints)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimerTickOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FullEditorPaint)->Unit (benchmark::kMicrosecond);
} // namespace
