#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

/** The plug-in module formats the host tests load. */
enum class ModuleFormat
{
    vst3,
    vst2
};

/** A readable name for test output. */
std::string toString (ModuleFormat format);

/** The built module of this format, or an empty string when it was not built. */
juce::String modulePath (ModuleFormat format);

/** Loads the built module through JUCE's hosting and prepares it; fails the test when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> loadKesmo (ModuleFormat format, double sampleRate = 48000.0, int blockSize = 512);
