// The melee and ranged attack controls and the shared attack start (buying, throwing and dropping units,
// preparing and starting a swing), stopping and cancelling a swing, the sword spin, the reflected block and
// Berserk.
#include "player/Player.h"
#include "player/WornAttributes.h"

#include "base/Log.h"
#include "base/NameHash.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "combat/Grapple.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Level.h"
#include "objects/Shop.h"
#include "player/AttackScriptKind.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t NO_AMMO = Weapon::NO_ITEM_TYPE;
constexpr std::uint8_t STR = 0;
constexpr std::uint8_t INT = 5;
// The background whose throws fly twice as fast and bounce higher.
constexpr std::uint8_t STRONG_THROW_BACKGROUND = 1;
constexpr int ARROW_PROJECTILE = 0;
constexpr int MAGIC_ARROW_PROJECTILE = 30;
constexpr std::size_t COMBO_LENGTH = 4;
// Steps the sword spin turns before it becomes a plain pogo.
constexpr std::int32_t SPIN_STEPS = 25;

bool networkedGame(const Player& p)
{
    return p.isServerSide || p.isClientSide;
}

// The whole part of the value, plus one with a probability equal to its fractional part.
int rollFraction(float value)
{
    const int whole = static_cast<int>(value);
    const float fraction = value - static_cast<float>(whole);
    return whole + (randomCanonical() < fraction ? 1 : 0);
}

// The fist combo's bonus over the remembered scripts (oldest first): every hit after the first adds
// trunc(1.5 c), c being its place in the combo; without a pummel level a script already used earlier in the combo
// counts one place less for each earlier use.
int comboBonus(const std::vector<std::uint32_t>& hashes, bool pummel)
{
    int bonus = 0;
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        int c = static_cast<int>(i);
        if (!pummel)
            c -= static_cast<int>(
                std::count(hashes.begin(), hashes.begin() + static_cast<std::ptrdiff_t>(i), hashes[i]));
        bonus += static_cast<int>(1.5f * static_cast<float>(c));
    }
    return bonus;
}

// A swing that is held at its charge keyframe until it is let go, counting up to its charge time.
void makeChargeable(Weapon& w)
{
    w.charging = true;
    w.chargeKeyframe = 0;
    if (!w.attackScript)
        return;
    const auto& keyframes = w.attackScript->keyframes;
    for (std::size_t k = 0; k < keyframes.size(); ++k)
        if (keyframes[k].isChargeFrame) {
            w.chargeKeyframe = static_cast<int>(k);
            break;
        }
}

// The level of the active effect, or 0 without one.
float effectLevel(const Player& p, int type)
{
    const StatusEffect* effect = p.getStatusEffect(type);
    return effect != nullptr ? effect->level : 0.f;
}

// An effect of the kind that still runs on this unit: ended entries and entries that lost their unit do not count.
bool hasLiveEffect(const Player& p, int type)
{
    for (const auto& effect : p.statusEffects)
        if (effect && effect->type == type && effect->isActive() && !effect->unit.expired())
            return true;
    return false;
}

} // namespace

// ---- choosing the weapon ----

