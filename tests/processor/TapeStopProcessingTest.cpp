/*
 * Tests the tape stop through whole-block processing. It checks that the stop's length follows the
 * host tempo and the chosen switch, and that the first stopped frames are the engine's own output.
 * It also checks silence after the ramp followed by a short fade back on release, that disabling
 * freezes a running stop, and that a fall in sample rate mid-stop keeps every position inside the
 * resized buffers. The block helpers prepare, engage and run the processor, while TapeStopSnapshot
 * records the stop's state so that two moments can be compared exactly.
 */
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace blocktest;

namespace
{
void fill (juce::AudioBuffer<double>& block, double value)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (channel, i, value);
}

juce::AudioBuffer<double> constantBlock (int channels, int numSamples, double value)
{
    juce::AudioBuffer<double> block (channels, numSamples);
    fill (block, value);
    return block;
}

// Copies the stop's positions, rate, gains and flag, plus the shared stopFactor, at one moment.
struct TapeStopSnapshot
{
    double readPosition, playbackRate, stopGain, returnFadeGain, finalFadeProgress, stopFactor;
    bool stopActive;
    int32_t writeIndex;

    explicit TapeStopSnapshot (const KesmoAudioProcessor& processor)
        : readPosition (processor.tapeStop.captureReadPosition)
        , playbackRate (processor.tapeStop.playbackRate)
        , stopGain (processor.tapeStop.stopGain)
        , returnFadeGain (processor.tapeStop.returnFadeGain)
        , finalFadeProgress (processor.tapeStop.finalFadeProgress)
        , stopFactor (processor.stopFactor.load())
        , stopActive (processor.tapeStop.stopActive)
        , writeIndex (processor.tapeStop.captureWriteIndex)
    {
    }

    // Compares exactly, with no tolerance, because a frozen stop must not move at all.
    bool operator== (const TapeStopSnapshot& other) const
    {
        return readPosition == other.readPosition && playbackRate == other.playbackRate && stopGain == other.stopGain
               && returnFadeGain == other.returnFadeGain && finalFadeProgress == other.finalFadeProgress
               && stopFactor == other.stopFactor && stopActive == other.stopActive && writeIndex == other.writeIndex;
    }
};
} // namespace

TEST (TapeStopProcessing, StopLengthFollowsTheHostTempo)
{
    // Marks the case without a play head, which is distinct from the tempos 0 and NaN that a host
    // does report.
    constexpr auto none = -1.0;

    struct Case
    {
        double bpm, sampleRate;
        int stopSwitch;
        int32_t expectedLength;
    };

    // Switches index 0, 1 and 2 select 1/8, 1/4 and 1/2. A quarter note at 120 bpm lasts 0.5 s,
    // which is 24000 frames at 48 kHz and 22050 at 44.1 kHz. No play head and NaN both give 12000,
    // the same as 1/8 at 120 bpm, while a tempo of 0 gives 192000.
    const Case cases[] = {
        { none, 48000.0, 0, 12000 },
        { 120.0, 48000.0, 1, 24000 },
        { 120.0, 48000.0, 2, 48000 },
        { 120.0, 44100.0, 1, 22050 },
        { 0.0, 48000.0, 0, 192000 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 0, 12000 },
    };

    for (const auto& c : cases)
    {
        KesmoAudioProcessor processor;
        TestPlayHead playHead;
        if (c.bpm != none)
        {
            playHead.bpm = c.bpm;
            processor.setPlayHead (&playHead);
        }

        prepare (processor, c.sampleRate, 512);
        juce::AudioParameterBool* switches[] = { processor.stop1_8Param, processor.stop1_4Param, processor.stop1_2Param };
        *switches[c.stopSwitch] = true;

        auto block = makeBlock<double> (2, 512, 0, c.sampleRate);
        process (processor, block);

        // The expected gain subtracts 1/length once per frame, in the same order, so the result
        // can be compared exactly. For 24000 frames, 512 steps leave about 0.97867.
        auto expectedGain = 1.0;
        for (int j = 0; j < 512; ++j)
            expectedGain -= 1.0 / c.expectedLength;

        EXPECT_EQ (processor.tapeStop.stopGain, expectedGain) << c.bpm << " bpm, " << c.sampleRate << " Hz, switch " << c.stopSwitch;
        // The playback rate is the stop gain raised to the power 0.95.
        EXPECT_EQ (processor.tapeStop.playbackRate, std::pow (expectedGain, 0.95));
    }
}

