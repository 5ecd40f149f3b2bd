#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brumo::host
{
// A host's plain window around a hosted plug-in's editor, at the top left of
// the shared display.
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::Component& editor)
        : juce::DocumentWindow ("Brumo host test", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }
};
} // namespace brumo::host
