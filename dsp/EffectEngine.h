#pragma once

#include "dsp/EngineState.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kesmo
{

/** The crush mode's sample-and-hold and smoothing state; one hold counter serves both channels. */
struct CrushState
{
    int32_t holdCounter = 0;
    bool holding = false;
    double heldL = 0, heldR = 0;
    double crushOutL = 0, crushOutR = 0;
    double crushLevel = 0;
    double crushCoefficient = 0;
};

/**
    The per-sample signal processor: distortion, one-knob filter, tempo delay
    as a send and output limiter, in that order. One object per plug-in
    instance, used by one thread at a time; allocates only in prepare().

    The fields are public so that the block driver can reset and mark them per
    block and so that tests can observe every state the stages keep.
*/
class EffectEngine
{
public:
    /** Four seconds at 192 kHz: the delay length before the first prepare(). */
    static constexpr int32_t initialBufferLength = 768000;

    /** Sets the construction values; no delay memory exists until prepare(). */
    EffectEngine();

    /** Sizes the delay memory to four seconds and the crush hold to 1.1 ms at this rate, then prepareBuffers(). */
    void prepare (double sampleRate);

    /** Re-allocates silent delay memory and clears the filter, equaliser, delay-line and limiter state. */
    void prepareBuffers();

    /** Before a block's first frame: the per-block delay-line resets, then the block's filter designs. */
    void beginBlock (double sampleRate, bool mono) noexcept;

    /** Marks the coming frame as the last of its block; the delay lines adopt a new length there. */
    void markLastSampleOfBlock() noexcept;

    /** Processes one frame in place of the host's samples; outR is not written on the mono path. */
    void processSample (double inL,
                        double inR,
                        double* outL,
                        double* outR,
                        double sampleRate,
                        bool distortionEnable,
                        bool distortionMode,
                        double distortionLevel,
                        bool filterEnable,
                        double filterLevel,
                        bool hpDelayLink,
                        bool lpDelayLink,
                        bool delayEnable,
                        double delayLevel,
                        double multiplierL,
                        double multiplierR,
                        bool reverse,
                        double bpm,
                        int numSamples,
                        bool mono) noexcept;

    /** (left + right) / 2 of the last output frame; safe to read from any thread. */
    double getDisplaySample() const noexcept { return displaySample.load (std::memory_order_relaxed); }

    double filterPosition = 0.5;
    double delaySend = 0;
    DelayLine delayLines[2];
    std::unique_ptr<double[]> buffer[2];
    std::atomic<double> displaySample { 0.0 };
    Biquad highPass[2][2];
    Biquad peakEq[2][4];
    ResonantFilter lowPassFilter[2], highPassFilter[2];
    double antiDenormal = 1e-24;
    LimiterState limiter[2];
    double limiterAttackCoefficient = 0, limiterReleaseCoefficient = 0;
    double limiterSampleRate = 0;
    CrushState crush;
    double lastSampleRate = 0;
    double filterCoefficient = 0, sendCoefficient = 0;
    int32_t bufferLength = initialBufferLength;
    int32_t holdLength = 0;
};

} // namespace kesmo
