/*
 * Checks vector, tile, polygon and bit-field helpers against hand-computed results, mostly as
 * tables run through one loop. The convex hull and bit-field tests use the temporary-folder
 * fixture because they also inspect the log, where runaway or refused input is reported. Screen
 * coordinates apply, with y growing downwards, which decides the direction of rotation and the
 * order of hull corners.
 */
#include "base/Geometry.h"
#include "support/TempFolderTest.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {

TEST(GeometryTest, VectorFunctions)
{
    sf::Vector2f zero(0.0f, 0.0f);
    // The return value is the length before scaling; a zero vector must come back unchanged, not
    // divided by zero.
    EXPECT_EQ(normalize(zero), 0.0f);
    EXPECT_EQ(zero, sf::Vector2f(0.0f, 0.0f));

    sf::Vector2f tiny(1e-10f, 0.0f); // below 1e-9: left as it is
    EXPECT_FLOAT_EQ(normalize(tiny), 1e-10f);
    EXPECT_EQ(tiny.x, 1e-10f);

    sf::Vector2f v(3.0f, 4.0f);
    EXPECT_EQ(normalize(v), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    struct ProjectCase {
        sf::Vector2f v, d;
        bool dIsUnit;
        sf::Vector2f expected;
    };
    // For a direction not marked as unit, the result is d * (v.d) / (d.d), so x is 10 * 20 / 100 =
    // 2. With the flag set the division is skipped, giving 10 * 20 = 200. A zero direction must
    // yield zero, not NaN.
    const ProjectCase projections[] = {
        { { 2, 3 }, { 10, 0 }, false, { 2, 0 } },
        { { 2, 3 }, { 10, 0 }, true, { 200, 0 } }, // taken at its word: not normalised
        { { 2, 3 }, { 0, -1 }, true, { 0, 3 } },
        { { 2, 3 }, { 0, 0 }, false, { 0, 0 } },
    };
    for (const auto& c : projections) {
        const sf::Vector2f p = projectVector(c.v, c.d, c.dIsUnit);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.d << " unit " << c.dIsUnit;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.d << " unit " << c.dIsUnit;
    }

    // y grows downwards: a quarter turn takes +x to +y.
    const sf::Vector2f r = rotateVector({ 1.0f, 0.0f }, 3.14159265f / 2.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_EQ(vectorLengthSquared({ -3.0f, 4.0f }), 25.0f);
}

TEST(GeometryTest, WorldToTileIsFloorDivisionBy16)
{
    // Truncation would put -0.5 in tile 0 and make that tile twice as wide. Values beyond the int
    // range end at the tile of the nearest int limit and NaN at the lowest tile, since converting
    // such floats to int directly is undefined in C++.
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 },
        { 15.9f, 0 },
        { 16.0f, 1 },
        { -0.5f, -1 },
        { -1.0f, -1 },
        { -16.0f, -1 },
        { -17.0f, -2 },
        { 1e20f, INT_MAX >> 4 },
        { -1e20f, INT_MIN >> 4 },
        { NAN, INT_MIN >> 4 },
    };
    for (const auto& [x, tile] : cases)
        EXPECT_EQ(worldToTile(x), tile) << x;
}

TEST(GeometryTest, Centroid)
{
    struct Case {
        std::vector<sf::Vector2f> points;
        sf::Vector2f expected;
    };
    // Fewer than three points enclose no area, so they have their own answers: the origin, the
    // point itself or the midpoint. The triangle gives ((0 + 6 + 0) / 3, (0 + 0 + 3) / 3) = (2,
    // 1).
    const Case cases[] = {
        { {}, { 0, 0 } },
        { { { 7, -2 } }, { 7, -2 } },
        { { { 0, 0 }, { 3, 5 } }, { 1.5f, 2.5f } },
        { { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }, { 1, 1 } },
        { { { 0, 2 }, { 2, 2 }, { 2, 0 }, { 0, 0 } }, { 1, 1 } }, // the other winding
        { { { 0, 0 }, { 6, 0 }, { 0, 3 } }, { 2, 1 } },
    };
    for (const auto& c : cases) {
        const sf::Vector2f centre = polygonCentroid(c.points);
        EXPECT_NEAR(centre.x, c.expected.x, 1e-5f) << c.points.size() << " points";
        EXPECT_NEAR(centre.y, c.expected.y, 1e-5f) << c.points.size() << " points";
    }
    // Collinear points enclose zero area and the result is not finite, so a caller cannot take it
    // as a position.
    const sf::Vector2f flat = polygonCentroid({ { 0, 0 }, { 1, 1 }, { 2, 2 } });
    EXPECT_FALSE(std::isfinite(flat.x));
}

class JarvisMarchTest : public TempFolderTest { };

