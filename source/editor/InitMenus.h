#pragma once

#include "editor/OwnedMenu.h"
#include "processor/BrumoAudioProcessor.h"

// The one-item "INIT" menu of each control, which sends the control's
// parameter back to the value the current preset stores, as one host
// gesture. Its menus close when it goes. Message thread only.
class InitMenus
{
public:
    explicit InitMenus (BrumoAudioProcessor& processor);

    // Opens the menu at target, drawn with target's look-and-feel. Choosing
    // INIT for a parameter the processor lacks does nothing.
    void showInitMenu (juce::Component& target, const juce::String& paramID);

private:
    void handleInitMenuResult (int result, const juce::String& paramID);

    BrumoAudioProcessor& processor;
    OwnedMenu menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitMenus)
};
