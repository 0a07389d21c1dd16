#pragma once
// Reorderings of the song list and the bookkeeping that follows them. A permutation
// `order` says which old song each new position holds: new position k holds old song
// order[k]. The shuffle order is owned by the playback controller; these functions only
// transform it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SongList;

// Case-insensitive for ASCII letters, by code point (UTF-8 byte order) otherwise.
int CompareSortKeys(std::string_view a, std::string_view b);

// Sorts positions lo..hi of the index array `a` by keys[a[i]] (Hoare partition around
// the middle element; not stable: equal keys may change their relative order).
void QuickSortIndexes(std::vector<int32_t>& a, const std::vector<std::string>& keys,
                      int32_t lo, int32_t hi);

// The order that sorts the songs by their keys (one key per song).
std::vector<int32_t> SortList(const std::vector<std::string>& keys);

enum class SortKey : uint8_t { Path, FileName, SongText };
std::vector<std::string> SortKeysOf(const SongList& list, SortKey key);

std::vector<int32_t> ReverseOrder(int32_t n);

// Draws are 0..32767. Starts from the identity; for j = 0..n-1 swaps j with draw % n.
std::vector<int32_t> RandomOrder(int32_t n, const std::function<int()>& draw);

// Rearranges songPaths and songTexts by `order`; currentIndex and listCursor follow
// their songs (-1 stays -1). Returns false and changes nothing when `order` is not a
// permutation of 0..songCount-1.
bool ApplyOrder(SongList& list, const std::vector<int32_t>& order);

// After a reordering: each shuffle entry becomes the first new index whose path equals
// (byte for byte) the old path it named. Entries that named no song stay as they are.
void RemapShuffleOrder(std::vector<uint16_t>& shuffleOrder,
                       const std::vector<std::string>& oldPaths,
                       const std::vector<std::string>& newPaths);

// After song `removed` left a list of `countBefore` songs: its entry leaves the order
// (the entries after it move up and the order loses its last place) and every entry
// above it decreases by one.
void RemoveFromShuffleOrder(std::vector<uint16_t>& shuffleOrder, int32_t countBefore,
                            int32_t removed);
