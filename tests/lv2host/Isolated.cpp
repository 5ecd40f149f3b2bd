#include "Isolated.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// A case that makes the plug-in ask for more is refused by the allocator, as
// the address-space limit below does without the sanitizer.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=4096"; }
#endif

namespace brumo::hostile
{
namespace
{
    int failuresSoFar()
    {
        const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failures = 0;

        for (int i = 0; i < result->total_part_count(); ++i)
            failures += result->GetTestPartResult (i).failed() ? 1 : 0;

        return failures;
    }

    // A case that makes the plug-in reach for absurd amounts of memory must fail
    // in its own process, not take the machine's memory from everything else.
    constexpr size_t caseMemoryLimit = (size_t) 4 << 30;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers reserve far more address space than any limit would allow;
    // their allocator refuses large requests instead (see below).
    void limitMemory() {}
#else
    void limitMemory()
    {
        const rlimit limit { caseMemoryLimit, caseMemoryLimit };
        setrlimit (RLIMIT_AS, &limit);
    }
#endif

    [[noreturn]] void runChild (const std::string& what, const std::function<void()>& body)
    {
        limitMemory();
        const auto before = failuresSoFar();
        SCOPED_TRACE (what);

        try
        {
            body();
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << "exception: " << e.what();
        }

        std::fflush (stdout);
        std::exit (failuresSoFar() > before ? 1 : 0);
    }
} // namespace

void expectInOwnProcess (const std::string& what, const std::function<void()>& body, int timeoutSeconds)
{
    std::fflush (stdout);
    std::fflush (stderr);
    const auto child = fork();
    ASSERT_GE (child, 0) << std::strerror (errno);

    if (child == 0)
        runChild (what, body);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    int status = 0;

    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            ADD_FAILURE() << what << ": hung (killed after " << timeoutSeconds << " s)";
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    if (WIFSIGNALED (status))
        ADD_FAILURE() << what << ": crashed (" << strsignal (WTERMSIG (status)) << ")";
    else if (WEXITSTATUS (status) != 0)
        ADD_FAILURE() << what << ": failed in its own process (exit status " << WEXITSTATUS (status) << ", see above)";
}

std::string caseName (const std::string& description)
{
    std::string name;

    for (const auto c : description)
        name += std::isalnum ((unsigned char) c) ? c : '_';

    return name;
}
} // namespace brumo::hostile
