#include "dsp/EffectEngine.h"

#include <algorithm>
#include <iterator>

namespace kesmo
{

EffectEngine::EffectEngine() = default;

void EffectEngine::prepare (double sampleRate)
{
    bufferLength = static_cast<int32_t> (sampleRate * 4.0);
    holdLength = static_cast<int32_t> (sampleRate * 1.1 / 1000.0);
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
}

void EffectEngine::beginBlock (double, bool) noexcept
{
    for (auto& line : delayLines)
    {
        line.forwardCrossfade = line.reverseCrossfade = 0;
        line.segmentFadeIn = line.segmentFadeOut = 0;
        line.lengthChanged = 0;
        line.lastSampleOfBlock = false;
    }
}

void EffectEngine::markLastSampleOfBlock() noexcept
{
    for (auto& line : delayLines)
        line.lastSampleOfBlock = true;
}

void EffectEngine::processSample (double inL,
                                  double inR,
                                  double* outL,
                                  double* outR,
                                  double sampleRate,
                                  bool,
                                  bool,
                                  double,
                                  bool,
                                  double,
                                  bool,
                                  bool,
                                  bool,
                                  double,
                                  double,
                                  double,
                                  bool,
                                  double,
                                  int,
                                  bool mono) noexcept
{
    lastSampleRate = sampleRate;

    *outL = inL;
    if (! mono)
        *outR = inR;

    displaySample.store ((inL + (mono ? 0.0 : inR)) * 0.5, std::memory_order_relaxed);
}

} // namespace kesmo
