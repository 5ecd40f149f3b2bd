#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small bubble that shows a control's name and value beside it while the
// user works it. It takes no mouse clicks and reads no colour ids.
class ValueReadout : public juce::Component
{
public:
    ValueReadout();

    // Sets the texts and sizes the bubble to fit them; repaints when they change.
    void setTexts (const juce::String& name, const juce::String& value);

    const juce::String& getName() const noexcept { return nameText; }
    const juce::String& getValueText() const noexcept { return valueText; }

    // The size of a bubble that holds these texts, in pixels.
    static juce::Rectangle<int> sizeFor (const juce::String& name, const juce::String& value);

    void paint (juce::Graphics& g) override;

private:
    juce::String nameText, valueText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueReadout)
};
