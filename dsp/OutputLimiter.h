#pragma once

#include "dsp/EffectEngine.h"
#include "dsp/EngineArithmetic.h"

#include <algorithm>
#include <cmath>

namespace kesmo
{

/** Threshold, ratio, the level of a zero sample and ln 10 of the output limiter. */
struct LimiterConstants
{
    static constexpr double threshold = -1.0;
    static constexpr double ratio = 100.0;
    static constexpr double silentLevel = -160.0;
    static constexpr double ln10 = 2.302585092994046;
};

/** The level of a sample in dB, -160 for zero, flushed. */
inline double limiterLevel (double x) noexcept
{
    return flush (x == 0.0 ? LimiterConstants::silentLevel : 20.0 * std::log10 (std::abs (x)));
}

/** The gain reduction in dB that the limiter's static curve asks for at a level. */
inline double limiterGainReduction (double level) noexcept
{
    const auto d = level - LimiterConstants::threshold;
    const auto limited = (2.0 * d < -0.1) ? level : flush (d / LimiterConstants::ratio + LimiterConstants::threshold);
    return level - limited;
}

/** Below this magnitude a sample's level lies under -1.05 dB (20 log10 0.886 = -1.0513), where the static
    curve asks for no reduction at all. */
constexpr double limiterQuietAmplitude = 0.886;

/** The gain reduction for a flushed sample; quiet samples need no logarithm to know that it is 0. */
inline double limiterSampleReduction (double x) noexcept
{
    if (std::abs (x) < limiterQuietAmplitude)
        return 0.0;
    return limiterGainReduction (limiterLevel (x));
}

/** Above this magnitude a sample's level lies over -1.05 dB (20 log10 0.8862 = -1.04985), where the
    reduction grows with the level. */
constexpr double limiterLoudAmplitude = 0.8862;

/** The larger of two flushed samples' reductions. Where both lie on the rising part of the curve and
    their levels differ by far more than any rounding, the louder one's reduction is the larger, and the
    quieter one needs no logarithm. */
inline double limiterStereoReduction (double inL, double inR) noexcept
{
    const auto louder = std::max (std::abs (inL), std::abs (inR));
    const auto quieter = std::min (std::abs (inL), std::abs (inR));

    if (quieter < limiterQuietAmplitude)
        return std::max (limiterSampleReduction (louder), 0.0);

    if (quieter >= limiterLoudAmplitude && louder > quieter * (1.0 + 1e-12))
        return limiterGainReduction (limiterLevel (louder));

    return std::max (limiterSampleReduction (inL), limiterSampleReduction (inR));
}

/** Advances one channel's detector by a gain reduction and returns the channel's gain. The state is only
    ever stored flushed, so it needs no second flush when it is loaded. */
inline double advanceLimiterDetector (LimiterState& state, LimiterGainCache& cache, double reduction, double attack, double release) noexcept
{
    const auto peak = std::max (reduction, (1.0 - release) * reduction + release * state.peak);
    const auto smoothed = flush (attack * state.smoothed + (1.0 - attack) * peak);
    state.peak = flush (peak);
    state.smoothed = smoothed;

    // The gain changes only with the smoothed reduction, which stays put at rest and when settled.
    if (smoothed != cache.smoothed)
    {
        cache.smoothed = smoothed;
        cache.gain = std::exp (-smoothed / 20.0 * LimiterConstants::ln10);
    }

    return cache.gain;
}

inline void EffectEngine::processLimiter (double inL, double inR, double* outL, double* outR, double sampleRate, bool mono) noexcept
{
    if (sampleRate != limiterSampleRate)
    {
        limiterAttackCoefficient = smoothingCoefficient (1.0, sampleRate);
        limiterReleaseCoefficient = smoothingCoefficient (500.0, sampleRate);
        limiterSampleRate = sampleRate;
    }

    const auto a = limiterAttackCoefficient;
    const auto r = limiterReleaseCoefficient;

    inL = flush (inL);

    if (mono)
    {
        *outL = advanceLimiterDetector (limiter[0], limiterGain[0], limiterSampleReduction (inL), a, r) * inL;
        limiter[1] = LimiterState{};
        return;
    }

    inR = flush (inR);
    const auto reduction = limiterStereoReduction (inL, inR);

    // Linked channels that start alike stay alike: the right detector repeats the left one's result.
    auto& left = limiter[0];
    auto& right = limiter[1];
    const bool linked = right.peak == left.peak && right.smoothed == left.smoothed;

    const auto gainL = advanceLimiterDetector (left, limiterGain[0], reduction, a, r);
    auto gainR = gainL;

    if (linked)
    {
        right.peak = left.peak;
        right.smoothed = left.smoothed;
        limiterGain[1].smoothed = left.smoothed;
        limiterGain[1].gain = gainL;
    }
    else
    {
        gainR = advanceLimiterDetector (right, limiterGain[1], reduction, a, r);
    }

    *outL = gainL * inL;
    *outR = gainR * inR;
}

} // namespace kesmo
