/*
 * Drives KesmoAudioProcessor block by block, through the prepare, process and block-making
 * helpers, and compares it with expected values or a reference model. It checks how the note,
 * half, double and stop switches become note lengths and a stop factor, and which tempo is used
 * when the host gives none or a bad one. It also checks that output and display history match the
 * reference frame by frame at several block sizes. Further cases cover mono and uneven channel
 * layouts, disabled blocks that must pass audio while freezing all state, float and double hosts,
 * empty blocks, and unusable or missing sample rates. Identical makeBlock calls give identical
 * blocks, which lets each test keep an unprocessed copy for comparison.
 */
#include "../support/ReferenceRender.h"
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace blocktest;

namespace
{
/** Counts the host notifications of each parameter. */
struct NotificationCounter : juce::AudioProcessorListener
{
    // One counter per parameter index, 0 to 24.
    std::vector<int> counts = std::vector<int> (25, 0);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[static_cast<size_t> (index)]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

/** Accepts any layout, so that a block can carry more outputs than inputs. */
struct AnyLayoutProcessor : KesmoAudioProcessor
{
    // Accepting any layout lets setPlayConfigDetails give the processor one input and two outputs.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

// Exact equality, stopping at the first differing sample. Only the first `channels` channels are
// compared.
void expectSameSamples (const juce::AudioBuffer<double>& actual, const juce::AudioBuffer<double>& expected, int channels)
{
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", frame " << i;
}

// Copies the display history into a vector so that whole histories can be compared with ==.
std::vector<double> historyOf (const KesmoAudioProcessor& processor)
{
    std::vector<double> values;
    for (size_t i = 0; i < processor.displayHistory.size(); ++i)
        values.push_back (processor.displayHistory[i]);
    return values;
}
} // namespace

// Each side takes the highest note switch that is on, and the note's number is its length; no
// switch gives 0. The right switches are set in reverse, R1 from n4 through R4 from n1. For
// example, {true, false, true, false} gives a left length of 3 from L3, and a right length of 4,
// because R4 follows n1.
TEST (BlockDriver, NoteLengthsFromTheNoteSwitches)
{
    struct Case
    {
        bool n1, n2, n3, n4;
        double expected;
    };

    const Case cases[] = {
        { false, false, false, false, 0.0 },
        { true, false, false, false, 1.0 },
        { false, true, false, false, 2.0 },
        { false, false, true, false, 3.0 },
        { false, false, false, true, 4.0 },
        { false, false, true, true, 4.0 },
        { true, true, false, false, 2.0 },
        { true, false, true, false, 3.0 },
        { true, true, true, true, 4.0 },
    };

    for (const auto& c : cases)
    {
        KesmoAudioProcessor processor;
        *processor.delayL1Param = c.n1;
        *processor.delayL2Param = c.n2;
        *processor.delayL3Param = c.n3;
        *processor.delayL4Param = c.n4;
        *processor.delayR1Param = c.n4;
        *processor.delayR2Param = c.n3;
        *processor.delayR3Param = c.n2;
        *processor.delayR4Param = c.n1;

        const auto [left, right] = processor.readNoteLengths();
        EXPECT_EQ (left, c.expected) << c.n1 << c.n2 << c.n3 << c.n4;

        const auto mirrored = c.n1 ? 4.0 : c.n2 ? 3.0
                                       : c.n3   ? 2.0
                                       : c.n4   ? 1.0
                                                : 0.0;
        EXPECT_EQ (right, mirrored) << c.n1 << c.n2 << c.n3 << c.n4;
    }
}

// Half halves both default lengths and double doubles them. With both on, double wins: half is
// switched off and the host is told once, at index 13, while index 14 is never notified.
TEST (BlockDriver, HalfAndDoubleScaleBothLengthsAndDoubleWins)
{
    // Default notes: dotted 1/8 left (3), 1/4 right (4).
    struct Case
    {
        bool half, doubled;
        double left, right;
        bool halfAfter;
        int halfNotifications;
    };

    const Case cases[] = {
        { false, false, 3.0, 4.0, false, 0 },
        { true, false, 1.5, 2.0, true, 0 },
        { false, true, 6.0, 8.0, false, 0 },
        { true, true, 6.0, 8.0, false, 1 },
    };

    for (const auto& c : cases)
    {
        KesmoAudioProcessor processor;
        *processor.delayHalfParam = c.half;
        *processor.delayDoubleParam = c.doubled;

        NotificationCounter counter;
        processor.addListener (&counter);
        // The listener is attached only around readNoteLengths, so each count covers that call
        // alone.
        const auto [left, right] = processor.readNoteLengths();
        processor.removeListener (&counter);

        EXPECT_EQ (left, c.left) << c.half << c.doubled;
        EXPECT_EQ (right, c.right) << c.half << c.doubled;
        EXPECT_EQ (KesmoAudioProcessor::isOn (*processor.delayHalfParam), c.halfAfter) << c.half << c.doubled;
        EXPECT_EQ (KesmoAudioProcessor::isOn (*processor.delayDoubleParam), c.doubled) << c.half << c.doubled;
        EXPECT_EQ (counter.counts[13], c.halfNotifications) << c.half << c.doubled;
        EXPECT_EQ (counter.counts[14], 0) << c.half << c.doubled;
    }
}

// The half-and-double conflict is resolved once, when the first block is processed. The two later
// blocks see half already off, so there is only one notification, and the other 24 counters stay
// at zero.
TEST (BlockDriver, BlockStartingWithHalfAndDoubleTellsTheHostOnce)
{
    KesmoAudioProcessor processor;
    prepare (processor, 48000.0, 64);
    *processor.delayHalfParam = true;
    *processor.delayDoubleParam = true;

    NotificationCounter counter;
    processor.addListener (&counter);

    for (int block = 0; block < 3; ++block)
    {
        auto buffer = makeBlock<double> (2, 64, block * 64);
        process (processor, buffer);
    }

    processor.removeListener (&counter);
    EXPECT_EQ (counter.counts[13], 1);
    EXPECT_EQ (processor.delayHalfParam->get(), false);
    EXPECT_EQ (processor.delayDoubleParam->get(), true);
    EXPECT_EQ (std::count (counter.counts.begin(), counter.counts.end(), 0), 24);
}

// The longest engaged stop wins: 1/8 gives 2, 1/4 gives 4, 1/2 gives 8, and none gives 0. For
// example, 1/8 with 1/2 gives 8. The factor is read after a processed block.
TEST (BlockDriver, StopFactorFromTheStopSwitches)
{
    struct Case
    {
        bool eighth, quarter, half;
        double expected;
    };

    const Case cases[] = {
        { false, false, false, 0.0 },
        { true, false, false, 2.0 },
        { false, true, false, 4.0 },
        { false, false, true, 8.0 },
        { true, false, true, 8.0 },
        { true, true, false, 4.0 },
        { true, true, true, 8.0 },
    };

    for (const auto& c : cases)
    {
        KesmoAudioProcessor processor;
        prepare (processor, 48000.0, 32);
        *processor.stop1_8Param = c.eighth;
        *processor.stop1_4Param = c.quarter;
        *processor.stop1_2Param = c.half;

        auto buffer = makeBlock<double> (2, 32, 0);
        process (processor, buffer);
        EXPECT_EQ (processor.stopFactor.load(), c.expected) << c.eighth << c.quarter << c.half;
    }
}

// Without a play head, a position or a tempo, and for NaN or infinite tempos, 120 is used. Zero
// and negative tempos become 1, while a small positive tempo such as 0.5 is kept.
TEST (BlockDriver, HostTempoWithFallbacks)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        bool playHead, position;
        juce::Optional<double> bpm;
        double expected;
    };

