#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The brood demon of the islands: a winged demon that hangs dormant until a player lingers near it or hits it, then
// hovers above its target, lays clutches of eggs that hatch into its brood and dives at the target in a straight,
// fast dash that hurts whatever it touches. It ignores gravity and knock-back; from its first dive on it flies
// through walls. Its death is a three-second fade before it drops the Treasure Key and leaves. In hard mode it is
// red, lays eggs while it flies, lays a clutch before every dive and may arm its eggs to explode.
//
// Files: BossBroodDemon.cpp (making, sprites, hits, drawing, the replicated state), BossBroodDemonAi.cpp (the step,
// waking, the approach, the clutches and the dive).
class BossBroodDemon : public BossMonster {
public:
    static constexpr float SIZE = 15.f;
    static constexpr int FRAME_SIZE = 96;
    // The big hit box round the body, and the smaller one of the dash; both centred on the body.
    static constexpr float WIDE_HIT_BOX = 45.f;
    static constexpr float DASH_HIT_BOX = 30.f;
    static constexpr float BASE_HP = 500.f;
    static constexpr float SECOND_CYCLE_HP = 1500.f;
    static constexpr float BASE_SPEED = 1.5f;
    static constexpr float SECOND_CYCLE_SPEED = 1.7f;
    static constexpr float SECOND_CYCLE_CONTACT = 2.4f;
    static constexpr float STAGGER_THRESHOLD = 50.f;
    static constexpr float STAGGER_DECAY = 1.f / 12.f;
    // Steps a valid target must stay within WAKE_DISTANCE before it wakes.
    static constexpr std::uint32_t WAKE_STEPS = 20;
    static constexpr float WAKE_DISTANCE = 128.f;
    static constexpr std::int32_t STUN_STEPS = 20;
    static constexpr std::int32_t FACING_STEPS = 40;
    static constexpr std::int32_t WOBBLE_STEPS = 30;
    static constexpr std::int32_t DEATH_STEPS = 180;
    // It hovers this far above its target's top, arrives within ARRIVAL_DISTANCE of the hover point, and looks at
    // most HOVER_SEARCH tiles round a hover point inside rock for a free one.
    static constexpr float HOVER_HEIGHT = 72.f;
    static constexpr float ARRIVAL_DISTANCE = 8.f;
    static constexpr int HOVER_SEARCH = 5;
    static constexpr float ACCELERATION = 0.07f;
    static constexpr float TURN_RATE = 0.1f;
    // The dive: the point beside and above the target it flies to, the wind-up's turn per step and the angle within
    // which the dash starts, the dash's push and top speed, and its reach from the dive point.
    static constexpr float DIVE_OFFSET = 128.f;
    static constexpr float DIVE_TURN = 0.09519978f;
    static constexpr float DIVE_AIM = 0.10471976f;
    static constexpr float DASH_PUSH = 0.3f;
    static constexpr float DASH_TOP_SPEED = 10.f;
    static constexpr float DASH_REACH = 356.f;
    static constexpr std::int32_t DASH_COOLDOWN = 30;
    // The egg leaves on this frame of the laying sheet.
    static constexpr int EGG_FRAME = 9;
    static constexpr std::int32_t EGG_DOODAD = 29;

    BossBroodDemon(float x, float y);
    ~BossBroodDemon() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy: counts its own death down, moves by the velocity it was sent.
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite (the heading included) is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // The dash hurts what it touches.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>&) override { return false; }
    // Knock-back never moves it.
    void applyForce(float, float) override { }
    int hurt(DamageInfo& info) override;
    void stun() override;
    // Held in ice it falls; the ice breaks when it reaches the level's bottom edge.
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    void runAi();
    // Wakes it once into the level's engaged bosses; it sees through stealth from then on.
    void wake();
    // Accelerates towards the unit direction, turning by at most TURN_RATE a step once at full speed.
    void steerTowards(sf::Vector2f direction);
    void startDive();

    bool isAwake() const { return awareness >= WAKE_STEPS; }

    // Members, in order.
    float heading = 0.f;
    bool diveWindUp = false;
    bool dashing = false;
    bool turning = false;
    bool awake = false;
    bool explosiveEggs = false;
    bool eggToggle = false;
    bool holdStill = false;
    std::uint32_t awareness = 0;
    std::int32_t stunTimer = 0;
    std::int32_t facingTimer = 0;
    std::int32_t wobbleTimer = 0;
    std::int32_t wobbleLength = 0;
    std::int32_t deathCounter = DEATH_STEPS;
    std::int32_t eggsLeft = 0;
    float contactMultiplier = 1.f;
    sf::Vector2f divePoint;
    sf::Vector2f dashDirection;

private:
    // Whether the target may be chased: it exists and, for a player, is neither teleporting slowly nor out of play.
    bool hasValidTarget() const;
    // Starts a clutch of `count` eggs.
    void startClutch(int count, bool explosive, bool still);
    // Lays one egg at its centre.
    void layEgg();
    void stepEggs(bool& stop);
    void approach();
    void stepDive();
    // The big hit box, or the dash's.
    void useHitBox(bool dash);
    void stepDeath();
    sf::Vector2f targetDirection() const;

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> flySprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> dashSprite;
    std::unique_ptr<Sprite> eggSprite;
    std::unique_ptr<Sprite> dieSprite;
    float jitter = 0.f;
    float alphaSource = 1.f;
    // The dying swing of the laying sheet between EGG_SWING_FRAME and its last frame.
    bool swingBack = false;
    std::int32_t swingTick = 0;
    bool activated = false;
};