void Player::meleePress()
{
    meleeHeld = true;
    if (saveMenuSelectPress())
        return;
    if (isAttacking || frozen || castCooldown > 0 || isCasting || atBonfire)
        return;
    if (currentWeapon && currentWeapon->attacking && !attackKind::isInterruptible(*currentWeapon))
        return;

    std::shared_ptr<Item> item = inventory.getMeleeWeaponItem();
    std::shared_ptr<Weapon> weapon = item ? item->getWeapon() : nullptr;
    if (!weapon) {
        item.reset();
        // A skeleton swings one of its bones; anyone else fights with bare hands.
        weapon = isSkeleton ? std::make_shared<Weapon>("player-swing", "bone-melee") : unarmedWeapon;
    }
    const std::shared_ptr<Weapon> old = currentWeapon;
    setCurrentWeapon(weapon, item);
    // An item's weapon is made for each press: the one it replaces goes (the fist weapon stays for the level).
    if (old && old != unarmedWeapon && old != currentWeapon)
        old->dead = true;

    if (weapon) {
        weapon->reach = weaponReach;
        if (attackKind::isFist(*weapon)) {
            // A full pummel charge readies a Godfist for the next swing.
            if (!godfistPending && perks.pummelLevel > 0 && perks.pummelPower >= 1.f && !isServerSide
                && !hasStatusEffect(STATUS_GODFIST)) {
                godfistPending = true;
                perks.pummelPower -= 1.f;
            }
            // "Brawler" lets the held direction choose the punch.
            if (perks.fistDirectionChange > 0 && heldUp)
                weapon->useCqcUpScript();
            else if (perks.fistDirectionChange > 0 && heldDown)
                weapon->useCqcDownScript();
            else
                weapon->useStabScript();
        }
    }
    attack();
}

void Player::meleeRelease()
{
    meleeHeld = false;
    if (saveMenuSelectRelease())
        return;
    // A held-out throw waits for its own button; anything else lets go of a charged swing.
    if (!currentWeapon || !attackKind::isHoldOut(*currentWeapon))
        stopAttack();
}

void Player::rangeAttack()
{
    if (isAttacking || frozen || castCooldown > 0 || isCasting || hasStatusEffect(STATUS_BERSERK) || atBonfire
        || phasing)
        return;

    // Up with the grappling hook carried throws the hook instead.
    const std::shared_ptr<Entity> grabber = swallowedBy.lock();
    if (heldUp && hasGrapplingHook && !isGrabbed && !(grabber && !grabber->dead)) {
        if (!isServerSide && !grapple) {
            // The hook flies 9 pixels up and 9 forward per step.
            const float aimX = facingLeft ? -9.f : 9.f;
            const float aimY = -9.f;
            const std::shared_ptr<Entity> self = weak_from_this().lock();
            if (self && level != nullptr) {
                auto hook = std::make_shared<Grapple>(0, x, y, aimX, aimY, std::static_pointer_cast<Unit>(self));
                std::shared_ptr<Entity> hookEntity = hook;
                hookEntity->centerAt(getCenterX(), getCenterY());
                hookEntity->locallyControlled = locallyControlled;
                level->addEntity(hookEntity);
                grapple = hook;
                perks.stomping = false;
                stompHitUnits.clear();
            }
        }
        return;
    }

    std::shared_ptr<Item> item = inventory.getRangeWeaponItem();
    std::shared_ptr<Weapon> weapon = item ? item->getWeapon() : nullptr;
    const std::shared_ptr<Weapon> old = currentWeapon;
    if (!weapon) {
        setCurrentWeapon(nullptr, nullptr);
        if (old && old != unarmedWeapon)
            old->dead = true;
        return;
    }
    setCurrentWeapon(weapon, item);
    if (old && old != unarmedWeapon && old != currentWeapon)
        old->dead = true;
    rangedItem = item;

    if (!attackKind::usesAmmunition(*weapon)) {
        // A thrown item is its own ammunition.
        weapon->itemType = item->itemType;
        attack();
        return;
    }
    inventory.setAmmoType(inventory.getAmmoType());
    if (inventory.getAmmoType() == NO_AMMO) {
        ResourceManager::playSound("player/not_enough_mana.wav");
        setCurrentWeapon(nullptr, nullptr);
        weapon->dead = true;
        return;
    }
    if (networkedGame(*this)) {
        LOG_SIDE(isServerSide, isClientSide) << "[" << static_cast<int>(playerIndex)
                                             << "] rangeWeapon->ammoType set to non-null value: " << inventory.ammoType;
    }
    weapon->itemType = inventory.ammoType;
    attack();
}

// ---- the shared attack start ----

