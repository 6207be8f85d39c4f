/*
 * Runs a single update check on a background thread. The first startUpdateCheck call spawns a
 * thread that requests the configured address with the build's version string appended. It then
 * stores, in an atomic flag that other threads can read, whether the answer was status 202.
 */
#include "processor/KesmoAudioProcessor.h"

juce::String UpdateCheckSettings::builtInBaseAddress()
{
    return KESMO_UPDATE_CHECK_URL;
}

void KesmoAudioProcessor::startUpdateCheck()
{
    auto alreadyStarted = false;
    // Only the call that flips the flag from false to true goes on, so the thread object is
    // assigned once.
    if (! updateCheckStarted.compare_exchange_strong (alreadyStarted, true))
        return;

    updateCheckThread = std::thread ([this]
                                     { checkForUpdate(); });
}

void KesmoAudioProcessor::checkForUpdate()
{
    const juce::URL address (updateCheckSettings.baseAddress + JucePlugin_VersionString);

    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withProgressCallback (nullptr)
                             .withExtraHeaders ({})
                             .withConnectionTimeoutMs (3000)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (5)
                             .withHttpRequestCmd ({});

    // Only the final status matters: the body is never read.
    const auto stream = address.createInputStream (options);
    newVersionAvailable.store (stream != nullptr && statusCode == 202);
}

void KesmoAudioProcessor::joinThread (std::thread& thread)
{
    if (thread.joinable())
        thread.join();
}
