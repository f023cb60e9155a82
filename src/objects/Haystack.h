#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

// A cushion of hay on a floor, wall or ceiling: a unit hitting it fast throws up hay and squashes it for that
// step. It never changes how the unit moves.
class Haystack : public Entity {
public:
    // 16 x 16, team 3, not solid, no tile collision, mass 0, always lit, facing up.
    Haystack(float x, float y);

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A unit faster than 2 pixels a step across the hay throws up two bits of hay per pixel of speed.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }
    // "facing".
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    Sprite sprite;
    std::int32_t facing = 1;
    bool squashed = false; // hit hard during this step
};
