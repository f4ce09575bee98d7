// Replaces the global allocation functions of the test binary that links
// this file with ones that count, on the thread a test asks them to.

#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace voxtram::test
{
thread_local bool countingAllocations = false;
std::atomic<long> allocations { 0 };
} // namespace voxtram::test

namespace
{
using voxtram::test::allocations;

void* allocate (std::size_t size)
{
    if (voxtram::test::countingAllocations)
        allocations.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

#if defined(VOXTRAM_COUNT_MALLOC)
// JUCE's buffers allocate with malloc rather than new: count the C allocator
// too (glibc's own entry points do the work). Sanitizer builds keep their
// own allocator and count only new.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    static void countCall() noexcept
    {
        if (voxtram::test::countingAllocations)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    void* malloc (std::size_t size)
    {
        countCall();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t n, std::size_t size)
    {
        countCall();
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, std::size_t size)
    {
        countCall();
        return __libc_realloc (p, size);
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        countCall();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countCall();
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        countCall();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }
    void free (void* p)
    {
        __libc_free (p);
    }
}
#endif

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
