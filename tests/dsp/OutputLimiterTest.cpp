/*
 * Checks the output limiter. processLimiter keeps a detector for each channel, whose peak and
 * smoothed values hold the gain reduction in decibels, with a 1 ms attack and a 500 ms release
 * derived from the sample rate. In stereo both channels end up with the larger reduction. On the
 * mono path only the left channel is limited and the right detector is held at 0. holdLevel feeds
 * a constant pair long enough for the detectors to settle.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using kesmo::EffectEngine;

namespace
{
double fromDecibels (double db) { return std::pow (10.0, db / 20.0); }
double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

/** Runs a constant stereo level through the limiter and returns the last output pair. */
std::pair<double, double> holdLevel (EffectEngine& engine, double left, double right, double seconds, double sampleRate = 44100.0, bool mono = false)
{
    double outL = 0, outR = 0;
    // The time is truncated to whole frames: 0.001 s at 44100 Hz runs 44 frames.
    const auto frames = static_cast<int> (seconds * sampleRate);
    for (int i = 0; i < frames; ++i)
        engine.processLimiter (left, right, &outL, &outR, sampleRate, mono);
    return { outL, outR };
}
} // namespace

TEST (OutputLimiter, CoefficientsFollowTheSampleRate)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    holdLevel (engine, 0.0, 0.0, 0.001);
    // 0.9775794 is exp(−1 / 44.1), a 1 ms time constant at 44.1 kHz; 0.9999546 is exp(−1 / 22050),
    // a 500 ms time constant.
    EXPECT_NEAR (engine.limiterAttackCoefficient, 0.9775794, 5e-8);
    EXPECT_NEAR (engine.limiterReleaseCoefficient, 0.9999546, 5e-8);
    EXPECT_EQ (engine.limiterSampleRate, 44100.0);
}

TEST (OutputLimiter, SilenceStaysSilentWithTheDetectorAtRest)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    const auto [left, right] = holdLevel (engine, 0.0, 0.0, 0.1);
    EXPECT_EQ (left, 0.0);
    EXPECT_EQ (right, 0.0);
    EXPECT_EQ (engine.limiter[0].peak, 0.0);
    EXPECT_EQ (engine.limiter[1].smoothed, 0.0);
}

TEST (OutputLimiter, StaticCurve)
{
    struct Case
    {
        double inputDb, gain, tolerance;
    };

    // 0 dBFS: 0.99 dB of reduction. -1.03 dBFS is raised a little toward -1 dBFS; -1.06 dBFS passes.
    const Case cases[] = {
        { 0.0, 0.8922776, 5e-8 },
        { 6.0, fromDecibels (-0.93 - 6.0), 1e-9 },
        { -1.03, 1.0034, 5e-5 },
        { -1.06, 1.0, 0.0 },
        { -20.0, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        EffectEngine engine;
        engine.prepare (44100.0);
        const auto x = fromDecibels (c.inputDb);
        // Eight seconds is sixteen release time constants, so the reduction has settled. The
        // negated right input checks that the curve ignores sign.
        const auto [left, right] = holdLevel (engine, x, -x, 8.0);
        EXPECT_NEAR (left / x, c.gain, c.tolerance) << c.inputDb;
        EXPECT_EQ (right, -left) << c.inputDb;
        // Below the curve the sample must pass bit for bit, not merely with a gain near 1.
        if (c.gain == 1.0)
        {
            EXPECT_EQ (left, x) << c.inputDb;
        }
    }

    EffectEngine engine;
    engine.prepare (44100.0);
    const auto x = fromDecibels (-1.03);
    EXPECT_NEAR (toDecibels (holdLevel (engine, x, x, 8.0).first), -1.0003, 5e-5);
}

TEST (OutputLimiter, ReleasesOverFiveHundredMilliseconds)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    holdLevel (engine, 1.0, 1.0, 0.5);
    // The detector peak is in decibels, so full scale settles at exactly the reduction the static
    // curve gives.
    EXPECT_NEAR (engine.limiter[0].peak, 0.99, 1e-12);

    const auto quiet = fromDecibels (-20.0);
    holdLevel (engine, quiet, quiet, 0.5);
    // Half a second of quiet is one release time constant, which leaves e⁻¹ of the reduction.
    EXPECT_NEAR (engine.limiter[0].peak, 0.99 * std::exp (-1.0), 1e-4);

    const auto [left, right] = holdLevel (engine, quiet, quiet, 9.5);
    EXPECT_NEAR (left / quiet, 1.0, 1e-8);
    EXPECT_EQ (right, left);
}

