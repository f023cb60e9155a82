#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;
class Weapon;

// The shadow knight: a dark armoured knight of the islands with three weapons of its own (a sword swing, a sword
// stab and a bow). It stands dormant until a player has watched it from close by for WAKE_STEPS steps (or hits it),
// then melts into shadow, flies to a point above its target and falls on it with a plunging stab. Awake it walks
// up, stabs and swings at close range, chains dashing stabs along the floor, shoots from afar, back-dashes away
// from a player in its face and, once hurt below three quarters of its hit points, casts a buff on itself that
// makes it heal from the damage it deals.
//
// Files: BossShadowKnight.cpp (making, weapons, hits, the step and the client's step), BossShadowKnightAi.cpp (the
// decision logic), BossShadowKnightMoves.cpp (casts, shadow travel, plunge, back dash, attacks, life steal, contact),
// BossShadowKnightDraw.cpp (sprite choice and drawing), BossShadowKnightState.cpp (the replicated state).
class BossShadowKnight : public BossMonster {
public:
    static constexpr float SIZE = 15.f;
    static constexpr float BASE_HP = 600.f;
    static constexpr float SECOND_CYCLE_HP = 1200.f;
    static constexpr float BASE_DAMAGE = 15.f;
    static constexpr float SECOND_CYCLE_DAMAGE = 44.f;
    static constexpr float BASE_SPEED = 2.f;
    static constexpr float SECOND_CYCLE_SPEED = 2.2f;
    static constexpr float STAGGER_THRESHOLD = 200.f;
    static constexpr float STAGGER_DECAY = 1.f / 3.f;
    static constexpr float BOW_SPEED_BONUS = -0.5f;
    // Awake from this many steps of watching on.
    static constexpr std::uint32_t WAKE_STEPS = 40;
    static constexpr float WAKE_DISTANCE = 125.f;
    static constexpr int SIGHT_TILES = 20;
    static constexpr float RETARGET_RANGE = 240.f;
    // The two casts and their lengths in steps.
    static constexpr int CAST_BUFF = 0;
    static constexpr int CAST_TELEPORT = 1;
    static constexpr int TELEPORT_CAST_STEPS = 40;
    static constexpr int BUFF_CAST_STEPS = 180;
    // The status effect of the buff and how long it lasts.
    static constexpr int BUFF_EFFECT = 19;
    static constexpr int BUFF_STEPS = 18000;
    static constexpr int STUN_STEPS = 20;
    static constexpr std::uint32_t BACK_DASH_STEPS = 25;
    static constexpr int BACK_DASH_COOLDOWN = 240;
    static constexpr std::uint32_t DASH_WIND_UP = 20;
    static constexpr float DASH_REACH = 165.f;
    static constexpr std::uint32_t LANDING_STEPS = 25;
    // Rows above the target that a teleport looks through for a ceiling.
    static constexpr int CEILING_SEARCH_ROWS = 6;
    // The particles of its shadow and of its hits.
    static constexpr int SHADOW_PARTICLE = 25;
    static constexpr int HIT_PARTICLE = 28;

    // (x, y) is the top-left of the box.
    BossShadowKnight(float x, float y);
    ~BossShadowKnight() override;

    // ---- Entity, Unit and Monster operations ----
    // Leaving a level lets the weapons go with it. Entering one builds the 13 sheets (the "gold" colours in hard
    // mode) and the three weapons, added to the level after it.
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole (logged once) for a position, speed or hit points that are not finite, or a cast mode outside
    // 0 and 1. A target id is taken only when it names a unit.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // Refused (0) in shadow travel and during a back dash; a landed hit wakes it and hurries a cast; the killing hit
    // leaves the Treasure Key.
    int hurt(DamageInfo& info) override;
    void stun() override;
    // Shadow travel to the point (the point is kept; the knight flies there).
    void teleportTo(sf::Vector2f point) override;
    // Frozen, it only keeps its look.
    void applyPhysics() override { updateSprite(); }
    void initSprites() override;
    std::string describeState() const override;

