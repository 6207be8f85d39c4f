/*
 * Maps signal values to the display scale and refills the whole history with relaxed stores.
 */
#include "dsp/DisplayValues.h"

#include <cmath>

namespace kesmo
{

double displayValueOf (double x) noexcept
{
    // Outside ±1 only the sign is kept: -3 gives -1, which displays as 0.
    const auto v = std::abs (x) <= 1.0 ? x : std::abs (x) / x;

    if (v == 0.0)
        return 0.5;

    const auto sign = std::trunc (std::abs (v) / v);
    return 0.5 + 0.5 * sign * std::pow (std::abs (v), 0.5);
}

void DisplayHistory::fill (double signal) noexcept
{
    for (auto& value : signals)
        value.store (signal, std::memory_order_relaxed);
}

} // namespace kesmo
