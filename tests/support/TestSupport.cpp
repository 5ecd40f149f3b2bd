#include "TestSupport.h"

#include <cstdlib>
#include <unistd.h>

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

namespace
{
    // Sets an environment variable and gives back its previous value on restore.
    struct SavedVariable
    {
        static void set (const char* name, const juce::String& value, juce::String& previous, bool& hadPrevious)
        {
            if (const auto* old = std::getenv (name))
            {
                previous = old;
                hadPrevious = true;
            }

            ::setenv (name, value.toRawUTF8(), 1);
        }

        static void restore (const char* name, const juce::String& previous, bool hadPrevious)
        {
            if (hadPrevious)
                ::setenv (name, previous.toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }
    };
} // namespace

TempPresetsRoot::TempPresetsRoot()
{
    // CTest runs test processes in parallel: the process id keeps their
    // folders apart, where a bare numbered name could be taken by two at once.
    home = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getNonexistentChildFile ("brumo-test-" + juce::String ((int) ::getpid()) + "-", "", false);
    folder = home.getChildFile (".config");
    folder.createDirectory();

    // JUCE on Linux does not read XDG_CONFIG_HOME from the environment: it
    // takes ~/.config (unless ~/.config/user-dirs.dirs names another folder),
    // so HOME is what moves the application-data folder. Both point here.
    SavedVariable::set ("XDG_CONFIG_HOME", folder.getFullPathName(), previousValue, hadPreviousValue);
    SavedVariable::set ("HOME", home.getFullPathName(), previousHome, hadPreviousHome);
    jassert (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory) == folder);
}

TempPresetsRoot::~TempPresetsRoot()
{
    SavedVariable::restore ("XDG_CONFIG_HOME", previousValue, hadPreviousValue);
    SavedVariable::restore ("HOME", previousHome, hadPreviousHome);

    home.setReadOnly (false, true);
    home.deleteRecursively();
}
} // namespace brumo::test
