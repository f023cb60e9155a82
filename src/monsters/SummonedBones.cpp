/*
 * Runs a summoned skeleton from its appearance through fighting to its corpse. On the authority,
 * step lets it rise or materialize first, then has runAi choose between walking and attacking. An
 * attack is timed by the swing of a weapon entity: startSwing begins it, stepWeapon advances it,
 * and its last keyframe triggers release, which sends out a mage's or thrower's projectile. A
 * client copy runs interpolate instead, without decisions, and takes its turns from the flags that
 * getEntityState packs and setEntityState unpacks. The link to the necromancer is a weak reference
 * plus installed hooks, so either may go first.
 */
#include "monsters/SummonedBones.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

constexpr int TILE = 16;
constexpr const char* RATTLE_SOUND = "enemy/act3/skeleton_bone_rattle.wav";
constexpr const char* EXPLOSION_SOUND = "enemy/act3/skeleton_bone_explosion.wav";
constexpr const char* SWORD_SCRIPT = "summonedbones-melee";
constexpr const char* CAST_SCRIPT = "summonedbones-mage-cast";
// Particle kinds: dust, the poison mage's casting mist, bone bits.
constexpr int DUST_KIND = 2;
constexpr int MIST_KIND = 13;
constexpr int BONE_KIND = 31;
// Damage of the lightning mage's spark and the poison mage's cloud.
constexpr int SPARK_DAMAGE = 15;
constexpr int PESTILENCE_DAMAGE = 3;
// Frame counts of the sheets, used when the image itself is not at hand.
constexpr int SWORD_ATTACK_FRAMES = 6;
constexpr int JUMP_FRAMES = 4;
constexpr int STAND_FRAMES = 6;
constexpr int SWORD_WALK_FRAMES = 8;
constexpr int HURT_FRAMES = 2;
constexpr int DEAD_FRAMES = 6;

// One set of hooks serves all skeletons, and through it this code reaches the necromancer without
// including its type. Being local to the function, the object exists from the first call, whatever
// the order of static initialisation. Callers compare a hook with nullptr before using it.
SummonedBones::NecromancerHooks& hooks()
{
    static SummonedBones::NecromancerHooks installed;
    return installed;
}

int floorTile(float v)
{
    // Flooring comes before the shift so that positions left of or above the grid get negative
    // tiles: -3.5 floors to -4 and gives tile -1, where a plain cast would give -3.
    return static_cast<int>(std::floor(v)) >> 4;
}

float jitter(float amplitude)
{
    return amplitude * (2.f * randomCanonical() - 1.f);
}

// (length, 0) turned towards the direction, its x part then pointing to the facing side.
sf::Vector2f aimed(float length, float dx, float dy, float facing)
{
    // A zero direction, as when there is no target, keeps this flat vector, so the shot goes
    // straight ahead.
    sf::Vector2f v(length, 0.f);
    if (dx != 0.f || dy != 0.f) {
        const float angle = std::atan2(dy, dx);
        v = sf::Vector2f(length * std::cos(angle), length * std::sin(angle));
    }
    // A target behind the shooter is mirrored to the front, and the speed stays the same: length
    // 1.5 towards (-3, 4) gives (-0.9, 1.2), which becomes (0.9, 1.2) when facing right.
    v.x = std::fabs(v.x) * facing;
    return v;
}

} // namespace

void SummonedBones::setNecromancerHooks(const NecromancerHooks& installed)
{
    hooks() = installed;
}

const SummonedBones::NecromancerHooks& SummonedBones::getNecromancerHooks()
{
    return hooks();
}

// Measured between centres in pixels. In runAi a skeleton farther from its target than this walks
// closer, and one within it may start a swing.
float SummonedBones::attackRange(std::int32_t variant)
{
    switch (variant) {
    case SWORD:
        return 17.f;
    case LIGHTNING_MAGE:
        return 100.f;
    case POISON_MAGE:
        return 80.f;
    default:
        return 40.f;
    }
}

SummonedBones::SummonedBones(float x, float y, std::int32_t variant)
    : SpriteCreature(x, y, EntityType::SUMMONED_BONES, WIDTH, HEIGHT)
    , variant(variant)
{
    if (variant < 0 || variant >= VARIANT_COUNT) {
        LOG(L_ERROR) << "SummonedBones::SummonedBones"
                     << ": variant " << variant << " is none of the four; made a bone thrower";
        // The parameter hides the member here, hence this->. The member has to stay within the
        // four variants because describeState uses it as an index.
        this->variant = BONE_THROWER;
    }
    speed = 0.7f;
    removeWhenDead = false;
    solid = false;
    // Gives 420 to 900 steps in stages of 60: a roll of 0 leaves 420, a roll of 8 adds 480.
    lifetime = 60 * (randomInt() % 9) + 420;
    initSprites();
}

SummonedBones::~SummonedBones() = default;

// ---- Set-up ----

