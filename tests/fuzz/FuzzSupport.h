#pragma once

#include "processor/KesmoAudioProcessor.h"
#include "processor/UpdateCheck.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz
{
/** Brings up JUCE's message manager once for the fuzzer's process. */
void initialiseJuce();

/**
    An update check that a closed loopback port refuses at once. The fuzzers'
    processors live until the process exits, after the TLS library has been torn
    down, so their check must be over, and must not touch TLS, long before that.
*/
UpdateCheckSettings offlineUpdateCheck();

/** A processor for a fuzzer, its update check already ended. */
struct OfflineProcessor
{
    OfflineProcessor() { KesmoAudioProcessor::joinThread (processor.updateCheckThread); }

    KesmoAudioProcessor processor { offlineUpdateCheck() };
};

/** Reports a broken rule and stops the run, so that libFuzzer keeps the input. */
[[noreturn]] inline void fail (const char* rule)
{
    std::fprintf (stderr, "broken rule: %s\n", rule);
    std::abort();
}

/** Fails unless the condition holds. */
inline void require (bool condition, const char* rule)
{
    if (! condition)
        fail (rule);
}
} // namespace fuzz
