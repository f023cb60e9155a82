#pragma once

#include "entity/Monster.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class BehemothHand;
class ESound;
class Sprite;

// The behemoth: a huge head and torso of storm cloud that floats above the players and never touches the ground,
// fighting with two fists of its own (BehemothHand) that fly free of it. It hangs unseen until a player has stayed
// near it for a second or a hit lands, then rises out of the dark with a storm's roar, drifts to a point above its
// target and has its fists punch (rise, wind up, strike through the target), slam (hover above a point and drop onto
// the ground) or clap (close on the target from both sides). With both fists broken it sinks and is the easy target
// until they come back. The body itself does no contact damage; the clap's squash is its only hit.
//
// The body owns the fists: it makes them, writes their resting points every step, and starts and drives their
// attacks through their flags. Points are in pixels; the anchor is the point the body moves, 64 pixels below the
// centre of its box (the head).
//
// Files: BossBehemoth.cpp (making, fists, hits, drawing, the storm), BossBehemothAi.cpp (the step and the attacks),
// BossBehemothState.cpp (the replicated state and the client's copy).
class BossBehemoth : public Monster {
public:
    static constexpr float SIZE = 32.f;
    static constexpr int BODY_FRAME = 256;
    static constexpr int HEAD_FRAME = 96;
    static constexpr int EYE_FRAME = 32;
    // Base statistics, scaled to the party, and those of the second pass through the acts: hit points and the
    // damage of the clap's squash.
    static constexpr float BASE_HP = 300.f;
    static constexpr float SECOND_CYCLE_HP = 600.f;
    static constexpr float BASE_SQUASH_DAMAGE = 30.f;
    static constexpr float SECOND_CYCLE_SQUASH_DAMAGE = 100.f;
    static constexpr float STAGGER_THRESHOLD = 150.f;
    static constexpr float STAGGER_DECAY = 0.25f;
    // The upper bound of its drifting speed.
    static constexpr float DRIFT_SPEED = 2.f;
    // A player within this distance (centres) for WAKE_STEPS steps wakes it.
    static constexpr float WAKE_DISTANCE = 200.f;
    static constexpr std::uint32_t WAKE_STEPS = 60;
    // Steps of its fade in (rising after waking) and out (dying).
    static constexpr std::int32_t FADE_STEPS = 180;
    // Steps both fists stay broken before they come back, and steps of a stagger.
    static constexpr std::int32_t REVIVE_STEPS = 600;
    static constexpr std::int32_t STUN_STEPS = 30;
    // A punch's and a clap's wind-up, in steps.
    static constexpr std::int32_t WIND_UP_STEPS = 60;
    // The fists rest this far left and right of the anchor.
    static constexpr float FIST_REACH = 128.f;
    // It drifts towards a point this far above its target, and attacks once within ATTACK_RANGE of it.
    static constexpr float HOVER_ABOVE = 128.f;
    static constexpr float ATTACK_RANGE = 16.f;
    // It sinks this fast while it dies.
    static constexpr float DYING_SINK = 0.2f;
    // Draw depth of the body.
    static constexpr std::int32_t DEPTH = -99;
    // The first fist is the right-hand one; a mask names the fists by these bits.
    static constexpr int FIRST = 1;
    static constexpr int SECOND = 2;
    static constexpr int BOTH = 3;

    // (x, y) is the top-left of the box at the spawn point; the anchor starts at the top edge's middle.
    BossBehemoth(float x, float y);
    ~BossBehemoth() override;

    // ---- Entity, Unit and Monster operations ----
    // Leaving a level lets the fists go (the authority's leave with it). Entering one builds the five sheets (the
    // "red" colours in hard mode) and, on the authority, two new fists at the centre of the box, added to the level
    // after it. A client's copy finds its fists by the ids in its states instead.
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole (logged once) for a position, speed, hit points or anchor that is not a finite number, or a fade
    // length of 0. A fist's id is taken only when it names a behemoth's fist.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    // Body, head, eye, its shine and its lid, in this order.
    void draw(sf::RenderTarget& target) override;
    // The body does no contact damage.
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // Every landed hit wakes it at its next step; the killing hit leaves the Treasure Key and ends the fight.
    int hurt(DamageInfo& info) override;
    // A stagger calls the attacks off for STUN_STEPS steps and brings broken fists back right after it.
    void stun() override;
    // Frozen, it only keeps its look.
    void applyPhysics() override { updateSprite(); }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    std::string describeState() const override;

