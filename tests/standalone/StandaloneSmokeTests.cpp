// The Standalone app under Xvfb with no sound card: it starts, shows the
// file player above the editor in its window, keeps its settings where JUCE
// keeps them and quits cleanly when its window is closed; started with an
// audio file, it loads it into the player.

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None, Bool) would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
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
constexpr int playerHeight = 64; // the file player's strip above the editor

// The app, started with a private HOME so its settings and presets land in
// a folder of the test's own.
class App
{
public:
    App (const fs::path& home, const std::vector<std::string>& arguments)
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
        std::vector<char*> argv { const_cast<char*> (app.c_str()) };

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);
        started = posix_spawn (&pid, app.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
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
// Starts the app with these arguments under a private HOME, photographs its
// window into the test output folder, closes it and returns the settings
// file it wrote.
std::string startPhotographAndQuit (const fs::path& home, const std::vector<std::string>& arguments, const std::string& pictureName)
{
    Display* display = XOpenDisplay (nullptr);
    EXPECT_NE (display, nullptr) << "the test needs an X display (run it under xvfb-run)";

    if (display == nullptr)
        return {};

    // A window manager would have made these atoms; JUCE only looks up the
    // ones that exist when it starts, so without them it would not know the
    // close request.
    XInternAtom (display, "WM_PROTOCOLS", False);
    XInternAtom (display, "WM_DELETE_WINDOW", False);

    // The pointer away from the window, so that no tooltip shows.
    XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, 0, 0);
    XSync (display, False);

    [&] {
        App app (home, arguments);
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

        // The window holds the player's strip and the editor at its size,
        // under JUCE's title bar.
        XWindowAttributes attributes {};
        ASSERT_NE (XGetWindowAttributes (display, window, &attributes), 0);
        EXPECT_EQ (attributes.width, editorWidth + 2); // one-pixel border
        EXPECT_GE (attributes.height, playerHeight + editorHeight + 2);
        EXPECT_LE (attributes.height, playerHeight + editorHeight + 100);

        const auto shot = fs::path (BRUMO_TEST_OUTPUT_DIR) / pictureName;
        fs::create_directories (shot.parent_path());
        fs::remove (shot);
        const auto command = "xwd -silent -id " + std::to_string (window) + " | convert xwd:- png:'" + shot.string() + "'";
        EXPECT_EQ (std::system (command.c_str()), 0) << command;
        EXPECT_TRUE (fs::exists (shot));

        // The editor fills the bottom of the window: its top left corner is
        // the background's peach-pink, not the window's dark grey nor the
        // strip's paler blush.
        auto* image = XGetImage (display, window, 3, attributes.height - 1 - editorHeight + 2, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE (image, nullptr);
        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        const auto red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
        EXPECT_GT (red, 240u);
        EXPECT_GT (blue, 200u);
        EXPECT_LT (green, red);
        EXPECT_LT (green, 0xf0u);

        askToClose (display, window);
        EXPECT_EQ (app.waitForExit (20s), 0);
        }();

    XCloseDisplay (display);

    // JUCE keeps the app's audio settings and the plug-in's state in
    // ~/.config/Brumo.settings, written when the app quits.
    const auto settings = home / ".config" / "Brumo.settings";
    EXPECT_TRUE (fs::exists (settings));
    std::ifstream in (settings);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// A short stereo file of 16-bit samples, written without the framework.
void writeTone (const fs::path& file)
{
    constexpr int rate = 48000, frames = rate * 2, channels = 2;
    std::ofstream out (file, std::ios::binary);
    const auto put = [&out] (std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put ((char) ((value >> (8 * i)) & 0xff));
    };

    const std::uint32_t dataBytes = frames * channels * 2;
    out.write ("RIFF", 4);
    put (36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    put (16, 4);
    put (1, 2); // integer samples
    put (channels, 2);
    put (rate, 4);
    put (rate * channels * 2, 4);
    put (channels * 2, 2);
    put (16, 2);
    out.write ("data", 4);
    put (dataBytes, 4);

    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < channels; ++channel)
            put ((std::uint32_t) (std::int16_t) (8000.0 * std::sin (2.0 * M_PI * (220.0 + 110.0 * channel) * i / rate)), 2);
}
} // namespace

TEST (StandaloneSmoke, StartsWithoutASoundCardShowsTheEditorAndQuitsCleanly)
{
    const auto home = fs::temp_directory_path() / ("brumo-standalone-" + std::to_string (getpid()));
    fs::create_directories (home);

    const auto settings = startPhotographAndQuit (home, {}, "standalone.png");
    EXPECT_NE (settings.find ("filterState"), std::string::npos) << settings;

    fs::remove_all (home);
}

// The README's picture of the player: the app started with a file to play.
TEST (StandaloneSmoke, StartsWithAFileInThePlayerAndRemembersItsFolder)
{
    const auto home = fs::temp_directory_path() / ("brumo-standalone-file-" + std::to_string (getpid()));
    const auto loops = home / "Music" / "loops";
    fs::create_directories (loops);
    const auto file = loops / "wobble-me.wav";
    writeTone (file);

    const auto settings = startPhotographAndQuit (home, { file.string() }, "standalone-player.png");

    // Opening a file keeps its folder for the next chooser.
    EXPECT_NE (settings.find ("name=\"playerFolder\" val=\"" + loops.string() + "\""), std::string::npos) << settings;

    fs::remove_all (home);
}
