#include "../support/StressScenario.h"
#include "../support/ThreadCount.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace
{
/** Builds a processor, prepares it and runs it through a block with a tape stop. */
std::unique_ptr<KesmoAudioProcessor> startOne()
{
    auto processor = std::make_unique<KesmoAudioProcessor>();
    processor->setRateAndBufferSizeDetails (44100.0, 64);
    processor->prepareToPlay (44100.0, 64);
    stress::setParameter (*processor, stress::stop1_8, 1.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    stress::NoiseSource().fill (buffer, stress::Input::loud);
    processor->processBlock (buffer, midi);
    return processor;
}
} // namespace

// Each instance starts an update check on its own thread and joins it when it
// goes. Here the service's name does not resolve, so a check ends within about
// 0.1 s (JUCE's request loop sleeps that long once while the name is looked
// up); a hang or a leaked thread shows up as a timeout or a growing count.
// The leak check of the AddressSanitizer build covers the memory side.
TEST (Lifecycle, TwoHundredProcessorsComeAndGoWithoutLeavingThreads)
{
    startOne().reset();
    const auto threadsBefore = settledThreadCount (countThreads());

    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds (90);
    for (int i = 0; i < 200; ++i)
    {
        startOne().reset();
        ASSERT_LT (std::chrono::steady_clock::now() - start, limit) << "after " << i + 1 << " instances";
    }

    EXPECT_EQ (settledThreadCount (threadsBefore), threadsBefore);
}