namespace {

// The attack goes to the touched shop when the player is its current customer: the ware under the cursor is
// bought when the run's gold covers its price. True when the shop took the attack.
bool buyFromShop(Player& p)
{
    const std::shared_ptr<Shop> shop = std::dynamic_pointer_cast<Shop>(p.touchingShop);
    if (!shop || shop->customers.empty() || shop->customers.front().lock().get() != &p)
        return false;
    const std::shared_ptr<Item> ware = shop->getWareAt(shop->selectedSlot);
    // The price is this customer's own (its discount, not the last customer's).
    const std::int32_t price = shop->getPriceOf(ware.get(), p);
    const std::int32_t gold = p.level != nullptr && p.level->gold != nullptr ? *p.level->gold : 0;
    if (ware && price <= gold && shop->buy(nullptr, std::static_pointer_cast<Player>(p.shared_from_this()))) {
        LOG(L_GAME) << p.getName() << " buys " << ware->getDisplayName() << " for " << price << " gold.";
        Stats::addInteger("items_bought", 1);
        p.touchingShop.reset();
    } else if (ware && price > gold && !p.isServerSide) {
        // Too little gold: the refusal sound, for the buyer's own screen only (the prompt says why).
        ResourceManager::playSound("player/not_enough_mana.wav");
    }
    return true;
}

void throwHeldUnit(Player& p)
{
    Unit& unit = *p.heldUnit;
    const bool dog = unit.type == EntityType::PET_DOG;
    if (networkedGame(p)) {
        LOG_SIDE(p.isServerSide, p.isClientSide) << "Player::attack"
                                                 << ": throwing heldUnit " << unit.getName();
    }
    p.markThrow();

    const float s = p.facingLeft ? -1.f : 1.f;
    float speed = 0.f;
    if (p.throwingCount > 0) {
        speed = 10.f;
        unit.y += 5.f;
    } else if (p.cursedThrowingCount > 0) {
        speed = 0.6f;
    } else {
        speed = 1.f + static_cast<float>(p.getStat(STR)) * 0.25f;
        if (p.hasBackground(STRONG_THROW_BACKGROUND))
            speed *= 2.f;
        speed = std::clamp(speed, 1.f, 10.f);
    }
    const bool throwing = p.throwingCount > 0;
    float bounce = 1.f;
    if (p.heldDown && p.onGround) {
        // Put down at the feet.
        unit.vx = p.vx + 0.5f * s;
        unit.vy = 0.f;
        bounce = 0.7f;
    } else if (p.heldUp) {
        unit.vx = p.vx + 0.5f * speed * s;
        unit.vy = p.vy - 1.5f;
        if (throwing) {
            unit.vy = p.vy - 0.5f * speed;
            bounce = 2.f;
            if (dog) {
                unit.vx *= 0.6f;
                unit.vy *= 0.6f;
            }
        }
    } else {
        unit.vx = p.vx + speed * s;
        unit.vy = p.vy - 0.5f;
        if (throwing) {
            unit.vy = 0.f;
            bounce = 2.f;
            if (dog)
                unit.vx *= 0.6f;
        }
    }
    if (p.hasBackground(STRONG_THROW_BACKGROUND))
        bounce += 0.5f;
    unit.bounceFactorX = bounce;
    unit.bounceFactorY = bounce;
    unit.x -= 5.f * s;
    unit.onGround = false;

    if (!p.isServerSide) {
        LOG(L_GAME) << p.getName() << " throws a " << unit.getName();
        p.playSharedSound("misc/throw.wav");
    }
    // The thrown dog is let go of and flies as a missile, bouncing with "Bouncy Missile".
    const std::shared_ptr<Unit> thrown = p.heldUnit;
    p.heldUnit.reset();
    if (const auto petDog = std::dynamic_pointer_cast<PetDog>(thrown)) {
        petDog->setPickedUp(std::weak_ptr<Unit>());
        petDog->onThrown(p.perks.petThrowBounce);
    }
    p.removeStatusEffect(STATUS_STEALTH);
}

void dropCarriedUnit(Player& p)
{
    Unit& unit = *p.carriedUnit;
    const float s = p.facingLeft ? -1.f : 1.f;
    if (p.heldDown && p.onGround) {
        unit.vx = p.vx + 0.1f * s;
        unit.vy = p.vy;
    } else {
        unit.vx = p.vx + s;
        unit.vy = p.vy - 0.5f;
    }
    unit.facingLeft = p.facingLeft;
    p.carriedUnit.reset();
}

} // namespace

