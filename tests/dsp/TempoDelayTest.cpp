/*
 * Checks the tempo delay. delayLengthSamples turns a tempo and a note multiplier into a length.
 * processDelayLine writes into the buffer of each channel and reads either a forward tap or a
 * reverse tap that plays segments newest first with fades tied to the block. When the length
 * changes, the forward tap crossfades between the previous and new length slots. That change is
 * settled at the block end marked by markLastSampleOfBlock, after beginBlock opened the block.
 * tempoDelay applies the send level, which also raises the feedback, and the input first passes a
 * high-pass designed by setDelayHighPass.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using kesmo::EffectEngine;
using kesmo::test::FrameSettings;

namespace
{
/** An engine whose given channel's delay line has run at this length for a while, so no crossfade is pending. */
void settleLength (EffectEngine& engine, int channel, int32_t length)
{
    auto& line = engine.delayLines[channel];
    line.lengthSlots[0] = line.lengthSlots[1] = length;
    line.lastLength = static_cast<double> (length);
}

std::vector<double> runLine (EffectEngine& engine, const std::vector<double>& input, int32_t length, double feedback, int32_t fadeLength, bool reverse)
{
    std::vector<double> output;
    for (const auto x : input)
    {
        double y = 0;
        engine.processDelayLine (x, &y, length, feedback, 0, fadeLength, reverse);
        output.push_back (y);
    }
    return output;
}

std::vector<double> impulse (size_t size)
{
    std::vector<double> x (size, 0.0);
    x[0] = 1.0;
    return x;
}
} // namespace

TEST (TempoDelay, LengthsAreNotesAtTheTempo)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    struct Case
    {
        double bpm, multiplier, sampleRate;
        int32_t expected;
    };

    // A note at the tempo lasts 15 × multiplier / bpm seconds, truncated, so 120 bpm × 1 at 44.1
    // kHz is 5512.5, which becomes 5512. Results cap at 176400, four seconds at 44.1 kHz, for any
    // slow tempo down to 1e-300.
    const Case cases[] = {
        { 120.0, 1.0, 44100.0, 5512 },
        { 120.0, 3.0, 44100.0, 16537 },
        { 120.0, 4.0, 44100.0, 22050 },
        { 120.0, 8.0, 44100.0, 44100 },
        { 120.0, 2.0, 48000.0, 12000 },
        { 120.0, 0.0, 44100.0, 0 },
        { 30.0, 8.0, 44100.0, 176400 },
        { 20.0, 8.0, 44100.0, 176400 },
        { 1.0, 8.0, 44100.0, 176400 },
        { 1e-300, 8.0, 44100.0, 176400 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (engine.delayLengthSamples (c.bpm, c.multiplier, c.sampleRate), c.expected) << c.bpm << " " << c.multiplier;
}

TEST (TempoDelay, EchoesAfterTheLengthThenEveryLengthPlusOne)
{
    for (const auto feedback : { 0.4, 0.6 })
    {
        EffectEngine engine;
        engine.prepare (1000.0);
        const int32_t L = 50;
        settleLength (engine, 0, L);

        const auto out = runLine (engine, impulse (400), L, feedback, 64, false);

        for (size_t i = 0; i < out.size(); ++i)
        {
            double expected = 0.0;
            // The first echo comes after L frames and each later one after L + 1 frames, decaying
            // by the feedback; with L = 50 the echoes land at frames 50, 101, 152 and so on.
            if (i >= static_cast<size_t> (L) && (i - L) % (L + 1) == 0)
                expected = std::pow (feedback, static_cast<double> ((i - L) / (L + 1)));
            ASSERT_NEAR (out[i], expected, 1e-15) << feedback << " frame " << i;
        }
    }
}

TEST (TempoDelay, FeedbackGrowsWithTheSend)
{
    struct Case
    {
        double send, feedback;
    };

    for (const auto& c : { Case{ 0.0, 0.4 }, Case{ 1.0, 0.6 } })
    {
        EffectEngine engine;
        engine.prepare (44100.0);
        engine.beginBlock (44100.0, false);
        // A zero send coefficient makes the send apply at once. With a forward output of 1 and a
        // silent input, the first written sample equals the feedback: 0.4 at send 0 and 0.6 at
        // send 1.
        engine.sendCoefficient = 0.0;
        engine.lastSampleRate = 44100.0;
        engine.delayLines[0].forwardOut = 1.0;

        double left = 0, right = 0;
        engine.tempoDelay (left, right, c.send, 44100.0, false, true, 3.0, 4.0, false, 120.0, 64);

        EXPECT_EQ (engine.delaySend, c.send);
        EXPECT_DOUBLE_EQ (engine.buffer[0][0], c.feedback);
    }
}

TEST (TempoDelay, LengthZeroAndFullLengthReadTheValueJustWritten)
{
    for (const int32_t L : { 0, 1000 })
    {
        EffectEngine engine;
        engine.prepare (250.0); // bufferLength 1000
        ASSERT_EQ (engine.bufferLength, 1000);
        settleLength (engine, 0, L);

        const auto out = runLine (engine, impulse (8), L, 0.5, 64, false);
        // Both a zero length and the full 1000-frame buffer read back the sample just written, so
        // each frame returns 0.5 times the previous output: 1, 0.5, 0.25 and so on.
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ (out[i], std::pow (0.5, static_cast<double> (i))) << L << " frame " << i;

        if (L == 0)
        {
            // With a zero length, the segment bookkeeping ends with start 8, the frame count, and
            // counter 1.
            EXPECT_EQ (engine.delayLines[0].segmentCounter, 1u);
            EXPECT_EQ (engine.delayLines[0].segmentStart, 8);
        }
    }
}

TEST (TempoDelay, ReverseTapReadsEachSegmentNewestFirst)
{
    EffectEngine engine;
    engine.prepare (1000.0);
    const int32_t L = 5;
    settleLength (engine, 0, L);

    std::vector<double> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back (i + 1.0);

    // With a fade length of one frame neither fade acts.
    const auto out = runLine (engine, ramp, L, 0.0, 1, true);
    // Segments are four frames long here: inputs 1–4 come back as 4, 3, 2, 1 in frames 4–7, and so
    // on, while the first four frames read the empty buffer.
    const double expected[] = { 0, 0, 0, 0, 4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9 };

    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i], expected[i]) << i;
}

