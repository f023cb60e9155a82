#pragma once

#include "level/Level.h"
#include "level/TileGridSupport.h"

#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A floor for hunting: 160 x 60 tiles built from a seed (the same seed gives the same floor), with 4 player and
// 50 monster spots. Used by tests and benchmarks that need many monsters finding their way on a real-sized floor.
//
// The picture, in the characters of makeTileLevel:
//   - a solid border and a ground three tiles thick (creatures stand on it in row GROUND_ROW), with one-high
//     bumps, two-high blocks, one-wide pits two tiles deep, low one-way shelves two rows up, and a few walls four
//     to six tiles high with a ladder up either side;
//   - six tiers of platforms (one-way '-' and solid '#' ledges), seven rows apart: too high to jump, so every
//     platform has a ladder from its top row down to whatever lies below it;
//   - a sealed box in the top left corner (POCKET_*): open tiles inside that nothing outside can reach.
// To reach every tile with footing, a creature that walks, drops, jumps, leaps and climbs needs each of those
// moves somewhere on the floor.
//
// Every spot is an open tile with footing (solid ground, a platform or a ladder right below) outside the pocket,
// reachable from every other spot through open tiles; no two spots share a tile. Player k stands in the k-th
// quarter of the floor's width, so the monsters have targets in every direction.
struct HuntFloor {
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 60;
    static constexpr int TILE_SIZE = 16;
    static constexpr int PLAYER_COUNT = 4;
    static constexpr int MONSTER_COUNT = 50;
    // The row creatures stand in on the ground (the ground's top solid row is GROUND_ROW + 1).
    static constexpr int GROUND_ROW = 56;
    // The sealed box: its walls are these rows and columns, inclusive.
    static constexpr int POCKET_LEFT = 4;
    static constexpr int POCKET_RIGHT = 17;
    static constexpr int POCKET_TOP = 2;
    static constexpr int POCKET_BOTTOM = 8;

    // One string per tile row, as given to makeTileLevel.
    std::vector<std::string> picture;
    std::unique_ptr<Level> level;
    // Spots as tiles: x the column, y the row.
    std::vector<sf::Vector2i> players;
    std::vector<sf::Vector2i> monsters;

    // The top-left pixel of a tile, for placing an entity that fits inside it (a 14 x 14 box at +1 keeps its
    // centre in the tile).
    static sf::Vector2f tileOrigin(sf::Vector2i tile)
    {
        return { static_cast<float>(tile.x * TILE_SIZE), static_cast<float>(tile.y * TILE_SIZE) };
    }
};

