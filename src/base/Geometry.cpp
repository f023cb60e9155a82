/*
 * Provides float vector maths, polygon helpers and access to packed 10-bit fields as free
 * functions without shared state. normalize holds the rule for near-zero vectors that
 * projectVector and normalized rely on. writeBits10 and readBits10 share one bounds check and one
 * bit order, so a field written at a position reads back from the same position.
 */
#include "base/Geometry.h"

#include "base/Log.h"

#include <climits>
#include <cmath>
#include <ostream>

sf::Vector2f rotateVector(const sf::Vector2f& v, float a)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    // As y grows downwards, a positive angle turns clockwise on the screen: (1, 0) turned by a
    // quarter gives (0, 1), which points down.
    return { v.x * c - v.y * s, v.y * c + v.x * s };
}

float normalize(sf::Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Dividing by a zero length would fill v with non-finite values.
    if (std::fabs(length) >= 1e-9f)
        v *= 1.0f / length;
    return length;
}

sf::Vector2f projectVector(const sf::Vector2f& v, sf::Vector2f d, bool dIsUnit)
{
    if (!dIsUnit)
        normalize(d);
    // The dot product is the length along d: (3, 4) onto (1, 0) gives 3 x (1, 0) = (3, 0).
    return d * (v.x * d.x + v.y * d.y);
}

float vectorLengthSquared(const sf::Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}

float vectorLength(const sf::Vector2f& v)
{
    return std::sqrt(vectorLengthSquared(v));
}

sf::Vector2f normalized(sf::Vector2f v)
{
    normalize(v);
    return v;
}

int worldToTile(float x)
{
    // The floor must come before the conversion, which cuts towards zero: -0.5 would become 0 and
    // land in tile 0 instead of tile -1.
    const float floored = std::floor(x);
    // Converting a float outside the int range (or NaN) is undefined; hold such values at the ends.
    if (!(floored >= -2147483648.0f))
        return INT_MIN >> 4;
    if (floored >= 2147483648.0f)
        return INT_MAX >> 4;
    // The shift divides by 16 rounding down, where a division would round towards zero: -17 >> 4
    // is -2, but -17 / 16 is -1.
    return static_cast<int>(floored) >> 4;
}

sf::Vector2f polygonCentroid(const std::vector<sf::Vector2f>& points)
{
    const size_t n = points.size();
    if (n == 0)
        return { 0.0f, 0.0f };
    if (n == 1)
        return points[0];
    if (n == 2)
        return { (points[0].x + points[1].x) * 0.5f, (points[0].y + points[1].y) * 0.5f };

    float sx = 0.0f, sy = 0.0f, area = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const sf::Vector2f& p = points[i];
        const sf::Vector2f& q = points[(i + 1) % n];
        // The cross product of each edge's ends weights that edge. For the square (0,0), (1,0),
        // (1,1), (0,1) the weights are 0, 1, 1, 0, so area is 2, sx and sy are 3, and 3 / (3 x 2)
        // gives 0.5 for both. Reversing the point order flips the sign of the sums and of area,
        // which cancels out.
        const float a = p.x * q.y - p.y * q.x;
        sx += (p.x + q.x) * a;
        sy += (p.y + q.y) * a;
        area += a;
    }
    // area is twice the signed area, so the centroid is S / (3 x area).
    const float scale = 0.33333334f / area;
    return { sx * scale, sy * scale };
}

void jarvisMarch(const std::vector<sf::Vector2f>& points, std::vector<sf::Vector2f>& outConvexHull)
{
    outConvexHull.clear();
    if (points.size() < 3) {
        outConvexHull = points;
        return;
    }

    // Start at the leftmost point; among those, the topmost; among those, the first.
    size_t start = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const sf::Vector2f& p = points[i];
        if (p.x < points[start].x || (p.x == points[start].x && p.y < points[start].y))
            start = i;
    }

    sf::Vector2f current = points[start];
    for (;;) {
        // Reaching the first corner again closes the wrap, before that corner is stored a second
        // time.
        if (!outConvexHull.empty() && current == outConvexHull.front())
            break;
        if (outConvexHull.size() > 100) {
            LOG(L_ERROR) << "jarvisMarch"
                         << ": outConvexHull.size()==" << outConvexHull.size()
                         << "! this probably should never happen!";
            // Exact float comparisons can keep a degenerate input from ever closing the wrap.
            break;
        }
        outConvexHull.push_back(current);

        sf::Vector2f candidate = points[0];
        for (size_t i = 1; i < points.size(); ++i) {
            const sf::Vector2f& p = points[i];
            if (p == current)
                continue;
            // The sign tells on which side of the line from current to candidate p lies. With
            // current (0,0), candidate (1,0) and p (0,-1) it is 0 x 0 - (-1) x 1 = 1, so p takes
            // over and the hull runs clockwise on the screen.
            const float cross
                = (p.x - current.x) * (candidate.y - current.y) - (p.y - current.y) * (candidate.x - current.x);
            const sf::Vector2f toP = p - current;
            const sf::Vector2f toCandidate = candidate - current;
            // The first test replaces a candidate that is the current corner itself and so gives
            // no direction. On a tie the farther point wins, which skips points in the middle of
            // an edge.
            if (candidate == current || cross > 0.0f
                || (cross == 0.0f && std::sqrt(vectorLengthSquared(toP)) > std::sqrt(vectorLengthSquared(toCandidate))))
                candidate = p;
        }
        current = candidate;
    }
}

namespace {

// True when the 10 bits at position p lie inside the words.
bool fieldFits(size_t wordCount, unsigned p)
{
    // The sum is made in 64 bits so that a huge p cannot wrap around and pass. With one word, p =
    // 22 fits (32 <= 32) and p = 23 does not.
    return static_cast<uint64_t>(p) + 10 <= static_cast<uint64_t>(wordCount) * 32;
}

} // namespace

void writeBits10(std::span<uint32_t> words, unsigned value, unsigned p)
{
    if (!fieldFits(words.size(), p)) {
        LOG(L_ERROR) << "writeBits10: bit position " << p << " does not fit in " << words.size() << " words";
        return;
    }
    // Going bit by bit lets a field straddle two words: at p = 28, bits 0 to 3 go to the top of
    // word 0 and bits 4 to 9 to the bottom of word 1. Zero bits are cleared explicitly, so an old
    // value is fully overwritten and the neighbours stay as they are.
    for (unsigned i = 0; i < 10; ++i) {
        const unsigned n = p + i;
        const uint32_t mask = 1u << (n % 32);
        if ((value >> i) & 1u)
            words[n / 32] |= mask;
        else
            words[n / 32] &= ~mask;
    }
}

unsigned readBits10(std::span<const uint32_t> words, unsigned p)
{
    if (!fieldFits(words.size(), p)) {
        LOG(L_ERROR) << "readBits10: bit position " << p << " does not fit in " << words.size() << " words";
        return 0;
    }
    unsigned value = 0;
    for (unsigned i = 0; i < 10; ++i) {
        const unsigned n = p + i;
        value |= ((words[n / 32] >> (n % 32)) & 1u) << i;
    }
    return value;
}

namespace sf {

std::ostream& operator<<(std::ostream& out, const Vector2f& v)
{
    return out << "(" << v.x << "," << v.y << ")";
}

std::ostream& operator<<(std::ostream& out, const Vector2i& v)
{
    return out << "(" << v.x << "," << v.y << ")";
}

} // namespace sf
