// The kind set-up: what each kind of spell looks like and how long it lasts, applied whenever the spell joins a
// level (and on a client whenever a record rebuilds its kind). One row per kind in a table; the kinds that need
// more than a row (the web, the shockwave, the ground bolt, the rift...) get a case of their own after it.

#include "combat/SpellEntity.h"

#include "base/Random.h"
#include "combat/SpecialEffect.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <array>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr int KEEP = -1; // a size or timer cell that keeps the constructor's value
constexpr int SAME_DEPTH = -1000; // a depth cell that keeps the constructor's value

// The flags a row turns on (or, for the collision flags, off).
enum RowFlag : unsigned {
    TILES_ON = 1u << 0,
    TILES_OFF = 1u << 1,
    BURNING = 1u << 2,
    SELF_LIT = 1u << 3,
    NOT_REMOVABLE = 1u << 4,
    TIMER_STOPPED = 1u << 5,
    NOT_SOLID = 1u << 6,
    NOT_COLLIDABLE = 1u << 7,
    BOUNCES = 1u << 8,
    HAS_ORIGIN = 1u << 9,
};

struct SheetRow {
    const char* file = nullptr; // null: no sprite
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = -1;
    int ticksPerFrame = 0;
    float offsetX = 0.f;
    float offsetY = 0.f;
    bool looping = false;
    float originX = 0.f;
    float originY = 0.f;
};

struct SetupRow {
    float width = KEEP;
    float height = KEEP;
    int timer = KEEP;
    int depth = SAME_DEPTH;
    unsigned flags = 0;
    SheetRow sheet;
};

constexpr SheetRow NO_SHEET {};
constexpr SheetRow BALL_SHEET { "fx/lightning-ball.png", 32, 32, -1, 4, 0.f, 0.f, true };
constexpr SetupRow BALL_ROW { 16, 16, 240, SAME_DEPTH, TILES_OFF | BURNING, BALL_SHEET };
constexpr SetupRow NOTHING_ROW {};