    const Case cases[] = {
        { "no play head", false, false, {}, 120.0 },
        { "no position", true, false, {}, 120.0 },
        { "position without tempo", true, true, {}, 120.0 },
        { "140", true, true, 140.0, 140.0 },
        { "0.5", true, true, 0.5, 0.5 },
        { "0", true, true, 0.0, 1.0 },
        { "-3", true, true, -3.0, 1.0 },
        { "not a number", true, true, nan, 120.0 },
        { "infinite", true, true, infinity, 120.0 },
        { "minus infinite", true, true, -infinity, 120.0 },
    };

    for (const auto& c : cases)
    {
        KesmoAudioProcessor processor;
        TestPlayHead playHead;
        playHead.hasPosition = c.position;
        playHead.bpm = c.bpm;

        // The play head is attached only in cases that want one, so the first case sees none at
        // all.
        if (c.playHead)
            processor.setPlayHead (&playHead);

        EXPECT_EQ (processor.readHostTempo(), c.expected) << c.name;
    }
}

TEST (BlockDriver, MatchesTheReferenceModelFrameByFrame)
{
    // Half with 1/16 left and dotted 1/8 right: multipliers 0.5 and 1.5, at the host's tempo, so that
    // both echoes (3692 and 11076 frames) arrive within the render; crushed, filtered and reversed.
    const refrender::Session session { "every stage", 48000.0, 0, 2, 97.5, { { "every stage engaged", { { stress::distortionMode, 1.0f }, { stress::distortion, 0.7f }, { stress::filter, 0.3f }, { stress::delay, 0.8f }, { stress::delayRev, 1.0f }, { stress::delayHalf, 1.0f }, { stress::delayL3, 0.0f }, { stress::delayL1, 1.0f }, { stress::delayR4, 0.0f }, { stress::delayR3, 1.0f } }, 0 } } };

    // Block counts are 12288 divided by the block size: 12288 blocks of 1, 1755 of 7 (12285
    // frames) and 192 of 64. Every render therefore reaches the later echo at frame 11076.
    for (const auto blockSize : { 1, 7, 64 })
    {
        KesmoAudioProcessor processor;
        stress::TempoPlayHead playHead (session.tempo);
        processor.setPlayHead (&playHead);

        auto s = session;
        s.blockSize = blockSize;
        s.segments[0].blocks = 12288 / blockSize;

        // The first host action prepares the processor at the session's rate and block size; the
        // second does nothing.
        const refrender::HostActions host { [&processor] (double rate, int size)
                                            { prepare (processor, rate, size); },
                                            [] {} };
        // Whenever render calls back, both delay lines must have marked the block's last sample
        // and the display history must equal the model's entry by entry. Returning once a fatal
        // failure has been recorded keeps one mismatch from repeating on every later call.
        const auto result = refrender::render<double> (processor, host, s, [&processor] (const reference::Processor& model)
                                                       {
                                                           if (::testing::Test::HasFatalFailure())
                                                               return;
                                                           ASSERT_TRUE (processor.engine->delayLines[0].lastSampleOfBlock);
                                                           ASSERT_TRUE (processor.engine->delayLines[1].lastSampleOfBlock);
                                                           for (size_t i = 0; i < model.displayHistory.size(); ++i)
                                                               ASSERT_EQ (processor.displayHistory[i], model.displayHistory[i]) << i; });

        EXPECT_TRUE (result.matched) << "blocks of " << blockSize << ": " << result.describe();
    }
}

