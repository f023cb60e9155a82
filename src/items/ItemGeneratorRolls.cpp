// Random item creation: the curse roll, the primary and secondary attribute rolls and which attributes an item
// may carry. Every draw comes from the generator's own engine, so a run's items follow the run's seed.
#include "base/Log.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"

#include <algorithm>
#include <cstdlib>

namespace {

// These rings skip the primary attribute roll but still take the secondary ones, and they end up
// unidentified even if nothing was added. 208 and 211 are not in the list, so they can roll a
// primary.
bool isFixedRing(std::int32_t itemType)
{
    return itemType == 205 || itemType == 206 || itemType == 207 || itemType == 209 || itemType == 210;
}

bool isWearable(const Item& item)
{
    return ItemKindTable::isWornSlot(item.equipSlot);
}

// Relies on the enum keeping the resistances in one unbroken run, the four single ones first and
// the all-round one last.
bool isResistance(std::int32_t type)
{
    return type >= ATTRIBUTE_RESIST_FIRE && type <= ATTRIBUTE_RESIST_ALL;
}

// Only the kerchief and the incomplete ring take the chest attributes and the all-round resistance.
bool isChestCharmKind(std::int32_t itemType)
{
    return itemType == 107 || itemType == 139;
}

} // namespace

// Creates the item, then rolls in a fixed order: curse, primary, artifact flag, secondaries by
// chance, magic find extras, guaranteed minimum. Each draw moves the shared engine on, so adding,
// dropping or reordering one changes the later rolls of the same seed. Items that are neither worn
// nor weapons go straight to naming and cost.
std::shared_ptr<Item> ItemGenerator::generateNewRandomItemOfType(Level* level, float x, float y, std::int32_t itemType,
    std::int32_t itemLevel, bool allowUnique, std::int32_t magicFind)
{
    std::shared_ptr<Item> item = newItem(level, x, y, itemType);
    const bool fixedRing = isFixedRing(itemType);

    bool primaryAdded = false;
    int secondaryAdded = 0;
    if (isWearable(*item) || item->isMeleeWeapon() || item->isRangedWeapon()) {
        // Curse: 6%, and a point more for every point of bad luck in finding.
        float curseChance = 0.06f;
        // A magicFind of -10 gives 0.06 + 0.10 = 0.16; a positive one does not lower the chance.
        if (magicFind < 0)
            curseChance += 0.01f * static_cast<float>(std::abs(magicFind));
        if (curseChance > drawFloat())
            item->setCursed(true, false);

        // Wands take the curse roll only.
        if (!item->isWand()) {
            // Both numbers are drawn even for a fixed ring or when allowUnique already decides, so
            // these cases use up the same draws.
            const float r1 = drawFloat();
            const float r2 = drawFloat();
            const float mf = static_cast<float>(magicFind);
            // The comparison binds tighter than the ||. A magicFind of 20 gives a threshold of
            // 0.15.
            const bool uniqueAllowed = allowUnique || 0.05f + 0.005f * mf > r1;
            // Here magic find works against going without a primary: the threshold is 0.05 at 0,
            // 0.10 at -10 and 0 at 10.
            if (!fixedRing && !(0.05f - 0.005f * mf > r2))
                primaryAdded = addPrimaryAttribute(itemLevel, uniqueAllowed, *item);

            // Has to come after the primary and before the secondaries, because the flag raises
            // their starting chance, their minimum count and, in addSecondaryAttribute, the share
            // of good rolls.
            if (std::any_of(item->attributes.begin(), item->attributes.end(),
                    [](const ItemAttribute& attribute) { return ItemAttribute::isUnique(attribute.type); }))
                item->artifact = true;

            // Each further secondary is three quarters as likely as the one before.
            float p = (item->artifact ? 0.7f : 0.4f) + 0.08f * static_cast<float>(itemLevel);
            // At item level 3 an ordinary item starts at 0.4 + 0.24 = 0.64, then 0.48, then 0.36;
            // an artifact starts at 0.94. A failed add lowers p too.
            float r = drawFloat();
            while (p > r) {
                if (addSecondaryAttribute(*item, itemLevel, false, false, false))
                    ++secondaryAdded;
                r = drawFloat();
                p *= 0.75f;
            }

            // Magic find adds between half and all of a third of its value.
            if (magicFind > 0) {
                // A magicFind of 20 gives n = 6, half = 3 and a target of 3 to 6. The max keeps n
                // at 1 for values of 1 and 2, where the target is 0 or 1.
                const int n = std::max(1, magicFind / 3);
                const int half = n / 2;
                const int target = half + drawInt() % (n - half + 1);
                int added = 0;
                // The cap on calls ends the loop when addSecondaryAttribute keeps failing, for
                // instance because no attribute fits the item.
                for (int calls = 0; added < target && calls < 50; ++calls) {
                    if (addSecondaryAttribute(*item, itemLevel, false, false, false))
                        ++added;
                }
                secondaryAdded += added;
                LOG(L_DEBUG) << "ItemGenerator::generateNewRandomItemOfType"
                             << " Added " << added << " extra item attributes (possible: [" << half << ", " << n
                             << "]) due to a magicFindModifier of " << magicFind;
            }

            const int minimum = item->artifact ? 3 : 1;
            // Tops up the rolls above: an artifact with one secondary gets two more. An item that
            // can take none still ends below the minimum after 20 calls.
            for (int calls = 0; secondaryAdded < minimum && calls < 20; ++calls) {
                if (addSecondaryAttribute(*item, itemLevel, false, false, false))
                    ++secondaryAdded;
            }
        }

        // A curse alone does not lead in here, so a cursed wand passes this block by.
        if (primaryAdded || fixedRing || secondaryAdded > 0) {
            item->identified = false;
            item->refreshDescription();
        }
    }

    setRandomName(*item);
    item->generateCost();
    item->setNameAndDescription(false);
    if (uniqueItemTypes.count(itemType) != 0)
        spawnedUniqueItemTypes.insert(itemType);
    return item;
}