void Player::markThrow()
{
    throwLaunching = true;
    throwLaunchSprite.resetAnimation();
}

void Player::attack()
{
    // Every way out of the attack retires a weapon that was chosen for it and did not start swinging.
    struct Retire {
        Player& p;
        ~Retire() { p.retireIdleWeapon(p.currentWeapon); }
    } retire { *this };

    if (isSpectatingWraith)
        return;
    if (sprintTimer > 0)
        endSprint();
    activeThisStep = true;
    if (stunned || isRolling || isEnteringExit || phasing)
        return;
    attackRequested = true;
    if (isAttacking || isHoldingLedge)
        return;
    ledgeGrab = false;
    if (headInFluid && heavyCount == 0) {
        deepWater = false;
        swimTransitionSteps = 0;
    }
    // An attack needs a step without an attack request before it.
    if (attackRequestedLastStep)
        return;
    if (buyFromShop(*this))
        return;
    // The own dog cannot be thrown again until its throw cooldown has run out.
    const bool dogCoolingDown = heldUnit && heldUnit == petDog && petDog->thrownTimer > 0;
    if (heldUnit && !dogCoolingDown) {
        throwHeldUnit(*this);
        return;
    }
    if (carriedUnit) {
        dropCarriedUnit(*this);
        return;
    }
    if (!currentWeapon)
        return;

    Weapon& w = *currentWeapon;
    if (!attackKind::isHoldOut(w))
        onSwingStart();
    // The divine charge is spent by the swing: it halves (and grows back in the player's step). The weapon
    // keeps no copy of it: nothing of a swing reads one.
    divineCharge *= 0.5f;

    // Weapon-bound attributes of the weapon's item count for the swing only.
    const std::shared_ptr<Player> self = std::static_pointer_cast<Player>(shared_from_this());
    const std::shared_ptr<Item> item = currentWeaponItem;
    std::vector<const ItemAttribute*> swingAttributes;
    if (item)
        for (const ItemAttribute& attribute : item->attributes)
            if (attribute.weaponBound) {
                attribute.applyEffect(item->attributeCursedVariant(), true, self);
                swingAttributes.push_back(&attribute);
            }

    float speed = attackSpeed;
    if (attackRate > 2.2f)
        speed -= std::min(attackRate - 2.2f, 0.5f);
    divineSwing = hasStatusEffect(STATUS_DIVINE_AURA);

    const bool sword = attackKind::isSword(w);
    const bool fist = attackKind::isFist(w);
    const bool dagger = attackKind::isDagger(w);
    if (sword)
        speed += perks.attackSpeedBonus;
    if (fist && godfistPending)
        speed += 0.7f;
    else
        godfistPending = false;
    w.bonusDamageMin = 0;
    w.bonusDamageMax = 0;

    if (fist) {
        comboHashes.push_back(nameHash(w.getAttackScriptName()));
        if (comboHashes.size() > COMBO_LENGTH)
            comboHashes.erase(comboHashes.begin());
        const int bonus = comboBonus(comboHashes, perks.pummelLevel > 0);
        const int half = bonus / 2;
        w.bonusDamageMax += half + randomInt() % (bonus - half + 1);
    }
    if (attackKind::isClub(w) && perks.clubStunBonus) {
        w.bonusDamageMin = 3;
        w.bonusDamageMax = 3;
    }
    if (attackKind::isWand(w) && perks.wandMeleePower > 0) {
        w.bonusDamageMin = getStat(INT) / 2 + 3;
        w.bonusDamageMax = w.bonusDamageMin;
    }

    // Hold to charge.
    if (attackKind::isWand(w) && perks.wandChannelling > 0)
        makeChargeable(w);
    if (attackKind::isRod(w)) {
        makeChargeable(w);
        w.maxChargeTicks = perks.rodOvercharge > 0 ? 60 : 14;
    }
    if (attackKind::isClub(w) && perks.clubChargedAttack) {
        makeChargeable(w);
        w.chargeTicks = perks.clubFasterCharge ? 40 : 0;
    }
    if (sword) {
        bool chosen = false;
        const bool pogoEnabled = perks.pogoAttack > 0 || magicPogo > 0;
        bool onGroundSwing = true;
        if (!onGround && heldDown && pogoEnabled && !inFluid) {
            if (perks.swordSpin && (heldLeft || heldRight)) {
                airCharge = 0.68f;
                w.usePogoSpinScript(1.f);
                bodyRotation = 0.f;
                spinCounter = 0;
                chosen = true;
                onGroundSwing = false;
            } else if (vy > (perks.swordSpin ? -2.f : -3.f)) {
                w.usePogoScript(1.f);
                chosen = true;
                onGroundSwing = false;
            }
        }
        if (onGroundSwing) {
            if (perks.chargedSwing)
                makeChargeable(w);
            if (perks.overheadSlash && heldUp) {
                w.useSwingScript();
                chosen = true;
            }
        }
        if (chosen)
            chooseAttackSprite();
        perks.swordSlideUsed = false;
    }
    if (dagger) {
        if (perks.daggerThrow && heldUp)
            w.throwRequested = true;
        if (perks.daggerDoubleStrike)
            w.thrownKeepsHitting = true;
    }
    int power = 0;
    if (fist) {
        w.bonusDamageMin += 2 * punchCount;
        w.bonusDamageMax += 2 * punchCount;
        power += 2 * punchCount;
    }

    // Critical.
    float chance = critChance;
    if (perks.daggerDamageBonus && dagger) {
        chance += 0.05f;
        power += 1;
    }
    const bool critical = randomCanonical() < chance;

    // Power.
    const bool bow = attackKind::isBowOrCrossbow(w);
    const bool ranged = bow || (dagger && w.throwRequested);
    power += rollFraction(ranged ? rangedDamageFactor : meleeDamageFactor);
    if (walkChargeCount > 0 && power > 0) {
        power += rollFraction(static_cast<float>(walkCharge) / 24.f);
        walkCharge = 0;
    }
    if (perks.lowHealthDamage > 0 && maxHp > 0.f)
        power += static_cast<int>(5.f * (1.f - std::clamp(hp / maxHp, 0.f, 1.f)));
    if (bow) {
        if (rangeFocusCount > 0)
            power += 2;
        if (cursedRangeFocusCount > 0)
            power -= 1;
        // The cursed focus also makes the aim tremble while the arm is left alone.
        w.aimShake = cursedRangeFocusCount > 0;
    }

    w.bonusMaxFlag = perks.maxDamageBonus > 0;
    w.bonusMinFlag = perks.minDamageBonus > 0;
    w.backstabStage = hasStatusEffect(STATUS_STEALTH) ? perks.stealthCritical : 0;
    w.inflictCorruptedFairyFire = corruptedFairyFire > 0;
    w.inflictFairyFire = fairyFireCount > 0;
    w.inflictSlow = slowOnStrikeCount > 0;
    w.speedBonus = speed;

    w.startSwing(power, critical, team, static_cast<float>(power));
    // "Leech Cast": a rod casts without charge once this swing lands a hit. Set after the swing has started,
    // since starting a swing clears it.
    w.rodShotOnHit = perks.rodLeechCast > 0;

    // Enchantments add to the swing's elements (the swing has just set them from the weapon's own attributes).
    if (const float level = effectLevel(*this, STATUS_FIRE_ENCHANTED); level > 0.f)
        w.burnBuildup += 0.25f + 0.05f * (level - 1.f);
    if (const float level = effectLevel(*this, STATUS_ICE_ENCHANTED); level > 0.f)
        w.freezeBuildup += 0.15f + 0.05f * (level - 1.f);
    if (const float level = effectLevel(*this, STATUS_WIND_ENCHANTED); level > 0.f) {
        w.burnBuildup += 0.1f + 0.05f * (level - 1.f);
        w.freezeBuildup += 0.1f + 0.05f * (level - 1.f);
    }
    if (const float level = effectLevel(*this, STATUS_LIGHTNING_ENCHANTED); level > 0.f)
        w.shockBuildup += 0.2f + 0.05f * (level - 1.f);

    if (dashTimer > 0)
        dashAttack();
    isAttacking = true;
    onLadder = false;
    if (isServerSide)
        ++attackCounter;
    cancelledAttack = false;

    for (const ItemAttribute* attribute : swingAttributes)
        attribute->applyEffect(item->attributeCursedVariant(), false, self);
}

