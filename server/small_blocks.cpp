#include "small_blocks.hpp"

#include <malloc.h>

#include <cstdlib>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define JETFALL_KEEP_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JETFALL_KEEP_BLOCKS 0
#endif
#endif
#ifndef JETFALL_KEEP_BLOCKS
#define JETFALL_KEEP_BLOCKS 1
#endif

namespace jetfall::scores::small_blocks {
namespace {

// malloc's chunks on this system: 16-byte steps, 32 bytes at least, of which
// all but 8 are the caller's.
constexpr std::size_t kStep = 16;
constexpr std::size_t kOverhead = 8;
constexpr std::size_t kLargest = 1024 + kOverhead;  // chunk size; the usable sizes kept are 24 ... 1024
constexpr std::size_t kSizes = kLargest / kStep + 1;
constexpr unsigned kPerSize = 32;
constexpr std::size_t kMostBytes = 64 << 10;

constexpr std::size_t chunk_for(std::size_t n)
{
    const std::size_t c = (n + kOverhead + kStep - 1) & ~(kStep - 1);
    return c < 32 ? 32 : c;
}

#if JETFALL_KEEP_BLOCKS
struct Free {
    Free* next;
};

// Plain data, so that it is there (empty, or marked ending) whenever the
// thread frees a block, even while the thread ends.
struct Kept {
    Free* first[kSizes];
    unsigned count[kSizes];
    std::size_t bytes;
    bool armed;   // the thread's Reaper is made
    bool ending;  // and has run: keep nothing more
};

thread_local Kept kept_here;

struct Reaper {
    ~Reaper()
    {
        Kept& k = kept_here;
        k.ending = true;
        for (Free*& f : k.first) {
            while (f) std::free(std::exchange(f, f->next));
        }
        k.bytes = 0;
    }
};

void arm(Kept& k)
{
    thread_local Reaper reaper;
    (void)reaper;
    k.armed = true;
}
#endif

}  // namespace

#if JETFALL_KEEP_BLOCKS

bool kept()
{
    return true;
}

void* allocate(std::size_t n) noexcept
{
    const std::size_t chunk = chunk_for(n);
    if (chunk <= kLargest) {
        Kept& k = kept_here;
        const std::size_t i = chunk / kStep;
        if (Free* f = k.first[i]) {
            k.first[i] = f->next;
            --k.count[i];
            k.bytes -= chunk;
            return f;
        }
    }
    return std::malloc(n);
}

void release(void* p) noexcept
{
    if (!p) return;
    const std::size_t chunk = malloc_usable_size(p) + kOverhead;
    Kept& k = kept_here;
    // Blocks of other shapes (mapped, aligned) are not malloc's usual chunks.
    if (chunk <= kLargest && chunk % kStep == 0 && !k.ending) {
        const std::size_t i = chunk / kStep;
        if (k.count[i] < kPerSize && k.bytes + chunk <= kMostBytes) {
            if (!k.armed) arm(k);
            Free* f = static_cast<Free*>(p);
            f->next = k.first[i];
            k.first[i] = f;
            ++k.count[i];
            k.bytes += chunk;
            return;
        }
    }
    std::free(p);
}

#else

bool kept()
{
    return false;
}

void* allocate(std::size_t n) noexcept
{
    return std::malloc(n);
}

void release(void* p) noexcept
{
    std::free(p);
}

#endif

std::size_t size_of(void* p) noexcept
{
    return p ? malloc_usable_size(p) : 0;
}

std::size_t rounded(std::size_t n) noexcept
{
    return chunk_for(n) - kOverhead;
}

}  // namespace jetfall::scores::small_blocks
