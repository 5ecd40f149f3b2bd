#pragma once

#include "editor/HoverTooltips.h"
#include "editor/InitMenus.h"
#include "editor/PresetBar.h"
#include "editor/ProcessorPresetStore.h"
#include "editor/ReadoutTracker.h"
#include "look/BrumoBlobKnob.h"
#include "look/BrumoLookAndFeel.h"
#include "look/InitComboBox.h"
#include "look/InitSlider.h"
#include "processor/BrumoAudioProcessor.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in's fixed 500 x 420 window: the painted background and header, the
// controls bound to the parameters with their INIT menus and double-click
// values, the 30 Hz animation of the blob knob, and the preset bar.
// Message thread only.
class BrumoAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit BrumoAudioProcessorEditor (BrumoAudioProcessor& p);
    ~BrumoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Tab while the window itself has the focus starts the round through the
    // controls at the first one (at the last with shift).
    bool keyPressed (const juce::KeyPress& key) override;

    // Spring the knob towards its value, advance the ripple and keep the pill
    // in step with the current preset.
    void timerCallback() override;

    // One short coloured stroke of the background.
    struct Sprinkle
    {
        float x = 0.0f;      // pixels from the left edge
        float y = 0.0f;      // pixels from the top edge
        float angle = 0.0f;  // radians, 0 .. pi
        float length = 0.0f; // pixels
        juce::Colour colour;
    };

    const std::vector<Sprinkle>& getSprinkles() const noexcept { return sprinkles; }
    const ReadoutTracker& getReadouts() const noexcept { return readouts; }
    float getSpringPosition() const noexcept { return springPosition; } // unclamped

private:
    void attachSmallKnob (InitSlider& knob, juce::Label& caption, ParameterTable::Index parameter);
    void connectInitMenus();
    void describeControls();

    // Each knob's double-click (and alt-click) value: its parameter's value
    // in the current preset.
    void updateDoubleClickValues();

    // The six knobs with their parameters, in the order the parameters are walked.
    std::array<std::pair<KnobSlider*, const char*>, 6> knobsWithParameters() noexcept;
    void makeSprinkles();
    void paintBackground (juce::Graphics& g) const;

    //==============================================================================
    BrumoAudioProcessor& audioProcessor;

    BrumoLookAndFeel lookAndFeel;

    // A child of the window while the pointer is over it.
    HoverTooltips tooltips { *this, 900 };

    // After the look-and-feel, so that their menus and dialogs close before
    // it goes.
    InitMenus initMenus { audioProcessor };
    ProcessorPresetStore presetStore { audioProcessor };
    PresetBar presetBar { presetStore };

    BrumoBlobKnob wobbleKnob;

    InitComboBox rateBox;
    juce::Label rateLabel;

    InitSlider freeRateKnob, bounceKnob, squishKnob, mixKnob, gainKnob;
    juce::Label freeRateLabel, bounceLabel, squishLabel, mixLabel, gainLabel;

    // Declared after the controls they bind, so they are destroyed first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> rateAttachment;

    // Listens to the controls, so it goes before them.
    ReadoutTracker readouts { *this, audioProcessor.apvts };

    std::vector<Sprinkle> sprinkles;

    float springPosition = 0.0f; // proportion of the knob's travel, may overshoot
    float springVelocity = 0.0f; // per tick
    float animationPhase = 0.0f; // radians

    // The background drawn once at the window's size in physical pixels.
    juce::Image backgroundCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoAudioProcessorEditor)
};
