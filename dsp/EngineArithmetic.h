#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kesmo
{

/** A value that is not a normal double (zero, subnormal, infinite or NaN) becomes 0. */
inline double flush (double x) noexcept
{
    const auto magnitude = std::abs (x);
    return (magnitude >= DBL_MIN && magnitude <= DBL_MAX) ? x : 0.0;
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
