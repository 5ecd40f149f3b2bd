/*
 * Runs the command line renderer: reads the arguments into a request, then renders its jobs one
 * after another on the main thread, drawing a bar on the error stream. Nothing is rendered unless
 * the whole request parsed. A signal handler and the running render share one atomic flag, which
 * is how Ctrl-C stops a render between blocks. The first job that fails or is interrupted ends the
 * run, and outputs finished before it stay.
 */
#include "FileRenderer.h"
#include "RenderRequest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
// Exit statuses.
constexpr int renderFailed = 1;
constexpr int badCommandLine = 2;
// 128 plus SIGINT's number, 2. A stop by SIGTERM returns it too.
constexpr int interruptedStatus = 130; // as a shell reports a Ctrl-C

std::atomic<bool> interrupted { false };
static_assert (std::atomic<bool>::is_always_lock_free); // set from a signal handler

// Does no more than store the flag, as little else is allowed inside a signal handler; the message
// is printed later, in main.
extern "C" void onInterrupt (int) { interrupted.store (true); }

void printError (const juce::String& message) { std::fprintf (stderr, "brumo-render: %s\n", message.toRawUTF8()); }

// A one-line bar on the error stream, redrawn when its percentage changes.
class ProgressBar
{
public:
    ProgressBar (bool shown, juce::String label)
        : visible (shown)
        , name (std::move (label))
    {
    }

    // Called far more often than the percentage changes, so equal percentages return early. A
    // share of 0.505 gives 50 percent and 50 * 30 / 100 = 15 filled cells of 30. The carriage
    // return draws each bar over the last.
    void show (double share)
    {
        const auto percent = juce::jlimit (0, 100, (int) (share * 100.0));

        if (! visible || percent == lastPercent)
            return;

        lastPercent = percent;
        constexpr int width = 30;
        const auto filled = percent * width / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%% %s", juce::String::repeatedString ("#", filled).toRawUTF8(), juce::String::repeatedString (".", width - filled).toRawUTF8(), percent, name.toRawUTF8());
        std::fflush (stderr);
    }

    void finish()
    {
        // Ends the bar's line so that a following error starts on a fresh one; if nothing was
        // drawn, no blank line appears.
        if (visible && lastPercent >= 0)
            std::fprintf (stderr, "\n");
    }

private:
    const bool visible;
    const juce::String name;
    // Below any real percentage, so that 0 percent is drawn too.
    int lastPercent = -1;
};
} // namespace

int main (int argc, char** argv)
{
    // The processor's parameter tree runs timers: it needs the message
    // manager, but no display and no audio device.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto request = RenderRequest::parse (arguments, juce::File::getCurrentWorkingDirectory(), error);

    // Success is told by error staying empty, since parse returns a request either way.
    if (error.isNotEmpty())
    {
        printError (error);
        return badCommandLine;
    }

    if (request.helpOnly)
    {
        std::printf ("%s", RenderRequest::usage().toRawUTF8());
        return 0;
    }

    // Installed only after parsing, so until here a signal ends the process in the default way.
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    const auto showProgress = request.progress == RenderRequest::Progress::always
                              || (request.progress == RenderRequest::Progress::onTerminal && ::isatty (STDERR_FILENO) != 0);

    for (const auto& job : request.jobs)
    {
        ProgressBar bar (showProgress, job.output.getFileName());
        const auto problem = FileRenderer::render (
            job.input,
            job.output,
            request.settings,
            [&bar] (double share) { bar.show (share); },
            interrupted);
        bar.finish();

        // Tested before problem, because a cancelled render returns a reason as well and would
        // otherwise exit as a plain failure.
        if (interrupted.load())
        {
            printError ("interrupted; " + job.output.getFullPathName() + " not written");
            return interruptedStatus;
        }

        if (problem.isNotEmpty())
        {
            printError (problem);
            return renderFailed;
        }
    }

    return 0;
}
