// Equipment, the weapon quick slots and the ammunition.
#include "items/Inventory.h"

#include "base/Log.h"
#include "character/PetDog.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"

#include <algorithm>

namespace {

// Keeps what the owner wears and wields consistent while items are equipped, taken off,
// quick-slotted or cycled. Each weapon kind is described three times, by a list of weak entries,
// an index into it and a pointer to the current item, and the methods here move the three together
// with the item's own equipped state. The melee list carries unarmedItem as entry 0, so index 0
// means bare hands; the ranged list has no counterpart. Once the state has settled, the owner is
// told through its slot flash, its pet dog's stats and takeInventoryWeapon. Ammunition is never
// equipped: it is found by scanning the grid, and ammoType remembers the last kind found.
constexpr std::uint8_t NO_PLAYER = 4;
// The menu's quick-display positions that flash.
constexpr int FLASH_MELEE = 0;
constexpr int FLASH_RANGED = 1;
constexpr int FLASH_AMMO = 3;
constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;

// Null when the owner is gone or is not a Player. The inventory still works then, just without
// sounds, flashes or dog updates.
std::shared_ptr<Player> ownerPlayer(const Inventory& inventory)
{
    return std::dynamic_pointer_cast<Player>(inventory.owner.lock());
}

void flash(const Inventory& inventory, int position)
{
    if (const std::shared_ptr<Player> player = ownerPlayer(inventory))
        player->flashSlot(position);
}

// The dog's stats depend on its owner's equipment.
void updateDog(const Inventory& inventory)
{
    if (const std::shared_ptr<Player> player = ownerPlayer(inventory); player && player->petDog)
        player->petDog->updateStats(false);
}

// Call this once the list, index and currMeleeItem agree, as the methods below do at their end.
void followMeleeWeapon(const Inventory& inventory)
{
    if (const std::shared_ptr<Player> player = ownerPlayer(inventory))
        player->takeInventoryWeapon();
}

// Writes position on a hit only, and accepts null for callers that need just the answer. A null
// item would match an expired entry, so callers reject null beforehand.
bool listHolds(const std::vector<std::weak_ptr<Item>>& list, const std::shared_ptr<Item>& item, unsigned* position)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].lock() == item) {
            if (position != nullptr)
                *position = static_cast<unsigned>(i);
            return true;
        }
    return false;
}

// Erases the item's entries and the entries whose item is gone; the current index keeps its item.
void eraseFromList(std::vector<std::weak_ptr<Item>>& list, unsigned& index, const std::shared_ptr<Item>& item,
    const std::shared_ptr<Item>& bareHands, bool ranged)
{
    std::size_t k = 0;
    while (k < list.size()) {
        const std::shared_ptr<Item> entry = list[k].lock();
        // The bare-hands entry survives even when unarmedItem itself is the item being taken off,
        // so the melee list keeps its entry 0.
        const bool bareEntry = !ranged && entry == bareHands;
        if (!entry && !bareEntry) {
            LOG(L_ERROR) << "Inventory::unequipItem"
                         << (ranged ? ": null item found in rangedWeapons!" : ": null item found in meleeWeapons!");
        } else if (entry != item || bareEntry) {
            ++k;
            continue;
        } else if (ranged) {
            LOG(L_DEBUG) << "Inventory::unequipItem"
                         << ": erased!";
        }
        // k is not advanced after an erase, because the next entry has slid into its place.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        // With bare hands, A, B and C listed and index 3 on C, erasing A at 1 moves the index to
        // 2, still C. Erasing the current entry leaves the index on its successor, or one past the
        // end, and unequipItem wraps that case.
        if (index > k)
            --index;
    }
}

} // namespace

// Judges by the inventory's own pointers, not by the item's isEquipped(). An item that merely sits
// in a quick slot does not count.
bool Inventory::isEquipped(const std::shared_ptr<Item>& item) const
{
    // Without this check, null would match an empty worn position or a cleared current pointer and
    // be reported as equipped.
    if (!item)
        return false;
    if (item == currMeleeItem || item == currRangeItem)
        return true;
    return std::find(std::begin(equipment), std::end(equipment), item) != std::end(equipment);
}

bool Inventory::isInQuickSlot(const std::shared_ptr<Item>& item) const
{
    return item && (listHolds(meleeWeapons, item, nullptr) || listHolds(rangedWeapons, item, nullptr));
}

