/*
 * Runs a stereo effect chain one frame at a time and drives it in blocks from a parameter array.
 * Each frame goes through an optional saturator or crusher, a smoothed resonant high- or low-pass
 * sweep, a tempo-synced delay with forward and reverse reads, and a linked limiter. Processor
 * turns the switches into delay lengths and stop lengths, then calls Engine::beginBlock before the
 * first frame of each block and markLastSampleOfBlock before the last, so that delay-length
 * changes are committed at block boundaries. A selected stop then records the processed block and
 * replays it slowing down. prepareToPlay must come first, since it sets the rate, buffer lengths
 * and engine state.
 */
#include "ReferenceModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace reference
{

namespace
{
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    constexpr double ln10 = 2.302585092994046;
    // Threshold in dB used by limiterGainComputer.
    constexpr double limiterThreshold = -1.0;

    /** Step 6 of the delay line: signed, a negative index wraps once, and nothing may reach the buffer's end. */
    int64_t wrapIndex (int64_t index, int32_t length)
    {
        // Only one length is added, so an index below -length would stay negative. Example: write
        // head 100 minus a 6000-sample delay in a 192000 buffer gives -5900, which becomes 186100.
        if (index < 0)
            index += length;
        // An index at or past the end is clamped to the last slot rather than wrapped.
        if (index >= length)
            index = length - 1;
        return index;
    }

    // Static curve in dB: below threshold minus 0.05 the level passes unchanged; from there up the
    // excess over the threshold is divided by 100. So 0 dB in gives -0.99 dB out.
    double limiterGainComputer (double x)
    {
        const auto d = x - limiterThreshold;
        if (2.0 * d < -0.1)
            return x;
        return flush (d / 100.0 + limiterThreshold);
    }
} // namespace

// Only the master, distortion, filter and delay switches and the L3 and R4 steps start on, with
// the filter centred at 0.5. Every other entry, including the distortion and delay levels, starts
// at 0.
std::array<float, numParameters> defaultParameters()
{
    std::array<float, numParameters> values {};
    values[enableIndex] = 1.0f;
    values[distortionEnableIndex] = 1.0f;
    values[filterEnableIndex] = 1.0f;
    values[filterIndex] = 0.5f;
    values[delayEnableIndex] = 1.0f;
    values[delayL3Index] = 1.0f;
    values[delayR4Index] = 1.0f;
    return values;
}

// Zero, subnormals, infinities and NaN all map to 0, which keeps subnormals out of the filter
// histories.
double flush (double x) { return std::isnormal (x) ? x : 0.0; }

int signOf (double x) { return x < 0 ? -1 : 1; }

int32_t truncateToInt32 (double x)
{
    if (std::isnan (x))
        return 0;
    // Range checks happen in double before the cast, because casting an out-of-range double to
    // int32_t is undefined.
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t> (x);
}

double displayValueOf (double x)
{
    // Values beyond ±1 collapse to their sign. For example, -4 becomes -1 and maps to 0.0, while
    // 0.25 maps to 0.5 + 0.5 x 0.5 = 0.75.
    const auto v = std::abs (x) <= 1.0 ? x : std::abs (x) / x;
    if (v == 0.0)
        return 0.5;
    const auto s = std::trunc (std::abs (v) / v);
    return 0.5 + 0.5 * s * std::pow (std::abs (v), 0.5);
}

//==============================================================================
void Engine::prepareToPlay (double sampleRate)
{
    // Each delay buffer holds four seconds, with at least one slot. The crusher hold is 1.1 ms,
    // e.g. 52 samples at 48 kHz after truncation.
    bufferLength = std::max (1, static_cast<int32_t> (sampleRate * 4.0));
    holdLength = static_cast<int32_t> (sampleRate * 1.1 / 1000.0);
    prepareBuffers();
}

void Engine::prepareBuffers()
{
    for (auto& b : buffer)
        b.assign (static_cast<size_t> (bufferLength), 0.0);

    for (auto& d : delayLine)
    {
        d.writeIndex = 0;
        d.segmentStart = 0;
        d.lengthSlots = { 0, 0 };
        // Slot 1 starts as current, so forward reads through previousSlot use slot 0's zero length
        // until a block boundary swaps them.
        d.previousSlot = 0;
        d.currentSlot = 1;
        d.forwardOut = 0;
        d.reverseOut = 0;
        // Unless the first length is exactly one sample, the first block sees a change from
        // lastLength and crossfades in from slot 0.
        d.lastLength = 1.0;
        d.segmentCounter = 1;
    }

    for (auto& channel : highPass)
        for (auto& section : channel)
            section = Biquad {};
    for (auto& channel : peakEq)
        for (auto& section : channel)
            section = Biquad {};
    for (auto& r : lowPassFilter)
        r = ResonantFilter {};
    for (auto& r : highPassFilter)
        r = ResonantFilter {};
    for (auto& l : limiter)
        l = LimiterState {};
}

void Engine::resetBlockFields()
{
    for (auto& d : delayLine)
    {
        d.forwardCrossfade = 0;
        d.reverseCrossfade = 0;
        d.segmentFadeIn = 0;
        d.segmentFadeOut = 0;
        // Clearing lengthChanged lets a change be flagged at most once per block, with its
        // crossfade starting again from 0.
        d.lengthChanged = 0;
        d.lastSampleOfBlock = false;
    }
}

// Set before the final frame so processDelayLine records that frame's length and swaps slots only
// at the block boundary.
void Engine::markLastSampleOfBlock()
{
    for (auto& d : delayLine)
        d.lastSampleOfBlock = true;
}

void Engine::beginBlock (double sampleRate, bool mono)
{
    // Coefficients are recomputed every block from the current rate; filter histories are not
    // touched.
    resetBlockFields();
    setDelayHighPass (sampleRate, mono, 100.0);

    const auto rate = static_cast<float> (sampleRate);
    for (int channel = 0; channel < 2; ++channel)
        setPeakEq (0, channel, rate, 90.0f, -16.0f, 0.6f);
    for (int channel = 0; channel < 2; ++channel)
        setPeakEq (1, channel, rate, 7000.0f, -3.0f, 1.5f);
    for (int channel = 0; channel < 2; ++channel)
        setPeakEq (2, channel, rate, 90.0f, 11.0f, 0.6f);
}

//==============================================================================
void Engine::setDelayHighPass (double sampleRate, bool mono, double frequency)
{
    // Two cascaded second-order sections, each at a Q of about 0.707 after float rounding. In mono
    // only channel 0 gets new coefficients.
    const auto q = static_cast<double> (0.7071068f);
    setHighPassCoefficients (frequency, q, sampleRate, 0, 0);
    setHighPassCoefficients (frequency, q, sampleRate, 1, 0);
    if (! mono)
    {
        setHighPassCoefficients (frequency, q, sampleRate, 0, 1);
        setHighPassCoefficients (frequency, q, sampleRate, 1, 1);
    }
}

// Cookbook high-pass with all terms already divided by a0 = 1 + alpha, so processHighPass needs no
// extra division.
void Engine::setHighPassCoefficients (double frequency, double q, double sampleRate, int stage, int channel)
{
    auto& h = highPass[channel][stage];
    const auto w = frequency * twoPi / sampleRate;
    const auto c = std::cos (w);
    const auto s = std::sin (w);
    const auto alpha = s / (q + q);
    const auto g = 1.0 / (alpha + 1.0);
    h.b0 = (c + 1.0) * g * 0.5;
    h.b2 = h.b0;
    h.b1 = h.b0 * -2.0;
    h.a1 = c * -2.0 * g;
    h.a2 = (1.0 - alpha) * g;
}

double Engine::processHighPass (int stage, int channel, double x)
{
    auto& h = highPass[channel][stage];
    x = flush (x);
    // Direct form I. The input and output are flushed before being stored, so the history never
    // holds subnormals.
    auto y = h.b0 * x + h.b1 * h.x1 + h.b2 * h.x2 - h.a1 * h.y1 - h.a2 * h.y2;
    y = flush (y);
    h.x2 = h.x1;
    h.y2 = h.y1;
    h.x1 = x;
    h.y1 = y;
    return y;
}

//==============================================================================
void Engine::setPeakEq (int band, int channel, float sampleRate, float frequency, float gainDb, float bandwidth)
{
    // K, V and Q are computed in float and widened only afterwards, with D rounded through float,
    // so changing any cast moves the coefficients' last bits. Example: bandwidth 0.6 gives upper ≈
    // 3.17 and lower ≈ 1.516, so Q ≈ 6.16.
    auto& e = peakEq[channel][band];

    const auto w = static_cast<float> (static_cast<double> (frequency) * pi / static_cast<double> (sampleRate));
    const auto K = std::tan (w);
    const auto V = std::pow (10.0f, static_cast<float> (static_cast<double> (gainDb) / 20.0));
    const auto upper = std::pow (2.0f, static_cast<float> (1.0 / static_cast<double> (bandwidth)));
    const auto lower = std::pow (2.0f, bandwidth);
    const auto Q = static_cast<float> (static_cast<double> (upper) / (static_cast<double> (lower) - 1.0));
    const auto K2 = K * K;
    const auto KQ = K / Q;

    const auto k2 = static_cast<double> (K2);
    const auto kq = static_cast<double> (KQ);

    // Negative gain puts V into the pole terms (a dip at w); positive gain puts it into the zero
    // terms (a peak). In both branches b1 equals a1.
    if (gainDb < 0.0f)
    {
        const auto KV = K / (Q * V);
        const auto kv = static_cast<double> (KV);
        const auto D = static_cast<double> (static_cast<float> (1.0 + kv + k2));
        e.b0 = (1.0 + kq + k2) / D;
        e.b1 = 2.0 * (k2 - 1.0) / D;
        e.b2 = (1.0 - kq + k2) / D;
        e.a1 = e.b1;
        e.a2 = (1.0 - kv + k2) / D;
    }
    else
    {
        const auto D = static_cast<double> (static_cast<float> (1.0 + kq + k2));
        const auto VK = (V * K) / Q;
        const auto vk = static_cast<double> (VK);
        e.b0 = (1.0 + vk + k2) / D;
        e.b1 = 2.0 * (k2 - 1.0) / D;
        e.b2 = (1.0 - vk + k2) / D;
        e.a1 = e.b1;
        e.a2 = (1.0 - kq + k2) / D;
    }
}

double Engine::processPeakEq (int band, int channel, double x)
{
    auto& e = peakEq[channel][band];
    x = flush (x);
    // The tiny offset is rounded through float and added to every output; the shifted history
    // values are flushed again.
    auto y = e.b1 * e.x1 + e.b0 * x + e.b2 * e.x2 - e.a1 * e.y1 - e.a2 * e.y2 + static_cast<double> (1e-20f);
    y = flush (y);
    e.x2 = flush (e.x1);
    e.y2 = flush (e.y1);
    e.x1 = x;
    e.y1 = y;
    return y;
}

// Mode false is a clip-and-shape saturator mixed with the dry input by level. Mode true is a
// quantise, sample-and-hold and smoothing crusher with no separate dry mix. At level 0 the
// saturator skips every EQ call, so those states stay frozen.
void Engine::distortion (double inL, double inR, double sampleRate, bool rateChanged, bool mode, double level, double& outL, double& outR)
{
    if (! mode)
    {
        auto aL = inL;
        auto aR = inR;
        if (level != 0.0)
        {
            aL = processPeakEq (0, 0, inL);
            aR = processPeakEq (0, 1, inR);
        }

        // drive runs from 1 to 16. For example, level 0.5 gives drive 8.5 and a clip at ±1/8.5 ≈
        // ±0.118.
        const auto drive = level * 15.0 + 1.0;
        const auto limit = 1.0 / drive;

        auto yL = drive * aL;
        if (std::abs (yL) > limit)
            yL = static_cast<double> (signOf (yL)) * limit;
        auto yR = drive * aR;
        if (std::abs (yR) > limit)
            yR = static_cast<double> (signOf (yR)) * limit;

        // The shaper 2y(1 - |y|/2) is odd; at level 0.5 the clip point 0.118 maps to about 0.221.
        auto sL = (1.0 - std::abs (yL) * 0.5) * (yL + yL);
        auto sR = (1.0 - std::abs (yR) * 0.5) * (yR + yR);

        if (level != 0.0)
        {
            sL = processPeakEq (2, 0, sL);
            sR = processPeakEq (2, 1, sR);
            sL = processPeakEq (1, 0, sL);
            sR = processPeakEq (1, 1, sR);
        }

        outL = (1.0 - level) * inL + level * sL;
        outR = (1.0 - level) * inR + level * sR;
        return;
    }

    // The coefficient is cached and recomputed only when the rate or level changes. At 48 kHz it
    // is about 0.27 at level 1 and practically 0 at level 0.
    if (rateChanged || level != crushLevel)
        crushCoefficient = std::exp (-1000.0 / ((level * 0.015 + 0.001) * sampleRate));
    crushLevel = level;
    const auto k = crushCoefficient;

    const auto p = std::pow (level, 0.1);
    // Quantises to steps of 1/256, truncating toward zero: 0.3 gives 76/256 ≈ 0.297.
    const auto qL = static_cast<double> (truncateToInt32 (inL * 256.0)) * 0.00390625;
    const auto qR = static_cast<double> (truncateToInt32 (inR * 256.0)) * 0.00390625;

    // A new held value is taken only after the previous hold has run out. p = level^0.1 weights
    // the quantised value, e.g. level 0.5 gives p ≈ 0.93.
    if (! holding)
    {
        heldL = (1.0 - p) * inL + p * qL;
        heldR = (1.0 - p) * inR + p * qR;
        holdCounter = 0;
    }

    // With holdLength 52 and level 0.5 the threshold is 26, so the counter climbs to 26 and a new
    // value is sampled every 27 frames. At level 0, holding never starts.
    holding = static_cast<double> (holdLength) * level > static_cast<double> (holdCounter);
    if (holding)
        holdCounter += 1;

    crushOutL = (1.0 - k) * heldL + k * crushOutL;
    crushOutR = (1.0 - k) * heldR + k * crushOutR;
    outL = crushOutL;
    outR = crushOutR;
}

//==============================================================================
double Engine::resonantStep (ResonantFilter& r, double x, double sampleRate, double cutoff, double q) const
{
    // Below 32 kHz the knob's ends would push f past the point where the filter stays bounded.
    const auto f = std::min ((cutoff + cutoff) / sampleRate, 1.5);
    // feedback rises with q and with f. For example, cutoff 12 kHz at 48 kHz gives f = 0.5, and q
    // 0.85 then gives feedback 2.55. buf1 is the returned low-pass stage; antiDenormal keeps buf0
    // away from subnormals.
    r.feedback = q / (1.0 - f) + q;
    r.buf0 = ((r.buf0 - r.buf1) * r.feedback + (x - r.buf0)) * f + r.buf0 + antiDenormal;
    r.buf1 = (r.buf0 - r.buf1) * f + r.buf1;
    return r.buf1;
}

double Engine::filterLowPass (double x, double sampleRate, double cutoff, double q, int channel)
{
    return resonantStep (lowPassFilter[static_cast<size_t> (channel)], x, sampleRate, cutoff, q);
}

double Engine::filterHighPass (double x, double sampleRate, double cutoff, double q, int channel)
{
    // The high-pass is the input minus the same low-pass structure running on its own state.
    return x - resonantStep (highPassFilter[static_cast<size_t> (channel)], x, sampleRate, cutoff, q);
}

//==============================================================================
int32_t Engine::delayLengthSamples (double bpm, double multiplier, double sampleRate) const
{
    // The multiplier counts sixteenths: 60000/bpm is a beat in ms and a quarter of that is a
    // sixteenth. At 120 bpm, multiplier 3 and 48 kHz: 500 x 0.25 x 3 x 48 = 18000 samples. NaN or
    // huge results give the full buffer; zero or negative give 0.
    const auto samples = 60000.0 / bpm * 0.25 * multiplier * sampleRate / 1000.0;
    if (! (samples < 2147483648.0))
        return bufferLength;
    if (! (samples > 0.0))
        return 0;
    return std::min (bufferLength, static_cast<int32_t> (samples));
}

// Each call runs one frame of a delay line. The forward output reads length samples behind the
// write head, and the reverse output plays each segment backwards from where it began. When the
// length differs from the last block's, both outputs crossfade from old to new over fadeLength
// frames. resetBlockFields must run before each block, and lastSampleOfBlock must be set on its
// final frame.
void Engine::processDelayLine (double x, double* out, int32_t length, double feedback, int channel, int32_t fadeLength, bool reverse)
{
    auto& d = delayLine[static_cast<size_t> (channel)];
    auto& memory = buffer[static_cast<size_t> (channel)];
    const auto n = bufferLength;
    const auto fadeStep = 1.0 / static_cast<double> (fadeLength);
    const auto slot = [] (int32_t index)
    { return static_cast<size_t> (index); };

    // The comparison is with the length stored on the previous block's last frame, so a change
    // stays flagged until resetBlockFields.
    if (static_cast<double> (length) != d.lastLength && d.lengthChanged == 0)
        d.lengthChanged = 1;

    d.lengthSlots[slot (d.currentSlot)] = length;

    // Feedback uses the previous frame's forwardOut, possibly crossfaded, even when the reverse
    // output is selected.
    memory[d.writeIndex] = x + feedback * d.forwardOut;

    // The fade-in grows by 1/fadeLength per frame until segmentCounter reaches fadeLength and then
    // pins at 1. It is cleared every block.
    if (d.segmentCounter < static_cast<uint32_t> (fadeLength))
        d.segmentFadeIn += fadeStep;
    else
        d.segmentFadeIn = 1.0;
    const auto gIn = d.segmentFadeIn;

    // The difference is unsigned: if fadeLength exceeds length it wraps to a large value and the
    // fade-out never advances.
    if (d.segmentCounter > static_cast<uint32_t> (length) - static_cast<uint32_t> (fadeLength))
        d.segmentFadeOut += fadeStep;

    // The forward read uses the previous slot's length, i.e. the length in force before any change
    // this block.
    const auto iF = wrapIndex (static_cast<int64_t> (d.writeIndex) - d.lengthSlots[slot (d.previousSlot)], n);
    // The reverse read moves backward from the segment's start, one sample per frame, into audio
    // written before the segment began.
    const auto iR = wrapIndex (static_cast<int64_t> (d.segmentStart) - static_cast<int64_t> (d.segmentCounter), n);

    d.forwardOut = memory[static_cast<size_t> (iF)];
    d.reverseOut = (1.0 - d.segmentFadeOut) * memory[static_cast<size_t> (iR)] * gIn;

    // The old read is scaled by 1 - c and the new read by c, with c rising by 1/fadeLength per
    // frame. processSample passes the block size, so c reaches 1 on the last frame.
    if (d.lengthChanged != 0)
    {
        // This runs for either channel and makes the right line's counter follow the left's while
        // a change is flagged.
        delayLine[1].segmentCounter = delayLine[0].segmentCounter;

        d.forwardCrossfade += fadeStep;
        d.reverseCrossfade += fadeStep;

        d.forwardOut = (1.0 - d.forwardCrossfade) * d.forwardOut;
        d.reverseOut = (1.0 - d.reverseCrossfade) * d.reverseOut;

        const auto iF2 = wrapIndex (static_cast<int64_t> (d.writeIndex) - d.lengthSlots[slot (d.currentSlot)], n);
        const auto iR2 = wrapIndex (static_cast<int64_t> (d.segmentStart) - static_cast<int64_t> (d.segmentCounter), n);

        d.forwardOut = d.forwardCrossfade * memory[static_cast<size_t> (iF2)] + d.forwardOut;
        d.reverseOut = d.reverseCrossfade * memory[static_cast<size_t> (iR2)] + d.reverseOut;
    }

    *out = reverse ? d.reverseOut : d.forwardOut;

    d.writeIndex += 1;
    if (d.writeIndex == static_cast<uint32_t> (n))
        d.writeIndex = 0;

    d.segmentCounter += 1;
    // The counter starts at 1, so a new reverse segment begins at the next write position after
    // length - 1 frames. At length 0 or 1 it resets every frame.
    if (d.segmentCounter >= static_cast<uint32_t> (length))
    {
        d.segmentCounter = 1;
        d.segmentStart = static_cast<int32_t> (d.writeIndex);
    }

    // Only on the last frame is the length remembered and, after a change, the slots swapped. The
    // next block then treats the new length as the previous one.
    if (d.lastSampleOfBlock)
    {
        d.lastLength = static_cast<double> (length);
        if (d.lengthChanged != 0)
            std::swap (d.previousSlot, d.currentSlot);
    }
}

//==============================================================================
void Engine::processLimiter (double inL, double inR, double* outL, double* outR, double sampleRate, bool mono)
{
    // The coefficients are cached per rate: attack uses a 1 ms time constant and release 500 ms.
    if (sampleRate != limiterSampleRate)
    {
        limiterAttackCoefficient = std::exp (-1000.0 / sampleRate);
        limiterReleaseCoefficient = std::exp (-1000.0 / (sampleRate * 500.0));
    }
    limiterSampleRate = sampleRate;
    const auto a = limiterAttackCoefficient;
    const auto r = limiterReleaseCoefficient;

    inL = flush (inL);
    inR = flush (inR);

    // Silence is taken as -160 dB. |in| = 1 gives 0 dB; the curve returns -0.99, so 0.99 dB of
    // reduction is wanted.
    const auto xL = flush (inL == 0.0 ? -160.0 : 20.0 * std::log10 (std::abs (inL)));
    const auto xR = flush (inR == 0.0 ? -160.0 : 20.0 * std::log10 (std::abs (inR)));
    const auto yL = limiterGainComputer (xL);
    const auto yR = limiterGainComputer (xR);

    // In stereo both channels share the larger of the two reductions.
    auto g = xL - yL;
    if (! mono)
        g = std::max (xL - yL, xR - yR);

    auto smoothedL = flush (limiter[0].smoothed);
    auto peakL = flush (limiter[0].peak);
    auto smoothedR = flush (limiter[1].smoothed);
    auto peakR = flush (limiter[1].peak);

    // Peak jumps to the reduction when it rises and releases toward it otherwise, and smoothed
    // follows peak at the attack rate. A steady 0.99 dB settles to a gain of 10^(-0.99/20) ≈
    // 0.892, which is what the exp form computes.
    peakL = std::max (g, (1.0 - r) * g + r * peakL);
    smoothedL = a * smoothedL + (1.0 - a) * peakL;
    peakL = flush (peakL);
    smoothedL = flush (smoothedL);
    const auto gainL = std::exp (-smoothedL / 20.0 * ln10);

    auto gainR = 0.0;
    // In mono the right state stays at zero and gainR stays 0.
    if (mono)
    {
        peakR = 0.0;
        smoothedR = 0.0;
    }
    else
    {
        peakR = std::max (g, (1.0 - r) * g + r * peakR);
        smoothedR = a * smoothedR + (1.0 - a) * peakR;
        peakR = flush (peakR);
        smoothedR = flush (smoothedR);
        gainR = std::exp (-smoothedR / 20.0 * ln10);
    }

    limiter[0] = { smoothedL, peakL };
    limiter[1] = { smoothedR, peakR };

    *outL = gainL * inL;
    if (! mono)
        *outR = gainR * inR;
}

//==============================================================================
void Engine::processSample (double inL,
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
                            bool mono)
{
    // The per-frame path is distortion, filter sweep, send smoothing, two high-pass stages into
    // the delay, the mix and then the limiter. Cached coefficients are refreshed when the rate
    // differs from the previous frame's.
    const auto rateChanged = lastSampleRate != sampleRate;
    lastSampleRate = sampleRate;

    auto dL = inL;
    auto dR = inR;
    if (distortionEnable)
        distortion (inL, inR, sampleRate, rateChanged, distortionMode, distortionLevel, dL, dR);

    if (rateChanged)
        filterCoefficient = std::exp (-1000.0 / (sampleRate * 6.0));
    const auto kFilter = filterCoefficient;
    // The knob is smoothed with a 6 ms time constant, and the high- or low-pass choice uses the
    // smoothed value.
    filterPosition = (1.0 - kFilter) * filterLevel + kFilter * filterPosition;
    const auto p = filterPosition;

    auto fL = dL;
    auto fR = dR;
    auto sendTarget = delayLevel;

    if (filterEnable)
    {
        // Above 0.51 the knob sweeps a high-pass. t runs from 0 to 1, cutoff is t^4 x 24 kHz
        // capped at 0.99 of that, and q is capped at 0.85. For example, p = 0.755 gives t = 0.5
        // and a cutoff of 1500 Hz.
        if (p > 0.51)
        {
            const auto t = (p - 0.51) / 0.49;
            const auto q = std::min (0.85, std::pow (std::pow (t, 0.2) * 0.8, 0.2));
            const auto cutoff = std::min (0.99, std::pow (t, 4.0)) * 24000.0;
            fL = filterHighPass (dL, sampleRate, cutoff, q, 0);
            fR = filterHighPass (dR, sampleRate, cutoff, q, 1);
            // With the high-pass link on, the send follows t, so more filtering sends more into
            // the delay.
            sendTarget = hpDelayLink ? t : delayLevel;
        }
        else if (p < 0.49)
        {
            // Below 0.49 the knob sweeps a low-pass. c = t^3 is floored at 0.0111, so p = 0 gives
            // about 266 Hz with q ≈ 0.95; q falls as c rises.
            const auto t = p / 0.49;
            const auto c = std::max (0.0111, std::pow (t, 3.0));
            const auto q = std::pow ((1.0 - c) * 0.85, 0.3);
            const auto cutoff = c * 24000.0;
            fL = filterLowPass (dL, sampleRate, cutoff, q, 0);
            fR = filterLowPass (dR, sampleRate, cutoff, q, 1);
            // With the low-pass link on, the send follows 1 - t, so a lower cutoff sends more.
            sendTarget = lpDelayLink ? 1.0 - t : delayLevel;
        }
        else
        {
            // Between 0.49 and 0.51 the signal passes unfiltered, and either link sets the send
            // target to 0.
            sendTarget = (hpDelayLink || lpDelayLink) ? 0.0 : delayLevel;
        }
    }

    if (rateChanged)
        sendCoefficient = std::exp (-1000.0 / (sampleRate + sampleRate));
    const auto kSend = sendCoefficient;
    // The send uses a 2 ms time constant, so feedback ranges from 0.4 to 0.6 as the send goes from
    // 0 to 1.
    delaySend = (1.0 - kSend) * sendTarget + kSend * delaySend;
    const auto feedback = delaySend * 0.2 + 0.4;
    const auto e = delayEnable ? 1.0 : 0.0;

    const auto lenL = delayLengthSamples (bpm, multiplierL, sampleRate);
    // The delay input is the filtered signal after both 100 Hz high-pass stages. The send scales
    // only the delay output, and the dry filtered signal is always added.
    const auto xL = processHighPass (1, 0, processHighPass (0, 0, fL));
    auto yL = 0.0;
    // numSamples is the crossfade length, so a length change completes within one block.
    processDelayLine (xL, &yL, lenL, feedback, 0, numSamples, reverse);
    const auto leftResult = delaySend * yL * e + fL;

    const auto lenR = delayLengthSamples (bpm, multiplierR, sampleRate);
    const auto xR = processHighPass (1, 1, processHighPass (0, 1, fR));
    auto yR = 0.0;
    processDelayLine (xR, &yR, lenR, feedback, 1, numSamples, reverse);
    const auto rightResult = delaySend * yR * e + fR;

    auto limitedL = 0.0;
    auto limitedR = 0.0;
    processLimiter (leftResult, rightResult, &limitedL, &limitedR, sampleRate, mono);

    *outL = limitedL;
    // Only outL is written in mono, because processBlock's right pointer then aliases left.
    if (! mono)
        *outR = limitedR;

    // In mono the display gets half the left sample, not the full sample.
    displaySample = (limitedL + (mono ? 0.0 : limitedR)) * 0.5;
}

//==============================================================================
std::array<double, 200> Processor::filledHistory()
{
    std::array<double, 200> history {};
    // 0.5 is what displayValueOf gives for silence, so the history starts flat.
    history.fill (0.5);
    return history;
}

// A switch counts as on at 0.5 or above.
bool Processor::isOn (int index) const { return parameters[static_cast<size_t> (index)] >= 0.5f; }

double Processor::level (int index) const { return static_cast<double> (parameters[static_cast<size_t> (index)]); }

void Processor::switchOff (int index)
{
    parameters[static_cast<size_t> (index)] = 0.0f;
    if (index == delayHalfIndex)
        ++halfSwitchedOff;
    if (index == delayDoubleIndex)
        ++doubleSwitchedOff;
}

// Shifts everything down by one, so index 199 is the newest. Values above 1 are capped; lower ones
// are stored as given.
void Processor::pushHistory (std::array<double, 200>& history, double value)
{
    for (size_t i = 0; i < 199; ++i)
        history[i] = history[i + 1];
    history[199] = value > 1.0 ? 1.0 : value;
}

double Processor::getDisplayValue() const { return displayValueOf (engine.displaySample); }

void Processor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    // The rate is stored even when invalid, which makes processBlock return early. Only a valid
    // rate rebuilds the engine.
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    // The return fade is 0.1 ms, e.g. 4.8 samples at 48 kHz.
    returnFadeSamples = newSampleRate * 0.1 / 1000.0;
    engine.prepareToPlay (newSampleRate);
}