// Collects the types in the primary range that this item may carry at this level and picks one
// with a single draw. Returns false and leaves the item untouched when nothing fits. The range
// follows the enum order, so a new primary type has to sit between the two bounds.
bool ItemGenerator::addPrimaryAttribute(std::int32_t itemLevel, bool allowUnique, Item& item)
{
    std::vector<std::int32_t> candidates;
    for (std::int32_t type = ATTRIBUTE_LIFE_STEAL; type <= ATTRIBUTE_MAGE_HEIRLOOM; ++type) {
        // A unique attribute is on offer only while it is missing from spawnedUniqueAttributes;
        // the insert further down takes it out of later rolls.
        if (ItemAttribute::isUnique(type) && (!allowUnique || spawnedUniqueAttributes.count(type) != 0))
            continue;
        if (canHaveAttribute(type, item) && withinResistanceLimit(item, type)
            && ItemAttribute::getMinimumItemLevel(type) <= itemLevel)
            candidates.push_back(type);
    }
    if (candidates.empty()) {
        LOG(L_DEBUG) << "No possible attributes for item: " << item.getDisplayName();
        return false;
    }
    // The list must not be empty here, as a modulo by zero is undefined. A draw of 17 among 5
    // candidates picks index 2.
    const std::int32_t type = candidates[static_cast<std::size_t>(drawInt()) % candidates.size()];

    float value = 1.f;
    switch (type) {
    case ATTRIBUTE_LIGHT_RADIUS:
        value = 3.f;
        break;
    case ATTRIBUTE_JUMP_DAMAGE:
        value = 5.f;
        break;
    case ATTRIBUTE_WEAPON_REACH:
        value = 4.f;
        break;
    case ATTRIBUTE_SLAYING: {
        const float r = drawFloat();
        // Evenly spread draws from 0 to 1 give 1 in 65%, 2 in 27% and 3 in 8% of cases. No other
        // primary takes this extra draw.
        value = r < 0.65f ? 1.f : r < 0.92f ? 2.f : 3.f;
        break;
    }
    default:
        break;
    }

    if (ItemAttribute::isUnique(type)) {
        LOG(L_DEBUG) << "Unique attribute spawning.";
        spawnedUniqueAttributes.insert(type);
    }
    item.addAttribute(ItemAttribute::make(value, type));
    return true;
}

