#include "TestSupport.h"

#include <cstdlib>

namespace juce::detail
{
// Defined by juce_events; dispatches one pending message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace brumo::test
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

juce::File outputFolder()
{
    const juce::File folder (BRUMO_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

TempPresetsRoot::TempPresetsRoot()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("brumo-test-", "", false);
    folder.createDirectory();

    if (const auto* previous = std::getenv ("XDG_CONFIG_HOME"))
    {
        previousValue = previous;
        hadPreviousValue = true;
    }

    ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TempPresetsRoot::~TempPresetsRoot()
{
    if (hadPreviousValue)
        ::setenv ("XDG_CONFIG_HOME", previousValue.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");

    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}
} // namespace brumo::test
