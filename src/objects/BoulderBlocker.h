#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

// A one-tile stop placed in rooms that keeps rolling boulders from leaving a spot in one direction. Only its
// construction exists so far: the stopping, drawing and editor behaviour come with the world objects.
class BoulderBlocker : public Entity {
public:
    BoulderBlocker(float x, float y);

    // Not built yet: a blocker does nothing on its own until the world objects give it its behaviour.
    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;

    Sprite sprite;
    bool facingLeft = false;
};
