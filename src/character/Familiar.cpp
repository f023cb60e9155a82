/*
 * Moves a companion that holds its player by weak pointer and, by kind, shoots, heals, rams
 * monsters or lifts the player. step runs the shared timers, finds the player and hands over to
 * the routine of the kind. onOwnerDamaged feeds damagePool, which the healer turns into healing
 * and the melee kind spends as hits in doCollision. setKind builds the sprite, on entering a level
 * and when another kind arrives from the network. getEntityState packs the state, setEntityState
 * unpacks it, and interpolate glides toward the received position without running the kind's
 * routine.
 */
#include "character/Familiar.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr std::uint8_t NO_PLAYER_SOUND = 4;
constexpr int FLASH_STEPS = 20;
constexpr int SHEET_FRAMES = 6; // the frame count of the game's sheets, for runs without the images
constexpr float SHOOTER_RANGE = 32.f;
constexpr int SHOOTER_RETRY = 30;
constexpr int SHOOTER_COOLDOWN = 330;
constexpr int SHOOTER_HASTE = 60; // steps a damage event takes off the shooter's cooldown
constexpr float SHOT_SPEED = 2.f;
constexpr float SHOT_SPREAD = 0.3f;
constexpr int HEAL_DELAY = 60;
constexpr int HEAL_PARTICLE_KIND = 17;
constexpr int HEAL_PARTICLES = 10;
constexpr float MELEE_ORBIT = 14.f;
constexpr float MELEE_REACH = 32.f; // a monster this close (|dx| + |dy|) to the familiar is dashed at
constexpr float MELEE_MAX_SPEED = 3.f;
constexpr int MELEE_HIT_COOLDOWN = 20;
constexpr int MELEE_DAMAGE = 2;
constexpr float LIFT_HANG = 11.f; // the lifted player's top lies this far below the familiar's top
constexpr float LIFT_RISE = 0.2f;
constexpr int LIFT_RELEASE_AFTER_TELEPORT = 120;
constexpr std::int32_t MONSTER_TEAM = 1;

struct KindLook {
    const char* sheet;
    int ticksPerFrame;
    bool collides;
};

// By kind: the sheet, its animation speed and whether the kind takes part in entity contacts.
constexpr KindLook KIND_LOOKS[Familiar::KIND_COUNT] = {
    { "familiar/demon_familiar_1.png", 5, false },
    { "familiar/demon_familiar_3.png", 5, false },
    { "familiar/demon_familiar_2.png", 4, true },
    { "familiar/demon_familiar_4.png", 5, false },
};

bool isKnownKind(std::int32_t kind)
{
    return kind >= 0 && kind < Familiar::KIND_COUNT;
}

int countDown(int value)
{
    return value > 0 ? value - 1 : value;
}

// Adds in 64 bits because a signed 32-bit overflow is undefined; 2147483647 + 1 comes back as
// 2147483647.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

Familiar::Familiar(std::int32_t familiarKind, const std::shared_ptr<Player>& owner)
    : Entity(0.f, EntityType::FAMILIAR, 0.f, SIZE, SIZE)
    , kind(familiarKind)
    , player(owner)
    , hadPlayer(owner != nullptr)
{
    if (owner) {
        x = owner->getCenterX();
        y = owner->y;
    }
    networked = true;
    collidesWithTiles = false;
    invulnerable = true;
    team = 0;
    depth = 6;
    alwaysLit = true;
}

Familiar::~Familiar() = default;

// The sprite is built here rather than in the constructor, because setKind uses weak_from_this,
// which stays empty until a shared_ptr owns the object.
void Familiar::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr)
        setKind(kind);
}

void Familiar::setKind(std::int32_t newKind)
{
    sprite.reset();
    kind = newKind;
    // An unknown kind borrows the shooter's look but keeps its own number, so step runs no
    // behaviour for it.
    const KindLook& look = isKnownKind(kind) ? KIND_LOOKS[kind] : KIND_LOOKS[SHOOTER];
    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    sprite = std::make_unique<Sprite>(look.sheet, 16, 16, -1, look.ticksPerFrame, -1.f, 0.f, true, false, owner);
    creature::fitSheet(*sprite, SHEET_FRAMES);
    if (isKnownKind(kind))
        collidesWithEntities = look.collides;
}

// Covers the fraction f of the remaining distance, so the motion slows as it nears p: from 30 away
// with f = 1/3 it moves 10, then 6.67. An f between 0 and 1 does not overshoot.
void Familiar::moveToward(sf::Vector2f p, float f)
{
    x += (p.x - x) * f;
    y += (p.y - y) * f;
}