TEST (OutputLimiter, StereoChannelsShareTheLargerReduction)
{
    EffectEngine engine;
    engine.prepare (48000.0);
    const auto [left, right] = holdLevel (engine, 0.1, 1.0, 0.5, 48000.0);
    EXPECT_NEAR (right, 0.8922776, 5e-8);
    // The quiet left channel is scaled by the same factor as the loud right one, 0.8922776.
    EXPECT_EQ (left / 0.1, right / 1.0);
    EXPECT_EQ (engine.limiter[0].smoothed, engine.limiter[1].smoothed);
}

TEST (OutputLimiter, LinkedDetectorsThatDivergedStillAgreeOnTheGain)
{
    EffectEngine engine;
    engine.prepare (48000.0);
    engine.limiter[1].peak = 3.0;
    engine.limiter[1].smoothed = 2.0;

    double outL = 0, outR = 0;
    // Each channel applies its own smoothed value, so a right detector pushed to 3 and 2 reduces
    // only the right sample at first. Twelve seconds, 24 release time constants, bring the two
    // channels within 1e-9.
    engine.processLimiter (0.5, 0.5, &outL, &outR, 48000.0, false);
    EXPECT_EQ (outL, 0.5);
    EXPECT_LT (outR, 0.5);

    holdLevel (engine, 0.5, 0.5, 12.0, 48000.0);
    engine.processLimiter (0.5, 0.5, &outL, &outR, 48000.0, false);
    EXPECT_NEAR (outR, outL, 1e-9);
}

TEST (OutputLimiter, MonoLimitsTheLeftChannelAlone)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    engine.limiter[1].peak = 5.0;
    engine.limiter[1].smoothed = 5.0;

    double outL = 0, outR = 42.0;
    for (int i = 0; i < 22050; ++i)
    {
        engine.processLimiter (1.0, 0.0, &outL, &outR, 44100.0, true);
        // On the mono path the right detector is zeroed on every sample and outR is never written.
        ASSERT_EQ (engine.limiter[1].peak, 0.0);
        ASSERT_EQ (engine.limiter[1].smoothed, 0.0);
    }
    EXPECT_NEAR (outL, 0.8922776, 5e-8);
    EXPECT_EQ (outR, 42.0);

    // A loud right input does not reach the left channel on the mono path.
    EffectEngine quiet;
    quiet.prepare (44100.0);
    quiet.processLimiter (0.1, 1.0, &outL, &outR, 44100.0, true);
    EXPECT_EQ (outL, 0.1);
}

TEST (OutputLimiter, NonFiniteInputGivesASilentSample)
{
    const double inf = std::numeric_limits<double>::infinity();

    // NaN, both infinities and a subnormal each yield a silent left sample without making the
    // detector non-finite. The next ordinary sample is then limited normally on both channels.
    for (const auto x : { std::nan (""), inf, -inf, 1e-310 })
    {
        EffectEngine engine;
        engine.prepare (44100.0);
        // A short loud run first, so the smoothed value is non-zero and isnormal would catch it
        // being zeroed or poisoned.
        holdLevel (engine, 1.0, 1.0, 0.01);

        double outL = 1, outR = 1;
        engine.processLimiter (x, 0.5, &outL, &outR, 44100.0, false);
        EXPECT_EQ (outL, 0.0) << x;
        EXPECT_TRUE (std::isnormal (engine.limiter[0].smoothed)) << x;

        engine.processLimiter (0.5, 0.5, &outL, &outR, 44100.0, false);
        EXPECT_GT (outL, 0.4) << x;
        EXPECT_EQ (outL, outR) << x;
    }
}

