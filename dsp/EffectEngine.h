#pragma once

#include "dsp/EngineState.h"

#include <atomic>
#include <cstdint>
#include <limits>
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
    /** crushLevel to the power 0.1, refreshed together with crushCoefficient. */
    double crushPower = 0;
};

/**
    The per-sample signal processor: distortion, one-knob filter, tempo delay
    as a send and output limiter, in that order. One object per plug-in
    instance, used by one thread at a time; allocates only in prepare().

    The fields are public so that the block driver can reset and mark them per
    block and so that tests can observe every state the stages keep. The
    per-sample operations of each stage, and processSample() itself, are
    defined inline in the headers included at the end of this file, so that
    the block driver's frame loop compiles into one straight path.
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

    /** Makes the next beginBlock() design the delay-input high-pass and the equaliser whatever the rate. */
    void forgetDesigns() noexcept;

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

    //==============================================================================
    // Distortion

    /** Designs the peaking section of one equaliser band and channel; its state is kept. */
    void setPeakEq (int band, int channel, float sampleRate, float frequency, float gainDb, float bandwidth) noexcept;

    /** One step of an equaliser section, flushing what is not a normal number. */
    double processPeakEq (int band, int channel, double x) noexcept;

    /** The overdrive between its equaliser bands, for both channels. */
    void overdrive (double inL, double inR, double level, double& outL, double& outR) noexcept;

    /** Quantise, hold and smooth, for both channels. */
    void crushSamples (double inL, double inR, double level, double sampleRate, bool rateChanged, double& outL, double& outR) noexcept;

    //==============================================================================
    // One-knob filter

    /** One step of a channel's resonant low-pass; returns the filtered sample. */
    double filterLowPass (double x, double sampleRate, double cutoff, double q, int channel) noexcept;

    /** One step of a channel's resonant high-pass; returns the filtered sample. */
    double filterHighPass (double x, double sampleRate, double cutoff, double q, int channel) noexcept;

    /** Smooths the knob, filters both channels and returns the delay send target. */
    double oneKnobFilter (double& left, double& right, double sampleRate, bool rateChanged, bool filterEnable, double filterLevel, bool hpDelayLink, bool lpDelayLink, double delayLevel) noexcept;

    //==============================================================================
    // Tempo delay

    /** Designs the two high-pass stages of the delay input; the right channel only in stereo. */
    void setDelayHighPass (double sampleRate, bool mono, double frequency) noexcept;

    /** Designs one high-pass section; its state is kept. */
    void setHighPassCoefficients (double frequency, double q, double sampleRate, int stage, int channel) noexcept;

    /** One step of a delay-input high-pass section, flushing what is not a normal number. */
    double processHighPass (int stage, int channel, double x) noexcept;

    /** A note of multiplier sixteenths at this tempo, in samples, at most bufferLength. */
    int32_t delayLengthSamples (double bpm, double multiplier, double sampleRate) const noexcept;

    /** delayLengthSamples(), worked out again only when one of its inputs changes. */
    int32_t cachedDelayLength (int channel, double bpm, double multiplier, double sampleRate) noexcept;

    /** One frame of one channel's delay line; writes the tap's output to out. */
    void processDelayLine (double x, double* out, int32_t length, double feedback, int channel, int32_t fadeLength, bool reverse) noexcept;

    /** Smooths the send and adds both delay lines' outputs to the filtered pair. */
    void tempoDelay (double& left, double& right, double sendTarget, double sampleRate, bool rateChanged, bool delayEnable, double multiplierL, double multiplierR, bool reverse, double bpm, int numSamples) noexcept;

    //==============================================================================
    // Output limiter

    /** Limits one frame; writes outL, and outR unless mono. */
    void processLimiter (double inL, double inR, double* outL, double* outR, double sampleRate, bool mono) noexcept;

    //==============================================================================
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

    /** What the knob mapping gave for the last smoothed position and rate. */
    FilterMapping filterMapping;

    /** The exponential of the last smoothed gain reduction, per channel. */
    LimiterGainCache limiterGain[2];

    /** Each delay line's length for the last tempo, note, rate and buffer length. */
    DelayLengthCache delayLengthCache[2];

    /** 1 / fadeLength for the last block length. */
    int32_t fadeStepLength = 0;
    double fadeStep = 0;

    /** The rates beginBlock() last designed each channel's delay-input high-pass and the equaliser for;
        any other design in between forgets them. */
    double highPassDesignRate[2] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
    float peakEqDesignRate = std::numeric_limits<float>::quiet_NaN();

    /** The overdrive's clip bound 1 / drive for the last level. */
    double overdriveLimitLevel = 0, overdriveLimit = 1;
};

} // namespace kesmo

#include "dsp/Distortion.h"
#include "dsp/OneKnobFilter.h"
#include "dsp/OutputLimiter.h"
#include "dsp/ProcessSample.h"
#include "dsp/TempoDelay.h"
