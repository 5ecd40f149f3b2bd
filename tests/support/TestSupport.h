#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace brumo::test
{
// Runs the message loop for about this long, so posted calls and timers fire.
void pumpMessages (int milliseconds);

// Where tests write pictures for a person to look at (inside the build tree).
juce::File outputFolder();

// Points the user application-data folder (and so the presets root) at a
// fresh temporary folder for one test, and removes it afterwards.
class TempPresetsRoot
{
public:
    TempPresetsRoot();
    ~TempPresetsRoot();

    // The folder that stands for the user's application-data directory.
    const juce::File& configHome() const { return folder; }

private:
    juce::File home, folder;
    juce::String previousValue, previousHome;
    bool hadPreviousValue = false, hadPreviousHome = false;

    JUCE_DECLARE_NON_COPYABLE (TempPresetsRoot)
};

// A fixture that gives each test its own presets root.
class PresetsFixture : public ::testing::Test
{
protected:
    TempPresetsRoot presetsRoot;
};
} // namespace brumo::test