// Checks that the item is in the grid and not yet equipped, then leaves the actual equipping to
// useItemAt at the cell found. Nothing is returned, so a caller learns of a refusal only by
// checking afterwards.
void Inventory::equipItem(const std::shared_ptr<Item>& item, int quiet)
{
    const auto [column, row] = item ? findItemLocation(item) : std::pair<int, int>(-1, -1);
    if (column < 0 || row < 0) {
        LOG(L_DEBUG) << "Inventory::equipItem() - Could not find item of netId: " << (item ? item->netId : -1);
        return;
    }
    if (isEquipped(item)) {
        LOG(L_DEBUG) << "Inventory::equipItem() - Tried to equip item that was already equipped, netId: "
                     << item->netId;
        return;
    }
    useItemAt(column, row, false, quiet != 0);
}

// Takes an item out of the worn positions, the current weapons and the quick slots, while its grid
// cell keeps it. If it was the current weapon, the next entry in the list takes over.
void Inventory::unequipItem(bool force, const std::shared_ptr<Item>& item)
{
    LOG(L_DEBUG) << "Inventory::unequipItem";
    if (!item || findItemLocation(item).first < 0) {
        LOG(L_ERROR) << "Inventory::unequipItem"
                     << ": item was not found in inventory?!?!";
        return;
    }
    // A curse holds even for an item that is only quick-slotted, unless force is set.
    if (item->cursed && !force) {
        LOG(L_DEBUG) << "Inventory::unequipItem"
                     << ": cannot unequip cursed item!";
        return;
    }
    // An item that is only quick-slotted skips unequip() and just loses its entries below. If
    // unequip() fails, nothing has been changed yet, so lists and pointers still agree.
    if (item->isEquipped() && !item->unequip(force)) {
        LOG(L_ERROR) << "Inventory::unequipItem"
                     << ": failed to unequip this item?!";
        return;
    }
    LOG(L_DEBUG) << "Inventory::unequipItem"
                 << ": equipped item found! meleeWeapons.size()=" << meleeWeapons.size()
                 << " rangedWeapons.size()=" << rangedWeapons.size();
    // Both lists are cleaned before a successor is chosen, so the item cannot be picked as its own
    // replacement.
    eraseFromList(meleeWeapons, currMeleeWeaponIndex, item, unarmedItem, false);
    eraseFromList(rangedWeapons, currRangeWeapon, item, unarmedItem, true);

    if (item == currMeleeItem) {
        if (meleeWeapons.empty()) {
            currMeleeWeaponIndex = 0;
            currMeleeItem.reset();
        } else {
            // The index now means the entry after the erased one. With bare hands, A and B listed,
            // taking off A at 1 leaves index 1 on B, which is wielded next. Taking off B at 2
            // leaves two entries, and 2 % 2 = 0 gives bare hands.
            currMeleeWeaponIndex %= static_cast<unsigned>(meleeWeapons.size());
            const std::shared_ptr<Item> next = meleeWeapons[currMeleeWeaponIndex].lock();
            if (next && !next->equip(false)) {
                LOG(L_ERROR) << "Inventory::unequipItem"
                             << ": could not equip newMeleeItem=" << next->getDisplayName();
            }
            // Set even when equip() failed, so pointer and index go on naming the same entry.
            currMeleeItem = next;
        }
    }
    if (item == currRangeItem) {
        // Without a bare-hands entry the ranged list can run empty, and then no ranged weapon is
        // current.
        if (rangedWeapons.empty()) {
            currRangeWeapon = 0;
            currRangeItem.reset();
        } else {
            currRangeWeapon %= static_cast<unsigned>(rangedWeapons.size());
            const std::shared_ptr<Item> next = rangedWeapons[currRangeWeapon].lock();
            if (next && !next->equip(false)) {
                LOG(L_ERROR) << "Inventory::unequipItem"
                             << ": could not equip newRangedItem=" << next->getDisplayName();
            }
            currRangeItem = next;
        }
    }
    for (std::shared_ptr<Item>& worn : equipment)
        if (worn == item)
            worn.reset();
    updateDog(*this);
    followMeleeWeapon(*this);
}

