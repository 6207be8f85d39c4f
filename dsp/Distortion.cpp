/*
 * Designs one peaking section of the overdrive's equaliser in single precision, then normalises
 * its coefficients in double; the section's state is kept.
 */
#include "dsp/Distortion.h"

#include <cmath>
#include <limits>

namespace kesmo
{

// The equaliser design is single precision at fixed points; every widening
// and narrowing below is where the rounding has to happen.

float peakEqQuality (float bandwidth) noexcept
{
    // Q = 2^(1/bandwidth) / (2^bandwidth − 1): a bandwidth of 0.6 gives 3.17 / 0.516, about 6.16.
    const auto inverse = static_cast<float> (1.0 / static_cast<double> (bandwidth));
    const auto upper = static_cast<double> (std::pow (2.0f, inverse));
    const auto lower = static_cast<double> (std::pow (2.0f, bandwidth)) - 1.0;
    return static_cast<float> (upper / lower);
}

void EffectEngine::setPeakEq (int band, int channel, float sampleRate, float frequency, float gainDb, float bandwidth) noexcept
{
    // Prewarped: 90 Hz at 48000 Hz gives w ≈ 0.00589, and K is about the same.
    const auto w = static_cast<float> (static_cast<double> (frequency) * 3.141592653589793 / static_cast<double> (sampleRate));
    const auto K = std::tan (w);
    const auto V = std::pow (10.0f, static_cast<float> (static_cast<double> (gainDb) / 20.0));
    const auto Q = peakEqQuality (bandwidth);

    const auto K2 = K * K;
    const auto KQ = K / Q;

    const auto k2 = static_cast<double> (K2);
    const auto kq = static_cast<double> (KQ);

    auto& s = peakEq[channel][band];
    // Any design made outside beginBlock makes the next beginBlock redesign every band.
    peakEqDesignRate = std::numeric_limits<float>::quiet_NaN();

    // A cut puts V on the poles (K / (Q·V)) and a boost puts it on the zeros; a1 equals b1 because
    // both share 2(K² − 1).
    if (gainDb < 0.0f)
    {
        const auto KV = K / (Q * V);
        const auto kv = static_cast<double> (KV);
        // The denominator is rounded to float before the division.
        const auto D = static_cast<double> (static_cast<float> (1.0 + kv + k2));
        s.b0 = (1.0 + kq + k2) / D;
        s.b1 = 2.0 * (k2 - 1.0) / D;
        s.b2 = (1.0 - kq + k2) / D;
        s.a1 = s.b1;
        s.a2 = (1.0 - kv + k2) / D;
    }
    else
    {
        const auto D = static_cast<double> (static_cast<float> (1.0 + kq + k2));
        const auto vk = static_cast<double> ((V * K) / Q);
        s.b0 = (1.0 + vk + k2) / D;
        s.b1 = 2.0 * (k2 - 1.0) / D;
        s.b2 = (1.0 - vk + k2) / D;
        s.a1 = s.b1;
        s.a2 = (1.0 - kq + k2) / D;
    }
}

} // namespace kesmo
