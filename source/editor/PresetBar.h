#pragma once

#include "editor/OwnedMenu.h"
#include "look/PresetPill.h"

#include <memory>

// The preset bar at the top of the window: the pill, the ordered preset list
// it steps through, the preset menu, and the save and delete dialogs. It
// reaches the presets through a Store and tells its owner through
// onPresetChanged. Its menus and dialogs are asynchronous and close when the
// bar goes. Message thread only.
class PresetBar : public juce::Component
{
public:
    // What the bar asks of the preset store.
    class Store
    {
    public:
        virtual ~Store() = default;

        virtual juce::File getFactoryPresetsFolder() const = 0;
        virtual juce::File getUserPresetsFolder() const = 0;
        virtual juce::StringArray getFactoryPresetNames() const = 0;

        virtual juce::String getCurrentPresetName() const = 0;
        virtual bool isCurrentPresetFactory() const = 0;
        virtual bool isPresetUnchanged() const = 0;

        virtual bool loadPresetFile (const juce::File& file, bool isFactory) = 0;
        virtual juce::File saveUserPreset (const juce::String& name) = 0; // the file written, or an invalid one
        virtual bool deleteUserPreset (const juce::File& file) = 0;
    };

    // Lists the store's presets at once.
    explicit PresetBar (Store& store);
    ~PresetBar() override;

    // After every load, save and delete that succeeds, and whenever
    // updatePresetDisplay finds the current preset's name or changed state
    // moved: the values the current preset stores may be new.
    std::function<void()> onPresetChanged;

    // Brings the pill in step with the current preset, for the owner to call
    // on its timer; does nothing while neither the name nor the changed
    // state has moved.
    void updatePresetDisplay();

    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void connectPresetPill();

    // Rebuilds the list from the store's folders.
    void refreshPresetList();
    int findCurrentEntry() const;
    void loadPresetAt (int index);
    void stepPreset (int delta);

    // Takes the current preset over into the pill; true if anything moved.
    bool takeOverCurrentPreset();

    // After a load, save or delete the store took.
    void presetTaken();

    // Each menu and dialog is built by a show... function and its result
    // handled by a handle... function that the asynchronous callback calls.
    void showPresetMenu();
    juce::PopupMenu createPresetMenu();
    void handlePresetMenuResult (int result);

    void showSaveDialog();
    void handleSaveDialogResult (int result, const juce::String& typedName);

    void showDeleteDialog();
    void handleDeleteDialogResult (int result, const juce::File& target);

    std::unique_ptr<juce::AlertWindow> createDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);

    // Opens a dialog and hands its result to onResult, unless the bar has
    // gone by then.
    void launchDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow&, int)> onResult);

    // Deletes the dialogs still open, after taking the look-and-feel back.
    void closeDialogs();

    Store& store;
    PresetPill presetPill;

    juce::Array<juce::File> presetFiles; // menu order, factory entries first
    int numFactoryPresets = 0;

    // What updatePresetDisplay last took over.
    bool shownPresetUnchanged = true;
    juce::String shownPresetName;

    OwnedMenu presetMenu;

    // The dialogs that are open now; each one leaves the list when it closes.
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
