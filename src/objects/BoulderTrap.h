#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class Sprite;

// A pressure plate filling one floor tile, with a rolling boulder hung in the ceiling straight above it. A
// unit, a boulder, a crate or a dropped item stepping on the plate fires the trap once: a click, and six steps
// later the boulder drops. The plate starts down and must come up before it can fire, so whatever stands on it
// when the level starts does not fire it. Only the authority hangs the boulder; clients show the plate.
class BoulderTrap : public Entity {
public:
    // Steps from the press to the boulder's release.
    static constexpr std::int32_t RELEASE_STEPS = 6;
    // Untouched steps a plate held down in its first step needs before it comes up.
    static constexpr std::int32_t HOLD_STEPS = 60;

    // Snapped to the tile that holds the point.
    BoulderTrap(float x, float y);
    ~BoulderTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;

    // Presses the plate and fires the trap when it may: a trap fires once, and a plate that was still down at
    // the end of the previous step must come up first. Firing makes the trap sound outside a networked client.
    void trigger();
    // An explosion kills the plate and fires the trap.
    void onTilesExploded(int, int, int, int) override
    {
        dead = true;
        trigger();
    }
    // Whether the other entity presses the plate this step.
    bool pressedBy(const Entity& other) const;

    std::int32_t stepCount = 0;
    std::int32_t holdTimer = 0;
    bool wasPressed = true;
    bool pressed = true;
    bool touched = true;
    bool triggered = false;
    std::int32_t releaseCount = 0;
    std::weak_ptr<Entity> boulder;

private:
    // Hangs the boulder from the first solid tile above the plate.
    void hangBoulder();

    std::unique_ptr<Sprite> sprite;
};
