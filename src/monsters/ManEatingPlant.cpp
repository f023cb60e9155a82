/*
 * Runs a plant built from two linked entities of one class: a base that stands on the ground and a
 * head that lunges at units, swallows them and bites. Outside a client the base creates its head
 * on entering a level; both parts then hold weak links to base and head, and hurt() keeps their
 * hit points equal. The head carries the stem nodes, the victim link and the attack timers, so
 * methods called on the base look these up through its head. step() steers the head, holds it
 * within reach of the base and bites, while doCollision() starts a swallow. Copies are kept in
 * line by getEntityState() and setEntityState(), whose bit layouts must change together.
 */
#include "monsters/ManEatingPlant.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ManEatingPlantHooks.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* GULP_SOUND = "enemy/act2/man-eating_plant_gulp.wav";
constexpr const char* BITE_SOUND = "enemy/act1/worm_acid_hit.wav";
constexpr const char* DEATH_SOUND = "enemy/act2/man-eating_plant_death.wav";
constexpr const char* AGGRO_SOUND = "enemy/act2/man-eating_plant_aggro.wav";
constexpr const char* DEAGGRO_SOUND = "enemy/act2/man-eating_plant_deaggro.wav";
constexpr const char* SPIT_SOUND = "enemy/act1/worm_acid_spit.wav";

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.2831853f;
constexpr float RADIANS_TO_DEGREES = 57.295776f;

float length(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The vector scaled to length 1; one shorter than 1e-9 is left as it is.
sf::Vector2f unit(sf::Vector2f v)
{
    const float l = length(v);
    return l < 1e-9f ? v : v / l;
}

float dot(sf::Vector2f a, sf::Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

// The mouth's angle and the reach travel as fixed-point halves of one word: the reach unsigned 8.8 (fraction in
// 255ths), the angle in units of 57.295776 radians as sign and magnitude (3 integer bits, fraction in 255ths).
std::uint32_t packAngleAndReach(float angle, float reach)
{
    // The clamp keeps the whole part within eight bits. A reach of 100.5 packs as whole 100 and
    // fraction 127, that is 0x647F, and reads back as 100 + 127 / 255, about 100.498.
    const float r = std::clamp(reach, 0.f, 255.f);
    const std::uint32_t whole = static_cast<std::uint32_t>(r);
    const std::uint32_t packedReach
        = (whole << 8) | static_cast<std::uint32_t>((r - static_cast<float>(whole)) * 255.f);
    // An angle of 3 radians becomes 0.05236 here, so the integer is 0 and the fraction 13; it
    // reads back as 13 * 0.22468933, about 2.92. One step of the fraction is therefore about 0.225
    // radians, and rounding goes towards 0.
    const float a = angle * 0.017453294f;
    // The cap at 7.99 keeps the integer part at 7 or less, which is all that its three bits can
    // hold.
    const float magnitude = std::min(std::fabs(a), 7.99f);
    const int integer = static_cast<int>(magnitude);
    int packedAngle = ((integer & 7) << 8) | static_cast<int>((magnitude - static_cast<float>(integer)) * 255.f);
    if (a < 0.f)
        packedAngle = -packedAngle;
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(packedAngle)) << 16) | (packedReach & 0xffffu);
}

void unpackAngleAndReach(std::uint32_t word, float& angle, float& reach)
{
    const std::uint32_t packedReach = word & 0xffffu;
    reach = static_cast<float>(packedReach & 255u) / 255.f + static_cast<float>(packedReach >> 8);
    // Read back as the sign and magnitude it was packed as, so that a negative angle comes back as far from 0 as
    // it was sent.
    const int packed = static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 16));
    // A packed -13 travels as 0xFFF3. Its magnitude has to be taken before the split, since the
    // low byte of 0xFFF3 would read as a fraction of 243 instead of 13.
    const int magnitude = packed < 0 ? -packed : packed;
    const float a = static_cast<float>(magnitude & 255) * 0.22468933f
        + static_cast<float>((magnitude >> 8) & 7) * RADIANS_TO_DEGREES;
    angle = packed < 0 ? -a : a;
}

// Gives null for an entity of another type and also for a plant's base, so the swallow hook below
// works on heads alone.
ManEatingPlant* asPlantHead(Entity& entity)
{
    if (entity.type != EntityType::MANEATING_PLANT)
        return nullptr;
    auto* plant = dynamic_cast<ManEatingPlant*>(&entity);
    return plant != nullptr && plant->isHead ? plant : nullptr;
}

} // namespace

ManEatingPlant::ManEatingPlant(float x, float y, bool isHead)
    : Monster(x, y, EntityType::MANEATING_PLANT, SIZE, SIZE)
    , isHead(isHead)
{
    solid = false;
    removeWhenDead = false;
    experienceValue = 5;
    clientSimulated = true;
    dropsStuckProjectiles = true;
    isCreature = true;
    // The nodes start at zero and mean nothing until initializeStem() lays them out, which needs
    // both the head and the base link.
    if (isHead) {
        forceFactor = 0.5f;
        stem.assign(STEM_NODES, sf::Vector2f(0.f, 0.f));
    }
    initSprites();
}

ManEatingPlant::~ManEatingPlant() = default;

// Needs a plant already owned by a shared_ptr, so it can't be used from the constructor.
std::shared_ptr<ManEatingPlant> ManEatingPlant::self()
{
    return std::static_pointer_cast<ManEatingPlant>(shared_from_this());
}

// Reads the current set of hooks, replaces `swallow` and writes the set back, so that the other
// hooks keep their values.
void ManEatingPlant::installHooks()
{
    ManEatingPlantHooks hooks = ManEatingPlantHooks::get();
    hooks.swallow = [](Entity& entity, const std::shared_ptr<Unit>& victim) {
        ManEatingPlant* plant = asPlantHead(entity);
        // True is returned only if the victim was handed to attachToVictim(); a base, a dead head,
        // a head that already holds someone and a null victim all give false.
        if (plant == nullptr || !victim || plant->dead || plant->heldVictim())
            return false;
        plant->attachToVictim(victim);
        return true;
    };
    ManEatingPlantHooks::set(hooks);
}

// Sets the fighting values and fills the hit points up, so each call also heals the plant. Later
// blocks overwrite earlier ones, which makes their order matter.
void ManEatingPlant::initSprites()
{
    hp = maxHp = 15.f * hpMultiplier;
    biteDamage = static_cast<std::int32_t>(8.f * damageMultiplier);
    speed = 2.5f;
    fireResistance = -3;
    electricResistance = 1;
    turnLimit = 0.08f;
    acceleration = 0.04f;
    if (newGamePlus) {
        hp = maxHp = 50.f * hpMultiplier;
        biteDamage = static_cast<std::int32_t>(16.f * damageMultiplier);
        speed = 3.f;
        fireResistance = -1;
    }
    // The champion's values come last but leave bite and resistances alone: a champion in new game
    // plus keeps the bite of 16 * damageMultiplier and the fire resistance of -1 set just above.
    if (isChampion()) {
        hp = maxHp = 50.f * hpMultiplier;
        speed = 3.f;
        turnLimit = 0.12f;
        acceleration = 0.05f;
    }
}

