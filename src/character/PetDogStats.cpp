// The dog's stats: what it takes from its owner's level, equipment and pet trees, and the potions its owner shares
// with it.
#include "character/PetDog.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemKindTable.h"
#include "player/Player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace {

// The labels of the equipment stats in the debug printout, by stat index.
constexpr std::array<const char*, PetDog::STAT_COUNT> STAT_LABELS = { "itemStats[STR]: ", "itemStats[INT]: ",
    "itemStats[DEX]: ", "itemStats[LUK]: ", "itemStats[VIT]: ", "itemStats[SPD]: ", "itemStats[RES_FIRE]: ",
    "itemStats[RES_COLD]: ", "itemStats[RES_POIS]: ", "itemStats[RES_ELEC]: " };

// The background whose poison potions heal.
constexpr std::uint8_t SNAKE_EATER_BACKGROUND = 10;
constexpr std::int32_t POISON_POTION = 7;

// Potions whose stat point stays with the dog for the rest of the run.
struct LastingPotion {
    std::int32_t itemType;
    PetDog::Stat stat;
};
constexpr LastingPotion LASTING_POTIONS[] = {
    { 13, PetDog::STAT_STR }, // Potion of Strength
    { 14, PetDog::STAT_INT }, // Potion of Intelligence
    { 15, PetDog::STAT_DEX }, // Potion of Dexterity
    { 16, PetDog::STAT_LUK }, // Potion of Luck
    { 17, PetDog::STAT_VIT }, // Potion of Vitality
    { 18, PetDog::STAT_SPD }, // Potion of Speed
    { 19, PetDog::STAT_RES_FIRE }, // Potion of Fire Resistance
    { 20, PetDog::STAT_RES_COLD }, // Potion of Cold Resistance
    { 21, PetDog::STAT_RES_ELEC }, // Potion of Lightning Resistance
    { 22, PetDog::STAT_RES_POIS }, // Potion of Poison Resistance
};

// Potions that give the dog a timed effect.
struct TimedPotion {
    std::int32_t itemType;
    std::int32_t statusType;
    std::int32_t duration;
    float magnitude;
};
constexpr TimedPotion TIMED_POTIONS[] = {
    { 6, STATUS_REGENERATION, 300, 0.02f }, // Potion of Regeneration
    { POISON_POTION, STATUS_REGENERATION, 150, 0.02f }, // Potion of Poison, for a Snake Eater's dog only
    { 8, STATUS_FEATHERFALL, 3600, 1.f }, // Potion of Featherfall
    { 9, STATUS_SPEEDY, 3600, 2.f }, // Potion of Quickness
    { 10, STATUS_STONE_SKIN, 3600, 6.f }, // Potion of Defense
    { 11, STATUS_STRENGTH, 3600, 4.f }, // Potion of Vigor
    { 12, STATUS_MAGIC_POWER, 3600, 3.f }, // Potion of Magic
};

// Effects of these kinds outlast the floor; every other effect a potion gives the dog lasts until the floor changes
// (the mark a drunk potion's effect takes on its drinker too).
bool outlastsTheFloor(std::int32_t statusType)
{
    return statusType == STATUS_REGENERATION || statusType == STATUS_POISONED || statusType == STATUS_STUNNED
        || statusType == STATUS_FROZEN || statusType == STATUS_DEAD || statusType == STATUS_UNBOUNDED_SIGHT;
}

// A stat value in whole points: truncated, and held inside what a 32-bit stat can take (a value from a save or the
// network may be any float).
std::int64_t wholePoints(float value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int64_t>(std::clamp(value, -2147483520.f, 2147483520.f));
}

std::int32_t saturated(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void addToStat(PetDog::Stats& stats, PetDog::Stat stat, std::int64_t amount)
{
    stats[stat] = saturated(static_cast<std::int64_t>(stats[stat]) + amount);
}

// Effects on the dog that raise or lower its armour: recomputing the stats sets the armour afresh, so the running
// ones are counted in again (strength from effects has a field of its own, strengthBonus).
bool changesArmour(std::int32_t statusType)
{
    return statusType == STATUS_STONE_SKIN || statusType == STATUS_FAIRY_FIRE
        || statusType == STATUS_CORRUPTED_FAIRY_FIRE;
}

} // namespace