void Processor::checkCaptureBuffers()
{
    // Runs every block; capture buffers are remade only when the rate differs from the one they
    // were made for, sized to the engine's buffer length.
    if (sampleRate == captureSampleRate)
        return;

    captureLeft.assign (static_cast<size_t> (engine.bufferLength), 0.0);
    captureRight.assign (static_cast<size_t> (engine.bufferLength), 0.0);
    captureSampleRate = sampleRate;
    // The old positions may lie beyond the end of buffers made for a lower rate.
    captureWriteIndex = 0;
    captureReadPosition = 0;
}

void Processor::returnFade (double* left, double* right, int i)
{
    if (! stopActive)
        return;

    // At 48 kHz the gain steps by 1/4.8, scaling frames 0 to 3 by about 0.21 to 0.83. Frame 4,
    // where the gain passes 1, is left untouched as stopActive clears.
    returnFadeGain += 1.0 / returnFadeSamples;
    if (returnFadeGain > 1.0)
    {
        stopActive = false;
        returnFadeGain = 0;
        return;
    }
    left[i] *= returnFadeGain;
    right[i] *= returnFadeGain;
}

double Processor::readInterpolated (const std::vector<double>& capture, double position) const
{
    // Linear interpolation between floor(position) and the next sample, taking the sample past the
    // last slot as 0. For example, 10.25 between values 1 and 3 gives 1.5.
    const auto k = static_cast<int> (position);
    const auto a = capture[static_cast<size_t> (k)];
    const auto b = k + 1 < engine.bufferLength ? capture[static_cast<size_t> (k + 1)] : 0.0;
    return (position - k) * (b - a) + a;
}

