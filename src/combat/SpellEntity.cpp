/*
 * Carries a spell through its life: construction records the cast, entering a level runs the setup
 * for its kind, and each tick advances it until its dead flag is set. There are two per-tick
 * paths: step runs the full behaviour through stepKind, while interpolate goes through
 * interpolateKind, which cuts some kinds down and hands the rest to stepKind. Both lower the
 * timers before the kind's code runs and apply velocity after it, so a kind sees the lowered timer
 * and its velocity change counts in the same tick. Leaving a level ends what the spell holds:
 * sounds, effect, swarm projectiles, partner and child.
 */
#include "combat/SpellEntity.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellHelpers.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <array>
#include <cmath>

namespace {

// Indexed directly by kind number, so the order has to follow the kind constants; inserting a name
// in the middle shifts the names of all later kinds.
constexpr std::array<const char*, SpellEntity::TYPE_COUNT> TYPE_NAMES
    = { "Push", "Portal", "Portal Entrance", "Explosion", "Ice Shard", "Web", "Shockwave", "Heal", "Frost Nova",
          "God Sword", "Fire Walk", "Tk Wave", "Heal Circle", "Elec Lance", "Flame Pillar", "Bear Stomp", "Lightning",
          "Lightning", "Ball Lightning", "Ball Lightning", "Ball Lightning", "Magic Sword", "Tortoise Fire",
          "Rod Magic", "Rod Spacer", "Rod Wave", "Stealth Smoke", "Fire Wave", "Lightbeam", "LightningbeamInstant",
          "Lightningbeam", "MechBeam", "Elec Trap Lightning", "Blade Attack", "Interdimensional Rift", "Floater Swarm",
          "Unknown Spell", "Unknown Spell", "Super Laser", "Wind Slash", "Unknown Spell", "Bark", "Unknown" };

// The type tag is checked before the static cast, so null and non-player entities both give null.
// The result is a raw pointer that owns nothing.
Player* asPlayer(const std::shared_ptr<Entity>& entity)
{
    return entity && entity->type == EntityType::PLAYER ? static_cast<Player*>(entity.get()) : nullptr;
}

// Takes the pointer by reference and empties it, so a second call does nothing. That matters
// because both setLevel(nullptr) and the destructor stop the same three loops. The stop comes
// before the reset, since another holder could keep the sound alive.
void stopSound(std::shared_ptr<ESound>& sound)
{
    if (sound) {
        sound->stop();
        sound.reset();
    }
}

} // namespace

// The 16 by 16 box is what the spell has until setupType runs in setLevel. The starting point is
// stored separately as start, origin and anchor, so each can change without losing the others.
SpellEntity::SpellEntity(int kind, int team, float x, float y, bool facingLeft, std::shared_ptr<Entity> caster)
    : Entity(x, EntityType::SPELL, y, 16.f, 16.f)
    , facingLeft(facingLeft)
    , caster(std::move(caster))
    , spellType(kind)
    , startX(x)
    , startY(y)
    , originX(x)
    , originY(y)
    , mirrored((randomInt() & 1) != 0)
    , anchorX(x)
    , anchorY(y)
{
    this->team = team;
    solid = false;
    collidesWithTiles = false;
    networked = true;
    // The parameter was moved from in the initialiser list, so the member has to be read here.
    if (asPlayer(this->caster) != nullptr)
        ownerIndex = static_cast<std::uint8_t>(this->caster->getPlayerIndex());
}

SpellEntity::~SpellEntity()
{
    sprite.reset();
    particles.reset();
    stopSound(loopSound);
    stopSound(loopSound2);
    stopSound(loopSound3);
}

std::string SpellEntity::getTypeName(int kind)
{
    // The range is tested on the signed value; a kind of -1 cast to size_t would become a huge
    // index.
    if (kind < 0 || kind >= TYPE_COUNT)
        return "Unknown Spell";
    return TYPE_NAMES[static_cast<std::size_t>(kind)];
}