TEST (BlockDriver, EmptyBlockLeavesTheLastFrameUnmarked)
{
    KesmoAudioProcessor processor;
    prepare (processor, 48000.0, 16);
    auto one = makeBlock<double> (2, 1, 0);
    process (processor, one);
    // A one-frame block marks its only frame as the last of the block.
    ASSERT_TRUE (processor.engine->delayLines[0].lastSampleOfBlock);

    juce::AudioBuffer<double> empty (2, 0);
    // A zero-length block must clear both marks; none of its frames exist, so nothing may stay
    // marked from the previous block.
    process (processor, empty);
    EXPECT_FALSE (processor.engine->delayLines[0].lastSampleOfBlock);
    EXPECT_FALSE (processor.engine->delayLines[1].lastSampleOfBlock);
}

// With a mono layout, only channel 0 is processed, and it must match a reference model given the
// same 128-frame blocks. Any second channel in the buffer is left alone.
TEST (BlockDriver, MonoLayoutProcessesChannelZeroAsBothSides)
{
    KesmoAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    prepare (processor, 48000.0, 128);
    engageEveryStage (processor);

    reference::Processor model;
    model.prepareToPlay (48000.0, 128);
    // Copies all 25 parameter values into the model by index: float parameters by value and
    // switches as 1 or 0. The cast to AudioParameterBool assumes that every non-float parameter is
    // a switch.
    for (int i = 0; i < 25; ++i)
    {
        auto* parameter = processor.getParameters()[i];
        if (auto* level = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            model.parameters[static_cast<size_t> (i)] = level->get();
        else
            model.parameters[static_cast<size_t> (i)] = dynamic_cast<juce::AudioParameterBool&> (*parameter).get() ? 1.0f : 0.0f;
    }

    for (int first = 0; first < 1024; first += 128)
    {
        // A second channel beyond the layout must come back untouched.
        auto actual = makeBlock<double> (2, 128, first);
        // An unprocessed copy for checking that channel 1 comes back exactly as it went in.
        const auto untouched = makeBlock<double> (2, 128, first);
        auto expected = makeBlock<double> (2, 128, first);

        process (processor, actual);
        model.processBlock (expected.getArrayOfWritePointers(), 2, 128, 1, 1, std::nullopt);

        expectSameSamples (actual, expected, 1);
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (actual.getSample (1, i), untouched.getSample (1, i)) << i;
        ASSERT_EQ (processor.getDisplayValue(), model.getDisplayValue());
    }
}

TEST (BlockDriver, ExtraOutputChannelsAreClearedEvenWhileDisabled)
{
    for (const auto enabled : { true, false })
    {
        AnyLayoutProcessor processor;
        // One input and two outputs. Channel 1 has no input and must be zeroed, while the
        // transparent settings pass channel 0 through unchanged, whether or not the processor is
        // enabled.
        processor.setPlayConfigDetails (1, 2, 48000.0, 64);
        ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
        ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);
        processor.prepareToPlay (48000.0, 64);
        makeTransparent (processor);
        *processor.enableParam = enabled;

        auto buffer = makeBlock<double> (2, 64, 0);
        const auto input = makeBlock<double> (2, 64, 0);
        process (processor, buffer);

        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ (buffer.getSample (1, i), 0.0) << enabled << " " << i;
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << enabled << " " << i;
        }
    }
}

