// A counting interposer for the real-time tests. It defines the C library's
// allocation, locking, waiting, sleeping and file entry points, forwards each
// to the C library, and, while the calling thread is inside counted
// processing, records the event against the module that asked for it: the
// first caller on the stack outside the C and C++ runtime libraries. Nothing
// here allocates or takes a lock of the C library while it records.

#include "LibcAllocation.h"
#include "RealtimeInterposer.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#define BRUMO_RT_TLS __attribute__ ((tls_model ("initial-exec")))

namespace
{
// Counting on this thread, and a guard against counting what recording does.
thread_local int countingDepth BRUMO_RT_TLS = 0;
thread_local bool recording BRUMO_RT_TLS = false;

constexpr int maxRecords = 512;
BrumoRtRecord records[maxRecords];
int numRecords = 0;
std::atomic_flag recordsBusy = ATOMIC_FLAG_INIT;

void lockRecords()
{
    while (recordsBusy.test_and_set (std::memory_order_acquire))
    {
    }
}

void unlockRecords() { recordsBusy.clear (std::memory_order_release); }

// The C library's own entry points, found before anything is counted.
int (*next_pthread_mutex_lock) (pthread_mutex_t*) = nullptr;
int (*next_pthread_mutex_trylock) (pthread_mutex_t*) = nullptr;
int (*next_pthread_mutex_timedlock) (pthread_mutex_t*, const timespec*) = nullptr;
int (*next_pthread_rwlock_rdlock) (pthread_rwlock_t*) = nullptr;
int (*next_pthread_rwlock_wrlock) (pthread_rwlock_t*) = nullptr;
int (*next_pthread_cond_wait) (pthread_cond_t*, pthread_mutex_t*) = nullptr;
int (*next_pthread_cond_timedwait) (pthread_cond_t*, pthread_mutex_t*, const timespec*) = nullptr;
int (*next_pthread_cond_clockwait) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*) = nullptr;
int (*next_sem_wait) (sem_t*) = nullptr;
int (*next_sem_timedwait) (sem_t*, const timespec*) = nullptr;
int (*next_nanosleep) (const timespec*, timespec*) = nullptr;
int (*next_clock_nanosleep) (clockid_t, int, const timespec*, timespec*) = nullptr;
int (*next_usleep) (useconds_t) = nullptr;
int (*next_sched_yield)() = nullptr;
int (*next_open) (const char*, int, ...) = nullptr;
int (*next_open64) (const char*, int, ...) = nullptr;
FILE* (*next_fopen) (const char*, const char*) = nullptr;
ssize_t (*next_write) (int, const void*, size_t) = nullptr;
ssize_t (*next_read) (int, void*, size_t) = nullptr;
pid_t (*next_fork)() = nullptr;

template <typename Fn>
void find (Fn& next, const char* name)
{
    next = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

// backtrace loads the unwinder (and allocates) the first time, as dlsym may:
// both are done before anything is counted.
__attribute__ ((constructor)) void warmUp()
{
    find (next_pthread_mutex_lock, "pthread_mutex_lock");
    find (next_pthread_mutex_trylock, "pthread_mutex_trylock");
    find (next_pthread_mutex_timedlock, "pthread_mutex_timedlock");
    find (next_pthread_rwlock_rdlock, "pthread_rwlock_rdlock");
    find (next_pthread_rwlock_wrlock, "pthread_rwlock_wrlock");
    find (next_pthread_cond_wait, "pthread_cond_wait");
    find (next_pthread_cond_timedwait, "pthread_cond_timedwait");
    find (next_pthread_cond_clockwait, "pthread_cond_clockwait");
    find (next_sem_wait, "sem_wait");
    find (next_sem_timedwait, "sem_timedwait");
    find (next_nanosleep, "nanosleep");
    find (next_clock_nanosleep, "clock_nanosleep");
    find (next_usleep, "usleep");
    find (next_sched_yield, "sched_yield");
    find (next_open, "open");
    find (next_open64, "open64");
    find (next_fopen, "fopen");
    find (next_write, "write");
    find (next_read, "read");
    find (next_fork, "fork");

    void* frames[4];
    backtrace (frames, 4);
}

bool isRuntimeLibrary (const char* path)
{
    if (path == nullptr)
        return true;

    static const char* const runtimes[] = { "/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/ld-linux", "/libpthread.so", "libBrumoRealtimeInterposer" };

    for (const auto* name : runtimes)
        if (std::strstr (path, name) != nullptr)
            return true;

    return false;
}

// The first frame of the calling stack that lies in a loaded module other
// than the runtime's: the code that asked for the call.
bool findAskingModule (Dl_info& info, std::uintptr_t& offset)
{
    void* frames[32];
    const auto depth = backtrace (frames, 32);

    for (int i = 1; i < depth; ++i)
    {
        if (dladdr (frames[i], &info) == 0 || isRuntimeLibrary (info.dli_fname))
            continue;

        offset = (std::uintptr_t) frames[i] - (std::uintptr_t) info.dli_fbase;
        return true;
    }

    return false;
}

bool hasFileName (const char* path, const char* fileName)
{
    if (path == nullptr || fileName[0] == 0)
        return false;

    const auto* slash = std::strrchr (path, '/');
    return std::strcmp (slash != nullptr ? slash + 1 : path, fileName) == 0;
}

// Records the event against the module that asked for it, and returns that
// module's path; null when nothing is counted.
const char* note (int kind)
{
    if (countingDepth == 0 || recording)
        return nullptr;

    recording = true;
    Dl_info info {};
    std::uintptr_t offset = 0;
    const char* module = findAskingModule (info, offset) ? info.dli_fname : "?";

    lockRecords();
    int i = 0;

    while (i < numRecords && ! (records[i].kind == kind && records[i].offset == offset && std::strcmp (records[i].module, module) == 0))
        ++i;

    if (i == numRecords && numRecords < maxRecords)
        records[numRecords++] = { kind, module, offset, 0 };

    if (i < numRecords)
        ++records[i].count;

    unlockRecords();
    recording = false;
    return module;
}

// The file name of the module whose counted try-locks fail, as if another
// thread held the lock; empty for none.
char failingModule[256] = {};

bool isFailingModule (const char* path) { return hasFileName (path, failingModule); }

// fork() asked for by the module of this file name, on any thread, counted
// or not: each marks the whole host process copy-on-write, so that every page
// the audio thread writes until the child has started its program faults.
char forkingModule[256] = {};
std::atomic<int> forksFromModule { 0 };

bool askedByForkingModule()
{
    Dl_info info {};
    std::uintptr_t offset = 0;
    return forkingModule[0] != 0 && findAskingModule (info, offset) && hasFileName (info.dli_fname, forkingModule);
}

// Notes the event, then hands the call on to the C library.
template <typename Result, typename... Args>
Result forward (int kind, Result (*next) (Args...), Args... args)
{
    note (kind);
    return next (args...);
}

// open and open64 take a mode only when they may create the file.
int forwardOpen (int (*next) (const char*, int, ...), const char* path, int flags, va_list args)
{
    const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;
    note (brumoRtFile);
    return next (path, flags, mode);
}
} // namespace

