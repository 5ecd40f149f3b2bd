#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace brumo::test
{
// JUCE installs its own X error handler only in stand-alone applications, and
// a plug-in module that was loaded and unloaded may leave Xlib's default one
// in place. Either way, a harmless error from a display without a window
// manager would end a test that shows windows: put a tolerant handler there.
inline void installTolerantXErrorHandler()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    juce::Desktop::getInstance(); // opens the display, loading Xlib

    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace brumo::test
