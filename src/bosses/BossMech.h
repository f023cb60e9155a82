#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Platform;
class Sprite;

// The mech: a big walking war machine that guards the factory's arena. It patrols the arena's floor and turns at
// the walls, rides one of the arena's two lifts up and sweeps the room with a charged beam, sends electric sparks
// crawling along walls and floor, electrifies its hull and, in hard mode, lets small mechs out of its hatch. Below
// half its hit points it runs. Beaten, it leaves the Treasure Key and a rune orb, and a little later opens the
// arena: a chest appears and two girders complete the climb to the exit.
//
// The fight is a machine of actions (IDLE ... SPAWN) with a queue of actions to run next. The two lifts are the
// level's two lowest vertical platforms, which the mech takes under its control and raises by their drive offset.
//
// Files: BossMech.cpp (making, hits, contact, drawing, the arena), BossMechAi.cpp (the step and the actions, the
// sparks), BossMechState.cpp (the replicated state and the client's copy).
class BossMech : public BossMonster {
public:
    static constexpr float WIDTH = 48.f;
    static constexpr float HEIGHT = 30.f;
    static constexpr int FRAME_WIDTH = 96;
    static constexpr int FRAME_HEIGHT = 48;
    static constexpr float BASE_HP = 420.f;
    static constexpr float BASE_DAMAGE = 10.f;
    static constexpr std::int32_t DEPTH = 4;
    // Walking speed, and while enraged; hard mode adds HARD_SPEED_BONUS.
    static constexpr float SPEED = 1.5f;
    static constexpr float ENRAGED_SPEED = 2.f;
    static constexpr float HARD_SPEED_BONUS = 1.f;
    // The muzzle sits this far in front of the centre and MUZZLE_BELOW below it.
    static constexpr float MUZZLE_REACH = 28.f;
    static constexpr float MUZZLE_BELOW = 4.f;
    // Steps of the hull's charge after each hull spark, and of the hurt flash.
    static constexpr std::int32_t ZAP_STEPS = 20;
    static constexpr std::int32_t HURT_STEPS = 5;
    // Steps after its death before the arena opens.
    static constexpr std::int32_t OPEN_DELAY = 120;
    // At most this many of its small mechs live at once (hard mode only).
    static constexpr std::size_t MINION_LIMIT = 2;
    // The highest step its legs climb (a lift's edge), in pixels.
    static constexpr float STEP_HEIGHT = 17.f;
    // The rune orb it leaves.
    static constexpr std::int32_t RUNE_ORB = 221;
    // The arena of the built-in world: where the chest appears and the two tiles that become girders.
    static constexpr float CHEST_X = 482.f;
    static constexpr float CHEST_Y = 1067.5f;
    static constexpr std::array<std::pair<int, int>, 2> OPENED_TILES { { { 29, 72 }, { 30, 72 } } };

    enum Action : std::int32_t {
        IDLE = 0,
        WALK = 1,
        TURN = 2,
        LEFT_PLATFORM = 3,
        RIGHT_PLATFORM = 4,
        BEAM_CHARGE = 5,
        BEAM_ATTACK = 6,
        SPAWN = 7,
    };
    static constexpr std::int32_t ACTION_COUNT = 8;

    // One charging spark drawn round the muzzle while the beam charges.
    struct EnergySpark {
        sf::Vector2f position;
        sf::Vector2f velocity;
        sf::Vector2f acceleration;
        float angle = 0.f; // radians
        std::int32_t age = 0;
    };
    // A charging spark lives this many steps.
    static constexpr std::int32_t SPARK_LIFE = 33;

    // (x, y) is the top-left of the box.
    BossMech(float x, float y);
    ~BossMech() override;

