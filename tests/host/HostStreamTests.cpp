// The state stream a host hands the component, as a host's own stream: one
// that gives its data in pieces, one that reports its size or not, and one far
// longer than any state of the plug-in's.

#include "ComponentState.h"
#include "HostStream.h"
#include "HostedPlugin.h"
#include "StateFormat.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::String error;
    auto plugin = loadPlugin (48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// What the component itself holds: the host's own copies of the parameters
// are refreshed only by its own restore path, which these tests go around.
double storedWobble (juce::AudioPluginInstance& plugin)
{
    const auto document = juce::parseXML (brumo::test::stateText (withoutTrailer (componentState (plugin))));

    if (document != nullptr)
        if (const auto* param = document->getChildByAttribute ("id", "wobble"))
            return param->getDoubleAttribute ("value");

    return -1.0;
}

juce::MemoryBlock stateWithWobbleAtAQuarter()
{
    auto source = load();
    source->getParameters()[0]->setValueNotifyingHost (0.25f);
    pumpMessages (20);
    return componentState (*source);
}
} // namespace

TEST (HostStream, AStateReadInPiecesIsRestoredWhole)
{
    const auto state = stateWithWobbleAtAQuarter();
    ASSERT_GT (state.getSize(), 300u);

    for (const auto sized : { true, false })
    {
        SCOPED_TRACE (sized ? "a stream that reports its size" : "a stream that does not");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (storedWobble (*plugin), 0.25);

        HostStream stream (state, 100, sized);
        EXPECT_EQ (setComponentState (*plugin, stream), Steinberg::kResultTrue);
        EXPECT_EQ (storedWobble (*plugin), 0.25);
    }
}

TEST (HostStream, AStateBeyondTheLimitIsRefusedUnread)
{
    constexpr Steinberg::int64 limit = BRUMO_MAX_VST3_STATE_BYTES; // the wrapper's, as the build sets it

    // The plug-in's own state first, then megabytes that it would ignore:
    // only the limit can refuse this.
    auto state = stateWithWobbleAtAQuarter();
    juce::MemoryBlock filler ((size_t) (3 * limit / 2), true);
    state.append (filler.getData(), filler.getSize());

    for (const auto sized : { true, false })
    {
        SCOPED_TRACE (sized ? "a stream that reports its size" : "a stream that does not");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        const auto before = storedWobble (*plugin);
        ASSERT_NE (before, 0.25);

        HostStream stream (state, 1 << 20, sized);
        EXPECT_NE (setComponentState (*plugin, stream), Steinberg::kResultTrue);
        EXPECT_EQ (storedWobble (*plugin), before);
        EXPECT_LE (stream.handedOut, limit + 4096) << "read no further than the limit";
    }
}

// The largest document the plug-in takes in, as a project holds it (behind a
// binary header and the wrapper's trailer), is within the wrapper's limit.
TEST (HostStream, TheLargestDocumentThePluginReadsPassesTheWrapper)
{
    const auto ours = brumo::test::stateText (withoutTrailer (stateWithWobbleAtAQuarter()));
    const juce::String closing ("</BrumoState>");
    ASSERT_TRUE (ours.trimEnd().endsWith (closing)) << ours;

    const auto spaces = (int) BRUMO_MAX_DOCUMENT_BYTES - (int) ours.getNumBytesAsUTF8();
    ASSERT_GT (spaces, 0);
    const auto largest = ours.upToLastOccurrenceOf (closing, false, false) + juce::String::repeatedString (" ", spaces) + ours.fromLastOccurrenceOf (closing, true, false);
    ASSERT_EQ (largest.getNumBytesAsUTF8(), (size_t) BRUMO_MAX_DOCUMENT_BYTES);
    const auto state = withTrailer (brumo::test::stateBlock (largest), privateData (false));

    for (const auto sized : { true, false })
    {
        SCOPED_TRACE (sized ? "a stream that reports its size" : "a stream that does not");
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (storedWobble (*plugin), 0.25);

        HostStream stream (state, 1 << 20, sized);
        EXPECT_EQ (setComponentState (*plugin, stream), Steinberg::kResultTrue);
        EXPECT_EQ (storedWobble (*plugin), 0.25);
    }
}