void SummonedBones::initSprites()
{
    // Health is refilled along with the maximum, so calling this again on a wounded skeleton heals
    // it fully.
    hp = maxHp = 16.f * hpMultiplier;
    // Only the part of the multiplier above 1 counts here, cut to a whole number: 1.5 gives 5 and
    // 1 gives 0. In new game plus the whole multiplier counts, so 1.5 gives 15.
    baseDamage = static_cast<std::int32_t>((damageMultiplier - 1.f) * 10.f);
    if (newGamePlus) {
        hp = maxHp = 30.f * hpMultiplier;
        baseDamage = static_cast<std::int32_t>(damageMultiplier * 10.f);
    }
    speed = empowered ? 1.2f : 0.7f;
}

void SummonedBones::setLevel(Level* newLevel)
{
    // Locked before the level changes and held to the end, so the master cannot be destroyed
    // before the detach hook gets its reference.
    const std::shared_ptr<Entity> master = necromancer.lock();
    Monster::setLevel(newLevel);
    // A running swing is cancelled while the weapon can still be reached, since dropWeapon gives
    // up the reference.
    if (const std::shared_ptr<Weapon> held = weapon.lock(); held && held->attacking)
        held->cancelAttack();
    dropWeapon();
    if (castEffect) {
        castEffect->finishing = true;
        castEffect.reset();
    }
    heldProjectile.reset();
    if (newLevel != nullptr) {
        makeWeapon();
        loadSprites();
        return;
    }
    // Leaving the level: the living necromancer lets the skeleton go, alive.
    if (master && !master->dead && hooks().detachMinion != nullptr)
        hooks().detachMinion(*master, true, std::static_pointer_cast<SummonedBones>(shared_from_this()));
}

void SummonedBones::makeWeapon()
{
    if (level == nullptr)
        return;
    // A client copy can come here a second time when its variant changes. Dropping the old weapon
    // first keeps it from staying in the level beside the new one.
    dropWeapon();
    // The weapon belongs to the level's entity list; the bones only refer to it.
    const auto held = std::make_shared<Weapon>(variant == SWORD ? SWORD_SCRIPT : CAST_SCRIPT, "");
    std::shared_ptr<Entity> added = held;
    level->addEntity(added);
    held->team = team;
    // shared_from_this needs a shared_ptr that already owns the skeleton, so the weapon is made on
    // entering a level and not in the constructor.
    held->setParent(std::static_pointer_cast<Unit>(shared_from_this()));
    weapon = held;
}

void SummonedBones::loadSprites()
{
    if (level == nullptr)
        return;
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    const bool sword = variant == SWORD;
    const std::string folder = sword ? "monster/summoned-bones/sword/" : "monster/summoned-bones/mage/";
    auto make = [&](const std::string& file, int frames, int ticks, bool loops, bool mask, int fallback) {
        auto sprite = std::make_unique<Sprite>(folder + file, 32, 32, frames, ticks, 0.f, 0.f, loops, mask, owner);
        creature::fitSheet(*sprite, fallback);
        return sprite;
    };
    attackSprite = sword ? make("attack.png", -1, 3, false, false, SWORD_ATTACK_FRAMES)
                         : make("casting.png", 5, 3, true, false, 5);
    jumpSprite = make("jump.png", -1, 10, false, false, JUMP_FRAMES);
    standSprite = make("stand.png", -1, 10, true, false, STAND_FRAMES);
    walkSprite = sword ? make("walk.png", -1, 5, true, false, SWORD_WALK_FRAMES) : make("walk.png", 10, 5, true, false, 10);
    hurtSprite = make("hurt.png", -1, 10, false, false, HURT_FRAMES);
    deadSprite = make("dead.png", -1, 10, false, false, DEAD_FRAMES);
    // A white silhouette of the dead sheet: the purple glow of rattling bones.
    rattleSprite = make("dead.png", -1, 10, false, true, DEAD_FRAMES);
    // currentSprite is a raw pointer into the sheets owned here. Replacing the sheets destroys the
    // old ones, so it has to be pointed at a new one before anything draws.
    currentSprite = standSprite.get();
    // Remembered so that setEntityState can tell when the weapon and sheets belong to another
    // variant than the one received.
    builtVariant = variant;
}

// Calling this repeatedly does no harm: after the first call the reference is empty. The step of a
// corpse relies on that, as it calls this every time.
void SummonedBones::dropWeapon()
{
    if (const std::shared_ptr<Weapon> held = weapon.lock())
        held->dead = true;
    weapon.reset();
}

// A necromancer that has been destroyed and one that is dead but still present both count as gone.
bool SummonedBones::masterAlive() const
{
    const std::shared_ptr<Entity> master = necromancer.lock();
    return master && !master->dead;
}

bool SummonedBones::swinging() const
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    return held && held->attacking;
}

sf::Vector2f SummonedBones::releasePoint() const
{
    return sf::Vector2f(getCenterX() + (facingLeft ? -4.f : 4.f), getCenterY());
}