bool ManEatingPlant::setChampion(int newChampionLevel)
{
    championLevel = newChampionLevel;
    setPalette("maneating-plant", newChampionLevel < 1 ? "default" : "champion");
    initSprites();
    // A base made a champion after it grew its head (rooms and the spawner do so) passes the rank on: the head
    // is the part that lunges and spits.
    if (!isHead) {
        const std::shared_ptr<ManEatingPlant> h = head.lock();
        // A head already of this rank is skipped, which spares it another refill in initSprites().
        // The head's own call stops at the isHead test, so the two parts can't call each other in
        // a loop.
        if (h && h.get() != this && h->championLevel != newChampionLevel)
            h->setChampion(newChampionLevel);
    }
    return true;
}

// Can be asked of either part: a base answers for its head, and gives null when it has none.
std::shared_ptr<Unit> ManEatingPlant::heldVictim() const
{
    // The lock is kept in `h` for the whole method, so that the head can't be destroyed while
    // `holder` points at it.
    const std::shared_ptr<ManEatingPlant> h = isHead ? nullptr : head.lock();
    const ManEatingPlant* holder = isHead ? this : h.get();
    if (holder == nullptr)
        return nullptr;
    std::shared_ptr<Unit> unit = holder->victim.lock();
    return unit;
}

std::shared_ptr<ManEatingPlant> ManEatingPlant::holderOf(const Unit& unit)
{
    const std::shared_ptr<Entity> holder = unit.swallowedBy.lock();
    if (!holder || holder->type != EntityType::MANEATING_PLANT)
        return nullptr;
    return std::dynamic_pointer_cast<ManEatingPlant>(holder);
}

void ManEatingPlant::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        // A head leaving its level lets go first; otherwise the victim would keep the changed
        // depth, the switched-off tile collision and, for a player, the grabbed mark.
        if (isHead && heldVictim())
            detachFromVictim();
        return;
    }
    // The sprites take a weak pointer to their owner, which shared_from_this() can't supply during
    // construction. They are therefore made here, and currentSprite can be null before this point.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    headIdleSprite = std::make_unique<Sprite>(
        "monster/maneating-plant/head-idle.png", 32, 32, -1, 5, 0.f, 0.f, true, false, owner);
    headReadySprite = std::make_unique<Sprite>(
        "monster/maneating-plant/head-ready.png", 32, 32, -1, 5, 0.f, 0.f, false, false, owner);
    headEatSprite = std::make_unique<Sprite>(
        "monster/maneating-plant/head-eat.png", 32, 32, -1, 5, 0.f, 0.f, false, false, owner);
    baseSprite
        = std::make_unique<Sprite>("monster/maneating-plant/base.png", 16, 16, -1, 5, 0.f, 2.f, true, false, owner);
    stemSprite
        = std::make_unique<Sprite>("monster/maneating-plant/stem.png", 8, 8, -1, 5, 0.f, 0.f, true, false, owner);
    for (Sprite* sheet :
        { headIdleSprite.get(), headReadySprite.get(), headEatSprite.get(), baseSprite.get(), stemSprite.get() })
        creature::fitSheet(*sheet, SHEET_FRAMES);
    for (Sprite* mouth : { headIdleSprite.get(), headReadySprite.get(), headEatSprite.get() })
        mouth->setOrigin(16.f, 19.f);
    stemSprite->setOrigin(3.f, 4.f);
    currentSprite = isHead ? headIdleSprite.get() : baseSprite.get();
    // A client's base makes no head of its own; resolveLinks() ties it to the one named in the
    // state it receives.
    if (isHead || isClientSide)
        return;

    // The base grows a new head every time it enters a level.
    if (const std::shared_ptr<ManEatingPlant> previous = head.lock(); previous && previous.get() != this) {
        // A base entering a second level would otherwise have two heads, so the old one is marked
        // for removal before the link moves on.
        previous->dead = true;
        previous->removeWhenDead = true;
    }
    auto newHead = std::make_shared<ManEatingPlant>(x, y - height, true);
    addCarried(newHead);
    newHead->fadesWhenDead = fadesWhenDead;
    std::shared_ptr<Entity> added = newHead;
    newLevel->addEntity(added);
    head = newHead;
    // Each part also links to itself: the base is its own `base` and the head its own `head`. Code
    // shared by both can then lock either link without asking which part it runs on, but a call
    // passed to the partner must first check that the partner isn't `this`.
    base = self();
    newHead->head = newHead;
    newHead->base = self();
    newHead->depth = depth + 2;
    forceFactor = 0.f;
    mass = 0.f;
    // Has to follow the links and the head's placing, because the nodes are laid out between the
    // two centres.
    newHead->initializeStem();
    if (championLevel > 0)
        newHead->setChampion(championLevel);
}

// Brings the values that differ between the parts into line with the new role. Before setLevel()
// there are no sprites to choose from, and setLevel() then picks by isHead itself.
void ManEatingPlant::becomePart(bool head)
{
    isHead = head;
    forceFactor = head ? 0.5f : 1.f;
    stem.assign(head ? STEM_NODES : 0, sf::Vector2f(0.f, 0.f));
    if (baseSprite != nullptr)
        currentSprite = head ? headIdleSprite.get() : baseSprite.get();
}

// A vector of length 1. As y grows downwards, an angle of -PI / 2 faces up and PI / 2 faces down.
sf::Vector2f ManEatingPlant::facing() const
{
    return sf::Vector2f(std::cos(angle), std::sin(angle));
}

// Silent on a client's copy and outside a level, so callers needn't test for either.
void ManEatingPlant::sound(const char* name)
{
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, name);
}

