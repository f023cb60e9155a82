#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;
class Weapon;

// The ruins' walking suit of armour: it patrols the ground, turning at ledges, turns (a short hop) to face a target
// it can see behind it, and when the target is close in front winds up and stabs with a held weapon, lunging at the
// start of each stab. Its shield turns physical hits from the front to 1 damage while it is not stabbing.
// Cultists summon it; armours and cultists pass through each other.
class DemonArmor : public SpriteCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr const char* STAB_SCRIPT = "demon-armor-stab";
    static constexpr std::int32_t FIRST_COOLDOWN = 60;
    static constexpr std::int32_t STAB_COOLDOWN = 30;
    static constexpr std::int32_t WIND_UP_STEPS = 20;
    static constexpr std::int32_t TURN_STEPS = 15;
    static constexpr std::int32_t STUN_STEPS = 34;
    static constexpr std::int32_t LUNGE_STEPS = 4;
    static constexpr float LUNGE_SPEED = 2.f;
    // A target nearer than this in front, sideways and up or down, is stabbed.
    static constexpr float REACH_X = 22.f;
    static constexpr float REACH_Y = 16.f;

    // The facing it starts with (true: left).
    DemonArmor(float x, float y, bool startFacingLeft = false);
    ~DemonArmor() override;

    // Lets go of a weapon it held; with a level it takes up a new one.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy runs the whole step; only the decisions are the authority's.
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    // A state with a number that is not finite is refused (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    // No damage: it edges away from a living player that stands lower than it.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // A physical hit from the side it faces, while it is not stabbing, is blocked: 1 damage and a clang.
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // Whether a stab is in progress.
    bool stabbing() const;
    std::shared_ptr<Weapon> getWeapon() const { return weapon.lock(); }

    // What a stab adds to the script's damage (Strength adds to it).
    std::int32_t stabDamage = 5;
    std::int32_t windUpTimer = 0;
    std::int32_t swingSteps = 0;
    std::int32_t attackCooldown = FIRST_COOLDOWN;
    std::int32_t stunTimer = 0;
    std::int32_t turnTimer = 0;

private:
    // Starts the stab on the weapon.
    void startStab();
    // Marks the weapon dead and lets go of it; a running stab is cancelled first.
    void releaseWeapon();

    // The weapon lives in the level's entity list and holds its wielder; the armour only refers to it.
    std::weak_ptr<Weapon> weapon;
    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    bool refusalLogged = false;
};
