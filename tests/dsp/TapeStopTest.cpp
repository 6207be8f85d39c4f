/*
 * Checks TapeStop, which records each block into capture buffers and plays it back from a read
 * position. That position advances by playbackRate = stopGain^0.95, with stopGain falling by 1 /
 * stopLength each frame. Once the gain passes zero the output fades linearly to exact silence over
 * one block length, and playbackRate rests at 1e-6. checkCapture sizes and clears the buffers for
 * each sample rate, and applyReturnFade ramps the signal back over returnFadeSamples. Every
 * processed frame appends one display value to the history.
 */
#include "dsp/TapeStop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kesmo::TapeStop;

namespace
{
struct Stage
{
    TapeStop stop;
    kesmo::DisplayHistory history;
    std::atomic<double> displayValue { 0.0 };

    Stage (double sampleRate, int32_t length)
    {
        stop.checkCapture (sampleRate, length);
        stop.returnFadeSamples = sampleRate * 0.1 / 1000.0;
    }

    void run (std::vector<double>& left, std::vector<double>& right, double stopFactor, double tempo = 120.0)
    {
        // The stage passes the capture rate as the sample rate, so a test that calls checkCapture
        // sees the new rate on the next run.
        stop.process (tempo,
                      stopFactor,
                      stop.captureSampleRate,
                      static_cast<int> (left.size()),
                      left.data(),
                      right.data(),
                      history,
                      displayValue);
    }

    // The frames from the last to the first display value that process() appended, newest last.
    double historyValue (int fromNewest) const { return history[static_cast<size_t> (kesmo::displayHistorySize - 1 - fromNewest)]; }
};
} // namespace

