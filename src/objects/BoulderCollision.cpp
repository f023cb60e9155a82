// What a boulder does to what it touches: crushing, the ice block's pinning and freezing, buried items, spikes
// and the nudge of a player walking into a resting rock.
#include "objects/Boulder.h"

#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "objects/Spikes.h"
#include "player/Player.h"

#include <cmath>

namespace {

bool isCarriedVariant(std::int32_t variant)
{
    return variant == BOULDER_MAGIC || variant == BOULDER_MAGIC_CHAMPION;
}

} // namespace

// The test for the linked boss comes first, so that boss still meets an unlaunched boulder even
// where the last line would let a monster pass through.
bool Boulder::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return true;
    if (other->type == EntityType::FINAL_BOSS && !launched && linkedEntity.lock() == other)
        return false;
    if (other->type == EntityType::SHRINE)
        return true;
    return variant >= BOULDER_MAGIC && other->isMonster;
}

// Works as a chain in which later rules overwrite earlier ones, starting from the defaults in
// Crush. A carried variant that lands on a golem therefore deals 10, not 45 or 80. The shatters
// flag is only ever switched on, so a falling rock that hits a boss unit takes the boss's 20
// damage but still breaks.
Boulder::Crush Boulder::crushDamage(const Entity& unit) const
{
    Crush crush;
    if (variant == BOULDER_FALLING_ROCK) {
        crush.damage = 1;
        crush.shatters = true;
    }
    const auto* asUnit = dynamic_cast<const Unit*>(&unit);
    if (asUnit != nullptr && asUnit->isBoss)
        crush.damage = 20;
    if (isCarriedVariant(variant))
        crush.damage = level != nullptr && level->newGamePlus ? 80 : 45;
    switch (unit.type) {
    case EntityType::GOLEM:
    case EntityType::BOSS_GOLEM:
        crush.damage = 10;
        crush.shatters = true;
        break;
    case EntityType::FINAL_BOSS:
        crush.damage = 0;
        crush.shatters = true;
        break;
    case EntityType::PET_DOG:
        crush.damage = 10;
        break;
    case EntityType::PLAYER:
        // min() caps the damage and never raises it: a falling rock's 1 stays 1 for an airborne
        // player.
        if (!unit.onGround && !isCarriedVariant(variant))
            crush.damage = std::min(crush.damage, 30);
        // Comes after every other damage rule, so protection brings the damage to 0 whatever was
        // chosen before, and the boulder breaks instead.
        if (const auto* player = dynamic_cast<const Player*>(&unit); player && player->boulderProtection > 0) {
            crush.damage = 0;
            crush.shatters = true;
        }
        break;
    default:
        break;
    }
    return crush;
}

// Runs the side effects in a fixed order: reactions of special variants and targets first, then
// the ice block's grip, then crushing, and the nudge last. Crushing and nudging exclude each
// other, because the active branch returns before nudge() is reached.
void Boulder::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || dead)
        return;
    // The speed limits below are multiples of gravity, so they scale with it. Positive vy points
    // down.
    const float g = getGravity();
    const float bottom = y + height;

    if (variant == BOULDER_FALLING_ROCK) {
        if (shakeTimer != 0 || other->type == EntityType::SHRINE || other->type == EntityType::FAIRY_CAGE)
            return;
        // A larger y is lower, so of two touching rocks it is the upper one that breaks here.
        if (other->type == EntityType::BOULDER && other->y > y) {
            shatter();
            return;
        }
    }

    if (other->type == EntityType::SPELL) {
        auto* spell = dynamic_cast<SpellEntity*>(other.get());
        // The shard must lie below the underside of the rock. The dead test keeps onDestroyed()
        // from running again for a shard that is already gone.
        if (spell != nullptr && spell->spellType == SpellEntity::ICE_SHARD && other->getCenterY() > bottom
            && !other->dead) {
            other->dead = true;
            other->onDestroyed();
        }
    }
    if (other->type == EntityType::ITEM)
        touchItem(other);
    if (other->type == EntityType::FAIRY)
        Entity::resolveCollision(shared_from_this(), other);
    // Pushes a heavier unit under the rock downward at 3 g or more; max() leaves a faster fall
    // alone.
    if (other->isUnit && other->mass > mass && other->getCenterY() > bottom)
        other->vy = std::max(other->vy, 3.f * g);

    if (variant == BOULDER_ICE_BLOCK) {
        if (other->type == EntityType::FINAL_BOSS && !launched && linkedEntity.lock() == other)
            return;
        if (other->isUnit) {
            pinAndFreeze(other);
            // pinAndFreeze() may have shattered the block, and a broken block must not go on to
            // crush.
            if (dead)
                return;
        }
    }

    if (active && (previousVy > 2.f * g || other->onGround)) {
        // The victim has to be below the rock's underside. Beyond that, either the rock is still
        // falling faster than 2, or the victim stands on the ground while the rock does not.
        if (other->isUnit && other->getCenterY() > bottom && (vy > 2.f || (other->onGround && !isOnGround())))
            crush(other);
        if (other->type == EntityType::SPIKES && previousVy >= 15.f * g && other->getCenterY() > bottom) {
            if (auto* spikes = dynamic_cast<Spikes*>(other.get()))
                spikes->breakSpikes();
        }
        return;
    }
    nudge(other);
}

