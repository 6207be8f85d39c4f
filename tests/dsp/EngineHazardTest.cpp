/*
 * Feeds the engine values it should never get: NaN and infinite samples, NaN levels, rates that
 * are zero, negative or not numbers, and samples beyond the int32 range. It then checks that the
 * stages recover, saturate or keep running. A second group pins the filter mapping: below 32 kHz
 * the filter state must stay bounded, and at 32 kHz and above the plain formulas must come out
 * unchanged. finiteState is the shared check on the recursive state after a run.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using kesmo::EffectEngine;
using kesmo::test::FrameSettings;

namespace
{
const double infinity = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Turns on every stage with fixed levels. crushMode goes in as distortionMode, and filterLevel
// sets the knob, e.g. 0.1 and 0.9 lie on either side of the centre 0.5.
FrameSettings everyStage (bool crushMode, double filterLevel)
{
    FrameSettings s;
    s.distortionEnable = true;
    s.distortionMode = crushMode;
    s.distortionLevel = 0.7;
    s.filterEnable = true;
    s.filterLevel = filterLevel;
    s.delayEnable = true;
    s.delayLevel = 0.8;
    s.reverse = true;
    s.multiplierL = 1.0;
    s.multiplierR = 0.5;
    return s;
}

// Returns false on the first NaN or infinite value in a filter buffer, a crush output or a
// smoothed value. The delay buffers are not scanned.
bool finiteState (const EffectEngine& engine)
{
    for (int ch = 0; ch < 2; ++ch)
        for (const auto& r : { engine.lowPassFilter[ch], engine.highPassFilter[ch] })
            if (! std::isfinite (r.buf0) || ! std::isfinite (r.buf1))
                return false;

    const auto& c = engine.crush;
    return std::isfinite (c.crushOutL) && std::isfinite (c.crushOutR) && std::isfinite (engine.filterPosition) && std::isfinite (engine.delaySend);
}
} // namespace

TEST (EngineHazards, NonFiniteInputDoesNotPoisonTheStagesForGood)
{
    struct Case
    {
        bool crushMode;
        double filterLevel, poison;
    };

    // The poison values meet both distortion modes and both sides of the filter knob; 0.5 leaves
    // the filter at its centre.
    for (const auto& c : { Case{ true, 0.1, notANumber }, Case{ true, 0.9, infinity }, Case{ false, 0.1, -infinity }, Case{ false, 0.9, notANumber }, Case{ true, 0.5, notANumber } })
    {
        const auto s = everyStage (c.crushMode, c.filterLevel);

        // Two seconds at 44100 of a 0.3 sine. The poison sits one frame apart on the two channels,
        // so each channel meets it on its own.
        kesmo::test::StereoSignal clean (88200);
        for (size_t i = 0; i < clean.size(); ++i)
            clean.left[i] = clean.right[i] = 0.3 * std::sin (static_cast<double> (i) * 0.05);

        auto poisoned = clean;
        poisoned.left[1000] = c.poison;
        poisoned.right[1001] = c.poison;

        // Both engines get the same signal, one with the bad samples, so the tail comparison
        // measures only what the poison left behind.
        EffectEngine cleanEngine, engine;
        cleanEngine.prepare (44100.0);
        engine.prepare (44100.0);
        kesmo::test::processSignal (cleanEngine, s, clean, 256);
        kesmo::test::processSignal (engine, s, poisoned, 256);

        EXPECT_TRUE (finiteState (engine)) << c.crushMode << " " << c.filterLevel << " " << c.poison;
        // Every output sample must be finite, including the ones at the poison itself.
        for (size_t i = 0; i < poisoned.size(); ++i)
            ASSERT_TRUE (std::isfinite (poisoned.left[i]) && std::isfinite (poisoned.right[i])) << i;

        // The stages are back at work: two seconds on, the bad samples have died away like any other.
        double largestDifference = 0;
        // Only the last 2000 frames are compared, almost two seconds after the bad samples. The
        // 1e-3 margin leaves room for delay and filter tails that have not fully died away.
        for (size_t i = clean.size() - 2000; i < clean.size(); ++i)
            largestDifference = std::max ({ largestDifference, std::abs (clean.left[i] - poisoned.left[i]), std::abs (clean.right[i] - poisoned.right[i]) });
        EXPECT_LT (largestDifference, 1e-3) << c.crushMode << " " << c.filterLevel << " " << c.poison;
    }
}

TEST (EngineHazards, LevelsThatAreNotNumbersLeaveTheSmoothersFinite)
{
    EffectEngine engine;
    engine.prepare (48000.0);
    // Crush mode with the knob at 0.8. The warm-up lets the filter position and the send move
    // before they are recorded.
    auto s = everyStage (true, 0.8);
    s.sampleRate = 48000.0;

    kesmo::test::StereoSignal warmUp (2048, 0.2);
    kesmo::test::processSignal (engine, s, warmUp, 512);
    const auto position = engine.filterPosition;
    const auto send = engine.delaySend;

    s.distortionLevel = notANumber;
    s.filterLevel = notANumber;
    s.delayLevel = notANumber;
    s.filterEnable = false; // the send target is the delay level itself
    kesmo::test::StereoSignal poisoned (512, 0.2);
    kesmo::test::processSignal (engine, s, poisoned, 512);

    // A NaN target must leave both smoothed values exactly where they were, not merely finite.
    EXPECT_EQ (engine.filterPosition, position);
    EXPECT_EQ (engine.delaySend, send);
    EXPECT_TRUE (finiteState (engine));
    for (size_t i = 0; i < poisoned.size(); ++i)
        ASSERT_TRUE (std::isfinite (poisoned.left[i])) << i;

    // The knob moves again as soon as it is a number.
    s.filterLevel = 0.2;
    kesmo::test::StereoSignal after (16, 0.2);
    kesmo::test::processSignal (engine, s, after, 16);
    // filterLevel 0.2 lies below the recorded position, so a single 16-frame block must already
    // move the position down.
    EXPECT_LT (engine.filterPosition, position);
}

TEST (EngineHazards, CrushSaturatesSamplesBeyondTheIntegerRange)
{
    struct Case
    {
        double input, held;
    };

    // Each expected held value is the input times 256, taken to the integer below, held inside the
    // int32 range and divided by 256. For example, 8388607.99 × 256 = 2147483645.44, which is kept
    // as 2147483645 and gives 8388607.98828125.
    const double top = 2147483647.0 * 0.00390625;
    for (const auto& c : { Case{ 1e12, top }, Case{ -1e12, -2147483648.0 * 0.00390625 }, Case{ 8388607.99, 8388607.98828125 } })
    {
        EffectEngine engine;
        engine.prepare (44100.0);
        double left = 0, right = 0;
        engine.crushSamples (c.input, c.input, 1.0, 44100.0, true, left, right);
        EXPECT_EQ (engine.crush.heldL, c.held) << c.input;
    }

    EffectEngine engine;
    engine.prepare (44100.0);
    double left = 0, right = 0;
    // Non-finite input may come out non-finite on the left, but the stored crush outputs must stay
    // at 0.
    engine.crushSamples (notANumber, infinity, 0.5, 44100.0, true, left, right);
    EXPECT_FALSE (std::isfinite (left));
    EXPECT_EQ (engine.crush.crushOutL, 0.0);
    EXPECT_EQ (engine.crush.crushOutR, 0.0);
}

TEST (EngineHazards, FilterStaysBoundedBelowThirtyTwoKilohertz)
{
    // Rates below 32 kHz, with knobs far from the centre and knobs from 0.45 to 0.52 just off it.
    for (const auto sampleRate : { 8000.0, 11025.0, 22050.0, 24000.0 })
        for (const auto knob : { 0.0, 0.3, 0.45, 0.48, 0.52, 0.7, 0.9, 1.0 })
        {
            EffectEngine engine;
            engine.prepare (sampleRate);
            FrameSettings s;
            s.sampleRate = sampleRate;
            s.filterEnable = true;
            s.filterLevel = knob;
            // The smoothed position is set straight to the knob, so the whole second runs at that
            // setting instead of gliding from 0.5.
            engine.filterPosition = knob;

            // One second of uniform noise in [-0.5, 0.5) from a linear congruential step, the same
            // on every run.
            uint32_t noise = 12345;
            kesmo::test::StereoSignal signal (static_cast<size_t> (sampleRate));
            for (size_t i = 0; i < signal.size(); ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                signal.left[i] = signal.right[i] = static_cast<double> (noise) / 4294967296.0 - 0.5;
            }

            kesmo::test::processSignal (engine, s, signal, 512);

            for (int ch = 0; ch < 2; ++ch)
            {
                // A magnitude of 100 in the second state of a filter fed ±0.5 noise would mean the
                // recursion has run away.
                EXPECT_LT (std::abs (engine.lowPassFilter[ch].buf1), 100.0) << sampleRate << " " << knob;
                EXPECT_LT (std::abs (engine.highPassFilter[ch].buf1), 100.0) << sampleRate << " " << knob;
            }
        }
}

TEST (EngineHazards, FilterBoundLeavesThirtyTwoKilohertzAndAboveAlone)
{
    for (const auto sampleRate : { 32000.0, 44100.0, 48000.0, 96000.0 })
        for (int i = 0; i <= 10000; ++i)
        {
            // Sweeps the knob in steps of 1/10000 at each rate. Centre positions are skipped
            // because they have no cutoff to check.
            const auto knob = i / 10000.0;
            const auto m = kesmo::mapFilterKnob (knob, sampleRate);
            if (m.side == kesmo::FilterMapping::Side::centre)
                continue;
            // Both asserts compare exactly, so at these rates the mapping must give f =
            // 2·cutoff/rate and feedback = q/(1−f) + q bit for bit.
            ASSERT_EQ (m.f, (m.cutoff + m.cutoff) / sampleRate) << sampleRate << " " << knob;
            ASSERT_EQ (m.feedback, m.q / (1.0 - m.f) + m.q) << sampleRate << " " << knob;
        }
}

TEST (EngineHazards, RatesThatAreNotRatesDoNotCrash)
{
    // A zero, negative, NaN or tiny rate must still give a buffer of at least one sample.
    for (const auto rate : { 0.0, -44100.0, notANumber, 0.1 })
    {
        EffectEngine engine;
        engine.prepare (rate);
        EXPECT_GE (engine.bufferLength, 1) << rate;

        // Each engine then runs at its own bad rate and at infinity, once with crush in stereo and
        // once with overdrive in mono. The test passes if nothing crashes.
        for (const auto processRate : { rate, infinity })
        {
            auto s = everyStage (true, 0.9);
            s.sampleRate = processRate;
            kesmo::test::StereoSignal signal (300, 0.5);
            kesmo::test::processSignal (engine, s, signal, 64);
            s.distortionMode = false;
            s.filterLevel = 0.1;
            s.mono = true;
            kesmo::test::processSignal (engine, s, signal, 64);
        }
    }
}

TEST (EngineHazards, DelayLengthsStayInsideTheBuffer)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    struct Case
    {
        double bpm, multiplier, sampleRate;
        int32_t expected;
    };

    // The engine was prepared at 44100, so 176400 is its full buffer. A NaN tempo, a NaN or
    // infinite rate and a zero tempo all give that full length, and a negative rate gives 0.
    for (const auto& c : { Case{ notANumber, 3.0, 44100.0, 176400 }, Case{ 120.0, 3.0, notANumber, 176400 }, Case{ 120.0, 3.0, -44100.0, 0 }, Case{ 120.0, 3.0, infinity, 176400 }, Case{ 0.0, 3.0, 44100.0, 176400 } })
        EXPECT_EQ (engine.delayLengthSamples (c.bpm, c.multiplier, c.sampleRate), c.expected) << c.bpm << " " << c.sampleRate;
}
