#pragma once

// Replaces the global allocation functions and the mutex lock with counting
// versions, so that an audio path can be shown to allocate nothing and take
// no lock. Only calls on a thread that has switched counting on (with a
// CountingScope) are counted. The replacements are definitions: include this
// in one source file of an executable, and never in a sanitizer build, whose
// runtime replaces the same functions.

#include "LibcAllocation.h"

#include <juce_core/juce_core.h>

#include <pthread.h>

#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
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

// What fn did on this thread.
struct Counted
{
    int allocations = 0, locks = 0;
};

template <typename Fn>
Counted countWhile (Fn&& fn)
{
    const CountingScope scope;
    fn();
    return { allocations.load(), locks.load() };
}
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
