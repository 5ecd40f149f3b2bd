// The kernel for x86-64 CPUs with AVX2 and FMA. The build compiles this file
// alone for those instructions; only the dispatcher's check lets it run.
#include "FloatingPointGuard.h"

#if ! defined(__AVX2__)
#error "Build WobbleKernelAvx2.cpp for AVX2 (-mavx2 -mfma, or /arch:AVX2)."
#endif

#define BRUMO_KERNEL_NAMESPACE avx2Fma

// MSVC has no inline fused multiply-add outside intrinsics; its build keeps
// separate multiplies and adds and gains the wider vectors only.
#if defined(__FMA__)
#define BRUMO_KERNEL_FUSED_MULTIPLY_ADD 1
#else
#define BRUMO_KERNEL_FUSED_MULTIPLY_ADD 0
#endif

#define BRUMO_KERNEL_SCALAR 0
#include "WobbleKernelBody.h"
