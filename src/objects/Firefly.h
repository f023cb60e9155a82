#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>

// An ambient glowing insect that drifts around the point where it was placed. Only its construction exists so
// far: drifting, blinking and drawing come with the world objects.
class Firefly : public Entity {
public:
    // Takes one random draw for its age (the blink phase), then one each for the horizontal and the vertical
    // velocity, in that order.
    Firefly(float x, float y);

    // Not built yet: a firefly stands still and draws nothing until the world objects give it its behaviour.
    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;

    bool excited = false;
    float glow = 0.f;
    Sprite sprite;
    // The point it drifts around: where it was placed.
    float homeX;
    float homeY;
    std::int32_t age;
};
