/*
 * Designs the delay's two-stage high-pass: both biquad stages of each active channel (only channel
 * 0 in mono) get the same frequency and delayHighPassQ, computed with the cookbook high-pass
 * formulas and divided through by a0 = 1 + alpha.
 */
#include "dsp/TempoDelay.h"

#include <cmath>
#include <limits>

namespace kesmo
{

void EffectEngine::setDelayHighPass (double sampleRate, bool mono, double frequency) noexcept
{
    const int channels = mono ? 1 : 2;

    for (int channel = 0; channel < channels; ++channel)
        for (int stage = 0; stage < 2; ++stage)
            setHighPassCoefficients (frequency, delayHighPassQ, sampleRate, stage, channel);
}

void EffectEngine::setHighPassCoefficients (double frequency, double q, double sampleRate, int stage, int channel) noexcept
{
    const auto w = frequency * 6.283185307179586 / sampleRate;
    const auto c = std::cos (w);
    const auto s = std::sin (w);
    const auto alpha = s / (q + q);
    const auto g = 1.0 / (alpha + 1.0);

    auto& section = highPass[channel][stage];
    // NaN compares unequal to every rate, so this design rate never matches one.
    highPassDesignRate[channel] = std::numeric_limits<double>::quiet_NaN();
    section.b0 = (c + 1.0) * g * 0.5;
    section.b2 = section.b0;
    section.b1 = section.b0 * -2.0;
    section.a1 = c * -2.0 * g;
    section.a2 = (1.0 - alpha) * g;
}

} // namespace kesmo
