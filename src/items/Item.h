#pragma once

#include "entity/Entity.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ItemGenerator;
class Sprite;
class Weapon;

// An item lying in the world or carried. Its kind (itemType, 0 to 231) decides its name, pictures, flags and
// innate attributes: setNameAndDescription writes them from the kind table (ItemKindTable). Motion, drawing,
// replication, use and the attribute operations join it with the items.
class Item : public Entity {
public:
    // An item of the kind at (x, y), count units; the level (may be null) only gives itemLevel. The kind is
    // applied without pictures: the item has no level yet (entering one applies it again with them).
    Item(Level* level, float x, float y, std::int32_t itemType, std::int32_t count);
    ~Item() override;

    std::weak_ptr<Entity> owner; // the entity that owns the item (a player's inventory)
    std::weak_ptr<Entity> holder; // the entity that holds it (a pedestal, a hand)
    bool stored = false; // kept inside a container
    // ---- stats ----
    bool cursed = false; // a cursed item: it counts toward the cursed god blessing while equipped
    // ---- end of stats ----

    // Held or owned by a live entity.
    bool isHeldBySomebody() const { return !owner.expired() || !holder.expired(); }

    // An item goes along while it is held, owned or stored.
    bool persistsAcrossLevels() const override;
    // A loose item below the level is destroyed; one that is held, owned or stored stays.
    void onFellOutOfLevel(const Level& level) override;
    // A held or owned item stays when the room's entities are cleared.
    bool keepsOnRoomClear() const override { return isHeldBySomebody(); }
    // The server's log records every item the entity pass removes.
    bool tracedOnServer() const override { return true; }

    // ---- collision, contact, teleports and small services ----
    static constexpr std::int32_t GOLD_ITEM_TYPE = 0;
    static constexpr std::int32_t ARROWS_ITEM_TYPE = 3;
    std::int32_t value = 0; // a gold item's amount
    bool poppingOut = false; // still flying out of what dropped it: nobody can take it yet
    std::int32_t dropCooldown = 0; // steps left (60 after a drop) before a touch picks the item up again
    bool taken = false; // collected as gold
    std::weak_ptr<Entity> takenBy; // the player who collected it
    // Neither owned, held nor stored: lying free in the world.
    bool isFree() const { return !isHeldBySomebody() && !stored; }
    // A player collects the item as gold: unless somebody holds or owns it, plays "player/gold_get1.wav" for
    // every peer, marks it taken (it leaves the world) and records the player.
    void pickUpGold(const std::shared_ptr<Entity>& player);
    // ---- end of collision, contact, teleports and small services ----

    // ---- kind ----
    std::int32_t itemType = ItemKindTable::NO_ITEM_TYPE; // 0 to 231 once made
    std::int32_t count = 1; // stack size
    std::int32_t itemLevel = 0; // the floor the item was made on
    std::uint32_t seed = 0; // the item's own random seed: tint, price and spell-book skill derive from it
    // Written by the kind.
    std::string baseName;
    std::string description;
    std::string useText = "undefined";
    std::int32_t spriteIndex = 0; // icon cell; the world picture is the next cell
    EquipSlot equipSlot = EQUIP_NONE;
    bool usable = false;
    bool appliedToItem = false;
    bool equipable = false;
    bool stackable = false;
    bool unique = false;
    bool artifact = false;
    bool droppable = true;
    float cost = 100.f;
    std::uint8_t charges = 0;
    std::uint8_t maxCharges = 0;
    bool innateApplied = false; // the kind's innate attributes have reached the attribute list
    std::array<float, 3> tint { 1.f, 1.f, 1.f }; // red, green, blue colour factors
    // Identification and looks.
    bool identified = true; // potions and scrolls ask the item generator
    bool genericLook = false; // an unidentified potion or scroll for sale shows the plain bottle or scroll
    bool forSale = false;
    bool stolen = false;
    bool godCursed = false;
    bool crossbowLoaded = false;
    ItemGenerator* itemGenerator = nullptr; // the level's, set when the item enters a level
    std::unique_ptr<Sprite> iconSprite; // inventory icon
    std::unique_ptr<Sprite> worldSprite; // picture in the level
    std::unique_ptr<Sprite> glowSprite; // copy of the world picture for the touch glow