TEST (TapeStop, StopLengthFromTempoNoteAndRate)
{
    struct Case
    {
        double tempo, stopFactor, sampleRate;
        int32_t maximum, expected;
    };

    // The length is 15 × factor / tempo seconds, capped at the maximum. 120 bpm with factor 2 at
    // 48 kHz gives 0.25 s = 12000 frames, and 140 bpm with factor 2 at 44.1 kHz gives 9450. Tiny
    // tempos, down to 1e-300, give the cap.
    const Case cases[] = {
        { 120.0, 2.0, 48000.0, 192000, 12000 },
        { 120.0, 4.0, 48000.0, 192000, 24000 },
        { 120.0, 8.0, 48000.0, 192000, 48000 },
        { 120.0, 4.0, 44100.0, 176400, 22050 },
        { 140.0, 2.0, 44100.0, 176400, 9450 },
        { 1.0, 2.0, 48000.0, 192000, 192000 },
        { 1e-300, 8.0, 48000.0, 192000, 192000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TapeStop::stopLengthSamples (c.tempo, c.stopFactor, c.sampleRate, c.maximum), c.expected)
            << c.tempo << " bpm, factor " << c.stopFactor << ", " << c.sampleRate << " Hz";
}

TEST (TapeStop, ReadInterpolatedStopsAtTheBufferEnd)
{
    Stage stage (44100.0, 176400);
    auto* buffer = stage.stop.captureLeft.get();
    buffer[0] = 0.8;
    buffer[10] = 1.0;
    buffer[11] = 0.0;
    buffer[176399] = 1.0;

    // Linear interpolation: 10.25 lies a quarter of the way from 1.0 to 0.0. At 176399.5 the right
    // neighbour past the end counts as 0, not as buffer[0] = 0.8, which would have given 0.9.
    EXPECT_EQ (stage.stop.readInterpolated (buffer, 10.25), 0.75);
    EXPECT_EQ (stage.stop.readInterpolated (buffer, 10.0), 1.0);
    EXPECT_EQ (stage.stop.readInterpolated (buffer, 176400 - 0.5), 0.5);
}

TEST (TapeStop, CaptureBuffersAreMadeOncePerSampleRate)
{
    TapeStop stop;
    EXPECT_EQ (stop.captureLeft, nullptr);
    EXPECT_EQ (stop.captureSampleRate, 0.0);

    stop.checkCapture (44100.0, 176400);
    ASSERT_NE (stop.captureLeft, nullptr);
    ASSERT_NE (stop.captureRight, nullptr);
    EXPECT_EQ (stop.bufferLength, 176400);
    // New buffers start zeroed. The same rate keeps the allocation and its contents, while a new
    // rate updates the length and clears them.
    EXPECT_EQ (stop.captureLeft[176399], 0.0);

    stop.captureLeft[5] = 0.25;
    const auto* made = stop.captureLeft.get();
    stop.checkCapture (44100.0, 176400);
    EXPECT_EQ (stop.captureLeft.get(), made);
    EXPECT_EQ (stop.captureLeft[5], 0.25);

    stop.checkCapture (48000.0, 192000);
    EXPECT_EQ (stop.bufferLength, 192000);
    EXPECT_EQ (stop.captureSampleRate, 48000.0);
    EXPECT_EQ (stop.captureLeft[5], 0.0);
}

TEST (TapeStop, FirstFramePlaysTheRecordedBlockThenTheRampSlowsTheReadOut)
{
    // A signal equal to its own frame index shows the read position directly.
    Stage stage (48000.0, 192000);
    const int n = 64;
    std::vector<double> left (n), right (n);
    for (size_t j = 0; j < left.size(); ++j)
        left[j] = right[j] = static_cast<double> (j);

    stage.run (left, right, 2.0);

    // The block is recorded first and then read back from position 0. Frame 0 reads 0 and advances
    // by 1^0.95 = 1; frame 1 reads 1 and advances by (1 − 1/12000)^0.95. Because the input equals
    // the frame index, each output equals the position read.
    EXPECT_EQ (left[0], 0.0);
    EXPECT_EQ (left[1], 1.0);
    EXPECT_NEAR (left[2], 1.0 + std::pow (1.0 - 1.0 / 12000.0, 0.95), 1e-12);
    EXPECT_LT (left.back(), n - 1.0);
    EXPECT_EQ (left, right);
    EXPECT_TRUE (stage.stop.stopActive);
    EXPECT_EQ (stage.stop.captureWriteIndex, n);
    EXPECT_LT (stage.stop.playbackRate, 1.0);
    EXPECT_EQ (stage.displayValue.load(), kesmo::displayValueOf (left.back()));
    EXPECT_EQ (stage.historyValue (0), stage.displayValue.load());
    // The history gained one value per frame; the oldest one in this block comes from the silent
    // first output.
    EXPECT_EQ (stage.historyValue (n - 1), kesmo::displayValueOf (0.0));
}

TEST (TapeStop, RampReadsAboutHalfAStopLengthThenFadesToExactSilenceOverOneBlock)
{
    // 12000 frames of ramp at 120 bpm and 48 kHz; the ramp ends mid-block, the fade runs one block
    // length from there, into the next block.
    Stage stage (48000.0, 192000);
    const int n = 512;
    std::vector<double> input (n), left, right;
    std::vector<double> output;

    for (int block = 0; block < 30; ++block)
    {
        for (int j = 0; j < n; ++j)
            input[static_cast<size_t> (j)] = (block * n + j) * 1e-6 + 0.25;

        left = right = input;
        stage.run (left, right, 2.0);
        output.insert (output.end(), left.begin(), left.end());
    }

    // The first frame whose ramp value fell below zero.
    auto gain = 1.0;
    int rampEnd = 0;
    // The gain is stepped by repeated subtraction, as the gain is stepped in the code, so rampEnd
    // lands on the same frame despite rounding in 1/12000.
    while (gain >= 0.0)
    {
        gain -= 1.0 / 12000.0;
        ++rampEnd;
    }
    --rampEnd;

    const auto lastRampOutput = output[static_cast<size_t> (rampEnd - 1)];
    const auto positionRead = (lastRampOutput - 0.25) / 1e-6;
    // The read advanced by the integral of (1 − s)^0.95 over the ramp, 12000 / 1.95 ≈ 6154 frames.
    EXPECT_NEAR (positionRead, 12000.0 / 1.95, 5.0);

    auto progress = 0.0;
    // The fade scales the last ramp output by 1 − progress, where progress adds 1/n per frame, and
    // gives exact 0 once progress exceeds 1.
    for (int k = 0; k < n + 1; ++k)
    {
        progress += 1.0 / n;
        const auto frame = static_cast<size_t> (rampEnd + k);
        if (progress > 1.0)
        {
            EXPECT_EQ (output[frame], 0.0) << frame;
        }
        else
        {
            EXPECT_NEAR (output[frame], lastRampOutput * (1.0 - progress), 1e-9) << frame;
        }
    }

    for (auto frame = static_cast<size_t> (rampEnd + n); frame < output.size(); ++frame)
        ASSERT_EQ (output[frame], 0.0) << frame;

    EXPECT_EQ (stage.stop.playbackRate, 1e-6);
    // Silence reads as 0.5 in the display values, both live and in the history.
    EXPECT_EQ (stage.displayValue.load(), 0.5);
    EXPECT_EQ (stage.historyValue (0), 0.5);
    EXPECT_EQ (stage.historyValue (199), 0.5);
}

TEST (TapeStop, LongerStopChosenMidRampContinuesWithTheGentlerSlope)
{
    Stage stage (48000.0, 192000);
    const int n = 256;
    std::vector<double> left (n, 0.1), right (n, 0.1);

    for (int block = 0; block < 10; ++block)
    {
        left.assign (n, 0.1);
        right.assign (n, 0.1);
        stage.run (left, right, 2.0);
    }

    // Ten blocks of 256 frames at factor 2 stop the ramp partway. Switching to factor 8 then
    // continues from the current stopGain with a step of 1/48000 rather than restarting.
    auto expectedGain = stage.stop.stopGain;
    const auto writeIndex = stage.stop.captureWriteIndex;
    const auto readPosition = stage.stop.captureReadPosition;
    for (int j = 0; j < n; ++j)
        expectedGain -= 1.0 / 48000.0;

    left.assign (n, 0.1);
    right.assign (n, 0.1);
    stage.run (left, right, 8.0);

    EXPECT_EQ (stage.stop.stopGain, expectedGain);
    EXPECT_EQ (stage.stop.playbackRate, std::pow (expectedGain, 0.95));
    EXPECT_EQ (stage.stop.captureWriteIndex, writeIndex + n);
    EXPECT_GT (stage.stop.captureReadPosition, readPosition);
}

TEST (TapeStop, ReturnFadeRampsOverATenthOfAMillisecond)
{
    for (const auto mono : { false, true })
    {
        Stage stage (44100.0, 176400);
        stage.stop.stopActive = true;
        // The expected factors are multiples of 1 / 4.41 ≈ 0.2268, capped at 1.0. In mono the same
        // sample is passed twice, so it receives the factor squared.
        EXPECT_DOUBLE_EQ (stage.stop.returnFadeSamples, 4.41);

        const double expected[] = { 0.2268, 0.4535, 0.6803, 0.9070, 1.0, 1.0 };
        for (const auto factor : expected)
        {
            auto left = 0.5, right = 0.5;
            stage.stop.applyReturnFade (&left, mono ? &left : &right);

            const auto applied = mono ? factor * factor : factor;
            EXPECT_NEAR (left, 0.5 * applied, 1e-4) << (mono ? "mono " : "stereo ") << factor;
            if (! mono)
            {
                EXPECT_EQ (right, left) << factor;
            }
        }

        EXPECT_FALSE (stage.stop.stopActive);
        EXPECT_EQ (stage.stop.returnFadeGain, 0.0);
    }
}

TEST (TapeStop, MonoChannelIsRecordedTwiceAndFadedTwice)
{
    Stage stage (48000.0, 192000);
    const int n = 512;
    std::vector<double> channel;
    std::vector<double> output;

    for (int block = 0; block < 26; ++block)
    {
        channel.assign (n, 0.5);
        // The same buffer is passed as both channels, so both capture buffers record it and the
        // fade later applies to it twice.
        stage.stop.process (120.0, 2.0, 48000.0, n, channel.data(), channel.data(), stage.history, stage.displayValue);
        output.insert (output.end(), channel.begin(), channel.end());

        if (block == 0)
        {
            EXPECT_EQ (stage.stop.captureLeft[100], 0.5);
            EXPECT_EQ (stage.stop.captureRight[100], 0.5);
            EXPECT_EQ (stage.displayValue.load(), kesmo::displayValueOf (0.5));
        }
    }

    // Find the first faded frame: the fade multiplies the one channel by (1 - progress) twice.
    size_t first = 0;
    // A constant input stays at 0.5 through the whole ramp, since the ramp only slows the read. 26
    // blocks of 512 frames run past the 12000-frame ramp, so a faded frame exists.
    while (output[first] == 0.5)
        ++first;

    EXPECT_NEAR (output[first], 0.5 * (1.0 - 1.0 / n) * (1.0 - 1.0 / n), 1e-12);
    // 255 frames later progress is 256 / 512 = 0.5, applied twice.
    EXPECT_NEAR (output[first + 255], 0.5 * 0.5 * 0.5, 1e-9);
}

TEST (TapeStop, SampleRateChangeMidStopKeepsPositionsInsideTheNewBuffers)
{
    // At 96 kHz a 1/2 stop records past 176400 frames; at 44.1 kHz the buffers hold only 176400.
    Stage stage (96000.0, 384000);
    const int n = 512;
    std::vector<double> left, right;

    for (int block = 0; block < 600; ++block)
    {
        left.assign (n, 0.3);
        right.assign (n, 0.3);
        // At 30 bpm a factor-8 stop lasts 15 × 8 / 30 = 4 s: 384000 frames at 96 kHz and 176400 at
        // 44.1 kHz.
        stage.run (left, right, 8.0, 30.0);
    }
    ASSERT_GT (stage.stop.captureWriteIndex, 176400);
    ASSERT_GT (stage.stop.captureReadPosition, 176400.0);
    ASSERT_LT (stage.stop.playbackRate, 1.0);

    stage.stop.checkCapture (44100.0, 176400);
    // checkCapture at a new rate resets both positions, so a stop in progress continues inside the
    // smaller buffers.
    EXPECT_EQ (stage.stop.captureWriteIndex, 0);
    EXPECT_EQ (stage.stop.captureReadPosition, 0.0);

    for (int block = 0; block < 400; ++block)
    {
        left.assign (n, 0.3);
        right.assign (n, 0.3);
        stage.run (left, right, 8.0, 30.0);

        ASSERT_LT (stage.stop.captureWriteIndex, 176400);
        ASSERT_LT (stage.stop.captureReadPosition, 176400.0);
        ASSERT_TRUE (std::isfinite (left[0]) && std::isfinite (right.back()));
    }
}

TEST (TapeStop, BlockAsLongAsTheBuffersStartsReadingInside)
{
    Stage stage (100.0, 400);
    std::vector<double> left (400, 0.2), right (400, 0.2);
    stage.run (left, right, 2.0);

    // The whole 400-frame buffer is written before it is read, and the first output is still the
    // first input.
    EXPECT_EQ (left[0], 0.2);
    EXPECT_GE (stage.stop.captureReadPosition, 0.0);
}
