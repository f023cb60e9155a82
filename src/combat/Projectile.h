#pragma once

#include "base/RecyclingAllocator.h"
#include "entity/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ESound;
class Item;
class Player;
class SpecialEffect;
class SpellEntity;
class Sprite;
class Unit;
class Weapon;

// Every shot, thrown or dropped missile of the game: arrows and darts, fireballs, ice bolts, bombs, thrown
// daggers and weapons, boomerangs, clouds, orbiting shields, lightning arcs and the flail head. One member,
// projectileType, picks one of 46 kinds; what differs between kinds is decided per kind in the kind set-up
// (ProjectileKinds.cpp), the flight routines, the contact rules, the end effects and the drawing.
//
// Files: Projectile.cpp (construction, joining and leaving a level, sticking, end particles), ProjectileFlight.cpp
// (the flight frame: step and interpolate), ProjectileDraw.cpp, ProjectileState.cpp (the network record); the kind
// set-up, the contact rules, the end effects and the kinds' flight routines each have a file of their own.
//
// Sides: a "client copy" is a projectile with isClientSide set; the authority is a local game or the server's
// own copy (isClientSide clear, or isServerSide set).
class Projectile : public Entity {
public:
    // The kinds. 36, 42 and 44 have no display name of their own.
    enum ProjectileType : std::uint8_t {
        ARROW = 0,
        GIANT_ARROW = 1,
        BOMB_ARROW = 2,
        ARROW_TRAP = 3,
        FIREBALL = 4,
        METEOR = 5,
        BUG_SHRAPNEL = 6,
        BLOCK_TRAP = 7,
        ENERGY_ONE = 8,
        ENERGY_TWO = 9,
        WORM_SHOT = 10,
        POTION = 11,
        ICEBOLT = 12,
        ICEBOLT2 = 13,
        BOMB = 14,
        SNOWBALL = 15,
        THROWING_DAGGER = 16,
        ELEC_ARC = 17,
        SWORD_LASER = 18,
        WEB_BALL = 19,
        HARPY_FEATHER = 20,
        BONE = 21,
        BOULDER = 22,
        PUNCH = 23,
        MAGIC_MISSILE = 24,
        PESTILENCE = 25,
        POISON_CLOUD = 26,
        DIG = 27,
        CULTIST = 28,
        EMBER = 29,
        MAGIC_ARROW = 30,
        BOOMERANG = 31,
        SPIRIT = 32,
        GORE_BALL = 33,
        WATER_JET = 34,
        TIKI_DART = 35,
        WALL_CRAWLER = 36, // the charged orb that crawls along walls
        EXPLOSIONBALL = 37,
        MAGIC_SHIELD = 38,
        SEED = 39,
        NEEDLE = 40,
        BONE_CLOUD = 41,
        SPARK_BALL = 42,
        ICEBOLT_BOMB = 43,
        TETHER = 44, // the head of a flail on its chain
        UNKNOWN = 45,
    };
    static constexpr int TYPE_COUNT = 46;
    // The range of the kind set-up's target search that the make functions pass.
    static constexpr float DEFAULT_TARGET_RANGE = 32.f;

    // A set of entities by address: exclusion sets of the target searches and chaining.
    using EntitySet = std::set<const Entity*>;
    // A set of entities held alive until the projectile leaves its level: the ones hit and affected. Its nodes'
    // memory is recycled: every arrow of a fight records the units it hits.
    using EntityRefSet = std::set<std::shared_ptr<Entity>, std::less<std::shared_ptr<Entity>>,
        RecyclingAllocator<std::shared_ptr<Entity>>>;

    // One point of a boomerang's trail.
    struct TrailMark {
        float x = 0.f;
        float y = 0.f;
        float rotation = 0.f;
        int life = 0;
    };

    // Entity type 85, a 6 x 6 box at (x, y), the team, the velocity; swept tile collision on, replicated, and moved
    // by interpolate on a client. ignored may be null (else copied). The kind set-up does not run here but when
    // the projectile joins a level.
    Projectile(float x, float y, float vx, float vy, std::uint8_t kind, int team, int damage, int damageType,
        const EntitySet* ignored, float targetRange, std::shared_ptr<Player> player,
        std::shared_ptr<Entity> initialTarget);
    // Frees the sprite and stops the looping sound.
    ~Projectile() override;

    // "Arrow" ... the display name of a kind: "Unknown Projectile" for 36, 42, 44 and above 45, "Unknown" for 45.
    static std::string getTypeName(int kind);

