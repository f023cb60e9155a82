#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

// Small vector, polygon and bit-field helpers shared by movement, behaviours, attack shapes and
// replicated state. Vectors are SFML's; y grows downwards. Everything is single precision.

// v rotated by the angle a (radians).
sf::Vector2f rotateVector(const sf::Vector2f& v, float a);
// Scales v to unit length and returns its previous length. A vector shorter than 1e-9 is left unchanged
// (its length is still returned).
float normalize(sf::Vector2f& v);
// The projection of v onto the direction d. Unless dIsUnit, d is normalised first (by the rule of
// normalize, so a near-zero d is used as it is).
sf::Vector2f projectVector(const sf::Vector2f& v, sf::Vector2f d, bool dIsUnit);
float vectorLengthSquared(const sf::Vector2f& v);
float vectorLength(const sf::Vector2f& v);
// v at unit length, by the rule of normalize (a vector shorter than 1e-9 comes back as it is).
sf::Vector2f normalized(sf::Vector2f v);
// The 16-pixel tile that holds the world coordinate x (floor division: -1 and -16 give -1, -17 gives -2).
// Coordinates beyond the int range, and NaN, are held at the ends of the range.
int worldToTile(float x);

// The area-weighted centroid of a polygon. No points give (0, 0), one point itself, two their midpoint.
// A polygon of zero area gives non-finite coordinates.
sf::Vector2f polygonCentroid(const std::vector<sf::Vector2f>& points);
// The convex hull of the points by gift wrapping, into outConvexHull: each corner once, starting at the
// point with the smallest x (then smallest y, then the first), in wrap order; points on an edge between
// two corners are left out. Fewer than three points are copied as they are. A wrap that fails to close
// within 100 points (degenerate input) logs an ERROR and stops there.
void jarvisMarch(const std::vector<sf::Vector2f>& points, std::vector<sf::Vector2f>& outConvexHull);

// 10-bit fields packed into an array of 32-bit words: bit n of the array is bit n % 32 of word n / 32.
// Writes the low 10 bits of value at bit position p. A field that would not fit in the words logs an
// ERROR and changes nothing.
void writeBits10(std::span<uint32_t> words, unsigned value, unsigned p);
// The 10-bit field at bit position p (0 with an ERROR when it does not fit in the words).
unsigned readBits10(std::span<const uint32_t> words, unsigned p);

// Log and stream output: "(x,y)" with the stream's own number formatting and no blanks. In SFML's
// namespace so that any stream finds them.
namespace sf {
std::ostream& operator<<(std::ostream& out, const Vector2f& v);
std::ostream& operator<<(std::ostream& out, const Vector2i& v);
} // namespace sf
