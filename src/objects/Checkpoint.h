#pragma once

#include "entity/Entity.h"

// A marker that rooms can place: the respawn anchor that players remember when they touch it. It has no
// behaviour of its own and is replicated to clients like any other networked entity.
class Checkpoint : public Entity {
public:
    Checkpoint(float x, float y);

    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
};
