/*
 * Implements a tape stop. Each processed block is recorded into two ring buffers of bufferLength
 * frames and then overwritten by a read-out from a fractional position that advances by
 * playbackRate. That rate falls as stopGain^0.95 while stopGain drops linearly over the stop
 * length. Once stopGain passes zero, a fade one block long silences the output. State carries
 * across blocks: checkCapture must have made the buffers, resetRamp restores playbackRate 1.0,
 * which marks a stop's first block, and process sets stopActive so that applyReturnFade later
 * fades the live signal back in.
 */
#include "dsp/TapeStop.h"

#include <cmath>

namespace kesmo
{

void TapeStop::checkCapture (double sampleRate, int32_t length)
{
    // The buffers are remade only on a change of sample rate; a new length at the same rate keeps
    // the old buffers.
    if (sampleRate == captureSampleRate)
        return;

    captureLeft.reset();
    captureRight.reset();
    // make_unique for an array value-initialises it, so the new buffers start out silent.
    captureLeft = std::make_unique<double[]> (static_cast<size_t> (length));
    captureRight = std::make_unique<double[]> (static_cast<size_t> (length));
    bufferLength = length;
    captureSampleRate = sampleRate;

    // A stop may be running: its positions belong to the old buffers, which may have been longer.
    captureWriteIndex = 0;
    captureReadPosition = 0.0;
}

void TapeStop::applyReturnFade (double* left, double* right) noexcept
{
    if (! stopActive)
        return;

    // The gain rises by 1/returnFadeSamples per frame. With 4 samples it goes 0.25, 0.5, 0.75 and
    // 1.0, and the fifth call ends the fade, leaving its frame unscaled.
    returnFadeGain += 1.0 / returnFadeSamples;

    if (returnFadeGain > 1.0)
    {
        stopActive = false;
        returnFadeGain = 0.0;
        return;
    }

    *left *= returnFadeGain;
    *right *= returnFadeGain;
}

void TapeStop::process (double tempo,
                        double stopFactor,
                        double sampleRate,
                        int numSamples,
                        double* left,
                        double* right,
                        DisplayHistory& history,
                        std::atomic<double>& stopDisplayValue) noexcept
{
    stopActive = true;

    const auto stopLength = stopLengthSamples (tempo, stopFactor, sampleRate, bufferLength);
    const auto hasCapture = captureLeft != nullptr && captureRight != nullptr && bufferLength > 0;
    // playbackRate still at its rest value of 1.0 marks the first block of a stop.
    const auto starting = playbackRate == 1.0;

    if (starting)
        captureWriteIndex = 0;

    if (hasCapture)
    {
        for (int j = 0; j < numSamples; ++j)
        {
            captureLeft[static_cast<size_t> (captureWriteIndex)] = left[j];
            captureRight[static_cast<size_t> (captureWriteIndex)] = right[j];

            if (++captureWriteIndex == bufferLength)
                captureWriteIndex = 0;
        }
    }

    if (starting)
    {
        // Only a block as long as the buffers or longer wraps the write index past its start.
        auto start = captureWriteIndex - numSamples;

        if (hasCapture)
            while (start < 0)
                start += bufferLength;

        captureReadPosition = static_cast<double> (start);
    }

    for (int j = 0; j < numSamples; ++j)
    {
        if (hasCapture)
        {
            left[j] = readInterpolated (captureLeft.get(), captureReadPosition);
            right[j] = readInterpolated (captureRight.get(), captureReadPosition);
        }

        captureReadPosition += playbackRate;
        // stopGain drops by 1/stopLength per frame and drives the read speed; at a stopGain of 0.5
        // the rate is 0.5^0.95, about 0.518.
        stopGain -= 1.0 / stopLength;

        if (stopGain < 0.0)
        {
            // With stopGain below zero the read speed is held near zero and finalFadeProgress
            // grows by 1/numSamples per frame, so the fade spans one block's length.
            playbackRate = 1e-6;
            finalFadeProgress += 1.0 / numSamples;
            left[j] *= 1.0 - finalFadeProgress;
            right[j] *= 1.0 - finalFadeProgress;

            if (finalFadeProgress > 1.0)
            {
                // Past 1 the factor 1 - finalFadeProgress would turn negative and flip the sign,
                // so these frames are zeroed instead.
                left[j] *= 0.0;
                right[j] *= 0.0;
            }
        }

        if (stopGain > 0.0)
            playbackRate = std::pow (stopGain, 0.95);

        // The read position returns to 0 at the buffer's end instead of wrapping by the buffer
        // length.
        if (captureReadPosition >= bufferLength)
            captureReadPosition = 0.0;
    }

    // An empty block appends nothing, so history.back() is only read after an append.
    if (numSamples <= 0)
        return;

    // Nothing above reads the history, so the frames go in after the block, and only as many as stay visible.
    history.append (numSamples, [left, right] (int j)
                    { return (right[j] + left[j]) * 0.5; });
    stopDisplayValue.store (history.back(), std::memory_order_relaxed);
}

double TapeStop::readInterpolated (const double* buffer, double position) const noexcept
{
    const auto k = static_cast<int32_t> (position);
    const auto a = buffer[k];
    // The last sample interpolates toward 0. At position 10.25 the result is a + 0.25 × (b - a).
    const auto b = k + 1 < bufferLength ? buffer[k + 1] : 0.0;
    return (position - k) * (b - a) + a;
}

int32_t TapeStop::stopLengthSamples (double tempo, double stopFactor, double sampleRate, int32_t maximumLength) noexcept
{
    // 60000/tempo is one beat in ms, and 0.25 of it is a sixteenth. At tempo 120, a stopFactor of
    // 4 and 48000 Hz this gives 125 ms × 4 = 500 ms, or 24000 frames.
    const auto length = 60000.0 / tempo * 0.25 * stopFactor * sampleRate / 1000.0;

    // Compared before truncating, so that a length beyond the range of an int is cut too.
    if (length > static_cast<double> (maximumLength))
        return maximumLength;

    return static_cast<int32_t> (length);
}

} // namespace kesmo