// Kinds 0 to 41; any other value gets no row.
constexpr std::array<SetupRow, 42> ROWS = { {
    /* 0 Push */ { 1, 1, KEEP, SAME_DEPTH, 0, NO_SHEET },
    /* 1 Portal */ { 16, 16, KEEP, SAME_DEPTH, 0, { "portal.png", 16, 16, -1, 3, -8.f, -8.f, true } },
    /* 2 Portal Entrance */
    { 16, 16, 15, SAME_DEPTH, TIMER_STOPPED, { "portal-entrance.png", 16, 16, -1, 3, -8.f, -8.f, true } },
    /* 3 Explosion */
    { 32, 32, KEEP, 5, TILES_ON | BURNING | HAS_ORIGIN,
        { "fx/explosion1.png", 32, 32, -1, 2, 0.f, 0.f, false, 16.f, 32.f } },
    /* 4 Ice Shard */
    { 10, 10, KEEP, 6, TILES_OFF | HAS_ORIGIN, { "ice-shard.png", 16, 16, -1, 2, -5.f, -5.f, false, 7.f, 12.f } },
    /* 5 Web (its size by the mirrored draw, below) */ { KEEP, KEEP, KEEP, 4, TIMER_STOPPED, NO_SHEET },
    /* 6 Shockwave */
    { 10, 24, KEEP, -20, TILES_OFF | SELF_LIT | NOT_REMOVABLE | HAS_ORIGIN,
        { "fx/shockwave.png", 40, 40, 4, 1, 0.f, 0.f, false, 20.f, 40.f } },
    /* 7 Heal */ { 10, 10, KEEP, SAME_DEPTH, TILES_ON, { "fx/healball.png", 16, 16, -1, 4, -5.f, -5.f, true } },
    /* 8 Frost Nova */ { 1, 1, KEEP, SAME_DEPTH, 0, { "fx/frost_nova_big.png", 150, 150, -1, 69, 0.f, 0.f, false } },
    /* 9 God Sword */
    { 0, 20, KEEP, SAME_DEPTH, HAS_ORIGIN, { "fx/god-sword.png", 128, 32, -1, 4, 0.f, 0.f, false, 0.f, 0.f } },
    /* 10 Fire Walk */ { 10, 2, 60, SAME_DEPTH, BURNING, NO_SHEET },
    /* 11 Tk Wave */ { 2, 2, KEEP, SAME_DEPTH, 0, NO_SHEET },
    /* 12 Heal Circle */ { 1, 1, KEEP, SAME_DEPTH, 0, { "fx/holy_nova.png", 150, 150, -1, 69, 0.f, 0.f, false } },
    /* 13 Elec Lance */ { 30, 5, KEEP, SAME_DEPTH, BURNING, NO_SHEET },
    /* 14 Flame Pillar */ { 12, 30, KEEP, SAME_DEPTH, TILES_ON | BURNING, NO_SHEET },
    /* 15 Bear Stomp */ { 16, 16, 5, SAME_DEPTH, TILES_OFF, NO_SHEET },
    /* 16 Lightning (its height to the ground, below) */ { 25, KEEP, 5, SAME_DEPTH, TILES_OFF | BURNING, NO_SHEET },
    /* 17 Lightning, the carried bolt */ { 8, 8, KEEP, SAME_DEPTH, TILES_OFF | BURNING, NO_SHEET },
    /* 18 Ball Lightning */ BALL_ROW,
    /* 19 Ball Lightning */ BALL_ROW,
    /* 20 Ball Lightning */ BALL_ROW,
    /* 21 Magic Sword */ NOTHING_ROW,
    /* 22 Tortoise Fire */ { 19, 8, KEEP, SAME_DEPTH, BURNING, NO_SHEET },
    /* 23 Rod Magic */
    { 5, 8, 60, SAME_DEPTH, TILES_OFF | HAS_ORIGIN,
        { "projectiles/magic-rod.png", 8, 8, 4, 5, 0.f, 0.f, true, 4.f, 4.f } },
    /* 24 Rod Spacer */
    { 3, 3, 120, SAME_DEPTH, TILES_OFF | NOT_REMOVABLE | SELF_LIT,
        { "projectiles/spacer-rod.png", 8, 8, 4, 5, 0.f, 0.f, true } },
    /* 25 Rod Wave */
    { 3, 10, 90, SAME_DEPTH, TILES_OFF | SELF_LIT, { "projectiles/wave-rod.png", 16, 16, -1, 5, 0.f, 0.f, true } },
    /* 26 Stealth Smoke */ { 40, 32, 22, SAME_DEPTH, TILES_OFF | SELF_LIT, NO_SHEET },
    /* 27 Fire Wave */
    { 12, 12, 300, SAME_DEPTH, TILES_ON | BURNING | HAS_ORIGIN,
        { "fx/firewave.png", 40, 80, -1, 4, 0.f, 0.f, true, 20.f, 80.f } },
    /* 28 Lightbeam */ { 1, 1, KEEP, SAME_DEPTH, BURNING | SELF_LIT, NO_SHEET },
    /* 29 LightningbeamInstant */ { 1, 1, 3, SAME_DEPTH, BURNING | SELF_LIT, NO_SHEET },
    /* 30 Lightningbeam */ { 1, 1, KEEP, SAME_DEPTH, BURNING | SELF_LIT, NO_SHEET },
    /* 31 MechBeam */
    { 16, 16, 120, 6, TILES_OFF | SELF_LIT, { "monster/boss_mech/beam.png", 16, 16, -1, 0, 0.f, 0.f, false } },
    /* 32 Elec Trap Lightning (its box by direction, below) */ { KEEP, KEEP, 10, SAME_DEPTH, BURNING, NO_SHEET },
    /* 33 Blade Attack */ { 43, 13, KEEP, SAME_DEPTH, TILES_OFF, NO_SHEET },
    /* 34 Interdimensional Rift (the rest below) */
    { 1, 1, KEEP, SAME_DEPTH, TILES_OFF | SELF_LIT,
        { "monster/last_boss/environment/rift-particle.png", 64, 64, -1, 4, 0.f, 0.f, true } },
    /* 35 Floater Swarm */ { 1, 1, KEEP, SAME_DEPTH, TILES_OFF | SELF_LIT, NO_SHEET },
    /* 36 meteor impact marker */
    { 48, 12, 75, 12, NOT_SOLID | TILES_OFF | NOT_COLLIDABLE | SELF_LIT,
        { "fx/meteor_indicator.png", 8, 8, -1, 6, 0.f, 0.f, true } },
    /* 37 poison spore */
    { 7, 7, 200, SAME_DEPTH, NOT_SOLID | TILES_ON | NOT_REMOVABLE | BOUNCES | SELF_LIT | TIMER_STOPPED,
        { "projectiles/poison_spore.png", 16, 16, -1, 10, 0.f, 0.f, true } },
    /* 38 Super Laser */
    { 1, 1, 30, SAME_DEPTH, TILES_OFF | SELF_LIT | HAS_ORIGIN,
        { "monster/last_boss/second/beam_top.png", 48, 24, 3, 4, 0.f, 0.f, true, 24.f, 0.f } },
    /* 39 Wind Slash */
    { 12, 12, KEEP, SAME_DEPTH, TILES_OFF | SELF_LIT, { "fx/slash.png", 32, 32, -1, 1, 0.f, 0.f, false } },
    /* 40 cultist projectile swarm */ NOTHING_ROW,
    /* 41 Bark */ { 1, 1, KEEP, SAME_DEPTH, 0, NO_SHEET },
} };

