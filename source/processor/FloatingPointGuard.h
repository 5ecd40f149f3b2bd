#pragma once

// The audio code's polynomial exp2, tan and tanh, its handling of NaN input
// and its agreement with the reference model all rest on IEEE rounding and on
// NaN staying NaN. Fast-math modes reorder and contract that arithmetic (the
// exp2 then drifts by millions of units in the last place, tanh further) and
// let the compiler assume that NaN never occurs, so such a build is refused
// rather than shipped with a different sound.
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__) || defined(_M_FP_FAST)
#error "Brumo's audio code needs IEEE floating point: build without -ffast-math, -Ofast, -ffinite-math-only or /fp:fast."
#endif
