#pragma once

// The allocation counter a test binary links (CountingAllocator.cpp): every
// allocation on a thread while it holds a CountedScope adds one to
// `allocations`; helper threads allocate as they please.

#include <atomic>

// GCC marks an AddressSanitizer build with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
 #define VOXTRAM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define VOXTRAM_ADDRESS_SANITIZER 1
 #endif
#endif

#if ! defined(VOXTRAM_ADDRESS_SANITIZER)
 #define VOXTRAM_COUNT_MALLOC 1
#endif

namespace voxtram::test
{
extern thread_local bool countingAllocations;
extern std::atomic<long> allocations;

struct CountedScope
{
    CountedScope() { countingAllocations = true; }
    ~CountedScope() { countingAllocations = false; }
};

// Whether the C allocator is counted too (not under a sanitizer, which keeps
// its own).
#if defined(VOXTRAM_COUNT_MALLOC)
constexpr bool countsMalloc = true;
#else
constexpr bool countsMalloc = false;
#endif
} // namespace voxtram::test
