/*
 * Decides at run time which build of the engine's kernels is used. canRun tests a path against the
 * CPU, selectedPath gives the stored override or else the fastest path, and kernelFor turns a path
 * into its table of function pointers, with the baseline as the fallback. The override is one
 * atomic for the whole process, and a change to it leaves kernel references already handed out as
 * they are.
 */
#include "WobbleKernel.h"
#include "FloatingPointGuard.h"

#include <atomic>
#include <cstdint>

#if BRUMO_HAS_AVX2_KERNEL
#if defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace brumo::wobble
{
namespace baseline
{
    extern const Kernel kernel;
}

#if BRUMO_HAS_AVX2_KERNEL
namespace avx2Fma
{
    extern const Kernel kernel;
}
#endif

#if BRUMO_HAS_SCALAR_KERNEL
namespace scalar
{
    extern const Kernel kernel;
}
#endif

namespace
{
#if BRUMO_HAS_AVX2_KERNEL
    // AVX2 and FMA in the CPU, and an OS that saves the YMM registers on a
    // context switch (XCR0 bits 1 and 2), without which AVX instructions fault.
    bool cpuRunsAvx2Fma() noexcept
    {
        constexpr uint32_t fmaBit = 1u << 12, osxsaveBit = 1u << 27, avxBit = 1u << 28; // leaf 1, ECX
        constexpr uint32_t avx2Bit = 1u << 5;                                           // leaf 7, EBX
        uint32_t leaf1Ecx = 0, leaf7Ebx = 0, xcr0 = 0;

#if defined(_MSC_VER)
        int info[4] {};
        __cpuid (info, 0);
        const auto maxLeaf = info[0];
        __cpuid (info, 1);
        leaf1Ecx = (uint32_t) info[2];

        // Asked for a leaf above its highest, a CPU may answer with another leaf's data, whose bit
        // 5 could pass for AVX2.
        if (maxLeaf >= 7)
        {
            __cpuidex (info, 7, 0);
            leaf7Ebx = (uint32_t) info[1];
        }

        // Without OSXSAVE, xgetbv is itself an illegal instruction; xcr0 then stays 0 and fails
        // the last test.
        if ((leaf1Ecx & osxsaveBit) != 0)
            xcr0 = (uint32_t) _xgetbv (0);
#else
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;

        if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0)
            return false;

        leaf1Ecx = ecx;

        if (__get_cpuid_count (7, 0, &eax, &ebx, &ecx, &edx) != 0)
            leaf7Ebx = ebx;

        if ((leaf1Ecx & osxsaveBit) != 0)
        {
            uint32_t high = 0;
            __asm__ volatile("xgetbv"
                             : "=a"(xcr0), "=d"(high)
                             : "c"(0));
        }
#endif

        const auto needed1 = fmaBit | osxsaveBit | avxBit;
        // Both state bits must be set: an xcr0 of 7 passes, while 3 gives 3 & 6 = 2 and fails.
        return (leaf1Ecx & needed1) == needed1 && (leaf7Ebx & avx2Bit) != 0 && (xcr0 & 6u) == 6u;
    }
#endif

    // Lies outside the enumerators' values, 0 to 2, so it cannot be mistaken for a path.
    constexpr int automatic = -1;
    std::atomic<int> chosenPath { automatic };
} // namespace

bool canRun (KernelPath path) noexcept
{
    switch (path)
    {
        case KernelPath::baseline:
        case KernelPath::scalar:
            return true;

        case KernelPath::avx2Fma:
#if BRUMO_HAS_AVX2_KERNEL
        {
            // Detected once, on the first call; initialisation of a local static is thread-safe.
            static const bool available = cpuRunsAvx2Fma();
            return available;
        }
#else
            return false;
#endif
    }

    return false;
}

KernelPath fastestPath() noexcept
{
    return canRun (KernelPath::avx2Fma) ? KernelPath::avx2Fma : KernelPath::baseline;
}

KernelPath selectedPath() noexcept
{
    const auto chosen = chosenPath.load();
    return chosen == automatic ? fastestPath() : (KernelPath) chosen;
}

void usePath (KernelPath path) noexcept
{
    // A path that cannot run here drops any earlier override too.
    chosenPath.store (canRun (path) ? (int) path : automatic);
}

void useFastestPath() noexcept { chosenPath.store (automatic); }

const Kernel& kernelFor (KernelPath path) noexcept
{
#if BRUMO_HAS_AVX2_KERNEL
    // Checked again because a caller may pass a path that never went through usePath.
    if (path == KernelPath::avx2Fma && canRun (path))
        return avx2Fma::kernel;
#endif

#if BRUMO_HAS_SCALAR_KERNEL
    if (path == KernelPath::scalar)
        return scalar::kernel;
#endif

    // Where the scalar path has no build of its own, the baseline is that code.
    return baseline::kernel;
}
} // namespace brumo::wobble
