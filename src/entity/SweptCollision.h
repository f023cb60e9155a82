#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct CollisionBox;

// Swept test of two moving boxes (each with the displacement of this step in vx, vy). Returns the side of A
// that B meets: 0 top, 1 right, 2 bottom, 3 left, or -1 when they neither meet during the step nor overlap
// (boxes that only touch give -1). With resolve set, a meeting moves both boxes by their displacement times
// the time of contact, and an overlap pushes each box half the depth away from the other.
int sweptAabbCollision(CollisionBox& a, CollisionBox& b, bool resolve);

// Ray from start through target (the target does not end the ray) against the box. Axis-parallel rays never
// report a hit. On a hit, out is the entry point (behind the start when the start lies inside the box).
bool rayIntersectsBox(
    sf::Vector2f start, sf::Vector2f target, float top, float left, float right, float bottom, sf::Vector2f& out);

// The cells of the integer line from (a0, b0) to (a1, b1), both ends included, first to last. The walk stops
// after 5000 cells and then appends the end cell. With thick set, every diagonal step also lists the cell
// reached by the first axis's move, so the line is 4-connected.
std::vector<sf::Vector2i> bresenhamLine(int a0, int b0, int a1, int b1, bool thick);
// The same cells written into `cells` (cleared first), so that a caller that keeps the list allocates only while
// it grows.
void bresenhamLine(int a0, int b0, int a1, int b1, bool thick, std::vector<sf::Vector2i>& cells);

// The same cells, handed one by one to visit(sf::Vector2i) in the same order without building a list; visit
// returns false to stop the walk early. True when every cell was visited.
template <typename Visit> bool walkBresenhamLine(int a0, int b0, int a1, int b1, bool thick, Visit&& visit)
{
    constexpr std::size_t maxCells = 5000;
    std::size_t cells = 0;
    // One cell handed over; false when the walk stops there.
    const auto emit = [&](int a, int b) {
        ++cells;
        return static_cast<bool>(visit(sf::Vector2i(a, b)));
    };

    // 64-bit arithmetic: the ends may be far apart.
    const std::int64_t da = std::llabs(std::int64_t(a1) - a0);
    const std::int64_t db = -std::llabs(std::int64_t(b1) - b0);
    const int stepA = a0 < a1 ? 1 : -1;
    const int stepB = b0 < b1 ? 1 : -1;
    std::int64_t error = da + db;
    int a = a0;
    int b = b0;
    while (true) {
        if (!emit(a, b))
            return false;
        if (a == a1 && b == b1)
            return true;
        if (cells >= maxCells)
            return emit(a1, b1);
        const std::int64_t doubled = 2 * error;
        const bool moveA = doubled >= db;
        const bool moveB = doubled <= da;
        if (moveA) {
            error += db;
            a += stepA;
        }
        if (moveB) {
            if (thick && moveA) {
                // Keep the line 4-connected: list the cell the first move reached before the second.
                if (!emit(a, b))
                    return false;
                if (cells >= maxCells)
                    return emit(a1, b1);
            }
            error += da;
            b += stepB;
        }
    }
}