// Wields the weapon and adds it to the quick slots if it is not there yet. The result is true on
// every path, including a null item and a cursed weapon that blocks the change, so it does not
// tell whether the weapon is now in hand.
bool Inventory::equipMeleeWeapon(const std::shared_ptr<Item>& item, bool quiet)
{
    if (!item)
        return true;
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    const bool serverSide = player && player->isServerSide;
    const bool clientSide = player && player->isClientSide;
    LOG_SIDE(serverSide, clientSide) << "Inventory::equipMeleeWeapon"
                                     << " Equipping melee weapon " << item->getDisplayName();
    // An item already listed keeps its place, and its position becomes the current index; a new
    // one goes to the end.
    unsigned position = 0;
    if (!listHolds(meleeWeapons, item, &position)) {
        meleeWeapons.push_back(item);
        position = static_cast<unsigned>(meleeWeapons.size() - 1);
    }
    if (currMeleeItem) {
        // A cursed weapon cannot be put away: the new one stays quick-slotted only.
        if (currMeleeItem->cursed)
            return true;
        LOG(L_DEBUG) << "Inventory::equipMeleeWeapon"
                     << ": unequiping old weapon!";
        // The old weapon is put away before the new one is equipped, and it keeps its quick-slot
        // entry, so cycling can return to it.
        currMeleeItem->unequip(false);
    }
    item->equip(false);
    currMeleeItem = item;
    currMeleeWeaponIndex = position;
    flash(*this, FLASH_MELEE);
    // The sound is played through the level, and not from a client-side level. It can be silenced
    // with quiet; the flash cannot.
    if (!quiet && player && player->level != nullptr && !player->level->isClientSide)
        player->level->playSound(player->getCenter(), NO_PLAYER, "menu/equip_weapon1.wav");
    followMeleeWeapon(*this);
    return true;
}

// Like its melee counterpart, it returns true on every path, even when the item was only added to
// the quick slots.
bool Inventory::equipRangedWeapon(const std::shared_ptr<Item>& item, bool quiet)
{
    if (!item)
        return true;
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    const bool serverSide = player && player->isServerSide;
    const bool clientSide = player && player->isClientSide;
    LOG_SIDE(serverSide, clientSide) << "Inventory::equipRangedWeapon"
                                     << " Equipping ranged weapon: " << item->getDisplayName();
    if (!listHolds(rangedWeapons, item, nullptr))
        rangedWeapons.push_back(item);
    // A cursed ranged weapon stays in hand, and the new item is only quick-slotted.
    if (!currRangeItem || !currRangeItem->cursed) {
        if (currRangeItem)
            currRangeItem->unequip(false);
        item->equip(false);
        currRangeItem = item;
        currRangeWeapon = static_cast<unsigned>(rangedWeapons.size() - 1);
        flash(*this, FLASH_RANGED);
        if (!quiet && player && !player->isClientSide && player->level != nullptr)
            player->level->playSound(player->getCenter(), NO_PLAYER, "menu/equip_weapon1.wav");
    }
    // Runs whether or not the weapon changed, so the selected ammunition follows the grid in both
    // cases.
    setAmmoType(getAmmoType());
    return true;
}

// Adds the item to the list for its kind without equipping it. Throwables share the ranged list,
// and an item already listed is not added twice.
void Inventory::quickSlotItem(const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    if (item->isMeleeWeapon()) {
        if (!listHolds(meleeWeapons, item, nullptr))
            meleeWeapons.push_back(item);
    } else if (item->isRangedWeapon() || item->isThrowable()) {
        if (!listHolds(rangedWeapons, item, nullptr))
            rangedWeapons.push_back(item);
    } else {
        LOG(L_ERROR) << "Inventory::quickSlotItem"
                     << ": Trying to quick slot an item that cannot be quick slotted! itemType=" << item->itemType;
    }
}