void SummonedBones::queueReveal()
{
    if (level == nullptr)
        return;
    Level::RevealEvent reveal;
    reveal.kind = Level::RevealEvent::DISC;
    reveal.px = getCenterX();
    reveal.py = getCenterY();
    reveal.radius = 2.f;
    level->revealEvents.push_back(reveal);
}

// ---- The authority's step ----

void SummonedBones::step()
{
    spikeImmune = risingNow();
    collidesWithEntities = !(materializing || dead || risingNow());
    // While it rises, the skeleton skips everything below: its lifetime does not run, it neither
    // decides nor falls, and Monster::step is not called.
    if (risingNow()) {
        ++riseCounter;
        if (level != nullptr)
            level->addParticle(x + randomCanonical() * width, y + height, DUST_KIND, 0, false);
        updateSprite();
        return;
    }
    const bool withMaster = masterAlive();
    // Without a living master the fade-in is cut short, and the materializing branch below then
    // ends in this same step.
    if (!withMaster)
        fadeInTimer = 0;
    requestRetarget(240.f, false, {});
    sees = target && canSeeTarget(target, 20);
    unseenSteps = sees ? 0 : unseenSteps + 1;

    if (lifetime > 0)
        --lifetime;
    // A lifetime that runs out in the middle of a swing waits at 0 until the swing is over, and
    // the skeleton crumbles then.
    if (lifetime == 0 && !dead && !swinging())
        crumble();

    if (dead) {
        ++deadSteps;
        dropWeapon();
        // The corpse stays as long as the necromancer lives, which leaves it there for rattle and
        // explode. Once the master is gone, removeTimer runs down and the corpse is released for
        // removal.
        if (!withMaster) {
            if (removeTimer > 0)
                --removeTimer;
            if (removeTimer == 0)
                removeWhenDead = true;
        }
    } else {
        queueReveal();
        if (materializing) {
            if (fadeInTimer > 0) {
                --fadeInTimer;
                if (level != nullptr)
                    level->addParticle(
                        x + randomCanonical() * width, y + randomCanonical() * height, BONE_KIND, 0, false);
            }
            // The step that ends the materializing makes no decision yet; runAi first runs in the
            // following one.
            if (fadeInTimer == 0)
                materializing = false;
        } else {
            runAi();
        }
    }

    // Gathering bones take on no falling speed, so they do not start to drop before they are
    // complete.
    if (!materializing)
        vy += getGravity();
    if (onGround)
        vx *= 0.9f;
    // Placed after the decisions and the friction so that it overrides both, giving a steady walk
    // to the right.
    if (creditsMode) {
        fadeInTimer = 0;
        vx = 1.5f;
        facingLeft = false;
    }
    x += vx;
    y += vy;
    updateSprite();
    // Runs after runAi, so a swing begun in this step is already advanced once, unless the
    // skeleton is stunned.
    stepWeapon();
    if (stunTimer > 0)
        --stunTimer;
    updateCastEffects();
    Monster::step();
}

void SummonedBones::stepWeapon()
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    if (!held)
        return;
    // A stun holds the swing at its present keyframe instead of cancelling it, and it goes on when
    // stunTimer reaches 0.
    if (held->attacking && stunTimer == 0) {
        held->stepAttack(facingLeft, false);
        if (!held->attacking)
            swingCooldown = empowered ? 10 : 30;
    }
    held->setFacingLeft(facingLeft);
}

