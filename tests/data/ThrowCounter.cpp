/*
 * Interposes the C++ runtime's exception allocator: a call adds one to an atomic counter, then
 * goes on to the next definition in library search order.
 */
#include "ThrowCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

std::atomic<long> thrownCount{0};

using Allocate = void *(*)(std::size_t) noexcept;

// The runtime's own allocation, the next definition after this program's.
Allocate runtimeAllocate()
{
    // A static local, so the lookup runs once, and threads throwing first at the same moment wait
    // for it.
    static const auto allocate = reinterpret_cast<Allocate>(::dlsym(RTLD_NEXT, "__cxa_allocate_exception"));
    if (allocate == nullptr) {
        std::fputs("ThrowCounter: the C++ runtime's __cxa_allocate_exception is not found\n", stderr);
        std::abort();
    }
    return allocate;
}

} // namespace

extern "C" void *__cxa_allocate_exception(std::size_t size) noexcept
{
    ++thrownCount;
    return runtimeAllocate()(size);
}

long ThrowCounter::thrown()
{
    return thrownCount.load();
}
