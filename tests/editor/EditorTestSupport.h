#pragma once

#include "TestSupport.h"
#include "TolerantXErrors.h"
#include "editor/BrumoAudioProcessorEditor.h"

#include <memory>
#include <vector>

namespace brumo::test
{
// Runs the message loop until the condition holds, for at most maxMs; a
// loaded machine may need longer than a fixed pause.
template <typename Condition>
bool pumpUntil (Condition condition, int maxMs = 3000)
{
    for (int waited = 0; waited < maxMs; waited += 5)
    {
        if (condition())
            return true;

        pumpMessages (5);
    }

    return condition();
}

// The dialog that is modal now, if it is an alert window.
inline juce::AlertWindow* frontDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// The popup menus open now: each is a top-level window of its own.
inline std::vector<juce::Component*> openMenuWindows()
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu")
            found.push_back (c);

    return found;
}

// The editor's children of one type, in the order the editor added them.
template <typename ComponentType>
std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;

    for (auto* child : parent.getChildren())
        if (auto* c = dynamic_cast<ComponentType*> (child))
            found.push_back (c);

    return found;
}

template <typename ComponentType>
ComponentType& onlyChildOfType (juce::Component& parent)
{
    auto found = childrenOfType<ComponentType> (parent);

    if (found.size() != 1)
        throw std::runtime_error ("expected exactly one child of the type");

    return *found.front();
}

// The editor's controls, looked up as a host's user sees them: by type and by
// the order in which they stand in the window.
struct EditorControls
{
    explicit EditorControls (BrumoAudioProcessorEditor& editor)
        : wobbleKnob (onlyChildOfType<BrumoBlobKnob> (editor))
        , rateBox (onlyChildOfType<InitComboBox> (editor))
        , presetPill (onlyChildOfType<PresetPill> (editor))
        , smallKnobs (childrenOfType<InitSlider> (editor))
        , labels (childrenOfType<juce::Label> (editor))
    {
    }

    // In the order freeRate, bounce, squish, mix, gain.
    InitSlider& smallKnob (int index) const { return *smallKnobs.at ((size_t) index); }

    juce::Label* label (const juce::String& text) const
    {
        for (auto* l : labels)
            if (l->getText() == text)
                return l;

        return nullptr;
    }

    // The knob bound to a parameter, for the six knobs.
    juce::Slider& knobFor (const juce::String& paramID) const
    {
        if (paramID == "wobble")
            return wobbleKnob;

        const juce::StringArray smallIDs { "freeRate", "bounce", "squish", "mix", "gain" };
        return smallKnob (smallIDs.indexOf (paramID));
    }

    BrumoBlobKnob& wobbleKnob;
    InitComboBox& rateBox;
    PresetPill& presetPill;
    std::vector<InitSlider*> smallKnobs;
    std::vector<juce::Label*> labels;
};

// A processor and its editor over a fresh, empty presets root. The editor
// installs the factory presets when it is built, as in a host.
class EditorFixture : public PresetsFixture
{
protected:
    void openEditor()
    {
        installTolerantXErrorHandler();
        editor = std::make_unique<BrumoAudioProcessorEditor> (processor);
    }

    juce::RangedAudioParameter& parameter (const juce::String& paramID)
    {
        auto* p = processor.apvts.getParameter (paramID);

        if (p == nullptr)
            throw std::runtime_error ("no such parameter");

        return *p;
    }

    // Plain value, as the host would set it.
    void setPlain (const juce::String& paramID, float value)
    {
        auto& p = parameter (paramID);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float plain (const juce::String& paramID) { return processor.apvts.getRawParameterValue (paramID)->load(); }

    juce::File factoryFile (const juce::String& name) const
    {
        return processor.getFactoryPresetsFolder().getChildFile (name + ".brumopreset");
    }

    juce::File userFile (const juce::String& name) const
    {
        return processor.getUserPresetsFolder().getChildFile (name + ".brumopreset");
    }

    BrumoAudioProcessor processor;
    std::unique_ptr<BrumoAudioProcessorEditor> editor;
};
} // namespace brumo::test