// The order matters: timers and steering set the velocity, the speed cap trims it, the part moves,
// the head is pulled back into reach, and only then are the stem and the victim placed, since both
// follow the head's final position.
void ManEatingPlant::step()
{
    const std::shared_ptr<ManEatingPlant> plantBase = base.lock();
    if (!plantBase) {
        // A head whose base is gone disappears.
        dead = true;
        removeWhenDead = true;
    }
    ++tick;
    if (!isHead) {
        // The base never keeps sideways speed from an earlier step; it can only fall, except in
        // creditsMode further down.
        vx = 0.f;
        vy += getGravity();
    }
    if (isHead && !dead) {
        if (gulpCooldown > 0)
            --gulpCooldown;
        stepHead();
    }
    if (isHead && dead) {
        if (heldVictim())
            detachFromVictim();
        vy += getGravity();
        if (!onGround) {
            angularVelocity *= 0.9f;
        } else {
            // The fallen head rolls until its mouth faces down.
            vx *= 0.5f;
            // The double fmod brings negative angles into 0 to TWO_PI: -7 gives -0.717, then
            // 5.566. Up to PI the mouth points down or level and the roll dies away. Above PI it
            // points up and keeps rolling: from -1 the angle grows by 0.1 a step, from -2 it
            // shrinks by 0.1.
            const float w = std::fmod(std::fmod(angle + TWO_PI, TWO_PI) + TWO_PI, TWO_PI);
            if (w <= PI)
                angularVelocity *= 0.4f;
            else
                angularVelocity = angle >= -PI / 2.f ? 0.1f : -0.1f;
        }
    }
    if (dead) {
        // Counts the steps since death, from which updateSprite() works out how far the body has
        // darkened.
        ++plantDeadTicks;
        collidesWithEntities = false;
        targetable = false;
        depth = isHead ? 2 : 1;
    }
    // Scales both components together, so the direction is kept: at speed 2.5 a velocity of (3, 4)
    // has length 5 and becomes (1.5, 2). This also limits how fast a base falls.
    const float v = length(sf::Vector2f(vx, vy));
    if (v > speed && v > 0.f) {
        vx *= speed / v;
        vy *= speed / v;
    }
    // Walks the base to the right with the head fixed 30 above its centre. The speed has to be set
    // here, after vx was zeroed above and before the position is advanced.
    if (creditsMode && !isHead) {
        if (const std::shared_ptr<ManEatingPlant> h = head.lock()) {
            h->brightness = brightness;
            h->x = getCenterX() - h->width / 2.f;
            h->y = getCenterY() - 30.f - h->height / 2.f;
        }
        vx = 1.5f;
        facingLeft = false;
    }
    x += vx;
    y += vy;
    angle += angularVelocity;

    if (isHead && plantBase && !plantBase->dead) {
        // Both parts show the brighter light of the two. In creditsMode this is left out, since
        // there the base hands its own brightness to the head.
        if (!plantBase->creditsMode) {
            const float light = std::max(brightness, plantBase->brightness);
            brightness = plantBase->brightness = light;
        }
        keepWithinReach(*plantBase);
    }
    if (isHead && !stemSettled)
        updateStem();
    if (isHead) {
        const std::shared_ptr<Unit> held = victim.lock();
        resizeForVictim(held != nullptr);
        if (held) {
            // At 0 the bite still waits for the eat animation to end. Once that is over, a timer
            // set to n runs down for n steps and the bite falls on the one after, so n = 3 would
            // bite every fourth step.
            if (biteTimer > 0) {
                --biteTimer;
            } else if (headEatSprite == nullptr || headEatSprite->isFinished()) {
                biteVictim(biteDamage);
                biteTimer = BITE_INTERVAL;
                sound(BITE_SOUND);
            }
            placeVictim();
            if (held->dead) {
                spitOutVictim();
            } else if (held->type == EntityType::PLAYER) {
                const auto* player = dynamic_cast<const Player*>(held.get());
                // A player who starts teleporting is simply let go, without the stun and the push
                // of spitOutVictim().
                if (player != nullptr && player->isSlowTeleporting)
                    detachFromVictim();
            }
        }
    }
    Monster::step();
    updateSprite();
}

// Puts a head that went too far back on the circle around the base and stops it. With a reach of
// 100, a head 120 to the right ends 100 to the right with no speed left.
void ManEatingPlant::keepWithinReach(const ManEatingPlant& plantBase)
{
    const sf::Vector2f from = plantBase.getCenter();
    const sf::Vector2f d = getCenter() - from;
    const float distance = length(d);
    if (distance <= reach)
        return;
    vx = vy = 0.f;
    const sf::Vector2f c = from + d / distance * reach;
    centerAt(c.x, c.y);
}

void ManEatingPlant::resizeForVictim(bool holding)
{
    const float size = holding ? HOLDING_SIZE : SIZE;
    if (width == size && height == size)
        return;
    // The box grows and shrinks about its centre.
    const sf::Vector2f c = getCenter();
    width = height = size;
    centerAt(c.x, c.y);
}

