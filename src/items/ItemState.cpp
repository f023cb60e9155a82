// An item's state: identification, curses, enchanting, its price, container items and the small queries.
#include "base/Log.h"
#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/PotionEffect.h"
#include "level/Level.h"
#include "player/Player.h"

#include <algorithm>
#include <limits>
#include <random>

namespace {

// The same id is defined in ItemRoomData.cpp and ItemSpellBook.cpp; the three must agree.
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::int32_t BOOMERANG = 101;
constexpr std::int32_t ENCHANTED_BOOMERANG = 102;
constexpr std::uint8_t SNAKE_EATER_BACKGROUND = 10;

// Null when the entity is gone or is not a Player; callers treat both as having no owner.
std::shared_ptr<Player> livePlayer(const std::weak_ptr<Entity>& entity)
{
    return std::dynamic_pointer_cast<Player>(entity.lock());
}

// The price's own draws: a generator of the item's seed, so that pricing moves no other random stream.
struct PriceDraws {
    explicit PriceDraws(std::uint32_t seed)
        : engine(seed)
    {
    }
    // The top bit is masked off so that the int is never negative and the remainders taken from it
    // stay in range.
    int randomInt() { return static_cast<int>(engine() & 0x7fffffffu); }
    float randomFloat() { return canonicalFromDraw(static_cast<std::uint32_t>(engine())); }
    // The standard fixes this engine's sequence for a given seed, and no standard distribution is
    // put on top, since their results differ between libraries.
    std::mt19937 engine;
};

} // namespace

void Item::HeldTween::advance()
{
    if (!running())
        return;
    if (delay > 0.f) {
        // Each call is one step of 1. When the delay ends within a step, the rest of that step
        // goes to the tween: a delay of 0.4 drops to -0.6, and the tween's time grows by 0.6.
        delay -= 1.f;
        if (delay < 0.f)
            tween.time -= delay;
    } else {
        tween.time += 1.f;
    }
}

void Item::identify()
{
    // Potions and scrolls are identified by type through the generator, even if this one already
    // was. The flash below is only for an item that was still unidentified.
    if ((isPotion() || isScroll()) && itemGenerator != nullptr)
        itemGenerator->setIdentified(itemType);
    if (!identified) {
        identified = true;
        whiteFlash = 20;
    }
    refreshDescription();
}

void Item::setCursed(bool newCursed, bool newGodCursed)
{
    // Without a change nothing may run: the version would rise and worn effects would be swapped
    // for no reason.
    if (cursed == newCursed && godCursed == newGodCursed)
        return;
    if (!isClientSide)
        ++attributeVersion;
    // The worn item's effects move from the old variant to the new one. The attributes equip leaves out (those
    // of a weapon that act through its attacks) are left out here too, so that every removal matches its
    // application.
    const std::shared_ptr<Player> player = livePlayer(owner);
    if (player && isEquipped()) {
        // The old variant has to be read before the fields are overwritten below, or the wrong
        // effects would be removed. A god-cursed item uses the variant of an uncursed one.
        const bool oldVariant = attributeCursedVariant();
        const bool newVariant = newCursed && !newGodCursed;
        for (const ItemAttribute& attribute : attributes) {
            if (attribute.weaponBound && isWeapon())
                continue;
            attribute.applyEffect(oldVariant, false, player);
            attribute.applyEffect(newVariant, true, player);
        }
    }
    // Compares with the old value, so it must come before the assignment.
    if (cursed && !newCursed)
        curseLiftFlash = 30;
    cursed = newCursed;
    godCursed = newGodCursed;
    // Runs after the assignment, so that the texts describe the new variant.
    for (ItemAttribute& attribute : attributes)
        attribute.setNameAndDescription(attributeCursedVariant());
    if (itemGenerator != nullptr)
        itemGenerator->setRandomName(*this);
    refreshDescription();
    if (player)
        player->updateStats(false, false);
}

// Adds one attribute and returns whether the roll was good. On a client it only rolls and returns
// that result, leaving the item unchanged. Without a level it does nothing and returns false.
bool Item::enchant(bool alwaysGood, bool blessing)
{
    if (level == nullptr)
        return false;
    // A worn item leaves its place for the enchantment through its owner's inventory (a forced unequip keeps
    // its blessings) and is worn again afterwards.
    const bool wasEquipped = isEquipped();
    // This strong reference keeps the item alive while it is out of the equipment.
    const std::shared_ptr<Item> self = std::static_pointer_cast<Item>(weak_from_this().lock());
    if (wasEquipped && !isClientSide && self) {
        if (const std::shared_ptr<Player> player = livePlayer(owner))
            player->inventory.unequipItem(true, self);
    }
    // The number is drawn even when alwaysGood or blessing settles the outcome, and before the
    // client returns, so each call takes exactly one draw here. Otherwise one in ten enchantments
    // is harmful.
    const float r = randomFloat();
    const bool good = r < 0.9f || alwaysGood || blessing;
    const std::int32_t rollLevel = blessing ? 1 : level->floor;
    if (isClientSide)
        return good;
    ++attributeVersion;
    if (itemGenerator != nullptr)
        itemGenerator->addSecondaryAttribute(*this, rollLevel, good, !good, blessing);
    refreshDescription();
    whiteFlash = 20;
    // Done while the item is off, so setCursed has no worn effects to swap and equipping it again
    // starts from the final state. A blessing does not lift a curse, and a god curse stays.
    if (good && !blessing && cursed && !godCursed)
        setCursed(false, false);
    if (wasEquipped && self) {
        if (const std::shared_ptr<Player> player = livePlayer(owner))
            player->inventory.equipItem(self, 1);
    }
    return good;
}