// Selects like the primary roll, but the value gets a sign and a size. Types the item already has
// are not filtered out, resistances aside, so repeated calls can pick the same one. False means
// nothing was added, for lack of candidates or through a bad poison roll, so callers count
// results, not calls.
bool ItemGenerator::addSecondaryAttribute(
    Item& item, std::int32_t itemLevel, bool forceGood, bool forceBad, bool blessed)
{
    std::vector<std::int32_t> candidates;
    for (std::int32_t type = ATTRIBUTE_STR; type <= ATTRIBUTE_WEAPON_POISON; ++type) {
        if (canHaveAttribute(type, item) && withinResistanceLimit(item, type)
            && ItemAttribute::getMinimumItemLevel(type) <= itemLevel)
            candidates.push_back(type);
    }
    if (candidates.empty()) {
        LOG(L_DEBUG) << "ItemGenerator::addSecondaryAttribute"
                     << " No possible secondary attributes for item: " << item.getDisplayName()
                     << ". ilvl: " << itemLevel << ", G|B: " << (forceGood ? 1 : 0) << "|" << (forceBad ? 1 : 0);
        return false;
    }
    const std::int32_t type = candidates[static_cast<std::size_t>(drawInt()) % candidates.size()];
    // r1 sets the size of the value and r2 its sign; both are drawn even when a force flag settles
    // the sign.
    const float r1 = drawFloat();
    float r2 = drawFloat();
    // Moves the limit for a good roll from 0.8 to 0.9 for artifacts: a draw of 0.85 becomes 0.75
    // and counts as good.
    if (item.artifact)
        r2 -= 0.1f;
    // forceBad wins if both flags are set.
    const bool good = (forceGood || r2 < 0.8f) && !forceBad;

    float value = 0.f;
    switch (type) {
    case ATTRIBUTE_STR:
    case ATTRIBUTE_DEX:
    case ATTRIBUTE_VIT:
    case ATTRIBUTE_INT:
        value = good ? (r1 < 0.95f ? 1.f : 2.f) : (r1 < 0.8f ? -1.f : -2.f);
        break;
    case ATTRIBUTE_LUK:
        value = good ? (r1 < 0.8f ? 1.f : 2.f) : (r1 < 0.8f ? -1.f : -2.f);
        break;
    case ATTRIBUTE_RESIST_FIRE:
    case ATTRIBUTE_RESIST_COLD:
    case ATTRIBUTE_RESIST_POISON:
    case ATTRIBUTE_RESIST_ELEC:
        value = good ? 1.f : (r1 < 0.5f ? -1.f : -2.f);
        break;
    case ATTRIBUTE_WEAPON_POISON:
        // Poison only ever helps its wielder: a bad roll brings nothing.
        if (!good)
            return false;
        value = 25.f;
        break;
    default: // speed, defense and the all-round resistance
        value = good ? 1.f : -1.f;
        break;
    }

    ItemAttribute attribute = ItemAttribute::make(value, type);
    attribute.blessed = blessed;
    item.addAttribute(std::move(attribute));
    return true;
}