std::string SpellEntity::getName()
{
    return getTypeName(spellType);
}

// A non-null level starts the spell and null ends it. The ending branch has an order to keep: the
// caster's held spell is released and the ice detached before the caster and frozenTarget
// references are dropped.
void SpellEntity::setLevel(Level* newLevel)
{
    // Kept before the base class changes the level, because the ice shard's burst must go into the
    // level being left.
    Level* const oldLevel = level;
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        setupType(false);
    } else {
        if (spellType == PORTAL) {
            if (Player* player = asPlayer(caster))
                player->releaseHeldSpell();
        } else if (spellType == PORTAL_ENTRANCE) {
            if (Player* player = asPlayer(caster))
                player->releaseHeldSpell2();
        } else if (spellType == ICE_SHARD) {
            if (oldLevel != nullptr && !isClientCopy()) {
                std::shared_ptr<Entity> burst
                    = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 23, 3, 0, false);
                oldLevel->addEntity(burst);
            }
            detachIceFromTarget();
        }
        stopSound(loopSound);
        stopSound(loopSound2);
        stopSound(loopSound3);
        if (attachedEffect) {
            Projectile::finishEffect(*attachedEffect);
            attachedEffect.reset();
        }
        caster.reset();
        frozenTarget.reset();
        hitEntities.clear();
        blockingEntities.clear();
        contactCooldowns.clear();
        touchTicks.clear();
        // The swarm is held by weak pointers, so projectiles that have already gone fail to lock
        // and are skipped.
        for (const std::weak_ptr<Projectile>& member : swarmProjectiles) {
            if (const std::shared_ptr<Projectile> projectile = member.lock())
                projectile->destroy();
        }
        // A rift's companion has nothing of its own to end it: it goes with the main rift.
        if (!riftCompanion && riftPartner) {
            riftPartner->dead = true;
            riftPartner.reset();
        }
    }
    // Reached on entering as well as on leaving, so a child held at this point is ended either
    // way. Setting its flag directly does not run its onDestroyed.
    if (childSpell) {
        childSpell->dead = true;
        childSpell.reset();
    }
    if (newLevel == nullptr)
        particles.reset();
}

// The flag is set before onDestroyed, so that runs at most once through here, even if something it
// does calls kill again. Code that sets dead directly skips onDestroyed, and a later kill then
// returns at once.
void SpellEntity::kill()
{
    if (dead)
        return;
    dead = true;
    onDestroyed();
}

// Needs the level still attached, so it has to run before setLevel(nullptr). Kinds that leave
// count at 0 add no burst.
void SpellEntity::onDestroyed()
{
    if (isClientCopy() || level == nullptr)
        return;
    int count = 0;
    if (spellType == BALL_LIGHTNING)
        count = 33;
    else if (spellType == ROD_MAGIC || spellType == ROD_SPACER)
        count = 15;
    if (count > 0) {
        std::shared_ptr<Entity> burst
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 9, count, 0, false);
        level->addEntity(burst);
    }
}

// Swaps a large frost nova's sheet at most once, since novaLarge is cleared afterwards. A value of
// 0.4 picks the small sheet, 0.5 up to just under 1 the medium one, and 1 or more changes nothing.
// After 0.7, a later 0.3 still updates scale but keeps the medium sheet.
void SpellEntity::setScale(float value)
{
    scale = value;
    if (spellType != FROST_NOVA || !novaLarge || value >= 1.f)
        return;
    // shared_from_this needs the spell to be owned by a shared_ptr already, so this path cannot be
    // used from the constructor. The sprite is handed a weak reference, which does not keep its
    // owner alive.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    if (value < 0.5f)
        sprite = std::make_unique<Sprite>("fx/frost_nova_small.png", 96, 96, -1, 69, 0.f, 0.f, false, false, owner);
    else
        sprite = std::make_unique<Sprite>("fx/frost_nova_medium.png", 75, 75, -1, 69, 0.f, 0.f, false, false, owner);
    novaLarge = false;
}

