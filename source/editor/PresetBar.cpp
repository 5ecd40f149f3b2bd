// The preset bar, its menu, the save and delete dialogs and the per-control
// "INIT" menus of BrumoAudioProcessorEditor. Everything here runs on the
// message thread. Menus and dialogs are asynchronous: their callbacks hold a
// SafePointer to the editor and do nothing once the host has closed it.

#include "editor/BrumoAudioProcessorEditor.h"
#include "presets/PresetList.h"

namespace
{
constexpr int firstCommandItemId = 1001; // "Save preset...", then "Delete preset"
constexpr int initItemId = 1;
constexpr int presetMenuMinimumWidth = 150; // pixels
constexpr int initMenuMinimumWidth = 60;    // pixels

constexpr int confirmResult = 1; // "Save", "Delete"
constexpr int cancelResult = 0;
} // namespace

//==============================================================================
void BrumoAudioProcessorEditor::connectPresetPill()
{
    presetPill.onPrevious = [this] { stepPreset (-1); };
    presetPill.onNext = [this] { stepPreset (+1); };
    presetPill.onShowMenu = [this] { showPresetMenu(); };
}

void BrumoAudioProcessorEditor::connectInitMenus()
{
    const auto connect = [this] (auto& control, const juce::String& paramID) {
        control.onPopupMenuClick = [this, &control, paramID] { showInitMenu (control, paramID); };
    };

    for (const auto& [knob, paramID] : knobsWithParameters())
        connect (*knob, paramID);

    connect (rateBox, "rate");
}

//==============================================================================
void BrumoAudioProcessorEditor::refreshPresetList()
{
    auto listing = PresetList::build (audioProcessor.getFactoryPresetsFolder(),
                                      audioProcessor.getUserPresetsFolder(),
                                      BrumoAudioProcessor::getFactoryPresetNames());
    presetFiles = std::move (listing.files);
    numFactoryPresets = listing.numFactory;
}

void BrumoAudioProcessorEditor::loadPresetAt (int index)
{
    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    if (audioProcessor.loadPresetFile (presetFiles.getReference (index), index < numFactoryPresets))
    {
        updatePresetDisplay();
        updateDoubleClickValues();
    }
}

void BrumoAudioProcessorEditor::stepPreset (int delta)
{
    // Steps through the list as the last rebuild left it.
    const auto target = PresetList::stepTarget (presetFiles, audioProcessor.getCurrentPresetName(), delta);

    if (target >= 0)
        loadPresetAt (target);
}

//==============================================================================
int BrumoAudioProcessorEditor::savePresetItemId (int numEntries) noexcept
{
    return juce::jmax (firstCommandItemId, numEntries + 1);
}

int BrumoAudioProcessorEditor::deletePresetItemId (int numEntries) noexcept
{
    return savePresetItemId (numEntries) + 1;
}

juce::PopupMenu BrumoAudioProcessorEditor::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    const auto current = juce::File::createLegalFileName (audioProcessor.getCurrentPresetName());
    const auto numEntries = presetFiles.size();

    const auto addEntry = [&] (int index) {
        const auto name = PresetList::displayName (presetFiles.getReference (index));
        menu.addItem (index + 1, name, true, name == current);
    };

    menu.addSectionHeader ("FACTORY");

    for (int i = 0; i < numFactoryPresets; ++i)
        addEntry (i);

    if (numFactoryPresets < numEntries)
    {
        menu.addSeparator();
        menu.addSectionHeader ("YOUR PRESETS");

        for (int j = numFactoryPresets; j < numEntries; ++j)
            addEntry (j);
    }

    menu.addSeparator();
    menu.addItem (savePresetItemId (numEntries), "Save preset...", true, false);
    menu.addItem (deletePresetItemId (numEntries), "Delete preset", ! audioProcessor.isCurrentPresetFactory(), false);
    return menu;
}

void BrumoAudioProcessorEditor::showPresetMenu()
{
    // Picks up files added or removed by hand since the last rebuild.
    refreshPresetList();

    const juce::Component::SafePointer<BrumoAudioProcessorEditor> safeThis (this);

    createPresetMenu().showMenuAsync (juce::PopupMenu::Options()
                                          .withTargetComponent (presetPill)
                                          .withMinimumWidth (presetMenuMinimumWidth),
                                      [safeThis] (int result) {
        if (safeThis != nullptr)
            safeThis->handlePresetMenuResult (result);
    });
}

void BrumoAudioProcessorEditor::handlePresetMenuResult (int result)
{
    const auto numEntries = presetFiles.size();

    if (result <= 0)
        return;

    if (result <= numEntries)
        loadPresetAt (result - 1);
    else if (result == savePresetItemId (numEntries))
        showSaveDialog();
    else if (result == deletePresetItemId (numEntries))
        showDeleteDialog();
}