TEST_F(JarvisMarchTest, HullCornersInWrapOrder)
{
    struct Case {
        const char* name;
        std::vector<sf::Vector2f> points;
        std::vector<sf::Vector2f> hull; // clockwise on screen (y down)
    };
    // The wrap starts at the leftmost point and does not repeat it at the end. Two points keep
    // their input order, even though (1, 1) lies further left than (5, 5).
    const Case cases[] = {
        { "square and centre", { { 2, 2 }, { 1, 1 }, { 0, 0 }, { 2, 0 }, { 0, 2 } },
            { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } } },
        { "edge midpoints are skipped",
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 1 } },
            { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } } },
        { "leftmost ties: smallest y starts", { { 0, 5 }, { 3, 3 }, { 0, 1 } }, { { 0, 1 }, { 3, 3 }, { 0, 5 } } },
        { "duplicates", { { 1, 1 }, { 0, 0 }, { 0, 0 }, { 2, 0 }, { 1, 1 } }, { { 0, 0 }, { 2, 0 }, { 1, 1 } } },
        { "two points copied", { { 5, 5 }, { 1, 1 } }, { { 5, 5 }, { 1, 1 } } },
        { "none", {}, {} },
    };
    for (const auto& c : cases) {
        std::vector<sf::Vector2f> hull { { 9, 9 } }; // emptied first
        jarvisMarch(c.points, hull);
        EXPECT_EQ(hull, c.hull) << c.name;
    }
    EXPECT_FALSE(logContains("jarvisMarch"));
}

TEST_F(JarvisMarchTest, WrapThatCannotCloseEndsAfterLogging)
{
    // The leftmost point has a NaN coordinate: it never compares equal, so the wrap never returns to it.
    const std::vector<sf::Vector2f> points { { NAN, 0 }, { 1, 1 }, { 2, 0 } };
    std::vector<sf::Vector2f> hull;
    jarvisMarch(points, hull);
    // Only three points go in, so the hull is full of repeats by the time the size limit ends the
    // loop.
    EXPECT_EQ(hull.size(), 101u);
    EXPECT_TRUE(logContains("ERROR  : jarvisMarch: outConvexHull.size()==101! this probably should never happen!"));
}

class BitsTest : public TempFolderTest { };

TEST_F(BitsTest, TenBitFieldsTouchOnlyTheirBits)
{
    struct Case {
        unsigned value, position;
        std::array<uint32_t, 3> written; // the words after writing the value into zeros
        std::array<uint32_t, 3> field; // the field's own bits
    };
    // At position 27 the low 5 bits go to the top of word 0 and the high 5 bits to the bottom of
    // word 1. Position 86 is the last that fits, as 86 + 10 = 3 * 32; there 0xFFFFFC01 masks to 1,
    // stored as 1 << 22 in word 2.
    const Case cases[] = {
        // bits 27 to 36: across a word boundary
        { 1023, 27, { 0xF8000000u, 0x0000001Fu, 0 }, { 0xF8000000u, 0x0000001Fu, 0 } },
        { 1023, 0, { 0x000003FFu, 0, 0 }, { 0x000003FFu, 0, 0 } },
        // ends at the top bit of word 0
        { 0x2AB, 22, { 0xAAC00000u, 0, 0 }, { 0xFFC00000u, 0, 0 } },
        // only the low 10 bits of the value count; the last field that fits
        { 0xFFFFFC01u, 86, { 0, 0, 0x00400000u }, { 0, 0, 0xFFC00000u } },
    };
    for (const auto& c : cases) {
        std::array<uint32_t, 3> zeros {};
        writeBits10(zeros, c.value, c.position);
        EXPECT_EQ(zeros, c.written) << c.position;
        EXPECT_EQ(readBits10(zeros, c.position), c.value & 1023u) << c.position;

        // Starting from zeros reveals stray bits being set; starting from ones reveals bits left
        // uncleared inside the field or lost outside it.
        std::array<uint32_t, 3> ones { ~0u, ~0u, ~0u };
        writeBits10(ones, c.value, c.position);
        for (size_t w = 0; w < 3; ++w)
            EXPECT_EQ(ones[w], ~c.field[w] | c.written[w]) << c.position << " word " << w;
        EXPECT_EQ(readBits10(ones, c.position), c.value & 1023u) << c.position;
    }
}

TEST_F(BitsTest, FieldPastTheEndIsRefused)
{
    std::array<uint32_t, 2> words { 0x12345678u, 0x9ABCDEF0u };
    // Two words hold 64 bits, so 54 is the last start that fits.
    writeBits10(words, 1023, 55);
    EXPECT_EQ(words[0], 0x12345678u);
    EXPECT_EQ(words[1], 0x9ABCDEF0u);
    EXPECT_EQ(readBits10(words, 55), 0u);
    // Adding 10 to this position in 32 bits wraps to 9, so a bounds check written as a plain sum
    // would accept it.
    EXPECT_EQ(readBits10(words, 4294967295u), 0u);
    EXPECT_TRUE(logContains("ERROR  : writeBits10: bit position 55 does not fit in 2 words"));
    EXPECT_TRUE(logContains("ERROR  : readBits10: bit position 55 does not fit in 2 words"));
}

TEST(GeometryTest, VectorStreamOutput)
{
    std::ostringstream out;
    out << sf::Vector2f(1.5f, -2.0f) << sf::Vector2i(-3, 40) << sf::Vector2f(0.1f, 1e7f);
    EXPECT_EQ(out.str(), "(1.5,-2)(-3,40)(0.1,1e+07)");
}

} // namespace