    // ---- entity slots: the flight frame and drawing in ProjectileFlight.cpp and ProjectileDraw.cpp, the record
    // in ProjectileState.cpp, the contact rules in ProjectileCollision.cpp, getName in ProjectileKinds.cpp ----
    // With a level: the kind set-up (not for kind 45). With null: lets go of every unit, item and entity it is
    // linked with (a carried bomb's item dies with it on the authority).
    void setLevel(Level* newLevel) override;
    // The authority's flight frame: launch delay, stuck or flying, then the per-step effects.
    void step() override;
    // A client's frame for a replicated copy, with its own contact pass.
    void interpolate() override;
    // Packs the projectile into its record (frozen after the first capture of a send-once projectile).
    EntityState& getEntityState() override;
    // Applies a received record; a record refusalOf finds a fault in (a kind outside the table, a number that is
    // not one, a size or count out of range), or one placed far outside the level, is refused whole with a WARNING.
    void setEntityState(const EntityState& state) override;
    // A dart sent once flies on from that state by itself: its ended copy waits for the server's to go.
    bool copyStaysUntilReleased() const override { return sendStateOnce; }
    void draw(sf::RenderTarget& target) override;
    // A line from the projectile's centre (green) to its target's centre (red).
    void drawEditorInfo(sf::RenderTarget& target) override;
    // The contact rules by kind.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // The pair filter.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // The end particles and sounds (and the web of a web ball); nothing on a client copy or without a level.
    void onDestroyed() override;
    // The kind's display name.
    std::string getName() override;
    // The unit it is stuck in leaves the world: the projectile lets go of it.
    void releaseLinkedUnit() override { removeFromOwner(); }
    // Elec Arc: spreads a total damage over its 5-step intervals (ProjectileFlight.cpp).
    void buildArcSegments(int total) override;
    // The credited player.
    std::shared_ptr<Entity> getHitInstigator() const override;
    // The projectile's side of the links: source and target.
    Entity* getProjectileLink(ProjectileLink end) const override
    {
        return (end == ProjectileLink::SOURCE ? source : target).get();
    }
    void setProjectileLink(ProjectileLink end, std::shared_ptr<Entity> entity) override
    {
        (end == ProjectileLink::SOURCE ? source : target) = std::move(entity);
    }
    // An electric arc stops where it is once something has taken it as aimed at itself.
    void onAttachedToTarget() override
    {
        if (projectileType == ELEC_ARC) {
            vx = 0.f;
            vy = 0.f;
        }
    }

    // ---- core (Projectile.cpp) ----
    // Sticks into the unit (freed from a previous one first) and follows it from then on.
    void stickInto(const std::shared_ptr<Unit>& unit);
    // Frees a projectile stuck in a unit; nothing when it is not stuck in one.
    void removeFromOwner();
    // With a level, when the centre lies in a solid tile: stops there, stuck, without tile collision.
    void stickIfInsideWall();

    // ---- kind set-up (ProjectileKinds.cpp; chooseArcTarget in ProjectileFlight.cpp) ----
    // The kind's row: sizes, lifetimes, timers, flags, targets; then setupSprite.
    void setupType(const EntitySet* ignored, const std::shared_ptr<Entity>& initialTargetEntity, float range);
    // Builds the kind's sprite (frees the previous one); kinds without a row keep none.
    void setupSprite();
    // Credits the projectile's effects to the entity (a player's index byte is copied too).
    void setInstigator(const std::shared_ptr<Entity>& entity);
    // Every hit of the projectile is critical.
    void setCritical(bool value);
    // Elec Arc: picks its target (the initial one or a search), centres on it and registers with it.
    void chooseArcTarget(const EntitySet* ignored, const std::shared_ptr<Entity>& initialTargetEntity, float range);

    // ---- contact (ProjectileCollision.cpp) ----
    // True unless the projectile is a boomerang, a gore ball, a flail head or a blue fire.
    static bool breaksOnProjectileContact(const Projectile& projectile);

    // ---- end (ProjectileEnd.cpp) ----
    // Ends the projectile's life with its kind's end effects; only the first call has an effect.
    void destroy();

    // ---- flight services (ProjectileFlight.cpp) ----
    // Elec Arc: the damage still to come over its remaining intervals.
    int getRemainingArcDamage() const;
    // Sword Laser: the image of a thrown weapon (or a plain laser), its box and spin. weapon may be null.
    void copyWeaponSprite(const std::shared_ptr<Weapon>& weapon);
    // The cold variant of a fireball.
    void makeBlueFire();

    // ---- routines shared by every kind (ProjectilePhysical.cpp) ----
    // Rotation follows the flight.
    void alignToVelocity();
    // Wall contact of a ballistic projectile: bounce, or stick.
    void handleTileContact();
    // An ice shard spell against the wall at the angle (degrees).
    void spawnWallIceShard(float angle);
    // Trails, sparks, frost, clouds, reveal, sprite animation, age and timer.
    void stepEffects();
    // Light, the Elec Arc's interval damage and the hit cooldowns.
    void stepDamageSchedule();

