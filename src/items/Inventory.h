#pragma once

#include "items/ItemKindTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class Entity;
class Item;
class Player;
class Sprite;
class Weapon;
struct NetItemEvent;
namespace sf {
class RenderTarget;
}

// A player's items: a grid of 7 columns by 5 rows, the worn equipment, the two weapon quick-slot lists with the
// current melee and ranged weapon, the ammunition kind, the menu cursor with its two multi-step modes (moving an
// item, applying one item to another) and the item events that go to the other machines of a networked game.
//
// Scan orders matter (they decide which of several equal items is found first): row-major is row 0 from column
// 0 to 6, then row 1...; column-major is column 0 from row 0 to 4, then column 1... Each operation says which.
//
// Files: Inventory.cpp (construction, queries, picking up, starting items, the per-step update, drawing),
// InventoryDrop.cpp (dropping, destroying, sorting, restoring from a save, the printout), InventoryEquip.cpp
// (equipment, weapon quick slots, ammunition), InventoryUse.cpp (using items, moving and applying them),
// InventoryNetEvents.cpp (the acknowledgement of item events).
// Every operation runs on the thread that steps the game state owning the player.
class Inventory {
public:
    static constexpr int GRID_COLUMNS = 7;
    static constexpr int GRID_ROWS = 5;
    static constexpr int EQUIP_SLOT_COUNT = 7;
    // The item type of the fixed fist item every inventory keeps, and the kind meaning "none".
    static constexpr std::int32_t UNARMED_ITEM_TYPE = 231;
    static constexpr std::int32_t NO_AMMO = 232;

    Inventory();
    // Releases the fist item; every item still in the grid is dropped quietly, finished and let go.
    ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // ---- construction and per-step work (Inventory.cpp) ----
    // Removes used-up items, finishes the pick-up animations, turns the cursor corners.
    void removeDepletedItems();
    void draw(sf::RenderTarget& target, float x, float y, bool hideTooltip);

    // ---- queries ----
    bool hasFreeSlot() const;
    bool hasItemOfType(std::int32_t itemType) const;
    bool hasItem(const std::shared_ptr<Item>& item) const;
    // First grid item of the kind, row-major, with its row and column; null when none.
    std::shared_ptr<Item> findItemOfType(std::int32_t itemType, int* row = nullptr, int* column = nullptr) const;
    // Slot (x, y) of this very item, row-major; (-1, -1) when absent.
    std::pair<int, int> findItemLocation(const std::shared_ptr<Item>& item) const;
    std::shared_ptr<Item> getItemByNetId(std::int32_t netId) const;
    // Grid items that are equipped and cursed.
    std::int32_t countCursedEquipped() const;

    // ---- picking up and starting items ----
    // Puts an item into the inventory: stacked onto an equal stack, else into (wantX, wantY) or the first free
    // slot. quiet: no pick-up sound or announcement. takePosition: the item flies from where it lies.
    bool pickUp(const std::shared_ptr<Item>& item, bool quiet, bool takePosition, int wantX = -1, int wantY = -1);
    bool doStackItem(const std::shared_ptr<Item>& item, bool quiet, bool takePosition);
    void addStartingItem(const std::shared_ptr<Item>& item, bool toQuickSlotOnly, int quiet);
    void identifyAll();
    void refreshItemsOfType(std::int32_t itemType);

    // ---- dropping, destroying, sorting, restoring (InventoryDrop.cpp) ----
    bool dropSelected(bool wholeStack, bool clientSideAttempt);
    std::shared_ptr<Item> dropItem(const std::shared_ptr<Item>& item, bool wholeStack);
    std::shared_ptr<Item> dropItemAt(int x, int y, bool wholeStack, bool clientSideAttempt);
    std::shared_ptr<Item> dropDecrement(const std::shared_ptr<Item>& item);
    void dropAll();
    void destroyInventorySlot(int x, int y);
    void destroyItem(const std::shared_ptr<Item>& item);
    void destroyEquip(int ignored);
    void destroyAll();
    void sort();
    // Restoring from a save; a slot outside the grid is refused.
    void setSlotItem(int x, int y, const std::shared_ptr<Item>& item);
    void setMeleeWeapons(const std::vector<std::pair<int, int>>& slots, int index);
    void setRangeWeapons(const std::vector<std::pair<int, int>>& slots, int index);
    void printout() const;