void SummonedBones::runAi()
{
    // The pause after a swing blocks the whole decision: the skeleton does not walk or turn, and
    // attackCooldown and turnTimer stand still as well.
    if (swingCooldown > 0) {
        --swingCooldown;
        return;
    }
    if (lostMasterTimer > 0)
        --lostMasterTimer;
    const std::shared_ptr<Entity> master = necromancer.lock();
    const bool withMaster = master && !master->dead;
    // With the timer at 0 and the master still alive, each step has one chance in ten of collapse,
    // so separated skeletons fall apart at slightly different times. Those whose master is dead
    // are spared this and last out their lifetime.
    if (lostMasterTimer == 0 && withMaster && randomCanonical() < 0.1f && !dead)
        crumble();
    if (dead)
        return;

    // Without a target the direction points straight up, so a poison cloud whose target has
    // vanished during the cast still gets a full-length direction and rises.
    float ux = 0.f;
    float uy = -1.f;
    float dist = 0.f;
    if (target) {
        ux = target->getCenterX() - getCenterX();
        uy = target->getCenterY() - getCenterY();
        dist = std::hypot(ux, uy);
        if (dist >= 1e-9f) {
            ux /= dist;
            uy /= dist;
        }
    }
    // The tiles are passed row first, then column. Seeing the master refills the timer, so only an
    // unbroken loss of sight lets it run out.
    if (withMaster
        && hasLineOfSight(floorTile(getCenterY()), floorTile(getCenterX()), floorTile(master->getCenterY()),
            floorTile(master->getCenterX())))
        lostMasterTimer = LOST_MASTER_STEPS;

    if (const std::shared_ptr<Weapon> held = weapon.lock(); held && held->attacking) {
        const std::size_t keyframes = held->getKeyframeCount();
        // Fires on the last keyframe, index 4 of 5 for example. A keyframe can last several steps,
        // and castReleased keeps the later ones from releasing again. A sword passes through here
        // too, but release does nothing for it.
        if (keyframes > 0 && held->getCurrentKeyframe() + 1u == keyframes && !castReleased) {
            castReleased = true;
            release(ux, uy);
            heldProjectile.reset();
        }
    } else if (sees) {
        // turnTimer sets a least time between turns; without it a skeleton right below its target
        // could flip from step to step as ux changes sign.
        if (turnTimer == 0 && ux != 0.f) {
            facingLeft = ux < 0.f;
            turnTimer = TURN_STEPS;
        }
        if (dist > attackRange(variant)) {
            walk(facingLeft ? -1 : 1);
        } else if (attackCooldown == 0 && stunTimer == 0 && randomCanonical() < 0.25f) {
            // The swing turns towards the target even if turnTimer is still running, because the
            // spark and the bone go out on the facing side.
            if (ux != 0.f)
                facingLeft = ux < 0.f;
            if (variant == POISON_MAGE) {
                // The cloud is made when the cast begins but is not yet in the level. Until
                // release adds it there, this object alone holds it, keeps it at the hand and
                // draws it.
                heldProjectile = std::make_shared<Projectile>(getCenterX(), getCenterY(), facingLeft ? -2.f : 2.f, 0.f,
                    Projectile::PESTILENCE, team, PESTILENCE_DAMAGE, static_cast<int>(DamageType::POISON), nullptr,
                    Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
                heldProjectile->centerAt(releasePoint().x, releasePoint().y);
            }
            startSwing();
            if (variant == LIGHTNING_MAGE)
                attackCooldown = (empowered ? 30 : 100) + randomInt() % 20;
            else
                attackCooldown = 60;
            // Skeletons out of a grave attack at a third of the rate: 60 becomes 180, and a
            // lightning mage's 100 to 119 becomes 300 to 357.
            if (rising)
                attackCooldown *= 3;
        }
        // A target well below: drop through the platform it stands on.
        if (target && dist * uy > 16.f && level != nullptr) {
            // dist * uy gives back the vertical offset, since uy was divided by dist: 20 pixels
            // down at distance 25 is 25 * 0.8 = 20. The tile looked up lies one pixel below the
            // feet.
            const Tile* under = level->getTile(floorTile(getCenterX()), floorTile(y + height + 1.f));
            if (under != nullptr && under->type == Tile::PLATFORM)
                y += 2.f;
        }
    } else {
        // For the first 20 steps after losing sight the skeleton keeps its direction, which
        // carries it on towards where the target was. After that it turns at random, on average
        // once in 30 steps.
        if (turnTimer == 0 && randomInt() % 30 == 0 && unseenSteps > 20) {
            facingLeft = !facingLeft;
            turnTimer = TURN_STEPS;
        }
        walk(facingLeft ? -1 : 1);
    }

    if (heldProjectile) {
        const sf::Vector2f point = releasePoint();
        heldProjectile->centerAt(point.x, point.y);
    }
    if (turnTimer > 0)
        --turnTimer;
    // Stands still during the swing, and the pause after it returns before this line. A plain
    // sword therefore waits its 30 steps of pause and then the 60 of the cooldown.
    if (!swinging() && attackCooldown > 0)
        --attackCooldown;
}

void SummonedBones::release(float ux, float uy)
{
    if (level == nullptr)
        return;
    const sf::Vector2f point = releasePoint();
    const float facing = facingLeft ? -1.f : 1.f;
    switch (variant) {
    case LIGHTNING_MAGE: {
        // Aimed afresh from the hand, because ux and uy were measured from the body's centre.
        const sf::Vector2f aim = target ? sf::Vector2f(target->getCenterX() - point.x, target->getCenterY() - point.y)
                                        : sf::Vector2f(0.f, 0.f);
        const sf::Vector2f v = aimed(1.5f, aim.x, aim.y, facing);
        auto spark = std::make_shared<Projectile>(point.x, point.y, v.x, v.y, Projectile::SPARK_BALL, team,
            SPARK_DAMAGE, static_cast<int>(DamageType::ELECTRIC), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr,
            nullptr);
        spark->centerAt(point.x, point.y);
        std::shared_ptr<Entity> added = spark;
        level->addEntity(added);
        // Written again once the spark is in the level, so it leaves with exactly this velocity
        // whatever its construction and the adding made of it.
        spark->vx = v.x;
        spark->vy = v.y;
        break;
    }
    case POISON_MAGE:
        if (heldProjectile) {
            // ux and uy form a unit direction, so the speed is 2, the same as launchSpeed. This
            // shot is not mirrored to the facing side: it follows a target that has moved behind
            // the mage during the cast.
            heldProjectile->vx = 2.f * ux;
            heldProjectile->vy = 2.f * uy;
            heldProjectile->launchVx = heldProjectile->vx;
            heldProjectile->launchVy = heldProjectile->vy;
            heldProjectile->launchSpeed = 2.f;
            std::shared_ptr<Entity> added = heldProjectile;
            level->addEntity(added);
        }
        break;
    case BONE_THROWER: {
        // Rolls 1 to baseDamage, so 5 gives 1 to 5. The test also keeps the modulo from dividing
        // by zero when baseDamage is 0.
        const int damage = baseDamage <= 1 ? 1 : 1 + randomInt() % baseDamage;
        const sf::Vector2f centre = getCenter();
        sf::Vector2f aim(0.f, 0.f);
        // The aim point lies 64 pixels, four tiles, above the target's top, so the bone leaves
        // higher than the straight line to it. Without a target it flies flat.
        if (target)
            aim = sf::Vector2f(target->getCenterX() - centre.x, target->y - 64.f - centre.y);
        const sf::Vector2f v = aimed(3.5f, aim.x, aim.y, facing);
        auto bone = std::make_shared<Projectile>(centre.x, centre.y, v.x, v.y, Projectile::BONE, team, damage,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        bone->centerAt(centre.x, centre.y);
        std::shared_ptr<Entity> added = bone;
        level->addEntity(added);
        bone->vx = v.x;
        bone->vy = v.y;
        break;
    }
    default:
        break;
    }
}

// Also called by setEntityState, so a client's swing gets its strength by the same rule. With
// baseDamage 5 a summoned sword adds 17 and one from a grave 5. Mages pass zeros, as their
// projectiles carry their own damage.
void SummonedBones::startSwing()
{
    int bonus = 0;
    float power = 0.f;
    if (variant == SWORD) {
        // A skeleton out of a grave swings without the summoned sword's edge.
        bonus = baseDamage + (rising ? 0 : 12);
        power = 1.f;
    } else if (variant == BONE_THROWER) {
        bonus = baseDamage;
        power = 1.f;
    }
    if (const std::shared_ptr<Weapon> held = weapon.lock())
        held->startSwing(bonus, false, team, power);
    // Arms the next release; left true, runAi would let the whole swing pass without a shot.
    castReleased = false;
}

void SummonedBones::walk(int direction)
{
    if (level == nullptr)
        return;
    const float s = static_cast<float>(direction);
    // The wall ahead in the centre row; past the grid on an open side there is none.
    const int row = floorTile(getCenterY());
    int column = floorTile(getCenterX());
    bool wall = false;
    // Looks along the row up to one column outside the grid on either side, which also ends the
    // search where no wall exists.
    while (column >= -1 && column <= level->width) {
        if (level->isTileSolid(column, row)) {
            wall = true;
            break;
        }
        column += direction;
    }
    bool atWall = false;
    if (wall) {
        // The side of the wall that faces the skeleton: walking left into column 3 it is x = 64,
        // walking right into column 5 it is x = 80.
        const float edge = static_cast<float>(direction < 0 ? (column + 1) * TILE : column * TILE);
        atWall = std::fabs((direction < 0 ? x : x + width) - edge) <= 0.2f;
    }
    if (atWall) {
        // Against a wall the skeleton does not push on; on the ground it hops, in about one step
        // of 15, to get over the obstacle.
        if (onGround && randomInt() % 15 == 0)
            hop();
        return;
    }
    if (onGround) {
        if (swinging()) {
            vx += 0.048f * s;
        } else {
            bool jump = false;
            // A target above makes jumps likelier, about 3.4 percent per step against 0.9, as
            // either of the two rolls may succeed.
            if (target && target->getCenterY() < y)
                jump = randomInt() % 40 == 0 || randomInt() % 110 == 0;
            else
                jump = randomInt() % 110 == 0;
            if (jump)
                hop();
            // Speed builds up on the ground and step then takes a tenth off. Plain bones settle at
            // the limit of 0.7, which friction turns into 0.63. In the air the full speed is set
            // at once.
            vx += 0.08f * s;
        }
    } else {
        vx = s * speed;
    }
    vx = std::clamp(vx, -speed, speed);
}

void SummonedBones::hop()
{
    if (level != nullptr)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, RATTLE_SOUND);
    vy = randomCanonical() < 0.33f ? -2.f : -4.f;
}

void SummonedBones::updateCastEffects()
{
    if (rattled)
        ++rattleCounter;
    // The arc is told to finish once the swing is over, the shot is out or the skeleton is dead. A
    // client never runs release, so its arc lasts until the swing ends.
    if (!swinging() || castReleased || dead) {
        if (castEffect) {
            castEffect->finishing = true;
            castEffect.reset();
        }
        return;
    }
    if (level == nullptr)
        return;
    const sf::Vector2f point = releasePoint();
    if (variant == POISON_MAGE) {
        level->addParticle(point.x, point.y, MIST_KIND, 0, true);
    } else if (variant == LIGHTNING_MAGE) {
        const float endX = point.x + jitter(5.f);
        const float endY = point.y + jitter(5.f);
        // One arc entity serves the whole cast; later steps only move its ends, and the jitter
        // makes it flicker.
        if (!castEffect) {
            castEffect = std::make_shared<SpecialEffect>(point.x, point.y, SpecialEffect::ARC, endX, endY);
            std::shared_ptr<Entity> added = castEffect;
            level->addEntity(added);
        } else {
            castEffect->x = point.x;
            castEffect->y = point.y;
            castEffect->endX = endX;
            castEffect->endY = endY;
        }
    }
}

// ---- The necromancer's calls ----

void SummonedBones::rattle()
{
    // setEntityState calls this for every state that carries the flag, so without this test the
    // sound would start again each time.
    if (rattled)
        return;
    if (level == nullptr || !level->isServerSide)
        ResourceManager::playSound(RATTLE_SOUND, true, getCenterX(), getCenterY());
    rattled = true;
}

void SummonedBones::explode(const std::shared_ptr<Entity>& target)
{
    if (!target)
        return;
    // Set before the level is tested, so the corpse is given up even where no cloud can be made.
    // Without a target nothing happens at all and the corpse stays.
    removeWhenDead = true;
    if (level == nullptr)
        return;
    const sf::Vector2f centre = getCenter();
    for (int i = 0; i < 4; ++i)
        level->addParticle(centre.x, centre.y, BONE_KIND, 2, false);
    level->playSound(centre, NetEvent::NO_ORIGINATOR, EXPLOSION_SOUND);
    auto cloud = std::make_shared<Projectile>(centre.x, centre.y, 0.f, -1.f, Projectile::BONE_CLOUD, team, 0,
        static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, target);
    cloud->centerAt(centre.x, centre.y);
    std::shared_ptr<Entity> added = cloud;
    level->addEntity(added);
    attachSourceProjectile(added);
}

// Kills directly, without hurt or onDeath, so a skeleton whose time runs out is not counted as a
// kill here. On a server-side level it stops before the bits and the sound; a client produces them
// when the death flag arrives.
void SummonedBones::crumble()
{
    hp = 0.f;
    dead = true;
    dropWeapon();
    if (level != nullptr && level->isServerSide)
        return;
    if (level != nullptr) {
        for (int i = 0; i < 5; ++i)
            level->addParticle(getCenterX(), y + randomCanonical() * (height - 2.f), BONE_KIND, 1, false);
    }
    ResourceManager::playSound(RATTLE_SOUND, true, getCenterX(), getCenterY());
}

void SummonedBones::riseFromGrave()
{
    rising = true;
    riseCounter = 0;
    fadeInTimer = 0;
}

// ---- Hits and contacts ----

int SummonedBones::hurt(DamageInfo& info)
{
    if (materializing || dead)
        return 0;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (dead) {
        onDeath(false);
        // dead is read again after onDeath, and only a skeleton that is still dead falls apart.
        if (dead)
            crumble();
    }
    creature::onHitLanded(*this, BONE_KIND, dead ? 10 : 3, nullptr);
    return result;
}

void SummonedBones::stun()
{
    // A new stun restarts the full time and does not add to what is left.
    stunTimer = STUN_STEPS;
}

void SummonedBones::applyPhysics()
{
    updateSprite();
    Unit::applyPhysics();
}

void SummonedBones::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || (other->type != EntityType::PLAYER && other->type != EntityType::SUMMONED_BONES))
        return;
    const bool bones = other->type == EntityType::SUMMONED_BONES;
    const float d = std::fabs(other->getCenterX() - getCenterX());
    // Bodies exactly on top of each other have no side to be pushed to, and 4 / d would divide by
    // zero.
    if (d == 0.f)
        return;
    const float away = other->getCenterX() > getCenterX() ? 1.f : -1.f;
    // The push grows as the centres get closer, up to a limit. A player 8 pixels away moves 0.5
    // and one 2 pixels away moves 1, not 2; other bones move at most 0.25.
    other->x += away * std::min(4.f / d, bones ? 0.25f : 1.f);
    // Bones walking towards this one lose speed as well, which spreads a crowd instead of letting
    // it pile up.
    if (bones && other->vx * away < 0.f)
        other->vx *= 0.6f;
}