void PetDog::updateStats(bool fullHeal)
{
    const std::shared_ptr<Player> player = owner.lock();
    if (!player)
        return;

    itemStats.fill(0);
    const std::shared_ptr<Weapon> bite = biteWeapon.lock();
    const std::shared_ptr<Weapon> lunge = lungeWeapon.lock();
    if (ownerPerks.petWeaponBond && bite && lunge) {
        const std::shared_ptr<Item> item = player->inventory.getMeleeWeaponItem();
        weaponAttributes.clear();
        if (!item) {
            bite->setAttributes({});
            lunge->setAttributes({});
        } else {
            LOG(L_DEBUG) << "PetDog::updateStats"
                         << " Updating weapon attributes...";
            for (const ItemAttribute& attribute : item->attributes)
                addAttributeStats(attribute);
            bite->setAttributes(item->attributes);
            lunge->setAttributes(item->attributes);
            weaponAttributes = bite->attributes;
            for (const ItemAttribute& attribute : weaponAttributes) {
                LOG(L_DEBUG) << "PetDog::updateStats"
                             << " have attrib " << ItemAttribute::getStringFromType(attribute.type);
            }
        }
    }
    if (ownerPerks.petArmorBond) {
        if (const std::shared_ptr<Item>& armour = player->inventory.equipment[EQUIP_BODY])
            for (const ItemAttribute& attribute : armour->attributes)
                addAttributeStats(attribute);
    }
    if (ownerPerks.petWeaponBond || ownerPerks.petArmorBond) {
        LOG(L_DEBUG) << "PetDog::updateStats"
                     << " Pet Item Stats: ";
        for (std::size_t i = 0; i < STAT_COUNT; ++i) {
            LOG(L_DEBUG) << "PetDog::updateStats"
                         << " " << STAT_LABELS[i] << itemStats[i];
        }
    }

    std::array<std::int64_t, STAT_COUNT> total {};
    for (std::size_t i = 0; i < STAT_COUNT; ++i)
        total[i] = static_cast<std::int64_t>(baseStats[i]) + itemStats[i];
    const std::int64_t ownerLevel = player->experienceLevel;

    std::int64_t attack = total[STAT_STR] / 2 + 3 + ownerLevel / 2;
    std::int64_t armour = ownerLevel / 2 + 2;
    maxSpeed = std::max(1.f, static_cast<float>(total[STAT_SPD]) * 0.1f + 1.6f);
    agilityFactor = 1.f - std::max(static_cast<float>(total[STAT_DEX]) * 0.05f, 0.4f);
    critChance = static_cast<float>(total[STAT_LUK]) * 0.04f + (ownerPerks.petCriticalHits ? 0.15f : 0.f);
    const std::int64_t resistanceBonus = std::min<std::int64_t>(ownerLevel / 4, 3);
    if (auraActive) {
        attack += 4;
        armour = ownerLevel / 2 + 4;
        maxSpeed += 0.2f;
    }
    attackPower = saturated(attack);
    armor = saturated(armour);
    fireResistance = saturated(total[STAT_RES_FIRE] + resistanceBonus);
    coldResistance = saturated(total[STAT_RES_COLD] + resistanceBonus);
    electricResistance = saturated(total[STAT_RES_ELEC] + resistanceBonus);
    poisonResistance = saturated(total[STAT_RES_POIS] + resistanceBonus);
    for (const std::unique_ptr<StatusEffect>& effect : statusEffects)
        if (effect && !effect->ended && changesArmour(effect->type))
            applyStatusEffectStats(*effect, true);

    const float oldMaximum = maxHp;
    maxHp = static_cast<float>(std::max<std::int64_t>(10, total[STAT_VIT] * 10 + ownerLevel * 10 + 80));
    if (fullHeal)
        hp = maxHp;
    else
        hp += maxHp - oldMaximum;
}

void PetDog::addAttributeStats(const ItemAttribute& attribute)
{
    const std::int64_t v = wholePoints(attribute.value);
    switch (attribute.type) {
    case ATTRIBUTE_STR:
        addToStat(itemStats, STAT_STR, v);
        break;
    case ATTRIBUTE_DEX:
        addToStat(itemStats, STAT_DEX, v);
        break;
    case ATTRIBUTE_VIT:
        addToStat(itemStats, STAT_VIT, v);
        break;
    case ATTRIBUTE_SPD:
        addToStat(itemStats, STAT_SPD, v);
        break;
    case ATTRIBUTE_INT:
        addToStat(itemStats, STAT_INT, v);
        break;
    case ATTRIBUTE_LUK:
        addToStat(itemStats, STAT_LUK, v);
        break;
    case ATTRIBUTE_RESIST_FIRE:
        addToStat(itemStats, STAT_RES_FIRE, v);
        break;
    case ATTRIBUTE_RESIST_COLD:
        addToStat(itemStats, STAT_RES_COLD, v);
        break;
    case ATTRIBUTE_RESIST_POISON:
        addToStat(itemStats, STAT_RES_POIS, v);
        break;
    case ATTRIBUTE_RESIST_ELEC:
        addToStat(itemStats, STAT_RES_ELEC, v);
        break;
    case ATTRIBUTE_RESIST_ALL:
        for (Stat stat : { STAT_RES_FIRE, STAT_RES_COLD, STAT_RES_POIS, STAT_RES_ELEC })
            addToStat(itemStats, stat, v);
        break;
    default:
        break;
    }
}

void PetDog::quaff(std::int32_t itemType)
{
    if (isServerSide != isClientSide) {
        LOG_SIDE(isServerSide, isClientSide) << "PetDog::quaff"
                                             << " " << itemType;
    }

    for (const LastingPotion& potion : LASTING_POTIONS) {
        if (potion.itemType == itemType) {
            addToStat(baseStats, potion.stat, 1);
            return;
        }
    }

    // A timed effect is the authority's to give; a client's copy takes it from the replicated state.
    if (isClientSide)
        return;
    for (const TimedPotion& potion : TIMED_POTIONS) {
        if (potion.itemType != itemType)
            continue;
        if (itemType == POISON_POTION) {
            const std::shared_ptr<Player> player = owner.lock();
            if (!player || !player->hasBackground(SNAKE_EATER_BACKGROUND))
                return;
        }
        const std::shared_ptr<Unit> self = std::static_pointer_cast<Unit>(weak_from_this().lock());
        if (!self)
            return;
        auto effect = std::make_unique<StatusEffect>(self, potion.statusType, potion.duration, potion.magnitude);
        if (!outlastsTheFloor(potion.statusType))
            effect->permanent = true;
        addStatusEffect(std::move(effect));
        return;
    }
}