// Puts the current melee weapon away and wields the next entry of the list, wrapping at the end.
// With an empty list, one entry or a cursed weapon in hand, nothing is switched.
void Inventory::cycleMeleeWeapon()
{
    const std::size_t n = meleeWeapons.size();
    if (n == 0) {
        currMeleeItem.reset();
        followMeleeWeapon(*this);
        return;
    }
    // A cursed weapon cannot be put away by switching.
    if (n == 1 || (currMeleeItem && currMeleeItem->cursed))
        return;
    bool unequipped = false;
    if (currMeleeItem) {
        if (currMeleeItem->unequip(false)) {
            currMeleeItem.reset();
            unequipped = true;
        } else {
            // A failed unequip is logged and the switch goes on; only the dog update is left out.
            LOG(L_ERROR) << "Inventory::cycleMeleeWeapon"
                         << ": could not unequip currMeleeItem=" << currMeleeItem->getDisplayName();
        }
    }
    // With bare hands, A and B listed, moving on from B gives (2 + 1) % 3 = 0, which is bare
    // hands, so the step below goes on to A at 1. With just bare hands and A, the index alternates
    // between 1 and 0. The modulo also brings a stale index back into range, which
    // getMeleeWeaponItem depends on.
    currMeleeWeaponIndex = static_cast<unsigned>((currMeleeWeaponIndex + 1u) % n);
    // With two or more real weapons bare hands are skipped; with exactly one they are part of the cycle.
    if (n >= 3 && meleeWeapons[currMeleeWeaponIndex].lock() == unarmedItem)
        currMeleeWeaponIndex = static_cast<unsigned>((currMeleeWeaponIndex + 1u) % n);
    const std::shared_ptr<Item> next = meleeWeapons[currMeleeWeaponIndex].lock();
    if (next && !next->equip(false)) {
        LOG(L_ERROR) << "Inventory::cycleMeleeWeapon"
                     << ": could not equip nextMeleeItem=" << next->getDisplayName();
    }
    // An expired entry locks to null and leaves no current melee item, although the index still
    // names that entry.
    currMeleeItem = next;
    flash(*this, FLASH_MELEE);
    if (unequipped)
        updateDog(*this);
    followMeleeWeapon(*this);
}

// Same course as the melee version, except that there is no bare-hands entry to skip and the
// owner's melee weapon is not refreshed. With A and B listed, index 1 goes to (1 + 1) % 2 = 0.
void Inventory::cycleRangeWeapon()
{
    const std::size_t n = rangedWeapons.size();
    if (n == 0) {
        currRangeItem.reset();
        return;
    }
    if (n == 1 || (currRangeItem && currRangeItem->cursed))
        return;
    currRangeWeapon = static_cast<unsigned>((currRangeWeapon + 1u) % n);
    bool unequipped = false;
    if (currRangeItem) {
        if (currRangeItem->unequip(false)) {
            currRangeItem.reset();
            unequipped = true;
        } else {
            LOG(L_ERROR) << "Inventory::cycleRangeWeapon"
                         << ": could not unequip currRangeItem=" << currRangeItem->getDisplayName();
        }
    }
    const std::shared_ptr<Item> next = rangedWeapons[currRangeWeapon].lock();
    if (next && !next->equip(false)) {
        LOG(L_ERROR) << "Inventory::cycleRangeWeapon"
                     << ": could not equip nextRangeItem=" << next->getDisplayName();
    }
    currRangeItem = next;
    flash(*this, FLASH_RANGED);
    if (unequipped)
        updateDog(*this);
}

// Null stands for bare hands as well as for an empty list, so callers need not know about
// unarmedItem. Not a pure query: with a stale index it can switch weapons.
std::shared_ptr<Item> Inventory::getMeleeWeaponItem()
{
    if (meleeWeapons.empty())
        return nullptr;
    if (currMeleeWeaponIndex >= meleeWeapons.size()) {
        LOG(L_DEBUG) << "Inventory::getMeleeWeaponItem";
        cycleMeleeWeapon();
    }
    if (currMeleeWeaponIndex == 0)
        return nullptr; // bare hands
    if (currMeleeWeaponIndex < meleeWeapons.size())
        return meleeWeapons[currMeleeWeaponIndex].lock();
    // Reached when cycleMeleeWeapon returned without moving the index, because the list has a
    // single entry or the current weapon is cursed.
    LOG(L_ERROR) << "Inventory::getMeleeWeaponItem"
                 << ": currMeleeWeaponIndex out of bounds! Resetting currMeleeWeaponIndex to 0.";
    currMeleeWeaponIndex = 0;
    return nullptr;
}

// Null means that there is no ranged weapon. Index 0 is a real weapon here, unlike in the melee
// list.
std::shared_ptr<Item> Inventory::getRangeWeaponItem()
{
    if (rangedWeapons.empty())
        return nullptr;
    // Cycling wraps a stale index into range. It does nothing for a single entry or a cursed
    // current weapon, and then the error below is logged and the index stays as it was.
    if (currRangeWeapon >= rangedWeapons.size())
        cycleRangeWeapon();
    if (currRangeWeapon < rangedWeapons.size())
        return rangedWeapons[currRangeWeapon].lock();
    LOG(L_ERROR) << "Inventory::getRangeWeaponItem"
                 << ": currRangeWeapon out of bounds!";
    return nullptr;
}

