// A remote player's attacks on a networked client: the server's copy counts every swing it starts, and the
// client queues one attack for each count it has not seen yet and replays them one at a time, each with the
// weapon of the item the server named, then steps the swing under way.
#include "player/Player.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "level/Level.h"

#include <string>

namespace {

bool has(std::uint32_t word, int n)
{
    return (word & (1u << n)) != 0;
}

// The flag word bits the replay reads (PlayerRemote.cpp packs them).
constexpr int FLAG_FACING_LEFT = 0;
constexpr int FLAG_WEAPON_HELD_ATTACK = 12;
constexpr int FLAG_ATTACK_HELD = 14;
constexpr int FLAG_WEAPON_HIT = 19;
constexpr int FLAG_WEAPON_CHARGED = 20;
constexpr int FLAG_WEAPON_LONG_CHARGE = 21;
constexpr int FLAG_HOLDING_UNIT = 23;
constexpr int FLAG_WEAPON_KIND = 24;
constexpr int SECONDARY_RELEASE = 4;

// Weapon property bits (the weapon's typeFlags).
constexpr std::uint16_t PROPERTY_GENERIC_SCRIPTS = 1u << 0;
constexpr std::uint16_t PROPERTY_THROWABLE = 1u << 1;
constexpr std::uint16_t PROPERTY_SLINGS = (1u << 3) | (1u << 4);
constexpr std::uint16_t PROPERTY_ROD = 1u << 5;
constexpr std::uint16_t PROPERTY_CLOSE_COMBAT = 1u << 6;

// Attacks waiting beyond this many are dropped oldest first: a client that cannot keep up with what it is sent
// does not keep a growing list.
constexpr std::size_t MAX_QUEUED_ATTACKS = 255;

bool isWeaponItemType(std::int32_t itemType)
{
    return (itemType >= 45 && itemType <= 90) || (itemType >= 93 && itemType <= 96)
        || (itemType >= 100 && itemType <= 104) || itemType == 231;
}

bool isRangedItemType(std::int32_t itemType)
{
    return (itemType >= 93 && itemType <= 96) || (itemType >= 100 && itemType <= 104);
}

bool isBone(const Weapon& weapon)
{
    return weapon.weaponProperties && weapon.weaponProperties->name == "bone-melee";
}

std::uint8_t aimByte(const Player::StateSample& source)
{
    return static_cast<std::uint8_t>((source.words[4] >> 16) & 0xFFu);
}

} // namespace

void Player::replayRemoteAttacks(const StateSample& source)
{
    const std::uint32_t flags = source.words[0];
    const std::uint32_t word2 = source.words[1];
    const std::uint32_t word3 = source.words[2];
    // Without a held unit word 4 is the weapon-kind bits; with one it is the unit's net id.
    const std::uint32_t kind = has(flags, FLAG_HOLDING_UNIT) ? 0u : source.words[3];
    const std::uint32_t secondary = (source.words[4] >> 8) & 0xFFu;
    const std::int32_t itemNetId = has(word3, 31) ? rangedItemNetId : meleeItemNetId;
    const auto counted = static_cast<std::uint8_t>((word2 >> 20) & 0xFFu);
    while (attackCounter != counted) {
        AttackEvent event;
        event.itemNetId = itemNetId;
        event.frameTotalLong = has(flags, FLAG_WEAPON_LONG_CHARGE);
        event.pogo = has(flags, FLAG_WEAPON_KIND);
        event.swing = has(kind, 0);
        event.drawn = has(flags, FLAG_WEAPON_KIND);
        event.cqcUp = has(kind, 1);
        event.cqcDown = has(kind, 2);
        event.heldAttack = has(kind, 3);
        event.facingLeft = has(flags, FLAG_FACING_LEFT);
        event.release = has(secondary, SECONDARY_RELEASE);
        event.spin = has(kind, 4);
        event.godFist = has(kind, 5);
        attackEvents.push_back(event);
        if (attackEvents.size() > MAX_QUEUED_ATTACKS)
            attackEvents.pop_front();
        ++attackCounter;
    }

    const bool idle = !currentWeapon || (!currentWeapon->attacking && !currentWeapon->isThrown());
    if (attackEvents.empty() || throwLaunching || !idle)
        return;
    // The oldest attack goes first; it leaves the queue when its swing is over.
    const AttackEvent event = attackEvents.front();
    updateNetInterpolatedWeapon(event.itemNetId);
    if (!currentWeapon) {
        // Nothing to swing it with: the attack cannot be shown.
        attackEvents.pop_front();
        return;
    }
    Weapon& weapon = *currentWeapon;
    const std::uint16_t properties = weapon.getTypeFlags();
    if ((properties & PROPERTY_ROD) != 0)
        weapon.maxChargeTicks = event.frameTotalLong ? 60 : 14;
    if ((properties & PROPERTY_GENERIC_SCRIPTS) != 0) {
        if (event.swing) {
            weapon.useSwingScript();
        } else if (event.pogo) {
            weapon.usePogoScript(1.f);
        } else if (event.spin) {
            weapon.usePogoSpinScript(1.f);
            bodyRotation = 0.f;
            spinCounter = 0;
        }
    }
    if ((properties & PROPERTY_THROWABLE) != 0 && event.drawn)
        weapon.throwRequested = true;
    if ((properties & PROPERTY_CLOSE_COMBAT) != 0) {
        if (event.cqcUp)
            weapon.useCqcUpScript();
        else if (event.cqcDown)
            weapon.useCqcDownScript();
        else
            weapon.useStabScript();
        if (event.heldAttack) {
            weapon.charging = true;
            weapon.canCharge = true;
            // From the player's speed each time: the fist weapon is swung again and again.
            weapon.speedBonus = attackSpeed + 0.7f;
        } else {
            weapon.speedBonus = attackSpeed;
        }
        if (event.godFist)
            triggerGodFist(true);
    }
    const bool ranged = currentWeaponItem && isRangedItemType(currentWeaponItem->itemType);
    if (ranged) {
        if ((properties & PROPERTY_SLINGS) != 0) {
            if (const std::shared_ptr<Item> ammo = inventory.getAmmoItem())
                weapon.itemType = ammo->itemType;
            weapon.setFacingLeft(event.facingLeft);
        } else if (currentWeaponItem->itemType >= 100) {
            weapon.itemType = currentWeaponItem->itemType;
        }
    }
    weapon.startSwing(0, false, team, 0.f);
    if (ranged)
        weapon.aimAngle = static_cast<float>(aimByte(source)) * 0.7058823f - 90.f;
    isAttacking = true;
    chooseAttackSprite();
}

