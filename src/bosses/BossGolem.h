#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;
class Weapon;

// The forest's great mushroom golem. It stands dormant until a player's hit or the sight of its target wakes it,
// then walks at its target, smashes with both fists at close range, heaves a boulder, curls into a ball and rolls
// round the arena, and in hard mode ends a roll with a homing leap that comes down with a ground-shaking landing
// and a spray of shrapnel. Whatever stands under it when it falls is crushed. Its smash and its throw are weapons
// playing the attack scripts "golem-boss-smash" and "golem-boss-throw". It is a boss: it wakes once into the
// level's engaged bosses, and its death leaves the Treasure Key and a corpse that blinks, crumbles and stays.
//
// Files: BossGolem.cpp (making, sheets, weapons, statistics, contacts, hits and drawing), BossGolemAi.cpp (the
// step and the action machine), BossGolemState.cpp (the replicated state and the client's copy).
class BossGolem : public BossMonster {
public:
    enum GolemAction : std::int32_t {
        GOLEM_IDLE = 0,
        GOLEM_WALK = 1,
        GOLEM_JUMP = 2,
        GOLEM_THROW = 3,
        GOLEM_SMASH = 4,
        GOLEM_ROLL = 5,
        GOLEM_LEAP = 6,
        GOLEM_ACTION_COUNT = 7,
    };
    enum GolemRollPhase : std::int32_t {
        ROLL_CURL = 0,
        ROLL_ROLLING = 1,
        ROLL_BRAKING = 2,
        ROLL_UNCURL = 3,
    };

    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr int FRAME_SIZE = 64;
    // Reach of its target requests, in pixels, and of the sight that wakes it, in tiles.
    static constexpr float RETARGET_RANGE = 240.f;
    static constexpr int SIGHT_TILES = 20;
    // A target closer than this (centre to centre) is attacked.
    static constexpr float ATTACK_RANGE = 30.f;
    // Steps a target keeps it engaged after it was last there, and the wait before a decision.
    static constexpr std::int32_t AGGRO_STEPS = 120;
    static constexpr std::int32_t DECISION_STEPS = 30;
    static constexpr std::int32_t WALK_STEPS = 120;
    static constexpr std::int32_t SMASH_REST_STEPS = 50;
    static constexpr std::int32_t THROW_REST_STEPS = 30;
    static constexpr std::int32_t JUMP_REST_STEPS = 30;
    static constexpr std::int32_t HARD_UNCURL_REST_STEPS = 30;
    static constexpr std::int32_t UNCURL_REST_STEPS = 180;
    // Steps a hit holds its decisions.
    static constexpr std::int32_t STUN_STEPS = 10;
    // Steps the boulder is held back, wobbling, before the throw swings.
    static constexpr std::int32_t THROW_WINDUP_STEPS = 20;
    static constexpr float JUMP_SPEED = -3.3f;
    // The roll: its top speed, how far it rolls before it brakes, and the centre points of its after-images.
    static constexpr float ROLL_TOP_SPEED = 3.f;
    static constexpr float ROLL_DISTANCE = 1000.f;
    static constexpr std::size_t TRAIL_LENGTH = 15;
    // The homing leap: its top speed and the most tiles its apex lies above the target's centre tile.
    static constexpr float LEAP_SPEED = 4.f;
    static constexpr int LEAP_APEX_TILES = 6;
    // What its fall deals to a unit under it: one standing on the ground, one in the air, another golem, a boss, a
    // player wearing a Hard Head item; the rolling body's bonus for a fall; the steps a victim is spared afterwards.
    static constexpr std::int32_t CRUSH_STANDING = 999;
    static constexpr std::int32_t CRUSH_AIRBORNE = 10;
    static constexpr std::int32_t CRUSH_GOLEM = 5;
    static constexpr std::int32_t CRUSH_BOSS = 20;
    static constexpr std::int32_t CRUSH_HARD_HEAD = 1;
    static constexpr std::int32_t ROLL_FALL_BONUS = 10;
    static constexpr std::int32_t HIT_COOLDOWN = 30;
    // The landing of the leap: the shrapnel's damage and speed.
    static constexpr std::int32_t SHRAPNEL_DAMAGE = 10;
    static constexpr float SHRAPNEL_SPEED_X = 2.5f;
    static constexpr float SHRAPNEL_SPEED_Y = -2.5f;

    BossGolem(float x, float y);
    ~BossGolem() override;

