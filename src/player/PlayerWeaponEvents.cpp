// What happens around the player's weapon swings: the on-hit perks of a swing (life steal, the Berserk
// build-up), the end of a swing (crossbow state, poison wear, wand and rod charges, Divine Weapon, the fist
// combo), retiring an idle weapon, the rod's Spell Syphon, the dash attack and a few small queries.
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"
#include "level/NetGameEvent.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::uint8_t BLOODY_ADHERENT = 25;
constexpr std::int32_t CROSSBOW = 95;
// Weapon properties: a weapon of this kind that is retired before it swings counts as a cancelled attack.
constexpr std::uint16_t FLAG_CANCELS_WHEN_RETIRED = Weapon::FLAG_FIRES_ON_STOP;
// Weapon properties: the sling kinds.
constexpr std::uint16_t FLAGS_SLING = Weapon::FLAG_BOW | Weapon::FLAG_FIRES_ON_STOP;

// The item's charges follow the weapon's, never past the item's maximum.
void takeWeaponCharges(Item& item, const Weapon& weapon)
{
    item.charges = static_cast<std::uint8_t>(std::clamp<int>(weapon.charges, 0, static_cast<int>(item.maxCharges)));
    item.refreshDescription();
}

} // namespace

void Player::onWeaponDealtDamage(std::int32_t keyframe, std::int32_t keyframeCount, bool keyframeDone, float damage)
{
    // The random draw is made only for a step that dealt damage.
    const bool bloodHeal = damage > 0.f && (randomInt() & 1) != 0 && hp < 0.25f * maxHp
        && hasBackground(BLOODY_ADHERENT);
    const bool berserkLeech = hasStatusEffect(STATUS_BERSERK) && perks.berserkLevel >= 2;
    const bool evilForm = hasStatusEffect(STATUS_EVIL_TRANSFORMATION);

    if (!isClientSide && (lifeSteal > 0 || evilForm || berserkLeech || bloodHeal)) {
        float rate = lifeSteal > 0 ? 0.07f : 0.f;
        if (evilForm)
            rate = rate * 0.5f + 0.13f;
        if (berserkLeech)
            rate = rate * 0.5f + 0.07f;
        // Whole hit points are paid out; the fraction waits for the next hit.
        lifeStealProgress += damage;
        const float owed = lifeStealProgress * rate;
        if (owed > 1.f) {
            const int whole = static_cast<int>(owed);
            heal(whole);
            lifeStealProgress -= static_cast<float>(whole) / rate;
        }
        if (bloodHeal)
            heal(1);
    }

    if (isServerSide) {
        // The player's own client runs the rest for its player.
        if (level != nullptr) {
            NetGameEvent event;
            event.kind = NetGameEvent::WEAPON_DEALT_DAMAGE;
            event.targetClient = playerIndex;
            event.valueA = static_cast<std::uint8_t>(keyframe);
            event.valueB = static_cast<std::uint8_t>(keyframeCount);
            event.flag = keyframeDone;
            event.amount = std::bit_cast<std::int32_t>(damage);
            level->gameEvents.push_back(std::move(event));
        }
        return;
    }

    removeStatusEffect(STATUS_STEALTH);

    // The rest happens once per swing, when its final keyframe is done.
    if (keyframe != keyframeCount - 1 || !keyframeDone)
        return;
    if (lifeSteal < 0 && randomInt() % 30 == 0 && hp > 10.f) {
        DamageInfo bleeding(1, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        hurt(bleeding);
    }
    if (isSkeleton)
        return;
    if (perks.berserkLevel >= 1) {
        ++berserkStreak;
        berserkStreakTimer = 60;
        if (berserkStreak > 2)
            goBerserk(true);
        if (randomInt() % 20 == 0)
            goBerserk(true);
    }
    if (berserkAttributeCount != 0 && randomInt() % 16 == 0)
        goBerserk(false);
}

void Player::rodSpellSyphon(float amount)
{
    const std::shared_ptr<Item> rod = inventory.getMeleeSlot(0);
    if (rod == nullptr || !ItemKindTable::isRod(rod->itemType))
        return;
    // Only the rod's own weapon shares its charges; another weapon in use (a bow being shot) keeps its own.
    const std::shared_ptr<Weapon> weapon = currentWeapon != nullptr && currentWeaponItem == rod ? currentWeapon : nullptr;
    const bool clientCopy = rod->isClientSide;
    if (weapon != nullptr && !clientCopy)
        takeWeaponCharges(*rod, *weapon);
    const float rate = perks.rodRechargeRate > 0 ? 0.5f : 0.3f;
    spellSyphonProgress += amount;
    const float gathered = spellSyphonProgress * rate;
    if (gathered > 1.f) {
        const auto n = static_cast<unsigned>(gathered);
        if (!clientCopy) {
            rod->charges = static_cast<std::uint8_t>(
                std::min<unsigned>(rod->maxCharges, static_cast<unsigned>(rod->charges) + n));
            rod->refreshDescription();
        }
        spellSyphonProgress -= static_cast<float>(n) / rate;
    }
    if (weapon != nullptr)
        weapon->charges = rod->charges;
}

void Player::onCurrWeaponStopSwinging()
{
    if (currentWeapon == nullptr)
        return;
    const std::shared_ptr<Weapon> weapon = currentWeapon;
    const float swingDamage = weapon->monsterDamageDealt;
    weapon->monsterDamageDealt = 0.f;

    if (weapon->attackScript && weapon->attackScript->useAimOrigin) {
        // An aimed weapon: a crossbow keeps whether it is loaded, and the weapon hands back its carried value.
        const std::shared_ptr<Item> ranged = inventory.getRangeSlot(0);
        if (ranged != nullptr && ranged->itemType == CROSSBOW)
            ranged->updateCrossbowIcon(weapon);
        carriedWeaponValue = weapon->carriedValue;
    } else {
        if (const std::shared_ptr<Item> item = inventory.getMeleeSlot(0)) {
            // A poisoned weapon loses one dose for every unit it hit.
            const int hits = weapon->getHitCount();
            const auto poison = std::find_if(item->attributes.begin(), item->attributes.end(),
                [](const ItemAttribute& a) { return a.type == ATTRIBUTE_WEAPON_POISON; });
            if (poison != item->attributes.end() && hits > 0) {
                poison->value -= static_cast<float>(hits);
                if (poison->value <= 0.f)
                    item->removeAttribute(ATTRIBUTE_WEAPON_POISON);
            }
            if (item->isWand() && !item->isClientSide)
                takeWeaponCharges(*item, *weapon);
            if (item->isRod()) {
                rodSpellSyphon(swingDamage);
                if (weapon->rodReleased)
                    carriedWandValue = 0;
            }
        }
        if (!isSkeleton && perks.divineWeapon > 0 && swingDamage > 0.f)
            activateDivineWeapon();
    }

    // "Brawler": a combo that landed its hits may charge the Godfist; a miss forgets the combo.
    if (perks.fistDirectionChange > 0) {
        if (weapon->hitLanded) {
            if (perks.godfistEnabled && comboHashes.size() >= 3)
                setGodFist(false);
        } else {
            LOG(L_DEBUG) << "Player::onCurrWeaponStopSwinging"
                         << ": clearing combo...";
            comboHashes.clear();
        }
    }

    // An item's weapon is made anew for the next swing unless its script keeps a value across swings; the fist
    // stays for the level.
    if (currentWeapon != nullptr && currentWeapon != unarmedWeapon && !currentWeapon->keepsValue)
        retireIdleWeapon(currentWeapon);
    removeStatusEffect(STATUS_STEALTH);
    isAttacking = false;
}

void Player::retireIdleWeapon(const std::shared_ptr<Weapon>& weapon)
{
    if (weapon == nullptr || weapon != currentWeapon || weapon->attacking)
        return;
    if (weapon != unarmedWeapon) {
        if (!isClientSide && (weapon->getTypeFlags() & FLAG_CANCELS_WHEN_RETIRED) != 0)
            cancelledAttack = true;
        weapon->dead = true;
    }
    currentWeapon = nullptr;
    isAttacking = false;
}

float Player::getCastStrength(const Skill* skill) const
{
    const std::int32_t ready = getAdjustedFullChargeTime(skill);
    const std::int32_t full = getAdjustedChargeTime(skill);
    // A skill whose full charge comes no later than its first castable step is at full strength once castable.
    if (full <= ready)
        return 1.f;
    const std::int32_t charged = std::max(castTimer - ready, 1);
    return std::min(static_cast<float>(charged) / static_cast<float>(full - ready), 1.f);
}

void Player::dashAttack()
{
    if (currentWeapon == nullptr)
        return;
    float bonus = 1.f;
    for (const std::unique_ptr<Skill>& skill : skills) {
        if (skill != nullptr && skill->type == Skill::DASH) {
            bonus = 1.f + 0.5f * static_cast<float>(skill->level);
            break;
        }
    }
    currentWeapon->damageMultiplier += bonus;
}

void Player::selectControlledSkill()
{
    std::size_t slot = 0;
    if (heldUp)
        slot = 2;
    else if (heldDown)
        slot = 3;
    else if (heldLeft || heldRight)
        slot = 1;
    if (slot >= controlledSkills.size() || controlledSkills[slot] == nullptr)
        return;
    const std::int32_t index = skillIndexOf(controlledSkills[slot]);
    if (index >= 0)
        selectSkill(static_cast<std::uint32_t>(index), true);
}

bool Player::isWeaponAttacking() const
{
    return currentWeapon != nullptr && currentWeapon->attacking;
}

bool Player::isCarrying() const
{
    return heldUnit != nullptr && heldUnit->type != EntityType::PET_DOG;
}

bool Player::hasSlingWeapon() const
{
    return currentWeapon != nullptr && (currentWeapon->getTypeFlags() & FLAGS_SLING) != 0;
}