// The ground bolt looks down at most this many tiles below its start row.
constexpr int BOLT_REACH_ROWS = 12;

} // namespace

void SpellEntity::setupType(bool /*fromNetwork*/)
{
    sprite.reset();
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    auto makeSprite = [&owner](const SheetRow& sheet) {
        auto made = std::make_unique<Sprite>(sheet.file, sheet.frameWidth, sheet.frameHeight, sheet.frames,
            sheet.ticksPerFrame, sheet.offsetX, sheet.offsetY, sheet.looping, false, owner);
        return made;
    };

    if (spellType >= 0 && spellType < static_cast<int>(ROWS.size())) {
        const SetupRow& row = ROWS[static_cast<std::size_t>(spellType)];
        if (row.width >= 0.f)
            width = row.width;
        if (row.height >= 0.f)
            height = row.height;
        if (row.timer >= 0)
            timer = row.timer;
        if (row.depth != SAME_DEPTH)
            depth = row.depth;
        if ((row.flags & TILES_ON) != 0)
            collidesWithTiles = true;
        if ((row.flags & TILES_OFF) != 0)
            collidesWithTiles = false;
        if ((row.flags & BURNING) != 0)
            burning = true;
        if ((row.flags & SELF_LIT) != 0)
            alwaysLit = true;
        if ((row.flags & NOT_REMOVABLE) != 0)
            removeWhenDead = false;
        if ((row.flags & TIMER_STOPPED) != 0)
            timerRunning = false;
        if ((row.flags & NOT_SOLID) != 0)
            solid = false;
        if ((row.flags & NOT_COLLIDABLE) != 0)
            collidesWithEntities = false;
        if ((row.flags & BOUNCES) != 0)
            bounces = true;
        if (row.sheet.file != nullptr) {
            sprite = makeSprite(row.sheet);
            if ((row.flags & HAS_ORIGIN) != 0)
                sprite->setOrigin(row.sheet.originX, row.sheet.originY);
        }
    }

    switch (spellType) {
    case EXPLOSION:
        minDamage = 99;
        break;
    case ICE_SHARD:
        forceFactor = 0.f;
        mass = 0.f;
        break;
    case WEB: {
        // The mirrored draw picks the small web; the creation point becomes the web's centre.
        const SheetRow sheet = mirrored ? SheetRow { "monster/Spider/small_web.png", 16, 16, -1, 0, -8.f, -8.f, true }
                                        : SheetRow { "monster/Spider/big_web.png", 32, 32, -1, 0, -16.f, -16.f, true };
        width = static_cast<float>(sheet.frameWidth);
        height = static_cast<float>(sheet.frameHeight);
        sprite = makeSprite(sheet);
        lingerTimer = 20;
        x -= width / 2.f;
        y -= height / 2.f;
        break;
    }
    case SHOCKWAVE:
        // The wave plays its sheet backwards.
        sprite->reversed = true;
        sprite->finished = false;
        vx = 2.f;
        lingerTimer = 30;
        break;
    case GOD_SWORD:
        lingerTimer = 60;
        break;
    case FLAME_PILLAR:
        wasOnGround = true;
        onGround = true;
        break;
    case LIGHTNING: {
        // The bolt reaches from its top down to the first solid tile below, at most 12 tiles down.
        const int column = static_cast<int>(std::floor(x + 12.5f)) >> 4;
        const int startRow = static_cast<int>(std::floor(y)) >> 4;
        int stopRow = startRow + BOLT_REACH_ROWS;
        for (int row = startRow; row < startRow + BOLT_REACH_ROWS && level != nullptr; ++row) {
            if (level->isTileSolid(column, row)) {
                stopRow = row;
                break;
            }
        }
        const float groundY = static_cast<float>(stopRow * 16);
        height = groundY - y;
        if (level != nullptr) {
            std::shared_ptr<Entity> bolt
                = std::make_shared<SpecialEffect>(x + 12.5f, y, SpecialEffect::BOLT, x + 12.5f, groundY);
            level->addEntity(bolt);
        }
        break;
    }
    case BALL_LIGHTNING:
    case BALL_LIGHTNING_BEAM:
    case PATROL_BALL:
        patrolRange = 50.f;
        ballCharged = false;
        break;
    case FIRE_WAVE:
        collisionBox.width = 12.f;
        collisionBox.height = 60.f;
        collisionBox.offsetX = 0.f;
        collisionBox.offsetY = -48.f;
        altHitboxEnabled = true;
        break;
    case ELEC_TRAP_LIGHTNING:
        // Stage holds the trap's direction: up and down shoot a tall bolt, left and right a wide one.
        if (stage == 1 || stage == 3) {
            width = 6.f;
            height = 64.f;
        } else {
            width = 64.f;
            height = 6.f;
        }
        break;
    case DIMENSION_RIFT:
        platformSlots.assign(26, false);
        buildRiftOutline();
        if (facingLeft)
            angle = 180.f;
        if (riftCompanion) {
            // The darker half behind the main rift, with particles of its own.
            depth = -40;
            collidesWithEntities = false;
            solid = false;
            particles = std::make_unique<ParticleSystem>(256, level);
        } else {
            depth = 10;
            if (!isClientCopy() && level != nullptr) {
                riftPartner = std::make_shared<SpellEntity>(DIMENSION_RIFT, team, x, y, facingLeft, caster);
                riftPartner->riftCompanion = true;
                std::shared_ptr<Entity> partner = riftPartner;
                level->addEntity(partner);
            }
        }
        break;
    case FLOATER_SWARM:
        floaterCount = 1;
        break;
    case POISON_SPORE:
        spriteMirrored = (randomInt() & 1) != 0;
        mirrored = false; // it spins only once it has fallen
        break;
    case SUPER_LASER:
        auxSprite = makeSprite({ "monster/last_boss/second/beam.png", 48, 16, 3, 4, 0.f, 0.f, true });
        auxSprite->setOrigin(24.f, 0.f);
        break;
    default:
        break;
    }

    // The opening sound, sent to every peer by the side that decides.
    if ((spellType == EXPLOSION || spellType == HEAL_CIRCLE) && level != nullptr && !isClientCopy()) {
        const char* sound = spellType == EXPLOSION ? "misc/bomb_explode.wav" : "menu/read_scroll.wav";
        std::shared_ptr<Entity> event = makeSoundNetEvent(sound, getCenter(), NO_PLAYER);
        level->addEntity(event);
    }

    timerStart = timer;
}

