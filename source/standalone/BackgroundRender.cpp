#include "BackgroundRender.h"

BackgroundRender::BackgroundRender (const juce::File& inputFile, const juce::File& outputFile, const FileRenderer::Settings& renderSettings)
    : juce::Thread ("Brumo render")
    , input (inputFile)
    , output (outputFile)
    , settings (renderSettings)
{
    startThread();
}

BackgroundRender::~BackgroundRender()
{
    cancel();
    stopThread (-1);
}

FileRenderer::Settings BackgroundRender::settingsFor (BrumoAudioProcessor& processor, double bpm, bool tail)
{
    FileRenderer::Settings renderSettings;

    // Every plain value the engine reads, as the renderer's presets give
    // them: the Standalone's processor always holds a preset (Init at the
    // least), so this renders as the command line does with that preset and
    // the changes made since.
    for (size_t i = 0; i < renderSettings.values.size(); ++i)
        if (auto* value = processor.apvts.getRawParameterValue (ParameterTable::entries[i].id))
            renderSettings.values[i] = value->load();

    renderSettings.bpm = bpm;
    renderSettings.tail = tail;
    return renderSettings;
}

void BackgroundRender::run()
{
    problem = FileRenderer::render (
        processor,
        input,
        output,
        settings,
        [this] (double share) { progress = share; },
        cancelled);
    finished = true;
}
