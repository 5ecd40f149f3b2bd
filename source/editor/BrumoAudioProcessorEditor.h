#pragma once

#include "editor/HoverTooltips.h"
#include "editor/ReadoutTracker.h"
#include "look/BrumoBlobKnob.h"
#include "look/BrumoLookAndFeel.h"
#include "look/InitComboBox.h"
#include "look/InitSlider.h"
#include "look/PresetPill.h"
#include "processor/BrumoAudioProcessor.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in's fixed 500 x 420 window: the painted background and header, the
// controls bound to the parameters, the 30 Hz animation of the blob knob, and
// the preset bar with its menus and dialogs (defined in PresetBar.cpp).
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

    // Brings the pill in step with the processor's current preset; does
    // nothing while neither the name nor the changed state has moved.
    void updatePresetDisplay();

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

    //==============================================================================
    // Preset bar, menus and dialogs. Each menu is built by a create... function
    // and its result handled by a handle... function that the asynchronous
    // callback calls, so that both halves can be driven directly.
    void refreshPresetList();
    void loadPresetAt (int index);
    void stepPreset (int delta);

    void showPresetMenu();
    juce::PopupMenu createPresetMenu();
    void handlePresetMenuResult (int result);

    // Item identifiers of the two commands below the preset entries, which
    // use 1 .. numEntries. They stay at 1001 and 1002 until the list is long
    // enough to reach them, and then move past its end.
    static int savePresetItemId (int numEntries) noexcept;
    static int deletePresetItemId (int numEntries) noexcept;

    void showSaveDialog();
    void handleSaveDialogResult (int result, const juce::String& typedName);

    void showDeleteDialog();
    void handleDeleteDialogResult (int result, const juce::File& target);

    void showInitMenu (juce::Component& target, const juce::String& paramID);
    juce::PopupMenu createInitMenu();
    void handleInitMenuResult (int result, const juce::String& paramID);

    void updateDoubleClickValues();

    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }
    int getNumFactoryPresets() const noexcept { return numFactoryPresets; }

private:
    void attachSmallKnob (InitSlider& knob, juce::Label& caption, const juce::String& text, const juce::String& paramID);
    void connectPresetPill();
    void connectInitMenus();
    void describeControls();

    // The six knobs with their parameters, in the order the parameters are walked.
    std::array<std::pair<KnobSlider*, const char*>, 6> knobsWithParameters() noexcept;
    void makeSprinkles();
    void paintBackground (juce::Graphics& g) const;

    // Opens a dialog with the editor's look-and-feel and hands its result to
    // onResult, unless the editor has gone by then.
    void launchDialog (std::unique_ptr<juce::AlertWindow> dialog,
                       std::function<void (BrumoAudioProcessorEditor&, juce::AlertWindow&, int)> onResult);

    // Closes the menus and deletes the dialogs that are still open, and takes
    // the look-and-feel back from them, before it is destroyed.
    void releaseOpenMenusAndDialogs();

    //==============================================================================
    BrumoAudioProcessor& audioProcessor;

    BrumoLookAndFeel lookAndFeel;

    // A child of the window while the pointer is over it.
    HoverTooltips tooltips { *this, 900 };

    BrumoBlobKnob wobbleKnob;
    PresetPill presetPill;

    juce::Array<juce::File> presetFiles; // menu order, factory entries first
    int numFactoryPresets = 0;

    bool shownPresetUnchanged = true;
    juce::String shownPresetName;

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

    // The dialogs that are open now; each one removes itself when it closes.
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;

    // The background drawn once at the window's size in physical pixels.
    juce::Image backgroundCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoAudioProcessorEditor)
};
