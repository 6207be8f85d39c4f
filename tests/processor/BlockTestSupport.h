#pragma once

#include "processor/KesmoAudioProcessor.h"

#include <cmath>

namespace blocktest
{

/** What a host does before the first block: announce the rate and block size, then prepare. */
inline void prepare (KesmoAudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** Distortion, filter and delay off: below the limiter's threshold the engine passes its input unchanged. */
inline void makeTransparent (KesmoAudioProcessor& processor)
{
    *processor.distortionEnableParam = false;
    *processor.filterEnableParam = false;
    *processor.delayEnableParam = false;
}

/** Every stage at work: crushed, filtered, with a reversed delay at a strong send. */
inline void engageEveryStage (KesmoAudioProcessor& processor)
{
    *processor.distortionModeParam = true;
    *processor.distortionParam = 0.7f;
    *processor.filterParam = 0.3f;
    *processor.delayParam = 0.8f;
    *processor.delayRevParam = true;
    *processor.delayL3Param = false;
    *processor.delayL2Param = true;
}

/** A play head that reports a position with the given tempo, or a position without one. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<double> bpm;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

/** A block of two detuned tones at about -6 dBFS, continuing from frame first. */
template <typename Sample>
juce::AudioBuffer<Sample> makeBlock (int channels, int numSamples, int first, double sampleRate = 48000.0)
{
    juce::AudioBuffer<Sample> block (channels, numSamples);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (first + i) / sampleRate;
            const auto value = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel) * t)
                               + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3150.0 * t);
            block.setSample (channel, i, static_cast<Sample> (value));
        }

    return block;
}

/** Runs one double-precision block through the processor. */
inline void process (KesmoAudioProcessor& processor, juce::AudioBuffer<double>& block)
{
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

} // namespace blocktest
