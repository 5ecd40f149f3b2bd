// Built only into the test copies of the plug-in's modules (tests/realtime),
// never into a shipped one: the linker sends the wrapper's call of
// createPluginFilter() here (--wrap), so that a test can suspend the
// processor a host created through the module, as the processor's own code
// may, and see what the wrapper gives the host meanwhile.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

extern "C" juce::AudioProcessor* __real__Z18createPluginFilterv();

namespace
{
std::atomic<juce::AudioProcessor*> lastCreated { nullptr };
} // namespace

extern "C" juce::AudioProcessor* __wrap__Z18createPluginFilterv()
{
    auto* processor = __real__Z18createPluginFilterv();
    lastCreated = processor;
    return processor;
}

// Suspends (non-zero) or resumes the processor this module created last; for
// a test to call only while that instance lives.
extern "C" __attribute__ ((visibility ("default"))) void brumoTestSuspendProcessing (int shouldBeSuspended)
{
    if (auto* processor = lastCreated.load())
        processor->suspendProcessing (shouldBeSuspended != 0);
}
