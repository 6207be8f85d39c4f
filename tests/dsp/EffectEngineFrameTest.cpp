/*
 * Checks the engine's lifecycle around the DSP: what construction and prepare set up, what a
 * second prepare clears and what it keeps, what beginBlock resets and designs, and that a
 * re-prepared engine sounds bit for bit like a new one. The tests read and write the engine's
 * public fields directly. Audio goes through the shared helpers, which call beginBlock, then
 * markLastSampleOfBlock just before a block's final frame, and processSample for each frame.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using kesmo::EffectEngine;
using kesmo::test::FrameSettings;
using kesmo::test::processSignal;
using kesmo::test::StereoSignal;

// Before prepare no delay memory exists, so both buffer pointers are null and bufferLength holds
// only the constructor's default.
TEST (EffectEngineFrame, ConstructionValues)
{
    EffectEngine engine;
    EXPECT_EQ (engine.bufferLength, 768000);
    EXPECT_EQ (engine.holdLength, 0);
    EXPECT_EQ (engine.filterPosition, 0.5);
    EXPECT_EQ (engine.antiDenormal, 1e-24);
    EXPECT_EQ (engine.getDisplaySample(), 0.0);
    EXPECT_EQ (engine.buffer[0], nullptr);
    EXPECT_EQ (engine.buffer[1], nullptr);
}

TEST (EffectEngineFrame, PrepareDerivesLengthsFromTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int32_t bufferLength, holdLength;
    };

    // Each buffer length is four seconds at its rate, e.g. 44100 × 4 = 176400. The hold lengths
    // are pinned to what the engine computes.
    for (const auto& c : { Case { 44100.0, 176400, 48 }, Case { 48000.0, 192000, 52 }, Case { 96000.0, 384000, 105 } })
    {
        EffectEngine engine;
        engine.prepare (c.sampleRate);
        EXPECT_EQ (engine.bufferLength, c.bufferLength) << c.sampleRate;
        EXPECT_EQ (engine.holdLength, c.holdLength) << c.sampleRate;
        ASSERT_NE (engine.buffer[0], nullptr);
        ASSERT_NE (engine.buffer[1], nullptr);
    }
}

TEST (EffectEngineFrame, PrepareAgainClearsDelayStateButKeepsSmoothers)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    // Every delay-line field is moved away from its reset value, so the checks below pass only if
    // prepare writes each one back.
    for (auto& line : engine.delayLines)
    {
        line.writeIndex = 17;
        line.segmentStart = 3;
        line.lengthSlots[0] = line.lengthSlots[1] = 99;
        line.previousSlot = 1;
        line.currentSlot = 0;
        line.forwardOut = line.reverseOut = 0.25;
        line.lastLength = 5512.0;
        line.segmentCounter = 40;
    }
    // Filter, EQ and limiter state are dirtied too, alongside four smoothed or tracked values that
    // prepare must leave alone.
    engine.buffer[0][10] = engine.buffer[1][10] = 0.5;
    engine.highPass[1][1].y1 = 0.3;
    engine.peakEq[0][2].b0 = 2.0;
    engine.lowPassFilter[1].buf0 = 0.1;
    engine.highPassFilter[0].feedback = 0.2;
    engine.limiter[1].peak = 3.0;
    engine.filterPosition = 0.8;
    engine.delaySend = 0.6;
    engine.crush.crushOutL = 0.4;
    engine.filterCoefficient = 0.99;

    // A new rate forces a new buffer length, and the zero check covers all 192000 samples of each
    // channel.
    engine.prepare (48000.0);

    EXPECT_EQ (engine.bufferLength, 192000);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& line = engine.delayLines[ch];
        EXPECT_EQ (line.writeIndex, 0u);
        EXPECT_EQ (line.segmentStart, 0);
        EXPECT_EQ (line.lengthSlots[0], 0);
        EXPECT_EQ (line.lengthSlots[1], 0);
        EXPECT_EQ (line.previousSlot, 0);
        // The reset state is not all zeros: currentSlot starts at 1, lastLength at 1.0 and
        // segmentCounter at 1.
        EXPECT_EQ (line.currentSlot, 1);
        EXPECT_EQ (line.forwardOut, 0.0);
        EXPECT_EQ (line.reverseOut, 0.0);
        EXPECT_EQ (line.lastLength, 1.0);
        EXPECT_EQ (line.segmentCounter, 1u);

        const auto* samples = engine.buffer[ch].get();
        EXPECT_TRUE (std::all_of (samples, samples + engine.bufferLength, [] (double s)
                                  { return s == 0.0; }));
    }
    EXPECT_EQ (engine.highPass[1][1].y1, 0.0);
    EXPECT_EQ (engine.peakEq[0][2].b0, 0.0);
    EXPECT_EQ (engine.lowPassFilter[1].buf0, 0.0);
    EXPECT_EQ (engine.highPassFilter[0].feedback, 0.0);
    EXPECT_EQ (engine.limiter[1].peak, 0.0);

    // These values survive prepare unchanged, which is why the bit-exact test below keeps its
    // pre-roll from moving them.
    EXPECT_EQ (engine.filterPosition, 0.8);
    EXPECT_EQ (engine.delaySend, 0.6);
    EXPECT_EQ (engine.crush.crushOutL, 0.4);
    EXPECT_EQ (engine.filterCoefficient, 0.99);
}

TEST (EffectEngineFrame, BlockResetAndLastSampleMark)
{
    EffectEngine engine;
    engine.prepare (44100.0);

    for (auto& line : engine.delayLines)
    {
        line.forwardCrossfade = line.reverseCrossfade = 0.5;
        line.segmentFadeIn = line.segmentFadeOut = 0.5;
        line.lengthChanged = 1;
        line.lastSampleOfBlock = true;
    }

    // beginBlock must clear every crossfade and fade amount, lengthChanged and the last-sample
    // flag on both lines.
    engine.beginBlock (44100.0, false);
    for (const auto& line : engine.delayLines)
    {
        EXPECT_EQ (line.forwardCrossfade, 0.0);
        EXPECT_EQ (line.reverseCrossfade, 0.0);
        EXPECT_EQ (line.segmentFadeIn, 0.0);
        EXPECT_EQ (line.segmentFadeOut, 0.0);
        EXPECT_EQ (line.lengthChanged, 0);
        EXPECT_FALSE (line.lastSampleOfBlock);
    }

    // Both lines get the flag together, just as the helper raises it before a block's final frame.
    engine.markLastSampleOfBlock();
    for (const auto& line : engine.delayLines)
        EXPECT_TRUE (line.lastSampleOfBlock);
}

TEST (EffectEngineFrame, BlockDesignsFollowTheRateAndAnyDesignInBetween)
{
    EffectEngine engine;
    engine.prepare (44100.0);
    engine.beginBlock (44100.0, false);
    // Reference designs made at 44100, one peak-EQ entry and one high-pass entry.
    const auto peakEq = engine.peakEq[1][2].b0;
    const auto highPass = engine.highPass[1][0].b0;

    // Both calls overwrite those entries with designs for 96000. The next block at 44100 must
    // bring the 44100 values back, so beginBlock does not keep a design merely because the block
    // rate is unchanged.
    engine.setPeakEq (2, 1, 96000.0f, 90.0f, 11.0f, 0.6f);
    engine.setHighPassCoefficients (100.0, 0.7, 96000.0, 0, 1);
    engine.beginBlock (44100.0, false);
    EXPECT_EQ (engine.peakEq[1][2].b0, peakEq);
    EXPECT_EQ (engine.highPass[1][0].b0, highPass);

    engine.beginBlock (48000.0, false);
    EXPECT_NE (engine.peakEq[1][2].b0, peakEq);
    EXPECT_NE (engine.highPass[1][0].b0, highPass);

    // Preparing clears the designs, and the next block makes them again, at another rate as at the same one.
    for (int i = 0; i < 2; ++i)
    {
        // The first pass prepares after a block at 48000 and the second after one at 44100, which
        // covers both cases named above.
        engine.prepare (44100.0);
        EXPECT_EQ (engine.peakEq[1][2].b0, 0.0);
        EXPECT_EQ (engine.highPass[1][0].b0, 0.0);
        engine.beginBlock (44100.0, false);
        EXPECT_EQ (engine.peakEq[1][2].b0, peakEq) << "prepare " << i;
        EXPECT_EQ (engine.highPass[1][0].b0, highPass) << "prepare " << i;
    }
}

TEST (EffectEngineFrame, PreparedAgainAtTheSameRateSoundsAsAFreshEngine)
{
    // The pre-roll leaves nothing that preparing keeps: the filter knob rests in the centre, the send at 0 and
    // the crush is never used. So from the prepare on, both engines must give the same output bit for bit.
    FrameSettings preRoll;
    // The pre-roll leaves filterLevel at its default 0.5 and delayLevel at 0, so the smoothed knob
    // and send stay where a fresh engine has them.
    preRoll.sampleRate = 48000.0;
    preRoll.distortionEnable = true;
    preRoll.distortionLevel = 1.0;
    preRoll.filterEnable = true;
    preRoll.delayEnable = true;

    // The compared run changes the knob, link, reverse and tempo, so the filter and delay paths do
    // real work after the reset.
    auto settings = preRoll;
    settings.filterLevel = 0.2;
    settings.lpDelayLink = true;
    settings.reverse = true;
    settings.bpm = 160.0;

    for (const auto mono : { false, true })
    {
        // In mono the helper passes the left sample as both input and output, so only the left
        // channel is processed.
        preRoll.mono = settings.mono = mono;

        EffectEngine reactivated;
        reactivated.prepare (48000.0);
        // Half a second of constant 0.3 through distortion, filter and delay fills the state that
        // the second prepare must clear.
        StereoSignal warmUp (24000, 0.3);
        processSignal (reactivated, preRoll, warmUp, 512);
        reactivated.prepare (48000.0);

        EffectEngine fresh;
        fresh.prepare (48000.0);

        // Both engines get identical input. ASSERT_EQ demands identical bits, so any state left
        // over after prepare shows up as the first frame that differs.
        StereoSignal a (48000), b (48000);
        for (size_t i = 0; i < a.size(); ++i)
        {
            a.left[i] = b.left[i] = 0.7 * std::sin (static_cast<double> (i) * 0.013);
            a.right[i] = b.right[i] = 0.6 * std::sin (static_cast<double> (i) * 0.029);
        }
        processSignal (reactivated, settings, a, 512);
        processSignal (fresh, settings, b, 512);

        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_EQ (a.left[i], b.left[i]) << (mono ? "mono" : "stereo") << ", frame " << i;
            ASSERT_EQ (a.right[i], b.right[i]) << (mono ? "mono" : "stereo") << ", frame " << i;
        }
    }
}
