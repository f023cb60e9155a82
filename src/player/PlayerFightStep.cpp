// The fighting part of the player's step: the charged cast, the current weapon's swing (its keyframe events,
// hits, the pogo and the end of the attack) and the charge shots the server performs for a client.
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "level/Tile.h"

#include <algorithm>
#include <cmath>

namespace {

// The meat a blade finds in a wall: a pork chop (kind 97 is no item kind, and an item of it has no name, no
// picture and no copy on a client).
constexpr std::int32_t FOOD_ITEM = 217;
constexpr int WALL_MEAT_TRIES = 5;
constexpr std::int32_t STAT_INT = 5;
constexpr std::int32_t STAT_LUK = 6;

int tileOf(float coordinate)
{
    return static_cast<int>(std::floor(coordinate / 16.f));
}

} // namespace

bool Player::isOrdinarySwing() const
{
    return currentWeapon && currentWeapon->attacking && !godfistPending
        && !(currentWeapon->attackScript && currentWeapon->attackScript->useAimOrigin)
        && !currentWeapon->currProjectile;
}

void Player::stepCasting()
{
    if (!isCasting)
        return;
    Skill* skill = getCurrentSkill();
    if (skill == nullptr)
        return;
    // castHandled is this step's skill button (pressed or held).
    if (castHandled) {
        const std::int32_t ready = getAdjustedFullChargeTime(skill);
        if (castTimer == ready && ready > 1 && !isSkeleton && !isClientSide && level != nullptr)
            level->playSound(getCenter(), playerIndex, "player/spell_ready.wav");
        ++castTimer;
        return;
    }
    float strength = 0.f;
    if (castTimer >= getAdjustedFullChargeTime(skill)) {
        strength = getCastStrength(skill);
    } else {
        LOG(L_INFO) << "Player::step - incomplete cast.";
    }
    // Strength 0 makes the skill miscast.
    useSkill(strength, false);
    isCasting = false;
    castTimer = 0;
}

void Player::stepWeapon()
{
    dropThroughPlatforms = false;
    if (!currentWeapon) {
        weaponDamageTally = 0.f;
        // A swing can end with its weapon gone (retired or dropped): the attack is over.
        isAttacking = false;
        return;
    }
    // The weapon stays alive through this step even when the player lets go of it.
    const std::shared_ptr<Weapon> weapon = currentWeapon;

    if (!weapon->attacking && (stunned || isRolling || isEnteringExit || phasing)) {
        retireIdleWeapon(weapon);
        return;
    }

    bool swinging = false;
    if (stunned || dead || frozen) {
        stopAttack();
    } else if (weapon->attacking) {
        swinging = true;
        stealthCounter = 0;
        if (isServerSide && hasStatusEffect(STATUS_DIVINE_AURA))
            divineSwing = true;
        const std::uint8_t keyframeBefore = weapon->currentKeyframe;
        // The first keyframe counts as entered on the swing's first step, before any of it has played.
        const bool swingStart = keyframeBefore == 0 && weapon->isKeyframeDone();
        weapon->stepAttack(facingLeft, false);
        const bool entered = weapon->attacking && (weapon->currentKeyframe != keyframeBefore || swingStart);
        if (entered)
            onWeaponKeyframe(*weapon);
    }

    // What the swing dealt since the last hand-over goes to the on-hit perks.
    if (tallyWeapon.lock() != weapon || weapon->monsterDamageDealt < weaponDamageTally) {
        tallyWeapon = weapon;
        weaponDamageTally = 0.f;
    }
    if (swinging && weapon->hitLanded) {
        const float dealt = weapon->monsterDamageDealt - weaponDamageTally;
        weaponDamageTally = weapon->monsterDamageDealt;
        onWeaponDealtDamage(weapon->currentKeyframe, static_cast<std::int32_t>(weapon->getKeyframeCount()),
            weapon->isKeyframeDone(), dealt);
    }

    stepPogo(*weapon);
    dropThroughPlatforms = isAttacking && weapon->attacking && magicPogo > 0
        && (weapon->isPogo() || weapon->isPogoSpin()) && vy > 0.f && heldDown;

    // The swing is over: the attack ends with it.
    if (isAttacking && !weapon->attacking && currentWeapon == weapon) {
        weaponDamageTally = 0.f;
        onCurrWeaponStopSwinging();
    }
    if (!currentWeapon || !currentWeapon->attacking)
        isAttacking = false;
}

void Player::onWeaponKeyframe(Weapon& weapon)
{
    if (weapon.currentKeyframe == weapon.getFirstActiveKeyframe())
        searchWallMeat(weapon);
    if (weapon.currentKeyframe == weapon.getLastActiveKeyframe()) {
        if (weapon.hasAttribute(ATTRIBUTE_LIGHTNING) && !isGrabbed)
            strikeWeaponLightning(weapon);
        releaseDivineWeapon(weapon.getSwingDuration());
    }
}