void Player::stepRemoteWeapon(const StateSample& source)
{
    if (!currentWeapon)
        return;
    const std::shared_ptr<Weapon> weapon = currentWeapon;
    const std::uint32_t flags = source.words[0];
    if (!weapon->attacking || throwLaunching) {
        // A swing that could not start, or an attack pose in the way: the attack is over.
        if (attackEvents.empty() && !throwLaunching)
            return;
        if (weapon->attacking)
            weapon->cancelAttack();
        retireIdleWeapon(weapon);
        if (!attackEvents.empty())
            attackEvents.pop_front();
        return;
    }

    weapon->hitLanded = has(flags, FLAG_WEAPON_HIT);
    if (has(flags, FLAG_WEAPON_CHARGED))
        weapon->chargeTicks = weapon->maxChargeTicks;
    const std::uint16_t properties = weapon->getTypeFlags();
    const bool slingKind = (properties & PROPERTY_SLINGS) != 0;
    if (weapon->attackScript && weapon->attackScript->useAimOrigin && currentWeaponItem
        && isRangedItemType(currentWeaponItem->itemType)) {
        // Halfway toward the received aim each step.
        const float difference = static_cast<float>(aimByte(source)) * 0.012319972f - 1.5707964f
            - weapon->aimAngle * 0.017453294f;
        weapon->aimAngle += difference * 28.647888f;
    }
    const bool faceLeft = attackEvents.empty() || slingKind ? facingLeft : attackEvents.front().facingLeft;
    weapon->stepAttack(faceLeft, false);

    if (!weapon->attacking) {
        retireIdleWeapon(weapon);
        if (!attackEvents.empty())
            attackEvents.pop_front();
        return;
    }
    // The server's copy let go of a held swing.
    if (weapon->charging && !has(flags, FLAG_WEAPON_HELD_ATTACK) && !has(flags, FLAG_ATTACK_HELD))
        weapon->stopSwing();
}

void Player::updateNetInterpolatedWeapon(std::int32_t itemNetId)
{
    if (isClientSide != isServerSide) {
        LOG(L_DEBUG) << "Player::updateNetInterpolatedWeapon"
                     << ": isClientSide=" << isClientSide << " isServerSide=" << isServerSide;
    }
    const auto equipBone = [this]() {
        if (!currentWeapon || !isBone(*currentWeapon))
            setCurrentWeapon(std::make_shared<Weapon>("player-swing", "bone-melee"), nullptr);
    };
    if (isSkeleton)
        equipBone();
    if (itemNetId < 1) {
        if (isSkeleton) {
            LOG(L_CLIENT) << "Player::updateNetInterpolatedWeapon"
                          << ":Equipping Skeleton's boneWeapon.";
            equipBone();
        } else {
            setCurrentWeapon(unarmedWeapon, nullptr);
        }
        LOG(L_CLIENT) << "Player::updateNetInterpolatedWeapon"
                      << ": No weapon to update. netWeaponParentId=" << itemNetId;
        return;
    }

    std::shared_ptr<Entity> entity;
    bool listed = false;
    if (level != nullptr && level->entitiesByNetId != nullptr) {
        const auto found = level->entitiesByNetId->find(itemNetId);
        listed = found != level->entitiesByNetId->end();
        if (listed)
            entity = found->second;
    } else if (level != nullptr) {
        entity = level->getEntityByNetId(itemNetId);
        listed = entity != nullptr;
    }
    if (!listed) {
        LOG(L_ERROR) << "Player::updateNetInterpolatedWeapon"
                     << ": Couldn't find weaponParent in netEntities.";
        return;
    }
    if (!entity) {
        LOG(L_ERROR) << "Player::updateNetInterpolatedWeapon"
                     << ": e is nullptr?!?!";
        return;
    }
    const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(entity);
    if (!item || entity->type != EntityType::ITEM) {
        LOG(L_ERROR) << "Player::updateNetInterpolatedWeapon"
                     << ": weaponParent is not an Item.";
        return;
    }
    if (!isWeaponItemType(item->itemType)) {
        LOG(L_ERROR) << "Player::updateNetInterpolatedWeapon"
                     << ": weaponParent is an Item, but not a weapon.";
        return;
    }
    if (currentWeapon && currentWeapon->attacking)
        currentWeapon->stopSwing();
    const std::shared_ptr<Weapon> weapon = item->getWeapon();
    if (!weapon) {
        LOG(L_ERROR) << "Player::updateNetInterpolatedWeapon"
                     << ": weaponParent is an Item, but not a weapon.";
        return;
    }
    LOG(L_CLIENT) << "Player::updateNetInterpolatedWeapon"
                  << ": equipping new weapon: " << weapon->getName();
    setCurrentWeapon(weapon, item);
}