extern "C"
{
    void brumoRtEnter() { ++countingDepth; }
    void brumoRtLeave() { --countingDepth; }

    void brumoRtFailTryLocksFrom (const char* moduleFileName)
    {
        std::strncpy (failingModule, moduleFileName != nullptr ? moduleFileName : "", sizeof (failingModule) - 1);
    }

    void brumoRtCountForksFrom (const char* moduleFileName)
    {
        std::strncpy (forkingModule, moduleFileName != nullptr ? moduleFileName : "", sizeof (forkingModule) - 1);
        forksFromModule = 0;
    }

    int brumoRtForks() { return forksFromModule.load(); }

    pid_t fork()
    {
        if (askedByForkingModule())
            ++forksFromModule;

        return next_fork();
    }

    void brumoRtClear()
    {
        lockRecords();
        numRecords = 0;
        unlockRecords();
    }

    int brumoRtRecords (BrumoRtRecord* out, int maxOut)
    {
        lockRecords();
        const auto n = numRecords;

        for (int i = 0; i < n && i < maxOut; ++i)
            out[i] = records[i];

        unlockRecords();
        return n;
    }

    const char* brumoRtKindName (int kind)
    {
        static const char* const names[] = { "allocation", "free", "lock", "try-lock", "wait", "sleep", "file" };
        return kind >= 0 && kind < brumoRtKindCount ? names[kind] : "?";
    }

    // Allocation: the C++ library's operator new and delete come here too.
    void* malloc (size_t size)
    {
        note (brumoRtAllocation);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note (brumoRtAllocation);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        note (brumoRtAllocation);
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        note (brumoRtAllocation);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        note (brumoRtAllocation);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        note (brumoRtAllocation);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* p)
    {
        if (p != nullptr)
            note (brumoRtFree);

        __libc_free (p);
    }

    // Locks and waits.
    int pthread_mutex_lock (pthread_mutex_t* m) { return forward (brumoRtLock, next_pthread_mutex_lock, m); }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        if (isFailingModule (note (brumoRtTryLock)))
            return EBUSY;

        return next_pthread_mutex_trylock (m);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* t) { return forward (brumoRtLock, next_pthread_mutex_timedlock, m, t); }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l) { return forward (brumoRtLock, next_pthread_rwlock_rdlock, l); }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l) { return forward (brumoRtLock, next_pthread_rwlock_wrlock, l); }

    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { return forward (brumoRtWait, next_pthread_cond_wait, c, m); }

    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) { return forward (brumoRtWait, next_pthread_cond_timedwait, c, m, t); }

    int pthread_cond_clockwait (pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const timespec* t) { return forward (brumoRtWait, next_pthread_cond_clockwait, c, m, clock, t); }

    int sem_wait (sem_t* s) { return forward (brumoRtWait, next_sem_wait, s); }

    int sem_timedwait (sem_t* s, const timespec* t) { return forward (brumoRtWait, next_sem_timedwait, s, t); }

    // Sleeps and yields.
    int nanosleep (const timespec* t, timespec* rest) { return forward (brumoRtSleep, next_nanosleep, t, rest); }

    int clock_nanosleep (clockid_t clock, int flags, const timespec* t, timespec* rest) { return forward (brumoRtSleep, next_clock_nanosleep, clock, flags, t, rest); }

    int usleep (useconds_t us) { return forward (brumoRtSleep, next_usleep, us); }

    int sched_yield() { return forward (brumoRtSleep, next_sched_yield); }

    // Files and pipes.
    int open (const char* path, int flags, ...)
    {
        va_list args;
        va_start (args, flags);
        const auto result = forwardOpen (next_open, path, flags, args);
        va_end (args);
        return result;
    }

    int open64 (const char* path, int flags, ...)
    {
        va_list args;
        va_start (args, flags);
        const auto result = forwardOpen (next_open64, path, flags, args);
        va_end (args);
        return result;
    }

    FILE* fopen (const char* path, const char* mode) { return forward (brumoRtFile, next_fopen, path, mode); }

    ssize_t write (int fd, const void* data, size_t size) { return forward (brumoRtFile, next_write, fd, data, size); }

    ssize_t read (int fd, void* data, size_t size) { return forward (brumoRtFile, next_read, fd, data, size); }
}