// Updates target and timers first, then takes one of two courses: the lunge, which returns early,
// or the drift back to a resting place above the base. A head that holds a victim always takes the
// second.
void ManEatingPlant::stepHead()
{
    const std::shared_ptr<ManEatingPlant> plantBase = base.lock();
    if (!plantBase || plantBase->dead)
        return;
    const sf::Vector2f f = facing();
    // Straight up is the aim when there is no target, which still counts while aggroTimer runs
    // down after one is lost.
    sf::Vector2f t(0.f, -1.f);
    const bool seen = target && canSeeTarget(target, SIGHT_TILES);
    if (target && lostSightTicks > LOST_SIGHT_STEPS) {
        clearTarget();
        lostSightTicks = 0;
    }
    requestRetarget(RETARGET_DISTANCE, true, { std::weak_ptr<Entity>(plantBase) });
    const bool holding = heldVictim() != nullptr;
    bool aggravated = false;
    if (target) {
        const sf::Vector2f toTarget = target->getCenter() - getCenter();
        t = length(toTarget) > 0.f ? toTarget / length(toTarget) : sf::Vector2f(0.f, 0.f);
        // Measured from the base and not from the head, because the base is the centre of
        // everything the head can get to.
        const float fromBase = length(target->getCenter() - plantBase->getCenter());
        if (target->dead || fromBase > reach || !seen)
            ++lostSightTicks;
        else
            lostSightTicks = 0;
        // Sight isn't part of this test: it feeds lostSightTicks, and so decides when the target
        // is dropped, while any target in reach that nobody has swallowed renews the timer.
        if (target->swallowedBy.expired() && fromBase <= reach) {
            if (aggroTimer != AGGRO_STEPS && !holding && headEatSprite != nullptr)
                headEatSprite->resetAnimation();
            aggroTimer = isChampion() ? CHAMPION_AGGRO_STEPS : AGGRO_STEPS;
            aggravated = true;
        }
    }
    // The timer runs down only in steps that didn't renew it. A short gap therefore leaves windUp
    // where it was, and only an aggroTimer that reaches 0 restores the full wind-up.
    if (!aggravated && aggroTimer > 0)
        --aggroTimer;
    if (aggroTimer > 0) {
        if (windUp > 0)
            --windUp;
    } else {
        windUp = WIND_UP_STEPS;
    }

    if (!holding && aggroTimer > 0 && windUp == 0) {
        turnTowards(t, 1.f);
        if (!(isChampion() && spitWindUp > 0)) {
            // The push goes along the mouth and not straight at the target, so the head flies a
            // curve as it turns. A champion about to spit brakes instead.
            accelerateTowards(f, 1.f);
        } else {
            vx *= 0.9f;
            vy *= 0.9f;
        }
        const sf::Vector2f v(vx, vy);
        const float s = length(v);
        if (s > 0.f) {
            const sf::Vector2f n = v / s;
            const float a = std::acos(std::clamp(dot(n, t), -1.f, 1.f));
            if (a <= PI / 2.f) {
                // The speed allowed falls with the angle between the movement and the target,
                // 0.63661975 being 2 / PI. At a speed of 2.5 the limit is 2.5 when heading
                // straight for it, 1.25 at 45 degrees and 0 at a right angle; beyond that the head
                // stops.
                const sf::Vector2f limited = n * std::min(s, (1.f - a * 0.63661975f) * speed);
                vx = limited.x;
                vy = limited.y;
            } else {
                vx = vy = 0.f;
            }
        }
        if (isChampion()) {
            // The cooldown runs only during a lunge with no spit being prepared. The step that
            // starts a wind-up also takes the first count off it, so a wind-up of 3 fires on the
            // third step, counting that one.
            if (spitWindUp == 0) {
                if (spitCooldown == 0) {
                    if (dot(f, t) > 0.f && target)
                        spitWindUp = SPIT_WIND_UP;
                } else {
                    --spitCooldown;
                }
            }
            if (spitWindUp > 0 && --spitWindUp == 0)
                spit();
        }
        return;
    }

    // Swallowing ends the aggression, so after letting go the head has to wind up in full before
    // it lunges again.
    if (holding) {
        aggroTimer = 0;
        windUp = WIND_UP_STEPS;
    }
    if (isChampion())
        spitWindUp = 0;
    // The mouth follows the stem's direction.
    if (!stem.empty())
        turnTowards(unit(getCenter() - stem.back()), 0.5f);
    sf::Vector2f rest(plantBase->getCenterX(), plantBase->getCenterY() - plantBase->height);
    if (!holding) {
        rest += wanderOffset;
        wanderOffset += 0.01f * wanderDirection;
        // Turns the wander direction by up to PI / 32 either way for a random value from 0 to 1.
        // The new vector is built whole from the old components before it is assigned, so both
        // lines rotate the same vector.
        const float turn = PI / 16.f * randomCanonical() - 0.09817477f;
        wanderDirection = sf::Vector2f(wanderDirection.x * std::cos(turn) - wanderDirection.y * std::sin(turn),
            wanderDirection.y * std::cos(turn) + wanderDirection.x * std::sin(turn));
        const float drift = length(wanderOffset);
        // Keeps the wandering within 10 of the resting place by scaling the offset back onto that
        // circle.
        if (drift > 10.f)
            wanderOffset *= 10.f / drift;
    }
    const sf::Vector2f e = rest - getCenter();
    accelerateTowards(e, 0.95f);
    const float el = length(e);
    // Within 12 of the resting place the speed is scaled by distance / 12, so it halves at 6. If
    // the remaining way is no longer than one step's movement, the head is put right on the spot,
    // which keeps it from swinging past.
    if (el < 12.f) {
        vx *= 0.083333336f * el;
        vy *= 0.083333336f * el;
        if (el <= length(sf::Vector2f(vx, vy)))
            centerAt(rest.x, rest.y);
    }
}

void ManEatingPlant::spit()
{
    // A client's copy leaves here, before the shot, the sound and the cooldown.
    if (level == nullptr || isClientSide)
        return;
    const sf::Vector2f f = facing();
    auto shot = std::make_shared<Projectile>(getCenterX(), getCenterY(), 5.f * f.x, 5.f * f.y, Projectile::WORM_SHOT,
        team, 3, static_cast<int>(DamageType::POISON), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = shot;
    level->addEntity(added);
    attachSourceProjectile(added);
    sound(SPIT_SOUND);
    std::shared_ptr<Entity> burst
        = makeParticleNetEvent(getCenter(), sf::Vector2f(1.f, 1.f), 1, 2 + randomInt() % 3, 0, false);
    level->addEntity(burst);
    spitCooldown = SPIT_COOLDOWN;
}

// Steers the spin and leaves the turning itself to step(), which adds angularVelocity to the
// angle. `u` is expected to have length 1; a zero vector counts as being at a right angle.
void ManEatingPlant::turnTowards(sf::Vector2f u, float factor)
{
    const sf::Vector2f f = facing();
    // Rounding can carry the product of two unit vectors just past 1, for which acos has no
    // result, hence the clamp.
    const float a = std::acos(std::clamp(dot(f, u), -1.f, 1.f));
    // Within turnLimit the angle is set outright and the spin stopped, which prevents a tremble
    // around the goal.
    if (a <= turnLimit) {
        angularVelocity = 0.f;
        angle = std::atan2(u.y, u.x);
        return;
    }
    // The sign of the cross product tells the shorter way round: facing right with the goal below
    // gives +1, and the angle grows.
    const float s = f.x * u.y - f.y * u.x > 0.f ? 1.f : -1.f;
    angularVelocity += s * 0.002f * factor;
    // In the last PI / 8 the spin is held to a share of turnLimit that shrinks with the angle
    // left, 2.546479 being 8 / PI. With a limit of 0.08 it is 0.08 at PI / 8 and 0.04 at PI / 16.
    if (a < 0.3926991f) {
        const float limit = a * turnLimit * 2.546479f;
        if (std::fabs(angularVelocity) > limit)
            angularVelocity = s * limit;
    }
}

// Only the direction of `e` counts. Damping sets the top speed: with 0.95 and an acceleration of
// 0.04 it settles at 0.76, as (0.76 + 0.04) * 0.95 is 0.76 again. With 1 nothing holds it back
// here, and the caps in stepHead() and step() do so.
void ManEatingPlant::accelerateTowards(sf::Vector2f e, float damping)
{
    const sf::Vector2f push = acceleration * unit(e);
    vx = (vx + push.x) * damping;
    vy = (vy + push.y) * damping;
    // Going down onto a one-way platform, it drops through.
    if (vy > 0.f && onGround && onPlatform)
        y += 2.f;
}

bool ManEatingPlant::canSwallow(const Unit& unit)
{
    // Of its own team the head takes only spriggans and spiders, and those only while it is ready
    // to strike.
    if (unit.team == team) {
        if (!(ready && (unit.type == EntityType::SPRIGGAN || unit.type == EntityType::SPIDER)))
            return false;
    }
    if (unit.type == EntityType::DOOR || unit.type == EntityType::BREAKABLE_WALL
        || unit.type == EntityType::FALLING_DOOR || unit.invulnerable)
        return false;
    if (gulpCooldown != 0 || (isChampion() && spitWindUp != 0))
        return false;
    const sf::Vector2f d = unit.getCenter() - getCenter();
    const float distance = length(d);
    // Stored whatever the answer will be. When doCollision() attaches the unit right after this
    // check, placeVictim() uses the distance as the start of the slide into the mouth.
    grabDistance = distance;
    const sf::Vector2f f = facing();
    // A unit at the very centre of the mouth is inside it, whatever the facing.
    const float a = distance > 0.f ? std::acos(std::clamp(dot(f, d / distance), -1.f, 1.f)) : 0.f;
    return a < SWALLOW_CONE && unit.swallowedBy.expired();
}

void ManEatingPlant::doCollision(const std::shared_ptr<Entity>& other)
{
    // The isUnit test must stand before the static cast below, which checks nothing itself.
    if (!isHead || dead || frozen || !other || other.get() == this || !other->isUnit || other->dead)
        return;
    const auto unit = std::static_pointer_cast<Unit>(other);
    if (!unit->targetable || heldVictim())
        return;
    if (!canSwallow(*unit))
        return;
    if (other->type == EntityType::PLAYER) {
        auto* player = dynamic_cast<Player*>(other.get());
        if (player == nullptr)
            return;
        if (isClientSide) {
            // The client tells the server which head its player ran into; the server swallows.
            reportPlayerContactWithPlant(*player, netId);
            return;
        }
        // On the server a player's contacts come from its own client.
        if (isServerSide)
            return;
        // Only a game that is neither client nor server gets this far, and it swallows its player
        // directly.
        if (player->debugFlying || player->isSlowTeleporting)
            return;
        attachToVictim(unit);
        return;
    }
    // Units other than players are left to the server; a client learns of them through
    // FLAG_HOLDING in resolveLinks().
    if (isClientSide)
        return;
    if (other->type == EntityType::PET_DOG) {
        // A dog in mid-bite slips past.
        for (const std::weak_ptr<Entity>& held : unit->heldWeapons) {
            const std::shared_ptr<Entity> weapon = held.lock();
            if (weapon && weapon->type == EntityType::WEAPON && static_cast<const Weapon&>(*weapon).isAttacking())
                return;
        }
    }
    attachToVictim(unit);
}

bool ManEatingPlant::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return isHead && other && other->type == EntityType::BOULDER;
}

