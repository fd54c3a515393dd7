// The blocks each thread keeps for reuse: whatever size is asked for has room
// for it, a block is handed out again after it is freed, and a block may be
// freed by another thread than the one it came from, before or after that
// thread ends.

#include "small_blocks.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace jetfall::scores::testing {
namespace {

TEST(SmallBlocks, EverySizeHasItsRoomAndComesBackWhenFreed)
{
    for (const std::size_t n : {1, 8, 24, 25, 40, 100, 1000, 1016, 1024, 1025, 4096, 200000}) {
        SCOPED_TRACE(n);
        void* p = small_blocks::allocate(n);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(small_blocks::size_of(p), n);
        EXPECT_GE(small_blocks::rounded(n), n);
        std::memset(p, 0xab, small_blocks::size_of(p));
        small_blocks::release(p);
        void* again = small_blocks::allocate(n);
        if (small_blocks::kept() && n <= 1024) {
            EXPECT_EQ(again, p) << "kept for the next of its size";
        }
        small_blocks::release(again);
    }
    small_blocks::release(nullptr);
}

TEST(SmallBlocks, BlocksAreFreedByOtherThreadsAndOutliveTheirs)
{
    std::vector<void*> made;
    std::thread maker([&] {
        for (int i = 0; i < 500; ++i) made.push_back(small_blocks::allocate(static_cast<std::size_t>(16 + i % 1000)));
        // Some of its own go back to it before it ends, more than it keeps.
        for (int i = 0; i < 100; ++i) small_blocks::release(small_blocks::allocate(64));
    });
    maker.join();
    std::thread freer([&] {
        for (void* p : made) small_blocks::release(p);
        for (int i = 0; i < 1000; ++i) small_blocks::release(small_blocks::allocate(static_cast<std::size_t>(i)));
    });
    freer.join();
    void* p = small_blocks::allocate(300);
    EXPECT_GE(small_blocks::size_of(p), 300U);
    small_blocks::release(p);
}

}  // namespace
}  // namespace jetfall::scores::testing
