#pragma once

#include <juce_core/juce_core.h>

/** Where a processor's update check sends its one request. */
struct UpdateCheckSettings
{
    /** The service address this build was configured with. */
    static juce::String builtInBaseAddress();

    /** Scheme, server, path and the query key with its equals sign; the version string is appended. */
    juce::String baseAddress = builtInBaseAddress();
};