    // ---- Entity, Unit and Monster operations ----
    // Every call forgets the leap's target and lets go of its weapons (marked dead); a new level builds the sheets
    // (the "super" colours on a hard-mode level) and two new weapons.
    void setLevel(Level* newLevel) override;
    // The authority's step: collision marks, the death countdown, the AI, the weapons, friction and landings,
    // gravity and its own move.
    void step() override;
    // A client's copy between states: the same marks, weapons, move, look and after-images, with no decisions.
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole and logged once: a number that is not finite (the roll angle included) or an action the golem
    // does not have.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    // The after-images of a roll or leap, then the golem.
    void draw(sf::RenderTarget& target) override;
    // The crush of a fall and the blow of the rolling body.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Arrows deal a third (at least 1) and neither stop it nor make it cry out; any other landed hit holds its
    // decisions for STUN_STEPS. The killing hit leaves the key and ends the fight.
    int hurt(DamageInfo& info) override;
    // A hit-stun does nothing to it.
    void stun() override { }
    // Frozen: the unit's fall, its look and its reveal.
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // One pass of the action machine (the authority's step calls it).
    void runAI();
    // Wakes it once on the authority: it sees through stealth from now on, enters the engaged bosses, and decides
    // at once.
    void activate();
    // Swing the smash, or the throw with its boulder, at the rolled damage (nothing without the weapon).
    void startSmash();
    void startThrow();
    // One step of the throw: the wind-up holds the boulder back with a dying wobble, the weapon aims at the target
    // (when there is one), and the golem idles once the boulder has left.
    void stepThrow(const std::shared_ptr<Unit>& aimAt);
    // Curls up to roll.
    void startRoll();
    // The thud of a landing: dust, the stomp and a screen shake for every peer; counted on every copy.
    void stompLanding();
    // Solid, colliding and active as its state says: a leaping golem flies through bodies and tiles to its apex.
    void updateCollisionFlags();
    // The sprite now shown (never null once the golem is in a level).
    // Whether the number names one of its actions.
    static bool isKnownAction(std::int32_t value) { return value >= GOLEM_IDLE && value < GOLEM_ACTION_COUNT; }

    // ---- State (public for inspection) ----
    // The two weapons live in the level's entity list; the golem only refers to them.
    std::weak_ptr<Weapon> smashWeapon;
    std::weak_ptr<Weapon> throwWeapon;
    std::shared_ptr<Unit> leapTarget;
    std::int32_t attackDamageMin = 15;
    std::int32_t attackDamageMax = 25;
    // It has no plain touch damage: the swings add this (always 0) to their roll.
    std::int32_t contactDamage = 0;
    std::int32_t stunTimer = 0;
    std::int32_t decisionTimer = DECISION_STEPS;
    std::int32_t aggroTimer = 0;
    bool activated = false;
    bool wasOnGround = false;
    std::int32_t action = GOLEM_IDLE;
    std::int32_t actionTimer = 0;
    std::int32_t rollPhase = ROLL_CURL;
    float distanceTravelled = 0.f;
    float rollAngle = 0.f;
    float rollSpeed = 0.f;
    // Its centre in the last steps of a roll or leap, oldest first.
    std::vector<sf::Vector2f> trail;
    // One-shot events counted by the authority (wrapping at 256) and replayed by a client's copy when they change.
    std::uint8_t landingCount = 0;
    std::uint8_t smashCount = 0;
    std::uint8_t throwCount = 0;
    bool leapApexReached = false;
    std::int32_t throwWindup = 0;
    float previousX = 0.f;
    float previousY = 0.f;

private:
    // The leap's flight to its apex above the target, and its landing afterwards.
    void stepLeap();
    void landFromLeap();
    // The roll by phases.
    void stepRoll();
    // The rolled damage of a swing.
    int rollDamage() const;
    // Cancels the attack of each weapon still swinging; with `release` also marks them dead and forgets them.
    void cancelWeapons(bool release);
    // Runs each swinging weapon one step (alive) or cancels it (dead).
    void stepWeapons();
    // Keeps the after-image trail as the step does: filled while rolling or leaping, empty otherwise.
    void recordTrail();
    void resetTrail();
    // The Roll sheet played backwards from its last frame (the uncurl), or forwards from its first.
    void playRollBackwards();
    // Whether the tile under the pixel is solid.
    bool solidAt(float px, float py) const;

    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> smashSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> hurtFlashSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> rollSprite;
};