void Boulder::crush(const std::shared_ptr<Entity>& other)
{
    if (hitCooldowns.count(other) != 0)
        return;
    // A client hurts only the units it controls itself. This returns before the cooldown entry is
    // written, so other units leave no trace in the map.
    if (isClientSide && !other->locallyControlled)
        return;
    auto* unit = dynamic_cast<Unit*>(other.get());
    if (unit == nullptr)
        return;
    const Crush crushed = crushDamage(*other);
    // 0 never counts down to 0: the victim stays until the rock has come to rest.
    hitCooldowns[other] = 0;
    DamageInfo info(crushed.damage, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
    unit->hurt(info);
    if (variant == BOULDER_FALLING_ROCK)
        unit->stun();
    if (crushed.shatters) {
        // The break runs on every machine that gets here, while the shake and the sound come from
        // the authority alone.
        shatter();
        if (authority()) {
            if (std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 512, 5, 3.f))
                level->addEntity(shake);
            level->playSound(getCenter(), 4, "enemy/act1/goblin_king_stomp1.wav");
        }
    }
}

// Applies two separate effects: a unit squeezed between the moving block and a wall is hurt, and a
// unit that meets the block is frozen. The freeze part still runs after a squeeze, even one that
// shattered the block.
void Boulder::pinAndFreeze(const std::shared_ptr<Entity>& other)
{
    auto* unit = dynamic_cast<Unit*>(other.get());
    if (unit == nullptr)
        return;
    const float centre = getCenterX();
    const float otherCentre = other->getCenterX();
    const int row = static_cast<int>(other->getCenterY() / 16.f);
    // Probes 2 pixels outside the body on the row of its centre. A unit at x 33 reads pixel 31,
    // which is column 1; one at x 34 reads pixel 32, still its own column 2.
    const bool solidLeft = level != nullptr && level->isTileSolid(static_cast<int>((other->x - 2.f) / 16.f), row);
    const bool solidRight
        = level != nullptr && level->isTileSolid(static_cast<int>((other->x + other->width + 2.f) / 16.f), row);
    // The block must move towards the unit, and the wall must be on the unit's far side.
    const bool pinned = (otherCentre < centre && vx < 0.f && (other->hitWallLeft || solidLeft))
        || (otherCentre > centre && vx > 0.f && (other->hitWallRight || solidRight));
    if (pinned) {
        if (other->type == EntityType::FINAL_BOSS) {
            if (authority())
                shatter();
        } else if (crushCooldowns.count(other) == 0) {
            DamageInfo info(10, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), linkedEntity.lock());
            unit->hurt(info);
            // Without authority the block is not shattered here, so this entry is what stops a new
            // hit on each further contact.
            crushCooldowns[other] = 90;
            if (authority())
                shatter();
        }
    }
    if (other->invulnerable || other->type == EntityType::FINAL_BOSS)
        return;
    if (unit->hasStatusEffect(STATUS_FROZEN)) {
        // Renewed on every contact while the unit is frozen, so touching the block right after
        // thawing does not freeze it again at once.
        freezeCooldowns[other] = 30;
        return;
    }
    if (freezeCooldowns.count(other) != 0)
        return;
    // The unit's centre is above the block's top and the unit is moving down, so it is landing on
    // the block.
    const bool fromAbove = y > other->getCenterY() && other->vy > 0.f;
    // Either body may close the gap. With equal centres neither side matches, and only a landing
    // can freeze.
    const bool movesIn = (otherCentre < centre && (vx < 0.f || other->vx > 0.f))
        || (otherCentre > centre && (vx > 0.f || other->vx < 0.f));
    if (!fromAbove && !movesIn)
        return;
    if (fromAbove)
        shatter();
    unit->inflictStatusEffectNetworked(true, STATUS_FROZEN, 200, 1.f);
    freezeCooldowns[other] = 30;
}

