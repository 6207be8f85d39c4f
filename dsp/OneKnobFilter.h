#pragma once

#include "dsp/EffectEngine.h"
#include "dsp/EngineArithmetic.h"

#include <algorithm>
#include <cmath>

namespace kesmo
{

/** The highest f that the knob mapping reaches at 32000 Hz; lower rates are held to it to stay stable. */
constexpr double maximumResonantF = 1.5;

/** The knob mapping at one smoothed position and sample rate. */
FilterMapping mapFilterKnob (double position, double sampleRate) noexcept;

/** The resonant step's f for a cutoff at a sample rate. */
inline double resonantF (double cutoff, double sampleRate) noexcept
{
    return std::min ((cutoff + cutoff) / sampleRate, maximumResonantF);
}

/** The resonant step's feedback for a resonance and f. */
inline double resonantFeedback (double q, double f) noexcept
{
    return q / (1.0 - f) + q;
}

/** Two one-pole stages with resonance feedback; returns the low-pass output buf1. */
inline double stepResonant (ResonantFilter& r, double x, double f, double feedback, double antiDenormal) noexcept
{
    r.feedback = feedback;
    r.buf0 = ((r.buf0 - r.buf1) * r.feedback + (x - r.buf0)) * f + r.buf0 + antiDenormal;
    r.buf1 = (r.buf0 - r.buf1) * f + r.buf1;
    const auto out = r.buf1;

    // Nothing here is flushed, so a non-finite input would otherwise stay in the state for good.
    if (! (std::isfinite (r.buf0) && std::isfinite (r.buf1)))
        r = ResonantFilter{};

    return out;
}

inline double EffectEngine::filterLowPass (double x, double sampleRate, double cutoff, double q, int channel) noexcept
{
    const auto f = resonantF (cutoff, sampleRate);
    return stepResonant (lowPassFilter[channel], x, f, resonantFeedback (q, f), antiDenormal);
}

inline double EffectEngine::filterHighPass (double x, double sampleRate, double cutoff, double q, int channel) noexcept
{
    const auto f = resonantF (cutoff, sampleRate);
    return x - stepResonant (highPassFilter[channel], x, f, resonantFeedback (q, f), antiDenormal);
}

inline double EffectEngine::oneKnobFilter (double& left, double& right, double sampleRate, bool rateChanged, bool filterEnable, double filterLevel, bool hpDelayLink, bool lpDelayLink, double delayLevel) noexcept
{
    if (rateChanged)
        filterCoefficient = smoothingCoefficient (6.0, sampleRate);

    const auto k = filterCoefficient;

    // A knob value that is not a number would stay in the smoother for good: the knob holds instead.
    if (std::isfinite (filterLevel))
        filterPosition = (1.0 - k) * filterLevel + k * filterPosition;

    if (! filterEnable)
        return delayLevel;

    if (filterPosition != filterMapping.position || sampleRate != filterMapping.sampleRate)
        filterMapping = mapFilterKnob (filterPosition, sampleRate);

    const auto& m = filterMapping;

    switch (m.side)
    {
        case FilterMapping::Side::highPass:
            left -= stepResonant (highPassFilter[0], left, m.f, m.feedback, antiDenormal);
            right -= stepResonant (highPassFilter[1], right, m.f, m.feedback, antiDenormal);
            return hpDelayLink ? m.t : delayLevel;

        case FilterMapping::Side::lowPass:
            left = stepResonant (lowPassFilter[0], left, m.f, m.feedback, antiDenormal);
            right = stepResonant (lowPassFilter[1], right, m.f, m.feedback, antiDenormal);
            return lpDelayLink ? 1.0 - m.t : delayLevel;

        case FilterMapping::Side::centre:
            break;
    }

    return (hpDelayLink || lpDelayLink) ? 0.0 : delayLevel;
}

} // namespace kesmo