TEST (TempoDelay, ReverseFadesAreTiedToTheBlock)
{
    EffectEngine engine;
    engine.prepare (1000.0);
    const int32_t L = 6;
    settleLength (engine, 0, L);
    // A buffer of ones makes each output the product of the fade gains alone.
    std::fill (engine.buffer[0].get(), engine.buffer[0].get() + engine.bufferLength, 1.0);

    // Two blocks of four frames: segment counters 1 2 3 4 | 5 1 2 3.
    const double expected[] = {
        0.25,
        0.5,
        0.75 * 0.75,
        0.5 * 1.0, // fade-in to 1, fade-out from counter 3 on
        0.75 * 1.0,
        0.75 * 1.25,
        0.75 * 1.5,
        0.5 * 1.75, // the new segment's fade-in climbs past 1
    };

    std::vector<double> out;
    for (int block = 0; block < 2; ++block)
    {
        engine.beginBlock (1000.0, false);
        const auto part = runLine (engine, std::vector<double> (4, 1.0), L, 0.0, 4, true);
        out.insert (out.end(), part.begin(), part.end());
    }

    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i], expected[i]) << i;
}

TEST (TempoDelay, LengthChangeCrossfadesOverExactlyOneBlock)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    FrameSettings s;
    s.delayEnable = true;
    s.multiplierL = 3.0;

    kesmo::test::StereoSignal first (512, 0.0);
    kesmo::test::processSignal (engine, s, first, 512);
    // 3 × 15 / 120 s at 44.1 kHz is 16537.5 frames, truncated to 16537.
    EXPECT_EQ (engine.delayLines[0].lastLength, 16537.0);

    // A block at the same length changes nothing.
    kesmo::test::processSignal (engine, s, first, 512);
    EXPECT_EQ (engine.delayLines[0].lengthChanged, 0);
    EXPECT_EQ (engine.delayLines[0].lengthSlots[engine.delayLines[0].previousSlot], 16537);

    s.multiplierL = 4.0;
    engine.beginBlock (s.sampleRate, false);
    // The new length crossfades in over the 512 frames, rising by 1/512 each frame. The last frame
    // is marked before it runs, and only after it do lastLength and the previous slot hold 22050.
    for (int i = 0; i < 512; ++i)
    {
        if (i == 511)
            engine.markLastSampleOfBlock();
        double left = 0, right = 0;
        kesmo::test::processFrame (engine, s, left, right, 512);
        ASSERT_EQ (engine.delayLines[0].lengthChanged, 1);
        ASSERT_EQ (engine.delayLines[0].forwardCrossfade, (i + 1) / 512.0) << i;
    }

    const auto& line = engine.delayLines[0];
    EXPECT_EQ (line.forwardCrossfade, 1.0);
    EXPECT_EQ (line.lastLength, 22050.0);
    EXPECT_EQ (line.lengthSlots[line.previousSlot], 22050);

    engine.beginBlock (s.sampleRate, false);
    double left = 0, right = 0;
    kesmo::test::processFrame (engine, s, left, right, 512);
    EXPECT_EQ (engine.delayLines[0].lengthChanged, 0);
}

TEST (TempoDelay, CrossfadeMovesTheForwardTapToTheNewLength)
{
    EffectEngine engine;
    engine.prepare (1000.0);
    settleLength (engine, 0, 10);

    // Values written 10 and 20 frames back: 100 + position.
    for (size_t i = 0; i < 40; ++i)
        engine.buffer[0][i] = 100.0 + static_cast<double> (i);
    // The write index sits just past the filled values, so a tap of 10 reads 100 + 30 and a tap of
    // 20 reads 100 + 20.
    engine.delayLines[0].writeIndex = 40;

    auto& line = engine.delayLines[0];
    line.forwardCrossfade = 0;
    line.lengthChanged = 0;

    double y = 0;
    engine.processDelayLine (0.0, &y, 20, 0.0, 0, 4, false);
    EXPECT_EQ (line.lengthChanged, 1);
    // One frame into a 4-frame crossfade, the mix is 3/4 old tap and 1/4 new tap.
    EXPECT_EQ (y, 0.75 * (100.0 + 30) + 0.25 * (100.0 + 20));
}

