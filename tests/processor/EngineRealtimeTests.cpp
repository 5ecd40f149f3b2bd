#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

// This executable replaces the global allocation functions and the mutex lock
// with counting versions, so that the audio path can be shown to allocate
// nothing and take no lock. Only calls on a thread that has switched counting
// on are counted.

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

TEST (EngineRealtime, ProcessingAllocatesNothingAndTakesNoLock)
{
    struct Case
    {
        double sampleRate;
        int announcedBlockSize;
        int numChannels;
    };

    const Case cases[] = { { 44100.0, 512, 2 }, { 48000.0, 64, 1 }, { 96000.0, 4096, 2 }, { 48000.0, 1, 2 } };
    const int blockSizes[] = { 1, 63, 64, 512, 513, 4096, 10000 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, announced " << c.announcedBlockSize << ", channels " << c.numChannels);

        BrumoAudioProcessor processor;
        brumo::test::TempoPlayHead playHead;
        playHead.bpm = 128.0;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (c.sampleRate, c.announcedBlockSize);

        juce::MidiBuffer midi;
        brumo::reference::Settings s;

        for (const auto blockSize : blockSizes)
        {
            // Now and then bypassed, so both crossfades run too.
            const auto bypassed = blockSize % 2 == 1;
            SCOPED_TRACE (testing::Message() << blockSize << (bypassed ? ", bypassed" : ""));

            // Parameter moves between blocks, so the smoothers ramp inside them.
            s.wobble = s.wobble > 0.5f ? 0.2f : 0.9f;
            s.rate = (s.rate + 3) % 8;
            s.gainDb = -s.gainDb + 3.0f;
            brumo::test::applySettings (processor, s);

            juce::AudioBuffer<float> buffer (c.numChannels, blockSize);
            brumo::test::fillTestSignal (buffer, c.sampleRate);

            int allocationsSeen = 0, locksSeen = 0;

            {
                const CountingScope scope;

                if (bypassed)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                allocationsSeen = allocations.load();
                locksSeen = locks.load();
            }

            EXPECT_EQ (allocationsSeen, 0);
            EXPECT_EQ (locksSeen, 0);

            EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, blockSize)));
        }

        processor.setPlayHead (nullptr);
    }
}
} // namespace
