#pragma once

#include "processor/BrumoAudioProcessor.h"
#include "render/FileRenderer.h"

#include <atomic>

// One render of a file through the command line's renderer, on a thread of
// its own so that the window stays responsive. The processor it renders with
// is made and destroyed with this object, on the message thread; only its
// processing runs on the render thread.
class BackgroundRender final : private juce::Thread
{
public:
    // Starts at once.
    BackgroundRender (const juce::File& input, const juce::File& output, const FileRenderer::Settings& settings);

    // Stops a render still running (which then leaves no file) and waits.
    ~BackgroundRender() override;

    // The settings that render as this processor sounds now, at this tempo.
    static FileRenderer::Settings settingsFor (BrumoAudioProcessor& processor, double bpm, bool tail);

    void cancel() noexcept { cancelled = true; }
    double getProgress() const noexcept { return progress.load(); } // 0 .. 1
    bool isFinished() const noexcept { return finished.load(); }

    // Once finished: empty on success, else why it failed or stopped.
    const juce::String& getProblem() const noexcept { return problem; }
    bool wasCancelled() const noexcept { return cancelled.load(); }

    const juce::File& getOutput() const noexcept { return output; }

private:
    void run() override;

    const juce::File input, output;
    const FileRenderer::Settings settings;
    BrumoAudioProcessor processor;
    juce::String problem;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> cancelled { false }, finished { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRender)
};
