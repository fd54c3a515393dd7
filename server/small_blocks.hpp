#pragma once

#include <cstddef>

// Small blocks kept by each thread for reuse, in front of malloc: each of
// the score server's requests allocates and frees a dozen or more blocks of
// a few sizes, more of a size at once than malloc's own
// per-thread cache keeps (seven), so that most of them went on to its slower
// lists. A thread keeps up to a few dozen blocks of each size up to 1 KiB,
// 64 KiB at most in all, and gives the rest (and everything when it ends)
// back to malloc. The blocks are malloc's own, of the sizes it would make,
// so a block costs no more memory than before, and any thread may free one.
namespace jetfall::scores::small_blocks {

// False when built for the address sanitizer, whose malloc checks every
// block: there nothing is kept, and the calls below are malloc's.
bool kept();

// As malloc, free and malloc_usable_size.
void* allocate(std::size_t n) noexcept;
void release(void* p) noexcept;
std::size_t size_of(void* p) noexcept;
// What allocate(n) gives room for.
std::size_t rounded(std::size_t n) noexcept;

}  // namespace jetfall::scores::small_blocks
