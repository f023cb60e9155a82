#pragma once

#include "objects/SpringFitting.h"

#include <cstdint>

// A one-tile spring: whatever solid thing, unit, chest or weapon touches it is launched in its facing direction,
// units are stunned for a moment, and the spring needs a while to relax before it launches again.
class Spring : public SpringFitting {
public:
    // Facing up, stunning for 30 steps, strength 5, relaxing over 30 steps.
    Spring(float x, float y);

    void setLevel(Level* newLevel) override;
    // The picture follows the compression, which relaxes by 1 / cooldown a step (1 for a cooldown below 1).
    void step() override;
    // The base words; flags carries facing (bits 0-7), strength (bits 8-15) and stuns (bit 16).
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    // A relaxed spring launches a body with mass that overlaps it by more than a pixel.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // The fitting's keys, the strength kept to the byte the network sends it in.
    void load(const EntityLocation& location) override;

    float compression = 0.f; // 1 right after a launch, relaxing to 0
};

// The rotation of a one-tile trap's picture for its facing (0 right, 1 up, 2 left, 3 down): its sheet is drawn
// facing up.
float facingRotation(std::int32_t facing);
