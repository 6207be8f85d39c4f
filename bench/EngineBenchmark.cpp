#include "BenchSupport.h"
#include "dsp/EffectEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Cost of the engine at 48000 Hz stereo in blocks of 512 frames, every stage engaged: per stereo frame and as
// a multiple of real time. The names of BM_FullChain and the other engine benchmarks are compared across
// versions: keep them.

namespace
{
using namespace kesmobench;

/** Every stage engaged: distortion 0.7, the filter on one side, the delay at full send with reverse on. */
struct Chain
{
    bool crush = false;
    double filterLevel = engaged.filter;

    /** One block; counts the frames in which the limiter holds a gain reduction when asked to. */
    void block (kesmo::EffectEngine& engine, double* left, double* right, int* limitedFrames = nullptr) const
    {
        engine.beginBlock (sampleRate, false);
        for (int i = 0; i < blockSize; ++i)
        {
            if (i == blockSize - 1)
                engine.markLastSampleOfBlock();
            engine.processSample (left[i], right[i], left + i, right + i, sampleRate, true, crush, engaged.distortion, true, filterLevel, false, false, true, engaged.delay, 3.0, 4.0, true, 120.0, blockSize, false);
            if (limitedFrames != nullptr && engine.limiter[0].smoothed > 0.0)
                ++*limitedFrames;
        }
    }
};

/** Settles the knob and the send and fills the delay lines, so that only the steady state is timed. */
void settle (kesmo::EffectEngine& engine, const Chain& chain)
{
    engine.prepare (sampleRate);
    for (int b = 0; b < 200; ++b)
    {
        auto block = loudBlock();
        chain.block (engine, block.left.data(), block.right.data());
    }
}

void BM_FullChain (benchmark::State& state)
{
    Chain chain;
    chain.crush = state.range (0) != 0;
    chain.filterLevel = state.range (1) != 0 ? 0.8 : 0.2;

    kesmo::EffectEngine engine;
    settle (engine, chain);

    for (auto _ : state)
    {
        auto block = loudBlock();
        chain.block (engine, block.left.data(), block.right.data());
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);

    int limitedFrames = 0;
    for (int b = 0; b < 100; ++b)
    {
        auto block = loudBlock();
        chain.block (engine, block.left.data(), block.right.data(), &limitedFrames);
    }
    state.counters["limiting_share"] = limitedFrames / (100.0 * blockSize);
}
BENCHMARK (BM_FullChain)->ArgNames ({ "crush", "highPass" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });

/** Settings the compiler cannot see through: what a block driver that reads its parameters passes. */
struct OpaqueSettings
{
    bool on = true, off = false;
    double distortion = engaged.distortion, filter = engaged.filter, delay = engaged.delay;
    double noteL = 3.0, noteR = 4.0, rate = sampleRate, bpm = 120.0;
    int frames = blockSize;

