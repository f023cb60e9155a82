#pragma once

#include "bosses/BossMonster.h"
#include "level/PathManager.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Projectile;
class Sprite;

// The undead dragon of the catacombs: a rotting bone dragon that lies on the floor until a player has lingered near
// it in sight, then flies after the players along paths and breathes blue fire in four attacks chosen at random: a
// single large fireball, a volley of small ones, a ring of eight that curve across the aim, and a flaming dive that
// crashes into the walls, breaking the rock it hits and stunning everyone standing near. It cannot be hurt while it
// dives. Dead, it falls to the floor and stays there as a corpse.
//
// Files: BossZombieDragon.cpp (making, sprites, hits, contact, drawing), BossZombieDragonAi.cpp (the step, the
// flight and the attacks, the crash), BossZombieDragonState.cpp (the replicated state and the client's copy).
class BossZombieDragon : public BossMonster {
public:
    // The attacks.
    enum Action : std::int32_t { SINGLE_FIREBALL = 0, VOLLEY = 1, RING = 2, DIVE = 3 };
    static constexpr std::int32_t ACTION_COUNT = 4;

    static constexpr float WIDTH = 13.f;
    static constexpr float HEIGHT = 13.f;
    static constexpr int FRAME_SIZE = 48;
    // Steps a visible target must spend within WAKE_DISTANCE (centre to centre) before the lying dragon wakes.
    static constexpr std::int32_t WAKE_STEPS = 120;
    static constexpr float WAKE_DISTANCE = 80.f;
    static constexpr int SIGHT_TILES = 20;
    // It attacks from within this distance of its target while it sees it along a clear line; farther, it flies a
    // path.
    static constexpr float ATTACK_DISTANCE = 125.f;
    // Base statistics, and those of the second pass through the acts.
    static constexpr float BASE_HP = 250.f;
    static constexpr float SECOND_CYCLE_HP = 500.f;
    static constexpr float BASE_SPEED = 1.5f;
    static constexpr float SECOND_CYCLE_SPEED = 3.f;
    static constexpr float SECOND_CYCLE_DAMAGE = 2.2f;
    // Steps of each attack.
    static constexpr std::int32_t SINGLE_STEPS = 60;
    static constexpr std::int32_t VOLLEY_STEPS = 180;
    static constexpr std::int32_t RING_STEPS = 60;
    static constexpr std::int32_t DIVE_STEPS = 240;
    // The dive winds up this many steps before it charges; it reaches at most DIVE_TOP_SPEED.
    static constexpr std::int32_t DIVE_WIND_UP = 60;
    static constexpr float DIVE_TOP_SPEED = 5.5f;
    static constexpr float DIVE_THRUST = 0.275f;
    // A diving dragon faster than this gives a critical blow and ends its dive.
    static constexpr float FAST_CONTACT_SPEED = 1.65f;
    // The crash hits and stuns grounded players within CRASH_REACH (centre to centre) for CRASH_STUN_STEPS.
    static constexpr float CRASH_REACH = 144.f;
    static constexpr float CRASH_CLOSE = 16.f;
    static constexpr std::int32_t CRASH_STUN_STEPS = 60;
    static constexpr std::int32_t STUN_STEPS = 40;
    static constexpr std::int32_t CONTACT_COOLDOWN = 30;
    // Wait after the attacks (none after a volley), and after a crash.
    static constexpr std::int32_t ATTACK_COOLDOWN = 10;
    static constexpr std::int32_t CRASH_COOLDOWN = 60;
    static constexpr std::int32_t WAKE_COOLDOWN = 60;
    // Paths: asked for again this many steps after a request, and after a node is reached.
    static constexpr std::int32_t REPATH_STEPS = 30;
    static constexpr std::int32_t NODE_REPATH_STEPS = 90;
    static constexpr std::uint32_t PATH_LIMIT = 200;
    static constexpr std::int32_t FACE_STEPS = 30;
    // The afterimages shown ahead of a dive.
    static constexpr int AFTERIMAGES = 3;

