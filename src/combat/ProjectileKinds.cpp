// The kinds of projectile: the set-up each kind applies when it joins a level (sizes, lifetimes, timers, flags,
// targets) and the sprite each kind shows. One row per kind in two tables; the few kinds that need more than a
// row get a case of their own after it.

#include "combat/Projectile.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/ProjectileKindTable.h"
#include "combat/ProjectileMaker.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <string>

namespace {

using namespace projectilekinds;

constexpr float PI = 3.14159265f;

// The set-up rows of kinds 0 to 44 (kind 45 has none). A size of 0, a lifetime, timer, scale or knock-back below
// 0 and a depth of 0 leave the constructor's value.
constexpr KindRow KIND_ROWS[SETUP_ROW_COUNT] = {
    /* 0 Arrow */ { 2, 2, 120, -1, -1, 0.5f, 0, SOLID | PLATFORMS | KEEPS_WHEN_STUCK },
    /* 1 Giant Arrow */ { 2, 2, 120, -1, -1, 0.5f, 0, SOLID | BREAKS_WHEN_STUCK },
    /* 2 Bomb Arrow */ { 2, 2, 120, -1, -1, 0.5f, 0, SOLID | PLATFORMS | EXPLODES },
    /* 3 Arrow Trap */ { 2, 2, -1, -1, -1, 3.0f, 0, SOLID | PLATFORMS | WEIGHTLESS },
    /* 4 Fireball */ { 0, 0, 30, -1, 0.1f, -1, 2, PLATFORMS | EMITS_LIGHT },
    /* 5 Meteor */ { 17, 17, 5, -1, 2.0f, -1, 2, PLATFORMS | EMITS_LIGHT | EXPLODES },
    /* 6 Bug Shrapnel */ { 0, 0, 1, -1, -1, -1, 0, PLATFORMS },
    /* 7 Block Trap */ { 0, 0, 20, 200, 0.75f, -1, 0, PLATFORMS | GLOWS | NO_TILES },
    /* 8 Energy One */ { 0, 0, 1, -1, -1, 0.17f, 0, PLATFORMS },
    /* 9 Energy Two */ { 0, 0, 1, -1, -1, 0.17f, 0, PLATFORMS },
    /* 10 Worm Shot */ { 0, 0, 1, -1, -1, -1, 0, PLATFORMS },
    /* 11 Potion */ { 0, 0, 1, -1, 0.1f, -1, 0, 0 },
    /* 12 Icebolt */ { 0, 0, 1, -1, 0.5f, -1, 0, SOLID },
    /* 13 Icebolt2 */ { 0, 0, 1, 30, -1, -1, 0, 0 },
    /* 14 Bomb */ { 0, 0, 100, -1, -1, 0.17f, 0, BOUNCES | EXPLODES | NOT_BALLISTIC },
    /* 15 Snowball */ { 0, 0, 1, -1, -1, 0.75f, 0, BALLISTIC | NO_BOUNCE },
    /* 16 Throwing Dagger */ { 2, 2, 1, -1, -1, 1.0f, 0, BALLISTIC | NO_BOUNCE },
    /* 17 Elec Arc */
    { 0, 0, 22, 0, 0.1f, -1, 6, STILL | SELF_LIT | EMITS_LIGHT | NOT_SOLID | NO_TILES | NOT_BALLISTIC },
    /* 18 Sword Laser */ { 0, 0, 36, -1, -1, -1, 0, INTO_WALL },
    /* 19 Web Ball */ { 5, 5, 1, -1, -1, -1, 0, 0 },
    /* 20 Harpy Feather */ { 3, 3, 45, 17, -1, -1, 0, PLATFORMS },
    /* 21 Bone (its size, timer and scale by mode) */
    { 0, 0, 20, -1, -1, 0.1f, 0, PLATFORMS | BOUNCES | NOT_BALLISTIC },
    /* 22 Boulder */ { 10, 10, 1, 100, -1, -1, 0, PLATFORMS | INTO_WALL },
    /* 23 Punch */
    { 6, 6, 0, 0, -1, -1, 99, NO_TILES | NO_SWEPT | NOT_COLLIDABLE | STILL | NOT_BALLISTIC },
    /* 24 Magic Missile */ { 0, 0, 1, 66, 0.1f, 0.4f, 2, PLATFORMS },
    /* 25 Pestilence */ { 5, 5, 1, 300, -1, -1, 0, NOT_BALLISTIC },
    /* 26 Poison Cloud */ { 5, 5, 1, 240, -1, -1, 0, NOT_SOLID | SELF_LIT | NOT_BALLISTIC },
    /* 27 Dig */ { 0, 0, 1, 60, 0.1f, -1, 0, NO_TILES | NOT_BALLISTIC },
    /* 28 Cultist */ { 2, 2, 1, 300, -1, -1, 0, SELF_LIT | NO_TILES | NOT_BALLISTIC },
    /* 29 Ember (its scale drawn) */ { 0, 0, 30, 90, -1, -1, 2, EMITS_LIGHT },
    /* 30 Magic Arrow */ { 2, 2, 120, -1, -1, 0.5f, 0, SOLID },
    /* 31 Boomerang */ { 6, 6, -1, 40, -1, 0.5f, 0, SOLID | BOUNCES | PLATFORMS | NOT_BALLISTIC },
    /* 32 Spirit (its timer drawn) */ { 0, 0, -1, -1, -1, 0.2f, 99, NOT_SOLID | NO_TILES | SELF_LIT },
    /* 33 Gore Ball */ { 2, 2, 120, 420, -1, 0.5f, 0, SELF_LIT | GLOWS | NOT_SOLID | NO_TILES | NOT_BALLISTIC },
    /* 34 Water Jet */ { 4, 4, 5, 43, -1, 0.5f, 6, NOT_SOLID | TILES | BALLISTIC | PLATFORMS | SELF_LIT },
    /* 35 Tiki Dart */ { 2, 2, 50, -1, -1, 0.5f, 0, NOT_SOLID | BALLISTIC },
    /* 36 */ { 0, 0, -1, 300, -1, -1, 0, NOT_SOLID | NO_TILES },
    /* 37 Explosionball */ { 0, 0, 1, -1, 0.1f, -1, 2, PLATFORMS | EXPLODES },
    /* 38 Magic Shield */
    { 10, 10, -1, -1, -1, 0.17f, 0, PLATFORMS | SELF_LIT | WEIGHTLESS | NOT_SOLID | NO_TILES | NOT_BALLISTIC },
    /* 39 Seed */
    { 2, 2, 30, -1, -1, -1, 0, NOT_COLLIDABLE | NOT_SOLID | PLATFORMS | SELF_LIT | BOUNCES | NOT_BALLISTIC },
    /* 40 Needle */ { 2, 2, 120, -1, -1, 0.5f, 0, SOLID | KEEPS_WHEN_STUCK },
    /* 41 Bone Cloud */ { 2, 2, 20, 160, -1, -1, 0, GLOWS | NOT_SOLID | NO_TILES | NOT_BALLISTIC },
    /* 42 */ { 5, 5, -1, 100, -1, -1, 0, NOT_SOLID | NO_TILES | NOT_BALLISTIC },
    /* 43 Icebolt Bomb */ { 0, 0, 1, -1, 0.5f, -1, 0, PLATFORMS },
    /* 44 */ { 0, 0, 7, -1, -1, -1, 6, BOUNCES | NOT_BALLISTIC },
};

constexpr SpriteRow NO_SPRITE {};
constexpr SpriteRow DART { "projectiles/dart.png", 16, 16, 0, false, 12, 8 };
constexpr SpriteRow FIREBALL_SHEET { "projectiles/fireball.png", 16, 16, 3, true };
constexpr SpriteRow ICE_BOLT { "projectiles/ice-bolt.png", 16, 16, 3, true };

// The sprite rows of kinds 0 to 44. An origin below 0 is the frame's centre; a frame below 0 leaves the first.
constexpr SpriteRow SPRITE_ROWS[SETUP_ROW_COUNT] = {
    /* 0 */ DART,
    /* 1 */ { "projectiles/large_arrow.png", 0, 0, 0, false, 40, 2 },
    /* 2 */ { "projectiles/bomb-dart.png", 16, 16, 2, true, 12, 8 },
    /* 3 */ DART,
    /* 4 */ FIREBALL_SHEET,
    /* 5 */ FIREBALL_SHEET,
    /* 6 */ FIREBALL_SHEET,
    /* 7 */ FIREBALL_SHEET,
    /* 8 */ { "familiar/projectile_1.png", 8, 8, 3, true },
    /* 9 */ { "familiar/projectile_2.png", 8, 8, 3, true },
    /* 10 */ { "monster/worm/spitball.png", 16, 16, 3, true },
    /* 11 */ NO_SPRITE,
    /* 12 */ ICE_BOLT,
    /* 13 */ ICE_BOLT,
    /* 14 */ { "throwables/explosives_bomb.png", 20, 20, 3, true, 10, 16.5f },
    /* 15 */ { "items/items-explosives.png", 20, 20, 3, true, 10, 16.5f, 3 },
    /* 16 */ { "items/items-explosives.png", 20, 20, 0, false, 11, 11, 8 },
    /* 17 */ NO_SPRITE,
    /* 18 (the thrown weapon's image) */ NO_SPRITE,
    /* 19 */ { "monster/Spider/web_ball.png", 6, 6, 0, true },
    /* 20 */ { "monster/harpy/feather.png", 16, 16, 0, true, 8, 2 },
    /* 21 (bone_2 while it orbits) */ { "projectiles/bone.png", 16, 16, 0, true },
    /* 22 */ { "traps/boulders.png", 16, 16, 0, false },
    /* 23 */ { "fx/punch.png", 6, 6, 1, false },
    /* 24 */ { "projectiles/magic-missile.png", 16, 16, 3, true },
    /* 25 */ NO_SPRITE,
    /* 26 */ NO_SPRITE,
    /* 27 */ NO_SPRITE,
    /* 28 */ { "projectiles/blue_fire.png", 16, 16, 1, true },
    /* 29 */ FIREBALL_SHEET,
    /* 30 */ { "projectiles/magic-dart.png", 16, 16, 0, false, 10, 8 },
    /* 31 */ { "items/items-weapons.png", 20, 20, 0, true, 3, 5, 133 },
    /* 32 */ { "projectiles/spirit.png", 8, 8, 5, true, 4, 4 },
    /* 33 */ { "monster/abomination/gore-ball.png", 16, 16, 5, true },
    /* 34 */ { "monster/fish_man/water_jet.png", 32, 32, 3, true },
    /* 35 */ { "monster/tiki_man/dart.png", 5, 5, 3, true },
    /* 36 */ { "monster/mech_spider/charged_overlay_1.png", 24, 24, 1, true, 12, 12 },
    /* 37 */ { "projectiles/explosionball.png", 16, 16, 3, true },
    /* 38 */ { "projectiles/magic_shield.png", 16, 16, 0, false },
    /* 39 */ { "projectiles/seed.png", 16, 16, 0, false },
    /* 40 */ { "projectiles/needle.png", 8, 8, 0, false, 6, 4 },
    /* 41 */ { "projectiles/bone_cloud.png", 16, 16, 3, true },
    /* 42 */ NO_SPRITE,
    /* 43 */ ICE_BOLT,
    /* 44 */ { "items/items-special-weapons.png", 20, 20, 3, false, 4, 4, 1 },
};

// Registers the projectile as aimed at the target.
void aimAt(Projectile& projectile, const std::shared_ptr<Entity>& target)
{
    if (target)
        target->attachTargetProjectile(projectile.shared_from_this());
}

} // namespace

