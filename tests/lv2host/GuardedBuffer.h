#pragma once

#include <cstddef>
#include <cstdint>

namespace brumo::hostile
{
// Bytes that end where an inaccessible page begins, so that reading or
// writing one byte past them faults at once. A buffer of no bytes is that
// page itself: any read through its pointer faults. The start is 8-byte
// aligned whenever the size is a multiple of 8, as atoms need.
class GuardedBuffer
{
public:
    explicit GuardedBuffer (size_t numBytes);
    ~GuardedBuffer();

    GuardedBuffer (GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator= (GuardedBuffer&& other) noexcept;
    GuardedBuffer (const GuardedBuffer&) = delete;
    GuardedBuffer& operator= (const GuardedBuffer&) = delete;

    uint8_t* data() const noexcept { return bytes; }
    size_t size() const noexcept { return numBytes; }

    template <typename T>
    T* as() const noexcept
    {
        return reinterpret_cast<T*> (bytes);
    }

private:
    void release() noexcept;

    void* mapping = nullptr;
    size_t mappingSize = 0;
    uint8_t* bytes = nullptr;
    size_t numBytes = 0;
};
} // namespace brumo::hostile