void SpellEntity::buildRiftOutline()
{
    constexpr int RING_POINTS = 30;
    constexpr int HALF = RING_POINTS / 2;
    riftRing.clear();
    for (int i = 0; i < RING_POINTS; ++i) {
        const float a = static_cast<float>(i) * 0.20944f;
        riftRing.emplace_back(std::cos(a), std::sin(a));
    }
    riftBody.clear();
    riftEdgeUpper.clear();
    riftEdgeLower.clear();
    for (int j = 0; j < 16; ++j) {
        // The companion draws the other half of the ring.
        const sf::Vector2f p = riftRing[static_cast<std::size_t>(riftCompanion ? (j + HALF) % RING_POINTS : j)];
        riftBody.push_back(p);
        riftBody.push_back(p + sf::Vector2f(0.f, 3.f));
        riftEdgeUpper.push_back(p);
        riftEdgeUpper.push_back(p - sf::Vector2f(0.f, 0.8f));
        riftEdgeLower.push_back(p + sf::Vector2f(0.f, 3.f));
        riftEdgeLower.push_back(p + sf::Vector2f(0.f, 3.8f));
    }
}

namespace {

// A spell nobody has set up yet (the network entity factory's): kind 42, which its first record replaces.
std::shared_ptr<Entity> makeSpellFromState(const EntityFactory::Making& making)
{
    return std::make_shared<SpellEntity>(SpellEntity::UNKNOWN, 2, making.x, making.y, false, nullptr);
}

} // namespace

void SpellEntity::registerKind()
{
    EntityFactory::registerKind(EntityType::SPELL, { .make = &makeSpellFromState, .fromNetwork = true, .networkNamed = true });
    Unit::setIceEncaser(&SpellEntity::encaseInIce);
}
