#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The hosted plug-in keeps its presets under the user's configuration
    // folder: give this run a private one. JUCE on Linux takes "~/.config"
    // and ignores XDG_CONFIG_HOME, so it is HOME that moves it.
    const auto configHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("brumo-host-", "", false);
    configHome.getChildFile (".config").createDirectory();
    ::setenv ("HOME", configHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", configHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The tests run on this thread, which is the host's message thread.
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    configHome.deleteRecursively();
    return result;
}
