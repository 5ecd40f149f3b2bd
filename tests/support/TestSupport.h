#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace brumo::test
{
// Runs the message loop for about this long, so posted calls and timers fire.
void pumpMessages (int milliseconds);

// Where tests write pictures for a person to look at (inside the build tree).
juce::File outputFolder();

// Sets an environment variable for as long as it lives, then puts back what
// was there.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* name, const juce::String& value);
    ~ScopedEnvironmentVariable();

private:
    const char* name;
    juce::String previousValue;
    bool hadPreviousValue = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};

// Points the user application-data folder (and so the presets root) at a
// fresh temporary folder for one test, and removes it afterwards.
class TempPresetsRoot
{
public:
    TempPresetsRoot();
    ~TempPresetsRoot();

    // The folder that stands for the user's application-data directory.
    const juce::File& configHome() const { return appData; }

private:
    juce::File folder;  // the private HOME
    juce::File appData; // HOME/.config
    ScopedEnvironmentVariable home, xdgConfigHome;

    JUCE_DECLARE_NON_COPYABLE (TempPresetsRoot)
};

// A fixture that gives each test its own presets root.
class PresetsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never let a test reach the real user folder.
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), presetsRoot.configHome());
    }

    TempPresetsRoot presetsRoot;
};
} // namespace brumo::test
