#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <pthread.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

// This executable replaces the global allocation functions and the mutex lock
// with counting versions, so that the audio path can be shown to allocate
// nothing and take no lock. Only calls on a thread that has switched counting
// on are counted. System calls are shown absent by running the audio path in
// a child process that the kernel allows none.

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
    int __pthread_mutex_lock (pthread_mutex_t*);
    int __pthread_mutex_trylock (pthread_mutex_t*);
}

// glibc keeps these under their old versions only.
__asm__(".symver __pthread_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver __pthread_mutex_trylock,__pthread_mutex_trylock@GLIBC_2.2.5");

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void countAllocation() noexcept
{
    if (countingOnThisThread)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void countLock() noexcept
{
    if (countingOnThisThread)
        locks.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (std::size_t size)
{
    countAllocation();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    countAllocation();

    if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Counts what happens on this thread while it lives.
class CountingScope
{
public:
    CountingScope()
    {
        allocations = 0;
        locks = 0;
        countingOnThisThread = true;
    }

    ~CountingScope() { countingOnThisThread = false; }

    JUCE_DECLARE_NON_COPYABLE (CountingScope)
};
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        countAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* p) { __libc_free (p); }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        return __pthread_mutex_lock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        countLock();
        return __pthread_mutex_trylock (mutex);
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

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

    juce::AudioBuffer<float> nextBlock (int blockSize)
    {
        settings.wobble = settings.wobble > 0.5f ? 0.2f : 0.9f;
        settings.rate = (settings.rate + 3) % 8;
        settings.gainDb = -settings.gainDb + 3.0f;
        brumo::test::applySettings (processor, settings);

        juce::AudioBuffer<float> buffer (realtimeCase.numChannels, blockSize);
        brumo::test::fillTestSignal (buffer, realtimeCase.sampleRate);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

private:
    RealtimeCase realtimeCase;
    BrumoAudioProcessor processor;
    brumo::test::TempoPlayHead playHead;
    juce::MidiBuffer midi;
    brumo::reference::Settings settings;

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
            SCOPED_TRACE (blockSize);
            auto buffer = run.nextBlock (blockSize);
            check (run, buffer);
        }
    }
}

TEST_P (EngineRealtimeOnPath, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    forEveryBlock (GetParam(), [] (RealtimeRun& run, juce::AudioBuffer<float>& buffer) {
        int allocationsSeen = 0, locksSeen = 0;

        {
            const CountingScope scope;
            run.process (buffer);
            allocationsSeen = allocations.load();
            locksSeen = locks.load();
        }

        EXPECT_EQ (allocationsSeen, 0);
        EXPECT_EQ (locksSeen, 0);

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

TEST_P (EngineRealtimeOnPath, ProcessBlockMakesNoSystemCall)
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
