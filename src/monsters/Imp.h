#pragma once

#include "level/PathManager.h"
#include "monsters/SummonedCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// The tower's flying insect. Idle, it drifts in short bursts round a home point; alerted, it hovers near its target
// in 24-pixel hops and, once close, cackles, rises and lunges in a straight line at 3 pixels a step with an
// afterimage trailing it. A lunge that strikes poisons the victim for a long time and bounces the imp back. It
// cannot swim: in water it struggles upwards and after three seconds starts to drown. A player's summon takes the
// player as master and wears the blue palette. It is never a champion.
class Imp : public SummonedCreature {
public:
    static constexpr float SIZE = 10.f;
    // Alert counter: alert from 300; a hit or a touch from the players' side sets 330.
    static constexpr std::int32_t ALERT = 300;
    static constexpr std::int32_t ALERT_HELD = 330;
    static constexpr float NOTICE_DISTANCE = 50.f;
    static constexpr float LUNGE_DISTANCE = 64.f;
    static constexpr float LUNGE_SPEED = 3.f;
    static constexpr std::int32_t WIND_UP_STEPS = 60;
    static constexpr std::int32_t LUNGE_COOLDOWN = 180;
    static constexpr std::int32_t STAGGER_STEPS = 60;
    static constexpr std::int32_t HURT_FLASH_STEPS = 30;
    static constexpr std::int32_t BUMP_STEPS = 40;
    static constexpr std::int32_t POISON_STEPS = 7200;
    static constexpr std::int32_t HIT_COOLDOWN = 50;
    // Steps under water before it starts to drown, and between two drowning hurts.
    static constexpr std::int32_t BREATH_STEPS = 180;
    static constexpr std::int32_t DROWN_INTERVAL = 60;
    static constexpr float HOP_DISTANCE = 24.f;

    Imp(float x, float y);
    ~Imp() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // The direction and distance from the imp's centre to the point: (0, 1) and the largest float when the point is
    // the centre itself (or not a number), so that nothing divides by a zero distance.
    void directionTo(sf::Vector2f point, sf::Vector2f& direction, float& distance) const;

    const Sprite* getAfterimage() const { return afterimage.get(); }

    // Members, in order.
    std::int32_t baseDamage = 10;
    std::int32_t alertCounter = 0;
    std::int32_t staggerTimer = 0;
    std::int32_t facingTimer = 0;
    std::int32_t hurtFlash = 0;
    std::int32_t hoverTimer = 0;
    std::int32_t wanderTimer = 0;
    std::int32_t wanderPause = 0;
    std::int32_t windUp = 0;
    std::int32_t lungeCooldown = 0;
    bool lunging = false;
    bool surfacing = false;
    bool homeSet = false;
    sf::Vector2f home;
    sf::Vector2f lastStop;
    sf::Vector2f lungePoint;
    sf::Vector2f wanderDirection;
    std::int32_t drowning = 0;
    std::vector<PathManager::PathNode> path;
    std::int64_t stepCounter = 0;

private:
    void runAi();
    void updateCollisionFlags();
    // A new heading after a hover: near the target, along the master's path, or anywhere.
    sf::Vector2f chooseHeading(bool sees) const;
    void endLunge();

    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> afterimage;
    std::unique_ptr<Sprite> flySprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> dieSprite;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> walkSprite;
    bool drawAfterimage = false;
    std::uint32_t loggedCauses = 0;
};
