#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brumo::look
{
// A right-click, or a click with ctrl held, on every system.
inline bool isPopupMenuClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

// The widgets' shared rule for a right-click or ctrl-click: it goes to the
// callback (or nowhere when that is empty) and never to the base class, so no
// drag starts and no list or menu opens. Returns true when the press was
// taken this way.
inline bool takePopupMenuClick (const juce::MouseEvent& e, const std::function<void()>& onPopupMenuClick)
{
    if (! isPopupMenuClick (e.mods))
        return false;

    if (onPopupMenuClick != nullptr)
        onPopupMenuClick();

    return true;
}
} // namespace brumo::look