void Familiar::step()
{
    attackCooldown = countDown(attackCooldown);
    ++age;
    flashTimer = countDown(flashTimer);

    const std::shared_ptr<Player> owner = player.lock();
    if (!owner) {
        // A weak pointer that fails to lock looks the same for a player that left and one that was
        // never given; hadPlayer tells them apart, so a familiar still waiting for its owner is
        // kept.
        if (hadPlayer) {
            // Its player has left the game: the familiar goes with it.
            dead = true;
            return;
        }
        LOG(L_ERROR) << "Familiar::step"
                     << ": null player!";
        return;
    }
    switch (kind) {
    case SHOOTER:
        stepShooter(*owner);
        break;
    case HEALER:
        stepHealer(*owner);
        break;
    case MELEE:
        stepMelee(*owner);
        break;
    case LIFTER:
        stepLifter(*owner);
        break;
    default:
        break;
    }
    if (sprite)
        sprite->animate();
}

void Familiar::stepShooter(Player& owner)
{
    facingLeft = owner.facingLeft;
    moveToward(sf::Vector2f(owner.x + (owner.facingLeft ? 1.f : -2.f),
                   owner.y - 16.f + std::cos(static_cast<float>(age) * 0.014084507f)),
        1.f / 3.f);
    if (attackCooldown != 0 || level == nullptr)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    const std::shared_ptr<Entity> target = level->getTargetsInCone(self, 0.f, 0.f, 0, SHOOTER_RANGE, nullptr, 0);
    if (!target || target->brightness <= 0.01f || target->team != MONSTER_TEAM) {
        attackCooldown = SHOOTER_RETRY;
        return;
    }
    // The cooldown stays at 0 here, so the search repeats each step and the volley can go out on
    // the first step after stealth ends.
    if (owner.hasStatusEffect(STATUS_STEALTH))
        return;
    const float angle = std::atan2(target->y - y, target->x - x);
    const std::shared_ptr<Player> credited = std::static_pointer_cast<Player>(owner.shared_from_this());
    // Three shots fan out at -0.3, 0 and +0.3 radians around the target, each with its own damage
    // roll. At experience level 10 and r = 0.5 the damage is (2 + 1) * 0.5 + 1 = 2.5, cut to 2.
    for (int i = -1; i <= 1; ++i) {
        const float a = angle + SHOT_SPREAD * static_cast<float>(i);
        const float r = randomFloat();
        const int damage = static_cast<int>((static_cast<float>(owner.experienceLevel) * 0.2f + 1.f) * r + 1.f);
        std::shared_ptr<Entity> shot = std::make_shared<Projectile>(x, y, SHOT_SPEED * std::cos(a),
            SHOT_SPEED * std::sin(a), Projectile::ENERGY_TWO, owner.team, damage,
            static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, credited, nullptr);
        level->addEntity(shot);
    }
    flashTimer = FLASH_STEPS;
    attackCooldown = SHOOTER_COOLDOWN;
}

// swing runs between -5 and 5 one unit a step, so changing sides takes 10 steps. At 5, facing
// right, the spot is 13 left of owner.x; at -5, facing left, it is 12 to the right, so the
// familiar rests behind the player. The second sine is 0 at both ends and 1 at swing 0, which
// lifts the path by 15 in an arc over the player.
void Familiar::stepHealer(Player& owner)
{
    facingLeft = owner.facingLeft;
    const int end = owner.facingLeft ? -5 : 5;
    if (swing < end)
        ++swing;
    else if (swing > end)
        --swing;
    const float s = static_cast<float>(swing);
    const float a = static_cast<float>(age);
    moveToward(sf::Vector2f(owner.x + s * (owner.facingLeft ? -2.4f : -2.6f),
                   owner.y + std::sin(a * 0.01f) * 4.f - 8.f - std::sin((s + 5.f) * 0.31415927f) * 15.f),
        1.f / 9.f);

    // Half the time a third of the stored damage (at least 1) comes back a second later; a single point waits
    // for more.
    if (damagePool > 1) {
        // A pool of 10 adds 3 to the heal. Winning again while a heal is pending adds to it and
        // restarts the 60 steps, so the sum arrives in one piece.
        if (randomInt() % 2 == 0) {
            healDelay = HEAL_DELAY;
            healAmount = saturatingAdd(healAmount, std::max(1, damagePool / 3));
        }
        // Emptied whether the roll won or not: damage that loses the roll is not tried again.
        damagePool = 0;
    }
    if (healDelay > 0 && --healDelay == 0) {
        // A heal that falls due while the player is dead is lost, not saved for its revival.
        if (!owner.dead) {
            owner.heal(healAmount);
            flashTimer = FLASH_STEPS;
            if (level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> sparkle = makeParticleNetEvent(sf::Vector2f(owner.x, owner.y),
                    sf::Vector2f(owner.width, owner.height), HEAL_PARTICLE_KIND, HEAL_PARTICLES, 0, false);
                level->addEntity(sparkle);
            }
        }
        healAmount = 0;
    }
}

