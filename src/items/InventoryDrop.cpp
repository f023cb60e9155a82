// Dropping, destroying and sorting the inventory's items, restoring them from a save, and the printout.
#include "items/Inventory.h"

#include "base/Log.h"
#include "character/PetDog.h"
#include "entity/Entity.h"
#include "items/Item.h"
#include "level/Level.h"
#include "objects/Bonfire.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <array>
#include <queue>
#include <sstream>
#include <vector>

namespace {

// Takes items out of the inventory grid, as drops into the level or as destroyed entities, and
// also sorts the grid and refills it from a save. Single drops pass through dropItemAt, which
// refuses equipped and quick-slotted items, while most destruction ends in destroyInventorySlot,
// which forces them off first. The grid, the worn positions, the two quick-slot lists with their
// indexes and the two current-weapon pointers all refer to the same items, so a removal has to
// update each of them. Changes to the grid are followed by setAmmoType(getAmmoType()), because the
// ammunition kind is found by scanning the cells. On a restore, the cells must be filled before
// the quick slots, which are looked up by grid position.
constexpr std::int32_t GOLD = 0;
constexpr std::int32_t TREASURE_KEY = 1;

// Null when the owner has expired or is an entity other than a Player, so callers test the result
// before using it.
std::shared_ptr<Player> playerOf(const std::weak_ptr<Entity>& owner)
{
    return std::dynamic_pointer_cast<Player>(owner.lock());
}

// x counts columns and y counts rows, matching the items[x][y] indexing used throughout.
bool insideGrid(int x, int y)
{
    return x >= 0 && x < Inventory::GRID_COLUMNS && y >= 0 && y < Inventory::GRID_ROWS;
}

// A finished item leaves the level with the entity pass. On the authoritative side of a networked game it stays
// there, marked serverDead, until no pending item event refers to it.
void finishItem(Item& item, const char* origin)
{
    item.dead = true;
    // An item carrying both side flags, or neither, takes the other branch and goes with the
    // normal entity pass.
    if (!item.isClientSide && item.isServerSide) {
        LOG(L_SERVER) << origin << " set serverDead = true for item: " << item.netId;
        item.serverDead = true;
        item.removeWhenDead = false;
    } else {
        item.removeWhenDead = true;
    }
}

// Takes the item's first entry out of a quick-slot list. The current index keeps designating the same entry: it
// moves down when it lay past the erased one, and stays inside the list.
void eraseQuickSlot(std::vector<std::weak_ptr<Item>>& list, unsigned& current, const std::shared_ptr<Item>& item)
{
    // Expired entries lock to null and so never match a live item; they are stepped over and stay
    // in the list.
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].lock() != item)
            continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        // With current 3 and the entry at 1 erased, current becomes 2 and still means the same
        // weapon. If the erased entry is the current one, current stays put and now means the
        // entry that followed. In a list of three with current 2, erasing entry 2 leaves two
        // entries, and the check below pulls current back to 1.
        if (current > k)
            --current;
        if (list.empty())
            current = 0;
        else if (current >= list.size())
            current = static_cast<unsigned>(list.size() - 1);
        return;
    }
}

// The pet dog's values follow what its owner wears.
void refreshPetDog(const std::shared_ptr<Player>& player)
{
    if (player && player->petDog)
        player->petDog->updateStats(false);
}

// Saved grid positions to quick-slot entries; false (logged) when one lies outside the grid.
bool slotsFromSave(const Inventory& inventory, const std::vector<std::pair<int, int>>& slots, const char* origin,
    std::vector<std::weak_ptr<Item>>& entries)
{
    // Entries are appended as the positions are read, so a failure can leave some behind in the
    // caller's vector. Both callers pass a local vector and return on false, which keeps the
    // inventory's own list unchanged.
    for (const auto& [x, y] : slots) {
        if (!insideGrid(x, y)) {
            LOG(L_WARNING) << origin << ": saved quick slot (" << x << ", " << y
                           << ") lies outside the grid; the quick slots are not restored";
            return false;
        }
        // An empty cell still adds an entry, one that locks to null, so the entries after it keep
        // the positions that the saved index counts by.
        entries.push_back(inventory.items[x][y]);
    }
    return true;
}

} // namespace

