/*
 * Builds and applies permutations of the song list. SortKeysOf and SortList produce a sorting
 * order, and ReverseOrder and RandomOrder produce other orders. ApplyOrder moves paths, texts,
 * currentIndex and listCursor to match an order. RemapShuffleOrder and RemoveFromShuffleOrder keep
 * a separate shuffle order of song indexes naming the same songs after a reorder or a removal.
 */
#include "songlist/ListOrder.h"

#include <numeric>
#include <unordered_map>

#include "songlist/SongList.h"
#include "songlist/SongText.h"

// Only the bytes A-Z are folded. "abc" against "ABD" gives -1 at the third byte. When one key is a
// prefix of the other, the shorter one comes first, so "ab" sorts before "abc".
int CompareSortKeys(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

void QuickSortIndexes(std::vector<int32_t>& a, const std::vector<std::string>& keys,
                      int32_t lo, int32_t hi) {
    if (lo >= hi) return;
    const std::string& pivot = keys[a[(lo + hi) / 2]];
    int32_t i = lo;
    int32_t j = hi;
    // The pivot key belongs to an element inside lo..hi, so both scans stop at that element or
    // before it, and neither index leaves the range.
    for (;;) {
        while (CompareSortKeys(keys[a[i]], pivot) < 0) ++i;
        while (CompareSortKeys(pivot, keys[a[j]]) < 0) --j;
        if (i >= j) break;
        std::swap(a[i], a[j]);
        ++i;
        --j;
    }
    // `pivot` refers into keys, not into a: the swaps above do not move it.
    if (lo < i - 1) QuickSortIndexes(a, keys, lo, i - 1);
    if (j + 1 < hi) QuickSortIndexes(a, keys, j + 1, hi);
}

std::vector<int32_t> SortList(const std::vector<std::string>& keys) {
    std::vector<int32_t> a(keys.size());
    std::iota(a.begin(), a.end(), 0);
    // An empty list skips the call, because hi would be -1 there.
    if (!a.empty()) QuickSortIndexes(a, keys, 0, static_cast<int32_t>(a.size()) - 1);
    return a;
}

std::vector<std::string> SortKeysOf(const SongList& list, SortKey key) {
    std::vector<std::string> keys;
    keys.reserve(list.songPaths.size());
    for (size_t i = 0; i < list.songPaths.size(); ++i) {
        switch (key) {
            case SortKey::Path: keys.push_back(list.songPaths[i]); break;
            case SortKey::FileName: keys.push_back(FileNameOf(list.songPaths[i])); break;
            case SortKey::SongText:
                // SongText keys read songTexts at the same index as songPaths, so songTexts must
                // hold one text per path.
                keys.emplace_back(SongTextWithoutTime(list.songTexts[i]));
                break;
        }
    }
    return keys;
}

std::vector<int32_t> ReverseOrder(int32_t n) {
    std::vector<int32_t> order(static_cast<size_t>(std::max(n, 0)));
    // For n = 4 the order is {3, 2, 1, 0}, and a negative n gives an empty order.
    for (int32_t k = 0; k < n; ++k) order[k] = n - 1 - k;
    return order;
}

std::vector<int32_t> RandomOrder(int32_t n, const std::function<int()>& draw) {
    std::vector<int32_t> order(static_cast<size_t>(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    for (int32_t j = 0; j < n; ++j) {
        // Adding n before the second modulo keeps r in 0..n-1 even for a negative draw. For
        // example, with n = 3 a draw of 32767 gives r = 1. When n is 0 the loop never runs, so
        // there is no modulo by zero.
        const int32_t r = ((draw() % n) + n) % n;
        std::swap(order[j], order[r]);
    }
    return order;
}

bool ApplyOrder(SongList& list, const std::vector<int32_t>& order) {
    const int32_t n = list.songCount();
    // Every entry is checked before anything moves, so a rejected order leaves the list exactly as
    // it was.
    if (static_cast<int32_t>(order.size()) != n) return false;
    std::vector<int32_t> newPosition(order.size(), -1);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t old = order[k];
        if (old < 0 || old >= n || newPosition[old] != -1) return false;
        // newPosition is the inverse permutation. For order {2, 0, 1}, old song 2 goes to place 0,
        // song 0 to place 1 and song 1 to place 2, so a currentIndex of 0 becomes 1.
        newPosition[old] = k;
    }
    std::vector<std::string> paths(order.size());
    std::vector<std::string> texts(order.size());
    for (int32_t k = 0; k < n; ++k) {
        paths[k] = std::move(list.songPaths[order[k]]);
        texts[k] = std::move(list.songTexts[order[k]]);
    }
    list.songPaths = std::move(paths);
    list.songTexts = std::move(texts);
    if (list.currentIndex >= 0 && list.currentIndex < n) list.currentIndex = newPosition[list.currentIndex];
    if (list.listCursor >= 0 && list.listCursor < n) list.listCursor = newPosition[list.listCursor];
    return true;
}

void RemapShuffleOrder(std::vector<uint16_t>& shuffleOrder,
                       const std::vector<std::string>& oldPaths,
                       const std::vector<std::string>& newPaths) {
    std::unordered_map<std::string_view, uint16_t> firstIndex;
    firstIndex.reserve(newPaths.size());
    for (size_t j = 0; j < newPaths.size(); ++j) {
        // try_emplace keeps the first index of a path that appears twice. The keys are views into
        // newPaths, which outlives the map.
        firstIndex.try_emplace(newPaths[j], static_cast<uint16_t>(j));
    }
    for (uint16_t& entry : shuffleOrder) {
        // Entries that name no old song are left unchanged instead of being looked up.
        if (entry >= oldPaths.size()) continue;
        auto it = firstIndex.find(oldPaths[entry]);
        if (it != firstIndex.end()) entry = it->second;
    }
}

void RemoveFromShuffleOrder(std::vector<uint16_t>& shuffleOrder, int32_t countBefore,
                            int32_t removed) {
    // Only the first countBefore places are searched, and only the first match is erased.
    const size_t n = std::min(shuffleOrder.size(), static_cast<size_t>(std::max(countBefore, 0)));
    for (size_t p = 0; p < n; ++p) {
        if (shuffleOrder[p] == removed) {
            shuffleOrder.erase(shuffleOrder.begin() + static_cast<std::ptrdiff_t>(p));
            break;
        }
    }
    for (uint16_t& entry : shuffleOrder) {
        // For example, {2, 0, 3, 1} with song 1 removed becomes {2, 0, 3} after the erase and {1,
        // 0, 2} after this loop.
        if (entry > removed) --entry;
    }
}
