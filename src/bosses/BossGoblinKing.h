#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Goblin;
class Player;
class Sprite;

// The first act's axe-carrying goblin chieftain. It patrols its hall until a player comes near, then roars and
// fights from a queue of timed actions that a small planner refills: a hop or leap that grabs a player and throws
// him across the room, a dash with the axe that rebounds off walls, a run of stomping jumps that knock the players
// off their feet, and a roar that calls two goblins it then leads. It is a boss: it wakes once into the level's
// engaged bosses, and its death leaves the Treasure Key and a corpse.
class BossGoblinKing : public BossMonster {
public:
    static constexpr float WIDTH = 14.f;
    static constexpr float HEIGHT = 12.f;

    // The actions of the queue (9 to 12 are not used by the king).
    enum GoblinKingAction : std::int32_t {
        WAIT = 0,
        BRAKE = 1,
        JUMP = 2,
        AIM = 3,
        HOP = 4,
        LEAP = 5,
        WAIT_LANDED = 6,
        THROW = 7,
        CHASE = 8,
        FACE_TARGET = 13,
        ROAR = 14,
        DASH = 15,
    };
    // Whether the number names one of the king's actions.
    static bool isKnownAction(std::int32_t action);

    // Reach of its target requests, and of the sight that keeps a target, in tiles.
    static constexpr float RETARGET_RANGE = 240.f;
    static constexpr int SIGHT_TILES = 20;
    // A player this close (|dx| + |dy| of the centres) in sight wakes it.
    static constexpr float WAKE_DISTANCE = 128.f;
    // Players closer than this (|dx| + |dy| of the top-left corners) when a stomping jump lands are knocked up.
    static constexpr float STOMP_REACH = 96.f;
    // A client's report that its player was grabbed is taken only while that player is this close to the king
    // (|dx| + |dy| of the centres): the client saw the touch a few steps ago, the king may have moved on since.
    static constexpr float GRAB_REPORT_REACH = 64.f;
    static constexpr std::int32_t STUN_STEPS = 15;
    static constexpr std::int32_t RECOIL_STEPS = 44;
    static constexpr std::int32_t ROAR_STEPS = 100;
    static constexpr std::int32_t THROW_STEPS = 90;
    // The throw lets go of the player when its timer reaches this.
    static constexpr std::int32_t THROW_RELEASE = 20;
    static constexpr std::int32_t HELD_STUN_STEPS = 90;
    static constexpr std::size_t TRAIL_LENGTH = 5;
    static constexpr float DASH_SPEED = 9.3f;

    BossGoblinKing(float x, float y);
    ~BossGoblinKing() override;

    // ---- Entity, Unit and Monster operations ----
    // Every call forgets the goblins it led (they stay in the level); a new level loads the sheets, in the dark
    // palette on a hard-mode level.
    void setLevel(Level* newLevel) override;
    // The authority's step: target, patrol or the action queue, motion, landings and the goblins it leads.
    void step() override;
    // A client's copy: the same motion and the front actions of the queue it was sent, with no decisions or
    // replicated effects of its own.
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole and logged once: a number that is not finite, or a queued action the king does not have. A held
    // player's net id that names no player shows no grab (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    // Contact: the axe of a dash at full speed, the grab of a hop or leap, the weight of a stomping jump.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { stunTimer = STUN_STEPS; }
    // Frozen: lets go of the held player and only falls.
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Wakes it once on the authority: activated, and into the level's engaged bosses.
    void activate();
    // Refills the empty queue: the grab combo, a roar, or a chase followed by a dash or three stomping jumps.
    void planActions();
    // Holds the grabbed player beside it (over its head while throwing), stunned and still.
    void carryHeldPlayer();
    // One step of each running action; true once it has finished.
    bool throwHeldPlayer();
    bool roarAndSummon();
    bool dash();
    // A client reported that its own player touched the king's hop or leap: the player is held when the grab is
    // under way, the king holds nobody and the player is within GRAB_REPORT_REACH. True when it now holds him.
    bool takeReportedGrab(const std::shared_ptr<Player>& player);
    // The held player, or null.
    std::shared_ptr<Player> getHeldPlayer() const { return heldPlayer.lock(); }
    // The front action of the queue, or -1 when it is empty.
    std::int32_t frontAction() const { return actions.empty() ? -1 : actions.front().first; }

    // Installs the server's operation for a client's grab report.
    static void installHooks();

    // ---- State (public for inspection) ----
    using BossMonster::currentSprite;
    bool activated = false;
    bool contactHitDone = false;
    bool dashing = false;
    bool dashBounced = false;
    std::int32_t dashWindup = 0;
    bool roaring = false;
    std::int32_t roarTimer = 0;
    std::int32_t recoilTimer = 0;
    std::int32_t patrolWalkTimer = 60;
    std::int32_t patrolPauseTimer = 0;
    bool patrolRight = false;
    bool throwing = false;
    std::int32_t throwTimer = 0;
    std::int32_t stunTimer = 0;
    bool grabArmed = false;
    bool aiming = false;
    bool comboDone = false;
    bool wasOnGround = false;
    bool braking = false;
    bool leaping = false;
    bool leapLeft = false;
    std::int32_t contactDamage = 8;
    std::weak_ptr<Player> heldPlayer;
    // {action, count} pairs; the front one runs.
    std::deque<std::pair<std::int32_t, std::int32_t>> actions;
    std::vector<std::shared_ptr<Goblin>> goblins;
    // Its centre in the last steps, oldest first.
    std::vector<sf::Vector2f> trail;
    bool stompToggle = false;

private:
    // Runs the front action once and removes it when it has ended.
    void runFrontAction();
    // The dormant patrol, or the wake when the target is near and in sight.
    void stepDormant(bool seesTarget);
    void dampVelocity();
    // Step 7 (the platform drop only on the authority), 8 and 9 of the step.
    void moveHorizontally(bool mayDropThrough);
    void applyGravity();
    void recordTrail();
    void hitWalls(bool anySpeed);
    void land();
    void leadGoblins();
    void summonGoblin(float offsetX);
    void faceTarget();
    void takeHold(const std::shared_ptr<Player>& player);
    void releaseHeldPlayer();
    void alertGoblin(Goblin& goblin) const;
    void addScreenShake(float strength, int steps);
    // A shared pointer to this king, or null when it is not owned by one.
    std::shared_ptr<Entity> self();

    bool heldRefusalLogged = false;

    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> prepHopSprite;
    std::unique_ptr<Sprite> prepLeapSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> chargeAttackSprite;
    std::unique_ptr<Sprite> chargeAxeSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> roarSprite;
    std::unique_ptr<Sprite> leapSprite;
    std::unique_ptr<Sprite> throwSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> hurtMaskSprite;
};
