/*
 * Shows a one-item menu asynchronously and, once its item is chosen, writes the current preset's
 * value to the parameter.
 */
#include "editor/InitMenus.h"

namespace
{
// Must not be 0, which a menu reports when it is dismissed without a choice.
constexpr int initItemId = 1;
constexpr int initMenuMinimumWidth = 60; // pixels

juce::PopupMenu createInitMenu (juce::LookAndFeel& lookAndFeel)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (initItemId, "INIT", true, false);
    return menu;
}
} // namespace

InitMenus::InitMenus (BrumoAudioProcessor& p)
    : processor (p)
{
}

void InitMenus::showInitMenu (juce::Component& target, const juce::String& paramID)
{
    // The ID is captured by value, since the callback runs after this call has returned.
    menus.show (createInitMenu (target.getLookAndFeel()),
                juce::PopupMenu::Options().withTargetComponent (target).withMinimumWidth (initMenuMinimumWidth),
                [this, paramID] (int result) { handleInitMenuResult (result, paramID); });
}

void InitMenus::handleInitMenuResult (int result, const juce::String& paramID)
{
    if (result != initItemId)
        return;

    auto* parameter = processor.apvts.getParameter (paramID);

    if (parameter == nullptr)
        return;

    // One gesture, so the host records a single change.
    const auto value = processor.getPresetValue (paramID);
    parameter->beginChangeGesture();
    // The host takes 0 to 1, so the plain preset value is converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}
