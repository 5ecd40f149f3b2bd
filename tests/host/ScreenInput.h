#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace brumo::host
{
// The real pointer of the X display, moved and pressed through the XTEST
// extension, and the screen's top-level windows: what a user's hand and eye
// meet, whichever toolkit draws the windows. Xlib and XTEST are loaded at
// run time, as the framework loads Xlib.
class ScreenInput
{
public:
    ScreenInput();
    ~ScreenInput();

    bool isAvailable() const noexcept;

    // Screen pixels.
    void moveTo (int x, int y);

    // Button 1 is the left one, 3 the right one.
    void click (int button);

    // How many top-level windows are mapped and viewable now.
    int countViewableWindows();

    // The screen's pixels in an area, row by row, as 0xAARRGGBB with full
    // alpha; empty when they cannot be read.
    std::vector<std::uint32_t> capture (int x, int y, int width, int height);

private:
    struct Xlib;
    std::unique_ptr<Xlib> x;

    ScreenInput (const ScreenInput&) = delete;
    ScreenInput& operator= (const ScreenInput&) = delete;
};
} // namespace brumo::host
