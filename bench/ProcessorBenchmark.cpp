#include "BenchSupport.h"
#include "processor/KesmoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

// The whole block as a host pays for it: KesmoAudioProcessor::processBlock called through juce::AudioProcessor,
// with the float entry's conversions, the parameter reads, the display values and the tape stop, at the engine
// benchmark's rate, block size and input. BM_ProcessBlock<float>/fullChain against BM_FullChain/crush:0/highPass:0
// is what a block pays outside the engine.

namespace
{
using namespace kesmobench;

enum class Setting
{
    /** Every stage engaged, as in BM_FullChain/crush:0/highPass:0. */
    fullChain,
    /** The parameters as a new instance has them. */
    defaults,
    /** The full chain under a 1/2-note tape stop, timed during its ramp. */
    tapeStop
};

/** A 1/2-note stop lasts 48000 frames at 120 bpm; released after this many blocks, it never reaches silence. */
constexpr int blocksPerStop = 80;

UpdateCheckSettings offlineUpdateCheck()
{
    // A closed port on this machine: the check fails at once and nothing leaves it.
    UpdateCheckSettings settings;
    settings.baseAddress = "http://127.0.0.1:9/kesmo_update.php?v=";
    return settings;
}

template <typename Sample>
juce::AudioBuffer<Sample> loudBuffer()
{
    juce::AudioBuffer<Sample> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, static_cast<Sample> (loudBlock().left[static_cast<size_t> (i)]));
        buffer.setSample (1, i, static_cast<Sample> (loudBlock().right[static_cast<size_t> (i)]));
    }
    return buffer;
}

template <typename Sample>
void BM_ProcessBlock (benchmark::State& state, Setting setting)
{
    KesmoAudioProcessor processor (offlineUpdateCheck());
    KesmoAudioProcessor::joinThread (processor.updateCheckThread);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    if (setting != Setting::defaults)
    {
        *processor.distortionParam = static_cast<float> (engaged.distortion);
        *processor.filterParam = static_cast<float> (engaged.filter);
        *processor.delayParam = static_cast<float> (engaged.delay);
        *processor.delayRevParam = true;
    }

    // Through the base class, as a format wrapper calls it.
    juce::AudioProcessor& host = processor;
    const auto input = loudBuffer<Sample>();
    auto buffer = input;
    juce::MidiBuffer midi;

    const auto runBlock = [&]
    {
        buffer.makeCopyOf (input, true);
        host.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    };

    // Settles the knob and the send and fills the delay lines, as the engine benchmark does.
    for (int b = 0; b < 200; ++b)
        runBlock();

    *processor.stop1_2Param = setting == Setting::tapeStop;
    int blocksIntoStop = 0;

    for (auto _ : state)
    {
        if (setting == Setting::tapeStop && ++blocksIntoStop == blocksPerStop)
        {
            state.PauseTiming();
            *processor.stop1_2Param = false;
            runBlock();
            *processor.stop1_2Param = true;
            blocksIntoStop = 0;
            state.ResumeTiming();
        }

        runBlock();
    }

    reportFrames (state, blockSize);
}

// Registered by hand: this version of Google Benchmark's BENCHMARK_CAPTURE takes no template.
const auto registered = []
{
    const std::pair<const char*, Setting> settings[] = {
        { "fullChain", Setting::fullChain },
        { "defaults", Setting::defaults },
        { "tapeStop", Setting::tapeStop },
    };

    for (const auto& [name, setting] : settings)
    {
        const auto which = setting;
        benchmark::RegisterBenchmark ((std::string ("BM_ProcessBlock<float>/") + name).c_str(), [which] (benchmark::State& state)
                                      { BM_ProcessBlock<float> (state, which); });
        benchmark::RegisterBenchmark ((std::string ("BM_ProcessBlock<double>/") + name).c_str(), [which] (benchmark::State& state)
                                      { BM_ProcessBlock<double> (state, which); });
    }

    return true;
}();
} // namespace
