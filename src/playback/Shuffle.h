#pragma once
// The shuffle play order: a permutation of the song indexes that NextSong and PreviousSong
// walk when shuffle is on.

#include <cstdint>
#include <functional>
#include <vector>

// One draw of the random source: a value 0..32767.
using ShuffleDraw = std::function<int()>;

// Builds or extends `order` for a list of `songCount` songs.
//
// Full build (mode 0 or 1, or firstNewIndex <= 0): every index once; in mode 1 with an
// open song (currentIndex != -1) that song stays at position 0. Each position j is swapped
// with the position drawn from the whole range (draw mod songCount); the draws and their
// order are part of the contract, so a given random sequence always gives the same order.
// shufflePos becomes 0.
//
// Extension (mode 2 or 3 with firstNewIndex > 0): the songs appended from firstNewIndex on
// are mixed into the positions after shufflePos; the positions up to shufflePos (the songs
// already played) keep their songs. Mode 3 puts the first new song right after shufflePos.
// shufflePos is unchanged.
void BuildShuffleOrder(std::vector<uint16_t>& order, int32_t& shufflePos, int mode,
                       int32_t songCount, int32_t currentIndex, int32_t firstNewIndex,
                       const ShuffleDraw& draw);
