#pragma once

#include "level/PathManager.h"
#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <vector>

class Level;
class Sprite;
class Weapon;

// The first act's foot soldier: a small spearman that idles and wanders until it has watched its target long
// enough (or is hit), then hunts it along tile paths from the level's path service, jumping gaps and ledges,
// and stabs when close. Champions are faster, chain three more stabs and glow green.
class Goblin : public SpriteCreature {
public:
    using PathNode = PathManager::PathNode;

    static constexpr float WIDTH = 7.f;
    static constexpr float HEIGHT = 12.f;
    // Awareness counts down from here while the goblin watches its target; it is alert at 0.
    static constexpr std::int32_t AWARENESS_FULL = 120;
    static constexpr std::int32_t CHASE_STEPS = 200;
    static constexpr std::int32_t ALERT_PAUSE_STEPS = 7;
    static constexpr std::int32_t WIND_UP_STEPS = 16;
    static constexpr std::int32_t ATTACK_COOLDOWN_STEPS = 40;
    static constexpr std::int32_t RECOVERY_STEPS = 3;
    static constexpr std::int32_t KNOCKDOWN_STUN_STEPS = 120;
    static constexpr std::int32_t HIT_STUN_STEPS = 25;
    // Vertical speed above which a landing hurts.
    static constexpr float HARD_LANDING_SPEED = 6.f;
    static constexpr std::int32_t PATH_SEARCH_LIMIT = 50;
    static constexpr std::int32_t REPLAN_STEPS = 90;
    static constexpr std::int32_t STUCK_LIMIT = 300;

    Goblin(float x, float y);
    ~Goblin() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // Slides off a body it stands on.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    // The stat block from the party factors, the champion level and new game plus.
    void initSprites() override;
    void findNeighbors(const PathNode& cell, std::vector<PathNode>& moves) override;
    bool setChampion(int level) override;

    // ---- What others ask of a goblin ----
    // Whether the goblin has strayed from its leader: never while it can see its own target; otherwise when it
    // is 75 px or more away or cannot see the leader's tile.
    bool isLeaderLost(const std::shared_ptr<Entity>& leader) const;

    // The moves a walker that jumps two tiles high can make from a cell of the level: walking and dropping off
    // either side, falling straight down, jumping onto ledges beside and above it and along arcs two columns
    // away. Shared by every creature that walks the goblin's way.
    static void findLandNeighbors(const Level& level, const PathNode& cell, std::vector<PathNode>& out);
    // Appends a node of the move type for every landing reached from the tiles of `line` after its first: a tile
    // outside the level is skipped, the first solid tile ends the walk, and from every other tile the fall
    // ends on the tile above the first solid or platform tile (or on the level's bottom row).
    static void addLandingNeighbors(
        const Level& level, std::int32_t moveType, const std::vector<sf::Vector2i>& line, std::vector<PathNode>& out);

    // ---- State (public for the goblin king and for inspection) ----
    // The spear lives in the level's entity list; the goblin only refers to it (the spear holds its wielder).
    std::weak_ptr<Weapon> weapon;
    PathNode goal;
    std::int32_t stepCounter = 0;
    std::int32_t stuckCounter = 0;
    bool previousOnGround = false;
    bool previousFacing = false;
    std::int32_t sameFacingCount = 0;
    float acceleration = 0.04f;
    bool moveRight = false;
    bool jumpWish = false;
    bool shortJump = false;
    bool attackRequest = false;
    std::int32_t windUp = 0;
    std::int32_t recovery = 0;
    std::int32_t awareness = 0;
    std::int32_t chaseTimer = 0;
    std::int32_t alertPause = 0;
    bool knockedDown = false;
    std::int32_t stabMin = 5;
    std::int32_t stabMax = 9;
    std::int32_t swingCount = 0;
    std::int32_t swingLimit = 0;
    float breath = 100.f;
    bool surfacing = false;
    std::int32_t lastTileX = 0;
    std::int32_t lastTileY = 0;
    std::vector<PathNode> path;
    bool pathSteering = false;
    std::int32_t replanCountdown = 0;
    std::int32_t attackCooldown = 0;
    std::int32_t idleTimer = 0;
    std::int32_t idlePhase = 0;
    // The maximum walking speed is Unit::speed.

private:
    void runAI();
    void wander();
    // Steps 7 of the AI: the goal drops to the ground under it, or beside the target's ledge.
    void settleGoal();
    // Follows the front node of the path (step 12 of the AI) and the arrival and stuck rules (step 13).
    void followPath(int tileX, int tileY);
    void startStab();
    void releaseWeapon();

    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
};
