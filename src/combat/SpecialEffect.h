#pragma once

#include "entity/Entity.h"

#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A short-lived picture of electricity between two points; purely visual (no collisions, the entity's default
// network state). Kind 0 is a branching bolt grown once from (x, y) toward (endX, endY) that thins out and dies
// after `period` (50) steps, lighting the map along its path. Kind 1 is a live arc between the two points: rebuilt
// every `period` steps, jittering in between, its previous shape fading as an after-image; it lives until its
// maker sets `finishing`, then dies once the after-image has faded. Any other kind does nothing and stays until
// its maker removes it.
//
// Makers add the effect to a level first (setLevel sets the defaults), then set `thin`, `doubleBolt`,
// `maxDeviation`, `period` and `fadePeriod`, move it by writing x, y, endX and endY, and end a kind 1 arc by
// setting `finishing`.
class SpecialEffect : public Entity {
public:
    static constexpr int BOLT = 0;
    static constexpr int ARC = 1;
    static constexpr int DRAW_DEPTH = 99;
    static constexpr int BOLT_LIFE = 50;
    static constexpr int ARC_PERIOD = 6;
    static constexpr int ARC_FADE_PERIOD = 6;
    // The most points one bolt of an arc is built of (a bolt across a whole floor needs far fewer).
    static constexpr std::size_t MOST_BOLT_POINTS = 16384;

    // One piece of a kind 0 bolt.
    struct Segment {
        float startX = 0.f;
        float startY = 0.f;
        float endX = 0.f;
        float endY = 0.f;
        float width = 0.f;
        float startWidth = 0.f;
    };

    // A 1 x 1 box at (x, y) that neither collides with entities nor with tiles.
    SpecialEffect(float x, float y, int kind, float endX, float endY);
    ~SpecialEffect() override;

    // Entering a level grows a bolt (kind 0, 50 steps of life) or readies an arc (kind 1: rebuilt every 6 steps,
    // fading over 6); both draw at depth 99 and light themselves.
    void setLevel(Level* newLevel) override;
    // Nothing without a level. Kind 0 thins its bolt and reveals the tiles it crosses, and dies when its life is
    // spent; kind 1 jitters, rebuilds and fades its arc (see the class comment).
    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }

    // The jitter amplitude of the arc's last jitter step: the steps left until the next rebuild over the
    // period, so an arc trembles less as it ages. Each effect has its own (0 before its first jitter).
    float getJitter() const { return jitter; }

    std::int32_t kind;
    float endX;
    float endY;
    std::int32_t period = 0;
    std::int32_t countdown = 0;
    std::int32_t fadeLeft = 0;
    std::int32_t fadePeriod = 0;
    std::vector<Segment> segments;
    std::vector<sf::Vector2f> boltPoints;
    std::vector<sf::Vector2f> fadingBoltPoints;
    float maxDeviation = 0.f;
    bool thin = false;
    bool doubleBolt = false;
    bool finishing = false;

private:
    // Kind 0: a line of 3-pixel pieces from `from` toward `to`, turning toward the end with a wobble and
    // sprouting thinner branches (each grown the same way), appended to `segments`.
    void growBranch(sf::Vector2f from, sf::Vector2f to, float width);
    // Kind 1: a jagged polyline from a to b by midpoint displacement, appended to `boltPoints` (b itself is not
    // appended; a zero-length call appends a alone). At most MOST_BOLT_POINTS are appended: the pieces left
    // then stay straight, so a bolt between far points costs no more than that.
    void buildBolt(sf::Vector2f a, sf::Vector2f b);
    // Kind 1: the current arc and the after-image into the drawing buffer.
    void drawBolt();
    // Appends the arc's core and glow quads for the polyline at intensity i to the drawing buffer.
    void drawBoltLine(const std::vector<sf::Vector2f>& points, float intensity);
    // Appends a rectangle of the length and thickness, centred on the middle of from-to and turned along it.
    void appendRectangle(sf::Vector2f from, sf::Vector2f to, float length, float thickness, sf::Color color);

    float jitter = 0.f;
    // Drawing buffer, reused every frame.
    std::vector<sf::Vertex> vertices;
    // buildBolt's stack of segments still to split, reused by every rebuild.
    std::vector<std::pair<sf::Vector2f, sf::Vector2f>> pending;
};
