// Using items from the inventory: direct use, equipping by use, applying one item to another, moving an item to
// another slot, and the item actions a client sends.
#include "items/Inventory.h"

#include "base/Log.h"
#include "character/PetDog.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <utility>

namespace {

constexpr std::int32_t POTION_OF_POISON = 7;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::uint8_t BACKGROUND_ASCETIC = 9;
const char* const REFUSED_SOUND = "player/not_enough_mana.wav";

std::shared_ptr<Player> ownerPlayer(const Inventory& inventory)
{
    return std::dynamic_pointer_cast<Player>(inventory.owner.lock());
}

// A networked copy (its server-side and client-side marks differ) says which side wrote its lines.
bool networkedCopy(const std::shared_ptr<Player>& player)
{
    return player && player->isServerSide != player->isClientSide;
}

std::string nameOf(const std::shared_ptr<Item>& item)
{
    return item ? item->getDisplayName() : std::string("EMPTY");
}

bool inGrid(int column, int row)
{
    return column >= 0 && column < Inventory::GRID_COLUMNS && row >= 0 && row < Inventory::GRID_ROWS;
}

void playRefusedSound()
{
    ResourceManager::playSound(REFUSED_SOUND);
}

// A cursed item that stays where it is: the refusal's sound and a red flash on the item.
void refuseCursed(Item& item)
{
    playRefusedSound();
    item.redFlash = 20;
}

// An item may be chosen to be applied to another: an item made for it, any potion with the transmutation perk,
// and a Potion of Poison known as such (to poison a weapon).
bool mayBeChosen(const Item& item, const std::shared_ptr<Player>& player)
{
    return item.appliedToItem || (item.isPotion() && player && player->perks.potionTransmutation != 0)
        || (item.itemType == POTION_OF_POISON && item.identified);
}

// How a use at one slot ended, for the item events.
enum class UseOutcome { NONE, APPLIED, USED, EQUIPPED, UNEQUIPPED, REFUSED };

struct EquipRuleResult {
    UseOutcome outcome = UseOutcome::NONE;
    bool unequipCarriedOut = false;
    bool wornAttempt = false; // worn equipment (not a weapon) was to be put on
};

// The equip rule of a use: an equipped or quick-slotted item comes off (a cursed equipped item refuses), a weapon
// goes to its quick slots and becomes the current one, worn equipment takes its position (a second ring the
// second ring position; a cursed occupant refuses).
EquipRuleResult applyEquipRule(Inventory& inventory, const std::shared_ptr<Item>& item, bool quiet)
{
    EquipRuleResult result;
    if (inventory.isEquipped(item) || inventory.isInQuickSlot(item)) {
        result.outcome = UseOutcome::UNEQUIPPED;
        if (inventory.isEquipped(item) && item->cursed) {
            refuseCursed(*item);
            return result;
        }
        inventory.unequipItem(false, item);
        result.unequipCarriedOut = true;
        return result;
    }
    result.outcome = UseOutcome::EQUIPPED;
    if (item->isMeleeWeapon()) {
        inventory.equipMeleeWeapon(item, quiet);
        return result;
    }
    if (item->isRangedWeapon() || item->isThrowable()) {
        inventory.equipRangedWeapon(item, quiet);
        return result;
    }
    result.wornAttempt = true;
    const std::int32_t position = item->equipSlot;
    if (position < 0 || position >= Inventory::EQUIP_SLOT_COUNT) {
        LOG(L_ERROR) << "Inventory::useItemAt"
                     << ": equipable item without a worn position, itemType: " << item->itemType;
        return result;
    }
    std::int32_t target = position;
    const std::shared_ptr<Item> occupant = inventory.equipment[position];
    if (occupant) {
        if (position == EQUIP_RING && !inventory.equipment[EQUIP_RING_2]) {
            target = EQUIP_RING_2; // the first ring stays
        } else if (occupant->cursed) {
            refuseCursed(*occupant);
            return result;
        } else {
            // The displaced occupant stays in the grid.
            if (!occupant->isClientSide)
                occupant->unequip(false);
            inventory.equipment[position].reset();
        }
    }
    if (item->equip(quiet))
        inventory.equipment[target] = item;
    return result;
}

} // namespace

