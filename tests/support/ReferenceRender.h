#pragma once

#include "../reference/ReferenceModel.h"
#include "StressScenario.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

/**
    Renders a host's session through a Kesmo processor (in-process or a hosted
    module) and through the independent reference model side by side, and
    compares every output sample's bits. The session addresses the parameters
    by host index only, so it drives both kinds of processor alike.
*/
namespace refrender
{
/** How the host treats the processor before a segment. */
enum class Activation
{
    none,
    /** prepareToPlay again without releaseResources in between. */
    prepareAgain,
    /** releaseResources, then prepareToPlay. */
    releaseAndPrepare
};

/** Parameter changes, then this many blocks of audio. */
struct Segment
{
    const char* name;
    std::vector<std::pair<int, float>> changes;
    int blocks;
    Activation activation = Activation::none;
    /** The rate and block size of the activation; 0 keeps the previous ones. */
    double sampleRate = 0;
    int blockSize = 0;
};

/** A whole session: how it starts and what follows. */
struct Session
{
    const char* name;
    double sampleRate;
    int blockSize;
    int channels;
    double tempo;
    std::vector<Segment> segments;
};

/** What a host can do to the processor besides processing: prepare it and release it. */
struct HostActions
{
    std::function<void (double sampleRate, int blockSize)> prepare;
    std::function<void()> release;
};

/** The level parameters' host indices: their values snap to steps of 0.001. */
inline bool isLevel (int index) { return index == stress::distortion || index == stress::filter || index == stress::delay; }

/** The value the processor reads after a host sends this normalised value, as JUCE's parameters store it. */
inline float valueAfterHostWrite (int index, float normalised)
{
    if (! isLevel (index))
        return normalised >= 0.5f ? 1.0f : 0.0f;

    juce::AudioParameterFloat level (juce::ParameterID { "level", 1 }, "level", juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f), 0.0f);
    static_cast<juce::AudioProcessorParameter&> (level).setValue (normalised);
    return level.get();
}

/** Two detuned tones with a little noise near full scale, different on each channel, the same on every run. */
class Signal
{
public:
    /** Fills the next block. */
    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++frame)
        {
            noise = noise * 1664525u + 1013904223u;
            const auto n = static_cast<double> (noise >> 8) / 16777216.0 - 0.5;
            const auto t = static_cast<double> (frame);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                const auto value = 0.55 * std::sin (t * (0.021 + 0.004 * ch)) + 0.3 * std::sin (t * 0.37) + 0.25 * n;
                buffer.setSample (ch, i, static_cast<Sample> (value));
            }
        }
    }

private:
    int64_t frame = 0;
    uint32_t noise = 0x1234567u;
};

/** The first sample whose bits differ, if any, and how much was compared. */
struct Comparison
{
    int64_t framesCompared = 0;
    bool matched = true;
    std::string where;
    /** Largest magnitude of the output after the first activation, so that silence cannot pass for a match. */
    double peakAfterActivation = 0;

    /** Reports the mismatch in words. */
    std::string describe() const { return matched ? "matched" : where; }
};