// ---- Client copy ----

void SummonedBones::interpolate()
{
    if (dead) {
        ++deadSteps;
        dropWeapon();
    }
    if (materializing && level != nullptr)
        level->addParticle(x + randomCanonical() * width, y + randomCanonical() * height, BONE_KIND, 0, false);
    const bool withMaster = masterAlive();
    // The copy counts the fade-in down itself between states. It needs a linked, living
    // necromancer for that; without one it goes on to the movement below.
    if (fadeInTimer > 0 && withMaster) {
        queueReveal();
        --fadeInTimer;
        updateSprite();
        return;
    }
    if (risingNow()) {
        ++riseCounter;
        if (level != nullptr)
            level->addParticle(x + randomCanonical() * width, y + height, DUST_KIND, 0, false);
        updateSprite();
        return;
    }
    if (withMaster)
        queueReveal();
    if (!materializing)
        vy += getGravity();
    if (onGround)
        vx *= 0.9f;
    x += vx;
    y += vy;
    updateSprite();
    stepWeapon();
    if (stunTimer > 0)
        --stunTimer;
    updateCastEffects();
}

EntityState& SummonedBones::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    std::uint32_t flags = 0;
    // The position in this list is the bit number in flags, and setEntityState reads the bits by
    // number, so the order here and there must change together.
    const bool bits[] = { swinging(), dead, onGround, facingLeft, masterAlive(), materializing, rattled,
        collidesWithEntities, spikeImmune, rising };
    for (int i = 0; i < 10; ++i) {
        if (bits[i])
            flags |= 1u << i;
    }
    // Variant 2 with a stun of 10 adds 2 << 13 = 16384 and 10 << 16 = 655360. The fade-in likewise
    // sits in the upper half of flags2, and the receiver refuses a state whose lower half is not
    // zero.
    flags |= (static_cast<std::uint32_t>(variant) & 7u) << 13;
    flags |= (static_cast<std::uint32_t>(std::clamp(stunTimer, 0, 0xFFFF))) << 16;
    state.flags = flags;
    state.flags2 = static_cast<std::uint32_t>(std::max(fadeInTimer, 0)) * 65536u;
    state.flags3 = static_cast<std::uint32_t>(std::max(riseCounter, 0));
    return state;
}