// ---- letting go, cancelling, the spin ----

void Player::stopAttack()
{
    if (!currentWeapon || !currentWeapon->attacking)
        return;
    Weapon& w = *currentWeapon;
    const std::shared_ptr<Projectile> held = w.currProjectile;
    if (held && (held->projectileType == ARROW_PROJECTILE || held->projectileType == MAGIC_ARROW_PROJECTILE)) {
        held->pierceLimit = perks.arrowPierce;
        held->bounceLimit = perks.arrowBounces;
    }

    // A thrown item flies empowered (a bomb's blast hits twice as hard) while the worn explosion affinity lasts.
    if (attackKind::isHoldOut(w)) {
        w.empowerProjectiles
            = carriesAttribute(inventory.equipment[EXPLOSION_AFFINITY_SLOT], ATTRIBUTE_EXPLOSION_AFFINITY);
    }

    if (attackKind::isBowOrCrossbow(w) && held) {
        w.backstabStage = hasStatusEffect(STATUS_STEALTH) ? perks.stealthCritical : 0;
        removeStatusEffect(STATUS_STEALTH);
        inventory.useAmmo(w.itemType);
        recentShotTimer = 60;
        Stats::addInteger("arrows_shot", 1);
        w.itemType = NO_AMMO;
        if (networkedGame(*this)) {
            LOG_SIDE(isServerSide, isClientSide)
                << "[" << static_cast<int>(playerIndex) << "] rangeWeapon->ammoType set to NULL";
        }
        inventory.setAmmoType(inventory.getAmmoType());
    } else if (attackKind::isHoldOut(w) && held && !isClientSide) {
        // The thrown item leaves the inventory with the projectile.
        const std::shared_ptr<Item> slotItem = inventory.getRangeWeaponItem();
        if (!slotItem) {
            if (networkedGame(*this)) {
                LOG_SIDE(isServerSide, isClientSide)
                    << ": ERROR: inventory.getRangeSlot is empty, did not drop the throwable item!";
            }
        } else {
            removeStatusEffect(STATUS_STEALTH);
            LOG(L_DEBUG) << ": rangeItem=" << slotItem->getDisplayName();
            const std::shared_ptr<Item> dropped = inventory.dropDecrement(slotItem);
            if (!dropped) {
                LOG(L_ERROR) << ": could not dropDecrement rangeItem!";
            } else {
                LOG(L_DEBUG) << ": dropItem=" << dropped->getDisplayName() << " dropItem->die=" << dropped->dead;
                w.attachItemToProjectile(dropped);
                if (networkedGame(*this)) {
                    LOG_SIDE(isServerSide, isClientSide) << ": decreasing quantity of ammoType=" << w.itemType;
                }
            }
        }
    }

    // A fully charged club swing on the ground sends out a shockwave before it is let go.
    if (perks.clubShockwave && attackKind::isClub(w) && onGround && w.chargeTicks >= w.maxChargeTicks && !w.stoppedSwing
        && level != nullptr) {
        const float s = facingLeft ? -1.f : 1.f;
        const float waveX = facingLeft ? x - 4.f : x + width + 4.f;
        auto wave = std::make_shared<SpellEntity>(
            SpellEntity::SHOCKWAVE, team, waveX, y + height - 24.f, facingLeft, shared_from_this());
        wave->minDamage = (w.damageMin + w.damageMax) / 2 + getStat(STR) + 3;
        wave->maxDamage = wave->minDamage + 1;
        wave->vx *= s;
        wave->timer = 30;
        wave->timerStart = 30;
        std::shared_ptr<Entity> entity = wave;
        level->addEntity(entity);
    }
    w.stopSwing();
}

