#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Popup menus shown asynchronously whose windows close when this object goes.
// The framework leaves a menu open when its target component is deleted
// while another window of the process holds the keyboard focus (as a host's
// own window does when it closes a plug-in's), and a menu drawn with a
// look-and-feel must not outlive that. A result reaches its callback only
// while this object lives. Message thread only.
class OwnedMenu
{
public:
    OwnedMenu() = default;
    ~OwnedMenu() { dismiss(); }

    void show (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onResult)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        const auto modalBefore = modal.getNumModalComponents();
        const juce::WeakReference<OwnedMenu> self (this);

        menu.showMenuAsync (options, [self, onResult = std::move (onResult)] (int result) {
            if (self != nullptr && onResult != nullptr)
                onResult (result);
        });

        // The framework shows the menu's window modally before it returns
        // (unless the menu had nothing to show): it is the topmost one now.
        if (modal.getNumModalComponents() > modalBefore)
            windows.add (modal.getModalComponent (0));

        windows.removeIf ([] (const auto& window) { return window == nullptr; });
    }

    // Closes every menu still open; each reports nothing chosen, later.
    void dismiss()
    {
        for (auto& window : windows)
        {
            if (auto* w = window.getComponent())
            {
                // Escape takes the menu's own way out; the framework deletes
                // the window afterwards, when this object may have gone.
                w->setLookAndFeel (nullptr);
                w->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            }
        }

        windows.clear();
    }

private:
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OwnedMenu)
    JUCE_DECLARE_NON_COPYABLE (OwnedMenu)
};