void Player::searchWallMeat(Weapon& weapon)
{
    if (wallMeatAttempts >= WALL_MEAT_TRIES || !weapon.isMeleeScript() || weapon.isThrown() || isClientSide
        || level == nullptr)
        return;
    const std::optional<sf::Vector2f> hit = weapon.getWorldHitPoint();
    if (!hit)
        return;
    const sf::Vector2f point = *hit;
    const int column = tileOf(point.x);
    const int row = tileOf(point.y);
    // Only a blade driven into a wall (solid here and above) finds anything.
    if (!level->isTileSolid(column, row) || !level->isTileSolid(column, row - 1))
        return;
    if (!wallMeatSpots.emplace(std::make_pair(column, row), true).second)
        return;
    for (const std::shared_ptr<Entity>& item : level->getEntitiesOfType(EntityType::ITEM))
        if (item && item->getItemType() == FOOD_ITEM && std::abs(item->getCenterX() - point.x) < 16.f
            && std::abs(item->getCenterY() - point.y) < 16.f)
            return;
    ++wallMeatAttempts;
    LOG(L_DEBUG) << "Player::step"
                 << ": wall meat search attempt = " << wallMeatAttempts;
    const std::int32_t luck = getStat(STAT_LUK);
    if (luck < 0 || !(randomFloat() < 0.2f || wallMeatAttempts == WALL_MEAT_TRIES))
        return;
    wallMeatAttempts = WALL_MEAT_TRIES;
    const double chance = std::log(1.0 + static_cast<double>(luck)) * 0.05;
    LOG(L_DEBUG) << ": porkchop roll chance=" << chance;
    if (static_cast<double>(randomFloat()) < chance) {
        auto food = std::make_shared<Item>(level, point.x, point.y, FOOD_ITEM, 1);
        std::shared_ptr<Entity> added = food;
        level->addEntity(added);
    }
}

void Player::strikeWeaponLightning(Weapon& weapon)
{
    if (isClientSide || level == nullptr)
        return;
    const sf::Vector2f from = weapon.getCenter();
    const std::shared_ptr<Entity> target = level->getNearestMonster(from.x, from.y, team);
    if (!target)
        return;
    // The bolt falls from the first open tile above the target, at most 256 pixels up.
    const float cx = target->getCenterX();
    float top = target->getCenterY();
    for (float up = 16.f; up <= 256.f; up += 16.f) {
        if (level->isTileSolid(tileOf(cx), tileOf(target->getCenterY() - up)))
            break;
        top = target->getCenterY() - up;
    }
    const std::int32_t intelligence = getStat(STAT_INT);
    auto strike
        = std::make_shared<SpellEntity>(SpellEntity::LIGHTNING, team, cx - 12.5f, top, false, shared_from_this());
    std::shared_ptr<Entity> added = strike;
    level->addEntity(added);
    strike->minDamage = 10 + static_cast<int>(std::floor(static_cast<float>(intelligence) * 0.5f));
    strike->maxDamage = 13 + static_cast<int>(std::floor(static_cast<float>(intelligence) * 0.8f));
}

void Player::stepPogo(Weapon& weapon)
{
    if (magicPogo <= 0 || !weapon.attacking)
        return;
    if (weapon.isPogo()) {
        // The stance follows the fall: rising fast, rising, falling, falling fast.
        std::uint8_t stance = 1;
        if (vy > jumpSpeed * 0.5f)
            stance = 3;
        else if (vy > 0.f)
            stance = 2;
        else if (vy < -jumpSpeed * 0.5f)
            stance = 0;
        if (stance < weapon.getKeyframeCount())
            weapon.setCurrentKeyframe(stance);
        if (inFluid || onGround) {
            stopAttack();
            return;
        }
        if (weapon.takeHitLandedEvent()) {
            vy = -jumpSpeed;
            jumped = true;
            const float push = (randomFloat() - 0.5f) * 1.5f;
            vx += push + (facingLeft ? -0.25f : 0.25f);
            airCharge = std::max(0.f, airCharge - 0.1f);
            // The next bounce may hit the same unit again.
            weapon.hitEntities.clear();
        }
    } else if (weapon.isPogoSpin()) {
        if (inFluid || onGround) {
            stopAttack();
            return;
        }
        if (weapon.takeHitLandedEvent())
            airCharge = std::max(0.f, airCharge - 0.3f);
    }
}

void Player::stepChargeShots()
{
    if (!isServerSide || chargeShotCount == chargeShotsDone || perks.pummelLevel <= 0)
        return;
    if (perks.pummelPower < 1.f) {
        // Out of charges: the request ends.
        chargeShotsDone = chargeShotCount;
        return;
    }
    if ((currentWeapon && currentWeapon->attacking) || isAttacking)
        return;
    ++chargeShotsDone;
    meleePress();
    perks.pummelPower -= 1.f;
    if (perks.pummelPower < 1.f)
        chargeShotsDone = chargeShotCount;
}
