#pragma once

#include "BrumoPluginHolder.h"
#include "PlayerStrip.h"

// The Standalone app's window: the file player's strip above the plug-in's
// editor, which keeps its own size and content; the Options button in the
// title bar opens the audio settings and the state menu as JUCE's own
// Standalone window does. A file dropped anywhere on it goes to the player.
class BrumoStandaloneWindow final : public juce::DocumentWindow
{
public:
    BrumoStandaloneWindow (const juce::String& title, juce::PropertySet* settings, FilePlayer& player);
    ~BrumoStandaloneWindow() override;

    BrumoPluginHolder& getHolder() noexcept { return *holder; }
    PlayerStrip* getPlayerStrip() noexcept;

    void closeButtonPressed() override;
    void resized() override;

private:
    class Content;

    void showOptionsMenu();
    void resetToDefaultState();
    void updateContent();

    FilePlayer& player;
    std::unique_ptr<BrumoPluginHolder> holder;
    juce::TextButton optionsButton { "Options" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumoStandaloneWindow)
};
