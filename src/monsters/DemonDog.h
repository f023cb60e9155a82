#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The ruins' hound: it runs back and forth along the ground, bouncing off walls, leaping or turning at ledges and
// hopping now and then. A target ahead of it and near crouches it for 90 steps (it re-aims every 20), then it leaps
// at a point just above the target, hurting what it touches in flight and leaving a trail of glowing afterimages.
// Cultists summon it; it passes through other hounds and through cultists.
class DemonDog : public SpriteCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr std::int32_t CROUCH_STEPS = 90;
    static constexpr std::int32_t STUN_STEPS = 34;
    static constexpr float CROUCH_REACH = 100.f;
    static constexpr float LEAP_SPEED = 5.f;
    static constexpr int TRAIL_LENGTH = 10;

    // The facing it starts with (true: left).
    DemonDog(float x, float y, bool startFacingLeft = false);
    ~DemonDog() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite is refused (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // The leap's bite: only while leaping and not stunned, once per victim in 30 steps, and a push up after it.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Hounds and cultists pass through each other.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { stunTimer = STUN_STEPS; }
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // One step of its decisions (the authority's).
    void runAi();

    // What a leap's bite deals (Strength adds to it).
    std::int32_t leapDamage = 5;
    std::int32_t stunTimer = 0;
    // Grows by 10 at each wall it bumps and shrinks by 1 on every other step: many bumps in a row make it hop.
    std::int32_t wallCounter = 0;
    std::int32_t crouchTimer = 0;
    std::int32_t leapCooldown = 0;
    bool leaping = false;
    // Where it was on each of the last steps while leaping ((-1, -1) otherwise); written at trailIndex.
    std::array<sf::Vector2f, TRAIL_LENGTH> trail;
    int trailIndex = 0;
    std::int64_t stepCounter = 0;

private:
    // A dead hound: out of reach and out of the tiles' way; it goes once its dying sheet has played.
    void lieStill();

    std::unique_ptr<Sprite> chargeSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> attackPrepSprite;
    float shake = 0.f;
    bool refusalLogged = false;
};
