#pragma once

// The wobble engine's design constants, read by the processor's engine code
// and by every build of the kernels. Plain constexpr values with internal
// linkage and no includes, so a kernel built for another instruction set
// takes in no code and defines no symbol from here.

namespace brumo::wobble
{
//==============================================================================
// The LFO's rate

// LFO cycles per beat for the synced choices of "rate", by choice index. The
// triplets come after "1/16", so the table is not monotonic.
constexpr double rateMultipliers[] { 0.25, 0.5, 1.0, 2.0, 4.0, 3.0, 6.0 };
constexpr int freeRateIndex = 7; // "Free": the LFO runs at the free rate in Hz
static_assert (sizeof (rateMultipliers) / sizeof (rateMultipliers[0]) == freeRateIndex);

constexpr double minSyncBpm = 20.0; // limits of the tempo used for synced rates
constexpr double maxSyncBpm = 400.0;

//==============================================================================
// Blocks and smoothing

constexpr int minChunkSize = 64; // samples
// A longer announced block is processed in chunks of this size, as any block
// longer than announced is: the buffers stay small whatever a host announces.
constexpr int largestChunkSize = 1 << 16; // samples
constexpr double smoothingSeconds = 0.03; // ramp length of every parameter smoother

// The rates the engine runs at; at any other (zero, negative, not a number,
// or beyond any converter) it stays unprepared and passes the audio as it
// came. The upper end is four times the highest rate in common use, 768 kHz.
constexpr double minSampleRate = 1000.0;    // Hz
constexpr double maxSampleRate = 3072000.0; // Hz

//==============================================================================
// The modulated delay

constexpr double maxDelaySeconds = 0.05;
constexpr int minDelaySamples = 64;
constexpr int delayGuardSamples = 4;
constexpr double restingDelaySeconds = 0.012; // delay at the LFO's centre
constexpr double delaySwingSeconds = 0.0035;  // delay change per unit of modulation
constexpr float delayFollow = 0.0015f;        // one-pole step of the delay time, per sample

//==============================================================================
// The saturating resonant low-pass filter

constexpr float centreCutoffHz = 1264.9f;
constexpr float cutoffSwingOctaves = 2.66f; // per unit of modulation
constexpr double maxCutoffFraction = 0.45;  // of the sample rate
constexpr double maxCutoffHz = 18000.0;
constexpr float minimumQ = 0.707f;
constexpr float squishQ = 6.0f;          // Q added at full squish
constexpr float squishDrive = 2.5f;      // drive added at full squish
constexpr float filterDepthScale = 1.5f; // the filter is fully in from depth 2/3 up

//==============================================================================
// Level, balance and the output limiter

constexpr float levelDip = 0.6f;      // level lost at full depth and the top of the LFO
constexpr float balanceSwing = 0.45f; // left/right gain change per unit of modulation

constexpr float limiterKnee = 0.9f;
constexpr float limiterRange = 0.6f; // the output never exceeds knee + range
} // namespace brumo::wobble
