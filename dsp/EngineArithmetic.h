#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Marks a test that is nearly always true, so that the compiler keeps it a branch instead of making the
// value wait for it.
#if defined(__GNUC__) || defined(__clang__)
#define KESMO_LIKELY(condition) __builtin_expect ((condition) ? 1 : 0, 1)
#else
#define KESMO_LIKELY(condition) (condition)
#endif

namespace kesmo
{

/** A value that is not a normal double (zero, subnormal, infinite or NaN) becomes 0.

    Written as a branch that is nearly always predicted right, so that the value itself does not wait for the
    test on the long chains of the equaliser, the high-pass and the limiter.
*/
inline double flush (double x) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto exponent = (bits >> 52) & 0x7ffu;

    // Normal numbers have a biased exponent from 1 to 0x7fe.
    if (KESMO_LIKELY (exponent - 1u < 0x7feu))
        return x;
    return 0.0;
}

/** 1 for zero and positive values, -1 for negative ones; infinities keep their sign. */
inline int signOf (double x) noexcept
{
    return x < 0.0 ? -1 : 1;
}

/** Truncates toward zero into the 32-bit range: out-of-range values saturate, NaN gives 0. */
inline int32_t saturatingTrunc (double x) noexcept
{
    if (x != x)
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t> (x);
}

/** The smoothing coefficient of a time constant in milliseconds: exp(-1000 / (t x sample rate)). */
inline double smoothingCoefficient (double timeMs, double sampleRate) noexcept
{
    return std::exp (-1000.0 / (timeMs * sampleRate));
}

} // namespace kesmo
