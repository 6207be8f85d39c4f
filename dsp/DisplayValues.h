#pragma once

#include <array>
#include <atomic>

namespace kesmo
{

/** Number of display values the editor scrolls through. */
constexpr int displayHistorySize = 200;

/** Display values, index 0 oldest; each value is read and written whole from any thread without a lock. */
using DisplayHistory = std::array<std::atomic<double>, displayHistorySize>;

/** Maps a signal value to the display scale: 0 to 1 with 0.5 for silence, square-root law, clamped at full scale. */
double displayValueOf (double x) noexcept;

/** Moves every value one place towards the oldest and appends value, capped at 1. */
void pushHistory (DisplayHistory& history, double value) noexcept;

} // namespace kesmo