// Works from either part, but the link, the saved values and the timer are kept on the head. What
// detachFromVictim() gives back must be saved before it is overwritten.
void ManEatingPlant::attachToVictim(const std::shared_ptr<Unit>& unit)
{
    if (!unit)
        return;
    const std::shared_ptr<ManEatingPlant> h = isHead ? self() : head.lock();
    if (!h)
        return;
    // A unit that is held already is logged and taken over all the same, just without the gulp.
    // The former holder's detachFromVictim() allows for this and leaves the new link alone.
    if (!unit->swallowedBy.expired()) {
        LOG(L_INFO) << "ManEatingPlant::attachToVictim - Warning: trying to attach to a Unit who is already a victim!";
    } else {
        sound(GULP_SOUND);
    }
    unit->swallowedBy = h;
    h->savedVictimDepth = unit->depth;
    // With the head at the base's depth + 2, the victim lands on the layer between the two parts.
    unit->depth = depth - 1;
    h->savedVictimTileCollision = unit->collidesWithTiles;
    // placeVictim() puts the victim wherever the mouth is, walls included, so its own tile
    // collision has to be off meanwhile.
    unit->collidesWithTiles = false;
    if (auto* player = dynamic_cast<Player*>(unit.get()))
        player->isGrabbed = true;
    h->victim = unit;
    h->biteTimer = FIRST_BITE_DELAY;
}

void ManEatingPlant::detachFromVictim()
{
    const std::shared_ptr<ManEatingPlant> h = isHead ? self() : head.lock();
    const std::shared_ptr<Unit> unit = h ? h->victim.lock() : nullptr;
    if (!unit) {
        LOG(L_INFO) << "ManEatingPlant::detachFromVictim - Warning: trying to detach from victim that isn't attached "
                       "to me!";
        return;
    }
    unit->collidesWithTiles = h->savedVictimTileCollision;
    unit->depth = h->savedVictimDepth;
    if (auto* player = dynamic_cast<Player*>(unit.get()))
        player->isGrabbed = false;
    // Another head may have taken the unit since; only the link to this head is cleared.
    if (unit->swallowedBy.lock() == h)
        unit->swallowedBy.reset();
    h->victim.reset();
}

// The cooldown stops canSwallow() from taking the unit straight back. The thrown speed lasts
// because, after the detach, placeVictim() no longer overwrites it with the head's.
void ManEatingPlant::spitOutVictim()
{
    const std::shared_ptr<Unit> unit = heldVictim();
    if (!unit)
        return;
    gulpCooldown = GULP_COOLDOWN;
    unit->inflictStatusEffect(STATUS_STUNNED, 60, 1.f, nullptr);
    const sf::Vector2f f = facing();
    unit->vx = 4.f * f.x;
    unit->vy = 4.f * f.y;
    detachFromVictim();
}

void ManEatingPlant::biteVictim(int damage)
{
    const std::shared_ptr<Unit> unit = heldVictim();
    if (!unit)
        return;
    // Marks the bite for the next getEntityState(), which sends the mark and clears it.
    if (!isClientSide)
        biteFlag = true;
    DamageInfo bite(damage, static_cast<int>(DamageType::POISON), false, shared_from_this(), nullptr);
    unit->hurt(bite);
    // A victim still poisoned from an earlier bite gets no second dose, and a dead one gets none
    // at all.
    if (!unit->dead && !unit->hasStatusEffect(STATUS_POISONED))
        unit->inflictStatusEffect(STATUS_POISONED, 60, 0.05f, shared_from_this());
}

void ManEatingPlant::placeVictim()
{
    const std::shared_ptr<Unit> unit = victim.lock();
    if (!unit)
        return;
    // While the eat animation plays, the victim slides from grabDistance to the centre of the
    // mouth. With a distance of 20 and 4 frames it stands 15, 10, 5 and then 0 away; once the
    // animation is finished it stays at 0.
    float s = 0.f;
    if (headEatSprite != nullptr && !headEatSprite->isFinished()) {
        const int frames = std::max(1, headEatSprite->getFrameCount());
        const float p = static_cast<float>(headEatSprite->getFrame() + 1) / static_cast<float>(frames);
        s = (1.f - p) * grabDistance;
    }
    const sf::Vector2f f = facing();
    unit->centerAt(getCenterX() + f.x * s, getCenterY() + f.y * s);
    unit->vx = vx;
    unit->vy = vy;
}