    OpaqueSettings()
    {
        benchmark::DoNotOptimize (this);
        benchmark::ClobberMemory();
    }
};

/** BM_FullChain/crush:0/highPass:0 with every argument read from memory for every frame instead of given as
    a constant, so that the compiler cannot specialise processSample for the benchmark's settings. */
void BM_FullChainOpaqueArguments (benchmark::State& state)
{
    Chain chain;
    kesmo::EffectEngine engine;
    settle (engine, chain);
    const OpaqueSettings s;
    const volatile OpaqueSettings* settings = &s;

    for (auto _ : state)
    {
        auto block = loudBlock();
        auto* left = block.left.data();
        auto* right = block.right.data();
        engine.beginBlock (settings->rate, settings->off);
        for (int i = 0; i < blockSize; ++i)
        {
            if (i == blockSize - 1)
                engine.markLastSampleOfBlock();
            engine.processSample (left[i], right[i], left + i, right + i, settings->rate, settings->on, settings->off, settings->distortion, settings->on, settings->filter, settings->off, settings->off, settings->on, settings->delay, settings->noteL, settings->noteR, settings->on, settings->bpm, settings->frames, settings->off);
        }
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_FullChainOpaqueArguments);

/** The whole chain while the filter knob is swept to and fro across its travel, so that it never settles. */
void BM_FullChainSweptFilter (benchmark::State& state)
{
    Chain chain;
    kesmo::EffectEngine engine;
    settle (engine, chain);
    int blockIndex = 0;

    for (auto _ : state)
    {
        // A triangle over about two seconds.
        const auto phase = (blockIndex++ % 188) / 94.0;
        chain.filterLevel = phase < 1.0 ? phase : 2.0 - phase;

        auto block = loudBlock();
        chain.block (engine, block.left.data(), block.right.data());
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_FullChainSweptFilter);

void BM_Distortion (benchmark::State& state)
{
    const bool crush = state.range (0) != 0;
    kesmo::EffectEngine engine;
    engine.prepare (sampleRate);
    engine.beginBlock (sampleRate, false);
    const auto& in = loudBlock();
    bool first = true;

    for (auto _ : state)
    {
        for (size_t i = 0; i < blockSize; ++i)
        {
            double l = 0, r = 0;
            if (crush)
                engine.crushSamples (in.left[i], in.right[i], 0.7, sampleRate, first, l, r);
            else
                engine.overdrive (in.left[i], in.right[i], 0.7, l, r);
            first = false;
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_Distortion)->ArgName ("crush")->Arg (0)->Arg (1);

void BM_OneKnobFilter (benchmark::State& state)
{
    const double level = state.range (0) != 0 ? 0.8 : 0.2;
    kesmo::EffectEngine engine;
    engine.prepare (sampleRate);
    engine.filterPosition = level;
    const auto& in = loudBlock();
    bool first = true;

    for (auto _ : state)
    {
        for (size_t i = 0; i < blockSize; ++i)
        {
            double l = in.left[i], r = in.right[i];
            benchmark::DoNotOptimize (engine.oneKnobFilter (l, r, sampleRate, first, true, level, false, false, 1.0));
            first = false;
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_OneKnobFilter)->ArgName ("highPass")->Arg (0)->Arg (1);

void BM_TempoDelay (benchmark::State& state)
{
    kesmo::EffectEngine engine;
    engine.prepare (sampleRate);
    const auto& in = loudBlock();
    bool first = true;

    for (auto _ : state)
    {
        engine.beginBlock (sampleRate, false);
        for (size_t i = 0; i < blockSize; ++i)
        {
            if (i == blockSize - 1)
                engine.markLastSampleOfBlock();
            double l = in.left[i], r = in.right[i];
            engine.tempoDelay (l, r, 1.0, sampleRate, first, true, 3.0, 4.0, true, 120.0, blockSize);
            first = false;
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_TempoDelay);

void BM_OutputLimiter (benchmark::State& state)
{
    kesmo::EffectEngine engine;
    engine.prepare (sampleRate);
    const auto& in = loudBlock();

    for (auto _ : state)
    {
        for (size_t i = 0; i < blockSize; ++i)
        {
            double l = 0, r = 0;
            engine.processLimiter (in.left[i], in.right[i], &l, &r, sampleRate, false);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_OutputLimiter);

/** The per-frame calls the arithmetic asks for once nothing is cached: the filter mapping's pow (three on
    the high-pass side), the crush pow, a log10 and an exp per limiter channel. */
void BM_TranscendentalFloor (benchmark::State& state)
{
    std::vector<double> x (blockSize);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3 + 0.6 * static_cast<double> (i) / blockSize;

    for (auto _ : state)
    {
        for (const auto v : x)
        {
            benchmark::DoNotOptimize (std::pow (std::pow (v, 0.2) * 0.8, 0.2));
            benchmark::DoNotOptimize (std::pow (v, 4.0));
            benchmark::DoNotOptimize (std::pow (v, 0.1));
            benchmark::DoNotOptimize (std::log10 (v));
            benchmark::DoNotOptimize (std::log10 (v * 0.9));
            benchmark::DoNotOptimize (std::exp (-v));
            benchmark::DoNotOptimize (std::exp (-v * 0.9));
        }
    }

    reportFrames (state, blockSize);
}
BENCHMARK (BM_TranscendentalFloor);

/** One call of each routine, per frame of input values. */
void BM_Pow (benchmark::State& state)
{
    std::vector<double> x (blockSize);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3 + 0.6 * static_cast<double> (i) / blockSize;
    for (auto _ : state)
        for (const auto v : x)
            benchmark::DoNotOptimize (std::pow (v, 0.2));
    reportFrames (state, blockSize);
}
BENCHMARK (BM_Pow);

void BM_Log10 (benchmark::State& state)
{
    std::vector<double> x (blockSize);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3 + 0.6 * static_cast<double> (i) / blockSize;
    for (auto _ : state)
        for (const auto v : x)
            benchmark::DoNotOptimize (std::log10 (v));
    reportFrames (state, blockSize);
}
BENCHMARK (BM_Log10);

void BM_Exp (benchmark::State& state)
{
    std::vector<double> x (blockSize);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -0.3 - 0.6 * static_cast<double> (i) / blockSize;
    for (auto _ : state)
        for (const auto v : x)
            benchmark::DoNotOptimize (std::exp (v));
    reportFrames (state, blockSize);
}
BENCHMARK (BM_Exp);
} // namespace