// Null for bare hands, so callers must handle an absent Weapon.
std::shared_ptr<Weapon> Inventory::getMeleeWeapon()
{
    const std::shared_ptr<Item> item = getMeleeWeaponItem();
    return item ? item->getWeapon() : nullptr;
}

std::shared_ptr<Weapon> Inventory::getRangeWeapon()
{
    const std::shared_ptr<Item> item = getRangeWeaponItem();
    return item ? item->getWeapon() : nullptr;
}

// Returns the entry offset places from the current one, for display, without changing the
// selection.
std::shared_ptr<Item> Inventory::getMeleeSlot(int offset)
{
    const auto n = static_cast<unsigned>(meleeWeapons.size());
    if (n == 0)
        return nullptr;
    // A negative offset wraps as unsigned, and adding n brings the sum back: with n = 4, index 1
    // and offset -1 the sum is 4, and 4 % 4 = 0. If that is bare hands, the doubled step gives 4 -
    // 2 + 1 = 3, the last weapon. An offset of 0 has no direction to skip in, so bare hands in use
    // are returned as they are.
    const auto step = static_cast<unsigned>(offset);
    unsigned k = (step + n + currMeleeWeaponIndex) % n;
    // The display skips bare hands in the direction of the offset.
    if (n >= 3 && meleeWeapons[k].lock() == unarmedItem)
        k = (n + 2u * step + currMeleeWeaponIndex) % n;
    const std::shared_ptr<Item> entry = meleeWeapons[k].lock();
    // Expired entries and entries of another entity type give null and an error in the log.
    if (entry && entry->type == EntityType::ITEM)
        return entry;
    LOG(L_ERROR) << "Inventory::getMeleeSlot"
                 << ": WTF is happening?!?";
    return nullptr;
}

std::shared_ptr<Item> Inventory::getRangeSlot(int offset)
{
    const auto n = static_cast<unsigned>(rangedWeapons.size());
    if (n == 0)
        return nullptr;
    // With three entries, index 0 and offset -1 this gives 2, the last entry. There are no bare
    // hands to skip.
    const unsigned k = (static_cast<unsigned>(offset) + n + currRangeWeapon) % n;
    const std::shared_ptr<Item> entry = rangedWeapons[k].lock();
    if (entry && entry->type == EntityType::ITEM)
        return entry;
    LOG(L_ERROR) << "Inventory::getRangeSlot"
                 << ": WTF is happening?!?";
    return nullptr;
}

// Replaces the whole melee list by bare hands and at most one item, and points the current index
// at that item. Neither equip() nor unequip() is called here. Null and entities that are not items
// mean bare hands.
void Inventory::netSetMeleeSlot(const std::shared_ptr<Entity>& entity)
{
    meleeWeapons.clear();
    meleeWeapons.push_back(unarmedItem);
    if (const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(entity)) {
        meleeWeapons.push_back(item);
        currMeleeItem = item;
        currMeleeWeaponIndex = 1;
    } else {
        currMeleeItem = unarmedItem;
        currMeleeWeaponIndex = 0;
    }
}

void Inventory::netSetRangeSlot(const std::shared_ptr<Entity>& entity)
{
    // Only an item can be held in the ranged list; another entity is reported and leaves the slot empty.
    const std::shared_ptr<Item> item = std::dynamic_pointer_cast<Item>(entity);
    if (entity && (!item || entity->type != EntityType::ITEM)) {
        LOG(L_ERROR) << "Inventory::netSetRangeSlot"
                     << ": Attempted to set range slot to an entity that isn't an item!";
    }
    // For null the pointer and list are emptied while currRangeWeapon keeps its old value; the
    // getters test for an empty list before they use the index.
    currRangeItem = item;
    rangedWeapons.clear();
    if (item) {
        rangedWeapons.push_back(item);
        currRangeWeapon = 0;
    }
}