void SummonedBones::setEntityState(const EntityState& state)
{
    const std::uint32_t f = state.flags;
    auto bit = [f](int n) { return (f & (1u << n)) != 0; };
    const auto receivedVariant = static_cast<std::int32_t>((f >> 13) & 7u);
    const auto receivedStun = static_cast<std::int32_t>(f >> 16);
    const std::uint32_t receivedFade = state.flags2 >> 16;
    const std::uint32_t receivedRise = state.flags3;
    // Three bits can carry 0 to 7 but there are four variants. This and the range test below come
    // before the first assignment, so a refused state leaves the copy as it was.
    if (receivedVariant >= VARIANT_COUNT) {
        LOG(L_ERROR) << "SummonedBones::setEntityState"
                     << ": refused a state of variant " << receivedVariant;
        return;
    }
    if (receivedStun > STUN_STEPS || receivedFade > static_cast<std::uint32_t>(FADE_IN_STEPS)
        || (state.flags2 & 0xFFFFu) != 0 || receivedRise > static_cast<std::uint32_t>(RISE_STEPS)) {
        LOG(L_ERROR) << "SummonedBones::setEntityState"
                     << ": refused a stun of " << receivedStun << ", a fade-in of " << state.flags2
                     << " and a rise of " << receivedRise;
        return;
    }

    variant = receivedVariant;
    // The stat block is set up once, before Unit::setEntityState, so that what the state carries
    // is applied over it.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    if (builtVariant != variant && level != nullptr) {
        // The copy was made before its variant was known: the variant's weapon and sheets.
        makeWeapon();
        loadSprites();
    }
    Unit::setEntityState(state);
    onGround = bit(2);
    facingLeft = bit(3);
    materializing = bit(5);
    collidesWithEntities = bit(7);
    spikeImmune = bit(8);
    rising = bit(9);
    stunTimer = receivedStun;
    fadeInTimer = static_cast<std::int32_t>(receivedFade);
    riseCounter = static_cast<std::int32_t>(receivedRise);
    // A swing already running here is left alone; otherwise each state received during the attack
    // would start it over.
    if (const std::shared_ptr<Weapon> held = weapon.lock(); bit(0) && held && !held->attacking)
        startSwing();
    // The death goes through crumble so that the client shows the bits and plays the sound, once.
    if (bit(1) && !dead)
        crumble();
    if (bit(4) && !masterAlive() && level != nullptr) {
        const std::vector<std::shared_ptr<Entity>> found = level->getEntitiesOfType(EntityType::BOSS_NECROMANCER);
        // The state says only that a master lives, not which one. The copy therefore links itself
        // when the level has exactly one necromancer, and otherwise tries again with the next
        // state.
        if (found.size() == 1) {
            necromancer = found.front();
            if (hooks().adoptMinion != nullptr)
                hooks().adoptMinion(*found.front(), std::static_pointer_cast<SummonedBones>(shared_from_this()));
        }
    }
    if (bit(6))
        rattle();
}

