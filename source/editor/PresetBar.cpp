#include "editor/PresetBar.h"
#include "presets/PresetList.h"

namespace
{
constexpr int firstCommandItemId = 1001;    // "Save preset...", then "Delete preset"
constexpr int presetMenuMinimumWidth = 150; // pixels

constexpr int confirmResult = 1; // "Save", "Delete"
constexpr int cancelResult = 0;

// Item identifiers of the two commands below the preset entries, which use
// 1 .. numEntries. They stay at 1001 and 1002 until the list is long enough
// to reach them, and then move past its end.
int savePresetItemId (int numEntries) noexcept { return juce::jmax (firstCommandItemId, numEntries + 1); }
int deletePresetItemId (int numEntries) noexcept { return savePresetItemId (numEntries) + 1; }
} // namespace

PresetBar::PresetBar (Store& s)
    : store (s)
{
    connectPresetPill();
    presetPill.setTitle ("Preset");
    addAndMakeVisible (presetPill);

    refreshPresetList();
    takeOverCurrentPreset();
}

PresetBar::~PresetBar()
{
    // The menu closes with its OwnedMenu; the dialogs go first.
    closeDialogs();
}

void PresetBar::resized()
{
    presetPill.setBounds (getLocalBounds());
}

// The bar only groups the pill: a screen reader meets the pill alone.
std::unique_ptr<juce::AccessibilityHandler> PresetBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void PresetBar::connectPresetPill()
{
    presetPill.onPrevious = [this] { stepPreset (-1); };
    presetPill.onNext = [this] { stepPreset (+1); };
    presetPill.onShowMenu = [this] { showPresetMenu(); };
}

void PresetBar::presetTaken()
{
    takeOverCurrentPreset();

    if (onPresetChanged != nullptr)
        onPresetChanged();
}

//==============================================================================
void PresetBar::refreshPresetList()
{
    auto listing = PresetList::build (store.getFactoryPresetsFolder(), store.getUserPresetsFolder(), store.getFactoryPresetNames());
    presetFiles = std::move (listing.files);
    numFactoryPresets = listing.numFactory;
}

int PresetBar::findCurrentEntry() const
{
    return PresetList::findCurrent (presetFiles, numFactoryPresets, { store.getCurrentPresetName(), store.isCurrentPresetFactory() });
}

void PresetBar::loadPresetAt (int index)
{
    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    if (store.loadPresetFile (presetFiles.getReference (index), index < numFactoryPresets))
        presetTaken();
}

void PresetBar::stepPreset (int delta)
{
    // Steps through the list as the last rebuild left it.
    const PresetList::Current current { store.getCurrentPresetName(), store.isCurrentPresetFactory() };
    const auto target = PresetList::stepTarget (presetFiles, numFactoryPresets, current, delta);

    if (target >= 0)
        loadPresetAt (target);
}

void PresetBar::updatePresetDisplay()
{
    if (takeOverCurrentPreset() && onPresetChanged != nullptr)
        onPresetChanged();
}

bool PresetBar::takeOverCurrentPreset()
{
    const auto name = store.getCurrentPresetName();
    const auto unchanged = store.isPresetUnchanged();

    if (name == shownPresetName && unchanged == shownPresetUnchanged)
        return false;

    shownPresetName = name;
    shownPresetUnchanged = unchanged;

    const auto shown = name.toUpperCase();

    if (shown != presetPill.presetName || unchanged != presetPill.presetUnchanged)
    {
        presetPill.presetName = shown;
        presetPill.presetUnchanged = unchanged;
        presetPill.repaint();
    }

    return true;
}

//==============================================================================
juce::PopupMenu PresetBar::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // Only the entry that holds the current preset carries the tick, of the
    // right kind where a user preset shares a factory preset's name.
    const auto current = findCurrentEntry();
    const auto numEntries = presetFiles.size();

    const auto addEntry = [&] (int index) {
        menu.addItem (index + 1, PresetList::displayName (presetFiles.getReference (index)), true, index == current);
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
    menu.addItem (deletePresetItemId (numEntries), "Delete preset", ! store.isCurrentPresetFactory(), false);
    return menu;
}