// The block just processed is appended to the capture ring and replaced by a read from it at
// playbackRate, which follows stopGain^0.95 as stopGain falls by 1/stopLength per frame. Once
// stopGain goes negative, the rate is nearly frozen and the output fades out over n frames. This
// state carries across blocks until no stop is selected.
void Processor::runStop (double tempo, double fs, int n, double* left, double* right)
{
    stopActive = true;

    // stopFactor counts sixteenths: at 120 bpm and 48 kHz, factor 4 gives 6000 x 4 = 24000 frames,
    // capped at the buffer length.
    const auto exactLength = 60000.0 / tempo * 0.25 * stopFactor * fs / 1000.0;
    const auto stopLength = exactLength > engine.bufferLength ? engine.bufferLength : static_cast<int> (exactLength);

    // The rate is exactly 1 only on a stop's first block, so recording restarts at slot 0 then and
    // keeps appending afterwards.
    if (playbackRate == 1.0)
        captureWriteIndex = 0;

    for (int j = 0; j < n; ++j)
    {
        captureLeft[static_cast<size_t> (captureWriteIndex)] = left[j];
        captureRight[static_cast<size_t> (captureWriteIndex)] = right[j];
        captureWriteIndex += 1;
        if (captureWriteIndex == engine.bufferLength)
            captureWriteIndex = 0;
    }

    if (playbackRate == 1.0)
    {
        // Only a block at least as long as the buffers wraps the recording past its own start.
        auto start = captureWriteIndex - n;
        while (start < 0)
            start += engine.bufferLength;
        captureReadPosition = start;
    }

    for (int j = 0; j < n; ++j)
    {
        left[j] = readInterpolated (captureLeft, captureReadPosition);
        right[j] = readInterpolated (captureRight, captureReadPosition);

        captureReadPosition += playbackRate;
        stopGain -= 1.0 / stopLength;

        // finalFadeProgress grows by 1/n per frame and carries across blocks; once past 1 the
        // frame is zeroed.
        if (stopGain < 0)
        {
            playbackRate = 1e-6;
            finalFadeProgress += 1.0 / n;
            left[j] *= 1.0 - finalFadeProgress;
            right[j] *= 1.0 - finalFadeProgress;
            if (finalFadeProgress > 1.0)
            {
                left[j] *= 0.0;
                right[j] *= 0.0;
            }
        }
        // stopGain 0.5 gives a rate of about 0.52.
        if (stopGain > 0)
            playbackRate = std::pow (stopGain, 0.95);

        if (captureReadPosition >= engine.bufferLength)
            captureReadPosition = 0;

        // During a stop the history records the replayed output instead of the engine's display
        // sample.
        stopDisplayValue = displayValueOf ((right[j] + left[j]) * 0.5);
        pushHistory (displayHistory, stopDisplayValue);
    }
}