void Boulder::touchItem(const std::shared_ptr<Entity>& item)
{
    const auto* held = dynamic_cast<const Item*>(item.get());
    if (held == nullptr || held->isHeldBySomebody())
        return;
    const float cx = item->getCenterX();
    const float cy = item->getCenterY();
    // The comparisons are strict, so an item whose centre lies exactly on an edge counts as
    // outside.
    const bool buried = cx > x && cx < x + width && cy > y && cy < y + height;
    if (!buried) {
        // Pushed out of the rock; the rock itself does not move.
        const float savedMass = mass;
        const float savedVx = vx;
        const float savedVy = vy;
        const bool savedGround = onGround;
        const bool savedLeft = hitWallLeft;
        const bool savedRight = hitWallRight;
        const bool savedCeiling = hitCeiling;
        mass = 0.f;
        Entity::resolveCollision(shared_from_this(), item);
        mass = savedMass;
        vx = savedVx;
        vy = savedVy;
        // Touching an item must not count as the rock's own floor, wall or ceiling contact, so the
        // flags return to their earlier values.
        onGround = savedGround;
        hitWallLeft = savedLeft;
        hitWallRight = savedRight;
        hitCeiling = savedCeiling;
        return;
    }
    // A buried item rises out of the rock, or makes for the nearest player when rock or wall lies above.
    const int row = static_cast<int>(std::floor(getCenterY())) / 16 - 1;
    bool blocked = false;
    // Covers every column the item spans, including one its right edge just touches: x 24 with
    // width 8 checks columns 1 and 2. The row tested is the one above the rock's centre, so a
    // centre at y 40 checks row 1.
    const int first = static_cast<int>(std::floor(item->x / 16.f));
    const int last = static_cast<int>(std::floor(item->x / 16.f + item->width / 16.f));
    for (int column = first; column <= last && level != nullptr; ++column)
        blocked = blocked || level->isTileSolid(column, row);
    if (!blocked) {
        item->vx = 0.f;
        item->vy = -0.5f;
        return;
    }
    if (level == nullptr)
        return;
    const std::shared_ptr<Unit> player = level->getNearestPlayer(cx, cy, false);
    if (!player)
        return;
    const float dx = player->getCenterX() - cx;
    const float dy = player->getCenterY() - cy;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The player's centre coincides with the item's, so there is no direction to divide out; the
    // item rises instead.
    if (length <= 0.f) {
        item->vx = 0.f;
        item->vy = -0.5f;
        return;
    }
    // Scales the direction to a speed of 0.5: an offset of 30 and 40 has length 50 and gives 0.3
    // and 0.4.
    item->vx = 0.5f * dx / length;
    item->vy = 0.5f * dy / length;
}

void Boulder::nudge(const std::shared_ptr<Entity>& other)
{
    if (!onGround || other->type != EntityType::PLAYER || other->getCenterY() <= y + height || std::fabs(vx) >= 1.f)
        return;
    // Pushes the rock away from the player; a centre within the rock's width does nothing. As the
    // speed was below 1, it stays below 2.
    if (other->getCenterX() < x)
        vx += 1.f;
    else if (other->getCenterX() > x + width)
        vx -= 1.f;
}
