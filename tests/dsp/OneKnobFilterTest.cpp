/*
 * Checks the one-knob filter. mapFilterKnob turns a knob value into a side, a position t, a
 * resonance q and a cutoff: low pass below 0.49, high pass above 0.51, and pass-through between.
 * EffectEngine runs a resonant two-stage recurrence for each side, while filterPosition glides
 * toward the knob by filterCoefficient. oneKnobFilter also returns the delay send target chosen by
 * the link switches. Tests that need the knob applied at once set filterCoefficient to 0, and
 * exact equality is asserted wherever the engine must reproduce a formula bit for bit.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using kesmo::EffectEngine;
using kesmo::FilterMapping;
using kesmo::test::FrameSettings;

TEST (OneKnobFilter, CharacteristicPoints)
{
    using Side = FilterMapping::Side;

    struct Case
    {
        double knob;
        Side side;
        double t, q, cutoff, cutoffTolerance;
    };

    // On the low side t = knob / 0.49 and the cutoff is max(0.0111, t³) × 24000, so knob 0 gives
    // 266.4. On the high side t = (knob − 0.51) / 0.49, so knob 0.75 gives t = 0.4897959 and a
    // cutoff of t⁴ × 24000. By knob 0.536 q has reached its 0.85 cap, and knob 1 hits the 0.99 ×
    // 24000 = 23760 cutoff cap.
    const Case cases[] = {
        { 0.0, Side::lowPass, 0.0, 0.9492299, 266.4, 1e-9 },
        { 0.25, Side::lowPass, 0.5102041, 0.9125568, 0.1328 * 24000.0, 2.0 },
        { 0.49, Side::centre, 0, 0, 0, 0 },
        { 0.5, Side::centre, 0, 0, 0, 0 },
        { 0.51, Side::centre, 0, 0, 0, 0 },
        { 0.536, Side::highPass, 0.0530612, 0.85, 0.19, 0.01 },
        { 0.75, Side::highPass, 0.4897959, 0.85, 0.05755 * 24000.0, 1.0 },
        { 1.0, Side::highPass, 1.0, 0.85, 23760.0, 1e-9 },
    };

    for (const auto& c : cases)
    {
        const auto m = kesmo::mapFilterKnob (c.knob, 44100.0);
        EXPECT_EQ (m.side, c.side) << c.knob;
        if (c.side == Side::centre)
            continue;
        EXPECT_NEAR (m.t, c.t, 5e-7) << c.knob;
        EXPECT_NEAR (m.q, c.q, 5e-8) << c.knob;
        EXPECT_NEAR (m.cutoff, c.cutoff, c.cutoffTolerance) << c.knob;
    }

    // Just below 0.536 the resonance has not reached its cap yet.
    EXPECT_LT (kesmo::mapFilterKnob (0.5357, 44100.0).q, 0.85);
}

TEST (OneKnobFilter, ResonantStepFollowsItsRecurrence)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    const double f = 2000.0 / 44100.0;
    // The expected values spell out one step: f = 2 × 1000 / 44100 and feedback = 0.5 + 0.5 / (1 −
    // f). buf0 rises from 0 by f times the input plus 1e-24, and buf1 moves by f toward buf0.
    const double feedback = 0.5 / (1.0 - f) + 0.5;
    const double buf0 = f + 1e-24;
    const double buf1 = buf0 * f;

    // The last argument selects the state slot. The high-pass call below keeps its own
    // highPassFilter state, so lowPassFilter[0] stays 0 and the high-pass output is 1 − buf1.
    EXPECT_EQ (engine.filterLowPass (1.0, 44100.0, 1000.0, 0.5, 1), buf1);
    EXPECT_EQ (engine.lowPassFilter[1].buf0, buf0);
    EXPECT_EQ (engine.lowPassFilter[1].feedback, feedback);

    EXPECT_EQ (engine.filterHighPass (1.0, 44100.0, 1000.0, 0.5, 0), 1.0 - buf1);
    EXPECT_EQ (engine.highPassFilter[0].buf1, buf1);
    EXPECT_EQ (engine.lowPassFilter[0].buf1, 0.0);

    const double next0 = ((buf0 - buf1) * feedback + (0.25 - buf0)) * f + buf0 + 1e-24;
    EXPECT_EQ (engine.filterLowPass (0.25, 44100.0, 1000.0, 0.5, 1), (next0 - buf1) * f + buf1);
}

TEST (OneKnobFilter, KnobLeavesTheCentreZoneOnTheSixthFrame)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    FrameSettings s;
    s.filterEnable = true;
    s.filterLevel = 1.0;

    // Starting from the centre, a glide of 0.5 + 0.5 × (1 − 0.9962278ⁿ) gives 0.5094 after five
    // frames and 0.5112 after six, the first value past 0.51.
    for (int frame = 1; frame <= 6; ++frame)
    {
        const double input = 0.25;
        double left = input, right = input;
        kesmo::test::processFrame (engine, s, left, right, 64);

        // The first high-pass step barely moves the output, but it does move the state.
        if (frame < 6)
        {
            EXPECT_LE (engine.filterPosition, 0.51) << frame;
            EXPECT_EQ (left, input) << frame;
            EXPECT_EQ (engine.highPassFilter[0].buf0, 0.0) << frame;
        }
        else
        {
            EXPECT_GT (engine.filterPosition, 0.51);
            EXPECT_NE (engine.highPassFilter[0].buf0, 0.0);
        }
    }

    EXPECT_NEAR (engine.filterCoefficient, 0.9962278, 5e-8);
}

TEST (OneKnobFilter, SendTargetFollowsTheLinkSwitches)
{
    struct Case
    {
        double knob;
        bool enable, hpLink, lpLink;
        double expected;
    };

    const double delayLevel = 0.3;
    // A link on the knob's side gives how far the knob is into that side: 1.0 at either end and 1
    // − 0.25 / 0.49 at 0.25. Any link with the knob centred gives 0. A link only on the other
    // side, no link while centred, or the filter switched off leaves delayLevel.
    const Case cases[] = {
        { 0.5, true, false, false, delayLevel },
        { 0.5, true, true, false, 0.0 },
        { 0.5, true, false, true, 0.0 },
        { 1.0, true, true, false, 1.0 },
        { 1.0, true, false, true, delayLevel },
        { 0.75, true, true, false, (0.75 - 0.51) / 0.49 },
        { 0.0, true, false, true, 1.0 },
        { 0.0, true, true, false, delayLevel },
        { 0.25, true, false, true, 1.0 - 0.25 / 0.49 },
        { 1.0, false, true, true, delayLevel },
        { 0.5, false, true, true, delayLevel },
    };

    for (const auto& c : cases)
    {
        EffectEngine engine;
        engine.prepare (44100.0);
        engine.filterCoefficient = 0.0; // the knob arrives at once
        double left = 0.1, right = 0.1;
        const auto target = engine.oneKnobFilter (left, right, 44100.0, false, c.enable, c.knob, c.hpLink, c.lpLink, delayLevel);
        EXPECT_EQ (target, c.expected) << c.knob << " " << c.enable << c.hpLink << c.lpLink;
    }
}

TEST (OneKnobFilter, SwitchedOffTheKnobStillGlidesAndTheSignalPasses)
{
    EffectEngine engine;
    engine.prepare (48000.0);

    FrameSettings s;
    s.sampleRate = 48000.0;
    s.filterLevel = 0.0;
    s.hpDelayLink = s.lpDelayLink = true;

    for (int i = 0; i < 100; ++i)
    {
        double left = 0.3, right = -0.2;
        kesmo::test::processFrame (engine, s, left, right, 100);
        ASSERT_EQ (left, 0.3);
        ASSERT_EQ (right, -0.2);
    }

    // The glide carried the position into the low side, yet the low-pass state never ran and no
    // send came out.
    EXPECT_LT (engine.filterPosition, 0.49);
    EXPECT_EQ (engine.lowPassFilter[0].buf1, 0.0);
    EXPECT_EQ (engine.delaySend, 0.0);
}

TEST (OneKnobFilter, EachSideKeepsItsOwnStateAcrossTheCentre)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    engine.filterCoefficient = 0.0;

    double left = 0.5, right = 0.5;
    engine.oneKnobFilter (left, right, 44100.0, false, true, 0.2, false, false, 0.0);
    // Copied so the later high-pass frames can be shown to neither clear nor advance the low-pass
    // state.
    const auto lowPassState = engine.lowPassFilter[0];
    EXPECT_NE (lowPassState.buf1, 0.0);
    EXPECT_EQ (engine.highPassFilter[0].buf1, 0.0);

    for (int i = 0; i < 10; ++i)
        engine.oneKnobFilter (left, right, 44100.0, false, true, 0.9, false, false, 0.0);

    EXPECT_EQ (engine.lowPassFilter[0].buf0, lowPassState.buf0);
    EXPECT_EQ (engine.lowPassFilter[0].buf1, lowPassState.buf1);
    EXPECT_NE (engine.highPassFilter[0].buf1, 0.0);
}

TEST (OneKnobFilter, DefaultKnobPassesTheSignalUnchanged)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    FrameSettings s;
    s.filterEnable = true;

    for (int i = 0; i < 64; ++i)
    {
        const auto x = 0.5 * std::sin (i * 0.1);
        double left = x, right = -x;
        kesmo::test::processFrame (engine, s, left, right, 64);
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, -x);
    }
}

TEST (OneKnobFilter, MappingLeavesOutOnlyPowersThatCannotChangeIt)
{
    // Bit-exact agreement with the full power-and-clamp formulas means mapFilterKnob may skip a
    // power only where the min or max would discard it anyway.
    auto check = [] (double knob)
    {
        const auto m = kesmo::mapFilterKnob (knob, 48000.0);
        double q = 0, cutoff = 0;
        if (knob > 0.51)
        {
            const auto t = (knob - 0.51) / 0.49;
            q = std::min (0.85, std::pow (std::pow (t, 0.2) * 0.8, 0.2));
            cutoff = std::min (0.99, std::pow (t, 4.0)) * 24000.0;
        }
        else if (knob < 0.49)
        {
            const auto c = std::max (0.0111, std::pow (knob / 0.49, 3.0));
            q = std::pow ((1.0 - c) * 0.85, 0.3);
            cutoff = c * 24000.0;
        }
        ASSERT_EQ (m.q, q) << knob;
        ASSERT_EQ (m.cutoff, cutoff) << knob;
    };

    // Each later centre lies where a clamp surely applies. At t = 0.06 q is already 0.8547, above
    // 0.85. At t = 0.998, t⁴ = 0.992, above the 0.99 cap. At knob / 0.49 = 0.2 the cube 0.008 is
    // below the 0.0111 floor.
    for (int i = 0; i <= 200000; ++i)
        check (i / 200000.0);

    // Close around the places where the shortcuts begin.
    for (const auto centre : { 0.51 + 0.06 * 0.49, 0.51 + 0.998 * 0.49, 0.2 * 0.49 })
        for (int i = -1000; i <= 1000; ++i)
            check (centre + i * 1e-9);
}
