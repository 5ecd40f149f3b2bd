// The kernel in plain float code, as a CPU without SSE2 gets it for its
// baseline. Built on x86-64 as well, where only tests and benchmarks choose
// it, so that the code such CPUs run is tested on the build machines.
#include "FloatingPointGuard.h"

#define BRUMO_KERNEL_NAMESPACE scalar
#define BRUMO_KERNEL_FUSED_MULTIPLY_ADD 0
#define BRUMO_KERNEL_SCALAR 1
#include "WobbleKernelBody.h"
