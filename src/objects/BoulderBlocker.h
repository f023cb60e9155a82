#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <string>

// A one-tile stop placed in rooms that keeps rolling boulders from leaving a spot in one direction: a blocker
// facing left stops a boulder rolling right at its right edge, one facing right stops a boulder rolling left at
// its left edge. Only grounded boulders of the rolling variant are stopped; nothing else notices it.
class BoulderBlocker : public Entity {
public:
    // 16 x 16, neither solid nor colliding with tiles, untouchable, mass 0, always lit.
    BoulderBlocker(float x, float y);

    void setLevel(Level* newLevel) override;
    void step() override { }
    void interpolate() override { }
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Only boulders meet a blocker.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // "facingLeft".
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    Sprite sprite;
    bool facingLeft = false;
};