// Sets a velocity, not a position: a fifth of the way to a point that runs around the player at
// radius 14, one turn in about 126 steps. The speed cap and the move itself are left to stepMelee.
void Familiar::circle(const Player& owner)
{
    const float angle = static_cast<float>(age) * 0.05f;
    vx = (owner.x + std::cos(angle) * MELEE_ORBIT - x) * 0.2f;
    vy = (owner.y + std::sin(angle) * MELEE_ORBIT - y) * 0.2f;
}

// The monster is picked by its distance to the player but tested by its distance to the familiar,
// so one beside the familiar is passed over while another stands nearer the player. Offsets of 20
// and 11 sum to 31 and are within reach, 20 and 12 are not. Without a target, targetPoint becomes
// the player's centre and the result is false.
bool Familiar::pickTargetPoint(const Player& owner)
{
    const sf::Vector2f centre = getCenter();
    if (level != nullptr) {
        const std::shared_ptr<Entity> monster
            = level->getNearestMonster(owner.getCenterX(), owner.getCenterY(), owner.team);
        if (monster) {
            const sf::Vector2f m = monster->getCenter();
            if (std::abs(m.x - centre.x) + std::abs(m.y - centre.y) < MELEE_REACH) {
                targetPoint = m;
                return true;
            }
        }
    }
    targetPoint = owner.getCenter();
    return false;
}

// damagePool is the number of hits left. With none the familiar circles; with some it speeds up
// toward targetPoint until arrived, then looks for the next monster on every tenth step and keeps
// its velocity in between.
void Familiar::stepMelee(Player& owner)
{
    aimMelee();
    if (damagePool < 1) {
        circle(owner);
    } else {
        if (!arrived) {
            const sf::Vector2f d = targetPoint - getCenter();
            const float distance = std::hypot(d.x, d.y);
            const sf::Vector2f direction = distance >= 1e-9f ? d / distance : sf::Vector2f(0.f, 0.f);
            if (distance >= 5.f) {
                vx += 0.3f * direction.x;
                vy += 0.3f * direction.y;
            } else {
                arrived = true;
                vx *= 0.5f;
                vy *= 0.5f;
            }
            vx *= 0.99f;
            vy *= 0.99f;
        }
        if (arrived && age % 10 == 0) {
            if (pickTargetPoint(owner))
                arrived = false;
            else
                circle(owner);
        }
    }
    const float speed = std::hypot(vx, vy);
    if (speed > MELEE_MAX_SPEED) {
        vx *= MELEE_MAX_SPEED / speed;
        vy *= MELEE_MAX_SPEED / speed;
    }
    x += vx;
    y += vy;
    hitCooldown = countDown(hitCooldown);
}