    // ---- Its own operations ----
    void runAI();
    bool isBusy() const;
    void startCast(int mode);
    // One step of a running cast; the cast ends in a teleport or the buff.
    void teleportToTarget();
    void stepShadowTravel();
    void endShadowTravel();
    void backDash();
    void startStab();
    void startSwing();
    void startDashStab(bool restart);
    void startBowShot();
    void followWeapon(const std::shared_ptr<Weapon>& weapon);
    void stepBowAim();
    void stepDeathFade();
    // Heals from dealt damage, gathering the fractions; a client's copy reports the amount to the server instead.
    void lifeSteal(float amount);
    // A client's report of the damage its knight's copy dealt to its player: taken up to what this knight's own hits
    // on players could have dealt and have not yet paid out (a number that is not finite, or not above 0, is none).
    void acceptReportedSteal(float amount);
    // The cell (column, row) of the target's centre and the row just below the nearest solid tile at most
    // CEILING_SEARCH_ROWS rows above it (the target's row less CEILING_SEARCH_ROWS when there is none).
    sf::Vector2i teleportCell() const;
    // The status effect of the buff is on the knight.
    bool isBuffed() const;
    static void installHooks();

    const std::shared_ptr<Weapon> swingWeaponHeld() const { return swingWeapon.lock(); }
    const std::shared_ptr<Weapon> stabWeaponHeld() const { return stabWeapon.lock(); }
    const std::shared_ptr<Weapon> bowWeaponHeld() const { return bowWeapon.lock(); }

    // Members, in order.
    std::int32_t contactDamage = 0;
    int castMode = CAST_BUFF;
    sf::Vector2f destination;
    sf::Vector2f lastSafePosition;
    bool shadowTravel = false;
    int bowBonusMin = 0;
    int bowBonusMax = 5;
    std::uint32_t tickCounter = 0;
    int castProgress = 0;
    int arrivalCounter = 0;
    std::uint32_t wakeCounter = 0;
    int stunTimer = 0;
    int facingTimer = 0;
    int attackCooldown = 0;
    bool bowFired = false;
    int bowReleaseDelay = 0;
    int castRecovery = 0;
    std::uint32_t noSightCounter = 0;
    std::uint32_t landingCounter = 0;
    std::uint32_t backDashStep = 0;
    int backDashCooldown = 0;
    std::uint32_t dashWindUp = 0;
    std::uint32_t groundSteps = 0;
    std::uint32_t bowAimSteps = 0;
    float jumpStartY = 0.f;
    float lifeStealStore = 0.f;
    float castColourPhase = 0.f;
    sf::Vector2f backDashGhost;
    bool backDashing = false;
    bool jumping = false;
    bool casting = false;
    bool buffCastDone = false;
    bool dashStabCombo = false;
    std::uint32_t dashCount = 0;
    bool plunging = false;
    bool landing = false;
    bool dashPassed = false;
    sf::Vector2f dashEnd;
    sf::Vector2f dashDirection;
    float deathFade = -1.f;
    float shadowAlpha = 1.f;
    // Damage its hits on other machines' players could have dealt, not yet claimed by their clients' reports.
    float reportableSteal = 0.f;
    // Engaged once (the level's engaged bosses).
    bool activated = false;

private:
    struct Sprites;
    // The fight of an awake knight (decision step 5).
    void fight(bool seen, float distance, float dx);
    void approach(bool seen, bool close, bool veryClose);
    void startJump();
    void stepLanding();
    void stepPlunge();
    void stepBackDash();
    void afterDecision();
    void land();
    void releaseWeapons();
    void cancelAttacks();
    bool attacking(const std::weak_ptr<Weapon>& weapon) const;
    bool standsOnSafeGround() const;
    bool sideBlocked() const;
    // The attack cooldown of a technique: normal, buffed, buffed in hard mode.
    void setCooldown(int normal, int buffed, int buffedHard);
    bool hardMode() const;
    void shadowParticles(float px, float py, float spreadX, float spreadY, int count);
    void placeAfterImages();

    std::weak_ptr<Weapon> swingWeapon;
    std::weak_ptr<Weapon> stabWeapon;
    std::weak_ptr<Weapon> bowWeapon;
    std::unique_ptr<Sprites> sprites;
    std::vector<Sprite> afterImages;
    float backDashDrop = 0.f;
    float shake = 0.f;
};