// Output channels from ins up to outs are cleared first. If the plugin is enabled and the rate is
// valid, the engine then runs in place, and a selected stop overwrites the block afterwards.
void Processor::processBlock (double* const* channels, int numChannels, int numSamples, int ins, int outs, std::optional<double> hostTempo)
{
    for (int channel = ins; channel < outs && channel < numChannels; ++channel)
        std::fill (channels[channel], channels[channel] + numSamples, 0.0);

    // Mono unless there are at least two inputs and two outputs; in mono both pointers name
    // channel 0.
    const bool mono = ! (ins > 1 && outs > 1);
    double* left = numChannels > 0 ? channels[0] : nullptr;
    double* right = mono ? left : (numChannels > 1 ? channels[1] : nullptr);

    const auto fs = sampleRate;
    if (! isOn (enableIndex) || ! (std::isfinite (fs) && fs > 0.0))
        return;

    // A missing or non-finite tempo becomes 120 bpm; zero or negative becomes 1.
    auto tempo = 120.0;
    if (hostTempo.has_value() && std::isfinite (*hostTempo))
        tempo = *hostTempo;
    if (tempo <= 0.0)
        tempo = 1.0;

    if (left == nullptr || right == nullptr)
        return;

    // The highest enabled of the four steps wins: L2 and L4 on gives 4, and none gives 0, which
    // means a zero delay length.
    auto noteLength = [this] (int first)
    {
        auto length = 0.0;
        for (int step = 0; step < 4; ++step)
            if (isOn (first + step))
                length = static_cast<double> (step + 1);
        return length;
    };
    auto lengthL = noteLength (delayL1Index);
    auto lengthR = noteLength (delayR1Index);

    // Double wins when both are on, because it switches half off first. For example, L3 with
    // double gives 6 sixteenths.
    if (isOn (delayDoubleIndex))
    {
        if (isOn (delayHalfIndex))
            switchOff (delayHalfIndex);
        lengthL *= 2.0;
        lengthR *= 2.0;
    }
    if (isOn (delayHalfIndex))
    {
        if (isOn (delayDoubleIndex))
            switchOff (delayDoubleIndex);
        lengthL *= 0.5;
        lengthR *= 0.5;
    }

    // Later checks override earlier ones, so 1/2 beats 1/4 and 1/4 beats 1/8. With no stop
    // selected, the final fade resets.
    stopFactor = 0;
    if (isOn (stop1_8Index))
        stopFactor = 2.0;
    if (isOn (stop1_4Index))
        stopFactor = 4.0;
    if (isOn (stop1_2Index))
        stopFactor = 8.0;
    if (stopFactor == 0)
        finalFadeProgress = 0;

    engine.beginBlock (fs, mono);
    checkCaptureBuffers();

    for (int i = 0; i < numSamples; ++i)
    {
        if (i == numSamples - 1)
            engine.markLastSampleOfBlock();

        engine.processSample (left[i],
                              right[i],
                              &left[i],
                              &right[i],
                              fs,
                              isOn (distortionEnableIndex),
                              isOn (distortionModeIndex),
                              level (distortionIndex),
                              isOn (filterEnableIndex),
                              level (filterIndex),
                              isOn (hpDelayLinkIndex),
                              isOn (lpDelayLinkIndex),
                              isOn (delayEnableIndex),
                              level (delayIndex),
                              lengthL,
                              lengthR,
                              isOn (delayRevIndex),
                              tempo,
                              numSamples,
                              mono);

        // The return fade and display history run per frame only while no stop is selected; during
        // a stop, runStop handles both.
        if (stopFactor == 0)
        {
            returnFade (left, right, i);
            pushHistory (displayHistory, getDisplayValue());
        }
    }

    if (stopFactor == 0)
    {
        // Resetting rate and gain makes the next stop start recording from slot 0.
        playbackRate = 1.0;
        stopGain = 1.0;
        return;
    }

    runStop (tempo, fs, numSamples, left, right);
}

void Processor::processBlock (float* const* channels, int numChannels, int numSamples, int ins, int outs, std::optional<double> hostTempo)
{
    // Each channel is widened to double, processed by the double overload and narrowed back.
    std::vector<std::vector<double>> widened (static_cast<size_t> (numChannels));
    std::vector<double*> pointers (static_cast<size_t> (numChannels));
    for (size_t channel = 0; channel < widened.size(); ++channel)
    {
        widened[channel].assign (channels[channel], channels[channel] + numSamples);
        pointers[channel] = widened[channel].data();
    }

    processBlock (pointers.data(), numChannels, numSamples, ins, outs, hostTempo);

    for (size_t channel = 0; channel < widened.size(); ++channel)
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
            channels[channel][i] = static_cast<float> (widened[channel][i]);
}

} // namespace reference
