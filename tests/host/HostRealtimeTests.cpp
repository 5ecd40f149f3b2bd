// The built bundles' audio path allocates nothing, as a host calls it: blocks
// of the announced size, longer ones (which the wrappers cut into slices) and
// bypassed ones; the VST3 through JUCE's hosting, the LV2 through its entry
// points, called as a host calls them. The counting allocator replaces the
// global one for this whole executable, the loaded module included; a
// sanitizer build brings its own, so there this file is left out.

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)

#include "AllocationCounting.h"
#include "DirectLv2Instance.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

using namespace brumo::host;

namespace
{
// Blocks of one length, bypassed or not, as a host sends them.
struct BlockCase
{
    const char* what;
    int blockSize;
    bool bypassed;
};
} // namespace

TEST (HostRealtime, ProcessingThroughTheBundleAllocatesNothing)
{
    constexpr double sampleRate = 48000.0;
    constexpr int announced = 64;

    juce::String error;
    auto plugin = loadPlugin (sampleRate, announced, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, announced);

    // The counter sees what the module itself allocates.
    {
        const CountingScope scope;
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        EXPECT_GT (allocations.load(), 0);
    }

    const BlockCase cases[] = {
        { "the announced size", announced, false },
        { "longer than announced", 1000, false },
        { "bypassed", announced, true },
        { "bypassed and longer", 1000, true },
        { "back from the bypass", 1000, false },
    };

    auto* bypass = plugin->getParameters()[7];
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bypass->setValueNotifyingHost (c.bypassed ? 1.0f : 0.0f);
        juce::AudioBuffer<float> buffer (2, c.blockSize);

        for (int block = 0; block < 8; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.01f * (float) (i + ch)));

            int allocationsSeen = 0;

            {
                const CountingScope scope;
                plugin->processBlock (buffer, midi);
                allocationsSeen = allocations.load();
            }

            EXPECT_EQ (allocationsSeen, 0) << "block " << block;
        }
    }

    plugin->releaseResources();
}

TEST (HostRealtime, RunningTheLv2BundleAllocatesNothing)
{
    constexpr int announced = 64, longer = 1000;
    DirectLv2Instance plugin (48000.0, announced, longer);
    ASSERT_TRUE (plugin.exists());

    const BlockCase cases[] = {
        { "the announced size", announced, false },
        { "shorter than announced", 17, false },
        { "back to the announced size", announced, false },
        { "longer than announced", longer, false },
        { "bypassed", announced, true },
        { "bypassed and longer", longer, true },
        { "back from the bypass", longer, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        plugin.setEnabled (! c.bypassed);

        for (int block = 0; block < 8; ++block)
        {
            plugin.fillInput (c.blockSize, 0);
            int allocationsSeen = 0;

            {
                const CountingScope scope;
                plugin.run (c.blockSize);
                allocationsSeen = allocations.load();
            }

            EXPECT_EQ (allocationsSeen, 0) << "block " << block;
        }
    }
}

#endif
