#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kesmo
{

/** Number of display values the editor scrolls through. */
constexpr int displayHistorySize = 200;

/** Maps a signal value to the display scale: 0 to 1 with 0.5 for silence, square-root law, clamped at full scale. */
double displayValueOf (double x) noexcept;

/**
    The last displayHistorySize display values, index 0 oldest. One thread
    appends (the audio thread); any thread may read single entries, each
    whole, without a lock.

    It keeps the signal value behind each entry and maps it to the display
    scale when the entry is read, so that the square root is paid for the
    values someone looks at, not for every frame the audio thread appends.
    The entries form a ring whose oldest entry moves on as values arrive, so
    that appending one stores one value instead of moving all of them.
*/
class DisplayHistory
{
public:
    /** Starts with silence everywhere: display value 0.5, the centre line. */
    DisplayHistory() noexcept { fill (0.0); }

    static constexpr size_t size() noexcept { return static_cast<size_t> (displayHistorySize); }

    /**
        Display value of entry index, 0 oldest: displayValueOf its signal value, which never exceeds 1.
        Relaxed: a reader needs each value whole, not in step with its neighbours.
    */
    double operator[] (size_t index) const noexcept
    {
        return displayValueOf (signals[(oldest.load (std::memory_order_relaxed) + index) % size()].load (std::memory_order_relaxed));
    }

    /** Display value of the newest entry. */
    double back() const noexcept { return (*this)[size() - 1]; }

    /** Gives every entry this signal value; for the owner, before another thread reads. */
    void fill (double signal) noexcept;

    /** Appends the display value of one frame's signal value; the oldest entry drops out. */
    void push (double signal) noexcept
    {
        const auto slot = oldest.load (std::memory_order_relaxed);
        signals[slot].store (signal, std::memory_order_relaxed);
        oldest.store (slot + 1 == size() ? 0 : slot + 1, std::memory_order_relaxed);
    }

    /**
        Leaves the history as push (signalAt (j)) for j from 0 to count - 1
        would; only the frames that stay visible are asked for, and each
        entry is stored once.
    */
    template <typename SignalAt>
    void append (int count, SignalAt&& signalAt) noexcept
    {
        if (count <= 0)
            return;

        const auto shown = count < displayHistorySize ? count : displayHistorySize;
        auto slot = oldest.load (std::memory_order_relaxed);

        for (auto j = count - shown; j < count; ++j)
        {
            signals[slot].store (signalAt (j), std::memory_order_relaxed);
            slot = slot + 1 == size() ? 0 : slot + 1;
        }

        oldest.store (slot, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<double>, displayHistorySize> signals;
    /** Where entry 0 lies in signals. */
    std::atomic<size_t> oldest { 0 };
};

} // namespace kesmo
