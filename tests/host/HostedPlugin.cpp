#include "HostedPlugin.h"

namespace juce::detail
{
// Defined by juce_events; dispatches one pending message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace brumo::host
{
// The module lies in Brumo.vst3/Contents/<architecture>/.
juce::File bundle() { return juce::File (BRUMO_VST3_MODULE_DIR).getParentDirectory().getParentDirectory(); }

juce::File outputFolder()
{
    const juce::File folder (BRUMO_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize, juce::String& error)
{
    auto found = scanBundle();

    if (found.isEmpty())
    {
        error = "no plug-in found in " + bundle().getFullPathName();
        return {};
    }

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace brumo::host
