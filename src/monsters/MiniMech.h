#pragma once

#include "monsters/Machine.h"
#include "level/PathManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// The factory's small spider robot. It crawls along floors, up walls and across ceilings, burrows through solid
// walls to come out beside its target, and attacks in two ways: it charges and pounces, shocking what it lands on,
// or it charges and fires a pair of sparks that run along the surface it stands on. Until it first sees a target
// or is hit it is passive and only patrols. A dead mini mech stays in the level.
//
// Files: MiniMech.cpp (the class, its attacks, hits, network state and drawing) and MiniMechMovement.cpp (its
// movement on floors, walls and ceilings, and burrowing).
class MiniMech : public Machine {
public:
    static constexpr float WIDTH = 10.f;
    static constexpr float HEIGHT = 10.f;
    enum State : std::int32_t {
        IDLE = 0,
        TURN_ABOUT = 1,
        WALK = 2,
        STALK = 3,
        MOUNT_WALL = 4,
        MOUNT_CEILING = 5,
        CEILING_WALK = 6,
        WALL_CLIMB = 7,
        WALL_TOP = 8,
        CHARGE_WALL = 9,
        CHARGE_FLOOR = 10,
        CHARGE_CEILING = 11,
        POUNCE = 12,
        SEEK_PATH = 13,
        DIVE_IN = 14,
        BURROW = 15,
        EMERGE = 16,
        SHOOT_FLOOR = 17,
        SHOOT_WALL = 18,
        DEAD = 19,
    };
    static constexpr std::int32_t STATE_COUNT = 20;
    static constexpr std::int32_t ATTACK_COOLDOWN = 70;
    static constexpr std::int32_t CHARGE_STEPS = 45;
    static constexpr float WALK_SPEED = 1.2f;
    static constexpr float POUNCE_SPEED = 3.f;
    // How far beside the target's tile the burrowing search looks for the wall to come out of.
    static constexpr int BURROW_SEARCH_COLUMNS = 29;
    static constexpr const char* JUMP_SOUND = "enemy/branch4/mech_spider_jump.wav";
    static constexpr const char* HURT_SOUND = "enemy/branch4/mech_spider_hurt.wav";

    MiniMech(float x, float y);
    ~MiniMech() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A pounce shocks each unit it meets once.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    // A hit-stun sends it to IDLE (off any wall or ceiling).
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    // Paths for burrowing: from the start a step forward into the wall, then through solid tiles in any of the four
    // directions, ending with one horizontal step into a free tile.
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    std::string describeState() const override;

    // Enters a state: the attack cooldown starts when an attack sequence ends, the hit cool-downs are forgotten,
    // collisions are back on, and the new state's entry effects run (its timer among them).
    void setState(std::int32_t newState);
    // Whether the tile beside the mech on its facing side, at the height of its centre + dy, is solid.
    bool isSolidAhead(float dy) const;

    const std::vector<PathManager::PathNode>& getPath() const { return path; }

    std::int32_t previousState = WALK;
    bool passive = true;
    bool pounce = false;
    std::int32_t restTimer = 0;
    // Radians in [0, 2 pi): the direction of travel while burrowing.
    float heading = 0.f;
    std::int32_t attackCooldown = 0;
    // The mech's damage: a pounce deals half of it, a spark all of it.
    std::int32_t damageBonus = 0;

private:
    // The state's step for this step (the authority's). False when the state keeps the mech off gravity (a wall,
    // a ceiling, inside the rock, a charge on a wall or ceiling).
    bool runState(bool seen);
    // Counts the state timer down when it runs; true once it is 0.
    bool countDown();
    // Moves vx 0.3 towards the facing side, held to the walking speed.
    void accelerate();
    // Turns about at a wall or a ledge; a passive mech rests afterwards.
    void turnAbout();
    bool touchingWallAhead() const { return facingLeft ? hitWallLeft : hitWallRight; }
    bool solidAtPixel(float px, float py) const;
    void queueLight();

    // The movement states (MiniMechMovement.cpp).
    void stepIdle();
    void stepTurnAbout();
    void stepWalk(bool seen);
    void stepStalk(bool seen);
    void stepCeilingWalk();
    void stepWallClimb(bool seen);
    void stepWallTop();
    void stepSeekPath();
    void stepDiveIn();
    void stepBurrow();
    void stepEmerge();

    // The attack states (MiniMech.cpp).
    void stepChargeFloor(bool seen);
    void stepChargeWall();
    void stepChargeCeiling(bool seen);
    void stepPounce();
    void stepShootFloor();
    void stepShootWall();
    // Two sparks from the centre running the two ways along the surface tile.
    void fireSparks(float vx0, float vy0, int surfaceColumn, int surfaceRow);

    // Drawing helpers.
    void setFrameFromTimer(Sprite& sprite, float steps);

    std::vector<PathManager::PathNode> path;
    std::unique_ptr<Sprite> walkSideSprite;
    std::unique_ptr<Sprite> walkTopSprite;
    std::unique_ptr<Sprite> climbSprite;
    std::unique_ptr<Sprite> turnAroundSprite;
    std::unique_ptr<Sprite> flipSprite;
    std::unique_ptr<Sprite> flipReverseSprite;
    std::unique_ptr<Sprite> chargingSprite;
    std::unique_ptr<Sprite> chargedInAirSprite;
    std::unique_ptr<Sprite> chargedOverlaySprite;
    std::unique_ptr<Sprite> deathSprite;
};