// ---- Drawing ----

void SummonedBones::updateSprite()
{
    if (!standSprite)
        return;
    Sprite* sprite = standSprite.get();
    bool pose = false;
    if (dead) {
        // A skeleton killed in the air shows the hurt sheet until it lands.
        sprite = onGround ? deadSprite.get() : hurtSprite.get();
    } else if (const std::shared_ptr<Weapon> held = weapon.lock(); held && held->attacking) {
        if (variant != SWORD && castReleased) {
            sprite = standSprite.get();
        } else {
            sprite = attackSprite.get();
            // The weapon's keyframe picks the frame, and the sheet is paused below, so the picture
            // keeps in step with the swing even when a stun holds it.
            sprite->setFrame(std::max(0, held->getKeyframeSpriteFrame()));
            pose = true;
        }
    } else if (onGround) {
        sprite = std::fabs(vx) > 0.1f ? walkSprite.get() : standSprite.get();
    } else if (!materializing) {
        sprite = jumpSprite.get();
        // Keeps the jump sheet at its start on the way up, so it plays only during the fall.
        if (vy < 0.f)
            sprite->resetAnimation();
    }
    currentSprite = sprite;

    const float frameHeight = static_cast<float>(sprite->getFrameHeight());
    sf::Vector2f anchor(getCenterX(), y + height - frameHeight / 2.f);
    float clipY = 1.f;
    if (risingNow()) {
        // c runs from 0 to 1 over the rise. Halfway, a 32 pixel frame sits 16 pixels lower and
        // shows about half its height, plus one pixel row, so the skeleton seems to come out of
        // the ground.
        const float c = static_cast<float>(riseCounter) / static_cast<float>(RISE_STEPS);
        anchor.y += (1.f - c) * frameHeight;
        anchor.x += jitter(1.f);
        clipY = std::clamp(c + 1.f / 32.f, 0.f, 1.f);
    }

    float factor = 1.f;
    if (dead) {
        // A corpse fades in over its first ten steps, then fades out as removeTimer runs down:
        // half the time left means half the opacity.
        factor = std::min(static_cast<float>(deadSteps) * 0.1f, 1.f) * static_cast<float>(removeTimer)
            / static_cast<float>(REMOVE_STEPS);
    } else if (fadeInTimer > 0) {
        brightness = 1.f;
        factor = 1.f - static_cast<float>(fadeInTimer) / static_cast<float>(FADE_IN_STEPS);
    }
    sprite->setFlipped(facingLeft);
    sprite->setPaused(frozen || pose);
    sprite->setColor(255, 255, 255);
    // Clamped before the cast, since converting a float outside the range of the type is undefined
    // in C++.
    sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(factor * brightness * 255.f, 0.f, 255.f)));
    sprite->animate(sf::Vector2i(0, 0), sf::Vector2f(1.f, clipY));
    sprite->setPosition(anchor);

    if (rattled && rattleSprite) {
        // The glow takes 100 steps to reach its full alpha of 80, and its trembling grows along
        // with it. It copies the corpse's frame so that both pictures match.
        const float m = std::min(static_cast<float>(rattleCounter) * 0.01f, 1.f);
        rattleSprite->setFrame(deadSprite->getFrame());
        rattleSprite->setFlipped(facingLeft);
        rattleSprite->setColor(148, 90, 158);
        rattleSprite->setAlpha(static_cast<std::uint8_t>(m * 80.f));
        rattleSprite->setPosition(anchor.x + jitter(2.f) * m, anchor.y);
    }
    // Chosen here and not in draw, so the glow shakes once per update however often the picture is
    // drawn.
    if (empowered)
        glowOffset = sf::Vector2f(anchor.x + jitter(1.f), anchor.y + jitter(1.f));
}

