/*
 * Maps each module format to a display name and its built path, and loads that module through
 * JUCE's hosting. The loader chooses the hosting format, requires exactly one plug-in in the
 * module, creates an instance, and prepares it at the requested rate and block size. Each failure
 * calls ADD_FAILURE and returns null instead of throwing, so the caller decides whether to stop.
 */
#include "PluginHostFixture.h"

#include <gtest/gtest.h>

std::string toString (ModuleFormat format)
{
    return format == ModuleFormat::vst3 ? "VST3" : "VST2";
}

juce::String modulePath (ModuleFormat format)
{
    return format == ModuleFormat::vst3 ? KESMO_VST3_PATH : KESMO_VST2_PATH;
}

// When JUCE_PLUGINHOST_VST is off, every non-VST3 format gives null, which loadKesmo reports as a
// module that was not built.
static std::unique_ptr<juce::AudioPluginFormat> makeFormat (ModuleFormat format)
{
    if (format == ModuleFormat::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

#if JUCE_PLUGINHOST_VST
    return std::make_unique<juce::VSTPluginFormat>();
#else
    return nullptr;
#endif
}

std::unique_ptr<juce::AudioPluginInstance> loadKesmo (ModuleFormat format, double sampleRate, int blockSize)
{
    const auto path = modulePath (format);
    auto pluginFormat = makeFormat (format);
    if (path.isEmpty() || pluginFormat == nullptr)
    {
        ADD_FAILURE() << toString (format) << " module was not built";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat->findAllTypesForFile (types, path);
    // A module with zero plug-ins or several is a failure, so types[0] below is the only plug-in.
    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << path << ", found " << types.size();
        return nullptr;
    }

    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not load " << path << ": " << error;
        return nullptr;
    }

    // Callers get an instance that is ready to process, so a test that changes layout or precision
    // calls releaseResources first.
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}