// Mode 0 hovers, 1 closes in on the grip above the player, 2 carries. lifterTimer is the wait for
// the next lift in mode 0 and the time left in the air in mode 2.
void Familiar::stepLifter(Player& owner)
{
    const bool intermission = level != nullptr && level->isIntermission;
    if (lifterMode == 0 || intermission) {
        // Hovering beside the player; never lifting it on the intermission.
        if (lifterTimer == 0) {
            lifterMode = 1;
        } else if (--lifterTimer == 0) {
            lifterMode = 0;
        }
        const sf::Vector2f spot(owner.x + (owner.facingLeft ? 11.f : -12.f),
            owner.y + std::sin(static_cast<float>(age) * 0.01f) * 4.f - 11.f);
        facingLeft = std::abs(spot.x - x) > 2.f ? spot.x < x : owner.facingLeft;
        moveToward(spot, 0.05f);
        return;
    }
    if (lifterMode == 1) {
        const sf::Vector2f grip(owner.getCenterX() - SIZE / 2.f, owner.y - LIFT_HANG);
        facingLeft = grip.x < x;
        moveToward(grip, 1.f / 30.f);
        if (std::abs(grip.x - x) < 1.f && std::abs(grip.y - y) < 1.f) {
            lifterMode = 2;
            lifterTimer = 60 + randomInt() % 60;
            flashTimer = lifterTimer;
        }
        return;
    }
    if (lifterTimer == 0) {
        // Lets go with a little shove.
        owner.vx += randomFloatInRange(-1.f, 1.f);
        owner.vy = randomFloat() * 2.f;
        lifterMode = 0;
        lifterTimer = (3 + randomInt() % 15) * 60;
        return;
    }
    if (owner.isSlowTeleporting) {
        lifterTimer = LIFT_RELEASE_AFTER_TELEPORT;
        lifterMode = 0;
        return;
    }
    --lifterTimer;
    // The familiar follows the player sideways and the player follows the familiar upward, so y
    // has to rise before owner.y is taken from it. Zeroing vy each step keeps falling speed from
    // building up; 100 steps lift by 20.
    y -= LIFT_RISE;
    x = owner.getCenterX() - width / 2.f;
    owner.y = y + LIFT_HANG;
    owner.vy = 0.f;
    owner.onGround = false;
    // Carried into the rock: the player is dropped on the next step.
    if (level != nullptr && level->isWorldPointSolid(getCenterX(), getCenterY()))
        lifterTimer = 0;
}

void Familiar::aimMelee()
{
    const std::shared_ptr<Player> owner = player.lock();
    if (level == nullptr || !owner)
        return;
    if (damagePool < 1) {
        turnToward(sf::Vector2f(0.f, -1.f));
    } else if (!arrived) {
        const sf::Vector2f d = targetPoint - getCenter();
        const float distance = std::hypot(d.x, d.y);
        if (distance >= 1e-9f)
            turnToward(d / distance);
    } else if (age % 10 == 0) {
        pickTargetPoint(*owner);
    }
}

// Turns by one small step toward the unit vector d; rotation is in degrees with 0 facing up. The
// step is 0.06 radians from 45 degrees upward and shrinks below that: at an angle of 0.2 it is
// about 0.0227. The clamp keeps rounding from handing acos a value above 1, which would yield NaN.
void Familiar::turnToward(sf::Vector2f d)
{
    const float r = rotation * std::numbers::pi_v<float> / 180.f;
    const sf::Vector2f facing(std::sin(r), -std::cos(r));
    const float ang = std::acos(std::clamp(facing.x * d.x + facing.y * d.y, -1.f, 1.f));
    float turn = ang >= std::numbers::pi_v<float> / 4.f ? 0.06f : ang * 0.06366197f + 0.01f;
    if (std::sin(r) * d.y + std::cos(r) * d.x < 0.f)
        turn = -turn;
    if (ang >= 0.01f)
        rotation = (r + turn) * 180.f / std::numbers::pi_v<float>;
}

void Familiar::doCollision(const std::shared_ptr<Entity>& other)
{
    if (kind != MELEE || !other || !other->isUnit || other->team != MONSTER_TEAM || other->type == EntityType::DOODAD)
        return;
    auto* unit = static_cast<Unit*>(other.get());
    if (!unit->targetable || hitCooldown != 0 || damagePool <= 0)
        return;
    DamageInfo info(MELEE_DAMAGE, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), player.lock());
    if (unit->hurtOrPredict(info, isClientSide) != 1)
        return;
    --damagePool;
    hitCooldown = MELEE_HIT_COOLDOWN;
    arrived = true;
    flashTimer = FLASH_STEPS;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NO_PLAYER_SOUND, "player/blade_hit1.wav");
}

void Familiar::onOwnerDamaged(int damage)
{
    damagePool = saturatingAdd(damagePool, damage);
    if (kind == MELEE)
        damagePool = std::min(damagePool, MAX_DAMAGE_POOL);
    // Five damage events bring a fresh cooldown of 330 down to 30, and the sixth stops at 0.
    if (kind == SHOOTER)
        attackCooldown = std::max(0, attackCooldown - SHOOTER_HASTE);
    if (level != nullptr) {
        LOG(isServerSide ? L_SERVER : L_CLIENT) << "Familiar took damage: " << damage;
    }
}

void Familiar::onDestroyed()
{
    if (const std::shared_ptr<Player> owner = player.lock()) {
        // Only this familiar leaves the list (it may already be out: the player's dismissal runs this too).
        const bool listed = std::find(owner->familiars.begin(), owner->familiars.end(), shared_from_this())
            != owner->familiars.end();
        // removeFamiliar is told only the kind, so without the test a second familiar of the same
        // kind could be removed in place of this one.
        if (listed)
            owner->removeFamiliar(kind);
    }
    player.reset();
    dead = true;
}

