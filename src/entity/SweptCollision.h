#pragma once

#include <SFML/System/Vector2.hpp>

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
