/*
 * Checks the swept box collision, the ray against a box and the Bresenham line functions. The
 * collision and ray tables name the failing row through SCOPED_TRACE, and the helper box builds
 * boxes whose velocity defaults to rest. A larger y is lower on the screen. No state passes from
 * one test to the next. The listing form of the line is the reference that the walking and the
 * list-filling forms are held to.
 */
#include "entity/SweptCollision.h"
#include "entity/Entity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

CollisionBox box(float x, float y, float w, float h, float vx = 0.f, float vy = 0.f)
{
    CollisionBox b(x, y, w, h);
    b.vx = vx;
    b.vy = vy;
    return b;
}

struct SweptCase {
    const char* name;
    CollisionBox a;
    CollisionBox b;
    // The side of A that is hit: 0 top, 1 right, 2 bottom, 3 left, and -1 for no contact. In the
    // 4-deep case from above, B spans y 4 to 20 and A starts at 16, so A's top is hit and each box
    // gives way by 2.
    int side;
    // Positions after a resolving call.
    float ax;
    float ay;
    float bx;
    float by;
};

TEST(SweptCollisionTest, SweptAabbCollisionSidesAndResolution)
{
    const SweptCase cases[] = {
        { "touching from above is no contact", box(0, 16, 16, 16), box(0, 0, 16, 16), -1, 0, 16, 0, 0 },
        { "touching from the side is no contact", box(0, 0, 16, 16), box(16, 0, 16, 16), -1, 0, 0, 16, 0 },
        { "apart and still", box(0, 0, 16, 16), box(40, 0, 16, 16), -1, 0, 0, 40, 0 },
        { "4 deep from above: 2 each", box(0, 16, 16, 16), box(0, 4, 16, 16), 0, 0, 18, 0, 2 },
        { "4 deep from below: 2 each", box(0, 0, 16, 16), box(0, 12, 16, 16), 2, 0, -2, 0, 14 },
        { "6 deep on the right: 3 each", box(0, 0, 16, 32), box(10, 0, 16, 32), 1, -3, 0, 13, 0 },
        { "6 deep on the left: 3 each", box(10, 0, 16, 32), box(0, 0, 16, 32), 3, 13, 0, -3, 0 },
        // B, 4 pixels right of A, comes 10 pixels closer: contact at t = 0.4 on A's right.
        { "approaching the right side", box(0, 0, 16, 16), box(20, 0, 16, 16, -10, 0), 1, 0, 0, 16, 0 },
        // Both move: A down 8, B up 8; 8 pixels apart, contact at t = 0.5 on A's bottom.
        { "closing vertically", box(0, 0, 16, 16, 0, 8), box(0, 24, 16, 16, 0, -8), 2, 0, 4, 0, 20 },
        { "moving apart", box(0, 0, 16, 16), box(20, 0, 16, 16, 10, 0), -1, 0, 0, 20, 0 },
    };
    for (const SweptCase& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionBox a = c.a;
        CollisionBox b = c.b;
        // With false the call must report the side and leave both boxes where they were. The
        // second call depends on this, as it reuses the same a and b.
        EXPECT_EQ(sweptAabbCollision(a, b, false), c.side);
        EXPECT_EQ(a.x, c.a.x);
        EXPECT_EQ(a.y, c.a.y);
        EXPECT_EQ(b.x, c.b.x);
        EXPECT_EQ(b.y, c.b.y);

        EXPECT_EQ(sweptAabbCollision(a, b, true), c.side);
        EXPECT_FLOAT_EQ(a.x, c.ax);
        EXPECT_FLOAT_EQ(a.y, c.ay);
        EXPECT_FLOAT_EQ(b.x, c.bx);
        EXPECT_FLOAT_EQ(b.y, c.by);
    }
}

struct RayCase {
    const char* name;
    sf::Vector2f start;
    sf::Vector2f target;
    bool hit;
    sf::Vector2f out;
};

// The ray starts at start and runs on past target: from (0, 4) toward (2, 6) it goes one down per
// one right and meets x = 10 at y = 14. Rows with a ray parallel to an axis expect no hit although
// the ray crosses the box, and a start inside the box expects the entry point behind the start.
TEST(SweptCollisionTest, RayIntersectsBoxTable)
{
    // The box spans x 10..20 and y 10..20.
    const RayCase cases[] = {
        { "diagonal hit", { 0.f, 0.f }, { 1.f, 1.f }, true, { 10.f, 10.f } },
        { "the target does not end the ray", { 0.f, 4.f }, { 2.f, 6.f }, true, { 10.f, 14.f } },
        { "horizontal ray through the box", { 0.f, 15.f }, { 30.f, 15.f }, false, {} },
        { "vertical ray through the box", { 15.f, 0.f }, { 15.f, 30.f }, false, {} },
        { "pointing away", { 0.f, 0.f }, { -1.f, -1.f }, false, {} },
        { "passing beside", { 0.f, 25.f }, { 30.f, 26.f }, false, {} },
        { "start inside enters behind it", { 15.f, 15.f }, { 16.f, 16.f }, true, { 10.f, 10.f } },
        { "start equal to target", { 0.f, 0.f }, { 0.f, 0.f }, false, {} },
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The -99 pair marks an output that nobody wrote; after a miss it must still be there.
        sf::Vector2f out(-99.f, -99.f);
        EXPECT_EQ(rayIntersectsBox(c.start, c.target, 10.f, 10.f, 20.f, 20.f, out), c.hit);
        if (c.hit) {
            EXPECT_NEAR(out.x, c.out.x, 1e-4f);
            EXPECT_NEAR(out.y, c.out.y, 1e-4f);
        } else {
            EXPECT_EQ(out, sf::Vector2f(-99.f, -99.f));
        }
    }
}

