#pragma once

#include "level/PathManager.h"
#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;
class Weapon;

// The second act's spriggan: a small walking plant warrior with a club and a bow and a quiver of arrows. It notices a
// target after a reaction delay, chases it along planned paths (the goblin's moves), backs away from a close target
// while it has arrows, shoots aimed arrows from range, clubs once the quiver is empty, picks up the arrow stacks in its
// way and wanders when it has lost interest. A champion conjures arrows above its target that fall on it instead.
// Decisions run on the authority; a client copy mirrors the state.
class Spriggan : public SpriteCreature {
public:
    using PathNode = PathManager::PathNode;

    static constexpr float WIDTH = 7.f;
    static constexpr float HEIGHT = 12.f;
    // Arrows in a new quiver; the stack the spriggan picks up and drops is of this item type.
    static constexpr std::int32_t START_ARROWS = 10;
    static constexpr std::int32_t ARROWS_ITEM = 3;
    // The bow of a spriggan placed by the respawn pools shoots magic arrows.
    static constexpr std::int32_t MAGIC_QUIVER_ITEM = 214;
    // Steps of pursuit once the target is noticed (a champion's is longer).
    static constexpr std::int32_t AGGRESSION_STEPS = 240;
    static constexpr std::int32_t CHAMPION_AGGRESSION_STEPS = 1200;
    // A hit makes the spriggan turn on its attacker at once and keep after it for long.
    static constexpr std::int32_t HIT_ALERT = -240;
    static constexpr std::int32_t STUN_STEPS = 25;
    static constexpr std::int32_t REPLAN_STEPS = 90;
    static constexpr std::int32_t PATH_SEARCH_LIMIT = 50;
    static constexpr std::int32_t STUCK_LIMIT = 160;
    // Bow timing: the aim point freezes after this many steps; the arrow leaves this long after the full draw.
    static constexpr std::int32_t AIM_STEPS = 35;
    static constexpr std::int32_t RELEASE_STEPS = 10;
    // A champion's cast: steps of conjuring, one volley every CAST_VOLLEY_STEPS below CAST_VOLLEY_START, and the wait
    // before the next cast.
    static constexpr std::int32_t CAST_STEPS = 100;
    static constexpr std::int32_t CAST_COOLDOWN = 100;
    static constexpr std::int32_t CAST_VOLLEY_STEPS = 8;
    static constexpr std::int32_t CAST_VOLLEY_START = 80;

    Spriggan(float x, float y);
    ~Spriggan() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    // Slides off a body it stands on; picks up arrow stacks.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    // The stat block from the party factors, the champion level and new game plus.
    void initSprites() override;
    // The kill; a spriggan with arrows left drops some of them.
    bool onDeath(bool withoutExperience) override;
    void findNeighbors(const PathNode& cell, std::vector<PathNode>& moves) override;
    bool setChampion(int level) override;
    std::string describeState() const override;

    // The decision step, the choice of attack, the idle wandering and a champion's arrow volley.
    void runAi();
    void decideAttack();
    void wander();
    void castArrows();

    bool isClubSwinging() const;
    bool isBowSwinging() const;

    // ---- State (public for inspection) ----
    // The club and the bow live in the level's entity list; the spriggan only refers to them (a weapon holds its
    // wielder).
    std::weak_ptr<Weapon> club;
    std::weak_ptr<Weapon> bow;
    std::int32_t clubMin = 1;
    std::int32_t clubMax = 2;
    std::int32_t arrows = START_ARROWS;
    std::int32_t goalRow = -1;
    std::int32_t goalColumn = -1;
    std::vector<PathNode> path;
    std::int32_t replanTimer = 0;
    std::int32_t lastRow = -1;
    std::int32_t lastColumn = -1;
    std::int32_t stuckCounter = 0;
    bool moveRight = false;
    bool jumpWish = false;
    bool pathSteering = false;
    // Reaction delay while the target is seen, boredom while it is not.
    std::int32_t alertCounter = 40;
    std::int32_t aggressionTimer = 0;
    std::int32_t stunTimer = 0;
    std::int32_t retreatCounter = 0;
    std::int32_t attackRecovery = 0;
    std::int32_t thinkDelay = 0;
    std::int32_t aimCounter = 0;
    std::int32_t releaseCounter = 0;
    float aimX = 0.f;
    float aimY = 0.f;
    std::int32_t castTimer = 0;
    std::int32_t castCooldown = 0;
    std::int32_t wanderPhase = 0;
    std::int32_t wanderTimer = 0;
    std::int32_t tick = 0;

private:
    // Goal settling below the target, path following and backing off (parts of runAi).
    void settleGoal();
    void followPath(int column, int row);
    void backAway();
    // Whether the ground ends ahead of the leading bottom corner.
    bool atLedge() const;
    // The weapons leave with the spriggan.
    void dropWeapons();
    void castingParticle();

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> aimSprite;
    std::unique_ptr<Sprite> aimArmSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> castingSprite;
};
