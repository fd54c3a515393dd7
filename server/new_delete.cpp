// The score server's operator new and delete: malloc's blocks, with the
// small ones a thread frees kept for its next allocations of that size
// (small_blocks.hpp). Left to the library's own when built for the address
// sanitizer, which checks every block.
#include "small_blocks.hpp"

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define JETFALL_OWN_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JETFALL_OWN_NEW 0
#endif
#endif
#ifndef JETFALL_OWN_NEW
#define JETFALL_OWN_NEW 1
#endif

#if JETFALL_OWN_NEW

namespace {

void* allocate_or_throw(std::size_t n)
{
    if (n == 0) n = 1;
    for (;;) {
        if (void* p = jetfall::scores::small_blocks::allocate(n)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocate_or_null(std::size_t n) noexcept
{
    try {
        return allocate_or_throw(n);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t n)
{
    return allocate_or_throw(n);
}

void* operator new[](std::size_t n)
{
    return allocate_or_throw(n);
}

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate_or_null(n);
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate_or_null(n);
}

void operator delete(void* p) noexcept
{
    jetfall::scores::small_blocks::release(p);
}

void operator delete[](void* p) noexcept
{
    jetfall::scores::small_blocks::release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    jetfall::scores::small_blocks::release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    jetfall::scores::small_blocks::release(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    jetfall::scores::small_blocks::release(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    jetfall::scores::small_blocks::release(p);
}

#endif