// Takes off everything worn or wielded and empties the quick slots, then returns the items that
// were in use. Quick-slotted items that were not in use are left out, while unarmedItem can be
// included if it was the current melee item. Curses are not checked here, and what unequip()
// returns does not stop the clearing.
std::vector<std::shared_ptr<Item>> Inventory::unequipAll()
{
    LOG(L_DEBUG) << "Inventory::unequipAll()";
    std::vector<std::shared_ptr<Item>> unequipped;
    for (const std::weak_ptr<Item>& entry : meleeWeapons) {
        const std::shared_ptr<Item> item = entry.lock();
        // Depends on currMeleeItem and currRangeItem, so those pointers are cleared only after
        // both lists have been walked.
        if (isEquipped(item)) {
            unequipped.push_back(item);
            item->unequip(false);
        }
    }
    // Bare hands go back in as entry 0; the ranged list stays empty.
    meleeWeapons.clear();
    meleeWeapons.push_back(unarmedItem);
    for (const std::weak_ptr<Item>& entry : rangedWeapons) {
        const std::shared_ptr<Item> item = entry.lock();
        if (isEquipped(item)) {
            unequipped.push_back(item);
            item->unequip(false);
        }
    }
    rangedWeapons.clear();
    for (std::shared_ptr<Item>& worn : equipment) {
        if (!worn)
            continue;
        unequipped.push_back(worn);
        worn->unequip(false);
        worn.reset();
    }
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    LOG_SIDE(player && player->isServerSide, player && player->isClientSide) << "Inventory::unequipAll"
                                                                             << ": nullifying currRangeItem!";
    if (!unequipped.empty())
        updateDog(*this);
    currRangeItem.reset();
    currMeleeItem.reset();
    followMeleeWeapon(*this);
    return unequipped;
}

// The first arrow stack decides, scanning from the top row down and left to right. Explosive
// arrows in row 1 win over plain ones in row 3, and sort() places the ammunition in use with this
// order in mind.
std::int32_t Inventory::getAmmoType() const
{
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const std::shared_ptr<Item>& item = items[column][row];
            if (item && (item->itemType == ARROWS || item->itemType == EXPLOSIVE_ARROWS))
                return item->itemType;
        }
    return NO_AMMO;
}

// Usually called as setAmmoType(getAmmoType()) after the grid has changed. The slot flashes only
// when the kind really changes, so repeated calls are harmless.
void Inventory::setAmmoType(std::int32_t itemType)
{
    // No arrows of the kind (NO_AMMO among them): the last kind stays selected.
    const std::shared_ptr<Item> found = findItemOfType(itemType);
    if (!found || found->itemType == ammoType)
        return;
    flash(*this, FLASH_AMMO);
    ammoType = itemType;
}

// Has two sources: the replicated netId for another player's copy on a client, and the grid for
// everyone else.
std::shared_ptr<Item> Inventory::getAmmoItem()
{
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    if (player && player->isClientSide && !player->locallyControlled) {
        // A remote player's copy: its ammunition as the server replicated it.
        if (ammoItemNetId < 0 || player->level == nullptr)
            return nullptr;
        const std::shared_ptr<Entity> entity = player->level->getEntityByNetId(ammoItemNetId);
        if (!entity || entity->type != EntityType::ITEM)
            return nullptr;
        return std::dynamic_pointer_cast<Item>(entity);
    }
    // Looks for the kind found in the grid now, not for the remembered ammoType, which may name
    // arrows that have run out.
    const std::shared_ptr<Item> found = findItemOfType(getAmmoType());
    if (found && found->type != EntityType::ITEM) {
        LOG(L_ERROR) << "Inventory::getAmmoItem"
                     << ": WTF is happening?!?";
        return nullptr;
    }
    return found;
}

// Spends one unit of the given kind and destroys the stack once it is used up.
void Inventory::useAmmo(std::int32_t itemType)
{
    int row = -1;
    int column = -1;
    // findItemOfType fills in row first and column second, while destroyInventorySlot takes the
    // column first.
    const std::shared_ptr<Item> item = findItemOfType(itemType, &row, &column);
    if (item) {
        // Clamped, because a client-side stack can already be at 0 and would otherwise go
        // negative.
        item->count = std::max(item->count - 1, 0);
        // A stack of 1 drops to 0 and is destroyed, which also selects the ammunition kind anew. A
        // client-side stack stays in its cell with count 0 instead.
        if (item->count == 0 && !item->isClientSide)
            destroyInventorySlot(column, row);
        return;
    }
    // A client's own prediction may find its arrows already gone.
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    // For a locally controlled player the shortage passes silently; in other cases, a missing
    // owner included, it is logged as an error.
    if (!player || !player->locallyControlled) {
        LOG(L_ERROR) << "Tried Inventory::useAmmo(" << itemType << "," << 1 << "), but no ammo was found!";
    }
}
