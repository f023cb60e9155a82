#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

// A one-tile spring: whatever solid thing, unit, chest or weapon touches it is launched in its facing direction,
// units are stunned for a moment, and the spring needs a while to relax before it launches again.
// Facing: 0 right, 1 up, 2 left, 3 down.
class Spring : public Entity {
public:
    // 16 x 16, team 3, not solid, no tile collision, mass 0, always lit, draw depth -20; facing up, stunning for
    // 30 steps, strength 5, relaxing over 30 steps.
    Spring(float x, float y);

    void setLevel(Level* newLevel) override;
    // The picture follows the compression, which relaxes by 1 / cooldown a step (1 for a cooldown below 1).
    void step() override;
    void interpolate() override { step(); }
    // The base words; flags carries facing (bits 0-7), strength (bits 8-15) and stuns (bit 16).
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A relaxed spring launches a body with mass that overlaps it by more than a pixel.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Nothing pushes a spring.
    void applyForce(float, float) override { }
    // "facing", "stuns", "stunDuration", "strength", "cooldown".
    void save(EntityLocation& location) override;
    // Reads the same keys; the stun duration is also read under "stunduration", the spelling older rooms used.
    void load(const EntityLocation& location) override;
    // Turns the spring a quarter to the next facing.
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    Sprite sprite;
    std::int32_t facing = 1;
    float compression = 0.f; // 1 right after a launch, relaxing to 0
    bool stuns = true;
    std::int32_t stunDuration = 30;
    std::int32_t strength = 5;
    std::int32_t cooldown = 30;
};

// The rotation of a one-tile trap's picture for its facing (0 right, 1 up, 2 left, 3 down): its sheet is drawn
// facing up.
float facingRotation(std::int32_t facing);
