#pragma once

#include "processor/KesmoAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz
{
/** Brings up JUCE's message manager once for the fuzzer's process. */
void initialiseJuce();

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