int ManEatingPlant::hurt(DamageInfo& info)
{
    if (dead)
        return 0;
    // Works on a copy, so the head's reduction doesn't reach the caller's DamageInfo. The head
    // takes a fifth in whole numbers and at least 1: 12 becomes 2, and 3 becomes 1.
    DamageInfo copy = info;
    if (isHead)
        copy.damage = std::max(copy.damage / 5, 1);
    const int result = Monster::hurt(copy);
    if (result == 1) {
        if (level != nullptr && !isClientSide) {
            creature::addBurst(*this, 0, 4);
            if (dead)
                sound(DEATH_SOUND);
        }
        hurtToggle = !hurtToggle;
    }
    // One pool of hit points: the other part takes this one's.
    const std::shared_ptr<ManEatingPlant> other = isHead ? base.lock() : head.lock();
    // Copied after each hit whatever its result, `dead` included, so killing either part kills the
    // plant.
    if (other && other.get() != this) {
        other->hp = hp;
        other->dead = dead;
    }
    if (dead && heldVictim())
        detachFromVictim();
    return result;
}

// Only the head gives way to a push, scaled by its forceFactor; the base stays where it is rooted.
void ManEatingPlant::applyForce(float ax, float ay)
{
    if (!isHead)
        return;
    vx += forceFactor * ax;
    vy += forceFactor * ay;
}

void ManEatingPlant::applyPhysics()
{
    updateSprite();
    // step() placed the victim before Monster::step() ran, so it is placed again at the position
    // the head has now.
    if (isHead && victim.lock())
        placeVictim();
}

// Spaces the nodes evenly from the base towards the head. As i stops at STEM_NODES - 1, the last
// one ends a share short of the head's centre. Each is then shifted sideways by up to 3, so that
// the stem doesn't start out as a straight line.
void ManEatingPlant::initializeStem()
{
    const std::shared_ptr<ManEatingPlant> h = head.lock();
    const std::shared_ptr<ManEatingPlant> b = base.lock();
    if (!h || !b) {
        LOG(L_DEBUG) << "ManEatingPlant::initializeStem"
                     << ": could not find head || base, aborting!";
        return;
    }
    const sf::Vector2f from = b->getCenter();
    const sf::Vector2f d = h->getCenter() - from;
    h->stem.resize(STEM_NODES);
    for (int i = 0; i < STEM_NODES; ++i) {
        h->stem[i] = from + d * (static_cast<float>(i) / static_cast<float>(STEM_NODES));
        h->stem[i].x += -3.f + 6.f * randomCanonical();
    }
}

// Moves the stem in two stages: nodes that crowd each other are pushed apart, then every link that
// has grown too long is shortened. Without the second stage the chain would drift away from its
// ends.
void ManEatingPlant::updateStem()
{
    const std::shared_ptr<ManEatingPlant> h = head.lock();
    const std::shared_ptr<ManEatingPlant> b = base.lock();
    if (!h || !b || stem.size() != static_cast<std::size_t>(STEM_NODES))
        return;
    float k = 1.f;
    if (dead) {
        // After death the push fades by 0.003 a call. Counted from 0, call 333 still leaves 0.001,
        // and the next but one falls below 0 and freezes the stem for good.
        k = 1.f - static_cast<float>(stemSettleTicks) * 0.003f;
        ++stemSettleTicks;
        if (k < 0.f) {
            stemSettled = true;
            return;
        }
    }
    const sf::Vector2f from = b->getCenter();
    const sf::Vector2f to = h->getCenter();
    for (int i = 0; i < STEM_NODES; ++i) {
        sf::Vector2f g(0.f, 0.f);
        if (i == 0 && length(stem[0] - from) < 3.f)
            g += stem[0] - from;
        if (i == STEM_NODES - 1 && length(stem[i] - to) < 3.f)
            g += stem[i] - to;
        if (i != 0 && i != STEM_NODES - 1) {
            for (int j = 0; j < STEM_NODES; ++j) {
                if (j != i && length(stem[i] - stem[j]) < STEM_LINK)
                    g += stem[i] - stem[j];
            }
        }
        const float gl = length(g);
        // A node with no neighbour close enough is pushed to the left. Since at least STEM_LINK /
        // 30 is applied at full strength, each node keeps moving and the stem never stands quite
        // still while the plant lives.
        const sf::Vector2f u = gl > 0.f ? g / gl : sf::Vector2f(-1.f, 0.f);
        stem[i] += u * std::max(gl, STEM_LINK) / 30.f * k;
    }
    const auto pull = [](sf::Vector2f& node, sf::Vector2f anchor) {
        const sf::Vector2f d = node - anchor;
        const float l = length(d);
        if (l > STEM_LINK)
            node = anchor + d / l * STEM_LINK;
    };
    // The first pass works from the base upwards, the second from the head down. The head's pass
    // comes last, so its end of the chain is sure to hold, and any stretch that remains lies
    // between the base and the first node.
    for (int i = 0; i < STEM_NODES; ++i)
        pull(stem[i], i == 0 ? from : stem[i - 1]);
    for (int i = STEM_NODES - 1; i >= 0; --i)
        pull(stem[i], i == STEM_NODES - 1 ? to : stem[i + 1]);
}

// A lighter relative of step(): it moves by the velocity it has, without steering, gravity or
// biting, and only a player victim is carried along and released here.
void ManEatingPlant::interpolate()
{
    ++tick;
    if (isHead && !stemSettled)
        updateStem();
    if (dead) {
        ++plantDeadTicks;
        collidesWithEntities = false;
    }
    // The drawn angle eases along the shorter arc.
    if (std::fabs(angle - displayAngle) > PI)
        displayAngle += angle > displayAngle ? TWO_PI : -TWO_PI;
    displayAngle += (angle - displayAngle) * 0.1f;
    x += vx;
    y += vy;
    if (isHead) {
        if (const std::shared_ptr<ManEatingPlant> plantBase = base.lock())
            keepWithinReach(*plantBase);
        const std::shared_ptr<Unit> held = victim.lock();
        if (held && held->type == EntityType::PLAYER) {
            if (biteTimer > 0)
                --biteTimer;
            placeVictim();
            if (held->dead)
                spitOutVictim();
        }
        Monster::step();
    }
    updateSprite();
}