// Goes by item kind or equip slot alone; the callers check level and resistances. An attribute
// without a case here falls to the default and stays out of both candidate lists.
bool ItemGenerator::canHaveAttribute(std::int32_t attributeType, const Item& item) const
{
    const std::int32_t kind = item.itemType;
    switch (attributeType) {
    case ATTRIBUTE_LIFE_STEAL:
    case ATTRIBUTE_EMITS_SPIRITS:
    case ATTRIBUTE_FAIRY_FIRE:
    case ATTRIBUTE_SLOW_ON_STRIKE:
    case ATTRIBUTE_STRONG_POISON:
    case ATTRIBUTE_MIDAS:
    case ATTRIBUTE_SPLASH_ATTACK:
    case ATTRIBUTE_WEAPON_POISON:
        return ItemKindTable::isMeleeWeapon(kind);
    case ATTRIBUTE_KNOCKBACK:
    case ATTRIBUTE_BURN:
    case ATTRIBUTE_FREEZE:
    case ATTRIBUTE_SHOCK:
        return ItemKindTable::isWeapon(kind);
    case ATTRIBUTE_ARROW_NO_GRAVITY:
    case ATTRIBUTE_ARROW_LIGHT:
    case ATTRIBUTE_ARROW_TRAJECTORY:
    case ATTRIBUTE_ARROW_MULTI:
    case ATTRIBUTE_HOMING_ARROW:
        return ItemKindTable::isRangedWeapon(kind);
    case ATTRIBUTE_BREATH_UNDERWATER:
    case ATTRIBUTE_HARD_HEAD:
    case ATTRIBUTE_SLOW_AURA:
    case ATTRIBUTE_FREEZE_AURA:
    case ATTRIBUTE_FLAME_AURA:
    case ATTRIBUTE_SPELL_COST_REDUCTION:
        return item.equipSlot == EQUIP_HEAD;
    case ATTRIBUTE_BERSERK:
    case ATTRIBUTE_TRUE_SIGHT:
    case ATTRIBUTE_FAMILIAR_SHOOTER:
    case ATTRIBUTE_FAMILIAR_HEALER:
    case ATTRIBUTE_FAMILIAR_MELEE:
    case ATTRIBUTE_REINCARNATE:
    case ATTRIBUTE_FAMILIAR_MASTER:
        return item.equipSlot == EQUIP_NECK;
    case ATTRIBUTE_COIN_HEAL:
    case ATTRIBUTE_MORTAL:
    case ATTRIBUTE_ARMOR_BURN:
    case ATTRIBUTE_ARMOR_SHOCK:
    case ATTRIBUTE_ARMOR_FREEZE:
    case ATTRIBUTE_ARMOR_POISON:
    case ATTRIBUTE_ARMOR_REFLECT:
    case ATTRIBUTE_ARMOR_SPIRITS:
    case ATTRIBUTE_ARMOR_INCORPOREAL:
    case ATTRIBUTE_SPIKE_BREAKING:
    case ATTRIBUTE_FLAPPY_JUMP:
    case ATTRIBUTE_REPULSE_ATTACKERS:
    case ATTRIBUTE_MAGIC_SHIELD:
        return item.equipSlot == EQUIP_BODY;
    case ATTRIBUTE_GRAB_WALLS:
    case ATTRIBUTE_THROWING:
    case ATTRIBUTE_PHASE_HORIZONTAL:
    case ATTRIBUTE_PUNCH:
    case ATTRIBUTE_RANGE_FOCUS:
    case ATTRIBUTE_WEAPON_REACH:
    case ATTRIBUTE_EXPLOSION_AFFINITY:
        return item.equipSlot == EQUIP_HANDS;
    case ATTRIBUTE_LIGHT_RADIUS:
    case ATTRIBUTE_GREEDY:
    case ATTRIBUTE_SLAYING:
    case ATTRIBUTE_PROTECTION:
    case ATTRIBUTE_PROJECTILE_DEFLECTION:
    case ATTRIBUTE_MAGIC_FIND:
        return item.equipSlot == EQUIP_RING;
    case ATTRIBUTE_DOUBLE_JUMP:
    case ATTRIBUTE_TRIPLE_JUMP:
    case ATTRIBUTE_FIRE_WALK:
    case ATTRIBUTE_BOUNCY:
    case ATTRIBUTE_SUPER_SPEED:
    case ATTRIBUTE_JUMP_DAMAGE:
    case ATTRIBUTE_HEAVY:
    case ATTRIBUTE_JUMP_SPEED:
    case ATTRIBUTE_WALK_CHARGE_DAMAGE:
    case ATTRIBUTE_SWIM:
    case ATTRIBUTE_FEATHERFALL:
    case ATTRIBUTE_SNEAKY:
    case ATTRIBUTE_PHASE_VERTICAL:
    case ATTRIBUTE_FIRE_JUMP:
        return item.equipSlot == EQUIP_FEET;
    case ATTRIBUTE_CHEST_SPIRITS:
    case ATTRIBUTE_CHEST_HEAL:
    case ATTRIBUTE_RESIST_ALL:
        return isChestCharmKind(kind);
    case ATTRIBUTE_STR:
    case ATTRIBUTE_DEX:
    case ATTRIBUTE_SPD:
    case ATTRIBUTE_INT:
    case ATTRIBUTE_LUK:
        return true;
    case ATTRIBUTE_DEFENSE:
        return isWearable(item);
    case ATTRIBUTE_VIT:
    case ATTRIBUTE_RESIST_FIRE:
    case ATTRIBUTE_RESIST_COLD:
    case ATTRIBUTE_RESIST_POISON:
    case ATTRIBUTE_RESIST_ELEC:
        return !ItemKindTable::isWeapon(kind);
    default:
        // The rest come only with an item's kind or from other effects.
        return false;
    }
}

// Lets a further resistance, good or bad, onto an item only while those it has add up to zero or
// less.
bool ItemGenerator::withinResistanceLimit(const Item& item, std::int32_t attributeType) const
{
    if (!isResistance(attributeType))
        return true;
    // With -2 fire the sum is -2 and another may come; with +1 cold it is 1 and none may. The
    // all-round one stands for all four, so +1 there weighs 4.
    int sum = 0;
    for (const ItemAttribute& attribute : item.attributes) {
        if (attribute.type >= ATTRIBUTE_RESIST_FIRE && attribute.type <= ATTRIBUTE_RESIST_ELEC)
            sum += static_cast<int>(attribute.value);
        else if (attribute.type == ATTRIBUTE_RESIST_ALL)
            sum += 4 * static_cast<int>(attribute.value);
    }
    return sum <= 0;
}
