#include "../support/StressScenario.h"
#include "AllocationGuard.h"
#include "processor/KesmoAudioProcessor.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
enum class Precision
{
    single,
    twice
};

/** Allocations and frees counted on the audio thread over some blocks. */
struct HeapTraffic
{
    long allocations = 0;
    long frees = 0;
};

class AllocationFreeAudio : public ::testing::TestWithParam<Precision>
{
protected:
    void SetUp() override { processor.setPlayHead (&playHead); }

    void prepare (double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Processes blocks of this size as the audio thread does, counting its heap traffic. */
    HeapTraffic processCounted (int blockSize, int blocks, stress::Input input = stress::Input::loud)
    {
        return GetParam() == Precision::single ? processCounted<float> (blockSize, blocks, input)
                                               : processCounted<double> (blockSize, blocks, input);
    }

    /** Runs the whole workout (parameter changes uncounted, as they come from the message thread). */
    HeapTraffic workoutCounted (double sampleRate, int blockSize)
    {
        HeapTraffic total;
        for (const auto& phase : stress::strongWorkout())
        {
            for (const auto& [index, value] : phase.changes)
                stress::setParameter (processor, index, value);

            const auto traffic = processCounted (blockSize, stress::blocksFor (phase.seconds, sampleRate, blockSize), phase.input);
            total.allocations += traffic.allocations;
            total.frees += traffic.frees;
        }
        return total;
    }

    KesmoAudioProcessor processor;
    stress::TempoPlayHead playHead{ stress::workoutTempo };

private:
    template <typename Sample>
    HeapTraffic processCounted (int blockSize, int blocks, stress::Input input)
    {
        juce::AudioBuffer<Sample> buffer (2, blockSize);
        juce::MidiBuffer midi;
        HeapTraffic traffic;

        for (int b = 0; b < blocks; ++b)
        {
            noise.fill (buffer, input);
            AllocationCounter counter;
            processor.processBlock (buffer, midi);
            traffic.allocations += counter.allocations();
            traffic.frees += counter.frees();
        }
        return traffic;
    }

    stress::NoiseSource noise;
};

void allocateWhenTold (std::future<void> go)
{
    go.wait();
    std::vector<int> notCounted (100);
}

void expectQuiet (const HeapTraffic& traffic, const char* what)
{
    EXPECT_EQ (traffic.allocations, 0) << what;
    EXPECT_EQ (traffic.frees, 0) << what;
}
} // namespace

// A guard that counted nothing would pass every test below.
TEST (AllocationGuard, CountsTheCallingThreadOnly)
{
    std::promise<void> go;
    std::thread elsewhere (allocateWhenTold, go.get_future());

    AllocationCounter counter;
    {
        juce::AudioBuffer<double> buffer (2, 64);
        auto owned = std::make_unique<std::vector<int>> (100);
    }
    EXPECT_EQ (counter.allocations(), 3);
    EXPECT_EQ (counter.frees(), 3);

    go.set_value();
    elsewhere.join();
    EXPECT_EQ (counter.allocations(), 3);
}

// The first block at a sample rate makes the tape stop's capture buffers;
// after it the audio thread must neither allocate nor free, whatever runs.
TEST_P (AllocationFreeAudio, NothingAfterTheFirstBlockAtARate)
{
    prepare (44100.0, 512);
    processCounted (512, 1);
    expectQuiet (workoutCounted (44100.0, 512), "workout at 44100 Hz");
    expectQuiet (processCounted (7, 20), "blocks smaller than announced");

    prepare (96000.0, 256);
    processCounted (256, 1);
    expectQuiet (workoutCounted (96000.0, 256), "workout at 96000 Hz after a rate change");
}

// A host may send a larger block than it announced; the audio thread may then
// grow what it needs once, but not again for the next block of that size.
TEST_P (AllocationFreeAudio, LargerBlockThanAnnouncedGrowsOnce)
{
    prepare (48000.0, 64);
    processCounted (64, 1);
    processCounted (4096, 1);
    expectQuiet (processCounted (4096, 4), "second larger block");
    expectQuiet (processCounted (64, 4), "announced size again");
}

INSTANTIATE_TEST_SUITE_P (Precisions,
                          AllocationFreeAudio,
                          ::testing::Values (Precision::single, Precision::twice),
                          [] (const auto& testInfo)
                          { return testInfo.param == Precision::single ? "Float" : "Double"; });