    // The item type of this item.
    std::int32_t getItemType() const override { return itemType; }
    // Makes the item what its itemType says (names, flags, pictures unless skipSprites, innate attributes once,
    // tint, identification, first charges). False for an id without a kind, and for an id outside the table
    // (read from a room file or the network): that one is logged at ERROR and handled like an undefined id.
    bool setNameAndDescription(bool skipSprites);
    // The wand breaks: kind 76, its own texts, icon cell 72, no charges.
    void breakWand();
    // An unidentified potion or scroll for sale shows the plain bottle (cell 17) or scroll (cell 19).
    void setGenericLook();
    // The crossbow's icon follows its weapon's loaded state (cell 96 loaded, 98 not).
    void updateCrossbowIcon(const std::shared_ptr<Weapon>& weapon);
    // The weapon the item's kind fights with (ItemWeapons.cpp): a new one at each call, empty for a kind that
    // makes none. Kinds inside the weapon ranges without a weapon are logged at ERROR.
    std::shared_ptr<Weapon> getWeapon();
    // A reloadable crossbow weapon starts loaded as the item's icon shows.
    void syncCrossbowLoaded(const std::shared_ptr<Weapon>& weapon);
    // The attack script and weapon name of a kind (both empty for a kind that makes no weapon entity).
    struct WeaponNames {
        const char* attackScript = nullptr;
        const char* weaponName = nullptr;
    };
    static WeaponNames weaponNamesOf(std::int32_t itemType);

    // Category tests (ItemKindTable).
    bool isPotion() const { return ItemKindTable::isPotion(itemType); }
    bool isScroll() const { return ItemKindTable::isScroll(itemType); }
    bool isMeleeWeapon() const { return ItemKindTable::isMeleeWeapon(itemType); }
    bool isRangedWeapon() const { return ItemKindTable::isRangedWeapon(itemType); }
    bool isThrowable() const { return ItemKindTable::isThrowable(itemType); }
    bool isWeapon() const { return ItemKindTable::isWeapon(itemType); }
    bool isWand() const { return ItemKindTable::isWand(itemType); }
    bool isRod() const { return ItemKindTable::isRod(itemType); }
    bool isAxe() const { return ItemKindTable::isAxe(itemType); }
    bool isArmor() const { return ItemKindTable::isWornSlot(equipSlot); }
    bool isSpecialItem() const { return ItemKindTable::isSpecialItem(itemType); }
    bool isIdentified() const { return identified; }

    // Entering a level takes the level's item generator and applies the kind again, pictures included (not on
    // a client's copy, which the server's state completes).
    void setLevel(Level* newLevel) override;
    // A room record's kind and count: "itemType" applies the kind at once (an id outside the table is refused by
    // the kind application, logged), "count" sets the stack size. The other properties join with the room data.
    void load(const EntityLocation& location) override;
    // Motion and drawing join with the items' motion; an item does nothing of its own yet.
    void step() override { }
    void draw(sf::RenderTarget& target) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    // ---- end of kind ----

protected:
    // A bare item for subclasses: no kind applied (itemType NO_ITEM_TYPE).
    Item(float x, float y);

public:
    // ---- attributes ----
    // The item's attributes, owned, in list order: the newest primary attribute first, the others in their
    // order of arrival.
    std::vector<ItemAttribute> attributes;
    std::uint8_t attributeVersion = 0; // raised (wrapping) on every change of the attributes, except on a client
    // The network's count field holds 8 bits: an item never carries more attributes than this.
    static constexpr std::size_t MAX_ATTRIBUTES = 255;
    // Adds an attribute: one of the same type and blessed flag takes its value instead (and goes when the sum
    // is exactly 0); a new primary attribute goes to the front, any other to the back; the texts are built
    // for the item's curse variant. An attribute whose type is NUM_ATTRIBUTE_TYPES or outside the enumeration,
    // or one more than MAX_ATTRIBUTES, is refused with a logged ERROR.
    Item& addAttribute(ItemAttribute attribute);
    // Removes the first attribute of the type, if any.
    void removeAttribute(std::int32_t type);
    void clearAttributes();
    // The kind's attributes ({ type, value }), each made anew and marked innate, go through addAttribute
    // unless they went before; then innateApplied is set.
    void addInnateAttributes(const std::vector<ItemAttribute>& kindAttributes);
    // The curse variant the attribute texts and effects take: cursed and not god-cursed.
    bool attributeCursedVariant() const { return cursed && !godCursed; }
    // ---- end of attributes ----
};
