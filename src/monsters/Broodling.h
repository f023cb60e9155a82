#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The brood demon's short-lived hatchling. It hatches from a brood egg, walks the ground the way it faces, turns
// at walls, hurts the units of other teams it touches and leaves a trail of small fires; when its life runs out it
// explodes (without breaking the rock). It hunts nothing and drops nothing.
class Broodling : public SpriteCreature {
public:
    static constexpr float SIZE = 8.f;
    static constexpr int LIFE_STEPS = 1500;
    // Life left when it slows down, and the speed it slows to.
    static constexpr int TIRED_AT = 50;
    static constexpr float TIRED_SPEED = 0.25f;
    static constexpr int SHAKE_STEPS = 30;
    static constexpr int TRAIL_STEPS = 20;
    static constexpr int CONTACT_COOLDOWN = 60;

    Broodling(float x, float y);
    ~Broodling() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite, or placed far outside the level, is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // The walk on the ground: turning at walls, speeding up and the fire trail.
    void walk();

    std::int32_t shakeTimer = 0;
    std::int32_t trailTimer = 0;
    std::int32_t life = LIFE_STEPS;
    // The horizontal speed the last step moved it by.
    float lastVx = 0.f;

private:
    bool refusalLogged = false;
    // Life runs out: it is dead, and an explosion of its team goes off on it.
    void explode();

    std::unique_ptr<Sprite> moveSprite;
    float shakeOffset = 0.f;
};
