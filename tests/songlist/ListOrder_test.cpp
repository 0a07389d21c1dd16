/*
 * Checks how a SongList is reordered and how shuffle orders follow it. SortKeysOf picks keys by
 * path, file name or song text, and CompareSortKeys folds ASCII case only. SortList, ReverseOrder
 * and RandomOrder build index orders. ApplyOrder moves paths and texts by such an order, carries
 * currentIndex and listCursor with their songs, and refuses anything that is not a permutation.
 * RemapShuffleOrder and RemoveFromShuffleOrder adjust stored shuffle indexes after the list
 * changes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "songlist/CrtRandom.h"
#include "songlist/ListOrder.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

namespace {

using ::testing::ElementsAre;

class ListOrderTest : public ::testing::Test {
protected:
    // Songs with the given paths; song texts "  0:0i  <text>".
    void Fill(const std::vector<std::string>& paths, const std::vector<std::string>& texts = {}) {
        CMp3Info r;
        for (size_t i = 0; i < paths.size(); ++i) {
            r.path = paths[i];
            r.lengthSeconds = static_cast<uint32_t>(i);
            r.v2Title = i < texts.size() ? texts[i] : "";
            list.AppendSong(r);
        }
    }
    // The sink is declared before the list because members are built in declaration order and the
    // list is handed the sink in its initializer.
    RecordingMessageSink sink;
    SongList list{sink};
};

TEST_F(ListOrderTest, SortByFileNameIsCaseInsensitiveAndTheCurrentSongFollows) {
    list.SetMusicinfo("%ti");
    Fill({"/z/C.mp3", "/a/b.mp3", "/m/a.mp3"});
    list.currentIndex = 0;  // C.mp3
    list.listCursor = 2;    // a.mp3
    // The keys are C.mp3, b.mp3 and a.mp3; folded they order a < b < c, so SortList returns [2, 1,
    // 0] and old song 2 moves to the front.
    ASSERT_TRUE(ApplyOrder(list, SortList(SortKeysOf(list, SortKey::FileName))));
    EXPECT_THAT(list.songPaths, ElementsAre("/m/a.mp3", "/a/b.mp3", "/z/C.mp3"));
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(list.listCursor, 0);
    EXPECT_EQ(list.songTexts[2], "  0:00  C.mp3");  // texts travel with their paths
}

TEST_F(ListOrderTest, SortKeys) {
    list.SetMusicinfo("%ti");
    Fill({"/x/b.mp3", "/y/a.mp3"}, {"Zeta", "alpha"});
    EXPECT_THAT(SortKeysOf(list, SortKey::Path), ElementsAre("/x/b.mp3", "/y/a.mp3"));
    EXPECT_THAT(SortKeysOf(list, SortKey::FileName), ElementsAre("b.mp3", "a.mp3"));
    EXPECT_THAT(SortKeysOf(list, SortKey::SongText), ElementsAre("Zeta", "alpha"));
    // Folded, zeta sorts after alpha, so the order is [1, 0] although 'Z' comes before 'a' as a
    // byte.
    EXPECT_THAT(SortList(SortKeysOf(list, SortKey::SongText)), ElementsAre(1, 0));
}

TEST(ListOrder, CompareSortKeys) {
    EXPECT_LT(CompareSortKeys("b.mp3", "C.mp3"), 0);
    EXPECT_EQ(CompareSortKeys("ABC", "abc"), 0);
    EXPECT_LT(CompareSortKeys("ab", "abc"), 0);
    EXPECT_LT(CompareSortKeys("z", "あ"), 0);      // code point order beyond ASCII
    EXPECT_LT(CompareSortKeys("あ", "い"), 0);
    EXPECT_LT(CompareSortKeys("Ä", "ä"), 0);      // only ASCII letters fold
}

TEST(ListOrder, QuickSortIndexesSortsAnyInput) {
    CrtRandom random(7);
    for (int n = 0; n < 60; ++n) {
        std::vector<std::string> keys;
        // Five letters in two cases give only five distinct folded keys, so most inputs contain
        // keys that compare equal.
        for (int i = 0; i < n; ++i) keys.push_back(std::string(1, static_cast<char>('a' + random() % 5)) + (random() % 2 ? "X" : "x"));
        const std::vector<int32_t> order = SortList(keys);
        std::vector<int32_t> seen = order;
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i) << "not a permutation, n=" << n;
        for (int i = 1; i < n; ++i) {
            ASSERT_LE(CompareSortKeys(keys[order[i - 1]], keys[order[i]]), 0) << "n=" << n;
        }
    }
}

TEST(ListOrder, QuickSortIndexesIsTheMiddlePivotHoareSort) {
    // Equal keys: the first swap exchanges the ends, the middle stays.
    EXPECT_THAT(SortList({"x", "x", "x"}), ElementsAre(2, 1, 0));
    // [1, 3, 0, 2] would be just as sorted, so this exact result ties the test to the partition
    // scheme.
    EXPECT_THAT(SortList({"b", "a", "b", "a"}), ElementsAre(3, 1, 0, 2));
}

TEST(ListOrder, ReverseAndRandomOrders) {
    EXPECT_THAT(ReverseOrder(4), ElementsAre(3, 2, 1, 0));
    EXPECT_TRUE(ReverseOrder(0).empty());

    auto scripted = [](std::vector<int> draws) {
        return [draws, at = size_t{0}]() mutable { return draws[at++]; };
    };
    EXPECT_THAT(RandomOrder(2, scripted({0, 1})), ElementsAre(0, 1));  // may stay unchanged
    EXPECT_THAT(RandomOrder(2, scripted({1, 1})), ElementsAre(1, 0));
    EXPECT_THAT(RandomOrder(3, scripted({5, 32767, 2})), ElementsAre(2, 1, 0));  // draws taken mod n

    // Fixed values for seed 1 pin the generator's sequence, so any order drawn from it repeats
    // from run to run.
    CrtRandom seeded(1);
    EXPECT_EQ(seeded(), 41);
    EXPECT_EQ(seeded(), 18467);
    EXPECT_EQ(seeded(), 6334);
}

TEST_F(ListOrderTest, ApplyOrderRejectsWhatIsNotAPermutation) {
    Fill({"/a", "/b", "/c"});
    list.currentIndex = -1;
    list.listCursor = 1;
    for (const std::vector<int32_t>& bad : {std::vector<int32_t>{0, 1}, {0, 1, 1}, {0, 1, 3}, {-1, 0, 1}}) {
        EXPECT_FALSE(ApplyOrder(list, bad));
    }
    EXPECT_THAT(list.songPaths, ElementsAre("/a", "/b", "/c"));
    ASSERT_TRUE(ApplyOrder(list, ReverseOrder(3)));
    EXPECT_THAT(list.songPaths, ElementsAre("/c", "/b", "/a"));
    EXPECT_EQ(list.currentIndex, -1);
    EXPECT_EQ(list.listCursor, 1);
}

TEST(ListOrder, RemapShuffleOrderFollowsPathsToTheirFirstOccurrence) {
    const std::vector<std::string> oldPaths{"/a", "/b", "/a", "/c"};
    const std::vector<std::string> newPaths{"/c", "/a", "/b", "/a"};
    std::vector<uint16_t> shuffle{3, 2, 0, 1, 999};
    RemapShuffleOrder(shuffle, oldPaths, newPaths);
    // Old index 3 is /c and becomes 0. Indexes 0 and 2 are both /a and map to its first place, 1.
    // Index 1 is /b and becomes 2. 999 matches no old song and is kept as it is.
    EXPECT_THAT(shuffle, ElementsAre(0, 1, 1, 2, 999));
}

TEST(ListOrder, RemoveFromShuffleOrder) {
    struct Case {
        std::vector<uint16_t> order;
        int32_t removed;
        std::vector<uint16_t> expected;
    } cases[] = {
        {{2, 0, 3, 1}, 0, {1, 2, 0}},
        {{2, 0, 3, 1}, 1, {1, 0, 2}},
        {{2, 0, 3, 1}, 3, {2, 0, 1}},
        {{0}, 0, {}},
    };
    for (Case& c : cases) {
        // The second argument is the order's length. Removing song 0 from [2, 0, 3, 1] drops the 0
        // and lowers every larger index, so [2, 3, 1] becomes [1, 2, 0].
        RemoveFromShuffleOrder(c.order, static_cast<int32_t>(c.order.size()), c.removed);
        EXPECT_EQ(c.order, c.expected) << "removed " << c.removed;
    }
}

}  // namespace
