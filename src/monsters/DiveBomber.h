#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The first caves' ceiling bomber: a spider-like bomb that hangs until a target it can see passes below, lets
// go after a delay, falls steering towards the target, sits on the ground for a fuse and bursts into a fan of
// fire shrapnel thrown upwards (a champion: a ring of blue fireballs). A knock-back, ice or touching a unit
// while falling arms it: it spins and bursts at once, all round. A bomber that bursts gives no kill; one
// killed by damage is gone at once, without a burst.
class DiveBomber : public SpriteCreature {
public:
    static constexpr float SIZE = 10.f;
    static constexpr int CONTACT_COOLDOWN = 30;
    static constexpr int DROP_DELAY = 60;
    static constexpr int FUSE = 60;
    // Fragments of a burst: thrown upwards after a landing, all round when armed.
    static constexpr int LANDED_FRAGMENTS = 5;
    static constexpr int ARMED_FRAGMENTS = 10;

    DiveBomber(float x, float y);
    ~DiveBomber() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float ax, float ay) override;
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    const Sprite* getHangSprite() const { return hangSprite.get(); }
    const Sprite* getFallSprite() const { return fallSprite.get(); }
    const Sprite* getExplodeSprite() const { return explodeSprite.get(); }

    std::int32_t frameCounter = 0;
    std::int32_t damageMin = 1;
    std::int32_t damageMax = 10;
    float triggerRange = 50.f;
    bool dropping = false;
    float fallSpeedCap = 0.8f;
    float steerSpeed = 1.5f;
    float steerAccel = 0.08f;
    std::int32_t dropDelay = DROP_DELAY;
    std::int32_t fuse = FUSE;
    // On the ground at the end of the last step.
    bool wasOnGround = false;
    bool armed = false;
    // Degrees.
    float spin = 0.f;

private:
    // Armed: no fuse, no delay, the burst comes at once.
    void arm();
    // The dead flag, the dust of the burst and the fragments.
    void burst();
    bool onSolidGround() const { return onGround && !onPlatform; }

    std::unique_ptr<Sprite> hangSprite;
    std::unique_ptr<Sprite> fallSprite;
    std::unique_ptr<Sprite> explodeSprite;
};
