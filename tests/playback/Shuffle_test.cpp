// The shuffle order: exact orders for given draws, and permutations for any draws.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "playback/Shuffle.h"

using ::testing::ElementsAreArray;

namespace {
ShuffleDraw Sequence(std::vector<int> values) {
    auto i = std::make_shared<size_t>(0);
    return [values, i] { return values[(*i)++ % values.size()]; };
}
}  // namespace

TEST(ShuffleOrder, BuildsAndExtendsExactlyForGivenDraws) {
    struct Case {
        const char* name;
        int mode;
        std::vector<uint16_t> before;
        int32_t shufflePosBefore;
        int32_t songCount, currentIndex, firstNewIndex;
        std::vector<int> draws;
        std::vector<uint16_t> expect;
        int32_t expectPos;
    };
    const Case cases[] = {
        // [0,1,2,3]: swaps (0,1) (1,2) (2,3) (3,0)
        {"full", 0, {}, 3, 4, -1, 0, {5, 2, 7, 0}, {0, 2, 3, 1}, 0},
        // pinned [2,0,1,3]: r=0 held at 1, swaps (2,1) (3,2)
        {"full, current first", 1, {}, 2, 4, 2, 0, {4, 1, 6}, {2, 1, 3, 0}, 0},
        // mode 1 without an open song starts at j = 1 but pins nothing
        {"mode 1 without a song", 1, {}, 0, 3, -1, 0, {2, 0}, {1, 2, 0}, 0},
        // no earlier append: an extension request builds anew, from j = 0
        {"extension without firstNewIndex", 2, {1, 0}, 1, 3, 0, 0, {1, 1, 1}, {1, 2, 0}, 0},
        // [1,0,2,3,4]: j=1 r=0→1, (2,4), j=3 r=3, (4,1)
        {"extend", 2, {1, 0}, 0, 5, 1, 2, {0, 9, 3, 6}, {1, 2, 4, 3, 0}, 0},
        // [1,0,2,3,4] then first new song next: (1,2) → [1,2,0,3,4]; j=2 r=1→2, (3,4), j=4 r=0→2
        {"extend, first new next", 3, {1, 0}, 0, 5, 1, 2, {1, 4, 0}, {1, 2, 3, 4, 0}, 0},
        // an order shorter than the old songs is filled with their own indexes
        {"extend a short order", 2, {0}, 0, 3, 0, 2, {0, 0}, {0, 2, 1}, 0},
        {"empty list", 0, {4, 5}, 1, 0, -1, 0, {1}, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint16_t> order = k.before;
        int32_t pos = k.shufflePosBefore;
        BuildShuffleOrder(order, pos, k.mode, k.songCount, k.currentIndex, k.firstNewIndex,
                          Sequence(k.draws));
        EXPECT_THAT(order, ElementsAreArray(k.expect));
        EXPECT_EQ(pos, k.expectPos);
    }
}

TEST(ShuffleOrder, EveryBuildIsAPermutationThatKeepsThePlayedSongs) {
    std::mt19937 gen(7);
    auto draw = [&gen] { return static_cast<int>(gen() % 32768); };
    for (int32_t n = 1; n <= 40; ++n) {
        for (int mode : {0, 1}) {
            std::vector<uint16_t> order;
            int32_t pos = 0;
            const int32_t current = n / 2;
            BuildShuffleOrder(order, pos, mode, n, current, 0, draw);
            std::vector<uint16_t> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            std::vector<uint16_t> identity(static_cast<size_t>(n));
            std::iota(identity.begin(), identity.end(), 0);
            ASSERT_EQ(sorted, identity) << "n " << n << " mode " << mode;
            if (mode == 1) {
                ASSERT_EQ(order[0], current);
            }

            // Append songs after playing some of the order.
            for (int extendMode : {2, 3}) {
                std::vector<uint16_t> extended = order;
                int32_t playedPos = static_cast<int32_t>(gen() % static_cast<unsigned>(n));
                const int32_t total = n + 1 + static_cast<int32_t>(gen() % 5);
                BuildShuffleOrder(extended, playedPos, extendMode, total, current, n, draw);
                std::vector<uint16_t> all = extended;
                std::sort(all.begin(), all.end());
                std::vector<uint16_t> ids(static_cast<size_t>(total));
                std::iota(ids.begin(), ids.end(), 0);
                ASSERT_EQ(all, ids);
                ASSERT_TRUE(std::equal(order.begin(), order.begin() + playedPos + 1, extended.begin()));
                if (extendMode == 3) {
                    ASSERT_EQ(extended[static_cast<size_t>(playedPos + 1)], n);
                }
            }
        }
    }
}