namespace huntfloor_detail {

// A small generator of its own, so that the floor does not depend on the standard library's distributions.
class SeededDice {
public:
    explicit SeededDice(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E5Full)
    {
    }
    // A number in [lo, hi].
    int roll(int lo, int hi)
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + static_cast<int>(z % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t state_;
};

inline bool isFootingChar(char ch)
{
    return ch == '#' || ch == '-' || ch == '=' || ch == 'H';
}

// The tiles reachable from `from` through open tiles (not '#'), stepping to the four neighbours; one flag per
// tile, row-major.
inline std::vector<char> reachableFrom(const std::vector<std::string>& picture, sf::Vector2i from)
{
    const int h = static_cast<int>(picture.size());
    const int w = static_cast<int>(picture[0].size());
    std::vector<char> seen(static_cast<size_t>(w * h), 0);
    std::vector<sf::Vector2i> todo { from };
    seen[static_cast<size_t>(from.y * w + from.x)] = 1;
    while (!todo.empty()) {
        const sf::Vector2i t = todo.back();
        todo.pop_back();
        for (const sf::Vector2i d :
            { sf::Vector2i(1, 0), sf::Vector2i(-1, 0), sf::Vector2i(0, 1), sf::Vector2i(0, -1) }) {
            const sf::Vector2i n = t + d;
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || picture[n.y][n.x] == '#')
                continue;
            char& mark = seen[static_cast<size_t>(n.y * w + n.x)];
            if (mark == 0) {
                mark = 1;
                todo.push_back(n);
            }
        }
    }
    return seen;
}

inline std::vector<std::string> drawHuntFloor(SeededDice& dice)
{
    constexpr int W = HuntFloor::WIDTH;
    constexpr int H = HuntFloor::HEIGHT;
    constexpr int G = HuntFloor::GROUND_ROW;
    std::vector<std::string> p(H, std::string(W, '.'));
    for (int x = 0; x < W; ++x) {
        p[0][x] = p[H - 1][x] = '#';
        p[G + 1][x] = p[G + 2][x] = '#';
    }
    for (int y = 0; y < H; ++y)
        p[y][0] = p[y][W - 1] = '#';

    // The ground: slots of ten columns, each with nothing, a one-high bump (to leap over), a two-high block (to
    // jump onto), a pit, a low one-way shelf two rows up (to leap up to) or, at most three times, a wall with a
    // ladder on either side. The first and the last slot stay flat.
    int walls = 0;
    for (int slot = 1; slot < W / 10 - 1; ++slot) {
        const int x = slot * 10 + dice.roll(2, 6);
        int feature = dice.roll(0, 5);
        if (feature == 4 && walls == 3)
            feature = 5;
        switch (feature) {
        case 0:
            p[G][x] = '#';
            break;
        case 1:
            p[G][x] = p[G][x + 1] = p[G - 1][x] = p[G - 1][x + 1] = '#';
            break;
        case 2:
        case 3:
            p[G + 1][x] = p[G + 2][x] = '.';
            break;
        case 4: {
            ++walls;
            const int top = G - dice.roll(3, 5);
            for (int y = top; y <= G; ++y) {
                p[y][x] = p[y][x + 1] = '#';
                p[y][x - 1] = p[y][x + 2] = 'H';
            }
            break;
        }
        default:
            for (int i = -2; i <= 3; ++i)
                p[G - 2][x + i] = '-';
            break;
        }
    }

    // Platform tiers. A tier's spans are drawn left to right; each gets a ladder that reaches down to the first
    // tile that is not open.
    for (int tier = 0; tier < 6; ++tier) {
        const int row = G - 7 * (tier + 1) + dice.roll(0, 1);
        int x = dice.roll(2, 12);
        while (x < W - 10) {
            const int length = std::min(dice.roll(8, 24), W - 3 - x);
            const char surface = dice.roll(0, 2) == 0 ? '#' : '-';
            for (int i = 0; i < length; ++i)
                p[row][x + i] = surface;
            const int ladder = x + dice.roll(1, length - 2);
            p[row][ladder] = 'H';
            for (int y = row + 1; y < H - 1 && p[y][ladder] == '.'; ++y)
                p[y][ladder] = 'H';
            x += length + dice.roll(6, 20);
        }
    }

    // The sealed pocket, drawn last over whatever was there.
    for (int y = HuntFloor::POCKET_TOP; y <= HuntFloor::POCKET_BOTTOM; ++y) {
        for (int x = HuntFloor::POCKET_LEFT; x <= HuntFloor::POCKET_RIGHT; ++x) {
            const bool wall = y == HuntFloor::POCKET_TOP || y == HuntFloor::POCKET_BOTTOM || x == HuntFloor::POCKET_LEFT
                || x == HuntFloor::POCKET_RIGHT;
            p[y][x] = wall ? '#' : '.';
        }
    }
    return p;
}

} // namespace huntfloor_detail

// Builds the hunting floor of the seed; see HuntFloor.
inline HuntFloor makeHuntFloor(std::uint64_t seed = 1)
{
    using namespace huntfloor_detail;
    SeededDice dice(seed);
    HuntFloor floor;
    floor.picture = drawHuntFloor(dice);
    const std::vector<std::string>& p = floor.picture;

    // Spots: open tiles with footing, in the region of the ground's left end (never in the pocket).
    const std::vector<char> reachable = reachableFrom(p, { 1, HuntFloor::GROUND_ROW });
    auto isSpot = [&](int x, int y) {
        return p[y][x] != '#' && p[y][x] != 'H' && isFootingChar(p[y + 1][x])
            && reachable[static_cast<size_t>(y * HuntFloor::WIDTH + x)] != 0;
    };
    std::vector<char> taken(static_cast<size_t>(HuntFloor::WIDTH * HuntFloor::HEIGHT), 0);
    auto take = [&](int x0, int x1) {
        std::vector<sf::Vector2i> choices;
        for (int y = 1; y < HuntFloor::HEIGHT - 1; ++y)
            for (int x = x0; x < x1; ++x)
                if (isSpot(x, y) && taken[static_cast<size_t>(y * HuntFloor::WIDTH + x)] == 0)
                    choices.emplace_back(x, y);
        const sf::Vector2i spot = choices[static_cast<size_t>(dice.roll(0, static_cast<int>(choices.size()) - 1))];
        taken[static_cast<size_t>(spot.y * HuntFloor::WIDTH + spot.x)] = 1;
        return spot;
    };
    constexpr int QUARTER = HuntFloor::WIDTH / HuntFloor::PLAYER_COUNT;
    for (int k = 0; k < HuntFloor::PLAYER_COUNT; ++k)
        floor.players.push_back(take(std::max(1, k * QUARTER), std::min(HuntFloor::WIDTH - 1, (k + 1) * QUARTER)));
    for (int k = 0; k < HuntFloor::MONSTER_COUNT; ++k)
        floor.monsters.push_back(take(1, HuntFloor::WIDTH - 1));

    floor.level = makeTileLevel(p);
    return floor;
}
