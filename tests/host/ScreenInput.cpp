// Apart from the framework's headers: Xlib's macros (None, KeyPress, Bool...)
// would clash with them.
#include "ScreenInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace brumo::host
{
namespace
{
    // From the XTEST extension's header, which only its -dev package brings.
    using FakeMotionEvent = int (*) (Display*, int screen, int x, int y, unsigned long delay);
    using FakeButtonEvent = int (*) (Display*, unsigned int button, Bool isPress, unsigned long delay);

    // Leaves the pointer null when the library is missing, and dlsym gives null for a missing
    // symbol, so one null check later covers both cases.
    template <typename Function>
    void load (void* library, const char* name, Function& function)
    {
        if (library != nullptr)
            function = reinterpret_cast<Function> (dlsym (library, name));
    }
} // namespace

// The two libraries, the functions found in them and the connection to the display. The display is
// opened only when all ten functions were found, so a non-null display also vouches for every
// pointer here.
struct ScreenInput::Xlib
{
    Xlib()
        : xlib (dlopen ("libX11.so.6", RTLD_LAZY))
        , xtest (dlopen ("libXtst.so.6", RTLD_LAZY))
    {
        load (xlib, "XOpenDisplay", openDisplay);
        load (xlib, "XCloseDisplay", closeDisplay);
        load (xlib, "XSync", sync);
        load (xlib, "XDefaultRootWindow", defaultRoot);
        load (xlib, "XQueryTree", queryTree);
        load (xlib, "XGetWindowAttributes", getAttributes);
        load (xlib, "XFree", xfree);
        load (xlib, "XGetImage", getImage);
        load (xtest, "XTestFakeMotionEvent", fakeMotion);
        load (xtest, "XTestFakeButtonEvent", fakeButton);

        // A null name opens the display that the DISPLAY variable names; the result is null when
        // there is none.
        if (openDisplay != nullptr && closeDisplay != nullptr && sync != nullptr && defaultRoot != nullptr
            && queryTree != nullptr && getAttributes != nullptr && xfree != nullptr && getImage != nullptr && fakeMotion != nullptr && fakeButton != nullptr)
            display = openDisplay (nullptr);
    }

    ~Xlib()
    {
        // Must come before dlclose, as closeDisplay points into the library.
        if (display != nullptr)
            closeDisplay (display);

        for (auto* library : { xtest, xlib })
            if (library != nullptr)
                dlclose (library);
    }

    void* xlib;
    void* xtest;
    Display* display = nullptr;

    // decltype takes only the types from the header and does not use the functions, so none of
    // these names has to be linked.
    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XSync) sync = nullptr;
    decltype (&XDefaultRootWindow) defaultRoot = nullptr;
    decltype (&XQueryTree) queryTree = nullptr;
    decltype (&XGetWindowAttributes) getAttributes = nullptr;
    decltype (&XFree) xfree = nullptr;
    decltype (&XGetImage) getImage = nullptr;
    FakeMotionEvent fakeMotion = nullptr;
    FakeButtonEvent fakeButton = nullptr;
};

ScreenInput::ScreenInput()
    : x (std::make_unique<Xlib>())
{
}

// Defined here, where Xlib is complete, because unique_ptr needs that to delete it.
ScreenInput::~ScreenInput() = default;

// The other methods call through the pointers unchecked, so this must be true before any of them
// is used.
bool ScreenInput::isAvailable() const noexcept { return x->display != nullptr; }

void ScreenInput::moveTo (int screenX, int screenY)
{
    // Screen -1 stands for the one the pointer is on. XSync then waits until the server has
    // handled the request; False keeps queued events.
    x->fakeMotion (x->display, -1, screenX, screenY, 0);
    x->sync (x->display, False);
}

void ScreenInput::click (int button)
{
    // Press and release both happen where the pointer is, so moveTo comes first.
    x->fakeButton (x->display, (unsigned int) button, True, 0);
    x->fakeButton (x->display, (unsigned int) button, False, 0);
    x->sync (x->display, False);
}

int ScreenInput::countViewableWindows()
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;

    // -1 marks a failed query, apart from 0 for no viewable window.
    if (x->queryTree (x->display, x->defaultRoot (x->display), &root, &parent, &children, &numChildren) == 0)
        return -1;

    int viewable = 0;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes {};

        if (x->getAttributes (x->display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            ++viewable;
    }

    if (children != nullptr)
        x->xfree (children);

    return viewable;
}
// The area must lie wholly on the screen, or the X server answers XGetImage with an error.
std::vector<std::uint32_t> ScreenInput::capture (int left, int top, int width, int height)
{
    // One read of the root window: the screen as it shows, all windows
    // composed, without walking the windows one by one.
    auto* image = x->getImage (x->display, x->defaultRoot (x->display), left, top, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;
    pixels.reserve ((size_t) width * (size_t) height);

    // The pixel at row 1, column 2 of an area 4 wide lands at index 6. The mask drops what lies
    // above the low 24 bits, so 0x00336699 becomes 0xFF336699. XGetPixel is a macro that goes
    // through the image's own function pointers, so it needs no loading.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back (0xFF000000u | (std::uint32_t) (XGetPixel (image, column, row) & 0xFFFFFFu));

    // Frees the pixel data along with the image.
    XDestroyImage (image);
    return pixels;
}
} // namespace brumo::host
