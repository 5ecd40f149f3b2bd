#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The hosted plug-in keeps its presets under the user's configuration
    // folder: give this run a private one. JUCE on Linux finds that folder
    // as ~/.config and ignores XDG_CONFIG_HOME, so HOME moves too.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("brumo-host-" + juce::String ((int) ::getpid()) + "-", "", false);
    const auto configHome = home.getChildFile (".config");
    configHome.createDirectory();
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The tests run on this thread, which is the host's message thread.
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
