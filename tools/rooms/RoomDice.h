#pragma once

#include "base/Random.h"

#include <cstdint>

// The draws that decide a room's shape: the same seed draws the same room on every build.
namespace roomauthor {

// The game's own generator, reseeded for every shape drawn.
class GameDice {
public:
    explicit GameDice(std::uint32_t seed) { seedRandom(seed); }
    // 0 to n - 1 (0 for n <= 1).
    int below(int n) { return n <= 1 ? 0 : randomUniformIndex(n); }
    bool chance(int percent) { return below(100) < percent; }
};

// A small xorshift of its own, apart from the game's generator; the salt keeps the rooms of two kinds apart
// when their seeds are equal.
class SaltedDice {
public:
    SaltedDice(std::uint32_t seed, std::uint32_t salt)
        : state(seed * 2654435761u + salt)
    {
        if (state == 0)
            state = 1;
    }
    // 0 to n - 1 (0 for n <= 1).
    int below(int n)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return n <= 1 ? 0 : static_cast<int>(state % static_cast<std::uint32_t>(n));
    }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint32_t state;
};

} // namespace roomauthor