// Drops what lies under the menu cursor. True means dropItemAt returned an item, which for a
// client-side attempt may be no more than a queued request.
bool Inventory::dropSelected(bool wholeStack, bool clientSideAttempt)
{
    // While an item is being used on another or moved, the drop command just cancels that mode,
    // one mode per call, and leaves the grid alone.
    if (usingItemOnItem) {
        usingItemOnItem = false;
        return false;
    }
    if (movingItem) {
        movingItem = false;
        return false;
    }
    const std::shared_ptr<Item> item = dropItemAt(selectedX, selectedY, wholeStack, clientSideAttempt);
    const std::shared_ptr<Player> player = playerOf(owner);
    // The sacrifice comes after the drop, so the bonfire receives the item that dropItemAt
    // returned: the whole stack, or the single unit split from it. Client-side players are
    // excluded, since there the drop may only have been requested.
    if (item && player && player->atBonfire && !player->isClientSide && player->level != nullptr) {
        const std::shared_ptr<Bonfire> bonfire = std::dynamic_pointer_cast<Bonfire>(
            player->level->getEntityOfTypeAt(player->getCenterX(), player->getCenter().y, EntityType::BONFIRE));
        if (!bonfire)
            LOG(L_ERROR) << "Inventory::dropSelected"
                         << ": Tried to sacrifice item at bonfire, but bonfire doesn't exist!";
        else
            bonfire->sacrificeItem(item);
    }
    return item != nullptr;
}

// Matches by pointer, not by kind, so an equal item in another cell is not taken. A null or absent
// item gives null. The drop is carried out directly, never as a client request.
std::shared_ptr<Item> Inventory::dropItem(const std::shared_ptr<Item>& item, bool wholeStack)
{
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (item && items[column][row] == item)
                return dropItemAt(column, row, wholeStack, false);
    return nullptr;
}

// Returns the item that left the grid: the stack itself, or a new one-unit item when a stack was
// split. A client-side attempt returns the item that is still in its cell. Null means that nothing
// was changed.
std::shared_ptr<Item> Inventory::dropItemAt(int x, int y, bool wholeStack, bool clientSideAttempt)
{
    if (!insideGrid(x, y)) {
        LOG(L_DEBUG) << "Inventory::dropItemAt"
                     << ": trying to drop item out of bounds! x,y=" << x << "," << y;
        return nullptr;
    }
    const std::shared_ptr<Item> item = items[x][y];
    if (!item) {
        LOG(L_DEBUG) << "Inventory::dropItemAt"
                     << ": item not found! x,y=" << x << "," << y;
        return nullptr;
    }
    if (item->dead || !item->droppable)
        return nullptr;
    // Equipped and quick-slotted items are refused, because emptying the cell here would leave the
    // lists and current pointers referring to an item outside the grid. Callers that want such an
    // item dropped must unequip it first, as dropDecrement does.
    const bool equipped = isEquipped(item);
    const bool quickSlotted = isInQuickSlot(item);
    if (equipped || quickSlotted) {
        LOG(L_DEBUG) << "Inventory::dropItemAt"
                     << ": item equipped or in quick-slot! item=" << item->getDisplayName() << " equipped=" << equipped
                     << " inQuickSlot=" << quickSlotted;
        return nullptr;
    }
    const std::shared_ptr<Player> player = playerOf(owner);

    // A client only records the wish, by netId and stack flag, in pendingItemDrops. Cell, count
    // and item stay as they are.
    if (clientSideAttempt && item->isClientSide) {
        LOG(L_CLIENT) << "Inventory::dropItemAt"
                      << "TryDropItem. " << item->netId;
        if (player && player->inventory.hasItem(item)) {
            player->pendingItemDrops.push_back({ item->netId, wholeStack });
            LOG(L_DEBUG) << "Inventory::dropItemAt"
                         << ": dropping clientSideAttempt item=" << item->getDisplayName();
        }
        return item;
    }

    const bool toLeft = player && player->facingLeft;
    std::shared_ptr<Item> dropped;
    // A stack of 5 dropped without wholeStack leaves 4 in the cell and puts a count of 1 into the
    // level. A count of 1 or less always takes the whole item, so no empty stack remains in the
    // grid.
    if (item->count <= 1 || wholeStack) {
        item->drop(toLeft, false);
        items[x][y].reset();
        dropped = item;
    } else {
        // One unit leaves the stack: a copy of it, so it carries the stack's attributes, curse and stolen mark.
        --item->count;
        dropped = std::make_shared<Item>(*item);
        dropped->count = 1;
        dropped->x = item->x;
        dropped->y = item->y;
        // The copy starts with no holder; pickUp below ties it to the player before it is dropped.
        // It joins the stack's level, if there is one, ahead of both calls.
        dropped->holder.reset();
        dropped->removeWhenDead = true;
        if (item->level != nullptr) {
            std::shared_ptr<Entity> entity = dropped;
            item->level->addEntity(entity);
        }
        if (player)
            dropped->pickUp(player, true);
        dropped->drop(toLeft, false);
    }

    // The emptied cell may have held the first arrow stack, so the grid is scanned again. If no
    // arrows are left, setAmmoType keeps the previous kind.
    setAmmoType(getAmmoType());
    dropped->droppedFromInventory = true;
    if (player && player->isClientSide != player->isServerSide) {
        LOG_SIDE(player->isServerSide, player->isClientSide)
            << "Inventory::dropItemAt"
            << "Player: " << int(player->playerIndex) << " dropping item=" << dropped->getDisplayName();
    }
    return dropped;
}