    // ---- physical kinds (ProjectilePhysical.cpp) ----
    void stepArrow();
    void stepSnowball();
    void stepThrowingDagger();
    void stepBomb();
    void stepBoulder();
    void stepBone();
    void stepTikiDart();
    void stepSeed();
    void stepTether();

    // ---- fire, ice and cloud kinds (ProjectileFire.cpp) ----
    void stepPestilence();
    void stepPoisonCloud();
    void stepFireball();
    void stepMeteor();
    void stepIcebolt();
    void stepIcebolt2();
    void stepIceboltBomb();
    void stepWaterJet();

    // ---- guided kinds (ProjectileGuided.cpp) ----
    void stepBoomerang();
    void stepMagicMissile();
    void stepMagicShield();
    void stepBoneCloud();
    void stepExplosionball();
    void stepCultist();

    // ---- electric kinds (ProjectileElectric.cpp) ----
    void stepElecArc();
    void stepWallCrawler();
    void stepSparkBall();
    // The arc across any projectile with lightning build-up.
    void updateLightningAura();
    // Sets a lightning effect's finishing mark: it fades out and ends (SpecialEffect.cpp).
    static void finishEffect(SpecialEffect& effect);

    // ---- the network record (ProjectileState.cpp) ----
    // The rotation byte: the remainder of truncate(degrees x 0.7083334) by 255 (a negative one as its low byte).
    static std::uint8_t packRotation(float degrees);
    // The scale byte: scale x 100, held to 0 to 255.
    static std::uint8_t packScale(float value);
    // Why a received record is refused (a kind outside the table, a position, velocity or origin that is not a
    // number, a position or velocity out of reach, a size, life or timer out of range), or null when it may be
    // applied.
    static const char* refusalOf(const EntityState& state);

    // Side tests.
    bool isClientCopy() const { return isClientSide; }
    bool isAuthoritative() const { return !isClientSide || isServerSide; }

