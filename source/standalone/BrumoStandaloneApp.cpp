// The Standalone app: JUCE's holder for the processor, devices and settings,
// in a window of our own with the file player (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).

#include "BrumoStandaloneWindow.h"

namespace
{
class BrumoStandaloneApp final : public juce::JUCEApplication
{
public:
    BrumoStandaloneApp()
    {
        // Where JUCE's own Standalone keeps them, so earlier settings stay.
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    // An audio file named on the command line is loaded into the player.
    void initialise (const juce::String&) override
    {
        player = std::make_unique<FilePlayer>();
        window = std::make_unique<BrumoStandaloneWindow> (getApplicationName(), properties.getUserSettings(), *player);
        window->setVisible (true);

        const auto arguments = getCommandLineParameterArray();

        if (! arguments.isEmpty())
            if (auto* strip = window->getPlayerStrip())
                strip->openFile (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]));
    }

    void shutdown() override
    {
        window = nullptr;
        player = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->getHolder().savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<FilePlayer> player;
    std::unique_ptr<BrumoStandaloneWindow> window;
};
} // namespace

START_JUCE_APPLICATION (BrumoStandaloneApp)
