// Compiled by CheckFastMathRefusal.cmake only: the guard must let a normal
// build through and stop a fast-math one.
#include "processor/FloatingPointGuard.h"

int main() { return 0; }
