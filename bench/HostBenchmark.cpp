#include "BenchSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <memory>

// The built plug-in modules loaded through JUCE's own hosting, as a host runs them: every stage engaged as in
// BM_FullChain/crush:0/highPass:0, single-precision blocks. Run in the same process as that engine benchmark,
// so that the two figures come from the same minute of the machine.

namespace
{
using namespace kesmobench;

enum class Format
{
    vst3,
    vst2
};

std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
{
    if (format == Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();
#if JUCE_PLUGINHOST_VST
    return std::make_unique<juce::VSTPluginFormat>();
#else
    return nullptr;
#endif
}

std::unique_ptr<juce::AudioPluginInstance> loadModule (Format format, juce::String& error)
{
    const juce::String path = format == Format::vst3 ? KESMO_VST3_PATH : KESMO_VST2_PATH;
    auto pluginFormat = makeFormat (format);
    if (path.isEmpty() || pluginFormat == nullptr)
    {
        error = "module not built";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat->findAllTypesForFile (types, path);
    if (types.size() != 1)
    {
        error = "no single plug-in in " + path;
        return nullptr;
    }

    return pluginFormat->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

/** Sets a parameter by its host index and reports whether it reads back. */
bool setParameter (juce::AudioPluginInstance& plugin, int index, double value)
{
    auto* parameter = plugin.getParameters()[index];
    if (parameter == nullptr)
        return false;

    parameter->setValue (static_cast<float> (value));
    return std::abs (parameter->getValue() - static_cast<float> (value)) < 1e-3f;
}

void BM_HostedFullChain (benchmark::State& state, Format format)
{
    juce::String error;
    auto plugin = loadModule (format, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    plugin->prepareToPlay (sampleRate, blockSize);

    // Host indices: Distortion Level, Filter Level, Delay Level, Delay REV.
    if (! (setParameter (*plugin, 5, engaged.distortion) && setParameter (*plugin, 8, engaged.filter)
           && setParameter (*plugin, 12, engaged.delay) && setParameter (*plugin, 16, 1.0)))
    {
        state.SkipWithError ("the module did not take the parameters");
        return;
    }

    juce::AudioBuffer<float> input (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        input.setSample (0, i, static_cast<float> (loudBlock().left[static_cast<size_t> (i)]));
        input.setSample (1, i, static_cast<float> (loudBlock().right[static_cast<size_t> (i)]));
    }

    auto buffer = input;
    juce::MidiBuffer midi;
    const auto runBlock = [&]
    {
        buffer.makeCopyOf (input, true);
        plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    };

    for (int b = 0; b < 200; ++b)
        runBlock();

    for (auto _ : state)
        runBlock();

    reportFrames (state, blockSize);
    plugin->releaseResources();
}

BENCHMARK_CAPTURE (BM_HostedFullChain, vst3, Format::vst3);
#if JUCE_PLUGINHOST_VST
BENCHMARK_CAPTURE (BM_HostedFullChain, vst2, Format::vst2);
#endif
} // namespace