TEST (BlockDriver, DisabledBlockPassesAudioAndTheDelayResumesWhereItStopped)
{
    // One processor sees an extra block while disabled; afterwards both must still agree sample for sample.
    KesmoAudioProcessor withPause, without;

    for (auto* processor : { &withPause, &without })
    {
        prepare (*processor, 48000.0, 256);
        engageEveryStage (*processor);
    }

    for (int first = 0; first < 2048; first += 256)
    {
        auto a = makeBlock<double> (2, 256, first);
        auto b = makeBlock<double> (2, 256, first);
        process (withPause, a);
        process (without, b);
    }

    // Snapshot of the delay, display and filter state before the disabled block.
    const auto history = historyOf (withPause);
    const auto displaySample = withPause.engine->getDisplaySample();
    const auto writeIndex = withPause.engine->delayLines[0].writeIndex;
    const auto filterPosition = withPause.engine->filterPosition;
    const auto stopFactor = withPause.stopFactor.load();

    *withPause.enableParam = false;
    *withPause.stop1_4Param = true;
    *withPause.delayHalfParam = true;
    *withPause.delayDoubleParam = true;

    // Starting at frame 99999 makes the paused block's content differ from its neighbours, so the
    // state would change if the processor took it in.
    auto paused = makeBlock<double> (2, 256, 99999);
    const auto input = makeBlock<double> (2, 256, 99999);
    process (withPause, paused);

    expectSameSamples (paused, input, 2);
    EXPECT_EQ (historyOf (withPause), history);
    EXPECT_EQ (withPause.engine->getDisplaySample(), displaySample);
    EXPECT_EQ (withPause.engine->delayLines[0].writeIndex, writeIndex);
    EXPECT_EQ (withPause.engine->filterPosition, filterPosition);
    EXPECT_EQ (withPause.stopFactor.load(), stopFactor);
    EXPECT_EQ (withPause.delayHalfParam->get(), true);
    // No tape-stop capture may start during the disabled block, even with the 1/4 stop engaged.
    EXPECT_EQ (withPause.tapeStop.captureWriteIndex, 0);

    *withPause.enableParam = true;
    *withPause.stop1_4Param = false;
    *withPause.delayHalfParam = false;
    *withPause.delayDoubleParam = false;

    // With the switches restored, both processors must produce identical output from here on, so
    // the pause left no trace.
    for (int first = 2048; first < 4096; first += 256)
    {
        auto a = makeBlock<double> (2, 256, first);
        auto b = makeBlock<double> (2, 256, first);
        process (withPause, a);
        process (without, b);
        expectSameSamples (a, b, 2);
    }
}

TEST (BlockDriver, FloatAndDoubleHostsAgreeWithinFloatPrecision)
{
    // The float host also sends a block larger than it announced.
    KesmoAudioProcessor floatHost, doubleHost;
    // The float host is prepared for 128-frame blocks but receives a 512-frame block when first is
    // 4096. Every other block has 128 frames.
    prepare (floatHost, 48000.0, 128);
    prepare (doubleHost, 48000.0, 512);

    for (auto* processor : { &floatHost, &doubleHost })
        engageEveryStage (*processor);

    juce::MidiBuffer midi;
    for (int first = 0; first < 8192; first += 512)
    {
        const auto size = first == 4096 ? 512 : 128;
        auto single = makeBlock<float> (2, size, first);
        auto twice = makeBlock<double> (2, size, first);

        floatHost.processBlock (single, midi);
        doubleHost.processBlock (twice, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < size; ++i)
                ASSERT_NEAR (single.getSample (channel, i), twice.getSample (channel, i), 1e-6) << first << " " << i;
    }
}

