// The inventory's construction, its queries over the grid, picking up, starting items and the per-step update.
// (The drawing of the grid is in InventoryDraw.cpp.)
#include "items/Inventory.h"

#include "base/Log.h"
#include "bosses/EvilMageAppearance.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

namespace {

constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t PORK_CHOP = 217;
// Player slots run from 0 to 3, so 4 matches none of them.
constexpr std::uint8_t NO_PLAYER = 4;
// The selection corners turn through half a circle, then start again.
constexpr float CURSOR_PHASE_END = 3.1415927f;

// Gives null when the owner was never set, has been destroyed or is not a Player, so callers test
// the result before using it.
std::shared_ptr<Player> playerOf(const std::weak_ptr<Entity>& owner)
{
    return std::dynamic_pointer_cast<Player>(owner.lock());
}

// A positional pick-up sound at the player's centre, heard by everybody.
void playAtPlayer(Player& player, const char* sound)
{
    if (player.level != nullptr)
        player.level->playSound(player.getCenter(), NO_PLAYER, sound);
}

// Two items make one stack only when nothing but their count tells them apart: the same kind, the same
// attributes, the same curse and the same stolen mark. A merge would otherwise lose what the picked item carried.
bool sameStack(const Item& a, const Item& b)
{
    // Comparing the attribute counts here is what lets the loop below index both lists with one
    // counter. Attributes are compared position by position.
    if (a.getItemType() != b.getItemType() || a.cursed != b.cursed || a.godCursed != b.godCursed || a.stolen != b.stolen
        || a.attributes.size() != b.attributes.size())
        return false;
    for (std::size_t i = 0; i < a.attributes.size(); ++i) {
        const ItemAttribute& x = a.attributes[i];
        const ItemAttribute& y = b.attributes[i];
        if (x.type != y.type || x.value != y.value || x.blessed != y.blessed)
            return false;
    }
    return true;
}

// What happens to an item just taken from whatever showed it: a shop's item is identified, the evil mage appears
// where its item was. The item keeps no holder after.
void takeFromHolder(Item& item)
{
    // The holder is a weak reference; one that no longer exists is passed over and the item is
    // simply taken.
    if (const std::shared_ptr<Entity> holder = item.holder.lock()) {
        if (holder->type == EntityType::SHOP) {
            item.identify();
            // The name is set after identify, so that it is made from the identified state.
            item.setNameAndDescription(false);
        } else if (holder->type == EntityType::BOSS_EVIL_MAGE) {
            makeEvilMageAppearAt(*holder, item.getCenterX(), item.y + item.height / 2.f);
        }
    }
    item.holder.reset();
}

} // namespace

Inventory::Inventory()
    : unarmedItem(std::make_shared<Item>(nullptr, 0.f, 0.f, UNARMED_ITEM_TYPE, 1))
    , selectionCornerSprite(std::make_unique<Sprite>("gui/selection-corner.png", 16, 16, -1, 0, 0.f, 0.f, false, false))
    , arrowSprite(std::make_unique<Sprite>("gui/arrow.png", 16, 16, 1, 0, 0.f, 0.f, false, false))
{
    // Both turn about their middle (8, 8); no placement offset, so that they sit where the grid puts them.
    selectionCornerSprite->setOrigin(8.f, 8.f);
    arrowSprite->setOrigin(8.f, 8.f);
    // The quick-slot list holds weak references, so unarmedItem is what keeps the fist item alive.
    // It goes in first because entry 0 of the list is reserved for it.
    meleeWeapons.push_back(unarmedItem);
}

Inventory::~Inventory()
{
    unarmedItem.reset();
    for (auto& column : items)
        for (std::shared_ptr<Item>& item : column) {
            if (!item)
                continue;
            item->drop(false, false);
            // Other code may still hold a shared pointer to the item, so it is marked dead as well
            // as released; emptying the slot alone would not tell those holders.
            item->dead = true;
            item.reset();
        }
}

// Runs once per step. Besides clearing used-up slots it advances the two animation values that the
// drawing reads, so how often it is called sets their speed.
void Inventory::removeDepletedItems()
{
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row) {
            // The copied pointer keeps the item alive for the rest of this pass, even when
            // destroying the slot lets go of the grid's reference.
            const std::shared_ptr<Item> item = items[column][row];
            if (!item)
                continue;
            if (column == selectedX && row == selectedY)
                item->selected = true;
            // Items marked as client-side are not removed here, whatever their count.
            if (item->isClientSide)
                continue;
            // A dead item keeps its slot until its countdown has run out; a living one goes as
            // soon as its count reaches 0.
            const bool usedUp = item->dead ? item->dieCountdown <= 0 : item->count <= 0;
            if (usedUp)
                destroyInventorySlot(column, row);
        }
    // At 0.1 a step the phase wraps after about 32 steps. The drawing uses the sine of the phase
    // and of twice the phase, both 0 at the start and at half a circle, so the wrap shows no jump.
    cursorPhase += 0.1f;
    if (cursorPhase >= CURSOR_PHASE_END)
        cursorPhase = 0.f;
    arrowScroll += 0.55f;
}

