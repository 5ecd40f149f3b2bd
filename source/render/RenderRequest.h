#pragma once

#include "FileRenderer.h"

#include <juce_core/juce_core.h>

// What one run of the renderer is asked to do, read from its command line
// and checked whole before any file is written.
struct RenderRequest
{
    enum class Progress
    {
        onTerminal, // shown when the error stream is a terminal
        always,
        never
    };

    struct Job
    {
        juce::File input, output;
    };

    juce::Array<Job> jobs;
    FileRenderer::Settings settings;
    bool force = false;
    Progress progress = Progress::onTerminal;
    bool helpOnly = false;

    // Reads the arguments (without the program's name) relative to the
    // working folder. On failure, error holds one line naming the problem.
    static RenderRequest parse (const juce::StringArray& arguments, const juce::File& workingFolder, juce::String& error);

    static juce::String usage();
};