void Player::cancelAttack()
{
    comboHashes.clear();
    if (!currentWeapon || !currentWeapon->attacking)
        return;
    cancelledAttack = true;
    currentWeapon->cancelAttack();
    currentWeapon->itemType = NO_AMMO;
    onCurrWeaponStopSwinging();
}

void Player::stepSwordSpin()
{
    if (!currentWeapon || !currentWeapon->attacking || !currentWeapon->isPogoSpin())
        return;
    releaseGrapple();
    constexpr float DEGREES = 3.14159265f / 180.f;
    const float t = std::min(1.f, 0.04f * static_cast<float>(spinCounter));
    const float s = facingLeft ? -1.f : 1.f;
    const float before = std::sin(bodyRotation * DEGREES);
    bodyRotation += s * (55.f - 55.f * t);
    const float after = std::sin(bodyRotation * DEGREES);
    // One swish per turn, as the blade comes up.
    if (before < 0.f && after >= 0.f)
        playLocalSound("player/swing_weapon6.wav");
    currentWeapon->setAimAngle(bodyRotation);
    ++spinCounter;
    if (spinCounter < SPIN_STEPS) {
        if (vy > 0.f)
            vy *= 0.95f;
    } else if (spinCounter == SPIN_STEPS) {
        bodyRotation = 0.f;
        currentWeapon->setAimAngle(0.f);
        airCharge = std::max(1.f, airCharge);
        currentWeapon->usePogoScript(1.f);
        chooseAttackSprite();
        y += 6.f;
    }
}