bool Inventory::hasFreeSlot() const
{
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& item : column)
            if (!item)
                return true;
    return false;
}

bool Inventory::hasItemOfType(std::int32_t itemType) const
{
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& item : column)
            if (item && item->getItemType() == itemType)
                return true;
    return false;
}

// Looks for this very object, not for one of the same kind. Null is refused first, because empty
// slots are null too and would otherwise count as a match.
bool Inventory::hasItem(const std::shared_ptr<Item>& item) const
{
    if (!item)
        return false;
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& held : column)
            if (held == item)
                return true;
    return false;
}

// The scan is row-major, so an item at column 6 of row 0 is found before one at column 0 of row 1.
// The row and column are written only on a find; otherwise they keep the caller's values, so test
// the returned pointer first.
std::shared_ptr<Item> Inventory::findItemOfType(std::int32_t itemType, int* row, int* column) const
{
    for (int r = 0; r < GRID_ROWS; ++r)
        for (int c = 0; c < GRID_COLUMNS; ++c)
            if (items[c][r] && items[c][r]->getItemType() == itemType) {
                if (row != nullptr)
                    *row = r;
                if (column != nullptr)
                    *column = c;
                return items[c][r];
            }
    return nullptr;
}

std::pair<int, int> Inventory::findItemLocation(const std::shared_ptr<Item>& item) const
{
    // A null item would match the first empty slot, so it goes straight to the "absent" result.
    if (item)
        for (int r = 0; r < GRID_ROWS; ++r)
            for (int c = 0; c < GRID_COLUMNS; ++c)
                if (items[c][r] == item)
                    return { c, r };
    return { -1, -1 };
}

std::shared_ptr<Item> Inventory::getItemByNetId(std::int32_t netId) const
{
    // -1 is "no item" in every record that carries an id: it never names an item, replicated or not.
    if (netId < 0)
        return nullptr;
    // Row by row, each from the left, as every other walk of the grid goes.
    for (int r = 0; r < GRID_ROWS; ++r)
        for (int c = 0; c < GRID_COLUMNS; ++c)
            if (items[c][r] && items[c][r]->netId == netId)
                return items[c][r];
    return nullptr;
}

std::int32_t Inventory::countCursedEquipped() const
{
    std::int32_t count = 0;
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& item : column)
            if (item && item->cursed && isEquipped(item))
                ++count;
    return count;
}

// Tries three ways in order: merging into an equal stack, the pork chop that takes no slot, then
// an empty slot. True means the item was taken, not that this object is now in the grid: after a
// merge it is dead and only the stack remains. Refusals before any of these leave the item
// unchanged.
bool Inventory::pickUp(const std::shared_ptr<Item>& item, bool quiet, bool takePosition, int wantX, int wantY)
{
    if (!item) {
        LOG(L_ERROR) << "Inventory::pickUp"
                     << " item is nullptr.";
        return false;
    }
    if (!item->isPickuable()) {
        LOG(L_DEBUG) << "Inventory::pickUp"
                     << ": item->isPickuable() == false, returning...";
        return false;
    }
    if (item->unique && hasItemOfType(item->getItemType())) {
        LOG(L_DEBUG) << "Inventory::pickUp"
                     << ": duplicate unique item, returning...";
        return false;
    }
    // Set ahead of both ways in, since stacking and the slot search each call the item's own
    // pickUp.
    item->announcePickup = !quiet;
    const std::shared_ptr<Player> player = playerOf(owner);

    if (item->stackable && doStackItem(item, quiet, takePosition)) {
        if (player) {
            // Arrows are the exception to quiet: a quiet merge of them still makes a sound, though
            // a different one.
            if (quiet && item->getItemType() == ARROWS && player->level != nullptr)
                playAtPlayer(*player, "menu/equip_armor1.wav");
            else if (!quiet && !player->isClientSide && player->level != nullptr)
                playAtPlayer(*player, "player/small_item_get1.wav");
        }
        // Called only after success, so an item that could not be taken stays with its holder.
        takeFromHolder(*item);
        if (player)
            setAmmoType(getAmmoType());
        return true;
    }

    // This comes before the slot search, so a full grid does not stop it. Without a player the
    // item goes on to the search, which cannot take it either.
    if (item->getItemType() == PORK_CHOP && player) {
        LOG(L_DEBUG) << "Inventory::pickUp"
                     << ": pork chop pickup!";
        item->pickUp(player, quiet);
        return true;
    }

    // One coordinate of 0 or more is enough to ask for an exact slot, and then no other will do:
    // if (2, 1) is asked for and occupied, the result is false even when the rest of the grid is
    // empty.
    const bool wanted = wantX >= 0 || wantY >= 0;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            if (items[column][row] || (wanted && (column != wantX || row != wantY)))
                continue;
            // The item must agree to be picked up before it is written into the slot. If it
            // refuses, the loop goes on to the next permitted empty slot.
            if (!player || !item->pickUp(player, quiet))
                continue;
            if (!quiet && player->level != nullptr && !player->level->isClientSide)
                playAtPlayer(*player, "player/small_item_get1.wav");
            items[column][row] = item;
            takeFromHolder(*item);
            setAmmoType(getAmmoType());
            LOG(L_DEBUG) << "Inventory::pickUp"
                         << ": picked up " << item->getDisplayName() << " into (" << column << ", " << row << ")";
            return true;
        }
    LOG(L_DEBUG) << "Inventory::pickUp"
                 << ": could not find a place to put this item!";
    return false;
}

