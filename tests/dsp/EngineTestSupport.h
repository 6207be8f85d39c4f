#pragma once

#include "dsp/EffectEngine.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kesmo::test
{

/** Every argument of a frame that is not a sample, as the block driver would pass it. */
struct FrameSettings
{
    double sampleRate = 44100.0;
    bool distortionEnable = false;
    bool distortionMode = false;
    double distortionLevel = 0.0;
    bool filterEnable = false;
    double filterLevel = 0.5;
    bool hpDelayLink = false;
    bool lpDelayLink = false;
    bool delayEnable = false;
    double delayLevel = 0.0;
    double multiplierL = 3.0;
    double multiplierR = 4.0;
    bool reverse = false;
    double bpm = 120.0;
    bool mono = false;
};

/** Runs one frame in place with these settings. */
inline void processFrame (EffectEngine& engine, const FrameSettings& s, double& left, double& right, int numSamples)
{
    engine.processSample (left,
                          s.mono ? left : right,
                          &left,
                          &right,
                          s.sampleRate,
                          s.distortionEnable,
                          s.distortionMode,
                          s.distortionLevel,
                          s.filterEnable,
                          s.filterLevel,
                          s.hpDelayLink,
                          s.lpDelayLink,
                          s.delayEnable,
                          s.delayLevel,
                          s.multiplierL,
                          s.multiplierR,
                          s.reverse,
                          s.bpm,
                          numSamples,
                          s.mono);
}

/** Processes one block in place the way the block driver does: block set-up, then every frame. */
inline void processBlock (EffectEngine& engine, const FrameSettings& s, double* left, double* right, int numSamples)
{
    engine.beginBlock (s.sampleRate, s.mono);
    for (int i = 0; i < numSamples; ++i)
    {
        if (i == numSamples - 1)
            engine.markLastSampleOfBlock();
        processFrame (engine, s, left[i], s.mono ? left[i] : right[i], numSamples);
    }
}

/** A stereo signal held as two channels. */
struct StereoSignal
{
    std::vector<double> left, right;

    explicit StereoSignal (size_t frames, double value = 0.0)
        : left (frames, value)
        , right (frames, value)
    {
    }
    size_t size() const { return left.size(); }
};

/** Processes a whole signal in place in blocks of the given size (the last block may be shorter). */
inline void processSignal (EffectEngine& engine, const FrameSettings& s, StereoSignal& signal, int blockSize)
{
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t> (blockSize))
    {
        const auto n = static_cast<int> (std::min (signal.size() - start, static_cast<size_t> (blockSize)));
        processBlock (engine, s, signal.left.data() + start, signal.right.data() + start, n);
    }
}

} // namespace kesmo::test
