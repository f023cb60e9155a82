#pragma once

#include "bosses/BossMonster.h"
#include "level/PathManager.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BossChimeraTail;
class FireStick;
class Sprite;

// The chimera of the forest temple: a four-legged beast that strolls its platform while nobody is near, wakes when
// a player lingers in its view or lands a hit, and then chases its target along tile paths by leaping from tile to
// tile on parabolic jumps. Close by it breathes a stream of fireballs (held by a fire stick it owns); in hard mode it
// spits a single blue fireball at longer range. It carries a snake tail of ten BossChimeraTail segments whose last
// one, the snake head, is a second target with its own hit points and its own poison salvos; the tail's death
// leaves the Rune Orb, the body's the Treasure Key. It does no contact damage.
//
// Files: BossChimera.cpp (making, hits, the tail's pose, drawing), BossChimeraAi.cpp (the step, its decisions,
// jumps, breath and shot), BossChimeraState.cpp (the replicated state and the client's copy).
class BossChimera : public BossMonster {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr float BASE_HP = 225.f;
    static constexpr float WALK_SPEED = 2.f;
    static constexpr int SIGHT_TILES = 20;
    // Steps a seen target must spend within WAKE_DISTANCE to wake it.
    static constexpr std::uint32_t WAKE_STEPS = 60;
    static constexpr float WAKE_DISTANCE = 125.f;
    static constexpr std::size_t TAIL_SEGMENTS = 10;
    // Steps of a jump's crouch, and of rest after a landing.
    static constexpr std::int32_t JUMP_WIND_UP = 15;
    static constexpr std::int32_t JUMP_COOL_DOWN = 60;
    // The breath: its length, the rest after it, the wait before the next, and the steps between two fireballs.
    static constexpr std::int32_t BREATH_STEPS = 120;
    static constexpr std::int32_t BREATH_AFTER_DELAY = 30;
    static constexpr std::int32_t BREATH_COOL_DOWN = 600;
    static constexpr std::int32_t FIREBALL_INTERVAL = 3;
    // The hard-mode shot's wait.
    static constexpr std::int32_t SHOT_COOL_DOWN = 300;
    static constexpr std::int32_t STUN_STEPS = 30;
    // Frames of the sheets whose picture may not be at hand.
    static constexpr int FIRE_ATTACK_FRAMES = 8;
    // Mouth offsets from the centre over the fire-attack sheet's last three frames (facing right).
    static const std::array<sf::Vector2f, 3> MOUTH_OFFSETS;

    BossChimera(float x, float y);
    ~BossChimera() override;

    // ---- Entity, Unit and Monster operations ----
    // Whatever the level, the old fire stick and tail are let go (marked dead and removable). Entering one builds the
    // sprites, and on the authority a new fire stick and the ten tail segments (a client's copy finds its tail by
    // the ids in its states and feeds a fire stick of its own).
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole (logged once) for a position, speed, hit points or wave phase that is not a finite number. The
    // target and the tail are taken only by ids that name a unit and a tail segment.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // The forest temple's hazards and creatures it passes through (the tail too): saw blades, fire sticks, pendulum
    // axes, tortoises, tiki men and arrow-trap arrows.
    static bool passesThrough(const Entity& other);
    // A landed hit: particles, the hurt sound, a player's hit wakes it; the killing one leaves the Treasure Key.
    int hurt(DamageInfo& info) override;
    // Stunned for STUN_STEPS steps, except in the middle of a jump.
    void stun() override;
    // Frozen, it goes on moving; only its animation stops.
    void applyPhysics() override { step(); }
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    void runAi();
    // Turns it; a living tail is mirrored about the body.
    void setFacing(bool left);
    // Plans a jump from the start tile towards the goal tile ((column, row) pairs); true when one started.
    bool startJump(sf::Vector2i startTile, sf::Vector2i goalTile);
    void stepJump();
    void stepFireBreath(const std::shared_ptr<Unit>& aim);
    void stepFireballShot(const std::shared_ptr<Unit>& aim);
    // The fire-attack sheet shows one of its last three frames, and the mouth's offset from the centre then.
    bool fireAttackAnimationReady() const;
    sf::Vector2f fireAttackAnimMouthOffset() const;
    void updateTailPose();
    // The jump's curve at x.
    float curveAt(float px) const { return (parabolaA * px + parabolaB) * px + parabolaC; }

    const std::vector<std::shared_ptr<BossChimeraTail>>& getTail() const { return tail; }
    const std::shared_ptr<FireStick>& getFireStick() const { return fireStick; }
    Sprite* getFireAttackSprite() const { return sprFireAttack.get(); }

    // Members, in order.
    std::vector<PathManager::PathNode> path;
    float parabolaA = 0.f;
    float parabolaB = 0.f;
    float parabolaC = 0.f;
    sf::Vector2f landingPoint;
    float jumpTop = 0.f;
    float jumpHeightSpan = 0.f;
    float tailWavePhase = 0.f;
    std::int32_t turnCoolDown = 0;
    std::uint32_t awareness = 0;
    std::int32_t wanderTimer = 0;
    std::int32_t pauseTimer = 0;
    std::int32_t jumpWindUp = 0;
    std::int32_t jumpCoolDown = 0;
    std::int32_t breathTimer = 0;
    std::int32_t breathAfterDelay = 0;
    std::int32_t breathCoolDown = 0;
    std::int32_t fireballInterval = 0;
    std::int32_t shotCoolDown = 0;
    bool jumping = false;
    bool breathing = false;
    bool shooting = false;
    std::array<sf::Vector2f, 3> jumpPoints;
    // Steps of the whole fight counted by the decisions (for the tools' traces).
    std::int32_t jumpsStarted = 0;

private:
    void runDormant(bool seesTarget, float dist, bool groundLeft, bool groundRight);
    void runAwake(
        bool seesTarget, float dist, float directionX, sf::Vector2f aim, bool targetOnGround, bool targetFacesLeft);
    void followPath(bool seesTarget, float dist, sf::Vector2i ownTile);
    sf::Vector2i goalTileFor(sf::Vector2f aim, bool targetOnGround, bool targetFacesLeft) const;
    void leapAway(sf::Vector2i ownTile);
    void releaseTailAndStick();
    // A client's copy: the tail found again from the tip the last state named, through the segments' parents.
    void rebuildTail();
    bool stunned() const;
    bool solidOrPlatform(int column, int row) const;

    std::unique_ptr<Sprite> sprDead;
    std::unique_ptr<Sprite> sprFireAttack;
    std::unique_ptr<Sprite> sprHurt;
    std::unique_ptr<Sprite> sprIdle;
    std::unique_ptr<Sprite> sprJump;
    std::unique_ptr<Sprite> sprWalk;
    std::shared_ptr<FireStick> fireStick;
    std::vector<std::shared_ptr<BossChimeraTail>> tail;
    // The tail tip's network id in the last state taken (-1 for none).
    std::int32_t tipNetId = -1;
};