// Lets go of one unit even when the item is wielded or quick-slotted, which dropItemAt alone would
// refuse. Null means that the item was not found or could not be dropped.
std::shared_ptr<Item> Inventory::dropDecrement(const std::shared_ptr<Item>& item)
{
    const auto [x, y] = findItemLocation(item);
    if (x < 0) {
        LOG(L_DEBUG) << "Inventory::dropDecrement"
                     << ": item (" << (item ? item->getDisplayName() : std::string()) << ") not found!";
        return nullptr;
    }
    // The last unit must leave the weapon slots before dropItemAt will accept it. unequipItem is
    // called without force, so a cursed item in a slot stays there, dropItemAt then refuses it and
    // the result is null.
    if (item->count < 2) {
        if (isEquipped(item) || isInQuickSlot(item)) {
            LOG(L_DEBUG) << "Inventory::dropDecrement"
                         << ": unequipping weapon (" << item->getDisplayName() << ")";
            unequipItem(false, item);
        }
        LOG(L_DEBUG) << "Inventory::dropDecrement"
                     << ": droppingItemAt inventory location=" << x << "," << y;
        return dropItemAt(x, y, false, false);
    }
    // The copy is made before the stack is reduced, so its count is set to 1 explicitly: a stack
    // of 3 yields a copy of 1 and keeps 2. The stack stays in its cell and in any weapon slot it
    // occupies.
    auto copy = std::make_shared<Item>(*item);
    copy->count = 1;
    copy->drop(true, false);
    --item->count;
    LOG(L_DEBUG) << "Inventory::dropDecrement"
                 << ": dropping clone of item (" << item->getDisplayName() << ")";
    return copy;
}

// Empties the whole inventory, ignoring the droppable flag and curses. Each item is dropped and
// then handed to destroyInventorySlot, which marks it dead and clears its cell, so the items do
// not remain as live pickups.
void Inventory::dropAll()
{
    bool unequippedAny = false;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            // Held by value, so the item outlives the clearing of its cell.
            const std::shared_ptr<Item> item = items[column][row];
            if (!item)
                continue;
            if (isEquipped(item)) {
                item->unequip(false);
                unequippedAny = true;
            }
            item->drop(false, false);
            destroyInventorySlot(column, row);
        }
    for (std::shared_ptr<Item>& worn : equipment)
        worn.reset();
    // Bare hands are always entry 0 of the melee list, and getMeleeWeaponItem relies on that. The
    // ranged list has no such entry and may be empty.
    meleeWeapons.assign(1, unarmedItem);
    rangedWeapons.clear();
    // Nothing is left to point at but bare hands.
    currMeleeWeaponIndex = 0;
    currRangeWeapon = 0;
    currRangeItem.reset();
    currMeleeItem.reset();
    // Refreshed once, after the worn positions have been cleared.
    if (unequippedAny)
        refreshPetDog(playerOf(owner));
}

