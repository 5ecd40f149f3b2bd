#include "AllocationCounting.h"
#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The audio path allocates nothing and takes no lock (AllocationCounting.h
// counts both), and makes no system call: each block also runs in a child
// process that the kernel allows none. Every test runs on each kernel path.

namespace
{
volatile void* sink = nullptr;

TEST (EngineRealtime, CountersSeeAllocationsAndLocks)
{
    int allocationsSeen = 0, locksSeen = 0;

    {
        const CountingScope scope;

        sink = malloc (16);
        free (const_cast<void*> (sink));
        auto* object = new std::vector<float> (100);
        sink = object;
        delete object;

        juce::CriticalSection section;
        {
            const juce::ScopedLock lock (section);
        }

        allocationsSeen = allocations.load();
        locksSeen = locks.load();
    }

    // malloc, the vector and its storage
    EXPECT_GE (allocationsSeen, 3);
    EXPECT_GE (locksSeen, 1);
}

using brumo::wobble::KernelPath;

struct RealtimeCase
{
    double sampleRate;
    int announcedBlockSize;
    int numChannels;
};

constexpr RealtimeCase realtimeCases[] = { { 44100.0, 512, 2 }, { 48000.0, 64, 1 }, { 96000.0, 4096, 2 }, { 48000.0, 1, 2 } };
constexpr int blockSizes[] = { 1, 63, 64, 512, 513, 4096, 10000 };

// Each case's processor, prepared on one path, and the blocks it gets with
// parameter moves between them, so the smoothers ramp inside them.
class RealtimeRun
{
public:
    RealtimeRun (const RealtimeCase& c, KernelPath path)
        : realtimeCase (c)
    {
        const brumo::test::ScopedKernelPath usingPath (path);
        playHead.bpm = 128.0;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (c.sampleRate, c.announcedBlockSize);
    }

    ~RealtimeRun() { processor.setPlayHead (nullptr); }

    // Now and then bypassed, so both crossfades run too.
    juce::AudioBuffer<float> nextBlock (int blockSize)
    {
        bypassed = blockSize % 2 == 1;
        settings.wobble = settings.wobble > 0.5f ? 0.2f : 0.9f;
        settings.rate = (settings.rate + 3) % 8;
        settings.gainDb = -settings.gainDb + 3.0f;
        brumo::test::applySettings (processor, settings);

        juce::AudioBuffer<float> buffer (realtimeCase.numChannels, blockSize);
        brumo::test::fillTestSignal (buffer, realtimeCase.sampleRate);
        return buffer;
    }

    bool isBypassed() const { return bypassed; }

    void process (juce::AudioBuffer<float>& buffer)
    {
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }

private:
    RealtimeCase realtimeCase;
    BrumoAudioProcessor processor;
    brumo::test::TempoPlayHead playHead;
    juce::MidiBuffer midi;
    brumo::reference::Settings settings;
    bool bypassed = false;

    JUCE_DECLARE_NON_COPYABLE (RealtimeRun)
};

class EngineRealtimeOnPath : public ::testing::TestWithParam<KernelPath>
{
protected:
    void SetUp() override
    {
        if (! brumo::wobble::canRun (GetParam()))
            GTEST_SKIP() << "this CPU cannot run the " << brumo::test::nameOf (GetParam()) << " path";
    }
};

// Each case's run on the path, block by block, every block already filled
// and its parameters moved.
void forEveryBlock (KernelPath path, const std::function<void (RealtimeRun&, juce::AudioBuffer<float>&)>& check)
{
    for (const auto& c : realtimeCases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, announced " << c.announcedBlockSize << ", channels " << c.numChannels);
        RealtimeRun run (c, path);

        for (const auto blockSize : blockSizes)
        {
            auto buffer = run.nextBlock (blockSize);
            SCOPED_TRACE (testing::Message() << blockSize << (run.isBypassed() ? ", bypassed" : ""));
            check (run, buffer);
        }
    }
}

TEST_P (EngineRealtimeOnPath, ProcessingAllocatesNothingAndTakesNoLock)
{
    forEveryBlock (GetParam(), [] (RealtimeRun& run, juce::AudioBuffer<float>& buffer) {
        const auto counted = countWhile ([&] { run.process (buffer); });
        EXPECT_EQ (counted.allocations, 0);
        EXPECT_EQ (counted.locks, 0);

        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, buffer.getNumSamples())));
    });
}

// The exit status of a child process that runs work under the kernel's
// strict secure-computing mode, in which any system call but read, write and
// exit kills it.
int statusWithoutSystemCalls (const std::function<void()>& work)
{
    const auto child = fork();

    if (child == 0)
    {
        if (prctl (PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            _exit (2);

        work();
        syscall (SYS_exit, 0); // the thread's own exit: exit_group is not allowed
    }

    int status = -1;
    waitpid (child, &status, 0);
    return status;
}

TEST (EngineRealtime, StrictModeKillsASystemCall)
{
    const auto status = statusWithoutSystemCalls ([] { syscall (SYS_getpid); });
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "status " << status;
}

TEST_P (EngineRealtimeOnPath, ProcessingMakesNoSystemCall)
{
    forEveryBlock (GetParam(), [] (RealtimeRun& run, juce::AudioBuffer<float>& buffer) {
        const auto status = statusWithoutSystemCalls ([&] { run.process (buffer); });
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;

        // The parent goes on from the same state, so the next block starts
        // where a host's would.
        run.process (buffer);
    });
}

INSTANTIATE_TEST_SUITE_P (Paths,
                          EngineRealtimeOnPath,
                          ::testing::ValuesIn (brumo::test::kernelPaths),
                          [] (const auto& p) { return std::string (brumo::test::nameOf (p.param)); });
} // namespace
