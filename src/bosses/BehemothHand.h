#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class ESound;
class Sprite;

// One fist of the behemoth (BossBehemoth). It can be hit, destroyed and brought back, but it decides nothing: the
// body writes its goal point, its facing vector and its attack flags every step. The fist flies to the goal at the
// attack's pace, hurts on contact while it punches or slams, lands its slams on the ground (a stomp, a shake and two
// shock waves running apart), makes the clap's impact (four lightning balls fanning upwards), grinds through walls
// with dust and a rumble, and draws itself turned along the way it points. It is no boss and never sleeps.
//
// Files: BehemothHand.cpp (making, the step, contact and hits, drawing), BehemothHandState.cpp (the replicated
// state and the client's copy).
class BehemothHand : public BossMonster {
public:
    static constexpr float SIZE = 32.f;
    static constexpr int FRAME_SIZE = 64;
    // Base statistics: hit points and contact damage, scaled to the party (doubled on the second pass); in hard
    // mode a fist cannot be hurt at all.
    static constexpr float BASE_HP = 50.f;
    static constexpr float HARD_MODE_HP = 999999.f;
    static constexpr float BASE_CONTACT_DAMAGE = 20.f;
    // Flight speeds: at rest, punching or slamming, clapping; grinding through a wall slows each to 80 %.
    static constexpr float RESTING_SPEED = 2.f;
    static constexpr float STRIKE_SPEED = 8.f;
    static constexpr float CLAP_SPEED = 6.f;
    static constexpr float GRINDING_SLOWDOWN = 0.8f;
    // A resting or punching fist covers this share of the way left per step (at most its speed).
    static constexpr float EASE = 0.05f;
    // Steps of a stagger's shaking, of a slam before it is called off, after the clap's impact, and before one
    // victim is hit again.
    static constexpr std::int32_t STUN_STEPS = 30;
    static constexpr std::int32_t SLAM_STEPS = 60;
    static constexpr std::int32_t AFTER_CLAP_STEPS = 60;
    static constexpr std::int32_t HIT_COOLDOWN = 60;
    // Draw depth while it attacks and at rest.
    static constexpr std::int32_t ATTACK_DEPTH = 10;
    static constexpr std::int32_t RESTING_DEPTH = -98;
    // Damage of each of a slam's two shock waves.
    static constexpr int SHOCKWAVE_DAMAGE = 10;
    // The most a fist turns towards its facing per step, in radians.
    static constexpr float TURN_RATE = 0.1f;
    static constexpr const char* SHEET = "monster/behemoth/fist.png";

    // The box's top-left corner; the box's centre is its first goal point (a fist made on its own rests there).
    BehemothHand(float x, float y);
    ~BehemothHand() override;

    // ---- Entity, Unit and Monster operations ----
    // The hit set is emptied; with a level the fist's sheet is built (in the "red" colours on a hard-mode level)
    // and the statistics are made again for that level.
    void setLevel(Level* newLevel) override;
    // Directions made unit length, the stagger counted down, the flight of the attack at hand (runAi), the move.
    void step() override;
    // A client's copy: effects, depth and turning from the received flags, then the move by the received speed.
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole (logged once) when a position, speed, hit points, fade or facing is not a finite number.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A punch hurts a unit of another team at most once per HIT_COOLDOWN steps for its contact damage +- 4; a slam
    // hurts only a unit standing on the ground at or below the fist's bottom edge, twice as hard, once per slam.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // The unit's hurt; a landed hit flips the hurt toggle and throws particles (ten more for the killing one).
    int hurt(DamageInfo& info) override;
    // A stagger only shakes it; the attack goes on.
    void stun() override;
    // Frozen: it falls like any unit.
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- What the body drives ----
    // The fist's part of a step: its pace, tile collision, solidity and depth by the attack, then its velocity.
    void runAi();
    // The rumble, dust and screen shake while it grinds through solid tiles.
    void updateEffects();
    // Turns the drawn direction towards the facing vector, at most TURN_RATE per step.
    void turnTowardsFacing();
    // The clap's impact, on the first fist with the second: sounds, four lightning balls fanning up from between
    // them, both marked landed and sent back a little apart. Once per clap; nothing without a level.
    void clapImpact(BehemothHand& other);
    // Back to full health at rest after the body waited out the revival time.
    void revive();
    // Clears every attack flag (the body calls the attack off).
    void clearAttack();
    // The box overlaps a solid tile, or reaches past a closed edge of the level.
    bool overlapsSolid() const;
    // The rotation the sheet is drawn at for a pointing direction, in degrees: the sheet points down.
    static float rotationFor(sf::Vector2f direction);

    bool isAttacking() const { return punching || slamming || clapping; }

    // Members, in order.
    bool punching = false;
    bool slamming = false;
    // The slam has touched the ground.
    bool landed = false;
    bool clapping = false;
    // The clap's impact has happened.
    bool clapLanded = false;
    // Flipped at every slam landing (replicated).
    bool landingToggle = false;
    std::int32_t stunTimer = 0;
    std::int32_t slamTimer = 0;
    // Counts down only after the clap's impact.
    std::int32_t afterClapTimer = 0;
    // The body's fade-in and fade-out (0 invisible, 1 fully drawn).
    float fade = 0.f;
    std::int32_t contactDamage = 0;
    // Where the fist's centre flies to.
    sf::Vector2f goal;
    // The way the sheet points, turning towards `facing`.
    sf::Vector2f drawnDirection { 0.f, 1.f };
    sf::Vector2f facing { 0.f, 1.f };
    // Units already hit by the current slam or clap.
    std::set<std::shared_ptr<Entity>> hitSet;

private:
    // A slam touching the ground: stomp, shake and two shock waves running apart; the fist stays where it landed.
    void landSlam();
    void stopRumble();

    std::unique_ptr<Sprite> fistSprite;
    std::shared_ptr<ESound> rumble;
    float rumbleFactor = 0.f;
};