// A merge takes the whole count or nothing: canTakeCount is asked for all of it, and the item is
// never split over several stacks. On success the count moves to the stack and the passed item is
// marked dead, so the caller must not place it in the grid.
bool Inventory::doStackItem(const std::shared_ptr<Item>& item, bool quiet, bool takePosition)
{
    // A client-side item with a network id is not merged here; returning false lets pickUp go on
    // to look for a slot.
    if (item->netId >= 0 && item->isClientSide) {
        LOG(L_CLIENT) << "Inventory::doStackItem"
                      << " Skipped stacking.";
        return false;
    }
    std::shared_ptr<Item> stack;
    // Column-major, unlike the slot search in pickUp. The inner break leaves only the rows, so the
    // outer condition also tests for a found stack. The item itself is excluded, or one already in
    // the grid would double its own count and then be marked dead.
    for (int column = 0; column < GRID_COLUMNS && !stack; ++column)
        for (int row = 0; row < GRID_ROWS; ++row)
            if (items[column][row] && items[column][row] != item && sameStack(*items[column][row], *item)
                && items[column][row]->canTakeCount(item->count)) {
                stack = items[column][row];
                break;
            }
    if (!stack)
        return false;
    if (const std::shared_ptr<Player> player = playerOf(owner))
        item->pickUp(player, quiet);

    const std::int32_t oldCount = stack->count;
    stack->announcePickup = !quiet;
    stack->count += item->count;
    // The stack takes over the place of the picked item and its animation restarts at time 0, so
    // the merged stack is seen flying in from there.
    if (takePosition) {
        stack->x = item->x;
        stack->y = item->y;
        stack->pickupAnimation = true;
        stack->pickupTween.tween.time = 0.f;
    }
    // The units now belong to the stack; a living second object would make them count twice.
    item->dead = true;
    if (!item->isClientSide && item->isServerSide) {
        LOG(L_SERVER) << "Inventory::doStackItem"
                      << " set serverDead = true for item: " << item->netId;
        item->serverDead = true;
        // On the server the dead item is flagged serverDead and not removed at once; in the other
        // case it may go as soon as it is dead.
        item->removeWhenDead = false;
    } else {
        item->removeWhenDead = true;
    }
    LOG(L_DEBUG) << "Inventory::doStackItem"
                 << ": Stacked item " << stack->getDisplayName() << " " << oldCount << " -> " << stack->count;
    return true;
}

void Inventory::addStartingItem(const std::shared_ptr<Item>& item, bool toQuickSlotOnly, int quiet)
{
    if (!item)
        return;
    if (const std::shared_ptr<Player> player = playerOf(owner))
        item->pickUp(player, quiet != 0);
    // Cleared after the item's pickUp, so that starting items appear in their slots without flying
    // in.
    item->pickupAnimation = false;

    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            if (items[column][row])
                continue;
            // The slot is filled before the item is used, because useItemAt finds it by column and
            // row.
            items[column][row] = item;
            // Either the item is used at once, or it only joins the quick-slot list that fits it.
            // Those lists hold weak references, so the grid slot remains the owner. An item that
            // is no weapon and not throwable just lies in the grid.
            if (!toQuickSlotOnly)
                useItemAt(column, row, false, quiet != 0);
            else if (item->isMeleeWeapon())
                meleeWeapons.push_back(item);
            else if (item->isRangedWeapon() || item->isThrowable())
                rangedWeapons.push_back(item);
            return;
        }
    LOG(L_DEBUG) << "Unable to set starting weapon.";
}

void Inventory::identifyAll()
{
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& item : column)
            if (item && !item->identified) {
                item->revealed = true;
                item->identify();
            }
}

// Sets the name and description again on each grid item of the kind, for use when something their
// text depends on has changed.
void Inventory::refreshItemsOfType(std::int32_t itemType)
{
    for (const auto& column : items)
        for (const std::shared_ptr<Item>& item : column)
            if (item && item->getItemType() == itemType)
                item->setNameAndDescription(false);
}
