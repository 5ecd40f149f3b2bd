// The hostile host's own means, shown to catch what the cases rely on them
// for: a read past a host buffer faults, and a case that crashes or hangs
// fails without taking the run with it.

#include "GuardedBuffer.h"
#include "Isolated.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>

namespace brumo::hostile
{
namespace
{
    TEST (GuardedBuffer, ReadingPastItsEndFaults)
    {
        for (const size_t size : { (size_t) 0, (size_t) 8, (size_t) 4096, (size_t) 8696 })
        {
            GuardedBuffer buffer (size);
            EXPECT_EQ (buffer.size(), size);

            if (size > 0)
            {
                buffer.data()[0] = 1;
                buffer.data()[size - 1] = 1;
            }

            EXPECT_DEATH (
                {
                    const volatile uint8_t* past = buffer.data() + size;
                    (void) *past;
                },
                "")
                << size;
        }
    }

    TEST (ExpectInOwnProcess, ReportsACrashAndAHang)
    {
        EXPECT_NONFATAL_FAILURE (expectInOwnProcess ("a crash", [] { std::raise (SIGSEGV); }), "a crash: crashed");
        EXPECT_NONFATAL_FAILURE (expectInOwnProcess (
                                     "a hang",
                                     [] { for (volatile bool forever = true; forever;) {} },
                                     1),
                                 "a hang: hung");
    }
} // namespace
} // namespace brumo::hostile