// Works the price out from the seed, the attributes and the curse and artifact flags, so these
// must be set first; setSkill calls it again after changing the seed. The order of the draws is
// part of the result: adding or moving one changes the prices that existing seeds give.
void Item::generateCost()
{
    PriceDraws draws(seed);
    // Kinds not listed below keep the cost they hold as their base.
    float price = cost;
    if (isPotion())
        price = static_cast<float>(draws.randomInt() % 5 + 19);
    else if (isArmor())
        price = static_cast<float>(draws.randomInt() % 10 + 35);
    else if (isMeleeWeapon() || isRangedWeapon())
        price = static_cast<float>(draws.randomInt() % 10 + 21);
    else if (isScroll())
        price = static_cast<float>(draws.randomInt() % 4 + 12);
    else if (itemType == SPELL_BOOK)
        price = 35.f;
    else if (itemType == BOOMERANG)
        price = 40.f;
    else if (itemType == ENCHANTED_BOOMERANG)
        price = 120.f;

    int harmful = 0;
    for (const ItemAttribute& attribute : attributes) {
        // Harmful attributes draw nothing here; each of the others adds 5 to 24.
        if (attribute.negative)
            ++harmful;
        else
            price += static_cast<float>(draws.randomInt() % 20 + 5);
    }
    if (harmful > 0) {
        // The total taken grows with the number of harmful attributes and is split evenly, each
        // then taking between half and all of its share. At a price of 40, one takes 4 to 8 (20
        // percent is 8); two share 20, so each takes 5 to 10.
        const double factor = harmful == 1 ? 0.2 : (harmful == 2 ? 0.5 : 0.75);
        // A price from another peer's detail block can be any finite float: clamp before it becomes an int.
        const int taken = static_cast<int>(std::clamp(
            static_cast<double>(price) * factor, 1.0, static_cast<double>(std::numeric_limits<int>::max())));
        const int share = taken / harmful;
        const int half = static_cast<int>(static_cast<float>(share) * 0.5f);
        const int span = share - half;
        for (int i = 0; i < harmful; ++i)
            price -= static_cast<float>(span) * draws.randomFloat() + static_cast<float>(half);
    }
    if (artifact)
        price *= 1.5f;
    if (cursed)
        price *= 0.7f;
    // Reductions never bring the price below 1.
    cost = std::max(price, 1.f);
}

// Once the owner is cleared, isEquipped and isInQuickSlot answer false and makePotionEffect gives
// null, as all three go through the owner.
void Item::clearOwner()
{
    owner.reset();
    taker.reset();
}

void Item::addStoredItem(const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    // This flag keeps isPickuable false while the item is inside.
    item->stored = true;
    // An item that already belongs to a level is not added a second time.
    if (level != nullptr && item->level == nullptr) {
        std::shared_ptr<Entity> entity = item;
        level->addEntity(entity);
    }
    // The list holds weak pointers, so the container does not keep its contents alive.
    storedItems.push_back(item);
}

void Item::eraseStoredItems()
{
    for (const std::weak_ptr<Item>& entry : storedItems) {
        const std::shared_ptr<Item> item = entry.lock();
        if (!item) {
            LOG(L_ERROR) << "Item::eraseStoredItems"
                         << ": null stored item!";
            continue;
        }
        // Containers inside this one are emptied first, so nothing nested is left behind. The
        // items are only marked dead here, for removal later.
        item->eraseStoredItems();
        item->stored = false;
        item->dead = true;
        item->removeWhenDead = true;
    }
}

bool Item::isPickuable() const
{
    return !isHeldBySomebody() && !stored && itemType != GOLD_ITEM_TYPE && !dead && !pickupBlocked && !hidden
        && !sacrificed;
}

bool Item::isEquipped() const
{
    // The owner's inventory knows: the current melee or ranged item, or a worn position.
    const std::shared_ptr<Player> player = livePlayer(owner);
    if (!player)
        return false;
    const Inventory& inventory = player->inventory;
    if (inventory.currMeleeItem.get() == this || inventory.currRangeItem.get() == this)
        return true;
    // Empty positions hold null, which never equals this item.
    for (const std::shared_ptr<Item>& worn : inventory.equipment)
        if (worn.get() == this)
            return true;
    return false;
}

bool Item::isInQuickSlot() const
{
    const std::shared_ptr<Player> player = livePlayer(owner);
    if (!player)
        return false;
    for (const auto* list : { &player->inventory.meleeWeapons, &player->inventory.rangedWeapons })
        for (const std::weak_ptr<Item>& entry : *list)
            if (entry.lock().get() == this)
                return true;
    return false;
}

// Gives null when no player owns the item, so callers must check the result.
std::unique_ptr<StatusEffect> Item::makePotionEffect() const
{
    const std::shared_ptr<Player> player = livePlayer(owner);
    if (!player)
        return nullptr;
    return potionEffectFor(*this, player, player->hasBackground(SNAKE_EATER_BACKGROUND));
}