namespace projectilekinds {

const KindRow* setupRow(int kind)
{
    return kind >= 0 && kind < SETUP_ROW_COUNT ? &KIND_ROWS[kind] : nullptr;
}

const SpriteRow* spriteRow(int kind)
{
    return kind >= 0 && kind < SETUP_ROW_COUNT && SPRITE_ROWS[kind].sheet != nullptr ? &SPRITE_ROWS[kind] : nullptr;
}

} // namespace projectilekinds

void Projectile::setupType(const EntitySet* ignored, const std::shared_ptr<Entity>& initialTargetEntity, float range)
{
    dropThroughPlatforms = false;
    if (projectileType == ELEC_ARC)
        chooseArcTarget(ignored, initialTargetEntity, range);

    if (const KindRow* row = setupRow(projectileType)) {
        if (row->width > 0.f) {
            width = row->width;
            height = row->height;
        }
        if (row->lifetime >= 0)
            lifetime = row->lifetime;
        if (row->timer >= 0)
            timer = row->timer;
        if (row->scale >= 0.f)
            scale = row->scale;
        if (row->knockback >= 0.f)
            knockback = row->knockback;
        if (row->depth != 0)
            depth = row->depth;
        const std::uint32_t f = row->flags;
        if (f & SOLID)
            solid = true;
        if (f & NOT_SOLID)
            solid = false;
        if (f & PLATFORMS)
            dropThroughPlatforms = true;
        if (f & EMITS_LIGHT)
            emitsLight = true;
        if (f & SELF_LIT)
            alwaysLit = true;
        if (f & NO_TILES)
            collidesWithTiles = false;
        if (f & TILES)
            collidesWithTiles = true;
        if (f & NOT_BALLISTIC)
            ballistic = false;
        if (f & BALLISTIC)
            ballistic = true;
        if (f & BOUNCES)
            bounces = true;
        if (f & NO_BOUNCE)
            bounces = false;
        if (f & WEIGHTLESS)
            weightless = true;
        if (f & GLOWS)
            glows = true;
        if (f & EXPLODES)
            explodes = true;
        if (f & BREAKS_WHEN_STUCK)
            breaksWhenStuck = true;
        if (f & KEEPS_WHEN_STUCK)
            breaksWhenStuck = false;
        if (f & NOT_COLLIDABLE)
            collidesWithEntities = false;
        if (f & NO_SWEPT)
            useSweptCollision = false;
        // A punch faces the way it was thrown before it stops.
        if (projectileType == PUNCH && vx < 0.f)
            mirrored = true;
        if (f & STILL) {
            vx = 0.f;
            vy = 0.f;
        }

        switch (projectileType) {
        case ARROW:
            bounceFactorX = 0.99f;
            bounceFactorY = 0.99f;
            dropsAsItem = randomCanonical() < 0.333f;
            break;
        case METEOR:
            speed = 3.f;
            break;
        case WORM_SHOT:
            damageType = static_cast<int>(DamageType::POISON);
            break;
        case SNOWBALL:
            damage = 0;
            break;
        case BONE:
            if (initialTargetEntity || guided) {
                // An orbiting bone: it circles its target for as long as the target exists.
                guided = true;
                width = 2.f;
                height = 2.f;
                scale = 0.25f;
                timer = 60 + randomInt() % 31;
                collidesWithTiles = false;
                alwaysLit = true;
                aimAt(*this, initialTargetEntity);
            } else {
                width = 5.f;
                height = 5.f;
                timer = 100;
            }
            break;
        case MAGIC_MISSILE: {
            std::shared_ptr<Entity> chosen = initialTargetEntity;
            if (!chosen && level != nullptr)
                chosen = level->getTargetsInCone(shared_from_this(), vx, vy, team, range, ignored, vx >= 0.f ? 1 : -1);
            aimAt(*this, chosen);
            break;
        }
        case EMBER:
            scale = 0.3f + 0.2f * randomCanonical();
            break;
        case SPIRIT: {
            timer = 160 + randomInt() % 60;
            const float angle = -PI / 4.f - randomCanonical() * PI / 2.f;
            speed = 0.9f + 0.4f * randomCanonical();
            vx = std::cos(angle) * speed;
            vy = std::sin(angle) * speed;
            break;
        }
        case WALL_CRAWLER:
            lightningBuildup = 1.f;
            break;
        case EXPLOSIONBALL:
            approachSteps = 30;
            break;
        case BONE_CLOUD:
            aimAt(*this, initialTargetEntity);
            break;
        case ICEBOLT_BOMB:
            launchX = x;
            launchY = y;
            maxTravel = 1000.f;
            break;
        default:
            break;
        }
        // A plain bone, a boulder or a thrown weapon that starts inside a wall stays there.
        if ((f & INTO_WALL) || (projectileType == BONE && !guided))
            stickIfInsideWall();
    }

    lifeLeft = lifetime;
    timerLeft = timer;
    setupSprite();
}

