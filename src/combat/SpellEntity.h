#pragma once

#include "base/RecyclingAllocator.h"
#include "entity/Entity.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ESound;
class Level;
class ParticleSystem;
class Projectile;
class SpecialEffect;
class Sprite;
class Unit;
namespace sf {
class Texture;
}

// Every spell and area effect of the game (entity type 91, "Spell"): pushes and barks, portals, explosions, the
// ice shards of a frozen unit, webs, shockwaves, healing balls and circles, novas, the god sword, beams,
// lightning, rod shots, the rift and the swarms. One member, spellType, picks one of 43 kinds; what differs
// between kinds is decided per kind in the kind set-up, the step routines, the contact rules, the drawing and
// the network record.
//
// Files: SpellEntity.cpp (construction, joining and leaving a level, the step frame and the client's update
// frame), SpellSetup.cpp (the kind set-up), SpellContact.cpp (the contact rules), SpellDraw.cpp, SpellState.cpp
// (the network record), SpellLinks.cpp (ice, portals, spacer pairs, swarms, wall clipping), and the step
// routines by family: SpellAreas.cpp, SpellShockwave.cpp, SpellPortals.cpp (portals, webs, ice and blades),
// SpellGround.cpp (ground fire, smoke and spores), SpellBeams.cpp, SpellLightning.cpp, SpellRods.cpp and
// SpellRift.cpp (the rift, the swarms and the meteor marker).
//
// Sides: a "client copy" is a spell with isClientSide set; the authority is a local game or the server's own
// copy. A creator adds the spell with Level::addEntity, which runs the kind set-up, and sets what must differ
// from the set-up (damage, anchors, counts, scale) afterwards.
class SpellEntity : public Entity {
public:
    // The kinds. 36, 37 and 40 have no display name of their own.
    enum SpellType : std::int32_t {
        PUSH = 0,
        PORTAL = 1,
        PORTAL_ENTRANCE = 2,
        EXPLOSION = 3,
        ICE_SHARD = 4,
        WEB = 5,
        SHOCKWAVE = 6,
        HEAL = 7,
        FROST_NOVA = 8,
        GOD_SWORD = 9,
        FIRE_WALK = 10,
        TK_WAVE = 11,
        HEAL_CIRCLE = 12,
        ELEC_LANCE = 13,
        FLAME_PILLAR = 14,
        BEAR_STOMP = 15,
        LIGHTNING = 16, // the bolt that strikes down to the ground
        CARRIED_BOLT = 17, // the small bolt a patrolling ball lightning carries
        BALL_LIGHTNING = 18, // homes to its anchor, ends in a lightning strike
        BALL_LIGHTNING_BEAM = 19, // homes to its anchor, ends in a bolt from its caster; no caster makes it
        PATROL_BALL = 20, // patrols around its anchor
        MAGIC_SWORD = 21,
        TORTOISE_FIRE = 22,
        ROD_MAGIC = 23,
        ROD_SPACER = 24,
        ROD_WAVE = 25,
        STEALTH_SMOKE = 26,
        FIRE_WAVE = 27,
        LIGHTBEAM = 28,
        LIGHTNINGBEAM_INSTANT = 29, // only the end of a BALL_LIGHTNING_BEAM makes it
        LIGHTNINGBEAM = 30,
        MECH_BEAM = 31,
        ELEC_TRAP_LIGHTNING = 32,
        BLADE_ATTACK = 33,
        DIMENSION_RIFT = 34,
        FLOATER_SWARM = 35,
        METEOR_MARKER = 36,
        POISON_SPORE = 37,
        SUPER_LASER = 38,
        WIND_SLASH = 39,
        CULTIST_SWARM = 40,
        BARK = 41,
        UNKNOWN = 42,
    };
    static constexpr int TYPE_COUNT = 43;

    // One image of a shockwave's trail.
    struct TrailImage {
        std::unique_ptr<Sprite> sprite;
        int age = 0;
    };
    // One point of a rod wave's colour trail.
    struct ColorMark {
        float x = 0.f;
        float y = 0.f;
        sf::Color color;
        float life = 1.f;
    };
    // One wind streak along a rift.
    struct RiftStreak {
        float x = 0.f;
        float y = 0.f;
        float scaleX = 1.f;
        float scaleY = 1.f;
        float rotation = 0.f; // degrees
        sf::Color color;
    };