    // ---- Entity, Unit and Monster operations ----
    // With a level: the sixteen sheets (palette "dark" of "boss-mech" in hard mode), idle shown.
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole (logged once) for a broken position, speed or hit points, or an action outside 0 to 7. A
    // beam is taken only when its id names a spell.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget&) override { }
    // The shock of the charged hull and the ram of its walk; the step on to a lift.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>&) override { return false; }
    // No knock-back.
    void applyForce(float, float) override { }
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override;
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget&) override { }
    std::string describeState() const override;

    // ---- Its own operations ----
    // Once: awake, into the level's engaged bosses, then the spawn action.
    void wake();
    // Starts an action of the length with its entry work; the timer restarts.
    void setAction(std::int32_t newAction, std::int32_t length);
    void queueAction(std::int32_t queued) { actionQueue.emplace_back(queued, 0); }
    // Takes the level's two lowest platforms as its lifts (the left one with the smaller x), under its control.
    void findPlatforms();
    // The spark volley: up and down a wall on the side (-1 left, +1 right), or along the floor both ways (0,
    // with a small mech let out in hard mode).
    void fireSparks(int direction);
    // The hull spark that rides on the mech, and the zap window it opens.
    void releaseSpark();
    void updateEnergySparks();
    // The arena change after its death (once; never on a client's copy or in a custom world).
    void openArena();
    // The point the beam leaves from.
    sf::Vector2f muzzle() const;
    // Walking speed now (0 in the step a hurt lands).
    float currentSpeed() const;
    // The small mechs it has let out that still live.
    std::size_t livingMinions() const;

    const std::shared_ptr<Platform>& getLeftPlatform() const { return leftPlatform; }
    const std::shared_ptr<Platform>& getRightPlatform() const { return rightPlatform; }
    const std::shared_ptr<Entity>& getBeam() const { return beam; }
    const std::vector<EnergySpark>& getEnergySparks() const { return energySparks; }

    // Members, in order.
    std::int32_t action = IDLE;
    std::int32_t actionLength = 30;
    std::int32_t actionTimer = 0;
    std::deque<std::pair<std::int32_t, std::int32_t>> actionQueue;
    bool awake = false;
    bool enraged = false;
    bool beamFired = false;
    // Engaged once (the level's engaged bosses).
    bool activated = false;
    std::int32_t releaseCount = 0;
    float beamCharge = 0.f;
    std::int32_t zapWindow = 0;
    std::int32_t hurtTimer = 0;
    std::int32_t stepCounter = 0;
    std::int32_t deathTimer = 0;
    // The lift's height chosen at each platform action, in tiles: 0, 3.3 or 6.
    float platformHeight = 0.f;
    // The damage of its shocks and sparks.
    std::int32_t baseDamage = 0;
    bool arenaOpened = false;

private:
    // One step of the running action.
    void runAction();
    void stepIdle();
    void stepWalk();
    void stepTurn();
    void stepPlatform(bool left);
    void stepBeamAttack();
    void stepSpawn();
    // Starts the front of the queue (true), or nothing when it is empty.
    bool startQueued();
    // The lift the beam attack raises: the one under the mech.
    void moveLiftForSweep();
    // The players standing on it and pressed below its top are crushed.
    void crushRiders(bool ownPlayerOnly);
    // The beam follows the mech's height; a beam about to end is let go.
    void holdBeam();
    // The beam-attack sheet holds its firing frames until the sweep is done.
    void holdBeamFrames();
    void refreshMinions();
    void setRaiseHeight(const std::shared_ptr<Platform>& platform, float height);
    // The sprite of a pair by the facing.
    Sprite* sideSprite(const std::unique_ptr<Sprite>& left, const std::unique_ptr<Sprite>& right) const;
    void drawAdditive(sf::RenderTarget& target, float alphaScale, int times);
    void playFootsteps(bool running);

    std::unique_ptr<Sprite> deathLeft, deathRight, idleLeft, idleRight, spawnLeft, spawnRight, walkLeft, walkRight;
    std::unique_ptr<Sprite> chargeLeft, chargeRight, attackLeft, attackRight, runLeft, runRight, turnSprite;
    std::unique_ptr<Sprite> energySprite;
    std::shared_ptr<Platform> leftPlatform;
    std::shared_ptr<Platform> rightPlatform;
    std::shared_ptr<Entity> beam;
    std::vector<EnergySpark> energySparks;
    std::vector<std::weak_ptr<Entity>> minions;
    // Climbs on to a lift whose top lies at most STEP_HEIGHT above its feet.
    void climbOnto(Entity& other);
    // The walking speed of this step, taken before the hurt flash counts down.
    float stepSpeed = SPEED;
    // The sheet last shown while walking, so a change of sheet restarts it.
    Sprite* lastMoveSprite = nullptr;
};