void Projectile::setupSprite()
{
    // A thrown weapon flies as the weapon's own image (copyWeaponSprite), which the kind set-up keeps.
    if (projectileType == SWORD_LASER && sprite)
        return;
    sprite.reset();
    const SpriteRow* row = spriteRow(projectileType);
    if (row == nullptr)
        return;
    const char* sheet = row->sheet;
    if (projectileType == BONE && guided)
        sheet = "projectiles/bone_2.png";
    std::weak_ptr<SpriteEntityInterface> owner;
    if (const std::shared_ptr<Entity> self = weak_from_this().lock())
        owner = std::static_pointer_cast<SpriteEntityInterface>(self);
    // The sheet's name goes into a text the thread keeps for it: a shot's picture makes no allocation for the name.
    thread_local std::string sheetName;
    sheetName.assign(sheet);
    sprite = std::make_unique<Sprite>(
        sheetName, row->frameWidth, row->frameHeight, -1, row->ticks, 0.f, 0.f, row->looping, false, owner);
    // Zero ticks per frame: the picture stays on its frame (a bone's pace follows its speed, stepBone).
    if (row->ticks == 0 && projectileType != BONE)
        sprite->setPaused(true);
    if (row->frame >= 0)
        sprite->setFrame(row->frame);
    const float originX = row->originX >= 0.f ? row->originX : static_cast<float>(row->frameWidth) * 0.5f;
    const float originY = row->originY >= 0.f ? row->originY : static_cast<float>(row->frameHeight) * 0.5f;
    sprite->setOrigin(originX, originY);
    if (projectileType == WALL_CRAWLER)
        sprite->setScale(sprite->isFlipped() ? -0.6f : 0.6f, 0.6f);
    // The flail head shows its ball (frame 1) and its chain links (frame 2) as it draws them.
    if (projectileType == TETHER)
        sprite->setPaused(true);
    // A cold fire keeps its blue sheet.
    if (blueFire && (projectileType == FIREBALL || projectileType == EMBER))
        makeBlueFire();
}

