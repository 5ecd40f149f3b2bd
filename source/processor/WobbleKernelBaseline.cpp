// The kernel for any CPU: baseline x86-64 (SSE2) on the build machines, or
// whatever the target architecture offers without extra flags.
#include "FloatingPointGuard.h"

#define BRUMO_KERNEL_NAMESPACE baseline
#define BRUMO_KERNEL_FUSED_MULTIPLY_ADD 0
#define BRUMO_KERNEL_SCALAR 0
#include "WobbleKernelBody.h"