void Inventory::useItem(const std::shared_ptr<Item>& item, const std::shared_ptr<Item>& target)
{
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    if (networkedCopy(player)) {
        LOG_SIDE(player->isServerSide, player->isClientSide)
            << "Inventory::useItem"
            << ": item=" << nameOf(item) << " targetItem=" << nameOf(target);
    }
    const auto locate = [this](const std::shared_ptr<Item>& wanted) {
        const std::pair<int, int> slot = wanted ? findItemLocation(wanted) : std::pair<int, int>(-1, -1);
        if (!inGrid(slot.first, slot.second)) {
            LOG(L_ERROR) << "Inventory::useItem"
                         << ": could not find item! item=" << nameOf(wanted);
        }
        return slot;
    };
    const auto [column, row] = locate(item);
    if (!target) {
        if (inGrid(column, row))
            useItemAt(column, row, false, false);
        return;
    }
    if (inGrid(column, row))
        useItemAt(column, row, true, false);
    // Only an item that was chosen is applied: a request whose item could not be chosen (or found) must not go
    // on to use or equip the target by itself.
    const bool chosen = inGrid(column, row) && usingItemOnItem && itemOnItemX == column && itemOnItemY == row;
    const auto [targetColumn, targetRow] = locate(target);
    if (!chosen || !inGrid(targetColumn, targetRow))
        return;
    useItemAt(targetColumn, targetRow, false, false);
}

void Inventory::useItemAt(int column, int row, bool useOnInventory, bool quiet)
{
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    if (networkedCopy(player)) {
        LOG_SIDE(player->isServerSide, player->isClientSide)
            << "Inventory::useItemAt"
            << " (" << column << ", " << row << ") useOnInventory: " << useOnInventory;
    }
    // Confirming while an item is grabbed only puts the grab down.
    if (movingItem) {
        movingItem = false;
        return;
    }
    if (!inGrid(column, row))
        return;
    const std::shared_ptr<Item> item = items[column][row];
    if (!item)
        return;

    UseOutcome outcome = UseOutcome::NONE;
    std::shared_ptr<Item> applied;
    EquipRuleResult equipped;
    if (usingItemOnItem) {
        usingItemOnItem = false;
        applied = inGrid(itemOnItemX, itemOnItemY) ? items[itemOnItemX][itemOnItemY] : nullptr;
        if (!applied) {
            LOG(L_INFO) << "Inventory::useItemAt"
                        << ": Could not find appliable item to use on selected item.";
            playRefusedSound();
            return;
        }
        const std::int32_t appliedType = applied->itemType;
        if (applied->use(item)) {
            refreshItemsOfType(appliedType);
            outcome = UseOutcome::APPLIED;
        } else {
            LOG(L_INFO) << "Inventory::useItemAt"
                        << ": Could not use item \"" << applied->getDisplayName() << "\" on item \""
                        << item->getDisplayName() << "\"";
            playRefusedSound();
            outcome = UseOutcome::REFUSED;
        }
    } else if (useOnInventory || (item->appliedToItem && !item->usable && !item->equipable)) {
        if (mayBeChosen(*item, player)) {
            usingItemOnItem = true;
            itemOnItemX = column;
            itemOnItemY = row;
            return;
        }
        LOG(L_INFO) << "Inventory::useItemAt"
                    << ": This item cannot be applied to another item! (" << item->getDisplayName() << ")";
        playRefusedSound();
        outcome = UseOutcome::REFUSED;
    } else if (item->usable && !(player && player->isSkeleton && item->itemType == SPELL_BOOK)) {
        if (!item->use(nullptr))
            playRefusedSound();
        else if (!item->identified)
            refreshItemsOfType(item->itemType);
        outcome = UseOutcome::USED;
    } else if (!item->equipable || (player && player->isSkeleton)) {
        // A skeleton cannot read books or wear anything.
        outcome = UseOutcome::REFUSED;
    } else {
        equipped = applyEquipRule(*this, item, quiet);
        outcome = equipped.outcome;
    }

    if (player && player->isServerSide) {
        NetItemEvent event;
        event.id = nextItemEventId;
        bool made = true;
        switch (outcome) {
        case UseOutcome::APPLIED:
            event.item = applied;
            event.targetItem = item;
            break;
        case UseOutcome::USED:
            event.item = item;
            LOG(L_SERVER) << "usable item pushed onto netItemsUsed";
            break;
        case UseOutcome::EQUIPPED:
            event.item = item;
            event.equipped = true;
            LOG(L_SERVER) << "equipable item pushed onto netItemsEquipped: " << item->netId;
            break;
        case UseOutcome::UNEQUIPPED:
            event.item = item;
            event.unequipped = true;
            LOG(L_SERVER) << "equipable item pushed onto netItemsUnequipped : " << item->netId;
            break;
        case UseOutcome::REFUSED:
            event.suppressUse = true;
            break;
        case UseOutcome::NONE:
            made = false;
            LOG(L_ERROR) << "Inventory::useItemAt() - Item is not usable or equipable. itemType: " << item->itemType;
            break;
        }
        if (made) {
            netItemEvents.push_back(std::move(event));
            ++nextItemEventId;
        }
    }

    // The dog's stats follow its owner's equipment.
    const bool equipAttempt = outcome == UseOutcome::EQUIPPED;
    if (player && player->petDog && (equipAttempt || equipped.unequipCarriedOut))
        player->petDog->updateStats(false);
    if (player && equipped.wornAttempt && !quiet && player->hasBackground(BACKGROUND_ASCETIC)
        && player->asceticVowIntact)
        player->breakAsceticVow();
}

