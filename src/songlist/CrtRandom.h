#pragma once
// The pseudo-random generator the list's random orders use: a linear congruential
// generator with draws 0..32767, seeded with the current time in seconds by default.
// Deterministic for a given seed, so tests can inject a seed.

#include <cstdint>
#include <ctime>

class CrtRandom {
public:
    explicit CrtRandom(uint32_t seed) : state_(seed) {}
    static CrtRandom TimeSeeded() { return CrtRandom(static_cast<uint32_t>(std::time(nullptr))); }

    int operator()() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }

private:
    uint32_t state_;
};
