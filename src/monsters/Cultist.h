#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Sprite;

// The ruins' floating caster. It drifts along tile paths toward its target and, once near, casts by its kind: a
// curse or a slow bolt (kind 0), or the summoning of one demon dog (kind 1) or one demon armour (kind 2), shooting
// bolts once it has summoned; a champion casts ice bolts instead. Its behaviour is a queue of moves: the front move
// runs each step until it is finished, and an empty queue asks for the next move. A hit during a cast loses the cast
// and makes it back away.
class Cultist : public SpriteCreature {
public:
    static constexpr float WIDTH = 12.f;
    static constexpr float HEIGHT = 12.f;

    // What it does within reach of its target. A kind outside the table is kept as NO_CASTS.
    enum CultistType : std::int32_t { CURSES = 0, SUMMONS_DOG = 1, SUMMONS_ARMOR = 2, NO_CASTS = 3 };
    // The moves of the queue.
    enum CultistMove : std::int32_t {
        MOVE_CURSE = 0,
        MOVE_SUMMON_DOG = 1,
        MOVE_SUMMON_ARMOR = 2,
        MOVE_BOLT = 3,
        MOVE_HOVER = 4,
        MOVE_RECOIL = 5,
        MOVE_ICE_BOLT = 6,
        MOVE_COUNT = 7,
    };
    // The awareness of a calm cultist, and how low a fright sets it.
    static constexpr std::int32_t CALM = 40;
    static constexpr std::int32_t FRIGHTENED = -170;
    static constexpr std::int32_t ALERT_COOLDOWN = 170;
    static constexpr std::int32_t STUN_STEPS = 25;
    static constexpr std::int32_t CHASE_STEPS = 180;
    // Casting starts within this many pixels (sideways plus up or down) of the target.
    static constexpr float CAST_REACH = 75.f;
    static constexpr float SUMMON_DISTANCE = 20.f;
    static constexpr float SUMMON_BOX = 15.f;
    static constexpr float HAND_REACH = 13.f;
    static constexpr float HOVER_SPEED = 0.7f;

    Cultist(float x, float y, std::int32_t kind);
    ~Cultist() override;

    // ---- Entity, Unit and Monster operations ----
    // Leaving the level forgets what it summoned.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy runs the whole step; spawns, queue changes, sounds and particle events stay the authority's.
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    // Refused whole and logged once: a number that is not finite, a queued move outside the table, an awareness
    // outside FRIGHTENED..CALM.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // No damage: it slides off a unit it floats onto.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { stunTimer = STUN_STEPS; }
    // It moves itself and has no gravity while alive: frozen, it only keeps its look.
    void applyPhysics() override { updateSprite(); }
    void initSprites() override;
    // Its paths go up, down and sideways through free tiles inside the level, never diagonally.
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Chooses the next move when the queue is empty, handles its alert and follows its path (with a target only).
    void runAi();
    bool castCurse();
    bool summonDog();
    bool summonArmor();
    bool castBolt();
    bool castIceBolt();
    // Whether the summoning spot in front of it is clear; when it is not, it edges away from the obstruction.
    bool checkSummonSpot();
    void steerTo(float px, float py);
    void playAlert();
    void playCastSound();

    // Where a summoned creature appears: SUMMON_DISTANCE in front of its centre.
    sf::Vector2f summonPoint() const;
    // Where its casts leave its hand: HAND_REACH in front of its centre.
    sf::Vector2f handPoint() const;
    // The front move, MOVE_HOVER when the queue is empty.
    std::int32_t frontMove() const;

    // ---- State (public for inspection) ----
    std::int32_t kind = CURSES;
    std::int32_t boltDamage = 5;
    // How calm it is: CALM when calm, falling while it is aware of its target, FRIGHTENED when hurt.
    std::int32_t awareness = CALM;
    std::int32_t alertCooldown = 0;
    std::int32_t stunTimer = 0;
    std::int32_t castTimer = 0;
    std::int32_t castDuration = 180;
    bool interrupted = false;
    bool lostSight = false;
    // The goal of its path requests: the tile of its target's centre; row and column -1 before it had one.
    PathManager::PathNode targetTile;
    std::int32_t lastColumn = -1;
    std::int32_t lastRow = -1;
    // (move, duration) pairs; the front one runs.
    std::deque<std::pair<std::int32_t, std::int32_t>> moveQueue;
    // What it summoned on this level: it summons once, even after its summon died.
    std::vector<std::shared_ptr<Entity>> summons;
    std::vector<PathManager::PathNode> path;
    std::int32_t pathRefresh = 0;
    std::int32_t chaseTimer = 0;
    // The vertical bob of the drawn sprite, one sine period a flying cycle.
    float bob = 0.f;
    std::int64_t stepCounter = 0;

private:
    bool summon(bool armour);
    // Starts a cast of `steps` when none runs (true: it started this step); otherwise counts the running one down.
    bool startOrCount(std::int32_t steps);
    void pushMove(std::int32_t move, std::int32_t duration);
    void addParticle(sf::Vector2f at, int particleKind, std::uint32_t variant);
    void playSound(const char* name);
    void makeShot(int projectileType, sf::Vector2f velocity);

    std::unique_ptr<Sprite> flyingSprite;
    std::unique_ptr<Sprite> castSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> armorPreview;
    std::unique_ptr<Sprite> dogPreview;
    float shake = 0.f;
    bool refusalLogged = false;
};
