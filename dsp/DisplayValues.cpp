#include "dsp/DisplayValues.h"

#include <cmath>

namespace kesmo
{

double displayValueOf (double x) noexcept
{
    const auto v = std::abs (x) <= 1.0 ? x : std::abs (x) / x;

    if (v == 0.0)
        return 0.5;

    const auto sign = std::trunc (std::abs (v) / v);
    return 0.5 + 0.5 * sign * std::pow (std::abs (v), 0.5);
}

void pushHistory (DisplayHistory& history, double value) noexcept
{
    // Relaxed: the editor only needs each value whole, not in step with its neighbours.
    for (size_t i = 0; i + 1 < history.size(); ++i)
        history[i].store (history[i + 1].load (std::memory_order_relaxed), std::memory_order_relaxed);

    history.back().store (value > 1.0 ? 1.0 : value, std::memory_order_relaxed);
}

} // namespace kesmo
