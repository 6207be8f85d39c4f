#pragma once

#include "dsp/DisplayValues.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kesmo
{

/**
    The tape stop: records the engine's processed blocks into two ring buffers
    and plays them back at a falling speed until the sound halts, fades it to
    silence and keeps it silent; once released, fades the live signal back in.

    Runs on the audio thread. The capture buffers are the one allocation it
    makes there: on the first block and after a change of sample rate.
*/
class TapeStop
{
public:
    /** Makes silent capture buffers of length frames when sampleRate differs from the one they were made for. */
    void checkCapture (double sampleRate, int32_t length);

    /** Rewinds the end fade; the block driver calls this for every block without a stop. */
    void resetEndFade() noexcept { finalFadeProgress = 0.0; }

    /** Brings the ramp and read speed back to rest, so that the next stop starts from its beginning. */
    void resetRamp() noexcept { playbackRate = stopGain = 1.0; }

    /** Fades one released frame back in while a stop's return fade is due; left and right may be the same sample. */
    void applyReturnFade (double* left, double* right) noexcept;

    /**
        Records one processed block and replaces it with the slowed read-out,
        appending each output frame's display value to history and leaving the
        last one in stopDisplayValue. On the mono path left and right are the
        same channel.
    */
    void process (double tempo,
                  double stopFactor,
                  double sampleRate,
                  int numSamples,
                  double* left,
                  double* right,
                  DisplayHistory& history,
                  std::atomic<double>& stopDisplayValue) noexcept;

    /** Reads buffer at a fractional position; past the buffer's last sample the next one counts as 0. */
    double readInterpolated (const double* buffer, double position) const noexcept;

    /** Stop length in frames for a stop of stopFactor sixteenths, at most maximumLength. */
    static int32_t stopLengthSamples (double tempo, double stopFactor, double sampleRate, int32_t maximumLength) noexcept;

    std::unique_ptr<double[]> captureLeft, captureRight;
    /** Length of each capture buffer: the engine's delay length when they were made. */
    int32_t bufferLength = 0;
    double captureSampleRate = 0;
    double captureReadPosition = 0;
    double playbackRate = 1.0;
    double stopGain = 1.0;
    double returnFadeGain = 0;
    double finalFadeProgress = 0;
    bool stopActive = false;
    double returnFadeSamples = 0;
    int32_t captureWriteIndex = 0;
};

} // namespace kesmo
