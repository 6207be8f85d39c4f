/*
 * Tests the engine's distortion stage by driving EffectEngine methods directly after prepare. It
 * covers the peak-equaliser sections and their design, the overdrive shaper, and the crush path's
 * quantising, hold lengths and coefficient cache. Small helpers build FrameSettings with only
 * distortion active and compare state byte for byte, so a test can show that a step left the
 * equaliser untouched. Many cases compare with exact equality, so reordering the arithmetic makes
 * them fail.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using kesmo::Biquad;
using kesmo::EffectEngine;
using kesmo::test::FrameSettings;

namespace
{
// crushMode true selects the crush path and false the overdrive; every other setting keeps its
// FrameSettings default.
FrameSettings distortionOnly (bool crushMode, double level, double sampleRate = 44100.0)
{
    FrameSettings s;
    s.sampleRate = sampleRate;
    s.distortionEnable = true;
    s.distortionMode = crushMode;
    s.distortionLevel = level;
    return s;
}

bool sameBits (const void* a, const void* b, size_t size) { return std::memcmp (a, b, size) == 0; }
} // namespace

TEST (PeakEq, QualityOfTheBandwidthValues)
{
    EXPECT_NEAR (kesmo::peakEqQuality (0.6f), 6.156099f, 1e-6f);
    EXPECT_NEAR (kesmo::peakEqQuality (1.5f), 0.8681785f, 1e-7f);
}

TEST (PeakEq, BoostFormAtZeroDecibelsIsFlat)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    for (const auto frequency : { 90.0f, 1000.0f, 7000.0f })
    {
        // The result lands in peakEq[0][1], so the first argument picks the section and the second
        // the channel.
        engine.setPeakEq (1, 0, 44100.0f, frequency, 0.0f, 1.5f);
        const auto& s = engine.peakEq[0][1];
        // A numerator equal to the denominator, with b0 near 1, means the section passes signal
        // unchanged at 0 dB gain.
        EXPECT_EQ (s.b1, s.a1) << frequency;
        EXPECT_EQ (s.b2, s.a2) << frequency;
        EXPECT_NEAR (s.b0, 1.0, 1e-7) << frequency;
    }
}

TEST (PeakEq, DesignKeepsTheSectionState)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    // State set before the redesign must survive it: setPeakEq changes coefficients only, so
    // retuning mid-stream does not reset the filter.
    engine.peakEq[1][2].x1 = 0.25;
    engine.peakEq[1][2].y2 = -0.5;

    engine.setPeakEq (2, 1, 44100.0f, 90.0f, 11.0f, 0.6f);

    EXPECT_EQ (engine.peakEq[1][2].x1, 0.25);
    EXPECT_EQ (engine.peakEq[1][2].y2, -0.5);
    EXPECT_NE (engine.peakEq[1][2].b0, 0.0);
}

TEST (PeakEq, StepFlushesWhatIsNotANormalNumber)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    auto& s = engine.peakEq[0][0];
    s.b0 = 1.0;

    // NaN, both infinities and the subnormal 1e-310 all count as not normal; each step returns
    // just the float offset and clears x1.
    for (const auto x : { std::nan (""), HUGE_VAL, -HUGE_VAL, 1e-310 })
    {
        EXPECT_EQ (engine.processPeakEq (0, 0, x), static_cast<double> (1e-20f)) << x;
        EXPECT_EQ (s.x1, 0.0) << x;
    }
}

TEST (Overdrive, LevelZeroReturnsTheInputAndLeavesTheEqualiserAlone)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    engine.beginBlock (44100.0, false);
    engine.peakEq[0][0].x1 = 0.125;

    Biquad before[2][4];
    // A snapshot to prove that level 0 never steps the equaliser sections.
    std::memcpy (before, engine.peakEq, sizeof (before));

    for (const auto x : { 0.3, -0.7, 1.5, 1e-300 })
    {
        double left = 0, right = 0;
        engine.overdrive (x, -x, 0.0, left, right);
        EXPECT_EQ (left, x);
        EXPECT_EQ (right, -x);
    }

    EXPECT_TRUE (sameBits (before, engine.peakEq, sizeof (before)));
}

TEST (Overdrive, LevelOneClipsAtOneOverDriveAndDropsTheDryTerm)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    // Identity sections leave the shaper's own output visible.
    for (auto& channel : engine.peakEq)
        for (auto& section : channel)
            section.b0 = 1.0;

    constexpr double offset = static_cast<double> (1e-20f);
    // The shaper clamps 16 × input to ±0.0625, so any large input gives (1 − 0.0625 × 0.5) × (2 ×
    // 0.0625) = 0.96875 × 0.125.
    const double bound = (1.0 - 0.0625 * 0.5) * 0.125; // 0.12109375

    struct Case
    {
        double input, expected;
    };

    // 0.001 stays under the clamp: 16 × 0.001 = 0.016, giving (1 − 0.008) × 0.032 = 0.031744.
    for (const auto& c : { Case{ 0.5, bound }, Case{ -0.9, -bound }, Case{ 0.001, (1.0 - 0.008) * 0.032 } })
    {
        double left = 0, right = 0;
        engine.overdrive (c.input, c.input, 1.0, left, right);
        EXPECT_NEAR (left, c.expected, 4 * offset) << c.input;
        EXPECT_EQ (left, right);
        EXPECT_LE (std::abs (left), 0.1211) << c.input;
    }
}

TEST (Overdrive, FullLevelIsTheEqualisedShaperAlone)
{
    EffectEngine engine, reference;
    engine.prepare (48000.0);
    reference.prepare (48000.0);
    engine.beginBlock (48000.0, false);
    reference.beginBlock (48000.0, false);

    for (int i = 0; i < 64; ++i)
    {
        const auto x = 0.8 * std::sin (i * 0.05);
        double left = 0, right = 0;
        engine.overdrive (x, 0.5 * x, 1.0, left, right);

        auto shape = [] (double a)
        {
            auto y = 16.0 * a;
            if (std::abs (y) > 0.0625)
                y = (y < 0 ? -1.0 : 1.0) * 0.0625;
            return (1.0 - std::abs (y) * 0.5) * (y + y);
        };

        // The reference order is section 0, shaper, section 2, then section 1; exact equality
        // below holds only if the engine keeps this order and the 0 × dry + 1 × wet mix.
        auto sL = shape (reference.processPeakEq (0, 0, x));
        auto sR = shape (reference.processPeakEq (0, 1, 0.5 * x));
        sL = reference.processPeakEq (2, 0, sL);
        sR = reference.processPeakEq (2, 1, sR);
        sL = reference.processPeakEq (1, 0, sL);
        sR = reference.processPeakEq (1, 1, sR);

        ASSERT_EQ (left, 0.0 * x + 1.0 * sL) << i;
        ASSERT_EQ (right, 0.0 * x + 1.0 * sR) << i;
    }
}

TEST (Crush, FullLevelQuantisesTowardZeroInStepsOf256ths)
{
    struct Case
    {
        double input, held;
    };

    // Quantising truncates toward zero in 1/256 steps: 0.3 × 256 = 76.8 keeps 76, giving 0.296875,
    // while 0.0039 is under one step (0.00390625) and becomes 0.
    for (const auto& c : { Case{ 0.3, 0.296875 }, Case{ -0.3, -0.296875 }, Case{ 0.00390625, 0.00390625 }, Case{ 0.0039, 0.0 }, Case{ 1.0, 1.0 } })
    {
        EffectEngine engine;
        engine.prepare (44100.0);
        double left = 0, right = 0;
        engine.crushSamples (c.input, -c.input, 1.0, 44100.0, true, left, right);
        EXPECT_EQ (engine.crush.heldL, c.held) << c.input;
        EXPECT_EQ (engine.crush.heldR, -c.held) << c.input;
    }
}

TEST (Crush, LevelZeroPassesTheInputWithinRounding)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    const auto s = distortionOnly (true, 0.0);

    for (int i = 0; i < 200; ++i)
    {
        const auto x = 0.6 * std::sin (i * 0.3);
        double left = x, right = -x;
        kesmo::test::processFrame (engine, s, left, right, 200);
        EXPECT_NEAR (left, x, 1e-9);
        EXPECT_NEAR (right, -x, 1e-9);
    }
}

TEST (Crush, EachHeldValueLastsForTheHoldLengthPlusOneFrame)
{
    struct Case
    {
        double sampleRate, level;
        int framesPerValue;
    };

    // Frames per held value grow with level and rate: 49 at 44100 becomes 53 at 48000, and level 0
    // changes every frame.
    for (const auto& c : { Case{ 44100.0, 1.0, 49 }, Case{ 44100.0, 0.5, 25 }, Case{ 48000.0, 1.0, 53 }, Case{ 44100.0, 0.0, 1 }, Case{ 44100.0, 0.01, 2 } })
    {
        EffectEngine engine;
        engine.prepare (c.sampleRate);

        std::vector<double> held;
        for (int i = 0; i < 400; ++i)
        {
            double left = 0, right = 0;
            // Inputs rise each frame, so every new held value differs from the last and each hold
            // boundary shows as a change.
            const auto x = 0.001 * (i + 1);
            engine.crushSamples (x, x, c.level, c.sampleRate, i == 0, left, right);
            held.push_back (engine.crush.heldL);
        }

        for (size_t i = 1; i < held.size(); ++i)
        {
            const bool changed = held[i] != held[i - 1];
            EXPECT_EQ (changed, i % static_cast<size_t> (c.framesPerValue) == 0) << c.sampleRate << " " << c.level << " frame " << i;
        }
    }
}

TEST (Crush, CoefficientCacheFollowsRateChangesOnlyBetweenConsecutiveFrames)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    double left = 0.1, right = 0.1;

    kesmo::test::processFrame (engine, distortionOnly (true, 0.5, 44100.0), left, right, 64);
    // At level 0.5 the time term is (0.5 × 0.015 + 0.001) × 44100 = 0.0085 × 44100 = 374.85.
    const auto at44100 = std::exp (-1000.0 / ((0.5 * 0.015 + 0.001) * 44100.0));
    EXPECT_EQ (engine.crush.crushCoefficient, at44100);

    // The rate changes while the overdrive runs; the crush cache is not refreshed then.
    for (int i = 0; i < 4; ++i)
        kesmo::test::processFrame (engine, distortionOnly (false, 0.5, 48000.0), left, right, 64);

    kesmo::test::processFrame (engine, distortionOnly (true, 0.5, 48000.0), left, right, 64);
    EXPECT_EQ (engine.crush.crushCoefficient, at44100);

    // A changed level forces the refresh, which then uses the new rate.
    kesmo::test::processFrame (engine, distortionOnly (true, 0.6, 48000.0), left, right, 64);
    EXPECT_EQ (engine.crush.crushCoefficient, std::exp (-1000.0 / ((0.6 * 0.015 + 0.001) * 48000.0)));
    EXPECT_EQ (engine.crush.crushLevel, 0.6);

    // A rate change between two crush frames refreshes it at once.
    kesmo::test::processFrame (engine, distortionOnly (true, 0.6, 96000.0), left, right, 64);
    EXPECT_EQ (engine.crush.crushCoefficient, std::exp (-1000.0 / ((0.6 * 0.015 + 0.001) * 96000.0)));
}

TEST (Distortion, DisabledPassesBothChannelsAndKeepsItsState)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    auto s = distortionOnly (true, 0.8);
    s.distortionEnable = false;

    engine.crush.heldL = 0.125;
    engine.crush.holdCounter = 7;
    double left = 0.2, right = -0.4;
    // With distortion off, both samples and all crush state pass untouched, including a half-run
    // hold counter.
    kesmo::test::processFrame (engine, s, left, right, 16);
    EXPECT_EQ (left, 0.2);
    EXPECT_EQ (right, -0.4);
    EXPECT_EQ (engine.crush.heldL, 0.125);
    EXPECT_EQ (engine.crush.holdCounter, 7);
    EXPECT_EQ (engine.crush.crushOutL, 0.0);
}
