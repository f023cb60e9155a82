#pragma once

#include "monsters/FlagStateCreature.h"

#include <cstdint>
#include <memory>

class SpellEntity;
class Sprite;

// The forest temple's fire tortoise: it paces the ground in short walks that stop at ledges and walls; once it has
// watched its target for a while it withdraws into its shell and spins towards the target for three seconds while a
// fire swings around it, then comes out and waits three seconds before the next spin. The fire does the harm; the
// tortoise itself deals no contact damage.
class Tortoise : public FlagStateCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr std::int32_t ALERT = 60;
    static constexpr std::int32_t ALERT_HOLD = 120;
    static constexpr float SIGHT = 125.f;
    static constexpr std::int32_t WIND_UP_STEPS = 30;
    static constexpr std::int32_t SPIN_STEPS = 180;
    static constexpr std::int32_t WIND_DOWN_STEPS = 30;
    static constexpr std::int32_t SPIN_COOLDOWN_STEPS = 180;
    static constexpr std::int32_t BUMP_STEPS = 40;
    static constexpr std::int32_t HURT_FLASH_STEPS = 30;
    static constexpr std::int32_t WANDER_STEPS = 120;
    // How far from its centre the fire swings.
    static constexpr float FIRE_REACH = 23.f;
    // The value a running timer takes on a client when its bit turns on.
    static constexpr std::int32_t RECEIVED_TIMER = 60;

    Tortoise(float x, float y);
    ~Tortoise() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    int hurt(DamageInfo& info) override;
    void stun() override;
    // Its sprite is placed before it moves.
    void applyPhysics() override;
    void initSprites() override;

    // Ends a spin: out of the shell, the cool-down starts and the fire goes out.
    void stopSpinning();
    // Sparks from the fire (each machine's own particles).
    void emitFireParticles();

    const std::shared_ptr<SpellEntity>& getFire() const { return fire; }

    std::int32_t baseDamage = 0;
    bool spinning = false;
    std::int32_t windUpTimer = 0;
    std::int32_t spinTimer = 0;
    std::int32_t windDownTimer = 0;
    std::int32_t spinCooldown = 0;
    // Set for good once it has been lit enough to be seen: it does not walk before.
    bool noticed = false;
    std::int32_t walkTimer = 0;
    std::int32_t pauseTimer = 0;
    std::int32_t bumpTimer = 0;
    std::int32_t hurtFlashTimer = 0;
    std::int32_t wanderCounter = 0;
    float wanderX = 0.f;
    float wanderY = 0.f;

protected:
    // Its stun travels as a bit, its fire as a bit and the fire's network id (the state's second word).
    void stateFields(Fields& fields) override;
    // A dead body slows on the ground; a living one is solid and its fire sparks.
    void followOnCopy() override;
    void describeLiving(std::ostream& text) const override;
    void describeAlso(std::ostream& text) const override;

private:
    void runAi();
    void putOutFire();
    bool floorAt(int column, int row) const;
    // How far through its loop the current sprite is, 0 to below 1.
    float spriteProgress() const;

    std::shared_ptr<SpellEntity> fire;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> spinStartEndSprite;
    std::unique_ptr<Sprite> spinAttackSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;
};
