#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>

// An ambient glowing insect that drifts around the point where it was placed and lights up the tiles around it
// when it blinks. Each machine has only the fireflies its own rooms made.
class Firefly : public Entity {
public:
    // Largest distance from home, in pixels, before a drift away from it is slowed.
    static constexpr float HOME_RANGE_X = 64.f;
    static constexpr float HOME_RANGE_Y = 32.f;

    // Takes one random draw for its age (the blink phase), then one each for the horizontal and the vertical
    // velocity, in that order. 8 x 8, draw depth 99, never removed for being dead, touches nothing.
    Firefly(float x, float y);

    // Starts the picture on a random frame and tick; home is where it joins the level.
    void setLevel(Level* newLevel) override;
    // Drifts (slowed 5 % a step while drifting away beyond its range), blinks and lights up around it.
    void step() override;
    void interpolate() override { }
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }

    bool excited = false;
    float glow = 0.f; // 0 to 1
    Sprite sprite;
    // The point it drifts around: where it was placed.
    float homeX;
    float homeY;
    std::int32_t age;
    // Set by the camp's hard-mode lever.
    bool dimmed = false;
};