bool SpellEntity::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return false;
    // The team tests run in opposite directions: an ice shard ignores units of other teams, while
    // a light beam ignores whatever shares its own.
    switch (spellType) {
    case ICE_SHARD:
        return other->isUnit && other->team != team;
    case PORTAL_ENTRANCE:
        return other->type == EntityType::BREAKABLE_WALL;
    case SHOCKWAVE:
        return team == 1 && (other->type == EntityType::SHOP_KEEPER || other->type == EntityType::DOOR);
    case LIGHTBEAM:
        return other->team == team;
    default:
        return false;
    }
}

int SpellEntity::rollDamage() const
{
    // Fixed damage returns without drawing a random number.
    if (minDamage == maxDamage)
        return minDamage;
    return randomIntInRange(minDamage, maxDamage);
}

void SpellEntity::updateContactCooldowns()
{
    // An entry is erased on the call after it reaches 0: a cooldown of 2 goes to 1, then 0, and is
    // removed on the third call. The iterator must come from erase, as the old one is no longer
    // valid.
    for (auto it = contactCooldowns.begin(); it != contactCooldowns.end();) {
        if (it->second > 0) {
            --it->second;
            ++it;
        } else {
            it = contactCooldowns.erase(it);
        }
    }
    updateHitCooldowns();
}

void SpellEntity::step()
{
    if (burstCooldown > 0)
        --burstCooldown;
    updateContactCooldowns();
    if (timer > 0 && timerRunning)
        --timer;
    stepKind();
    // Checked after stepKind so that buildup gained in this tick counts at once. It only sets
    // burning; buildup falling back to 0 does not clear it here.
    if (fireBuildup > 0.f || lightningBuildup > 0.f)
        burning = true;
    ++ticks;
    x += vx;
    y += vy;
    if (sprite && spellType != GOD_SWORD)
        sprite->animate();
    if (particles)
        particles->step();
}

void SpellEntity::stepKind()
{
    switch (spellType) {
    case PUSH:
    case BARK:
        stepPush();
        break;
    case PORTAL:
        vx = 0.f;
        vy = 0.f;
        break;
    case PORTAL_ENTRANCE:
        stepPortalEntrance();
        break;
    case EXPLOSION:
        stepExplosion();
        break;
    case ICE_SHARD:
        stepIceShard();
        break;
    case WEB:
        stepWeb();
        break;
    case SHOCKWAVE:
        stepShockwave();
        break;
    case HEAL:
        stepHeal();
        break;
    case FROST_NOVA:
        stepFrostNova();
        break;
    case GOD_SWORD:
        stepGodSword();
        break;
    case FIRE_WALK:
        stepFireWalk();
        break;
    case TK_WAVE:
        stepTkWave();
        break;
    case HEAL_CIRCLE:
        stepHealCircle();
        break;
    case ELEC_LANCE:
        stepElecLance();
        break;
    case FLAME_PILLAR:
        stepFlamePillar();
        break;
    case BEAR_STOMP:
    case LIGHTNING:
        // The timer was lowered earlier in the same tick, so a spell entering the tick with 1 left
        // dies in it, provided timerRunning is set.
        if (timer == 0)
            dead = true;
        break;
    case CARRIED_BOLT:
        stepCarriedBolt();
        break;
    case BALL_LIGHTNING:
    case BALL_LIGHTNING_BEAM:
        if (timer > 0)
            stepBallLightning();
        else
            endBallLightning();
        break;
    case PATROL_BALL:
        if (timer > 0)
            stepPatrolBall();
        else
            endBallLightning();
        break;
    case ROD_MAGIC:
        stepRodMagic();
        break;
    case ROD_SPACER:
        stepRodSpacer();
        break;
    case ROD_WAVE:
        stepRodWave();
        break;
    case STEALTH_SMOKE:
        stepStealthSmoke();
        break;
    case FIRE_WAVE:
        stepFireWave();
        break;
    case LIGHTBEAM:
        stepBeam(static_cast<int>(DamageType::FIRE));
        break;
    case LIGHTNINGBEAM_INSTANT:
        if (timer > 0)
            stepBeam(static_cast<int>(DamageType::ELECTRIC));
        else
            dead = true;
        break;
    case LIGHTNINGBEAM:
        stepLightningbeam();
        break;
    case MECH_BEAM:
        stepMechBeam();
        break;
    case ELEC_TRAP_LIGHTNING:
        stepElecTrapLightning();
        break;
    case BLADE_ATTACK:
        stepBladeAttack();
        break;
    case DIMENSION_RIFT:
        stepDimensionRift();
        break;
    case FLOATER_SWARM:
        stepFloaterSwarm();
        break;
    case METEOR_MARKER:
        stepMeteorMarker();
        break;
    case POISON_SPORE:
        stepPoisonSpore();
        break;
    case SUPER_LASER:
        stepSuperLaser();
        break;
    case WIND_SLASH:
        stepWindSlash();
        break;
    case CULTIST_SWARM:
        stepCultistProjectileSwarm();
        break;
    // Kinds without a case, such as MAGIC_SWORD, have no behaviour of their own here but still
    // move, animate and count ticks in step.
    default:
        break;
    }
}

