#pragma once

/**
    Counts the heap allocations and frees made on the calling thread while an
    object of this class lives. The test binary that links AllocationGuard.cpp
    replaces the C allocator (which operator new and delete use as well), so
    every allocation of the code under test passes through the count; other
    threads, such as the update check, are not counted.
*/
class AllocationCounter
{
public:
    /** Starts counting on this thread from zero. */
    AllocationCounter() noexcept;
    /** Stops counting on this thread. */
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations (malloc, calloc, realloc, aligned forms, operator new) counted so far. */
    long allocations() const noexcept;
    /** Frees (free, realloc, operator delete) of non-null pointers counted so far. */
    long frees() const noexcept;
};