// Removes one cell's item from every place that refers to it and marks it dead. A position outside
// the grid or an empty cell only causes the ammunition kind to be looked up again.
void Inventory::destroyInventorySlot(int x, int y)
{
    const std::shared_ptr<Item> item = insideGrid(x, y) ? items[x][y] : nullptr;
    if (item) {
        const std::string name = item->getDisplayName();
        if (item->getItemType() == TREASURE_KEY) {
            LOG(L_DEBUG) << "Inventory::destroyInventorySlot"
                         << ": destroying boss key!";
        }
        const bool equipped = isEquipped(item);
        if (item->isClientSide) {
            LOG(L_CLIENT) << "Inventory::destroyInventorySlot"
                          << ":(" << x << ", " << y << ") \"" << name << "\" equipped=" << equipped;
        } else if (item->isServerSide) {
            LOG(L_SERVER) << "Inventory::destroyInventorySlot"
                          << ": (" << x << ", " << y << ") " << name;
        }
        // Force takes off cursed items too. This has to happen while the item is still in its
        // cell, because unequipItem gives up on an item it cannot find in the grid.
        if (equipped) {
            LOG_SIDE(item->isServerSide, item->isClientSide) << "Inventory::destroyInventorySlot"
                                                             << ": force unequiping item";
            unequipItem(true, item);
        }
        item->drop(false, false);
        finishItem(*item, "Inventory::destroyInventorySlot");
        // Needed for items that are quick-slotted but not equipped; for an equipped one,
        // unequipItem has already erased the entries.
        eraseQuickSlot(meleeWeapons, currMeleeWeaponIndex, item);
        eraseQuickSlot(rangedWeapons, currRangeWeapon, item);
        LOG_SIDE(item->isServerSide, item->isClientSide) << "Inventory::destroyInventorySlot"
                                                         << ": nullifying items[" << x << "][" << y << "] " << name;
        items[x][y].reset();
    }
    setAmmoType(getAmmoType());
}

void Inventory::destroyItem(const std::shared_ptr<Item>& item)
{
    if (!item)
        return;
    // Gold is flagged for removal without a search of the grid, so it need not lie in a cell.
    if (item->getItemType() == GOLD) {
        item->dead = true;
        item->removeWhenDead = true;
        return;
    }
    // With these pointers cleared first, isEquipped below is true just for worn positions. A
    // wielded weapon therefore goes straight to destroyInventorySlot, which takes it out of the
    // quick slots.
    if (item == currMeleeItem)
        currMeleeItem.reset();
    if (item == currRangeItem)
        currRangeItem.reset();
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (items[column][row] == item) {
                // A cursed worn item resists this unforced call and is then forced off inside
                // destroyInventorySlot.
                if (isEquipped(item))
                    unequipItem(false, item);
                destroyInventorySlot(column, row);
                return;
            }
    LOG(L_DEBUG) << "Inventory::destroyItem"
                 << ": WARNING: the item was not found in inventory, so could not be dropped!!!";
}

// Destroys what is worn at EQUIP_NECK; the argument has no influence. The worn position and the
// cell are cleared directly, without a drop, and an item that is not in the grid is left as it is.
void Inventory::destroyEquip(int)
{
    const std::shared_ptr<Item> worn = equipment[EQUIP_NECK];
    if (!worn)
        return;
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (items[column][row] == worn) {
                worn->unequip(false);
                finishItem(*worn, "Inventory::destroyEquip");
                equipment[EQUIP_NECK].reset();
                items[column][row].reset();
                refreshPetDog(playerOf(owner));
                return;
            }
}

void Inventory::destroyAll()
{
    LOG(L_DEBUG) << "Inventory::destroyAll";
    // Emptying the weapon lists first keeps destroyInventorySlot from going through unequipItem,
    // which would wield the next quick-slotted weapon each time a wielded one is destroyed.
    unequipAll();
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (items[column][row])
                destroyInventorySlot(column, row);
}

