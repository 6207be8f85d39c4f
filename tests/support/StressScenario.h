#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

/**
    A hard workout for a Kesmo instance, usable on the processor itself and on
    a hosted module alike: it addresses the parameters by host index only.
*/
namespace stress
{
/** Host indices of the parameters. */
enum Parameter : int
{
    enable = 0,
    stop1_8 = 1,
    stop1_4 = 2,
    stop1_2 = 3,
    distortionEnable = 4,
    distortion = 5,
    distortionMode = 6,
    filterEnable = 7,
    filter = 8,
    hpDelayLink = 9,
    lpDelayLink = 10,
    delayEnable = 11,
    delay = 12,
    delayHalf = 13,
    delayDouble = 14,
    delayLink = 15,
    delayRev = 16,
    delayL1 = 17,
    delayL2 = 18,
    delayL3 = 19,
    delayL4 = 20,
    delayR1 = 21,
    delayR2 = 22,
    delayR3 = 23,
    delayR4 = 24,
    parameterCount = 25
};

/** Sets one parameter the way a host does, inside a change gesture. */
inline void setParameter (juce::AudioProcessor& processor, int index, float normalisedValue)
{
    auto* parameter = processor.getParameters()[index];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalisedValue);
    parameter->endChangeGesture();
}

/** What the input of a phase holds. */
enum class Input
{
    loud,
    silence
};

/** One step of the workout: parameter changes, then this long of audio. */
struct Phase
{
    const char* name;
    std::vector<std::pair<int, float>> changes;
    double seconds;
    Input input;
    bool endsTapeStop = false;
};

/** A tempo fast enough that a 1/8 stop runs out within 63 ms, so short runs see it end. */
constexpr double workoutTempo = 480.0;

/**
    Every stage at a strong setting: the overdrive and the crush at 1.0, the
    filter at both ends with both delay links, the delay send at 1 in reverse
    with a halved/doubled length change, a 1/8 tape stop that runs out and is
    released, and a silent tail.
*/
inline std::vector<Phase> strongWorkout()
{
    return {
        { "overdrive, low-pass end",
          { { distortion, 1.0f }, { distortionMode, 0.0f }, { filter, 0.0f }, { lpDelayLink, 1.0f }, { delay, 1.0f }, { delayRev, 1.0f } },
          0.04,
          Input::loud },
        { "crush, high-pass end",
          { { distortionMode, 1.0f }, { filter, 1.0f }, { hpDelayLink, 1.0f }, { delayHalf, 1.0f }, { delayDouble, 1.0f } },
          0.04,
          Input::loud },
        { "tape stop running out", { { stop1_8, 1.0f } }, 0.1, Input::loud, true },
        { "tape stop released", { { stop1_8, 0.0f } }, 0.04, Input::loud },
        { "silent tail", {}, 0.04, Input::silence },
    };
}

/** Blocks of this size that a phase of this length takes at this rate: at least one. */
inline int blocksFor (double seconds, double sampleRate, int blockSize)
{
    const auto frames = static_cast<int> (std::ceil (seconds * sampleRate));
    return std::max (1, (frames + blockSize - 1) / blockSize);
}

/** Deterministic loud noise around +6 dBFS peak, different on each channel. */
class NoiseSource
{
public:
    /** Fills every channel of the buffer with the next samples (or silence). */
    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer, Input input)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, input == Input::loud ? static_cast<Sample> (next() * 2.0) : Sample (0));
    }

private:
    double next() noexcept
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (state >> 11) / 4503599627370496.0 - 1.0;
    }

    uint64_t state = 0x9e3779b97f4a7c15ull;
};

/** Counts output samples that are not finite or are subnormal. */
struct OutputCheck
{
    int nonFinite = 0;
    int subnormal = 0;

    /** Inspects every sample of the buffer. */
    template <typename Sample>
    void inspect (const juce::AudioBuffer<Sample>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto s = buffer.getSample (ch, i);
                if (! std::isfinite (s))
                    ++nonFinite;
                else if (std::fpclassify (s) == FP_SUBNORMAL)
                    ++subnormal;
            }
        }
    }
};

/** A play head that reports a fixed, changeable tempo and nothing else. */
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    /** Starts at this tempo. */
    explicit TempoPlayHead (double bpm)
        : tempo (bpm)
    {
    }

    /** Changes the tempo that the next block sees. */
    void setTempo (double bpm) noexcept { tempo.store (bpm, std::memory_order_relaxed); }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo.load (std::memory_order_relaxed));
        info.setIsPlaying (true);
        return info;
    }

private:
    std::atomic<double> tempo;
};
} // namespace stress
