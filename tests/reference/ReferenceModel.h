#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A second, deliberately naive rendition of the audio path, written from the text alone so that the tests can
// hold the product to it bit for bit. It follows the prescribed steps in their order, keeps every cache the
// product is required to keep (and no other), and carries none of the product's code. Speed is no concern here.

namespace reference
{

constexpr int numParameters = 25;

/** Host indices of the parameters. */
enum ParameterIndex
{
    enableIndex = 0,
    stop1_8Index,
    stop1_4Index,
    stop1_2Index,
    distortionEnableIndex,
    distortionIndex,
    distortionModeIndex,
    filterEnableIndex,
    filterIndex,
    hpDelayLinkIndex,
    lpDelayLinkIndex,
    delayEnableIndex,
    delayIndex,
    delayHalfIndex,
    delayDoubleIndex,
    delayLinkIndex,
    delayRevIndex,
    delayL1Index,
    delayL2Index,
    delayL3Index,
    delayL4Index,
    delayR1Index,
    delayR2Index,
    delayR3Index,
    delayR4Index
};

/** The parameters' values right after construction, in host order. */
std::array<float, numParameters> defaultParameters();

/** A value that is not a normal double becomes 0. */
double flush (double x);

/** 1 for zero and for anything that is not below zero, -1 below zero. */
int signOf (double x);

/** Truncation toward zero into a 32-bit integer, saturating at its ends; NaN gives 0. */
int32_t truncateToInt32 (double x);

/** 0.5 + 0.5 x sign(x) x sqrt(|x|) for x clamped to -1 .. 1; 0.5 for silence. */
double displayValueOf (double x);

struct Biquad
{
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

struct ResonantFilter
{
    double buf0 = 0, buf1 = 0, feedback = 0;
};

struct LimiterState
{
    double smoothed = 0, peak = 0;
};

struct DelayLine
{
    uint32_t segmentCounter = 1;
    double lastLength = 1.0;
    uint32_t writeIndex = 0;
    int32_t segmentStart = 0;
    std::array<int32_t, 2> lengthSlots { 0, 0 };
    int32_t previousSlot = 0;
    int32_t currentSlot = 1;
    double forwardOut = 0;
    double reverseOut = 0;
    double forwardCrossfade = 0, reverseCrossfade = 0;
    double segmentFadeIn = 0, segmentFadeOut = 0;
    int32_t lengthChanged = 0;
    bool lastSampleOfBlock = false;
};

class Engine
{
public:
    double filterPosition = 0.5;
    double delaySend = 0;
    std::array<DelayLine, 2> delayLine;
    std::array<std::vector<double>, 2> buffer;
    double displaySample = 0;
    Biquad highPass[2][2];
    Biquad peakEq[2][4];
    std::array<ResonantFilter, 2> lowPassFilter, highPassFilter;
    double antiDenormal = 1e-24;
    std::array<LimiterState, 2> limiter;
    double limiterAttackCoefficient = 0, limiterReleaseCoefficient = 0;
    double limiterSampleRate = 0;
    double crushCoefficient = 0, crushLevel = 0;
    double lastSampleRate = 0;
    double filterCoefficient = 0, sendCoefficient = 0;
    int32_t holdCounter = 0;
    double heldL = 0, heldR = 0;
    bool holding = false;
    double crushOutL = 0, crushOutR = 0;
    int32_t bufferLength = 768000;
    int32_t holdLength = 0;

    /** The engine's share of the processor's preparation: buffer and hold lengths, then prepareBuffers. */
    void prepareToPlay (double sampleRate);
    void prepareBuffers();

    /** The per-block fields of both delay lines go back to 0 / false. */
    void resetBlockFields();
    void markLastSampleOfBlock();
    /** Everything the block driver does to the engine before the first frame. */
    void beginBlock (double sampleRate, bool mono);

    void setDelayHighPass (double sampleRate, bool mono, double frequency);
    void setHighPassCoefficients (double frequency, double q, double sampleRate, int stage, int channel);
    double processHighPass (int stage, int channel, double x);

    void setPeakEq (int band, int channel, float sampleRate, float frequency, float gainDb, float bandwidth);
    double processPeakEq (int band, int channel, double x);

    double filterLowPass (double x, double sampleRate, double cutoff, double q, int channel);
    double filterHighPass (double x, double sampleRate, double cutoff, double q, int channel);

    int32_t delayLengthSamples (double bpm, double multiplier, double sampleRate) const;
    void processDelayLine (double x, double* out, int32_t length, double feedback, int channel, int32_t fadeLength, bool reverse);

    void processLimiter (double inL, double inR, double* outL, double* outR, double sampleRate, bool mono);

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
                        bool mono);

private:
    double resonantStep (ResonantFilter& r, double x, double sampleRate, double cutoff, double q) const;
    void distortion (double inL, double inR, double sampleRate, bool rateChanged, bool mode, double level, double& outL, double& outR);
};

class Processor
{
public:
    /** The values the product's parameters return, in host order: switches 0 or 1, levels as floats. */
    std::array<float, numParameters> parameters = defaultParameters();
    /** How many times the block driver switched "dbDelayHalf" / "dbDelayDouble" off itself. */
    int halfSwitchedOff = 0, doubleSwitchedOff = 0;

    void prepareToPlay (double sampleRate, int maximumBlockSize);

    /** One block in place; hostTempo empty means the host gives no tempo. */
    void processBlock (double* const* channels, int numChannels, int numSamples, int ins, int outs, std::optional<double> hostTempo);
    void processBlock (float* const* channels, int numChannels, int numSamples, int ins, int outs, std::optional<double> hostTempo);

    double getDisplayValue() const;

    std::array<double, 200> displayHistory = filledHistory();
    double stopFactor = 0, stopDisplayValue = 0;
    Engine engine;

    /** The rate of the last prepareToPlay, 0 before the first. */
    double sampleRate = 0;

    double captureSampleRate = 0;
    std::vector<double> captureLeft, captureRight;
    double captureReadPosition = 0;
    double playbackRate = 1.0;
    double stopGain = 1.0;
    double returnFadeGain = 0;
    double finalFadeProgress = 0;
    bool stopActive = false;
    double returnFadeSamples = 0;
    int captureWriteIndex = 0;

private:
    static std::array<double, 200> filledHistory();
    bool isOn (int index) const;
    double level (int index) const;
    void switchOff (int index);
    static void pushHistory (std::array<double, 200>& history, double value);
    void checkCaptureBuffers();
    void returnFade (double* left, double* right, int i);
    void runStop (double tempo, double fs, int n, double* left, double* right);
    double readInterpolated (const std::vector<double>& capture, double position) const;
};

} // namespace reference
