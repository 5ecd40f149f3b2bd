// The Standalone app under Xvfb with no sound card: it starts, shows the
// editor in its window, keeps its settings where JUCE keeps them and quits
// cleanly when its window is closed.

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None, Bool) would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int editorWidth = 500, editorHeight = 420;

// The app, started with a private HOME so its settings and presets land in
// a folder of the test's own.
class App
{
public:
    explicit App (const fs::path& home)
    {
        std::vector<std::string> env { "HOME=" + home.string() };

        for (auto** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("HOME=", 0) != 0)
                env.emplace_back (*e);

        std::vector<char*> envp;

        for (auto& e : env)
            envp.push_back (e.data());

        envp.push_back (nullptr);
        // BRUMO_STANDALONE_APP in the environment names an installed app to start instead.
        const auto* installed = std::getenv ("BRUMO_STANDALONE_APP");
        const std::string app = installed != nullptr ? installed : BRUMO_STANDALONE_APP;
        char* argv[] = { const_cast<char*> (app.c_str()), nullptr };
        started = posix_spawn (&pid, app.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
    }

    ~App()
    {
        if (started && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    // The exit status once the process has ended within the time, else -1.
    int waitForExit (std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;

        while (std::chrono::steady_clock::now() < end)
        {
            int status = 0;

            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }

            std::this_thread::sleep_for (20ms);
        }

        return -1;
    }

    bool started = false;

private:
    pid_t pid = 0;
    bool exited = false;
};

// The app's top-level window, found by its X class name.
Window findAppWindow (Display* display, const char* className)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XClassHint hint {};
            XWindowAttributes attributes {};

            if (XGetClassHint (display, children[i], &hint) != 0)
            {
                if (hint.res_class != nullptr && std::string (hint.res_class) == className
                    && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];

                XFree (hint.res_name);
                XFree (hint.res_class);
            }
        }

        XFree (children);
    }

    return found;
}

// What a window manager sends when the user clicks the close button.
void askToClose (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}
} // namespace

TEST (StandaloneSmoke, StartsWithoutASoundCardShowsTheEditorAndQuitsCleanly)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "the test needs an X display (run it under xvfb-run)";

    // A window manager would have made these atoms; JUCE only looks up the
    // ones that exist when it starts, so without them it would not know the
    // close request.
    XInternAtom (display, "WM_PROTOCOLS", False);
    XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);

    const auto home = fs::temp_directory_path() / ("brumo-standalone-" + std::to_string (getpid()));
    fs::create_directories (home);

    {
        App app (home);
        ASSERT_TRUE (app.started);

        Window window = 0;

        for (int i = 0; i < 300 && window == 0; ++i)
        {
            std::this_thread::sleep_for (50ms);
            window = findAppWindow (display, "Brumo");
            ASSERT_EQ (app.waitForExit (0ms), -1) << "the app ended on its own";
        }

        ASSERT_NE (window, 0u) << "no window of class Brumo appeared";
        std::this_thread::sleep_for (1s); // the editor's first frames

        // The window holds the editor at its size, under JUCE's title bar and
        // the bar that says the input is muted (nothing to hear here).
        XWindowAttributes attributes {};
        ASSERT_NE (XGetWindowAttributes (display, window, &attributes), 0);
        EXPECT_EQ (attributes.width, editorWidth + 2); // one-pixel border
        EXPECT_GE (attributes.height, editorHeight + 2);
        EXPECT_LE (attributes.height, editorHeight + 100);

        const auto shot = fs::path (BRUMO_TEST_OUTPUT_DIR) / "standalone.png";
        fs::create_directories (shot.parent_path());
        fs::remove (shot);
        const auto command = "xwd -silent -id " + std::to_string (window) + " | convert xwd:- png:'" + shot.string() + "'";
        EXPECT_EQ (std::system (command.c_str()), 0) << command;
        EXPECT_TRUE (fs::exists (shot));

        // The editor fills the bottom of the window: its top left corner is
        // the background's peach-pink, not the window's dark grey.
        auto* image = XGetImage (display, window, 3, attributes.height - 1 - editorHeight + 2, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE (image, nullptr);
        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        const auto red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
        EXPECT_GT (red, 240u);
        EXPECT_GT (blue, 200u);
        EXPECT_LT (green, red);

        askToClose (display, window);
        EXPECT_EQ (app.waitForExit (20s), 0);
    }

    XCloseDisplay (display);

    // JUCE keeps the app's audio settings and the plug-in's state in
    // ~/.config/Brumo.settings, written when the app quits.
    const auto settings = home / ".config" / "Brumo.settings";
    EXPECT_TRUE (fs::exists (settings));
    std::ifstream in (settings);
    const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    EXPECT_NE (text.find ("filterState"), std::string::npos) << text;

    fs::remove_all (home);
}