/**
    Plays the session through processor and the reference model with the same
    input and compares each block. The processor has had its play head set to
    the session's tempo, its bus layout to the session's channels and its
    processing precision to Sample; it is prepared here. afterBlock, when
    given, sees the model after every block.
*/
template <typename Sample>
Comparison render (juce::AudioProcessor& processor,
                   const HostActions& host,
                   const Session& session,
                   const std::function<void (const reference::Processor&)>& afterBlock = {})
{
    Comparison result;
    reference::Processor model;
    Signal signal;
    juce::MidiBuffer midi;

    auto sampleRate = session.sampleRate;
    auto blockSize = session.blockSize;
    host.prepare (sampleRate, blockSize);
    model.prepareToPlay (sampleRate, blockSize);
    bool activatedAgain = false;

    for (const auto& segment : session.segments)
    {
        if (segment.activation != Activation::none)
        {
            sampleRate = segment.sampleRate > 0 ? segment.sampleRate : sampleRate;
            blockSize = segment.blockSize > 0 ? segment.blockSize : blockSize;

            if (segment.activation == Activation::releaseAndPrepare)
                host.release();

            host.prepare (sampleRate, blockSize);
            model.prepareToPlay (sampleRate, blockSize);
            activatedAgain = true;
        }

        for (const auto& [index, value] : segment.changes)
        {
            stress::setParameter (processor, index, value);
            model.parameters[static_cast<size_t> (index)] = valueAfterHostWrite (index, value);
        }

        for (int b = 0; b < segment.blocks; ++b)
        {
            juce::AudioBuffer<Sample> actual (session.channels, blockSize);
            signal.fill (actual);
            juce::AudioBuffer<Sample> expected (actual);

            processor.processBlock (actual, midi);
            model.processBlock (expected.getArrayOfWritePointers(), session.channels, blockSize, session.channels, session.channels, session.tempo);

            for (int ch = 0; ch < session.channels; ++ch)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto a = actual.getSample (ch, i);
                    const auto e = expected.getSample (ch, i);

                    if (activatedAgain)
                        result.peakAfterActivation = std::max (result.peakAfterActivation, std::abs (static_cast<double> (a)));

                    if (result.matched && std::memcmp (&a, &e, sizeof (Sample)) != 0)
                    {
                        std::ostringstream text;
                        text.precision (17);
                        text << session.name << ", segment \"" << segment.name << "\", block " << b << ", channel " << ch << ", frame "
                             << i << ": " << a << " instead of " << e;
                        result.matched = false;
                        result.where = text.str();
                    }
                }
            }

            result.framesCompared += blockSize;

            if (afterBlock)
                afterBlock (model);
        }
    }

    return result;
}

/** Overdrive and crush, both filter sides with their links and reversed echoes, around a re-activation at
    the given rate and block size (0 keeps them). */
inline std::vector<Segment> everyStageAround (Activation activation, double sampleRate, int blockSize)
{
    return {
        { "overdrive, low-pass with its link, reversed echoes",
          { { stress::distortion, 0.8f }, { stress::distortionMode, 0.0f }, { stress::filter, 0.25f }, { stress::lpDelayLink, 1.0f }, { stress::delay, 0.6f }, { stress::delayRev, 1.0f }, { stress::delayL2, 1.0f }, { stress::delayL3, 0.0f } },
          24 },
        { "crush, high-pass with its link", { { stress::distortionMode, 1.0f }, { stress::distortion, 0.5f }, { stress::filter, 0.85f }, { stress::lpDelayLink, 0.0f }, { stress::hpDelayLink, 1.0f } }, 16 },
        { "full overdrive and full send after the activation",
          { { stress::distortionMode, 0.0f }, { stress::distortion, 1.0f }, { stress::filter, 0.5f }, { stress::hpDelayLink, 0.0f }, { stress::delay, 1.0f } },
          40,
          activation,
          sampleRate,
          blockSize },
        { "crush into the low-pass side", { { stress::distortionMode, 1.0f }, { stress::distortion, 0.7f }, { stress::filter, 0.1f }, { stress::lpDelayLink, 1.0f } }, 16 },
        { "high-pass side, forward echoes halved", { { stress::filter, 0.9f }, { stress::hpDelayLink, 1.0f }, { stress::delayRev, 0.0f }, { stress::delayHalf, 1.0f } }, 16 },
    };
}

/** A quarter-note tape stop that a re-activation interrupts in its ramp, turned into a half-note stop that
    runs out, then released. */
inline std::vector<Segment> tapeStopAround (Activation activation, double sampleRate, int blockSize)
{
    return {
        { "every stage engaged",
          { { stress::distortion, 0.6f }, { stress::filter, 0.3f }, { stress::delay, 0.7f }, { stress::delayRev, 1.0f }, { stress::delayR4, 0.0f }, { stress::delayR3, 1.0f } },
          12 },
        { "quarter-note stop starts", { { stress::stop1_4, 1.0f } }, 10 },
        { "activation in the ramp", {}, 10, activation, sampleRate, blockSize },
        { "half-note stop runs out", { { stress::stop1_2, 1.0f } }, 40 },
        { "released", { { stress::stop1_4, 0.0f }, { stress::stop1_2, 0.0f } }, 10 },
    };
}
} // namespace refrender
