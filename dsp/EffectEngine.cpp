#include "dsp/EffectEngine.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace kesmo
{

namespace
{
    /** One band of the overdrive's equaliser. */
    struct PeakEqBand
    {
        float frequency, gainDb, bandwidth;
    };

    /** Cut the lows before the drive; after it, bring them back and soften the highs. */
    constexpr PeakEqBand peakEqBands[] = {
        { 90.0f, -16.0f, 0.6f },
        { 7000.0f, -3.0f, 1.5f },
        { 90.0f, 11.0f, 0.6f },
    };
} // namespace

EffectEngine::EffectEngine() = default;

void EffectEngine::prepare (double sampleRate)
{
    // At least one sample, so that a rate that is not a rate leaves the delay lines something to index.
    bufferLength = std::max (1, saturatingTrunc (sampleRate * 4.0));
    holdLength = saturatingTrunc (sampleRate * 1.1 / 1000.0);
    prepareBuffers();
}

void EffectEngine::prepareBuffers()
{
    for (auto& channelBuffer : buffer)
    {
        channelBuffer.reset();
        channelBuffer = std::make_unique<double[]> (static_cast<size_t> (bufferLength));
    }

    for (auto& line : delayLines)
    {
        line.writeIndex = 0;
        line.segmentStart = 0;
        line.lengthSlots[0] = line.lengthSlots[1] = 0;
        line.previousSlot = 0;
        line.currentSlot = 1;
        line.forwardOut = line.reverseOut = 0;
        line.lastLength = 1.0;
        line.segmentCounter = 1;
    }

    for (auto& channel : highPass)
        std::fill (std::begin (channel), std::end (channel), Biquad {});
    for (auto& channel : peakEq)
        std::fill (std::begin (channel), std::end (channel), Biquad {});

    std::fill (std::begin (lowPassFilter), std::end (lowPassFilter), ResonantFilter {});
    std::fill (std::begin (highPassFilter), std::end (highPassFilter), ResonantFilter {});
    std::fill (std::begin (limiter), std::end (limiter), LimiterState {});

    // The sections above no longer hold the designs of any rate: the next block must design them again,
    // even at the rate they were last designed for.
    forgetDesigns();
}

void EffectEngine::forgetDesigns() noexcept
{
    highPassDesignRate[0] = highPassDesignRate[1] = std::numeric_limits<double>::quiet_NaN();
    peakEqDesignRate = std::numeric_limits<float>::quiet_NaN();
}

void EffectEngine::beginBlock (double sampleRate, bool mono) noexcept
{
    for (auto& line : delayLines)
    {
        line.forwardCrossfade = line.reverseCrossfade = 0;
        line.segmentFadeIn = line.segmentFadeOut = 0;
        line.lengthChanged = 0;
        line.lastSampleOfBlock = false;
    }

    // The designs depend on the rate alone: sections already designed for it keep their coefficients.
    if (sampleRate != highPassDesignRate[0] || (! mono && sampleRate != highPassDesignRate[1]))
    {
        setDelayHighPass (sampleRate, mono, 100.0);
        highPassDesignRate[0] = sampleRate;
        if (! mono)
            highPassDesignRate[1] = sampleRate;
    }

    const auto rate = static_cast<float> (sampleRate);
    if (rate != peakEqDesignRate)
    {
        for (int band = 0; band < 3; ++band)
            for (int channel = 0; channel < 2; ++channel)
                setPeakEq (band, channel, rate, peakEqBands[band].frequency, peakEqBands[band].gainDb, peakEqBands[band].bandwidth);
        peakEqDesignRate = rate;
    }
}

void EffectEngine::markLastSampleOfBlock() noexcept
{
    for (auto& line : delayLines)
        line.lastSampleOfBlock = true;
}

} // namespace kesmo