    // ---- members, in order ----
    std::uint8_t projectileType; // the kind (ProjectileType)
    int damage; // one hit; Elec Arc: damage per 5-step interval
    int damageType; // DamageType of its hits
    int pierceCount = 0; // units an arrow has passed through
    int pierceLimit = 0; // units an arrow may pass through before it sticks (set by its creator)
    int bounceCount = 0; // wall contacts counted by the bounce rule
    int bounceLimit = 0; // wall bounces allowed
    float knockback = 0.f; // strength of the push a hit gives
    float fireBuildup = 0.f; // fire exposure handed to the unit hit; also a fire trail and light
    float coldBuildup = 0.f; // cold exposure handed to the unit hit
    float lightningBuildup = 0.f; // lightning exposure handed to the unit hit; also light and an aura
    bool electrifiesWater = true; // Elec Arc electrifies the water it touches
    float intensity = 0.f; // Fireball strength 0 to 1
    bool shadow = false; // phantom shot of a shadow weapon
    float flightVx; // horizontal velocity before the step's tile collision (with previousVy: the flight)
    bool stuck = false; // in a wall or a unit
    std::shared_ptr<Unit> stuckIn; // the unit it is stuck in
    int lifetime = 240; // total life in steps
    int lifeLeft = 240; // steps of life left
    int launchDelay = 0; // steps before it flies; not collidable meanwhile
    float stuckOffsetX = 0.f; // its centre from the centre of stuckIn
    float stuckOffsetY = 0.f;
    bool stuckFalling = false; // stuckIn died: settled at least 2 pixels below the unit's centre
    bool weightless = false; // no gravity
    bool glows = false; // reveals the map around it each step
    bool homingReversed = false; // a homing arrow turns away from its target
    bool breaksWhenStuck = false; // its life ends as soon as it sticks in a wall
    std::shared_ptr<Entity> target; // it homes on or aims at it; the target lists it
    std::shared_ptr<Entity> source; // fired it; the source lists it
    float aimPointX = 0.f; // point a Cultist or Explosionball flies to
    float aimPointY = 0.f;
    float acceleration = 0.f; // Fireball speed gain
    float steerDirX = 0.f; // Fireball turn-toward direction
    float steerDirY = 0.f;
    bool chainsTargets = false; // chaining pair filter
    std::shared_ptr<Item> storedItem; // the item a thrown bomb or boomerang was made from
    bool weaves = false; // Ember flies a sine path
    bool emitsEmbers = true; // Fireball sheds embers
    int crawlWallTileX = 0; // kind 36: the wall tile it clings to and the tile it moves through
    int crawlWallTileY = 0;
    int crawlTileX = 0;
    int crawlTileY = 0;
    bool empowered = false; // copied from the releasing weapon; doubles the explosion at its end
    std::shared_ptr<Player> player; // credited player: instigator of its hits
    std::shared_ptr<Entity> instigator; // credited with its effects (setInstigator)
    EntitySet ignoredEntities; // excluded from the kind set-up's target search
    std::shared_ptr<Entity> initialTarget; // target given at creation
    float targetRange; // range of the kind set-up's target search
    std::unique_ptr<Sprite> sprite; // current sprite, owned
    std::shared_ptr<Item> potionItem; // the potion a thrown Potion carries
    float rotation = 0.f; // sprite rotation, degrees
    float wobble = 0.f; // wobble of a freshly stuck arrow, in [-1, 1)
    float speed = 0.f; // per-kind speed
    float scale = 1.f; // sprite scale
    bool mirrored = false; // sprite flipped horizontally
    bool ballistic = true; // rotation follows flight, walls bounce or stick, fades in the last half of life
    EntityRefSet hitEntities; // already hit
    bool sendStateOnce = false; // the network state is captured once and then frozen
    bool stateCaptured = false; // that capture has happened
    bool stuckMirrored = false; // mirrored when it stuck in a unit
    bool stuckFacing = false; // the unit's facing (left) when it stuck
    float stuckRotation = 0.f; // rotation when it stuck
    unsigned int age = 0; // steps since creation
    bool anchored = false; // one-shot stop mark; per-kind uses
    int timer = 0; // per-kind duration
    int timerLeft = 0; // per-kind countdown
    int groundedSteps = 0; // consecutive steps on the ground
    bool forceGravity = false; // falls even when weightless
    bool blueFire = false; // cold fireball variant
    float progress = 0.f; // Icebolt2 distance, Magic Shield charge and orbit
    std::vector<int> arcPattern; // Elec Arc extra damage per interval
    EntitySet visitedTargets; // entities a chaining projectile has touched
    float launchSpeed; // speed at creation
    float launchVx; // velocity at creation
    float launchVy;
    std::vector<sf::Vector2f> trailPoints; // recent positions, for trails
    std::vector<float> trailAngles; // rotations matching trailPoints
    std::shared_ptr<SpecialEffect> lightningEffect; // lightning effect that follows it
    EntityRefSet affectedEntities; // units already affected once
    int stuckTileY = 0; // the wall tile it is stuck in (-1 when none)
    int stuckTileX = 0;
    bool returnLocked = false; // Boomerang return mode
    float spin = 0.f; // rotation added per step (Sword Laser)
    bool dropsAsItem = false; // an Arrow or Arrow Trap dart becomes an ammunition item at its end
    bool stateDirty = false; // one-shot replicated mark
    bool remoteStuckInUnit = false; // client copy: the server has it stuck in a unit
    bool laserLook = false; // Sword Laser uses the plain laser sprite
    bool guided = false; // Bone orbits, Boomerang returns, Magic Missile turns slowly
    std::vector<TrailMark> boomerangTrail; // Boomerang trail
    bool explodes = false; // its end effect is an explosion
    bool critical = false; // its hits are critical
    std::shared_ptr<ESound> loopSound; // looping sound of kinds 36 and 42
    int arcDamage = 0; // Elec Arc damage of the current interval
    std::weak_ptr<SpellEntity> cultistLink; // Cultist: the swarm spell that holds it
    float laserOffsetX = 0.f; // Sword Laser sprite offset
    float laserOffsetY = 0.f;
    float launchX = 0.f; // Icebolt Bomb start point
    float launchY = 0.f;
    float maxTravel = 0.f; // Icebolt Bomb range (its kind set-up)
    int approachSteps = 0; // Explosionball countdown (its kind set-up)

    // Marks kept on the projectile itself, not on every entity: whether its kind gives off light (set by the
    // fiery and electric kinds; the level's lighting does not read it) and the credited player's index.
    bool emitsLight = false; // a kind that gives off light
    std::uint8_t playerIndexByte = 4; // the credited player's index (setInstigator), 4 for none

protected:
    // For test doubles that replace the flight, drawing and contact: a box of the size, kind as given, damage 0.
    Projectile(float x, float y, float width, float height, int kind);

private:
    // The flight frame's helpers (ProjectileFlight.cpp).
    bool stepLaunchDelay();
    void stepStuck();
    void stepFlying();
    void stepKindRule();
    void interpolateKindRule();
    void clientContactPass();
    void followStuckUnit(bool dropRule);
    void lifeCountdown();
    void stepDig();
    void stepEmber();
    void stepSpirit();
    void stepGoreBall();
    // The record's helpers (ProjectileState.cpp).
    void applyLinkWord(std::int32_t netId);
    void applyFirstRecord(const EntityState& state, int sentDamage);
    void applyKindWords(const EntityState& state);
    void applyGuidedBit(bool guidedNow);
    // The drawing's helpers (ProjectileDraw.cpp).
    void drawCommon(sf::RenderTarget& target, float visibility);
    void drawStandardPose();
};

// Registers the projectile's factory line (entity type 85): a client rebuilds one from its state.
void registerProjectileKind();
