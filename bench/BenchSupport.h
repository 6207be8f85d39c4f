#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

/** What the engine, processor and hosted-module benchmarks share, so that their figures compare. */
namespace kesmobench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Every stage engaged: the overdrive at 0.7, the filter's low-pass side at 0.2, the delay at full send
    with reverse on; the notes stay at their defaults (dotted 1/8 left, 1/4 right) at 120 beats per minute. */
struct EngagedSettings
{
    double distortion = 0.7;
    double filter = 0.2;
    double delay = 1.0;
};

constexpr EngagedSettings engaged;

/** A loud stereo block, so that the limiter is always limiting. */
struct LoudBlock
{
    std::array<double, blockSize> left {}, right {};

    LoudBlock()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = static_cast<double> (i);
            left[static_cast<size_t> (i)] = 1.4 * std::sin (t * 0.0131) + 0.2 * std::sin (t * 0.31);
            right[static_cast<size_t> (i)] = 1.3 * std::sin (t * 0.0173 + 0.5) + 0.2 * std::sin (t * 0.27);
        }
    }
};

inline const LoudBlock& loudBlock()
{
    static const LoudBlock block;
    return block;
}

/** per_frame: seconds per stereo frame; x_realtime: seconds of 48 kHz audio per second of processing. */
inline void reportFrames (benchmark::State& state, int64_t framesPerIteration)
{
    const auto frames = static_cast<double> (state.iterations() * framesPerIteration);
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace kesmobench
