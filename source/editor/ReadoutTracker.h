#pragma once

#include "editor/ControlRules.h"
#include "look/KnobSlider.h"
#include "look/ValueReadout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Shows the read-out of the control the user works: while a knob is hovered,
// dragged, or stepped by the wheel or a key, and while the rate box is
// hovered; it goes a short while after the last of these ends. The value is
// the parameter's own, as the host has it. Message thread only; tick() comes
// from the editor's timer.
class ReadoutTracker : private juce::MouseListener
{
public:
    // The read-out becomes a child of the window, above everything else;
    // keepClear is where it must not go (besides the control itself).
    ReadoutTracker (juce::Component& window, juce::AudioProcessorValueTreeState& parameters);
    ~ReadoutTracker() override;

    void watch (KnobSlider& knob, const juce::String& paramID);
    void watch (juce::ComboBox& box, const juce::String& paramID);
    void keepClearOf (juce::Component& c) { keepClear.add (&c); }

    void tick();

    // About 0.8 s of the editor's 30 Hz ticks.
    static constexpr int hideDelayTicks = 25;

    const ValueReadout& getReadout() const noexcept { return readout; }

private:
    struct Watched
    {
        juce::Component* control;
        const ControlRules::Control* rules;
        juce::RangedAudioParameter* parameter;
        bool takesSteps; // a knob, which the wheel and the keys step
    };

    const Watched* find (const juce::Component* c) const;
    void add (juce::Component& c, const juce::String& paramID, bool takesSteps);
    void show (const Watched& w);
    void hideLater();
    void hide();
    void refresh();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::Component& window;
    juce::AudioProcessorValueTreeState& parameters;
    ValueReadout readout;
    std::vector<Watched> watched;
    juce::Array<juce::Component*> keepClear;

    const juce::Component* shown = nullptr;
    bool hovering = false, pressing = false;
    int ticksLeft = 0; // until the read-out goes; 0 while it stays

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadoutTracker)
};
