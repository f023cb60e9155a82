/*
 * Tells where two moving boxes meet, where a ray enters a box and which cells an integer line
 * crosses, keeping no state between calls. The box test shrinks the pair to one point and one
 * rectangle, so a single loop over four edges covers both the swept and the overlapping case. The
 * line functions collect what walkBresenhamLine visits, into a new list or the caller's.
 */
#include "entity/SweptCollision.h"

#include "entity/Entity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int sweptAabbCollision(CollisionBox& a, CollisionBox& b, bool resolve)
{
    // The Minkowski difference A - B: the boxes overlap when it holds the origin. The origin travels through it
    // with the motion of B relative to A.
    const float w = a.width + b.width;
    const float h = a.height + b.height;
    const sf::Vector2f relative(b.vx - a.vx, b.vy - a.vy);
    const sf::Vector2f edges[4] = { { w, 0.f }, { 0.f, h }, { -w, 0.f }, { 0.f, -h } };

    // The walk starts at the difference's top-left corner and goes clockwise on screen, which
    // makes k the side number returned.
    sf::Vector2f corner(a.x - b.x - b.width, a.y - b.y - b.height);
    bool outside = false;
    float smallest = 999999.f;
    int smallestEdge = -1;
    for (int k = 0; k < 4; ++k) {
        const sf::Vector2f& edge = edges[k];
        const sf::Vector2f next = corner + edge;
        if (next.y * corner.x - next.x * corner.y < 0.f) {
            // The origin lies beyond this edge: does the relative motion cross it during the step?
            outside = true;
            const float d = edge.y * relative.x - edge.x * relative.y;
            if (d != 0.f) {
                // t is the share of the step until contact, u the place along the edge. A 10 x 10
                // box A resting at (0, 0) and an equal B at (0, -15) with vy 10 give t = 0.5, so B
                // stops at y = -10, touching A.
                const float t = (edge.y * corner.x - edge.x * corner.y) / d;
                const float u = (relative.y * corner.x - relative.x * corner.y) / d;
                if (t >= 0.f && t <= 1.f && u >= 0.f && u <= 1.f) {
                    if (resolve) {
                        a.x += t * a.vx;
                        a.y += t * a.vy;
                        b.x += t * b.vx;
                        b.y += t * b.vy;
                    }
                    return k;
                }
            }
        } else {
            const float distance = (k % 2 == 0) ? std::fabs(corner.y) : std::fabs(corner.x);
            if (distance < smallest) {
                smallest = distance;
                smallestEdge = k;
            }
        }
        corner = next;
    }
    if (outside)
        return -1;

    // Overlapping: each box moves half the depth away from the other across the shallowest edge.
    if (resolve) {
        // m is negative: a depth of 4 gives -2, so for side 0 A moves down 2 and B up 2.
        const float m = -0.5f * smallest;
        switch (smallestEdge) {
        case 0:
            a.y -= m;
            b.y += m;
            break;
        case 1:
            a.x += m;
            b.x -= m;
            break;
        case 2:
            a.y += m;
            b.y -= m;
            break;
        case 3:
            a.x -= m;
            b.x += m;
            break;
        default:
            break;
        }
    }
    return smallest != 0.f ? smallestEdge : -1;
}

bool rayIntersectsBox(
    sf::Vector2f start, sf::Vector2f target, float top, float left, float right, float bottom, sf::Vector2f& out)
{
    sf::Vector2f d = target - start;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length >= 1e-9f)
        d /= length;
    // A zero component would divide by zero below; a start equal to the target ends here too.
    if (d.x == 0.f || d.y == 0.f)
        return false;

    const float tx1 = (left - start.x) / d.x;
    const float tx2 = (right - start.x) / d.x;
    const float ty1 = (top - start.y) / d.y;
    const float ty2 = (bottom - start.y) / d.y;
    // The ray is inside the box between the later of the two axis entries and the earlier of the
    // two exits.
    const float tmin = std::fmax(std::fmin(tx1, tx2), std::fmin(ty1, ty2));
    const float tmax = std::fmin(std::fmax(tx1, tx2), std::fmax(ty1, ty2));
    if (tmax < 0.f || tmin > tmax)
        return false;
    out = start + d * tmin;
    return true;
}

std::vector<sf::Vector2i> bresenhamLine(int a0, int b0, int a1, int b1, bool thick)
{
    std::vector<sf::Vector2i> cells;
    bresenhamLine(a0, b0, a1, b1, thick, cells);
    return cells;
}

void bresenhamLine(int a0, int b0, int a1, int b1, bool thick, std::vector<sf::Vector2i>& cells)
{
    constexpr std::int64_t maxCells = 5000;
    cells.clear();
    const std::int64_t da = std::llabs(std::int64_t(a1) - a0);
    const std::int64_t db = std::llabs(std::int64_t(b1) - b0);
    // Room for a plain line, or for a capped one plus its end cell; a thick line may outgrow it.
    cells.reserve(static_cast<std::size_t>(std::min<std::int64_t>(std::max(da, db) + 1, maxCells + 1)));
    walkBresenhamLine(a0, b0, a1, b1, thick, [&cells](sf::Vector2i cell) {
        cells.push_back(cell);
        return true;
    });
}