// ---- the reflected block and Berserk ----

void Player::onReflectBlock(const std::shared_ptr<Unit>& source, const DamageInfo& incoming)
{
    if (!source) {
        LOG(L_ERROR) << "Player::onReflectBlock"
                     << ": null sourceUnit";
        return;
    }
    if (networkedGame(*this)) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::onReflectBlock"
                                             << ": applying damage to " << source->getName();
    }
    DamageInfo reflected(
        std::max(1, incoming.damage), static_cast<int>(incoming.type), false, shared_from_this(), nullptr);
    source->hurt(reflected);

    sf::Vector2f push = source->getCenter() - getCenter();
    const float length = std::sqrt(push.x * push.x + push.y * push.y);
    if (length >= 1e-9f)
        push /= length;
    push *= 3.5f;
    // A level hit still lifts the attacker.
    if (std::fabs(push.y) < 1.f)
        push.y = -1.f;
    source->applyForce(push.x, push.y);
}

void Player::goBerserk(bool fromPerk)
{
    if (hasLiveEffect(*this, STATUS_BERSERK) || hasLiveEffect(*this, STATUS_EXHAUSTED))
        return;
    berserkHits = 0;
    int duration = 900;
    float strength = 5.f;
    if (fromPerk) {
        duration = perks.berserkLevel < 2 ? 300 : 600;
        strength = perks.berserkLevel > 2 ? 4.f : 2.f;
    }
    auto effect = std::make_unique<StatusEffect>(
        std::static_pointer_cast<Unit>(shared_from_this()), STATUS_BERSERK, duration, strength);
    // The perk's Berserk does not leave the player exhausted.
    effect->noExhaustion = fromPerk;
    addStatusEffect(std::move(effect));
}