namespace {

// The paper-doll block of the sort: where each worn position's item goes.
constexpr std::array<std::pair<int, int>, Inventory::EQUIP_SLOT_COUNT> PAPER_DOLL = { {
    { 1, 2 }, // head
    { 2, 2 }, // neck
    { 1, 3 }, // body
    { 2, 3 }, // hands
    { 0, 4 }, // ring
    { 2, 4 }, // second ring
    { 1, 4 }, // feet
} };

// Arrow bundles fill the two rightmost columns from the bottom up.
constexpr std::array<std::pair<int, int>, 10> ARROW_SLOTS
    = { { { 6, 4 }, { 5, 4 }, { 6, 3 }, { 5, 3 }, { 6, 2 }, { 5, 2 }, { 6, 1 }, { 5, 1 }, { 6, 0 }, { 5, 0 } } };

// A priority queue hands out the greatest element by its comparison, so comparing with "less"
// gives the largest stacks first: counts 3, 12 and 7 come out as 12, 7, 3. Both pointers are
// dereferenced, so null must not be queued.
struct SmallerCount {
    bool operator()(const std::shared_ptr<Item>& a, const std::shared_ptr<Item>& b) const
    {
        return a->count < b->count;
    }
};
using LargestFirst = std::priority_queue<std::shared_ptr<Item>, std::vector<std::shared_ptr<Item>>, SmallerCount>;

} // namespace

// Arranges the grid by a series of swaps: worn items and weapons at the lower left, potions in row
// 0, scrolls in row 1, arrows from the lower right. Stacks that exceed their area stay where the
// swaps leave them.
void Inventory::sort()
{
    ResourceManager::playSound("menu/equip_weapon1.wav");
    const int keptX = selectedX;
    const int keptY = selectedY;
    const std::shared_ptr<Item> ammoItem = getAmmoItem();

    // Placing exchanges the item with whatever lies at the target, as a move in the menu does.
    const auto place = [this](const std::shared_ptr<Item>& item, int x, int y) {
        // The location is looked up anew for each placement, because an earlier swap may have
        // moved the item. An item that is not found is skipped.
        const auto [fromX, fromY] = findItemLocation(item);
        if (fromX < 0)
            return;
        movingX = fromX;
        movingY = fromY;
        selectedX = x;
        selectedY = y;
        movingItem = true;
        moveSelected();
    };
    // Gathers pointers rather than positions, so the queue stays valid while placing shuffles the
    // cells.
    const auto collect = [this](auto isWanted) {
        LargestFirst queue;
        for (const auto& column : items)
            for (const std::shared_ptr<Item>& item : column)
                if (item && isWanted(*item))
                    queue.push(item);
        return queue;
    };

    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot)
        place(equipment[slot], PAPER_DOLL[static_cast<std::size_t>(slot)].first,
            PAPER_DOLL[static_cast<std::size_t>(slot)].second);
    // Cells (0,3) and (0,2) are not used by PAPER_DOLL, so the weapons do not push out worn items
    // placed just before. Bare hands come back as null.
    place(getMeleeWeaponItem(), 0, 3);
    place(getRangeWeaponItem(), 0, 2);

    LargestFirst potions = collect([](const Item& item) { return item.isPotion(); });
    for (int column = 0; column < GRID_COLUMNS && !potions.empty(); ++column) {
        place(potions.top(), column, 0);
        potions.pop();
    }
    LargestFirst scrolls = collect([](const Item& item) { return item.isScroll(); });
    for (int column = 0; column < GRID_COLUMNS && !scrolls.empty(); ++column) {
        place(scrolls.top(), column, 1);
        scrolls.pop();
    }
    // Types 3 and 4 are the two kinds that getAmmoType accepts. Six bundles fit into rows 4 to 2;
    // a seventh goes to (6,1) and swaps with whatever lies there, which may be a scroll.
    LargestFirst arrows = collect([](const Item& item) { return item.getItemType() == 3 || item.getItemType() == 4; });
    std::size_t filled = 0;
    for (; filled < ARROW_SLOTS.size() && !arrows.empty(); ++filled) {
        place(arrows.top(), ARROW_SLOTS[filled].first, ARROW_SLOTS[filled].second);
        arrows.pop();
    }
    // Puts the ammunition in use where getAmmoType's scan, top row first and left to right, meets
    // it before the other placed bundles. With three bundles the last filled cell is (6,3),
    // reached before row 4; with four it is (5,3), reached before (6,3). The check keeps the index
    // from going below zero.
    if (filled > 0)
        place(ammoItem, ARROW_SLOTS[filled - 1].first, ARROW_SLOTS[filled - 1].second);

    // place() used the cursor as its target, so the player's own selection is put back.
    selectedX = keptX;
    selectedY = keptY;
}

