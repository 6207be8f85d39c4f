/*
 * Runs a stereo tempo-synced delay one sample at a time. Each channel's input passes two high-pass
 * sections and then feeds a circular buffer, whose tap length comes from tempo, note multiplier
 * and sample rate. tempoDelay drives the rest: it smooths the send level, derives feedback from
 * it, fetches a cached length per channel and adds the wet output onto the dry sample. A delay
 * line plays its tap forward or replays the last segment backwards. When the length changes, it
 * crossfades from the old tap to the new one with a step sized by the block length.
 */
#pragma once

#include "dsp/EffectEngine.h"
#include "dsp/EngineArithmetic.h"

#include <algorithm>
#include <cmath>

namespace kesmo
{

/** The single-precision 1/sqrt(2) of the delay-input high-pass sections. */
constexpr double delayHighPassQ = static_cast<double> (0.7071068f);

/** Wraps a tap position into the buffer: negative positions count from its end, positions past it read its last sample. */
inline int64_t wrapTap (int64_t index, int32_t length) noexcept
{
    // Example with length 8: index -3 becomes 5 and index 9 becomes 7.
    if (index < 0)
        index += length;
    if (index >= length)
        index = length - 1;
    return index;
}

/** One step of a high-pass section whose input is already flushed. */
inline double stepHighPass (Biquad& s, double x) noexcept
{
    // Direct form I: the output uses the current input, the two previous inputs and the two
    // previous outputs, and it passes through flush before it becomes history.
    const auto y = flush (s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2);
    s.x2 = s.x1;
    s.y2 = s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

inline double EffectEngine::processHighPass (int stage, int channel, double x) noexcept
{
    // tempoDelay runs stage 1 directly on this result, so each channel's input is flushed once, at
    // stage 0.
    return stepHighPass (highPass[channel][stage], flush (x));
}

inline int32_t EffectEngine::delayLengthSamples (double bpm, double multiplier, double sampleRate) const noexcept
{
    // A beat lasts 60000 / bpm milliseconds; a quarter of it is scaled by the multiplier, then
    // milliseconds become samples. At 120 bpm, multiplier 1 and 48000 Hz that is 125 ms, or 6000
    // samples.
    const auto samples = 60000.0 / bpm * 0.25 * multiplier * sampleRate / 1000.0;

    // The comparisons are negated so that NaN, infinity and anything past the int32 range all give
    // the full buffer length, while zero and negative results give 0.
    if (! (samples < 2147483648.0))
        return bufferLength;
    if (! (samples > 0.0))
        return 0;
    return std::min (bufferLength, static_cast<int32_t> (samples));
}

inline int32_t EffectEngine::cachedDelayLength (int channel, double bpm, double multiplier, double sampleRate) noexcept
{
    auto& c = delayLengthCache[channel];
    // Recomputes only when one of the four inputs differs from the stored copy. A new buffer
    // length invalidates the entry too, because it caps the result.
    if (bpm != c.bpm || multiplier != c.multiplier || sampleRate != c.sampleRate || bufferLength != c.bufferLength)
    {
        c.bpm = bpm;
        c.multiplier = multiplier;
        c.sampleRate = sampleRate;
        c.bufferLength = bufferLength;
        c.length = delayLengthSamples (bpm, multiplier, sampleRate);
    }
    return c.length;
}

inline void EffectEngine::processDelayLine (double x, double* out, int32_t length, double feedback, int channel, int32_t fadeLength, bool reverse) noexcept
{
    auto& d = delayLines[channel];
    auto* samples = buffer[channel].get();
    const auto N = bufferLength;
    const auto L = static_cast<uint32_t> (length);
    const auto F = static_cast<uint32_t> (fadeLength);
    // The reciprocal is recomputed only when the fade length changes. tempoDelay passes the block
    // size, so with 512 samples each step is about 0.00195.
    if (fadeLength != fadeStepLength)
    {
        fadeStep = 1.0 / static_cast<double> (fadeLength);
        fadeStepLength = fadeLength;
    }

    // lastLength moves only at the last sample of a block, so a new length is compared against the
    // previous block's length.
    if (static_cast<double> (length) != d.lastLength && d.lengthChanged == 0)
        d.lengthChanged = 1;

    // The current slot holds this call's length, while the forward tap below still reads the
    // previous slot.
    d.lengthSlots[d.currentSlot] = length;
    // The feedback term uses the forward output of the previous sample, so the line writes before
    // it reads.
    samples[d.writeIndex] = x + feedback * d.forwardOut;

    if (d.segmentCounter < F)
        d.segmentFadeIn += fadeStep;
    else
        d.segmentFadeIn = 1.0;

    const auto gIn = d.segmentFadeIn;

    // Unsigned on purpose: with a block longer than the segment the fade-out never starts.
    if (d.segmentCounter > L - F)
        d.segmentFadeOut += fadeStep;

    const auto iF = wrapTap (static_cast<int64_t> (d.writeIndex) - d.lengthSlots[d.previousSlot], N);
    // The reverse tap walks backwards from the segment's start as the counter grows, so each
    // segment replays the audio written before it in reverse order.
    const auto iR = wrapTap (static_cast<int64_t> (d.segmentStart) - static_cast<int64_t> (d.segmentCounter), N);

    d.forwardOut = samples[iF];
    d.reverseOut = (1.0 - d.segmentFadeOut) * samples[iR] * gIn;

    if (d.lengthChanged != 0)
    {
        // Both channels' reverse segments restart in step while the length crossfades.
        delayLines[1].segmentCounter = delayLines[0].segmentCounter;

        d.forwardCrossfade += fadeStep;
        d.reverseCrossfade += fadeStep;
        d.forwardOut = (1.0 - d.forwardCrossfade) * d.forwardOut;
        d.reverseOut = (1.0 - d.reverseCrossfade) * d.reverseOut;

        // The second pair of taps reads the new length from the current slot; the reverse pair
        // reads the same position as before, so only its gain ramps.
        const auto iF2 = wrapTap (static_cast<int64_t> (d.writeIndex) - d.lengthSlots[d.currentSlot], N);
        const auto iR2 = wrapTap (static_cast<int64_t> (d.segmentStart) - static_cast<int64_t> (d.segmentCounter), N);

        d.forwardOut = d.forwardCrossfade * samples[iF2] + d.forwardOut;
        d.reverseOut = d.reverseCrossfade * samples[iR2] + d.reverseOut;
    }

    *out = reverse ? d.reverseOut : d.forwardOut;

    if (++d.writeIndex == static_cast<uint32_t> (N))
        d.writeIndex = 0;

    // A segment is L samples long; the counter restarts at 1 and the next reverse reads start from
    // the write position reached now.
    if (++d.segmentCounter >= L)
    {
        d.segmentCounter = 1;
        d.segmentStart = static_cast<int32_t> (d.writeIndex);
    }

    // lastSampleOfBlock is set outside this method. At that sample the slots swap, so the new
    // length becomes the previous one for the next block.
    if (d.lastSampleOfBlock)
    {
        d.lastLength = static_cast<double> (length);
        if (d.lengthChanged != 0)
            std::swap (d.previousSlot, d.currentSlot);
    }
}

inline void EffectEngine::tempoDelay (double& left, double& right, double sendTarget, double sampleRate, bool rateChanged, bool delayEnable, double multiplierL, double multiplierR, bool reverse, double bpm, int numSamples) noexcept
{
    // The smoothing coefficient depends on the sample rate, so it is recomputed only when the rate
    // changes.
    if (rateChanged)
        sendCoefficient = smoothingCoefficient (2.0, sampleRate);

    const auto k = sendCoefficient;

    // A level that is not a number would stay in the smoother for good: the send holds instead.
    if (std::isfinite (sendTarget))
        delaySend = (1.0 - k) * sendTarget + k * delaySend;

    // Feedback follows the smoothed send: 0.4 at send 0, 0.5 at 0.5 and 0.6 at 1.
    const auto feedback = delaySend * 0.2 + 0.4;
    // With the delay disabled the lines still run and fill their buffers; only their output is
    // muted.
    const auto enabled = delayEnable ? 1.0 : 0.0;

    double yL = 0, yR = 0;
    const auto xL = stepHighPass (highPass[0][1], processHighPass (0, 0, left));
    processDelayLine (xL, &yL, cachedDelayLength (0, bpm, multiplierL, sampleRate), feedback, 0, numSamples, reverse);
    left = delaySend * yL * enabled + left;

    const auto xR = stepHighPass (highPass[1][1], processHighPass (0, 1, right));
    // The right channel runs after the left. When a length change copies channel 0's segment
    // counter to channel 1, it gets the value already advanced for this sample.
    processDelayLine (xR, &yR, cachedDelayLength (1, bpm, multiplierR, sampleRate), feedback, 1, numSamples, reverse);
    right = delaySend * yR * enabled + right;
}

} // namespace kesmo