void Projectile::setInstigator(const std::shared_ptr<Entity>& entity)
{
    instigator = entity;
    if (entity && entity->type == EntityType::PLAYER)
        playerIndexByte = static_cast<std::uint8_t>(entity->getPlayerIndex());
}

void Projectile::setCritical(bool value)
{
    critical = value;
}

std::string Projectile::getName()
{
    return getTypeName(projectileType);
}

void registerProjectileMaker()
{
    setProjectileMaker(
        [](sf::Vector2f position, sf::Vector2f velocity, int kind, std::int32_t team, std::int32_t damage,
            DamageType damageType, const std::shared_ptr<Entity>& instigator) -> std::shared_ptr<Entity> {
            if (kind < 0 || kind >= Projectile::TYPE_COUNT) {
                LOG(L_WARNING) << "makeProjectile"
                               << ": no projectile type " << kind;
                return nullptr;
            }
            std::shared_ptr<Player> credited;
            if (instigator && instigator->type == EntityType::PLAYER)
                credited = std::static_pointer_cast<Player>(instigator);
            auto projectile = std::make_shared<Projectile>(position.x, position.y, velocity.x, velocity.y,
                static_cast<std::uint8_t>(kind), team, damage, static_cast<int>(damageType), nullptr,
                Projectile::DEFAULT_TARGET_RANGE, credited, nullptr);
            projectile->setInstigator(instigator);
            return projectile;
        });
}
