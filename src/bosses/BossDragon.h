#pragma once

#include "bosses/BossMonster.h"
#include "level/PathManager.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Sprite;

// The baby dragon that ends the first caves. It sleeps on the floor, snoring, until a player has stayed near it
// long enough (the time adds up over every visit), then rises, hovers above its target and spits fireball
// volleys; now and then it climbs to the ceiling, winds up and dives onto the ground with a shock that stuns
// everyone standing near the impact, lying stunned for a moment afterwards. Below half health it is wounded for
// good: it flaps and spits faster and flies quicker.
//
// The same class is a player's summoned ally: a dragon given a master (setMaster) takes the master's team, flies
// in from above the level in the "summon" colours, is no boss and follows its master when it loses sight of its
// target.
//
// Files: BossDragon.cpp (making, sprites, hits, drawing), BossDragonAi.cpp (the step and its actions),
// BossDragonState.cpp (the replicated state and the client's presentation).
class BossDragon : public BossMonster {
public:
    // The action queue's entries (numbers 1, 2, 5, 13 and 14 are not used by this kind).
    enum DragonAction : std::int32_t {
        WAIT = 0,
        FACE_TARGET = 3,
        HOVER = 4,
        VOLLEY_THREE = 6,
        VOLLEY_ONE = 7,
        RISE = 8,
        CLIMB = 9,
        DIVE_PREP = 10,
        DIVE = 11,
        WAKE_RISE = 12,
    };

    static constexpr float WIDTH = 13.f;
    static constexpr float HEIGHT = 13.f;
    static constexpr int FRAME_SIZE = 48;
    // Steps a visible player must spend within WAKE_DISTANCE (|dx| + |dy| of the centres) to wake it.
    static constexpr std::int32_t WAKE_STEPS = 60;
    static constexpr float WAKE_DISTANCE = 128.f;
    // How far it sees its target, in tiles.
    static constexpr int SIGHT_TILES = 20;
    // Base statistics, and those of the second pass through the acts.
    static constexpr float BASE_HP = 65.f;
    static constexpr float SECOND_CYCLE_HP = 130.f;
    static constexpr float BASE_SPEED = 1.1f;
    static constexpr float SECOND_CYCLE_SPEED = 1.32f;
    static constexpr float WOUNDED_SPEED = 1.4f;
    static constexpr float BASE_FIREBALL_DAMAGE = 5.f;
    static constexpr float SECOND_CYCLE_FIREBALL_DAMAGE = 15.f;
    static constexpr float SECOND_CYCLE_CONTACT_DAMAGE = 5.f;
    // Steps between two shots of a volley, plain and wounded.
    static constexpr std::int32_t SHOT_INTERVAL = 41;
    static constexpr std::int32_t WOUNDED_SHOT_INTERVAL = 25;
    static constexpr float FIREBALL_SPEED = 1.45f;
    static constexpr float HARD_FIREBALL_SPEED = 1.8125f;
    // The dive: its upward start, the speed it falls towards, the steps lying stunned after landing (hard mode),
    // the reach of the shock (|dx| + |dy| of the top-left corners) and the stun it gives.
    static constexpr float DIVE_START_SPEED = -3.f;
    static constexpr float DIVE_TOP_SPEED = 6.f;
    static constexpr std::int32_t DIVE_RECOVER_STEPS = 80;
    static constexpr std::int32_t HARD_DIVE_RECOVER_STEPS = 20;
    static constexpr float SHOCK_REACH = 96.f;
    static constexpr std::int32_t SHOCK_STUN_STEPS = 60;
    // Steps lying stunned after the wounding hit, and after any hit-stun.
    static constexpr std::int32_t WOUND_RECOVER_STEPS = 30;
    static constexpr std::int32_t STUN_STEPS = 15;
    // Steps it follows a path before it plans again once it sees its target anew.
    static constexpr std::int32_t PATH_STEPS = 30;
    // Centre points kept for the dive's after-images.
    static constexpr std::size_t TRAIL_LENGTH = 5;
    // Ticks per frame of the flying and volley sheets, plain and wounded.
    static constexpr int FLYING_TICKS = 10;
    static constexpr int WOUNDED_TICKS = 6;

