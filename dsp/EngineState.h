#pragma once

#include <cstdint>
#include <limits>

namespace kesmo
{

/** A second-order section with a0 = 1: coefficients and the last two inputs and outputs. */
struct Biquad
{
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/** The two integrator states and the last feedback amount of one resonant filter side. */
struct ResonantFilter
{
    double buf0 = 0, buf1 = 0, feedback = 0;
};

/** Gain reduction in dB after the smoothing stage and after the peak stage. */
struct LimiterState
{
    double smoothed = 0, peak = 0;
};

/** One channel's delay line: positions, reverse segments, length slots and taps. */
struct DelayLine
{
    uint32_t segmentCounter = 1;
    double lastLength = 1.0;
    uint32_t writeIndex = 0;
    int32_t segmentStart = 0;
    int32_t lengthSlots[2] = { 0, 0 };
    int32_t previousSlot = 0;
    int32_t currentSlot = 1;
    double forwardOut = 0;
    double reverseOut = 0;

    // Cleared before every block.
    double forwardCrossfade = 0, reverseCrossfade = 0;
    double segmentFadeIn = 0, segmentFadeOut = 0;
    int32_t lengthChanged = 0;
    bool lastSampleOfBlock = false;
};

/** The one-knob filter's settings for one smoothed knob position and sample rate. */
struct FilterMapping
{
    enum class Side
    {
        centre,
        lowPass,
        highPass
    };

    double position = std::numeric_limits<double>::quiet_NaN();
    double sampleRate = std::numeric_limits<double>::quiet_NaN();
    Side side = Side::centre;
    double t = 0, q = 0, cutoff = 0;
    /** The resonant step's f and feedback for this cutoff, q and rate. */
    double f = 0, feedback = 0;
};

/** A delay length and the tempo, note, rate and buffer length it belongs to. */
struct DelayLengthCache
{
    double bpm = std::numeric_limits<double>::quiet_NaN();
    double multiplier = 0, sampleRate = 0;
    int32_t bufferLength = 0, length = 0;
};

/** The limiter gain belonging to one smoothed gain reduction. */
struct LimiterGainCache
{
    double smoothed = 0, gain = 1;
};

} // namespace kesmo