    // Entity type 91, a 16 x 16 box at (x, y), the team, no velocity, not solid, no tile collision, replicated;
    // a player caster's index goes into ownerIndex. The kind set-up runs when the spell joins a level.
    SpellEntity(int spellType, int team, float x, float y, bool facingLeft, std::shared_ptr<Entity> caster);
    ~SpellEntity() override;

    // "Push" ... the display name of a kind; "Unknown Spell" for 36, 37, 40 and every value outside 0 to 42,
    // "Unknown" for 42.
    static std::string getTypeName(int kind);

    // ---- entity slots ----
    // With a level: the kind set-up. With null: the kind's farewell (a portal lets its player go, an ice shard
    // bursts and detaches) and every link is let go.
    void setLevel(Level* newLevel) override;
    // The authority's frame around the kind's step routine (SpellEntity.cpp).
    void step() override;
    // A client's frame for a replicated copy (SpellEntity.cpp).
    void interpolate() override;
    EntityState& getEntityState() override;
    // Applies a received record; one refusalOf finds a fault in, or one placed far outside the level, is refused
    // whole with a WARNING.
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    // The contact rules by kind (SpellContact.cpp).
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // The end bursts of ball lightnings and rod shots; nothing on a client copy or without a level.
    void onDestroyed() override;
    std::string getName() override;
    // The caster is credited with the spell's hits.
    std::shared_ptr<Entity> getHitInstigator() const override { return caster; }
    // An ice shard lets go of its unit and dies.
    void detachIceFromTarget() override;
    sf::Vector2f getIceAttachOffset() const override { return sf::Vector2f(iceOffsetX, iceOffsetY); }

    // ---- core (SpellEntity.cpp) ----
    // Marks the spell dead and runs onDestroyed, once.
    void kill();
    // The kind's strength; a fresh Frost Nova below 1 swaps to its small or medium image.
    void setScale(float value);
    // Counts the portal contact counters and the hit cooldowns down.
    void updateContactCooldowns();

    // ---- kind set-up (SpellSetup.cpp) ----
    // The kind's box, sprite, timer and flags, its opening sound; the rift's outline and companion.
    void setupType(bool fromNetwork);
    void buildRiftOutline();
    // Registers the spell's factory line (entity type 91) and the ice maker frozen units use.
    static void registerKind();

    // ---- links, ice and summons (SpellLinks.cpp) ----
    // Encases the unit in 3 to 6 ice shards (a ring round a small unit, a scatter of twice as many otherwise).
    static void encaseInIce(const std::shared_ptr<Unit>& unit, Level& level, int duration);
    void attachIceToTarget(const std::shared_ptr<Unit>& target);
    // A portal entrance sends the entity to its caster's portal.
    void enterPortal(const std::shared_ptr<Entity>& other);
    // Two rod spacer orbs steer towards each other.
    void linkTo(const std::shared_ptr<SpellEntity>& partner);
    // A floater swarm orders its next free floater to attack the target.
    void sendNextFloater(const std::shared_ptr<Entity>& target);
    // A cultist swarm makes its ring of six projectiles (ending the previous ring).
    void spawnCultistProjectiles();
    // A horizontal spell is cut at the first solid tile in its facing direction.
    void clipToWalls();

    // ---- the network record (SpellState.cpp) ----
    // Why a received record is refused (a kind outside the table, a number that is not one, a size out of
    // range, an explosion's scale beyond 64, a beam's turn beyond half a circle a step), or null when it may be
    // applied.
    static const char* refusalOf(const EntityState& state);

    // ---- contact helpers (SpellContact.cpp) ----
    // A MechBeam or Super Laser strike: half on fire, half electric; the unit joins hitEntities.
    void strikeUnit(const std::shared_ptr<Unit>& unit, int damage, int damageType);

    // ---- growing and area spells (SpellAreas.cpp) ----
    void stepPush();
    void stepExplosion();
    void stepHeal();
    void stepFrostNova();
    void stepGodSword();
    void stepTkWave();
    void stepHealCircle();

    // ---- shockwave (SpellShockwave.cpp) ----
    void stepShockwave();

    // ---- portals, webs, ice and blades (SpellPortals.cpp) ----
    // Moves the entity's centre to the destination, with particle bursts at both ends and, at most once per 30
    // steps, the teleport sound and one charge of the entrance.
    void teleportEntity(const std::shared_ptr<Entity>& entity, sf::Vector2f destination);
    void stepPortalEntrance();
    void stepIceShard();
    void stepWeb();
    void stepBladeAttack();
    void stepWindSlash();

