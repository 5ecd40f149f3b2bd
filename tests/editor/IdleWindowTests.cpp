// A window on the desktop with nothing moving in it: the framework's timer
// thread must rest, and still serve a repaint or a refresh listener at once
// when one comes. A plug-in's editor window is such a window between its
// frames, for as long as a musician keeps it open. And a timer's tick must
// wake the timer thread no more often than it needs to.

#include "EditorTestSupport.h"
#include "ScreenInput.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

using namespace brumo::test;

namespace
{
// How often the process's threads other than this one (the framework's
// timer thread among them) have gone to sleep and been woken, from the
// kernel's count of their voluntary context switches.
juce::int64 backgroundWakeUps()
{
    const auto self = juce::String ((int) ::getpid());
    juce::int64 total = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getFileName() == self)
            continue;

        std::ifstream status (task.getChildFile ("status").getFullPathName().toStdString());

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                total += std::stoll (line.substr (line.find (':') + 1));
    }

    return total;
}

struct CountingWindow : juce::Component
{
    CountingWindow()
    {
        setOpaque (true);
        // Clear of the other tests' windows on the shared display (the hosts'
        // at the top left, the editors' at the right), whose comings and
        // goings would expose it and have it painted.
        setBounds (60, 620, 240, 160);
        addToDesktop (0);
        setVisible (true);
    }

    ~CountingWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (colour);
    }

    // The window's middle pixel as the screen shows it.
    juce::Colour onScreen()
    {
        const auto centre = getScreenBounds().getCentre();
        const auto pixels = screen.capture (centre.x, centre.y, 1, 1);
        return pixels.size() == 1 ? juce::Colour ((juce::uint32) pixels.front()) : juce::Colour();
    }

    juce::Colour colour = juce::Colours::hotpink;
    int paints = 0;
    brumo::host::ScreenInput screen;
};
} // namespace

TEST (IdleWindow, WakesNoThreadUntilAskedAndServesAtOnce)
{
    installTolerantXErrorHandler();

    // A timer of the test's own starts the timer thread, for the baseline.
    juce::TimedCallback keepsTheThread ([] {});
    keepsTheThread.startTimer (60000);
    pumpMessages (200);

    auto before = backgroundWakeUps();
    pumpMessages (1000);
    const auto withoutWindow = backgroundWakeUps() - before;

    CountingWindow window;
    ASSERT_TRUE (pumpUntil ([&window] { return window.paints > 0; }));
    pumpMessages (1000); // mapped, painted, at rest

    const auto paintsAtRest = window.paints;
    before = backgroundWakeUps();
    pumpMessages (1000);
    const auto atRest = backgroundWakeUps() - before;

    // A refresh callback at 100 Hz, as the fallback rate runs it under a
    // display that names no rate, wakes it twice a tick.
    EXPECT_LT (atRest - withoutWindow, 25) << atRest << " wake-ups at rest, " << withoutWindow << " without a window";
    EXPECT_EQ (window.paints, paintsAtRest);

    // A repaint asked for at rest is served within a few refresh periods (a
    // loaded machine may take longer, but not the second a resting tick takes),
    // and reaches the screen then, not with some later paint.
    ASSERT_TRUE (window.screen.isAvailable());
    EXPECT_EQ (window.onScreen(), juce::Colours::hotpink);
    window.colour = juce::Colours::mediumseagreen;
    const auto asked = juce::Time::getMillisecondCounterHiRes();
    window.repaint();
    ASSERT_TRUE (pumpUntil ([&window, paintsAtRest] { return window.paints > paintsAtRest; }, 1000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 500.0);
    EXPECT_TRUE (pumpUntil ([&window] { return window.onScreen() == juce::Colours::mediumseagreen; }, 500)) << "the screen still shows " << window.onScreen().toDisplayString (false);

    // A refresh listener added at rest is called at the display's rate.
    pumpMessages (300);
    int refreshes = 0;
    {
        juce::VBlankAttachment listener (&window, [&refreshes] { ++refreshes; });
        pumpMessages (500);
    }
    EXPECT_GT (refreshes, 12) << "in half a second";

    // And once it has gone, the window rests again.
    pumpMessages (300);
    before = backgroundWakeUps();
    pumpMessages (1000);
    EXPECT_LT (backgroundWakeUps() - before - withoutWindow, 25);
}

// The timer thread asks whether its last callback has been served, with a
// zero timeout, each time a timer is due: the question must not put it to
// sleep, or every tick of the editor's timer costs a sleep and a wake-up.
TEST (TimerThread, AZeroTimeoutChecksWithoutSleeping)
{
    const auto ownSleeps = [] {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (juce::int64) usage.ru_nvcsw;
    };

    juce::WaitableEvent event;
    int signalled = 0;
    const auto sleptBefore = ownSleeps();

    for (int i = 0; i < 200; ++i)
        signalled += event.wait (0) ? 1 : 0;

    EXPECT_LT (ownSleeps() - sleptBefore, 20) << "in 200 checks";
    EXPECT_EQ (signalled, 0);

    // A signalled event is still seen, and resets.
    event.signal();
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (event.wait (0));

    // A tick wakes the timer thread when it is due and when its callback has
    // been served: twice.
    int ticks = 0;
    juce::TimedCallback timer ([&ticks] { ++ticks; });
    timer.startTimer (10);
    pumpMessages (200);

    // A loaded machine serves some ticks late, and the thread then waits for
    // the message thread too; a sleeping check costs every tick its extra
    // wake-up, so the best of a few windows tells the two apart.
    double bestRatio = 1.0e9;
    juce::String windows;

    for (int window = 0; window < 5 && bestRatio >= 2.5; ++window)
    {
        const auto wakeUpsBefore = backgroundWakeUps();
        const auto ticksBefore = ticks;
        pumpMessages (500);
        const auto wakeUps = backgroundWakeUps() - wakeUpsBefore;
        const auto ticked = ticks - ticksBefore;

        ASSERT_GT (ticked, 15);
        bestRatio = std::min (bestRatio, (double) wakeUps / ticked);
        windows << juce::String (wakeUps) << " wake-ups in " << ticked << " ticks; ";
    }

    EXPECT_LT (bestRatio, 2.5) << windows;
}
