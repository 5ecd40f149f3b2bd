#include "look/BrumoBlobKnob.h"
#include "look/BrumoLookAndFeel.h"
#include "look/InitSlider.h"
#include "look/PresetPill.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The cost of one frame of each widget, painted with the software renderer
// into an image as the editor's 30 Hz repaint would. Run a Release build:
//     build/bench/BrumoLookBench
namespace
{
juce::Image frameFor (const juce::Component& component)
{
    return juce::Image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
}

// One blob frame, with the phase moving on as the editor's timer moves it
// (0.06 to 0.8 radians a tick) and the modulator swinging. The argument is
// the shown value in percent.
void blobKnobFrame (benchmark::State& state)
{
    BrumoBlobKnob knob;
    knob.setBounds (0, 0, 280, 280);
    knob.displayValue = (float) state.range (0) / 100.0f;

    auto image = frameFor (knob);
    juce::Graphics g (image);
    constexpr float phaseStep = 0.37f; // radians per frame
    knob.paint (g);                    // the caption's first layout is a one-off

    for (auto _ : state)
    {
        knob.phase += phaseStep;
        knob.modulation = std::sin (1.7f * knob.phase);
        knob.paint (g);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}

// One blob frame as the editor has it composed: the knob in a window over a
// backdrop, at half value, with the phase moving on as in blobKnobFrame and
// the modulator held (the argument 0, the idle ripple) or swinging (1). Beside
// blobKnobFrame/50, which draws the same layers afresh.
void blobKnobComposedFrame (benchmark::State& state)
{
    juce::Component window;
    window.setBounds (0, 0, 500, 420);
    BrumoBlobKnob knob;
    knob.setBounds (30, 66, 280, 280);
    window.addAndMakeVisible (knob);

    juce::Image background (juce::Image::RGB, 500, 420, false, juce::SoftwareImageType());
    {
        juce::Graphics bg (background);
        bg.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFC9E3), 0.0f, 0.0f, juce::Colour (0xFFBDF5E2), 0.0f, 420.0f, false));
        bg.fillAll();
    }

    knob.setBackdrop ([&] (juce::Graphics& g) { g.drawImageAt (background, -knob.getX(), -knob.getY()); });
    knob.displayValue = 0.5f;
    knob.modulation = 0.5f;
    const auto modulatorSwings = state.range (0) != 0;

    auto image = frameFor (knob);
    juce::Graphics g (image);
    constexpr float phaseStep = 0.37f; // radians per frame
    knob.paint (g);                    // the first frame is composed whole

    for (auto _ : state)
    {
        knob.phase += phaseStep;

        if (modulatorSwings)
            knob.modulation = std::sin (1.7f * knob.phase);

        knob.repaintChangedArea();
        knob.paint (g);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}

// One small knob frame at the editor's two sizes, the value sweeping.
void smallKnobFrame (benchmark::State& state)
{
    BrumoLookAndFeel lookAndFeel;
    InitSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, (int) state.range (0), (int) state.range (0));

    auto image = frameFor (knob);
    juce::Graphics g (image);
    double value = 0.0;
    knob.paint (g);

    for (auto _ : state)
    {
        value = std::fmod (value + 0.013, 1.0);
        knob.setValue (value, juce::dontSendNotification);
        knob.paint (g);
        benchmark::ClobberMemory();
    }

    knob.setLookAndFeel (nullptr);
    state.SetItemsProcessed (state.iterations());
}

void presetPillFrame (benchmark::State& state)
{
    PresetPill pill;
    pill.setBounds (0, 0, 126, 17);
    pill.presetName = "Deep Wub";

    auto image = frameFor (pill);
    juce::Graphics g (image);
    pill.paint (g);

    for (auto _ : state)
    {
        pill.presetUnchanged = ! pill.presetUnchanged;
        pill.paint (g);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}
} // namespace

BENCHMARK (blobKnobFrame)->Arg (0)->Arg (50)->Arg (100)->Unit (benchmark::kMicrosecond);
BENCHMARK (blobKnobComposedFrame)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (smallKnobFrame)->Arg (90)->Arg (56)->Unit (benchmark::kMicrosecond);
BENCHMARK (presetPillFrame)->Unit (benchmark::kMicrosecond);