// Overwrites the cell without dropping or destroying what was there. A null item empties it, and
// pickUp is called only when there is both an item and an owning player.
void Inventory::setSlotItem(int x, int y, const std::shared_ptr<Item>& item)
{
    if (!insideGrid(x, y)) {
        LOG(L_WARNING) << "Inventory::setSlotItem"
                       << ": saved slot (" << x << ", " << y << ") lies outside the grid; the item is not restored";
        return;
    }
    items[x][y] = item;
    if (item)
        if (const std::shared_ptr<Player> player = playerOf(owner))
            item->pickUp(player, true);
    setAmmoType(getAmmoType());
}

void Inventory::setMeleeWeapons(const std::vector<std::pair<int, int>>& slots, int index)
{
    // Bare hands come first, so saved index 1 means the first saved position. With two saved
    // positions the valid indexes are 0 to 2, and 3 falls back to 0.
    std::vector<std::weak_ptr<Item>> entries { unarmedItem };
    if (!slotsFromSave(*this, slots, "Inventory::setMeleeWeapons", entries))
        return;
    meleeWeapons = std::move(entries);
    if (index < 0 || static_cast<std::size_t>(index) >= meleeWeapons.size()) {
        LOG(L_WARNING) << "Inventory::setMeleeWeapons"
                       << ": saved index " << index << " lies outside the " << meleeWeapons.size()
                       << " quick slots; bare hands are taken";
        index = 0;
    }
    currMeleeWeaponIndex = static_cast<unsigned>(index);
}

void Inventory::setRangeWeapons(const std::vector<std::pair<int, int>>& slots, int index)
{
    // No bare-hands entry here: index 0 is the first saved position.
    std::vector<std::weak_ptr<Item>> entries;
    if (!slotsFromSave(*this, slots, "Inventory::setRangeWeapons", entries))
        return;
    rangedWeapons = std::move(entries);
    // An empty list has no current slot whatever its index says; a list with entries needs one of them.
    if (!rangedWeapons.empty() && (index < 0 || static_cast<std::size_t>(index) >= rangedWeapons.size())) {
        LOG(L_WARNING) << "Inventory::setRangeWeapons"
                       << ": saved index " << index << " lies outside the " << rangedWeapons.size()
                       << " quick slots; the first is taken";
        index = 0;
    }
    // A negative index can reach this point with an empty list; clamping stops it from turning
    // into a huge unsigned value.
    currRangeWeapon = static_cast<unsigned>(std::max(index, 0));
}

// Logs the grid as a map of numbers, row by row, followed by the name and stats of each numbered
// item.
void Inventory::printout() const
{
    std::ostringstream text;
    std::vector<std::shared_ptr<Item>> numbered;
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const std::shared_ptr<Item>& item = items[column][row];
            if (!item) {
                text << "[  ]";
                continue;
            }
            const std::size_t n = numbered.size();
            // Padding one-digit numbers gives "[ 7]" the same width as "[12]" and the empty "[
            // ]", so the columns line up.
            text << "[" << (n < 10 ? " " : "") << n << "]";
            numbered.push_back(item);
        }
        text << "\n";
    }
    for (std::size_t n = 0; n < numbered.size(); ++n)
        text << "[" << n << "]:" << numbered[n]->getDisplayName() << "\n" << numbered[n]->getStatsText() << "\n";
    LOG(L_DEBUG) << "Inventory Printout: \n" << text.str();
}