// Packs this part for sending: single-bit flags in the low half of the word, windUp in bits 16 to
// 23 and aggroTimer in bits 24 to 31. Calling it has a side effect, as it uses up biteFlag.
EntityState& ManEatingPlant::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    const std::shared_ptr<Unit> held = isHead ? victim.lock() : nullptr;
    std::uint32_t flags = 0;
    if (isHead)
        flags |= FLAG_HEAD;
    if (held)
        flags |= FLAG_HOLDING;
    if (dead)
        flags |= FLAG_DEAD;
    if (onGround)
        flags |= FLAG_ON_GROUND;
    if (hurtToggle)
        flags |= FLAG_HURT;
    if (biteFlag)
        flags |= FLAG_BITE;
    if (collidesWithTiles)
        flags |= FLAG_TILE_COLLISION;
    if (ready)
        flags |= FLAG_READY;
    if (spitWindUp > 0)
        flags |= FLAG_SPITTING;
    if (gulpCooldown > 0)
        flags |= FLAG_GULP_COOLDOWN;
    flags |= static_cast<std::uint32_t>(std::clamp(windUp, 0, 255)) << 16;
    flags |= (static_cast<std::uint32_t>(aggroTimer) & 255u) << 24;
    // Cleared once packed, so that one bite is sent in one state and not repeated in the next.
    biteFlag = false;
    state.flags = flags;
    const std::shared_ptr<ManEatingPlant> other = isHead ? base.lock() : head.lock();
    // Without a partner -1 is sent, which findPlant() in resolveLinks() turns down. The victim's 0
    // needs no such mark, because FLAG_HOLDING says whether it counts.
    state.flags2 = static_cast<std::uint32_t>(other ? other->netId : -1);
    state.flags3 = held ? static_cast<std::uint32_t>(held->netId) : 0u;
    state.flags5 = packAngleAndReach(angle, reach);
    return state;
}

// Turns the received ids into links. A partner may not exist here yet when the first state
// arrives, so the search is repeated with each state for as long as the link is empty.
void ManEatingPlant::resolveLinks(const EntityState& state)
{
    if (level == nullptr)
        return;
    const auto findPlant = [this](std::int32_t id, const char* missing) -> std::shared_ptr<ManEatingPlant> {
        if (id < 0)
            return nullptr;
        const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
        if (!found) {
            LOG(L_DEBUG) << "ManEatingPlant::setEntityState" << missing;
            return nullptr;
        }
        // Only a plant of the other kind of part is taken as the partner.
        auto plant = std::dynamic_pointer_cast<ManEatingPlant>(found);
        if (!plant || plant->isHead == isHead) {
            LOG(L_DEBUG) << "ManEatingPlant::setEntityState"
                         << ": netEntIt->second is null!?";
            return nullptr;
        }
        return plant;
    };
    const auto other = static_cast<std::int32_t>(state.flags2);
    if (isHead) {
        head = self();
        if (base.expired()) {
            if (const std::shared_ptr<ManEatingPlant> found = findPlant(other, ": could not find base netId!")) {
                LOG(L_DEBUG) << "ManEatingPlant::setEntityState"
                             << ": Found base netId.";
                base = found;
                stem.assign(STEM_NODES, sf::Vector2f(0.f, 0.f));
                LOG(L_DEBUG) << "ManEatingPlant::setEntityState"
                             << ": initializing stem!";
                // Reads both links, so it can only run once `head` and `base` are set above.
                initializeStem();
            }
        }
    } else {
        base = self();
        if (head.expired()) {
            if (const std::shared_ptr<ManEatingPlant> found = findPlant(other, ": could not find head netId!")) {
                head = found;
                found->depth = depth + 2;
            }
        }
    }
    if (!isHead)
        return;
    if ((state.flags & FLAG_HOLDING) != 0) {
        const auto id = static_cast<std::int32_t>(state.flags3);
        const std::shared_ptr<Entity> found = level->getEntityByNetId(id);
        if (!found) {
            LOG(L_DEBUG) << "ManEatingPlant::setEntityState"
                         << ": could not find victim netId!";
        } else if (!found->isUnit) {
            LOG(L_DEBUG) << "ManEatingPlant::setEntityState"
                         << ": netEntIt->second is null!?";
        } else if (victim.lock() != found) {
            if (victim.lock())
                detachFromVictim();
            attachToVictim(std::static_pointer_cast<Unit>(found));
        }
    } else if (victim.lock()) {
        detachFromVictim();
    }
}

void ManEatingPlant::setEntityState(const EntityState& state)
{
    const bool stateIsHead = (state.flags & FLAG_HEAD) != 0;
    if (stateIsHead != isHead) {
        if (!awaitingFirstState) {
            // A part never turns into the other: such a state would tie the wrong parts together.
            LOG(L_ERROR) << "ManEatingPlant::setEntityState"
                         << ": refused a " << (stateIsHead ? "head" : "base") << " state for a "
                         << (isHead ? "head" : "base");
            return;
        }
        // A fresh copy is whichever part its first state says.
        becomePart(stateIsHead);
    }
    // Runs before Monster::setEntityState(), so that whatever the received state sets there isn't
    // overwritten by the starting values.
    if (awaitingFirstState)
        initSprites();
    // Death is only ever taken on: a later state without the flag doesn't bring the plant back.
    if ((state.flags & FLAG_DEAD) != 0) {
        dead = true;
        targetable = false;
    }
    onGround = (state.flags & FLAG_ON_GROUND) != 0;
    hurtToggle = (state.flags & FLAG_HURT) != 0;
    collidesWithTiles = (state.flags & FLAG_TILE_COLLISION) != 0;
    ready = (state.flags & FLAG_READY) != 0;
    // Only whether these two counters are running is sent. The code that reads them here compares
    // them with 0, so any positive number will do.
    spitWindUp = (state.flags & FLAG_SPITTING) != 0 ? 5 : 0;
    gulpCooldown = (state.flags & FLAG_GULP_COOLDOWN) != 0 ? 5 : 0;
    // A bite that can't be dealt yet, for instance because the victim hasn't been found, stays
    // marked for a later state.
    biteFlag = biteFlag || (state.flags & FLAG_BITE) != 0;
    windUp = static_cast<std::int32_t>((state.flags >> 16) & 255u);
    aggroTimer = static_cast<std::int32_t>((state.flags >> 24) & 255u);
    // Has to come before the bite below, which needs the victim named in this same state.
    resolveLinks(state);
    if (biteFlag && isHead) {
        const std::shared_ptr<Unit> held = victim.lock();
        if (held && held->type == EntityType::PLAYER && held->locallyControlled) {
            // The client bites its own player; the server leaves that player's hurt to its client.
            biteVictim(biteDamage);
            biteTimer = BITE_INTERVAL;
            biteFlag = false;
        }
    }
    unpackAngleAndReach(state.flags5, angle, reach);
    Monster::setEntityState(state);
    if (awaitingFirstState) {
        // The first state sets the drawn angle directly; easing would show a new head swinging
        // round from its starting angle.
        displayAngle = angle;
        awaitingFirstState = false;
    }
}