TEST (TapeStopProcessing, FirstStopFramesAreTheEnginesOutput)
{
    // Both processors get identical blocks. Only the stopped one engages a stop, after four blocks
    // of 256 frames.
    KesmoAudioProcessor stopped, running;
    for (auto* processor : { &stopped, &running })
    {
        prepare (*processor, 48000.0, 256);
        engageEveryStage (*processor);
    }

    for (int first = 0; first < 1024; first += 256)
    {
        auto a = makeBlock<double> (2, 256, first);
        auto b = makeBlock<double> (2, 256, first);
        process (stopped, a);
        process (running, b);
    }

    *stopped.stop1_4Param = true;
    auto a = makeBlock<double> (2, 256, 1024);
    auto b = makeBlock<double> (2, 256, 1024);
    process (stopped, a);
    process (running, b);

    // Frame 0 reads position 0 and frame 1 position 1, both whole samples of the recorded block.
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (a.getSample (channel, 0), b.getSample (channel, 0));
        EXPECT_EQ (a.getSample (channel, 1), b.getSample (channel, 1));
        // By frame 100 the slowed read position has fallen behind, so the outputs differ.
        EXPECT_NE (a.getSample (channel, 100), b.getSample (channel, 100));
    }

    // The capture buffers hold the engine's output from the stop's first frame, so index 255
    // equals the running processor's frame 255.
    EXPECT_EQ (stopped.tapeStop.captureLeft[255], b.getSample (0, 255));
    EXPECT_EQ (stopped.tapeStop.captureRight[255], b.getSample (1, 255));
}

TEST (TapeStopProcessing, SilentAfterTheRampThenFadesBackInOnRelease)
{
    // 1/8 at 120 bpm and 44.1 kHz: 11025 frames of ramp, then one block of fade.
    for (const auto mono : { false, true })
    {
        KesmoAudioProcessor processor;
        const auto layout = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout ({ { layout }, { layout } }));

        const auto channels = mono ? 1 : 2;
        prepare (processor, 44100.0, 256);
        // Made transparent, so the output equals the input whenever no stop is acting. That lets
        // the exact 0.5 checks below hold.
        makeTransparent (processor);
        *processor.stop1_8Param = true;

        // Fifty blocks are 12800 frames. The ramp of 11025 frames ends in block 43, and the
        // one-block fade ends with block 44, so blocks 45 to 49 must be fully silent.
        for (int block = 0; block < 50; ++block)
        {
            auto buffer = constantBlock (channels, 256, 0.5);
            process (processor, buffer);

            for (int channel = 0; channel < channels && block >= 45; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (channel, i), 0.0) << mono << " " << block << " " << i;
        }

        EXPECT_EQ (processor.stopDisplayValue.load(), 0.5);
        EXPECT_EQ (processor.displayHistory.back(), 0.5);
        // After the ramp the playback rate rests at 1e-6 rather than at zero.
        EXPECT_EQ (processor.tapeStop.playbackRate, 1e-6);

        *processor.stop1_8Param = false;
        auto release = constantBlock (channels, 256, 0.5);
        process (processor, release);

        // The gain rises by about 0.2268 per frame, a linear fade of about 4.41 frames at 44.1
        // kHz. The mono expectation uses each factor squared.
        const double factors[] = { 0.2268, 0.4535, 0.6803, 0.9070 };
        for (int i = 0; i < 4; ++i)
        {
            const auto applied = mono ? factors[i] * factors[i] : factors[i];
            for (int channel = 0; channel < channels; ++channel)
            {
                EXPECT_NEAR (release.getSample (channel, i), 0.5 * applied, 1e-4) << mono << " " << i;
            }
        }

        // From frame 4 on, the input passes through exactly.
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 4; i < 256; ++i)
                ASSERT_EQ (release.getSample (channel, i), 0.5) << mono << " " << i;

        // Once released, every part of the stop's state is back at rest.
        EXPECT_FALSE (processor.tapeStop.stopActive);
        EXPECT_EQ (processor.tapeStop.returnFadeGain, 0.0);
        EXPECT_EQ (processor.tapeStop.playbackRate, 1.0);
        EXPECT_EQ (processor.tapeStop.stopGain, 1.0);
        EXPECT_EQ (processor.tapeStop.finalFadeProgress, 0.0);
        EXPECT_EQ (processor.stopFactor.load(), 0.0);
        // On the mono path the engine's display sample is half its one output.
        EXPECT_EQ (processor.displayHistory.back(), kesmo::displayValueOf (mono ? 0.25 : 0.5));
    }
}

