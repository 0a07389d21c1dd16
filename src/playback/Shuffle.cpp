#include "playback/Shuffle.h"

#include <algorithm>
#include <utility>

namespace {

void FullBuild(std::vector<uint16_t>& order, int32_t& shufflePos, int mode, int32_t n,
               int32_t currentIndex, const ShuffleDraw& draw) {
    order.assign(static_cast<size_t>(n), 0);
    // A current index outside the list cannot be pinned (it would repeat a song).
    const bool pinned = mode == 1 && currentIndex != -1 && currentIndex >= 0 && currentIndex < n;
    if (pinned) {
        order[0] = static_cast<uint16_t>(currentIndex);
        int32_t k = 1;
        for (int32_t i = 0; i < n; ++i)
            if (i != currentIndex) order[static_cast<size_t>(k++)] = static_cast<uint16_t>(i);
    } else {
        for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    }
    for (int32_t j = (mode == 1 ? 1 : 0); j < n; ++j) {
        int32_t r = draw() % n;
        if (pinned && r == 0) r = 1;
        std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(r)]);
    }
    shufflePos = 0;
}

}  // namespace

void BuildShuffleOrder(std::vector<uint16_t>& order, int32_t& shufflePos, int mode,
                       int32_t songCount, int32_t currentIndex, int32_t firstNewIndex,
                       const ShuffleDraw& draw) {
    const int32_t n = std::max<int32_t>(songCount, 0);
    const bool extend = (mode == 2 || mode == 3) && firstNewIndex > 0;
    if (!extend) {
        FullBuild(order, shufflePos, mode, n, currentIndex, draw);
        return;
    }
    const int32_t firstNew = std::min(firstNewIndex, n);
    if (firstNew <= 0) {
        FullBuild(order, shufflePos, 0, n, currentIndex, draw);
        return;
    }
    // The songs before firstNew keep their places. An order that does not cover them (the
    // list grew while the order was not kept) gets their own indexes, and a position left
    // behind by removals is held inside the old songs, so every swap stays in range.
    const size_t oldSize = order.size();
    order.resize(static_cast<size_t>(n));
    for (int32_t i = static_cast<int32_t>(std::min<size_t>(oldSize, static_cast<size_t>(firstNew)));
         i < n; ++i)
        order[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    shufflePos = std::clamp(shufflePos, 0, firstNew - 1);

    const int32_t next = shufflePos + 1;
    int32_t start = next;
    if (mode == 3) {
        if (firstNew < n) std::swap(order[static_cast<size_t>(next)], order[static_cast<size_t>(firstNew)]);
        start = next + 1;
    }
    for (int32_t j = start; j < n; ++j) {
        int32_t r = draw() % n;
        if (r < next) r = next;
        if (mode == 3 && r == next) r = next + 1;
        std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(r)]);
    }
}