void SummonedBones::draw(sf::RenderTarget& target)
{
    if (heldProjectile)
        heldProjectile->draw(target);
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (dead && rattled && rattleSprite)
        rattleSprite->draw(target);
    if (!dead && empowered) {
        // The glow is the same sprite drawn a second time, in red, added to the picture. Position,
        // colour and alpha are put back afterwards because other code, such as the silhouette,
        // uses that sprite too.
        const sf::Color before = currentSprite->getColor();
        const sf::Vector2f at = currentSprite->getPosition();
        currentSprite->setColor(150, 0, 0);
        currentSprite->setPosition(glowOffset);
        currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        currentSprite->setPosition(at);
        currentSprite->setColor(before.r, before.g, before.b);
        currentSprite->setAlpha(before.a);
    }
}

std::string SummonedBones::describeState() const
{
    static const char* const NAMES[] = { "sword", "lightning mage", "poison mage", "bone thrower" };
    std::ostringstream text;
    text << NAMES[variant] << ": ";
    if (dead)
        text << (rattled ? "rattling corpse" : "corpse");
    else if (risingNow())
        text << "rising " << riseCounter;
    else if (materializing)
        text << "materializing " << fadeInTimer;
    else if (swinging())
        text << (castReleased ? "released" : "swinging");
    else if (sees)
        text << "fighting, attack in " << attackCooldown;
    else
        text << "searching";
    text << ", crumbles in " << lifetime;
    return text.str();
}