//==============================================================================
void BrumoAudioProcessorEditor::launchDialog (std::unique_ptr<juce::AlertWindow> dialog,
                                              std::function<void (BrumoAudioProcessorEditor&, juce::AlertWindow&, int)> onResult)
{
    const juce::Component::SafePointer<BrumoAudioProcessorEditor> safeThis (this);
    const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog.get());
    openDialogs.add (safeDialog);

    auto whenDismissed = [safeThis, safeDialog, onResult = std::move (onResult)] (int result) {
        if (safeThis == nullptr || safeDialog == nullptr)
            return;

        safeThis->openDialogs.removeAllInstancesOf (safeDialog);
        onResult (*safeThis, *safeDialog, result);
        safeDialog->setVisible (false);
    };

    // The modal manager owns the window from here and deletes it once the
    // callback has run.
    dialog.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (whenDismissed)), true);
}

void BrumoAudioProcessorEditor::releaseOpenMenusAndDialogs()
{
    // Deleting a dialog cancels its modal state; its callback then runs
    // later, finds the editor gone and does nothing.
    for (auto& dialog : openDialogs)
        if (auto* d = dialog.getComponent())
        {
            d->setLookAndFeel (nullptr);
            delete d;
        }

    openDialogs.clear();

    // The framework's menus do not close when their target component goes
    // (they do when another window takes the focus, unless a window of this
    // process holds it): close every one drawn with this look-and-feel, the
    // preset and INIT menus and the rate list. Escape dismisses a menu by its
    // own path, so its callback reports nothing chosen and finds the editor
    // gone.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (auto* c = desktop.getComponent (i); c != nullptr && c != this && &c->getLookAndFeel() == &lookAndFeel)
        {
            c->setLookAndFeel (nullptr);
            c->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }
}

void BrumoAudioProcessorEditor::showSaveDialog()
{
    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name your wobble:", juce::MessageBoxIconType::NoIcon, this);
    dialog->setLookAndFeel (&lookAndFeel);

    const auto initialName = audioProcessor.isCurrentPresetFactory() ? juce::String() : audioProcessor.getCurrentPresetName();
    dialog->addTextEditor ("name", initialName, "Preset name", false);
    dialog->addButton ("Save", confirmResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    launchDialog (std::move (dialog),
                  [] (BrumoAudioProcessorEditor& editor, juce::AlertWindow& window, int result) {
        editor.handleSaveDialogResult (result, window.getTextEditorContents ("name"));
    });
}

void BrumoAudioProcessorEditor::handleSaveDialogResult (int result, const juce::String& typedName)
{
    if (result != confirmResult)
        return;

    const auto name = typedName.trim();

    if (name.isEmpty())
        return;

    if (audioProcessor.saveUserPreset (name).existsAsFile())
    {
        refreshPresetList();
        updatePresetDisplay();
        updateDoubleClickValues();
    }
}

void BrumoAudioProcessorEditor::showDeleteDialog()
{
    if (audioProcessor.isCurrentPresetFactory())
        return;

    // The target is fixed now, whatever becomes current while the dialog is open.
    const auto name = audioProcessor.getCurrentPresetName();
    const auto target = audioProcessor.getUserPresetsFolder().getChildFile (presetFileNameFor (name));

    auto dialog = std::make_unique<juce::AlertWindow> ("Delete preset",
                                                       "Delete '" + name + "'? This can't be undone.",
                                                       juce::MessageBoxIconType::WarningIcon,
                                                       this);
    dialog->setLookAndFeel (&lookAndFeel);
    dialog->addButton ("Delete", confirmResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    launchDialog (std::move (dialog),
                  [target] (BrumoAudioProcessorEditor& editor, juce::AlertWindow&, int result) {
        editor.handleDeleteDialogResult (result, target);
    });
}

void BrumoAudioProcessorEditor::handleDeleteDialogResult (int result, const juce::File& target)
{
    if (result != confirmResult || ! audioProcessor.deleteUserPreset (target))
        return;

    refreshPresetList();

    // The first entry, normally the factory "Init", becomes current.
    if (! presetFiles.isEmpty() && audioProcessor.loadPresetFile (presetFiles.getFirst(), numFactoryPresets > 0))
    {
        updatePresetDisplay();
        updateDoubleClickValues();
    }
}

//==============================================================================
juce::PopupMenu BrumoAudioProcessorEditor::createInitMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (initItemId, "INIT", true, false);
    return menu;
}

void BrumoAudioProcessorEditor::showInitMenu (juce::Component& target, const juce::String& paramID)
{
    const juce::Component::SafePointer<BrumoAudioProcessorEditor> safeThis (this);

    createInitMenu().showMenuAsync (juce::PopupMenu::Options()
                                        .withTargetComponent (target)
                                        .withMinimumWidth (initMenuMinimumWidth),
                                    [safeThis, paramID] (int result) {
        if (safeThis != nullptr)
            safeThis->handleInitMenuResult (result, paramID);
    });
}

void BrumoAudioProcessorEditor::handleInitMenuResult (int result, const juce::String& paramID)
{
    if (result != initItemId)
        return;

    auto* parameter = audioProcessor.apvts.getParameter (paramID);

    if (parameter == nullptr)
        return;

    // One gesture, so the host records a single change.
    const auto value = audioProcessor.getPresetValue (paramID);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

void BrumoAudioProcessorEditor::updateDoubleClickValues()
{
    for (const auto& [knob, paramID] : knobsWithParameters())
        knob->setDoubleClickReturnValue (true, audioProcessor.getPresetValue (paramID), juce::ModifierKeys::altModifier);
}
