#pragma once

#include "../support/StressScenario.h"
#include "processor/KesmoAudioProcessor.h"

#include <atomic>
#include <thread>

/** A host's audio thread: processes loud blocks of a fixed size until told to stop. */
template <typename Sample>
class AudioThread
{
public:
    /** Starts processing at once. */
    AudioThread (KesmoAudioProcessor& p, int samplesPerBlock)
        : processor (p)
        , blockSize (samplesPerBlock)
        , thread ([this]
                  { run(); })
    {
    }

    ~AudioThread() { stopAndJoin(); }

    /** Ends the processing loop and waits for it. */
    void stopAndJoin()
    {
        keepGoing.store (false);
        if (thread.joinable())
            thread.join();
    }

    /** Blocks processed; read after stopAndJoin. */
    int blocks = 0;
    /** What came out; read after stopAndJoin. */
    stress::OutputCheck check;

private:
    void run()
    {
        juce::AudioBuffer<Sample> buffer (2, blockSize);
        juce::MidiBuffer midi;
        stress::NoiseSource noise;

        while (keepGoing.load())
        {
            noise.fill (buffer, stress::Input::loud);
            processor.processBlock (buffer, midi);
            check.inspect (buffer);
            ++blocks;
        }
    }

    KesmoAudioProcessor& processor;
    const int blockSize;
    std::atomic<bool> keepGoing{ true };
    std::thread thread;
};
