#pragma once

// The C library's own allocator, under the names glibc gives it beside
// malloc and free: what a replacement of malloc and free hands the work on to.

#include <cstddef>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}
