/*
 * Counts heap allocations and frees per thread by replacing the C allocation functions for the
 * whole process and forwarding each call to glibc's internal entry points. The flag and both
 * counts are thread-local, so only a thread that currently has an AllocationCounter alive is
 * counted, and other threads pass through uncounted. The constructor zeroes the counts and then
 * turns counting on, the destructor turns it off, and the getters read the calling thread's
 * counts.
 */
#include "AllocationGuard.h"

#include <cerrno>
#include <cstddef>

// glibc's own allocator under its exported internal names: the replacements
// below forward to it, so only the counting is added.
extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* pointer, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* pointer);
}

namespace
{
thread_local bool counting = false;
thread_local long allocationCount = 0;
thread_local long freeCount = 0;

void countAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

void countFree (const void* pointer) noexcept
{
    // Freeing null releases nothing, so it is not counted.
    if (counting && pointer != nullptr)
        ++freeCount;
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
{
    // Zeroed before counting starts, so each counter reports only what happens during its own
    // lifetime.
    allocationCount = 0;
    freeCount = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

long AllocationCounter::allocations() const noexcept { return allocationCount; }
long AllocationCounter::frees() const noexcept { return freeCount; }

// Replacing these in the executable replaces them for the whole process, the
// C++ runtime's operator new and delete included.
extern "C"
{
    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        countAllocation();
        // A realloc counts as one allocation, plus one free when the pointer is not null; realloc
        // (nullptr, n) counts as an allocation only.
        countFree (pointer);
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        countFree (pointer);
        __libc_free (pointer);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        countAllocation();
        *result = __libc_memalign (alignment, size);
        // Reports failure through the return value as ENOMEM, as posix_memalign's contract
        // requires.
        return *result != nullptr ? 0 : ENOMEM;
    }
}