TEST (TempoDelay, FirstBlockAfterPrepareFadesInUnlessTheLengthIsOne)
{
    struct Case
    {
        double bpm, multiplier, sampleRate;
        int32_t length, lengthChanged;
    };

    // 15000 bpm × 1 at 1000 Hz gives a length of one frame, the only case here where the first
    // block marks no length change; length 0 still marks one.
    for (const auto& c : { Case{ 120.0, 3.0, 44100.0, 16537, 1 }, Case{ 15000.0, 1.0, 1000.0, 1, 0 }, Case{ 120.0, 0.0, 44100.0, 0, 1 } })
    {
        EffectEngine engine;
        engine.prepare (c.sampleRate);
        FrameSettings s;
        s.sampleRate = c.sampleRate;
        s.bpm = c.bpm;
        s.delayEnable = true;
        s.multiplierL = c.multiplier;

        engine.beginBlock (s.sampleRate, false);
        double left = 0, right = 0;
        kesmo::test::processFrame (engine, s, left, right, 64);

        EXPECT_EQ (engine.delayLengthSamples (c.bpm, c.multiplier, c.sampleRate), c.length);
        EXPECT_EQ (engine.delayLines[0].lengthChanged, c.lengthChanged) << c.length;
    }
}

TEST (TempoDelay, InputHighPassIsSixDecibelsDownAtOneHundredHertz)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    engine.setDelayHighPass (44100.0, false, 100.0);

    auto response = [&engine] (double frequency, int channel)
    {
        // z here stands for z⁻¹ = e^(−jω), so the numerator and denominator polynomials of each
        // section are evaluated directly and the sections are multiplied together.
        const auto z = std::polar (1.0, -2.0 * 3.141592653589793 * frequency / 44100.0);
        std::complex<double> h (1.0);
        for (const auto& s : engine.highPass[channel])
            h *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
        return 20.0 * std::log10 (std::abs (h));
    };

    for (int channel = 0; channel < 2; ++channel)
    {
        // −6.0206 dB is a gain of exactly one half at 100 Hz.
        EXPECT_NEAR (response (100.0, channel), -6.0206, 0.001);
        EXPECT_NEAR (response (2000.0, channel), 0.0, 0.001);
        EXPECT_LT (response (25.0, channel), -40.0);
    }

    // The measured gain of a settled 100 Hz sine agrees.
    double peak = 0;
    for (int i = 0; i < 44100; ++i)
    {
        // The inner call's output feeds the outer call, so the sine passes the two stages in
        // series. Peaks are taken only from the second half second, after the transient.
        const auto y = engine.processHighPass (1, 0, engine.processHighPass (0, 0, std::sin (2.0 * 3.141592653589793 * 100.0 * i / 44100.0)));
        if (i > 22050)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (20.0 * std::log10 (peak), -6.0206, 0.001);
}

TEST (TempoDelay, MonoLeavesTheRightHighPassDesignAlone)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    engine.setDelayHighPass (44100.0, false, 100.0);
    const auto rightBefore = engine.highPass[1][0].b0;

    // A mono redesign at 48 kHz changes the left sections and leaves the right ones as designed at
    // 44.1 kHz.
    engine.setDelayHighPass (48000.0, true, 100.0);
    EXPECT_EQ (engine.highPass[1][0].b0, rightBefore);
    EXPECT_NE (engine.highPass[0][0].b0, rightBefore);
}

TEST (TempoDelay, NoSendGivesTheFilteredInputWhileTheLinesStillRun)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    FrameSettings s;
    s.delayEnable = true;
    s.filterEnable = true;
    s.filterLevel = 0.3;
    s.multiplierL = 1.0;
    s.multiplierR = 0.5;

    EffectEngine filterOnly;
    filterOnly.prepare (44100.0);
    // The reference engine runs the same filter settings with the delay off, so bit-equal outputs
    // show that a zero send adds nothing even while the lines are still fed.
    auto dry = s;
    dry.delayEnable = false;

    kesmo::test::StereoSignal signal (8000), reference (8000);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        signal.left[i] = reference.left[i] = 0.1 * std::sin (static_cast<double> (i) * 0.01);
        signal.right[i] = reference.right[i] = 0.1 * std::cos (static_cast<double> (i) * 0.013);
    }

    kesmo::test::processSignal (engine, s, signal, 256);
    kesmo::test::processSignal (filterOnly, dry, reference, 256);

    EXPECT_EQ (signal.left, reference.left);
    EXPECT_EQ (signal.right, reference.right);
    EXPECT_EQ (engine.delaySend, 0.0);
    // The delay lines still ran, since the buffer and the forward output are non-zero.
    EXPECT_NE (engine.buffer[0][5000], 0.0);
    EXPECT_NE (engine.delayLines[1].forwardOut, 0.0);
}
