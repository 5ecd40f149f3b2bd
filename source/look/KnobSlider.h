#pragma once

#include "look/FocusRing.h"
#include "look/KnobInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the editor's knobs share beyond the framework's slider: a right-click
// or ctrl-click goes to a callback, shift-drag adjusts finely, the wheel and
// the keyboard move in steps (finely with shift), a focus ring shows while
// the keyboard is in use, and a screen reader hears the value as the host
// shows it. Every change a key, a wheel notch or an accessibility client
// makes is one host gesture, as a drag is. Message thread only.
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();

    std::function<void()> onPopupMenuClick; // right-click or ctrl-click
    std::function<void()> onStep;           // after a key or the wheel moved the knob

    brumo::look::KnobSteps steps;

    // Moves to a value as one host gesture; nothing when it is already there.
    void setValueAsGesture (double newValue);

    // The value a number of steps of this size (a proportion of the travel)
    // away from the present one.
    double valueSteppedBy (double travelStep, int numSteps) const;

    bool isFocusRingVisible() const noexcept { return focusRing.isVisible(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paintOverChildren (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    // A circle between the small knob's body and its bounds.
    virtual juce::Path createFocusRingPath() const;

private:
    brumo::look::FocusRing focusRing;
    juce::Point<float> lastPointer, dragPosition; // during a drag, local pixels
    float wheelCarry = 0.0f;                      // a smooth wheel's delta short of a notch
    bool pressReachedSlider = false;              // the last press started the slider's own drag

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};
