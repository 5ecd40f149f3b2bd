#pragma once

// The counting interposer's interface (RealtimeInterposer.cpp). A program
// linked with the library, or one that has it preloaded, has every allocation,
// free, blocking lock, condition wait, sleep, yield and file or pipe access
// counted while a thread says it is inside a plug-in's processing, each
// attributed to the loaded module whose code asked for it.

#include <cstddef>
#include <cstdint>

extern "C"
{
    enum BrumoRtEventKind
    {
        brumoRtAllocation,
        brumoRtFree,
        brumoRtLock,
        brumoRtTryLock,
        brumoRtWait,
        brumoRtSleep,
        brumoRtFile,
        brumoRtKindCount
    };

    // One kind of event from one place of one module, and how often it came.
    struct BrumoRtRecord
    {
        int kind;
        const char* module;    // path of the module that asked (the dynamic linker's string)
        std::uintptr_t offset; // the asking call's return address within that module
        int count;
    };

    // Counting on and off for the calling thread.
    void brumoRtEnter();
    void brumoRtLeave();

    // From now on, a counted try-lock asked for by the module of this file
    // name (say "Brumo.so") fails as if another thread held the lock; an
    // empty name ends that.
    void brumoRtFailTryLocksFrom (const char* moduleFileName);

    // From now on, counts each fork() that the module of this file name asks
    // for, on any thread (an empty name ends that), starting from zero.
    void brumoRtCountForksFrom (const char* moduleFileName);
    int brumoRtForks();

    // Forgets what was counted.
    void brumoRtClear();

    // Copies up to maxRecords records; returns how many there are in all.
    int brumoRtRecords (BrumoRtRecord* records, int maxRecords);

    const char* brumoRtKindName (int kind);
}