void PresetBar::showPresetMenu()
{
    // Picks up files added or removed by hand since the last rebuild.
    refreshPresetList();

    presetMenu.show (createPresetMenu(),
                     juce::PopupMenu::Options().withTargetComponent (presetPill).withMinimumWidth (presetMenuMinimumWidth),
                     [this] (int result) { handlePresetMenuResult (result); });
}

void PresetBar::handlePresetMenuResult (int result)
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
std::unique_ptr<juce::AlertWindow> PresetBar::createDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
{
    // Placed over the window that holds the bar, and drawn with its colours.
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, icon, getParentComponent());
    dialog->setLookAndFeel (&getLookAndFeel());
    return dialog;
}

void PresetBar::launchDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow&, int)> onResult)
{
    const juce::Component::SafePointer<PresetBar> safeThis (this);
    const juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog.get());
    openDialogs.add (safeDialog);

    auto whenDismissed = [safeThis, safeDialog, onResult = std::move (onResult)] (int result) {
        if (safeThis == nullptr || safeDialog == nullptr)
            return;

        safeThis->openDialogs.removeAllInstancesOf (safeDialog);
        onResult (*safeDialog, result);
        safeDialog->setVisible (false);
    };

    // The modal manager owns the window from here and deletes it once the
    // callback has run.
    dialog.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (whenDismissed)), true);
}

void PresetBar::closeDialogs()
{
    // Deleting a dialog cancels its modal state; its callback then runs
    // later, finds the bar gone and does nothing.
    for (auto& dialog : openDialogs)
    {
        if (auto* d = dialog.getComponent())
        {
            d->setLookAndFeel (nullptr);
            delete d;
        }
    }

    openDialogs.clear();
}

void PresetBar::showSaveDialog()
{
    auto dialog = createDialog ("Save preset", "Name your wobble:", juce::MessageBoxIconType::NoIcon);

    const auto initialName = store.isCurrentPresetFactory() ? juce::String() : store.getCurrentPresetName();
    dialog->addTextEditor ("name", initialName, "Preset name", false);
    dialog->addButton ("Save", confirmResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    launchDialog (std::move (dialog), [this] (juce::AlertWindow& window, int result) {
        handleSaveDialogResult (result, window.getTextEditorContents ("name"));
    });
}

void PresetBar::handleSaveDialogResult (int result, const juce::String& typedName)
{
    if (result != confirmResult)
        return;

    const auto name = typedName.trim();

    if (name.isEmpty())
        return;

    if (store.saveUserPreset (name).existsAsFile())
    {
        refreshPresetList();
        presetTaken();
    }
}

void PresetBar::showDeleteDialog()
{
    if (store.isCurrentPresetFactory())
        return;

    // The target is fixed now, whatever becomes current while the dialog is open.
    const auto name = store.getCurrentPresetName();
    const auto target = store.getUserPresetsFolder().getChildFile (presetFileNameFor (name));

    auto dialog = createDialog ("Delete preset", "Delete '" + name + "'? This can't be undone.", juce::MessageBoxIconType::WarningIcon);
    dialog->addButton ("Delete", confirmResult, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    launchDialog (std::move (dialog), [this, target] (juce::AlertWindow&, int result) { handleDeleteDialogResult (result, target); });
}

void PresetBar::handleDeleteDialogResult (int result, const juce::File& target)
{
    if (result != confirmResult || ! store.deleteUserPreset (target))
        return;

    refreshPresetList();

    // The first entry, normally the factory "Init", becomes current.
    if (! presetFiles.isEmpty() && store.loadPresetFile (presetFiles.getFirst(), numFactoryPresets > 0))
        presetTaken();
}
