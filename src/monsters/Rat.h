#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The first caves' rat: harmless vermin. It stands in one of three idle poses, then runs back and forth, hops off
// the edge of a floor and scurries out of water. It bites nobody, no search or companion looks at it, spikes and
// charms leave it alone and it drops no coins. A hit frightens it for good: it runs without rest, faster. Its body
// stays where it fell and can be carried (to a bonfire, which cooks it).
class Rat : public SpriteCreature {
public:
    static constexpr float WIDTH = 10.f;
    static constexpr float HEIGHT = 5.f;
    static constexpr float SPEED = 1.1f;
    static constexpr float SCARED_SPEED = 1.6f;
    static constexpr int HURT_STEPS = 8;
    static constexpr int WATER_STEPS = 40;

    Rat(float x, float y);
    ~Rat() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite, or placed far outside the level, is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void initSprites() override;
    std::string describeState() const override;

    std::int32_t waterTimer = 0;
    std::int32_t hurtTimer = 0;
    std::int32_t idleTimer = 1;
    std::int32_t runTimer = 0;
    bool scared = false;
    // 1 to 3.
    std::int32_t idlePose = 1;

private:
    bool refusalLogged = false;
    // The alive rat's own moves: the first running timer decides.
    void act();
    // A fresh idle spell of 60 to 240 steps in one of the three poses.
    void pickIdle();
    bool facingWall() const { return facingLeft ? hitWallLeft : hitWallRight; }

    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> idleSprites[3];
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> runSprite;
};
