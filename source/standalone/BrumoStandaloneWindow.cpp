/*
 * Builds the Standalone's window and its content, a component that stacks the player strip over
 * the plug-in's editor, and gives the title bar an Options menu. Strip and editor both depend on
 * the processor kept by the holder, so the content is cleared before that processor is deleted or
 * the holder goes, and is built anew by updateContent() once there is a new one. The content's
 * size sets the window's, which in turn decides where the window may be placed. Its position is
 * kept in the settings from one run to the next.
 */
#include "BrumoStandaloneWindow.h"

namespace
{
const juce::String windowXKey = "windowX", windowYKey = "windowY";
} // namespace

class BrumoStandaloneWindow::Content final : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    // The processor must exist by now and be a BrumoAudioProcessor: the cast to a reference throws
    // std::bad_cast for any other type. The editor may be null, and then the strip stands alone.
    Content (BrumoPluginHolder& pluginHolder, FilePlayer& player)
        : holder (pluginHolder)
        , strip (player, dynamic_cast<BrumoAudioProcessor&> (*holder.processor), holder.settings.get())
        , editor (holder.processor->createEditorIfNeeded())
    {
        strip.isDeviceInputMuted = [this] { return holder.isDeviceInputMuted(); };
        addAndMakeVisible (strip);

        if (editor != nullptr)
            addAndMakeVisible (editor.get());

        // The window takes its size from this one, so without an editor it is 500 px wide and as
        // high as the strip.
        setSize (editor != nullptr ? editor->getWidth() : 500,
                 PlayerStrip::preferredHeight + (editor != nullptr ? editor->getHeight() : 0));
    }

    ~Content() override
    {
        if (editor != nullptr)
        {
            // The processor keeps a pointer to its active editor and has to be told while that
            // editor still exists.
            holder.processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
    }

    void resized() override
    {
        strip.setBounds (getLocalBounds().removeFromTop (PlayerStrip::preferredHeight));

        // The editor keeps its own size, beneath the strip.
        if (editor != nullptr)
            editor->setTopLeftPosition (0, PlayerStrip::preferredHeight);
    }

    bool isInterestedInFileDrag (const juce::StringArray& files) override { return strip.isInterestedInFileDrag (files); }
    void filesDropped (const juce::StringArray& files, int x, int y) override { strip.filesDropped (files, x, y); }

    PlayerStrip& getStrip() noexcept { return strip; }

private:
    BrumoPluginHolder& holder;
    PlayerStrip strip;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

//==============================================================================
BrumoStandaloneWindow::BrumoStandaloneWindow (const juce::String& title, juce::PropertySet* settings, FilePlayer& filePlayer)
    : DocumentWindow (title,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::minimiseButton | DocumentWindow::closeButton)
    , player (filePlayer)
    , holder (std::make_unique<BrumoPluginHolder> (settings, filePlayer))
{
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);
    // ResizableWindow objects in debug builds to children added straight to it, so Component's
    // function is named: this button belongs to the title bar, not to the content.
    Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptionsMenu(); };

    // Comes before the placing below, which needs the width and height the content gives the
    // window.
    updateContent();
    setResizable (false, false);

    // Where it was when the app last quit, within the screen; else centred.
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* primary = displays.getPrimaryDisplay())
    {
        auto bounds = primary->userArea.withSizeKeepingCentre (getWidth(), getHeight());

        if (settings != nullptr && settings->containsKey (windowXKey) && settings->containsKey (windowYKey))
        {
            const auto x = settings->getIntValue (windowXKey), y = settings->getIntValue (windowYKey);
            const auto limits = displays.getDisplayForRect (bounds.withPosition (x, y))->userArea;
            // Keeps the whole window on the display nearest its saved place: with a 1920 px wide
            // area starting at 0 and a window of 500, a saved x of 1800 becomes 1420. The inner
            // jmax keeps the upper limit from falling below the lower one when the window is
            // larger than the display.
            bounds.setPosition (juce::jlimit (limits.getX(), juce::jmax (limits.getX(), limits.getRight() - getWidth()), x),
                                juce::jlimit (limits.getY(), juce::jmax (limits.getY(), limits.getBottom() - getHeight()), y));
        }

        setBounds (bounds);
    }
}

BrumoStandaloneWindow::~BrumoStandaloneWindow()
{
    if (auto* settings = holder->settings.get())
    {
        settings->setValue (windowXKey, getX());
        settings->setValue (windowYKey, getY());
    }

    holder->stopPlaying();
    clearContentComponent();
    holder = nullptr;
}

PlayerStrip* BrumoStandaloneWindow::getPlayerStrip() noexcept
{
    // Null while there is no content, as between clearing it and updateContent().
    if (auto* content = dynamic_cast<Content*> (getContentComponent()))
        return &content->getStrip();

    return nullptr;
}

void BrumoStandaloneWindow::updateContent()
{
    // Deletes any earlier content, and true makes the window fit the new one.
    setContentOwned (new Content (*holder, player), true);
}

void BrumoStandaloneWindow::closeButtonPressed()
{
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void BrumoStandaloneWindow::resized()
{
    DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void BrumoStandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { holder->showAudioSettingsDialog(); });
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { holder->askUserToSaveState(); });
    menu.addItem ("Load a saved state...", [this] { holder->askUserToLoadState(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state", [this] { resetToDefaultState(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
}

void BrumoStandaloneWindow::resetToDefaultState()
{
    // A new processor: the strip that renders with the old one goes first.
    holder->stopPlaying();
    clearContentComponent();
    holder->deletePlugin();

    if (auto* settings = holder->settings.get())
        settings->removeValue ("filterState");

    // Has to come before updateContent(), whose Content dereferences the processor.
    holder->createPlugin();
    holder->attachPlayHead();
    updateContent();
}
