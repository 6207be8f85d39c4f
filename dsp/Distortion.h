#pragma once

#include "dsp/EffectEngine.h"
#include "dsp/EngineArithmetic.h"

#include <cmath>

namespace kesmo
{

/** The quality of a peaking band of the given bandwidth value, in single precision. */
float peakEqQuality (float bandwidth) noexcept;

/** One step of an equaliser section whose input is already flushed. Its state is only ever stored flushed,
    so moving it along needs no second flush. */
inline double stepPeakEq (Biquad& s, double x) noexcept
{
    // The single-precision 1e-20 keeps the recursion away from subnormals.
    constexpr double offset = static_cast<double> (1e-20f);

    const auto y = flush (s.b1 * s.x1 + s.b0 * x + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2 + offset);
    s.x2 = s.x1;
    s.y2 = s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

inline double EffectEngine::processPeakEq (int band, int channel, double x) noexcept
{
    return stepPeakEq (peakEq[channel][band], flush (x));
}

inline void EffectEngine::overdrive (double inL, double inR, double level, double& outL, double& outR) noexcept
{
    const bool equalise = level != 0.0;
    const auto aL = equalise ? processPeakEq (0, 0, inL) : inL;
    const auto aR = equalise ? processPeakEq (0, 1, inR) : inR;

    const auto drive = level * 15.0 + 1.0;
    if (level != overdriveLimitLevel)
    {
        overdriveLimit = 1.0 / drive;
        overdriveLimitLevel = level;
    }
    const auto limit = overdriveLimit;

    const auto shape = [drive, limit] (double a)
    {
        auto y = drive * a;
        if (std::abs (y) > limit)
            y = signOf (y) * limit;
        return (1.0 - std::abs (y) * 0.5) * (y + y);
    };

    auto sL = shape (aL);
    auto sR = shape (aR);

    if (equalise)
    {
        sL = processPeakEq (2, 0, sL);
        sR = processPeakEq (2, 1, sR);
        sL = stepPeakEq (peakEq[0][1], sL);
        sR = stepPeakEq (peakEq[1][1], sR);
    }

    outL = (1.0 - level) * inL + level * sL;
    outR = (1.0 - level) * inR + level * sR;
}

inline void EffectEngine::crushSamples (double inL, double inR, double level, double sampleRate, bool rateChanged, double& outL, double& outR) noexcept
{
    auto& c = crush;

    if (rateChanged || level != c.crushLevel)
    {
        c.crushCoefficient = smoothingCoefficient (level * 0.015 + 0.001, sampleRate);
        c.crushPower = std::pow (level, 0.1);
    }
    c.crushLevel = level;

    const auto k = c.crushCoefficient;
    const auto p = c.crushPower;

    if (! c.holding)
    {
        const auto qL = static_cast<double> (saturatingTrunc (inL * 256.0)) * 0.00390625;
        const auto qR = static_cast<double> (saturatingTrunc (inR * 256.0)) * 0.00390625;
        c.heldL = (1.0 - p) * inL + p * qL;
        c.heldR = (1.0 - p) * inR + p * qR;
        c.holdCounter = 0;
    }

    c.holding = static_cast<double> (holdLength) * level > static_cast<double> (c.holdCounter);
    if (c.holding)
        ++c.holdCounter;

    outL = c.crushOutL = (1.0 - k) * c.heldL + k * c.crushOutL;
    outR = c.crushOutR = (1.0 - k) * c.heldR + k * c.crushOutR;

    // A non-finite input would otherwise stay in the smoother for good.
    if (! std::isfinite (c.crushOutL))
        c.crushOutL = 0.0;
    if (! std::isfinite (c.crushOutR))
        c.crushOutR = 0.0;
}

} // namespace kesmo
