#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Sprite;
class SummonedBones;

// The robed necromancer of the catacombs, a small caster that never fights in melee. Once it has watched a player
// for a second (or a player's hit lands) it raises skeletons around itself, walks to keep its distance, flies
// to the floor its target stands on, flees by teleport when cornered or on spikes, and gathers the bones of its
// fallen skeletons into a cloud that makes the piles burst. Below a third of its hit points it is enraged for good:
// its skeletons crumble, it raises more of them at a time and faster, and a red double shimmers round it. Its
// skeletons die with it. In hard mode it rises once more, as an undead, ten seconds after its first death; that
// second life leaves no second key and counts no second kill.
//
// Files: BossNecromancer.cpp (making, sprites, hits, its skeletons, drawing, the replicated state),
// BossNecromancerAi.cpp (the step, the decisions, walking, teleports, summons and the bone cloud).
class BossNecromancer : public BossMonster {
public:
    static constexpr float WIDTH = 8.f;
    static constexpr float HEIGHT = 12.f;
    static constexpr int FRAME_SIZE = 32;
    // Steps of seeing a target within WAKE_DISTANCE (centre to centre) before it wakes.
    static constexpr std::int32_t WAKE_STEPS = 60;
    static constexpr float WAKE_DISTANCE = 100.f;
    static constexpr int SIGHT_TILES = 20;
    // It backs away from a target nearer than NEAR_DISTANCE and walks toward one farther than FAR_DISTANCE.
    static constexpr float NEAR_DISTANCE = 32.f;
    static constexpr float FAR_DISTANCE = 100.f;
    static constexpr float BASE_HP = 250.f;
    static constexpr float SECOND_CYCLE_HP = 400.f;
    static constexpr float BASE_SPEED = 1.f;
    static constexpr float SECOND_CYCLE_SPEED = 2.f;
    // Skeletons it keeps at most before it stops raising more, calm and enraged.
    static constexpr std::size_t MINION_LIMIT = 5;
    static constexpr std::size_t ENRAGED_MINION_LIMIT = 7;
    // The rituals: a summon (mode 0) and a bone cloud (mode 1), and their lengths in steps.
    static constexpr std::int32_t SUMMON_RITUAL = 0;
    static constexpr std::int32_t BONE_CLOUD_RITUAL = 1;
    static constexpr std::int32_t SUMMON_STEPS = 90;
    static constexpr std::int32_t BONE_CLOUD_STEPS = 100;
    // A flee teleport lands from FLEE_NEAR up to (not including) FLEE_FAR pixels away; a summoned skeleton stands
    // within SPAWN_REACH of the necromancer's cell.
    static constexpr float FLEE_NEAR = 64.f;
    static constexpr float FLEE_FAR = 128.f;
    static constexpr float SPAWN_REACH = 80.f;
    static constexpr std::int32_t REVIVE_STEPS = 600;
    static constexpr std::int32_t TELEPORT_COOLDOWN = 1200;
    static constexpr std::int32_t HARD_TELEPORT_COOLDOWN = 300;

    BossNecromancer(float x, float y);
    ~BossNecromancer() override;

    // ---- Entity, Unit and Monster operations ----
    // Lets its skeletons go (alive); a new level loads the sheets (pale in hard mode) and grants a hard-mode
    // revival.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy: moves by the velocity it was sent and plays the bone cloud over its own skeletons.
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // Spikes underfoot make it flee.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Its own skeletons pass through it.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    // Starts a teleport flight to the point, the new top-left corner.
    void teleportTo(sf::Vector2f point) override;
    // Held in ice it only keeps its surroundings lit and its look.
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Wakes it once into the level's engaged bosses; it sees through stealth from then on.
    void wake();
    // Takes a skeleton out of its minions and frees it; unless keepAlive (and not on a client's copy) the
    // skeleton dies by a blow of its full hit points.
    void detachMinion(bool keepAlive, const std::shared_ptr<SummonedBones>& skeleton);
    void releaseMinions(bool keepAlive);
    // A client's copy of a skeleton joins the minions of the level's necromancer.
    void adoptMinion(const std::shared_ptr<SummonedBones>& skeleton);
    void runAI();
    void walk(sf::Vector2f direction);
    void teleportNearTarget();
    void fleeTeleport();
    void summon();
    // The cell (row, column) of a free standing place within SPAWN_REACH of the start, not used by this summon;
    // the start when there is none.
    std::pair<int, int> findSpawnCell(std::pair<int, int> start);
    void castBoneCloud(const std::vector<std::size_t>& chosen);
    void stepTeleport();
    void stepBoneCloud();
    // Wires the skeletons' calls to the necromancer (their detach and a client copy's adoption); done once by the
    // bosses' registration.
    static void installHooks();

    const std::vector<std::shared_ptr<SummonedBones>>& getMinions() const { return minions; }

    // One bone flying from the necromancer to a chosen pile.
    struct BoneCloudElement {
        sf::Vector2f start;
        std::shared_ptr<SummonedBones> skeleton;
        std::unique_ptr<Sprite> sprite;
    };

    // Members, in order.
    bool awake = false;
    bool enraged = false;
    std::uint32_t tickCounter = 0;
    std::int32_t wakeCountdown = WAKE_STEPS;
    float homeHeight = 0.f;
    bool levitating = false;
    bool teleporting = false;
    sf::Vector2f teleportStart;
    sf::Vector2f teleportDestination;
    std::int32_t teleportCooldown = 0;
    std::int32_t facingTimer = 0;
    std::int32_t actionCooldown = 0;
    std::int32_t summonCooldown = 0;
    sf::Vector2i currentTile { -1, -1 };
    std::int32_t damageInTile = 0;
    bool ritualActive = false;
    std::int32_t ritualMode = SUMMON_RITUAL;
    std::int32_t ritualCounter = 0;
    std::int32_t ritualLength = SUMMON_STEPS;
    std::int32_t reviveTimer = 0;
    std::int32_t revivalsLeft = 0;
    // Its kill went to the statistics and the run: a second death (after a revival) counts nothing again.
    bool deathCounted = false;
    std::vector<BoneCloudElement> boneCloud;
    std::vector<std::shared_ptr<SummonedBones>> minions;
    // Cells (row, column) used by the summon in progress.
    std::set<std::pair<int, int>> usedSpawnCells;
    sf::Vector2f rageGhost;

private:
    // Starts floating up to hover a tile above where it stands.
    void startLevitating();
    // The ritual in progress ends.
    void endRitual();
    // Timers of an awake step.
    void countDownTimers();
    // Its target's centre less its own, and the distance (the largest float without a target).
    void aim(sf::Vector2f& direction, float& distance) const;
    // Whether the cell lies in the grid and is neither solid nor a one-way platform, and whether it holds something
    // to stand on (a solid tile or a platform).
    bool isOpenCell(int column, int row) const;
    bool isFooting(int column, int row) const;
    // Raises itself again from its first death in hard mode.
    void revive();
    void makeBoneCloudElement(const std::shared_ptr<SummonedBones>& skeleton);

    std::unique_ptr<Sprite> castSprite;
    std::unique_ptr<Sprite> cast2Sprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> teleportSprite;
    std::unique_ptr<Sprite> levitateSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> boneCloudSprite;
};