TEST (BlockDriver, ClearedFloatBlockComesBackSilent)
{
    KesmoAudioProcessor processor;
    prepare (processor, 48000.0, 64);
    makeTransparent (processor);

    auto block = makeBlock<float> (2, 64, 0);
    // An all-zero input with the transparent settings must come back all zero.
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0f);
}

TEST (BlockDriver, DisplayValueOfTheEnginesLastFrame)
{
    struct Case
    {
        double displaySample, expected;
    };

    KesmoAudioProcessor processor;
    // The display value maps the sample from -1..1 to 0..1 and clamps it. For example, 0.25 gives
    // (0.25 + 1) / 2 = 0.75, and -3 or 2 clamp to 0 or 1.
    for (const auto& c : { Case { 0.0, 0.5 }, Case { 0.25, 0.75 }, Case { -1.0, 0.0 }, Case { -3.0, 0.0 }, Case { 1.0, 1.0 }, Case { 2.0, 1.0 } })
    {
        processor.engine->displaySample.store (c.displaySample);
        EXPECT_EQ (processor.getDisplayValue(), c.expected) << c.displaySample;
    }
}

TEST (BlockDriver, EveryFrameAppendsItsDisplayValue)
{
    KesmoAudioProcessor processor;
    prepare (processor, 48000.0, 64);
    // Straight after prepare, every history entry holds 0.5, which is the display value of
    // silence.
    for (size_t i = 0; i < processor.displayHistory.size(); ++i)
        ASSERT_EQ (processor.displayHistory[i], 0.5);

    auto block = makeBlock<double> (2, 64, 0);
    process (processor, block);

    // The newest entry is at index 199 and holds the display value of the last output frame's
    // channel mean. k = 63 reaches frame 0 at index 136.
    for (int k = 0; k < 64; ++k)
    {
        const auto i = 63 - k;
        const auto expected = kesmo::displayValueOf ((block.getSample (0, i) + block.getSample (1, i)) * 0.5);
        ASSERT_EQ (processor.displayHistory[static_cast<size_t> (199 - k)], expected) << k;
    }

    // Index 135 is older than the 64 frames processed, so it still holds the 0.5 from prepare.
    EXPECT_EQ (processor.displayHistory[135], 0.5);
}

TEST (BlockDriver, UnusableSampleRatePassesAudioUntilAUsableOneArrives)
{
    for (const auto rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        KesmoAudioProcessor processor;
        engageEveryStage (processor);
        prepare (processor, 48000.0, 64);
        auto first = makeBlock<double> (2, 64, 0);
        process (processor, first);

        // Re-preparing with an unusable rate follows a good prepare and one processed block, so
        // the test covers a processor that already holds state.
        prepare (processor, rate, 64);
        const auto history = historyOf (processor);

        for (const auto precision : { "double", "float" })
        {
            auto block = makeBlock<double> (2, 64, 64);
            const auto input = makeBlock<double> (2, 64, 64);
            auto floatBlock = makeBlock<float> (2, 64, 64);
            const auto floatInput = makeBlock<float> (2, 64, 64);
            juce::MidiBuffer midi;

            // The double block is compared in full, while the float block is checked only on
            // channel 1.
            if (precision[0] == 'd')
            {
                processor.processBlock (block, midi);
                expectSameSamples (block, input, 2);
            }
            else
            {
                processor.processBlock (floatBlock, midi);
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (floatBlock.getSample (1, i), floatInput.getSample (1, i)) << rate;
            }
        }

        // Neither block may add to the display history while the rate is unusable.
        EXPECT_EQ (historyOf (processor), history) << rate;

        prepare (processor, 44100.0, 64);
        auto later = makeBlock<double> (2, 64, 128);
        process (processor, later);
        // At a usable 44100, both buffers are rebuilt at 176400 frames, four seconds, and
        // processing updates the history again.
        EXPECT_EQ (processor.engine->bufferLength, 176400) << rate;
        EXPECT_EQ (processor.tapeStop.bufferLength, 176400) << rate;
        EXPECT_NE (historyOf (processor), history) << rate;
    }
}

// A processor never prepared must pass audio unchanged, and it never sets up the tape-stop capture
// buffer.
TEST (BlockDriver, NeverPreparedProcessorPassesAudio)
{
    KesmoAudioProcessor processor;
    auto block = makeBlock<double> (2, 32, 0);
    const auto input = makeBlock<double> (2, 32, 0);
    process (processor, block);
    expectSameSamples (block, input, 2);
    EXPECT_EQ (processor.tapeStop.captureLeft, nullptr);
}