    // ---- ground fire, smoke and spores (SpellGround.cpp) ----
    void stepFireWalk();
    void stepFlamePillar();
    void stepFireWave();
    void stepStealthSmoke();
    void stepPoisonSpore();

    // ---- beams (SpellBeams.cpp) ----
    void stepBeam(int damageType);
    void beamStrike(const std::shared_ptr<Unit>& unit, int damageType);
    void stepLightningbeam();
    void stepMechBeam();
    void stepSuperLaser();

    // ---- lightning (SpellLightning.cpp) ----
    void stepElecLance();
    void stepBallLightning();
    void stepPatrolBall();
    void stepCarriedBolt();
    void stepElecTrapLightning();
    // The end of a ball lightning (kinds 18, 19, 20) on the step its timer runs out.
    void endBallLightning();

    // ---- rod shots (SpellRods.cpp) ----
    void stepRodMagic();
    void stepRodSpacer();
    void stepRodWave();
    // Ages the spacer's ribbon; true when every pair has shrunk to nothing.
    bool updateRibbon();

    // ---- rift, swarms and meteor marker (SpellRift.cpp) ----
    void stepDimensionRift();
    void stepFloaterSwarm();
    void stepMeteorMarker();
    void stepCultistProjectileSwarm();

    // Side tests.
    bool isClientCopy() const { return isClientSide; }
    bool isAuthoritative() const { return !isClientSide || isServerSide; }
    // A uniformly drawn damage in [minDamage, maxDamage] (no draw when they are equal).
    int rollDamage() const;

