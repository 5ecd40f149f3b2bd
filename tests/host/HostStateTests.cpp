#include "ComponentState.h"
#include "HostedPlugin.h"
#include "StateFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brumo::host;

namespace
{
// Normalised values the host sets, one per plug-in parameter in the order the
// host lists them: wobble 0.25, rate index 6 of 0..7 ("1/16T"), free rate
// where the skewed control sits at 0.5 (3.075 Hz, which the 0.01 Hz grid
// makes 3.08), bounce 0.125, squish 0.75, mix 0.5, output
// (-6 + 24) / 36 = 0.5 (-6 dB).
constexpr float hostValues[] = { 0.25f, 6.0f / 7.0f, 0.5f, 0.125f, 0.75f, 0.5f, 0.5f };
// What a restore brings back: the stored plain values, normalised again. Only
// the free rate moved, to 3.08 Hz: ((3.08 - 0.1) / 11.9) ^ 0.5.
const float restoredValues[] = { 0.25f, 6.0f / 7.0f, (float) std::sqrt ((3.08 - 0.1) / 11.9), 0.125f, 0.75f, 0.5f, 0.5f };
constexpr const char* expectedTexts[] = { "0.2500", "1/16T", "3.08", "0.1250", "0.7500", "0.5000", "-6.0" };
constexpr int numPluginParameters = 7; // the wrapper's bypass follows them

void expectRestoredValues (juce::AudioPluginInstance& plugin)
{
    const auto& params = plugin.getParameters();

    for (int i = 0; i < numPluginParameters; ++i)
    {
        SCOPED_TRACE (params[i]->getName (100));
        EXPECT_NEAR (params[i]->getValue(), restoredValues[i], 1.0e-5f);
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expectedTexts[i]);
    }
}
} // namespace

TEST (HostState, StateRoundTripsThroughTheModule)
{
    juce::String error;
    auto source = loadPlugin (48000.0, 512, error);
    ASSERT_NE (source, nullptr) << error;

    const auto& sourceParams = source->getParameters();
    ASSERT_GE (sourceParams.size(), numPluginParameters);

    for (int i = 0; i < numPluginParameters; ++i)
        sourceParams[i]->setValueNotifyingHost (hostValues[i]);

    pumpMessages (50);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadPlugin (48000.0, 512, error);
    ASSERT_NE (restored, nullptr) << error;

    // A fresh instance starts at the defaults, so a restore has to move it.
    ASSERT_NE (restored->getParameters()[0]->getCurrentValueAsText(), expectedTexts[0]);

    restored->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (50);

    expectRestoredValues (*restored);

    // What the restored instance saves is the same state again.
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST (HostState, GarbageStateLeavesTheInstanceAsItWas)
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto& params = plugin->getParameters();
    params[0]->setValueNotifyingHost (hostValues[0]);
    pumpMessages (50);

    juce::MemoryBlock before;
    plugin->getStateInformation (before);

    const char garbage[] = "definitely not a plug-in state";
    plugin->setStateInformation (garbage, (int) sizeof (garbage));
    pumpMessages (50);

    EXPECT_EQ (params[0]->getCurrentValueAsText(), expectedTexts[0]);

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_EQ (after, before);
}

// A project saved by an earlier build (with the values above) restores to
// the same values, and the restored instance saves the same document.
TEST (HostState, AProjectOfAnEarlierBuildRestoresAlike)
{
    juce::MemoryBlock project;
    ASSERT_TRUE (juce::File (BRUMO_FIXTURES_DIR).getChildFile ("host-vst3-project.state").loadFileAsData (project));

    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    plugin->setStateInformation (project.getData(), (int) project.getSize());
    pumpMessages (50);

    expectRestoredValues (*plugin);

    const auto saved = brumo::test::stateText (withoutTrailer (componentState (*plugin)));
    const auto earlier = brumo::test::stateText (withoutTrailer (componentStateOf (project)));
    EXPECT_TRUE (brumo::test::holdsEarlierDocument (saved, earlier)) << saved << "\ninstead of\n"
                                                                     << earlier;
}

// A project's state of any format version, or of none, is read as today's
// format, and the instance then saves the current one.
TEST (HostState, ProjectsOfAnyFormatVersionAreRestored)
{
    for (const auto* version : brumo::test::versionsReadAsToday)
    {
        SCOPED_TRACE (version != nullptr ? version : "(none)");
        juce::String error;
        auto plugin = loadPlugin (48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_NE (plugin->getParameters()[0]->getCurrentValueAsText(), expectedTexts[0]);

        restoreComponentState (*plugin, withTrailer (brumo::test::stateBlock (brumo::test::documentWithVersion (version)), privateData (false)));
        pumpMessages (50);
        EXPECT_EQ (plugin->getParameters()[0]->getCurrentValueAsText(), expectedTexts[0]);

        const auto saved = juce::parseXML (brumo::test::stateText (withoutTrailer (componentState (*plugin))));
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("formatVersion"), "1");
    }
}