// Unlike step, this does not turn fire or lightning buildup into burning.
void SpellEntity::interpolate()
{
    if (burstCooldown > 0)
        --burstCooldown;
    updateContactCooldowns();
    if (timer > 0 && timerRunning)
        --timer;
    interpolateKind();
    x += vx;
    y += vy;
    ++ticks;
    if (sprite && spellType != GOD_SWORD)
        sprite->animate();
    if (particles)
        particles->step();
}

void SpellEntity::interpolateKind()
{
    switch (spellType) {
    case PORTAL:
        vx = 0.f;
        vy = 0.f;
        break;
    case ICE_SHARD:
        stepIceShard();
        if (frozenTarget && !frozenTarget->dead && frozenTarget->networked)
            frozenTarget->frozen = true;
        break;
    case WEB: {
        // The server decides whether the web burns.
        const bool wasBurning = burning;
        stepWeb();
        burning = wasBurning;
        break;
    }
    case BEAR_STOMP:
    case LIGHTNING:
    case BALL_LIGHTNING:
    case BALL_LIGHTNING_BEAM:
    case PATROL_BALL:
        // These kinds only expire here. The ball kinds run neither their step nor
        // endBallLightning, which stepKind would call at 0.
        if (timer == 0)
            dead = true;
        break;
    // Nothing kind-specific happens for these, not even the end at timer 0 that stepKind gives
    // LIGHTNINGBEAM_INSTANT; timers, motion and animation still advance in interpolate.
    case MAGIC_SWORD:
    case TORTOISE_FIRE:
    case LIGHTNINGBEAM_INSTANT:
    case METEOR_MARKER:
    case WIND_SLASH:
    case CULTIST_SWARM:
        break;
    // Any kind not listed above runs its full step, so a new kind whose step must not run on this
    // path needs its own case.
    default:
        stepKind();
        break;
    }
}

bool spellrules::isBlockingTile(const Level& level, int column, int row)
{
    // Cells outside the map do not block, and the test has to precede the tile lookups. With a
    // width of 100, columns 0 to 99 are inside.
    if (column < 0 || row < 0 || column >= level.width || row >= level.height)
        return false;
    const Tile* tile = level.getTile(column, row);
    // A platform blocks even where isTileSolid says no; the null check covers cells without a
    // tile.
    return level.isTileSolid(column, row) || (tile != nullptr && tile->platform);
}

// updatePosition takes no position, so the new coordinates have to be in the sound before it is
// called.
void spellrules::moveSound(ESound& sound, sf::Vector2f position)
{
    sound.x = position.x;
    sound.y = position.y;
    sound.updatePosition();
}