TEST(SweptCollisionTest, BresenhamLineListsBothEndsInOrder)
{
    const std::vector<sf::Vector2i> flat = bresenhamLine(0, 0, 3, 0, false);
    EXPECT_EQ(flat, (std::vector<sf::Vector2i> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }));
    const std::vector<sf::Vector2i> back = bresenhamLine(2, 2, 0, 0, false);
    EXPECT_EQ(back, (std::vector<sf::Vector2i> { { 2, 2 }, { 1, 1 }, { 0, 0 } }));
    EXPECT_EQ(bresenhamLine(5, -3, 5, -3, false), (std::vector<sf::Vector2i> { { 5, -3 } }));

    // A shallow line: one cell per step along the long axis.
    const std::vector<sf::Vector2i> shallow = bresenhamLine(0, 0, 6, 2, false);
    ASSERT_EQ(shallow.size(), 7u);
    EXPECT_EQ(shallow.front(), sf::Vector2i(0, 0));
    EXPECT_EQ(shallow.back(), sf::Vector2i(6, 2));
}

TEST(SweptCollisionTest, BresenhamLineStopsAfter5000CellsAndAppendsTheEnd)
{
    // The long axis takes 5000 cells, x 0 to 4999, and the true end is appended, which makes 5001.
    // At x = 4999 the line has moved 4999 * 7 / 100000 down, about 0.35, so y still rounds to 0.
    const std::vector<sf::Vector2i> line = bresenhamLine(0, 0, 100000, 7, false);
    ASSERT_EQ(line.size(), 5001u);
    EXPECT_EQ(line[4999], sf::Vector2i(4999, 0));
    EXPECT_EQ(line.back(), sf::Vector2i(100000, 7));
    // Far-apart ends do not overflow.
    EXPECT_EQ(bresenhamLine(-2000000000, 0, 2000000000, 0, false).size(), 5001u);
}

TEST(SweptCollisionTest, ThickBresenhamLineIsFourConnected)
{
    // Four-connected means that no step is diagonal, so 3 steps across and 3 down each add a cell
    // to the first one: 1 + 3 + 3 = 7.
    const std::vector<sf::Vector2i> line = bresenhamLine(0, 0, 3, 3, true);
    ASSERT_EQ(line.size(), 7u);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const sf::Vector2i d = line[i] - line[i - 1];
        EXPECT_EQ(std::abs(d.x) + std::abs(d.y), 1) << i;
    }
    EXPECT_EQ(line.back(), sf::Vector2i(3, 3));
}

TEST(SweptCollisionTest, WalkedAndKeptLinesHoldTheListedCellsAndAWalkStopsWhenAsked)
{
    struct Case {
        int a0, b0, a1, b1;
        bool thick;
    };
    const Case cases[] = {
        { 0, 0, 6, 2, false }, { 2, 2, 0, 0, false }, { 0, 0, 3, 3, true }, { -4, 7, 9, -1, true },
        { 0, 0, 100000, 7, false }, // cut after 5000 cells, then the end
    };
    for (const Case& c : cases) {
        const std::vector<sf::Vector2i> listed = bresenhamLine(c.a0, c.b0, c.a1, c.b1, c.thick);
        std::vector<sf::Vector2i> walked;
        EXPECT_TRUE(walkBresenhamLine(c.a0, c.b0, c.a1, c.b1, c.thick, [&walked](sf::Vector2i cell) {
            walked.push_back(cell);
            return true;
        }));
        EXPECT_EQ(walked, listed) << c.a0 << "," << c.b0 << " to " << c.a1 << "," << c.b1;

        // Written into a kept list that still holds a longer line: the list holds this line alone.
        std::vector<sf::Vector2i> kept(6000, sf::Vector2i(-1, -1));
        bresenhamLine(c.a0, c.b0, c.a1, c.b1, c.thick, kept);
        EXPECT_EQ(kept, listed);

        // Stopped at the third cell: nothing after it is visited, and the walk says so.
        std::vector<sf::Vector2i> stopped;
        EXPECT_FALSE(walkBresenhamLine(c.a0, c.b0, c.a1, c.b1, c.thick, [&stopped](sf::Vector2i cell) {
            stopped.push_back(cell);
            // Answers true, true, false, so the visitor itself ends the walk. The line from (2, 2)
            // to (0, 0) has just three cells: there the stop falls on the last one, and the walk
            // must still return false.
            return stopped.size() < 3;
        }));
        EXPECT_EQ(stopped, std::vector<sf::Vector2i>(listed.begin(), listed.begin() + 3));
    }
}

} // namespace