void Inventory::useSelected(bool useOnInventory)
{
    if (movingItem) {
        moveSelected();
        return;
    }
    const std::shared_ptr<Player> player = ownerPlayer(*this);
    if (networkedCopy(player)) {
        LOG_SIDE(player->isServerSide, player->isClientSide) << "Inventory::useSelected";
    }
    if (!inGrid(selectedX, selectedY))
        return;
    const std::shared_ptr<Item> item = items[selectedX][selectedY];

    // A local game or the server uses the item at once.
    if (!player || !player->isClientSide) {
        LOG(L_DEBUG) << "Inventory::useSelected"
                     << ": clientSideAttempt=" << (player && player->isClientSide)
                     << " useOnInventory=" << useOnInventory;
        useItemAt(selectedX, selectedY, useOnInventory, false);
        return;
    }

    // A client asks the server.
    if (!item) {
        LOG(L_CLIENT) << "Inventory::useSelected"
                      << ":  Tried to use an item that doesn't exist.";
        return;
    }
    if (item->count < 1) {
        LOG(L_CLIENT) << "Inventory::useSelected"
                      << ": Could not use this Item!  item->count=" << item->count << " item->die=" << item->dead;
        return;
    }
    LOG(L_CLIENT) << "Inventory::useSelected"
                  << ":  called on netId: " << item->netId << ", ";
    LOG(L_CLIENT) << "Inventory::useSelected"
                  << ": usingItemOnItem[" << usingItemOnItem << "], useOnInventory[" << useOnInventory << "]";
    if (usingItemOnItem) {
        usingItemOnItem = false;
        const std::shared_ptr<Item> applied
            = inGrid(itemOnItemX, itemOnItemY) ? items[itemOnItemX][itemOnItemY] : nullptr;
        if (applied)
            player->pendingItemActions.emplace_back(applied->netId, item->netId);
    } else if (!useOnInventory && (!item->appliedToItem || item->equipable || item->usable)) {
        player->pendingItemActions.emplace_back(item->netId, -1);
    } else if (mayBeChosen(*item, player)) {
        usingItemOnItem = true;
        itemOnItemX = selectedX;
        itemOnItemY = selectedY;
    } else {
        LOG(L_INFO) << "Inventory::useSelected"
                    << ": This item cannot be applied to another item! (" << item->getDisplayName() << ")";
        playRefusedSound();
    }
}

void Inventory::moveSelected()
{
    usingItemOnItem = false;
    if (movingItem) {
        if (inGrid(movingX, movingY) && inGrid(selectedX, selectedY))
            std::swap(items[movingX][movingY], items[selectedX][selectedY]);
        movingItem = false;
    } else if (inGrid(selectedX, selectedY) && items[selectedX][selectedY]) {
        movingX = selectedX;
        movingY = selectedY;
        movingItem = true;
    }
    if (!owner.expired())
        setAmmoType(getAmmoType());
}

std::shared_ptr<Item> Inventory::takeFirstPotion()
{
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const std::shared_ptr<Item> potion = items[column][row];
            if (!potion || !potion->isPotion())
                continue;
            if (potion->count < 2) {
                items[column][row].reset();
                return potion;
            }
            --potion->count;
            // A fresh potion of the kind: nothing else of the stack goes with it.
            return std::make_shared<Item>(potion->level, potion->x, potion->y, potion->itemType, 1);
        }
    return nullptr;
}