TEST (TapeStopProcessing, DisablingFreezesARunningStop)
{
    // Both processors run the same 1/2 stop for ten blocks. Only one is then disabled, and both
    // are compared again once it is re-enabled.
    KesmoAudioProcessor paused, continuous;
    for (auto* processor : { &paused, &continuous })
    {
        prepare (*processor, 48000.0, 256);
        engageEveryStage (*processor);
        *processor->stop1_2Param = true;
    }

    for (int first = 0; first < 2560; first += 256)
    {
        auto a = makeBlock<double> (2, 256, first);
        auto b = makeBlock<double> (2, 256, first);
        process (paused, a);
        process (continuous, b);
    }

    // Taken before disabling, so the stop state can be shown to stay exactly where it was.
    const TapeStopSnapshot before (paused);
    *paused.enableParam = false;
    *paused.stop1_2Param = false;

    // While disabled, blocks starting at other frames pass through channel 0 unchanged. Turning
    // the stop switch off at the same time does not release the stop either.
    for (int block = 0; block < 3; ++block)
    {
        auto a = makeBlock<double> (2, 256, 50000 + block * 256);
        const auto input = makeBlock<double> (2, 256, 50000 + block * 256);
        process (paused, a);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (a.getSample (0, i), input.getSample (0, i));
    }

    EXPECT_TRUE (TapeStopSnapshot (paused) == before);

    *paused.enableParam = true;
    *paused.stop1_2Param = true;

    // After re-enabling, the paused processor matches the continuous one sample for sample, as if
    // the disabled blocks had never been processed.
    for (int first = 2560; first < 5120; first += 256)
    {
        auto a = makeBlock<double> (2, 256, first);
        auto b = makeBlock<double> (2, 256, first);
        process (paused, a);
        process (continuous, b);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << first << " " << i;
    }
}

// A half note at 30 bpm lasts 4 s: 384000 frames at 96 kHz and 176400 at 44.1 kHz.
TEST (TapeStopProcessing, SampleRateFallingMidStopKeepsTheStopInsideItsBuffers)
{
    // 1/2 stop at 30 bpm: longer than the capture buffers at either rate.
    KesmoAudioProcessor processor;
    TestPlayHead playHead;
    playHead.bpm = 30.0;
    processor.setPlayHead (&playHead);
    prepare (processor, 96000.0, 512);
    *processor.stop1_2Param = true;

    for (int first = 0; first < 300000; first += 512)
    {
        auto block = makeBlock<double> (2, 512, first, 96000.0);
        process (processor, block);
    }

    // Both positions are past 176400, so without adjustment they would lie outside the buffers
    // once they are sized for 44.1 kHz.
    ASSERT_GT (processor.tapeStop.captureWriteIndex, 176400);
    ASSERT_GT (processor.tapeStop.captureReadPosition, 176400.0);

    // Preparing again at the lower rate while the stop is active leaves the stop running.
    prepare (processor, 44100.0, 512);

    for (int first = 0; first < 200000; first += 512)
    {
        auto block = makeBlock<double> (2, 512, first, 44100.0);
        process (processor, block);

        // Four seconds at 44.1 kHz, checked after every block together with both positions and a
        // finite output.
        ASSERT_EQ (processor.tapeStop.bufferLength, 176400);
        ASSERT_LT (processor.tapeStop.captureWriteIndex, 176400);
        ASSERT_LT (processor.tapeStop.captureReadPosition, 176400.0);
        ASSERT_TRUE (std::isfinite (block.getSample (0, 0)) && std::isfinite (block.getSample (1, 511)));
    }

    // The stop still reaches the 1e-6 floor at the new rate.
    EXPECT_EQ (processor.tapeStop.playbackRate, 1e-6);
}