void ManEatingPlant::updateSprite()
{
    if (currentSprite == nullptr)
        return;
    sf::Vector2f shake(0.f, 0.f);
    if (isHead) {
        if (!isClientSide) {
            const bool wasReady = ready;
            // Worked out here except on a client, which receives it as FLAG_READY. Comparing it
            // with the old value plays each sound once per change, and a head that stops being
            // ready because it has swallowed someone stays quiet.
            ready = aggroTimer > 0 && windUp == 0 && !dead && gulpCooldown == 0;
            if (ready && !wasReady)
                sound(AGGRO_SOUND);
            else if (!ready && wasReady && !victim.lock())
                sound(DEAGGRO_SOUND);
        }
        // Tested first, so a champion preparing to spit shows the eat sheet with a random shake of
        // up to 1 each way, whatever else applies.
        if (!dead && isChampion() && spitWindUp > 0) {
            currentSprite = headEatSprite.get();
            shake = sf::Vector2f(2.f * randomCanonical() - 1.f, 2.f * randomCanonical() - 1.f);
        } else if (victim.lock()) {
            currentSprite = headEatSprite.get();
        } else if (ready) {
            currentSprite = headReadySprite.get();
        } else {
            currentSprite = headIdleSprite.get();
        }
        // An angle of PI / 2 gives no rotation, so the unturned picture has its mouth facing down.
        // A client draws the eased angle.
        currentSprite->setRotation(((isClientSide ? displayAngle : angle) - PI / 2.f) * RADIANS_TO_DEGREES);
    }
    const float light = std::clamp(brightness, 0.f, 1.f);
    creature::placeSprite(*currentSprite, *this, light);
    currentSprite->setPosition(currentSprite->getPosition() + shake);
    std::uint8_t shade = 255;
    // A dead plant darkens evenly over 160 steps: the shade is 180 after 80 of them and stays at
    // 105 from 160 on.
    if (dead)
        shade = static_cast<std::uint8_t>(
            255 - static_cast<int>(std::min(static_cast<float>(plantDeadTicks) * 0.00625f, 1.f) * 150.f));
    const auto alpha = static_cast<std::uint8_t>(light * 255.f);
    for (Sprite* sprite : { currentSprite, stemSprite.get() }) {
        if (sprite == nullptr)
            continue;
        sprite->setColor(shade, shade, shade);
        sprite->setAlpha(alpha);
    }
}

// Draws one piece per node, from 3 towards the previous node to 3 towards the next, with the
// part's centre standing in at either end. On a straight run the piece is 6 long and keeps its
// scale of 1; at a right-angled bend it is 4.24 long and shrinks to 0.71, which closes the curve.
void ManEatingPlant::drawStem(sf::RenderTarget& target)
{
    const std::shared_ptr<ManEatingPlant> h = head.lock();
    const std::shared_ptr<ManEatingPlant> b = base.lock();
    if (!h || !b || stemSprite == nullptr || h->stem.size() != static_cast<std::size_t>(STEM_NODES))
        return;
    const std::vector<sf::Vector2f>& nodes = h->stem;
    for (int i = 0; i < STEM_NODES; ++i) {
        const sf::Vector2f prev = i == 0 ? b->getCenter() : nodes[i - 1];
        const sf::Vector2f next = i == STEM_NODES - 1 ? h->getCenter() : nodes[i + 1];
        const sf::Vector2f a = nodes[i] + 3.f * unit(prev - nodes[i]);
        const sf::Vector2f c = nodes[i] + 3.f * unit(next - nodes[i]);
        const sf::Vector2f d = c - a;
        stemSprite->setPosition((a + c) * 0.5f);
        stemSprite->setRotation(std::atan2(d.y, d.x) * RADIANS_TO_DEGREES + 90.f);
        stemSprite->setScale(stemSprite->isFlipped() ? -1.f : 1.f, length(d) / 6.f);
        stemSprite->draw(target);
    }
}

void ManEatingPlant::draw(sf::RenderTarget& target)
{
    const std::shared_ptr<ManEatingPlant> b = base.lock();
    // Normally the base draws the stem. The head does so as well once the base's brightness is
    // down to FADE_OUT_BRIGHTNESS. Either way the stem comes before the part's own sprite, which
    // then covers its end.
    if (!head.expired() && (!isHead || (b && b->brightness <= FADE_OUT_BRIGHTNESS)))
        drawStem(target);
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (isChampion())
        creature::drawChampionGlow(*currentSprite, target, sf::Color(255, 0, 155), 20.f, tick, brightness);
}

void ManEatingPlant::drawSilhouette(sf::RenderTarget& target)
{
    const std::shared_ptr<ManEatingPlant> b = base.lock();
    if (stemSprite != nullptr && !head.expired() && (!isHead || (b && b->brightness <= FADE_OUT_BRIGHTNESS))) {
        // drawStem() uses the same sprite for the normal picture, so its colour and alpha are put
        // back afterwards. The red is stronger the darker the plant is: a brightness of 0.25 gives
        // an alpha of 192.
        const sf::Color kept = stemSprite->getColor();
        stemSprite->setColor(255, 0, 0);
        stemSprite->setAlpha(static_cast<std::uint8_t>(255 - static_cast<int>(std::clamp(brightness, 0.f, 1.f) * 255)));
        drawStem(target);
        stemSprite->setColor(kept.r, kept.g, kept.b);
        stemSprite->setAlpha(kept.a);
    }
    drawSpriteSilhouette(currentSprite, target);
}

void ManEatingPlant::drawEditorInfo(sf::RenderTarget& target)
{
    sf::CircleShape circle(reach, 30);
    // An origin equal to the radius puts the middle of the circle, and not its corner, on the
    // plant's centre.
    circle.setOrigin(reach, reach);
    circle.setPosition(getCenter());
    circle.setFillColor(sf::Color::Transparent);
    circle.setOutlineColor(sf::Color::Green);
    circle.setOutlineThickness(1.f);
    target.draw(circle);
}

void ManEatingPlant::drawHealthBar(sf::RenderTarget& target)
{
    // The parts share their hit points, so one bar over the head is enough.
    if (isHead)
        Entity::drawHealthBar(target);
}

std::string ManEatingPlant::describeState() const
{
    std::ostringstream out;
    if (!isHead) {
        // The base stands for the whole plant: what its head does follows.
        out << "base";
        // The check against `this` keeps a base that is linked to itself from calling this method
        // without end.
        if (const std::shared_ptr<ManEatingPlant> h = head.lock(); h && h.get() != this)
            out << ", " << h->describeState();
        return out.str();
    }
    const std::shared_ptr<Unit> held = victim.lock();
    out << "head";
    // The first state that fits is named, so a dead head is never reported as holding or lunging.
    if (dead)
        out << " dead";
    else if (held)
        out << " holding " << Entity::getEntityStringIdentifier(held->type) << " bite in " << biteTimer;
    else if (ready)
        out << " lunging";
    else if (aggroTimer > 0)
        out << " aggro " << aggroTimer << " windUp " << windUp;
    else
        out << " resting";
    out << " at " << getCenterX() << "," << getCenterY() << " angle " << angle;
    if (gulpCooldown > 0)
        out << " gulpCooldown " << gulpCooldown;
    return out.str();
}