    // ---- Its own operations ----
    // Wakes it once: the storm starts, it enters the level's engaged bosses and begins to rise.
    void wake();
    // One decision step (the authority's).
    void runAi();
    // The box placed from the anchor; the fists' resting points beside it (unless a slam has landed them).
    void placeBodyAndFists();
    // Only the box placed from the anchor.
    void placeBody();
    // Sets up a slam of the fists of the mask over the target (or under the anchor without one).
    void startSlam(int mask);
    // One step of a fist's punch, slam or clap (index 0 the first fist, 1 the second).
    void stepPunch(int index, bool targetValid);
    void stepSlam(int index);
    void stepClap(int index, bool targetValid);
    // Calls off every attack of both fists.
    void cancelAttacks();
    // The clap's squash of the players caught between both fists, and its impact once the fists meet.
    void checkClapHits();
    // Starts, moves or stops the storm's loop.
    void updateStormSound();
    // 1 fully drawn, 0 unseen: how far its fade has come (a fade of no length counts as done).
    float fadeFactor() const;
    // Whether its target is a player it may go for (not in the middle of a slow teleport).
    bool hasValidTarget() const;

    const std::shared_ptr<BehemothHand>& getFist(int index) const { return fists[static_cast<std::size_t>(index)]; }
    const Sprite* getHeadSprite() const { return headSprite.get(); }
    const Sprite* getBodySprite() const { return bodySprite.get(); }
    const Sprite* getEyeSprite() const { return eyeSprite.get(); }
    const Sprite* getEyeShineSprite() const { return eyeShineSprite.get(); }
    const Sprite* getEyeLidSprite() const { return eyeLidSprite.get(); }
    // Where the eye sits on the head, from the head's centre, and how far it may look about.
    static sf::Vector2f eyeSocketOffset() { return { 0.f, -4.f }; }
    static constexpr float EYE_LOOK_REACH = 3.f;

    // Members, in order.
    // Which fists punch, slam and clap (FIRST, SECOND, BOTH).
    int punchMask = 0;
    int slamMask = 0;
    int clapMask = 0;
    bool awake = false;
    // Engaged once (the level's engaged bosses).
    bool activated = false;
    // The point it rushes to during a hard-mode punch or slam.
    bool chargePointChosen = false;
    sf::Vector2f chargePoint;
    // Steps a valid target stood within WAKE_DISTANCE.
    std::uint32_t wakeCounter = 0;
    std::int32_t stunTimer = 0;
    // Counts down from FADE_STEPS while it rises after waking, and up again while it dies.
    std::int32_t fadeCounter = FADE_STEPS;
    std::int32_t fadeLength = FADE_STEPS;
    std::int32_t reviveTimer = REVIVE_STEPS;
    std::array<std::int32_t, 2> windUp { 0, 0 };
    float bobPhase = 0.f;
    sf::Vector2f anchor;
    std::array<sf::Vector2f, 2> slamPoints;
    // The squash damage of its clap.
    std::int32_t contactDamage = 0;

private:
    // The decision step's part while no attack runs: drift, or bob and choose one.
    void chooseAttack(sf::Vector2f chase, float chaseLength);
    // One step of the running attacks.
    void driveAttacks(bool targetValid);
    // Queues the reveal round the body and round each fist.
    void revealAround();
    // The punch or clap wind-up of both fists, with the charge point forgotten.
    void startWindUp();
    // Lets the fists go; the authority's are marked to leave with the next entity pass.
    void releaseFists();
    void stopStorm();
    void placeEyes(float headX, float headY);

    std::array<std::shared_ptr<BehemothHand>, 2> fists;
    std::unique_ptr<Sprite> bodySprite;
    std::unique_ptr<Sprite> headSprite;
    std::unique_ptr<Sprite> eyeSprite;
    std::unique_ptr<Sprite> eyeShineSprite;
    std::unique_ptr<Sprite> eyeLidSprite;
    std::shared_ptr<ESound> storm;
    // The box has been placed from the anchor at least once (a spawner that moves the new body moves its anchor).
    bool placed = false;
    std::uint32_t drawSteps = 0;
    bool refusalLogged = false;
};