    BossZombieDragon(float x, float y);
    ~BossZombieDragon() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    // The authority's step: the fall of a corpse, or the AI; the move and the sprite.
    void step() override;
    // A client's copy: replays the marks of the last state, moves by the velocity it was sent, and makes no
    // decisions of its own.
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole and logged once: a number that is not finite (a dive direction among them), or an attack the
    // dragon does not have.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // The dive's blows on players it touches.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>&) override { return false; }
    // Nothing while it dives; a landed hit wakes it.
    int hurt(DamageInfo& info) override;
    void stun() override;
    // Ice does not stop it: the frozen dragon runs its own step (at half speed along a path).
    void applyPhysics() override;
    void initSprites() override;
    // It flies: the four open cells beside, above and below a cell.
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Wakes it once: it sees through stealth and enters the level's engaged bosses; the first attack waits a
    // second.
    void activate();
    // One step of its thinking on the authority.
    void runAI();
    // A path to the point's tile (asked of the level's path manager).
    void requestPathTo(sf::Vector2f point);
    void startVolley();
    void startRing();
    // Rears back and turns toward the point to dive at it.
    void startDive(sf::Vector2f point);
    // The impact of a dive: a shock that hits and stuns grounded players near it, breaks the rock it touches and
    // shakes the screen.
    void crash();
    // The dive runs (wind-up included).
    bool diving() const { return action == DIVE && actionTimer > 0; }
    // Whether it has a target and sees it (within SIGHT_TILES).
    bool seesTarget() const;

    const Sprite* getAttackSprite() const { return attackSprite.get(); }

    // Members, in order.
    std::vector<PathManager::PathNode> path;
    std::int32_t wakeCountdown = WAKE_STEPS;
    std::int32_t repathTimer = 0;
    std::int32_t faceTimer = 0;
    std::int32_t stunTimer = 0;
    // Steps left of the current attack (0: none) and steps since it started.
    std::int32_t actionTimer = 0;
    std::int32_t actionStep = 0;
    std::int32_t attackCooldown = 0;
    std::int32_t action = SINGLE_FIREBALL;
    // The unit direction of the dive.
    float diveX = 0.f;
    float diveY = 0.f;
    // The horizontal speed of the previous step: the speed of a contact.
    float lastVx = 0.f;
    float glowPhase = 0.f;
    // Multiplies all its damage.
    float damageFactor = 1.f;
    bool activated = false;
    // One-shot marks for the clients: set on the authority, sent once in the next state and then cleared.
    bool startEvent = false;
    bool attackResetEvent = false;
    bool smokeEvent = false;
    bool fireEvent = false;
    bool chargeEvent = false;
    bool attackOpenEvent = false;
    bool attackFrameEvent = false;
    bool crashEvent = false;

private:
    // The attacks, one step each.
    void stepSingleFireball(sf::Vector2f mouth, sf::Vector2f aim);
    void stepVolley(sf::Vector2f mouth, sf::Vector2f aim);
    void stepRing(sf::Vector2f mouth, sf::Vector2f aim);
    void stepDive();
    // One step along the path.
    void followPath(sf::Vector2f centre);
    // A blue fireball from the mouth, added to the level (the authority only).
    std::shared_ptr<Projectile> shootFireball(
        sf::Vector2f mouth, sf::Vector2f velocity, int damage, DamageType type, float power);
    // The mouth the fire leaves from.
    sf::Vector2f mouth() const;
    // A replicated sound event at its centre (the fireball and the charge).
    void soundEvent(const char* name);
    // What starts an attack, on the authority and replayed on a copy.
    void replayStart();
    // Whether the attack sprite has just reached its second-to-last frame.
    bool attackAtMouthFrame() const;
    int attackMouthFrame() const;

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> flyingSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> diveFireSprite;
    std::unique_ptr<Sprite> diveStartSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> fallSprite;
    std::vector<Sprite> afterimages;
    // Opacity of the sprite drawn (the dive's start fades out).
    float opacity = 1.f;
};