TEST (EffectEngine, DisplaySampleIsTheMeanOfTheLimitedFrame)
{
    kesmo::test::FrameSettings s;

    EffectEngine engine;
    engine.prepare (44100.0);
    double left = 0.8, right = 0.2;
    kesmo::test::processFrame (engine, s, left, right, 1);
    // The display sample is (0.8 + 0.2) / 2.
    EXPECT_EQ (engine.getDisplaySample(), 0.5);

    s.mono = true;
    double monoLeft = 0.8, untouched = 7.0;
    for (int i = 0; i < 10; ++i)
    {
        monoLeft = 0.8;
        // processSample writes the left result back into monoLeft, so the input is reset on each
        // pass. In mono the display value is 0.8 / 2, and the right pointer is never written.
        engine.processSample (monoLeft, monoLeft, &monoLeft, &untouched, 44100.0, false, false, 0, false, 0.5, false, false, false, 0, 3, 4, false, 120, 10, true);
    }
    EXPECT_EQ (engine.getDisplaySample(), 0.4);
    EXPECT_EQ (untouched, 7.0);
}

TEST (OutputLimiter, QuietSamplesSkipTheLogarithmWithoutChangingTheReduction)
{
    // Around the edge of the static curve and well past it, in fine steps.
    for (int i = 0; i <= 200000; ++i)
    {
        const auto x = 0.8 + 0.2 * i / 200000.0;
        // From 0.8 to 1.0, limiterSampleReduction must match the level-then-curve path exactly.
        ASSERT_EQ (kesmo::limiterSampleReduction (x), kesmo::limiterGainReduction (kesmo::limiterLevel (x))) << x;
    }

    EXPECT_EQ (kesmo::limiterSampleReduction (0.0), 0.0);
    EXPECT_EQ (kesmo::limiterSampleReduction (0.5), 0.0);
    // 0.887 is about −1.04 dBFS, inside the band that is raised toward −1 dBFS, so its reduction
    // is negative.
    EXPECT_LT (kesmo::limiterSampleReduction (0.887), 0.0);
    EXPECT_GT (kesmo::limiterSampleReduction (1.0), 0.0);
}

TEST (OutputLimiter, StereoReductionIsTheLargerOfTheTwoChannels)
{
    auto literal = [] (double l, double r)
    { return std::max (kesmo::limiterGainReduction (kesmo::limiterLevel (l)), kesmo::limiterGainReduction (kesmo::limiterLevel (r))); };

    // Magnitudes across the edge of the curve and far beyond, in pairs that are equal, a hair apart and far apart.
    std::vector<double> magnitudes{ 0.0, 0.5, 0.885999, 0.886, 0.88613, 0.88614, 0.8862, 0.8913, 0.95, 1.0, 1.7, 40.0 };
    for (int i = 0; i <= 2000; ++i)
        magnitudes.push_back (0.88 + 0.02 * i / 2000.0);

    for (const auto a : magnitudes)
        for (const auto factor : { 1.0, 1.0 + 1e-15, 1.0 + 1e-13, 1.0 + 1e-12, 1.0 + 2e-12, 1.001, 1.2 })
            for (const auto sign : { 1.0, -1.0 })
            {
                const auto b = sign * a * factor;
                // Both argument orders and both signs, with partners ranging from exactly equal to
                // 20 % apart, must give the literal max of the two reductions bit for bit.
                ASSERT_EQ (kesmo::limiterStereoReduction (a, b), literal (a, b)) << a << " " << b;
                ASSERT_EQ (kesmo::limiterStereoReduction (b, a), literal (b, a)) << a << " " << b;
            }
}