    BossDragon(float x, float y);
    ~BossDragon() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    void setMaster(const std::shared_ptr<Unit>& unit) override;
    std::string describeState() const override;

    // Wakes it once: it sees through stealth from now on, and a boss enters the level's engaged bosses.
    void activate();
    // One step along a path to the unit's centre tile (a new path is asked for when the goal moved).
    void pathToPlayer(const std::shared_ptr<Unit>& goal);
    // One step of a volley of `shots` fireballs at the target; true when the volley is over.
    bool shootFireballsAtPlayer(int shots);
    // One step of the dive; true at the impact. impactOnly replays the impact alone (a client's copy).
    bool dive(bool impactOnly);
    // Fills the empty action queue with the next plan.
    void planActions();
    // The snoring of a sleeping dragon and the beat of its wings: local sounds, never replicated.
    void snore();
    void playWingFlap();
    // Whether it has a target and sees it (within SIGHT_TILES).
    bool seesTarget() const;
    // The part of the sprite's animation cycle done, 0 to 1; 0 for a sheet without frames or ticks.
    static float cycleDone(const Sprite& sprite);

    const Sprite* getFlyingSprite() const { return flyingSprite.get(); }
    const Sprite* getVolleySprite() const { return volleySprite.get(); }
    const Sprite* getDiveSprite() const { return diveSprite.get(); }

    // Members, in order.
    float bobOffset = 0.f;
    std::int32_t stepCounter = 0;
    bool activated = false;
    std::int32_t wakeCountdown = WAKE_STEPS;
    bool firing = false;
    std::int32_t shotCounter = 0;
    std::int32_t shotsFired = 0;
    bool climbing = false;
    bool rising = false;
    bool divePrep = false;
    bool diving = false;
    bool diveComboDone = false;
    bool hitDone = false;
    bool wounded = false;
    std::int32_t fireballDamage = 0;
    // Damage of its body: the dive's shock and its contact while diving add to it.
    std::int32_t contactDamage = 0;
    std::int32_t recoverTimer = 0;
    std::int32_t stunTimer = 0;
    std::int32_t pathTimer = 0;
    std::vector<PathManager::PathNode> path;
    // {action, count}; the front entry runs.
    std::deque<std::pair<std::int32_t, std::int32_t>> actions;
    // Steps the front action has run.
    std::int32_t actionSteps = 0;
    // Raised at the end of a climb, of a volley, at the start of a dive wind-up, at the end of a shot's animation
    // and at every dive impact; they travel so that copies restart the animations and replay the impact.
    std::uint8_t climbCount = 0;
    std::uint8_t volleyCount = 0;
    std::uint8_t divePrepCount = 0;
    std::uint8_t shotAnimCount = 0;
    std::uint8_t diveImpactCount = 0;
    // Its centre in the last steps, oldest first.
    std::vector<sf::Vector2f> trail;

private:
    // The awake part of the step: recovery, the plan or the path, then the front action.
    void stepAwake(bool sees);
    // One step of the front action; true when it has ended.
    bool runAction(std::int32_t action, std::int32_t& count, bool sees);
    // Whether it stands on a one-way platform with no solid tile below it.
    bool onOneWayPlatform() const;
    // A local sound at its centre (nothing without a level).
    void localSound(const char* name) const;
    // Its centre and the mouth the fireballs leave from.
    sf::Vector2f mouth() const;
    // Turns the sheets to their flapping pace (plain or wounded).
    void applyWingPace();
    // Keeps the map round the living dragon lit and adds its centre to the dive's trail (the last TRAIL_LENGTH).
    void recordTrail();
    // The received counters that restart animations or replay the impact.
    void takeCounters(std::uint32_t packed, std::uint8_t impacts, bool first);

    std::unique_ptr<Sprite> flyingSprite;
    std::unique_ptr<Sprite> volleySprite;
    std::unique_ptr<Sprite> launchSprite;
    std::unique_ptr<Sprite> diveSprite;
    std::unique_ptr<Sprite> sleepingSprite;
    std::unique_ptr<Sprite> fallingSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> hurtMask;
};
