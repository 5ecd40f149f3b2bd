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

ScopedEnvironmentVariable::ScopedEnvironmentVariable (const char* nameToSet, const juce::String& value)
    : name (nameToSet)
{
    if (const auto* previous = std::getenv (name))
    {
        previousValue = previous;
        hadPreviousValue = true;
    }

    ::setenv (name, value.toRawUTF8(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (hadPreviousValue)
        ::setenv (name, previousValue.toRawUTF8(), 1);
    else
        ::unsetenv (name);
}

// JUCE 8 on Linux reads only ~/.config/user-dirs.dirs for the application
// data folder and otherwise takes "~/.config", ignoring XDG_CONFIG_HOME: a
// private HOME is what moves it.
TempPresetsRoot::TempPresetsRoot()
    // Unique across the processes CTest runs side by side.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("brumo-test-" + juce::Uuid().toString()))
    , appData (folder.getChildFile (".config"))
    , home ("HOME", folder.getFullPathName())
    , xdgConfigHome ("XDG_CONFIG_HOME", appData.getFullPathName())
{
    appData.createDirectory();
}

TempPresetsRoot::~TempPresetsRoot()
{
    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}
} // namespace brumo::test
