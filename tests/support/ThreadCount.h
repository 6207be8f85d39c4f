#pragma once

#include <chrono>
#include <filesystem>
#include <thread>

/** The number of threads this process runs now, as the kernel lists them. */
inline int countThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;
    return count;
}

/**
    The thread count once it has come down to at most this many, or the last
    count seen after a second: a joined thread leaves the kernel's list a moment
    after the join returns.
*/
inline int settledThreadCount (int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    auto count = countThreads();
    while (count > expected && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        count = countThreads();
    }
    return count;
}