    // ---- members, in order ----
    float angle = 0.f; // degrees: an ice shard's rotation, a rod shot's heading; a rift facing left is 180
    int minDamage = 1;
    int maxDamage = 2;
    bool facingLeft;
    float beamWidth = 0.f; // beams strike only while it is at least 0.9
    float fireBuildup = 0.f; // exposure a rod hit hands on (times 2.5); keeps the spell burning
    float coldBuildup = 0.f;
    float lightningBuildup = 0.f;
    std::shared_ptr<Entity> caster; // cast or owns the spell; credited with its hits
    float scale = 1.f; // strength or size of the kind
    int spellType;
    std::unique_ptr<Sprite> sprite; // main animation (the kind set-up's), may be null
    std::unique_ptr<Sprite> auxSprite; // Super Laser: the beam's body
    int stage = 0; // growth stage; Elec Trap Lightning: the trap's direction
    // Struck once already; beams: units touched this step. Its nodes' memory is recycled: every spell of a fight
    // records the units it strikes.
    std::set<std::shared_ptr<Entity>, std::less<std::shared_ptr<Entity>>, RecyclingAllocator<std::shared_ptr<Entity>>>
        hitEntities;
    std::set<std::shared_ptr<Entity>> blockingEntities; // beams: solid entities touched this step
    bool exploded = false; // Explosion: its first-step work is done
    float iceOffsetX = 0.f; // Ice Shard: from its unit's centre
    float iceOffsetY = 0.f;
    int sparkleTimer = 60; // Ice Shard: steps until it glints again
    int timer = 200; // remaining life in steps
    int timerStart = 200; // timer as the kind set-up left it
    std::shared_ptr<Unit> frozenTarget; // Ice Shard: the unit it encases
    unsigned int ticks = 0; // steps lived
    unsigned int burnTimer = 0; // Web: steps of burning left
    int lingerTimer = 65535; // countdown after the main effect (Web, Shockwave, God Sword)
    float webStrength = 40.f;
    float startX; // position at creation (Ice Shard: where a loose shard rests)
    float startY;
    int burstCooldown = 0; // Portal Entrance: steps until the next teleport sound and charge
    std::map<std::shared_ptr<Entity>, int> contactCooldowns; // Portal Entrance: per-entity contact counters
    float originX; // beams and Rod Magic: origin
    float originY;
    float beamLength = 0.f;
    float beamAngle = 0.f; // radians
    int flameDamage = 0; // Flame Pillar: base damage of each burn
    std::vector<int> flameBonusDamage; // Flame Pillar: extra damage, one taken from the back per burn
    bool wasOnGround = false; // Flame Pillar
    std::map<std::shared_ptr<Entity>, int> touchTicks; // Flame Pillar: first touch; Blade Attack: struck
    bool portalFlash = false; // Portal Entrance: entrance and portal swapped places (sent once)
    bool mirrored; // Web: drawn mirrored; poison spore: it spins
    bool breaksTiles = true; // Explosion
    std::shared_ptr<ESound> loopSound;
    std::shared_ptr<ESound> loopSound2;
    std::shared_ptr<ESound> loopSound3;
    std::vector<TrailImage> trail; // Shockwave
    float lastTrailX = -420.f;
    float lastTrailY = -69.f;
    float anchorX; // Ball Lightning, Floater Swarm: point it homes to or patrols around
    float anchorY;
    bool novaLarge = true; // Frost Nova: still shows its large image
    std::vector<ColorMark> colorTrail; // Rod Wave
    float phase = 0.f; // beams: turn per step; Rod Wave: hue; Fire Wave: wave phase
    std::weak_ptr<SpellEntity> linkedSpell; // Rod Spacer: its partner
    float baseVx = 0.f; // Rod Spacer: base velocity
    float baseVy = 0.f;
    float lastCentreX = 0.f; // Rod Spacer: its own centre, read by the partner
    float lastCentreY = 0.f;
    std::vector<sf::Vertex> vertices; // Rod Spacer: its fading ribbon, a triangle strip
    float beamEndX = 0.f;
    float beamEndY = 0.f;
    std::vector<std::pair<int, int>> beamCells; // beams: (row, column) of the tiles on the ray
    std::shared_ptr<SpellEntity> childSpell; // Ball Lightning: the small bolt it carries
    std::shared_ptr<SpecialEffect> attachedEffect; // Lightningbeam, carried bolt: their lightning
    std::vector<bool> platformSlots; // Rift: 26 slots that already raised a floating tile
    std::vector<std::weak_ptr<Entity>> floaters; // Floater Swarm: its floaters
    int floaterCount = 1; // Floater Swarm: floaters to release
    int nextFloater = 0; // Floater Swarm: the floater ordered last
    bool timerRunning = true; // timer counts down only while set
    bool riftCompanion = false; // Rift: the darker half behind, made by the main rift
    std::vector<sf::Vector2f> riftBody;
    std::vector<sf::Vector2f> riftEdgeUpper;
    std::vector<sf::Vector2f> riftEdgeLower;
    std::vector<sf::Vector2f> riftRing; // Rift: 30 points of the unit circle
    std::shared_ptr<SpellEntity> riftPartner;
    std::vector<RiftStreak> riftStreaks;
    std::unique_ptr<ParticleSystem> particles; // a private particle pool (rift companion)
    float patrolRange = 50.f; // Ball Lightning
    bool ballCharged = false; // Ball Lightning: fast mode
    std::vector<std::weak_ptr<Projectile>> swarmProjectiles; // cultist swarm
    float cultistProjectilesRadius = 0.f;
    float swarmAngle = 0.f; // radians
    float swarmMaxRadius = 0.f;
    std::weak_ptr<Entity> swarmTarget;

    // Marks kept on the spell itself, not on every entity: the caster player's index (the arcs and embers it
    // makes credit that player), and the poison spore's mirrored mark, drawn from the generator at its set-up
    // (its drawing flips by the sprite's own flag and does not read it).
    std::uint8_t ownerIndex = 4; // the caster player's index, 4 for none
    bool spriteMirrored = false; // the poison spore's mirrored mark

    // The rift's two sheets, fetched by name on the first draw and kept.
    sf::Texture* riftTextureCache = nullptr;
    sf::Texture* riftEdgeTextureCache = nullptr;

private:
    // The step frame's dispatch and the client's (SpellEntity.cpp).
    void stepKind();
    void interpolateKind();
    // The record's helpers (SpellState.cpp).
    void applyKindWords(const EntityState& state, bool first);
    void resolveHeldSpell(const EntityState& state);
    void resolveFrozenTarget(const EntityState& state);
    // The drawing's helpers (SpellDraw.cpp).
    void drawSprite(sf::RenderTarget& target, Sprite& image, bool additive);
    void drawLightbeam(sf::RenderTarget& target);
    void drawMechBeam(sf::RenderTarget& target);
    void drawRift(sf::RenderTarget& target);
    void drawMeteorMarker(sf::RenderTarget& target);
    void drawSuperLaser(sf::RenderTarget& target);
    void drawBallLightning(sf::RenderTarget& target);
    void drawCommon(sf::RenderTarget& target);
};