void Familiar::interpolate()
{
    moveToward(netTarget, 0.25f);
    aimMelee();
    flashTimer = countDown(flashTimer);
    if (sprite)
        sprite->animate();
}

EntityState& Familiar::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    // Bits 0 to 3 hold flash, pool, facing and arrival, bits 8 to 10 the kind; setEntityState must
    // read the same layout. Kind 2 with a filled pool and facing left gives 512 + 4 + 2 = 518.
    // Three bits cannot carry a kind above 7.
    std::uint32_t flags = 0;
    flags |= flashTimer > 0 ? 1u : 0u;
    flags |= damagePool > 0 ? 2u : 0u;
    flags |= facingLeft ? 4u : 0u;
    flags |= arrived ? 8u : 0u;
    flags |= (static_cast<std::uint32_t>(kind) & 7u) << 8;
    entityState.flags = flags;
    const std::shared_ptr<Player> owner = player.lock();
    entityState.owner = owner ? owner->playerIndex : NO_OWNER;
    return entityState;
}

void Familiar::setEntityState(const EntityState& state)
{
    const std::int32_t stateKind = static_cast<std::int32_t>((state.flags >> 8) & 7u);
    if (!isKnownKind(stateKind)) {
        LOG(L_WARNING) << "Familiar::setEntityState"
                       << ": refusing familiar kind " << stateKind << " (0 to " << KIND_COUNT - 1 << ")";
        return;
    }
    netTarget = sf::Vector2f(state.x, state.y);
    if (stateKind != kind) {
        LOG(L_CLIENT) << "Setting familiar type to : " << stateKind;
        setKind(stateKind);
        x = netTarget.x;
        y = netTarget.y;
    }
    if (player.expired() && level != nullptr && state.owner != NO_OWNER) {
        // The owner byte is a player slot; whatever stands in the slot must be a player.
        std::shared_ptr<Player> owner;
        if (state.owner < 4)
            owner = std::dynamic_pointer_cast<Player>(level->getPlayer(state.owner));
        if (!owner) {
            LOG(L_WARNING) << "Familiar::setEntityState"
                           << ": no player in slot " << static_cast<int>(state.owner) << " for the familiar";
        } else {
            player = owner;
            hadPlayer = true;
            // Runs after setKind, so kind is already the received one; a familiar of that kind in
            // the list keeps this one from being added.
            const bool present = std::any_of(owner->familiars.begin(), owner->familiars.end(),
                [this](const std::shared_ptr<Familiar>& familiar) { return familiar && familiar->kind == kind; });
            if (!present)
                owner->familiars.push_back(std::static_pointer_cast<Familiar>(shared_from_this()));
            LOG(L_DEBUG) << "Successfully set client-sided familiar's player to player: "
                         << static_cast<int>(owner->playerIndex);
        }
    }
    if ((state.flags & 1u) != 0 && flashTimer == 0)
        flashTimer = FLASH_STEPS;
    // Only empty or filled is sent; 1 is enough for the melee checks and stays below the healer's
    // threshold of more than 1.
    damagePool = (state.flags & 2u) != 0 ? 1 : 0;
    facingLeft = (state.flags & 4u) != 0;
    arrived = (state.flags & 8u) != 0;
}

void Familiar::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    const std::shared_ptr<Player> owner = player.lock();
    sprite->setColor(255, 255, 255);
    // An idle melee familiar is drawn faint.
    sprite->setAlpha(kind == MELEE && damagePool <= 0 ? 100 : 255);
    const float scale = owner && owner->familiars.size() >= 2 ? 0.75f : 1.f;
    sprite->setFlipped(facingLeft);
    sprite->setScale(facingLeft ? -scale : scale, scale);
    sprite->setPosition(getCenterX(), getCenterY());
    sprite->setRotation(kind == MELEE ? rotation : 0.f);
    sprite->draw(target);
    if (flashTimer > 0) {
        // A second, additive pass brightens the sprite: 20 steps left give alpha 240, 22 or more
        // give 255, and below that it fades by 12 a step.
        sprite->setAlpha(static_cast<std::uint8_t>(std::min(255, 12 * flashTimer)));
        sprite->draw(target, sf::RenderStates(sf::BlendAdd));
        sprite->setAlpha(255);
    }
}
