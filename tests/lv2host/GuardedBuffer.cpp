/*
 * Maps whole pages with a no-access page behind them and hands out a pointer into them; moves pass
 * the mapping on, and a null mapping marks an object that owns nothing.
 */
#include "GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace brumo::hostile
{
GuardedBuffer::GuardedBuffer (size_t size)
    : numBytes (size)
{
    const auto page = (size_t) sysconf (_SC_PAGESIZE);
    // Rounds up to whole pages: with 4096-byte pages, 100 gives 4096, and 0 gives 0, which leaves
    // only the guard page.
    const auto usable = (size + page - 1) / page * page;
    mappingSize = usable + page;
    mapping = mmap (nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapping == MAP_FAILED)
        throw std::bad_alloc();

    auto* start = static_cast<uint8_t*> (mapping);

    if (mprotect (start + usable, page, PROT_NONE) != 0)
        std::abort();

    // The slack from rounding goes in front, so 100 bytes start at offset 3996 of a 4096-byte
    // page.
    bytes = start + usable - size;
}

GuardedBuffer::~GuardedBuffer() { release(); }

GuardedBuffer::GuardedBuffer (GuardedBuffer&& other) noexcept
    : mapping (std::exchange (other.mapping, nullptr))
    , mappingSize (std::exchange (other.mappingSize, 0))
    , bytes (std::exchange (other.bytes, nullptr))
    , numBytes (std::exchange (other.numBytes, 0))
{
}

GuardedBuffer& GuardedBuffer::operator= (GuardedBuffer&& other) noexcept
{
    if (this != &other)
    {
        // The mapping held so far must go before its pointer is overwritten, or it would leak.
        release();
        mapping = std::exchange (other.mapping, nullptr);
        mappingSize = std::exchange (other.mappingSize, 0);
        bytes = std::exchange (other.bytes, nullptr);
        numBytes = std::exchange (other.numBytes, 0);
    }

    return *this;
}

void GuardedBuffer::release() noexcept
{
    if (mapping != nullptr)
        munmap (mapping, mappingSize);

    mapping = nullptr;
}
} // namespace brumo::hostile
