/*
 * Runs one stereo or mono frame through the effect chain: optional distortion, the one-knob
 * filter, the tempo delay and the output limiter, in that order, all working on the local left and
 * right copies. The filter's return value becomes the delay's send level, so the two must run in
 * this order. lastSampleRate is kept between frames so that each stage learns through rateChanged
 * when to recompute its coefficients.
 */
#pragma once

#include "dsp/Distortion.h"
#include "dsp/OneKnobFilter.h"
#include "dsp/OutputLimiter.h"
#include "dsp/TempoDelay.h"

#include <cmath>

namespace kesmo
{

// Defined inline so that the block driver's frame loop can take the whole chain in one piece.
inline void EffectEngine::processSample (double inL,
                                         double inR,
                                         double* outL,
                                         double* outR,
                                         double sampleRate,
                                         bool distortionEnable,
                                         bool distortionMode,
                                         double distortionLevel,
                                         bool filterEnable,
                                         double filterLevel,
                                         bool hpDelayLink,
                                         bool lpDelayLink,
                                         bool delayEnable,
                                         double delayLevel,
                                         double multiplierL,
                                         double multiplierR,
                                         bool reverse,
                                         double bpm,
                                         int numSamples,
                                         bool mono) noexcept
{
    // Computed once per frame and passed to every stage, so that each one rebuilds its smoothing
    // coefficients only on the frame where the rate differs from the previous one.
    const bool rateChanged = lastSampleRate != sampleRate;
    lastSampleRate = sampleRate;

    double left = inL, right = inR;

    if (distortionEnable)
    {
        // A level that is not a number would stay in the crush smoother for good: it counts as 0.
        const auto level = std::isfinite (distortionLevel) ? distortionLevel : 0.0;

        // Both modes read the raw inputs inL and inR and write left and right, so the chosen mode
        // replaces the dry signal rather than adding to it.
        if (distortionMode)
            crushSamples (inL, inR, level, sampleRate, rateChanged, left, right);
        else
            overdrive (inL, inR, level, left, right);
    }

    // The send level is m.t on the high-pass side with hpDelayLink, 1 - m.t on the low-pass side
    // with lpDelayLink, and 0 at the centre with either link. Otherwise, and whenever the filter
    // is disabled, it is delayLevel.
    const auto sendTarget = oneKnobFilter (left, right, sampleRate, rateChanged, filterEnable, filterLevel, hpDelayLink, lpDelayLink, delayLevel);
    tempoDelay (left, right, sendTarget, sampleRate, rateChanged, delayEnable, multiplierL, multiplierR, reverse, bpm, numSamples);

    double limitedL = 0, limitedR = 0;
    processLimiter (left, right, &limitedL, &limitedR, sampleRate, mono);

    *outL = limitedL;
    // On the mono path outR is left untouched; the limiter has also reset the right detector and
    // left limitedR at 0.
    if (! mono)
        *outR = limitedR;

    // Half the sum of both channels, and half of left alone in mono; a mono limitedL of 0.8 gives
    // 0.4.
    displaySample.store ((limitedL + (mono ? 0.0 : limitedR)) * 0.5, std::memory_order_relaxed);
}

} // namespace kesmo
