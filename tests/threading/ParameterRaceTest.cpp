/*
 * Runs the processor on a background audio thread for two seconds while the test thread sets
 * random parameters, swaps saved state back and forth, changes tempo and reads display values,
 * once with float and once with double samples. Afterwards the audio thread must have processed
 * more than 100 blocks with no non-finite samples, and the summed display reads must be finite.
 */
#include "../support/StressScenario.h"
#include "AudioThread.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 32;
constexpr auto runTime = std::chrono::seconds (2);

enum class Precision
{
    single,
    twice
};

/** What the message thread does meanwhile: automation, state calls and the editor's reads. */
void automateUntil (KesmoAudioProcessor& processor, stress::TempoPlayHead& playHead, std::chrono::steady_clock::time_point end)
{
    juce::Random random (42);
    juce::MemoryBlock chunks[2];
    processor.getStateInformation (chunks[0]);
    double displaySum = 0;

    for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        const auto index = random.nextInt (stress::parameterCount);
        // One draw in eight uses exactly 0.5, so that value keeps recurring among the random ones.
        const auto value = random.nextInt (8) == 0 ? 0.5f : random.nextFloat();
        stress::setParameter (processor, index, value);

        // Every 50th step, starting at step 0, saves the live state and loads the snapshot taken
        // at the previous swap.
        if (step % 50 == 0)
        {
            processor.getStateInformation (chunks[1]);
            processor.setStateInformation (chunks[0].getData(), static_cast<int> (chunks[0].getSize()));
            std::swap (chunks[0], chunks[1]);
        }

        if (step % 200 == 0)
            playHead.setTempo (20.0 + random.nextDouble() * 280.0);

        // The reads are summed so that a NaN or infinity from any one of them makes the final
        // check fail.
        displaySum += processor.getDisplayValue() + processor.displayHistory[199]
                      + processor.stopFactor.load (std::memory_order_relaxed) + processor.stopDisplayValue.load (std::memory_order_relaxed);
    }

    EXPECT_TRUE (std::isfinite (displaySum));
}

template <typename Sample>
void runRace()
{
    KesmoAudioProcessor processor;
    stress::TempoPlayHead playHead (120.0);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    AudioThread<Sample> audio (processor, blockSize);
    automateUntil (processor, playHead, std::chrono::steady_clock::now() + runTime);
    // The audio thread is joined before its counters are checked, so their values are final.
    audio.stopAndJoin();

    EXPECT_GT (audio.blocks, 100);
    EXPECT_EQ (audio.check.nonFinite, 0);
}

class ParameterRace : public ::testing::TestWithParam<Precision>
{
};
} // namespace

TEST_P (ParameterRace, MessageThreadAutomatesWhileAudioThreadProcesses)
{
    if (GetParam() == Precision::single)
        runRace<float>();
    else
        runRace<double>();
}

INSTANTIATE_TEST_SUITE_P (Precisions,
                          ParameterRace,
                          ::testing::Values (Precision::single, Precision::twice),
                          [] (const auto& testInfo)
                          { return testInfo.param == Precision::single ? "Float" : "Double"; });
