// What the open editor costs: one timer tick with the repaint it causes,
// drawn with the software renderer, as an idle editor pays 30 times a
// second, and a full paint of the window. Run the Release build, pinned to
// one core:
//   xvfb-run -a taskset -c 3 build/bench/BrumoEditorBench
//
// The "AsTheHostRepaints" benchmarks paint what a host's window repaints on
// Linux: the region the tick asked for, gathered as the window's peer
// gathers it, cleared and painted through the window's whole tree (a
// wrapper filling black, as the VST3 wrapper's own component does, the
// editor, and every control the region touches). The transfer to the X
// server is left out; the host-level benchmark has it. "PreviousScheme" is
// the same with the knob drawn straight from its rules and repainted whole
// on every tick, as the editor did before: the yardstick of the same run.

#include "SimulatedHostWindow.h"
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

template <typename Type>
Type& onlyChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* c = dynamic_cast<Type*> (child))
            return *c;

    std::abort();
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
    BrumoBlobKnob& knob = onlyChild<BrumoBlobKnob> (editor);
};

// One tick after another, as while the editor is open: with the published
// LFO moving (as while audio runs) or standing still (idle, no audio).
void advance (EditorUnderTest& e, bool audioRunning, float& lfo)
{
    if (audioRunning)
    {
        lfo = lfo > 0.9f ? -1.0f : lfo + 0.1f;
        e.processor.displayLfoValue = lfo;
    }

    e.editor.timerCallback();
}

void reportCoreShare (benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    // Share of one core that ticking at 30 Hz takes, in percent.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["corePercentAt30Hz"] = elapsed.count() / (double) state.iterations() * timerRateHz * 100.0;
}

// Arguments: display scale (1 or 2), audio running (0 or 1), previous scheme (0 or 1).
void BM_TickAsTheHostRepaints (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto audioRunning = state.range (1) != 0;
    const auto previousScheme = state.range (2) != 0;

    EditorUnderTest e;
    std::unique_ptr<brumo::test::PreviousSchemeKnob> previous;

    if (previousScheme)
        previous = std::make_unique<brumo::test::PreviousSchemeKnob> (e.knob);

    brumo::test::SimulatedHostWindow window (e.editor);
    auto screen = window.createScreen (scale);
    float lfo = 0.0f;

    const auto tick = [&] {
        advance (e, audioRunning, lfo);

        if (previous != nullptr)
            previous->repaint();

        return window.paintGatheredRegion (screen, scale);
    };

    // Warm up: the first paints build the caches and lay the caption out.
    window.askForWholeRepaint();
    window.paintGatheredRegion (screen, scale);

    for (int i = 0; i < 30; ++i)
        tick();

    double pixels = 0.0;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        pixels += tick();
        benchmark::ClobberMemory();
    }

    reportCoreShare (state, start);
    state.counters["pixelsPerTick"] = pixels / (double) state.iterations();
}

// One tick with the LFO moving; wholeWindow paints the knob's rectangle of
// the whole editor (background included, since the knob is not opaque),
// otherwise the knob alone. The figures the editor has been judged by.
void timerTicks (benchmark::State& state, bool wholeWindow)
{
    EditorUnderTest e;
    juce::Component& painted = wholeWindow ? static_cast<juce::Component&> (e.editor) : e.knob;
    auto image = softwareImage (painted);
    float lfo = 0.0f;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        advance (e, true, lfo);

        juce::Graphics g (image);
        if (wholeWindow)
            g.reduceClipRegion (e.knob.getBounds());
        painted.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    reportCoreShare (state, start);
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

BENCHMARK (BM_TickAsTheHostRepaints)
    ->ArgNames ({ "scale", "audio", "previous" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimerTickWithKnobRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimerTickAsTheWindowRepaints)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimerTickOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FullEditorPaint)->Unit (benchmark::kMicrosecond);
} // namespace
