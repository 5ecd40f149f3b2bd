#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce::detail
{
// Defined by juce_events; dispatches one pending message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace brumo::host
{
juce::File installedVst3Bundle()
{
    // The first Brumo.vst3 in the folders where JUCE's VST3 hosting looks,
    // as a DAW's scan finds it: the user's ~/.vst3 before the system's.
    juce::VST3PluginFormat vst3;

    for (const auto& path : vst3.searchPathsForPlugins (vst3.getDefaultLocationsToSearch(), true, false))
        if (juce::File (path).getFileName() == "Brumo.vst3")
            return juce::File (path);

    return {};
}

juce::File bundle (Format format)
{
    // With BRUMO_VST3_INSTALLED set, the VST3 tests host the installed
    // bundle found on the search path instead of the one built here.
    if (format == Format::vst3 && std::getenv ("BRUMO_VST3_INSTALLED") != nullptr)
        return installedVst3Bundle();

    // The VST3 module lies in Brumo.vst3/Contents/<architecture>/; the LV2
    // module at the top of Brumo.lv2.
    if (format == Format::lv2)
        return juce::File (BRUMO_LV2_MODULE_DIR);

    return juce::File (BRUMO_VST3_MODULE_DIR).getParentDirectory().getParentDirectory();
}

static std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
{
    if (format == Format::lv2)
        return std::make_unique<juce::LV2PluginFormat>();

    return std::make_unique<juce::VST3PluginFormat>();
}

juce::File outputFolder()
{
    const juce::File folder (BRUMO_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

static juce::OwnedArray<juce::PluginDescription> scan (juce::AudioPluginFormat& pluginFormat, const juce::File& bundleFile)
{
    juce::OwnedArray<juce::PluginDescription> found;
    pluginFormat.findAllTypesForFile (found, bundleFile.getFullPathName());
    return found;
}

juce::OwnedArray<juce::PluginDescription> scanBundle (Format format) { return scan (*makeFormat (format), bundle (format)); }

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize, juce::String& error, Format format)
{
    return loadPlugin (bundle (format), sampleRate, blockSize, error, format);
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundleFile, double sampleRate, int blockSize, juce::String& error, Format format)
{
    // Scanned and created through the same format, as in a DAW: an LV2 host
    // only knows the bundles that its own world has loaded.
    auto* pluginFormat = makeFormat (format).release();
    juce::AudioPluginFormatManager formats;
    formats.addFormat (pluginFormat);
    auto found = scan (*pluginFormat, bundleFile);

    if (found.isEmpty())
    {
        error = "no plug-in found in " + bundleFile.getFullPathName();
        return {};
    }

    return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

void expectLayouts (juce::AudioPluginInstance& plugin, std::initializer_list<LayoutCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin.checkBusesLayoutSupported (layout), c.supported);
    }
}
} // namespace brumo::host