    // ---- equipment, quick slots and ammunition (InventoryEquip.cpp) ----
    bool isEquipped(const std::shared_ptr<Item>& item) const;
    bool isInQuickSlot(const std::shared_ptr<Item>& item) const;
    void equipItem(const std::shared_ptr<Item>& item, int quiet = 0);
    void unequipItem(bool force, const std::shared_ptr<Item>& item);
    bool equipMeleeWeapon(const std::shared_ptr<Item>& item, bool quiet);
    bool equipRangedWeapon(const std::shared_ptr<Item>& item, bool quiet);
    void quickSlotItem(const std::shared_ptr<Item>& item);
    void cycleMeleeWeapon();
    void cycleRangeWeapon();
    std::shared_ptr<Item> getMeleeWeaponItem();
    std::shared_ptr<Item> getRangeWeaponItem();
    std::shared_ptr<Weapon> getMeleeWeapon();
    std::shared_ptr<Weapon> getRangeWeapon();
    // The item offset positions away from the current quick slot (the heads-up display's neighbours).
    std::shared_ptr<Item> getMeleeSlot(int offset);
    std::shared_ptr<Item> getRangeSlot(int offset);
    // Client mirrors of a remote player's weapons.
    void netSetMeleeSlot(const std::shared_ptr<Entity>& item);
    void netSetRangeSlot(const std::shared_ptr<Entity>& item);
    std::vector<std::shared_ptr<Item>> unequipAll();
    std::int32_t getAmmoType() const;
    void setAmmoType(std::int32_t itemType);
    std::shared_ptr<Item> getAmmoItem();
    void useAmmo(std::int32_t itemType);

    // ---- using items (InventoryUse.cpp) ----
    void useItem(const std::shared_ptr<Item>& item, const std::shared_ptr<Item>& target);
    void useItemAt(int column, int row, bool useOnInventory, bool quiet);
    void useSelected(bool useOnInventory);
    void moveSelected();
    std::shared_ptr<Item> takeFirstPotion();

    // ---- item events on the server (InventoryNetEvents.cpp) ----
    // One player slot (0 to 3) acknowledges the first pending event with the id; an event every slot has
    // acknowledged is removed. A slot outside 0 to 3 (read from the network) is refused.
    void ackItemEvent(std::uint16_t id, int slot);
    // An empty or disconnected slot acknowledges every pending event, so that it never holds one back.
    void acknowledgeAllForSlot(int slot);

    // ---- members, in order ----
    std::weak_ptr<Entity> owner; // the player; set when it enters a level; locked before every use
    std::shared_ptr<Item> items[GRID_COLUMNS][GRID_ROWS]; // the grid, items[column][row]
    int selectedX = 0; // the menu cursor
    int selectedY = 0;
    bool movingItem = false; // an item was grabbed and waits for another slot
    int movingX = 0;
    int movingY = 0;
    bool usingItemOnItem = false; // an item was chosen to be applied to another
    int itemOnItemX = 0;
    int itemOnItemY = 0;
    float cursorPhase = 0.f; // the selection corners' animation
    float arrowScroll = 0.f; // the item-on-item arrow's texture scroll
    int sortHoldSteps = 0; // steps the swap action has been held with the menu open
    std::shared_ptr<Item> unarmedItem; // bare hands in the melee list
    std::shared_ptr<Item> equipment[EQUIP_SLOT_COUNT]; // worn equipment by EquipSlot 0 to 6
    std::vector<std::weak_ptr<Item>> meleeWeapons; // entry 0 is always unarmedItem
    std::vector<std::weak_ptr<Item>> rangedWeapons;
    unsigned currMeleeWeaponIndex = 0;
    unsigned currRangeWeapon = 3; // not 0: a fresh list has no current slot
    std::shared_ptr<Item> currMeleeItem;
    std::shared_ptr<Item> currRangeItem;
    std::int32_t ammoType = NO_AMMO;
    std::int32_t ammoItemNetId = -1; // a remote player's ammunition item, as replicated to a client
    std::vector<NetItemEvent> netItemEvents; // item events not yet acknowledged by every player
    std::uint16_t nextItemEventId = 0;
    std::map<std::uint16_t, bool> handledItemEvents; // client: item events already applied
    std::unique_ptr<Sprite> selectionCornerSprite; // "gui/selection-corner.png"
    std::unique_ptr<Sprite> arrowSprite; // "gui/arrow.png"

    // ---- menunav37 additions ----
    // The player menu is to close on its next step: raised when the menu is closed by its key (the next step
    // only clears it) and by whatever must end the menu at once; the menu's step clears it.
    bool closeMenuRequested = false;
    // ---- end of menunav37 additions ----
};
