#pragma once

#include "entity/Entity.h"
#include "level/RoomScriptHooks.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "items/ItemTooltip.h"
#include "resources/gfx/Tween.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Doodad;
class Message;
class ItemGenerator;
class Player;
class Projectile;
class Skill;
class Sprite;
class StatusEffect;
class TFont;
class Weapon;

// An item lying in the world or carried. Its kind (itemType, 0 to 231) decides its name, pictures, flags and
// innate attributes: setNameAndDescription writes them from the kind table (ItemKindTable). Motion, drawing,
// replication, use and the attribute operations join it with the items.
class Item : public Entity, public RoomScriptHooks {
public:
    // An item of the kind at (x, y), count units; the level (may be null) only gives itemLevel. The kind is
    // applied without pictures: the item has no level yet (entering one applies it again with them).
    Item(Level* level, float x, float y, std::int32_t itemType, std::int32_t count);
    // A client's copy of an item before its first state names the kind: one unit of no kind (NO_ITEM_TYPE), shown as
    // unknown like any item without a kind, but without the refusal line (the state's kind is judged when it comes).
    struct AwaitingKind { };
    Item(Level* level, float x, float y, AwaitingKind);
    // A copy for splitting a stack: kind, count, seed, price, curse and identification, the attributes and
    // copies of the live stored items; fresh animation state and no owner.
    Item(const Item& other);
    Item& operator=(const Item&) = delete;
    ~Item() override;

    std::weak_ptr<Entity> owner; // the player whose inventory holds the item
    std::weak_ptr<Entity> holder; // the entity that shows the item: a shop or the evil mage
    bool stored = false; // kept inside a container
    // ---- stats ----
    bool cursed = false; // a cursed item: it counts toward the cursed god blessing while equipped
    // ---- end of stats ----

    // In a live player's inventory, or taken by a live unit.
    bool isHeldBySomebody() const { return !owner.expired() || !taker.expired(); }
    // Held: somebody has it, or it lies inside a container. Otherwise it is free, lying in the world.
    bool isHeld() const { return isHeldBySomebody() || stored; }

    // An item goes along while it is held, owned or stored.
    bool persistsAcrossLevels() const override;
    // A loose item below the level is destroyed; one that is held, owned or stored stays.
    void onFellOutOfLevel(const Level& level) override;
    // A held or owned item stays when the room's entities are cleared.
    bool keepsOnRoomClear() const override { return isHeldBySomebody(); }
    // The server's log records every item the entity pass removes.
    bool tracedOnServer() const override { return true; }

    // ---- entity ----
    // An eased value with a hold and a delay, as the item's pop-in and pick-up shrink run them.
    struct HeldTween {
        Tween tween;
        float hold = 0.f;
        float delay = 0.f;
        bool running() const { return tween.time < tween.duration + hold; }
        // One step: a delay counts down first (its overshoot moves the time back), then the time advances.
        void advance();
    };
    bool glowing = false; // an artifact reward: falls at half gravity and pulses with an additive glow
    bool pickedUpBefore = false; // only the first pick-up counts for the statistic
    bool pickupAnimation = false; // the fly-to-owner animation is to be played
    bool announcePickup = false; // the pick-up was not quiet
    bool pickupBlocked = false; // the shopkeeper carries it: no picking up and no tile collision
    bool materializing = false; // a shrine's gift: no gravity and a two-image effect while materializeSteps runs
    bool squeezed = false; // pushed inside a boulder: floats out of solid tiles
    std::int32_t pushContacts = 0; // boulder contacts counted during this step
    std::int32_t previousPushContacts = 0; // and during the previous step
    bool serverDead = false; // finished on the server but kept while item events refer to it
    bool selected = false; // under the inventory's cursor this step
    std::uint8_t clientAttributeVersion = 0; // on a client: the attributeVersion of the last detail block applied
    std::uint64_t detailsRequestTime = 0; // on a client: network clock (microseconds) of the last detail request
    std::int32_t dieCountdown = 5; // runs down while finished; the inventory icon fades with it
    bool sacrificed = false; // claimed by a bonfire sacrifice: not pickable
    std::int32_t pickupDelay = 0; // steps before a dropped item may be picked up again
    bool droppedFromInventory = false; // left an inventory by a drop
    bool hidden = false; // inside a chest or on a shrine: not drawn, does not move, cannot be picked up
    std::weak_ptr<Doodad> pedestal; // the doodad the item rests on
    std::weak_ptr<Projectile> carrier; // the projectile that carries the item while it is thrown
    std::int32_t materializeSteps = 100; // countdown of the materialising effect
    std::int32_t age = 0; // steps the item has been stepped
    TFont* smallFont = nullptr; // the count and charges font, fetched on first icon drawing
    std::unique_ptr<Sprite> artifactGlowSprite; // copy of the icon for an artifact's purple glint
    std::unique_ptr<Sprite> equipMarker; // "gui/equip_e.png": equipped (1, 2 when cursed) or quick-slotted (0)
    std::string prefix; // name parts given by the item generator
    std::string suffix;
    std::string artifactName; // an artifact's own name
    bool awaitingHolder = false; // a replicated pick-up names a player not known here yet: not drawn meanwhile
    float drawScale = 0.f; // scale of the world picture
    float iconScale = 1.f; // scale of the icon
    HeldTween popTween { { QUART_IN, 0.f, 0.2f, 0.8f, 7.f } }; // the scale-in of a new or dropped item
    HeldTween pickupTween { { SINE_IN_OUT, 29.f, 1.f, -1.f, 29.f } }; // the shrink on the way to the owner
    bool revealed = false; // a run ended: its identification is shown
    std::int32_t whiteFlash = 0; // icon and picture effects, in steps
    std::int32_t redFlash = 0;
    std::int32_t curseLiftFlash = 0;
    std::int32_t equipBounce = 0;
    std::int32_t shake = 0;
    std::int32_t selectGlow = 0;
    bool touched = false; // a player touched the item this step
    std::int32_t touchGlow = 0; // cyan outline strength while players touch it, at most 60
    std::weak_ptr<Entity> taker; // a unit that takes the item without an inventory
    std::unique_ptr<Skill> skill; // a spell book's skill
    std::unique_ptr<ItemTooltip> tooltip; // built by refreshDescription
    std::vector<std::weak_ptr<Item>> storedItems; // the items inside a container item
    // ---- end of entity ----

    // ---- collision, contact, teleports and small services ----
    static constexpr std::int32_t GOLD_ITEM_TYPE = 0;
    static constexpr std::int32_t ARROWS_ITEM_TYPE = 3;
    std::int32_t value = 0; // a gold item's amount
    bool poppingOut = false; // still flying out of what dropped it: nobody can take it yet
    bool taken = false; // collected as gold
    std::weak_ptr<Entity> takenBy; // the player who collected it
    // Lying free in the world.
    bool isFree() const { return !isHeld(); }
    // A player collects the item as gold (ItemCarry.cpp): unless it is held, plays "player/gold_get1.wav" for
    // every peer, marks it taken by the player, who becomes its owner, and lets it fly to the player; its flight
    // ends it. Adding its value to the run is the caller's.
    void pickUpGold(const std::shared_ptr<Entity>& player);
    // ---- end of collision, contact, teleports and small services ----

    // ---- kind ----
    std::int32_t itemType = ItemKindTable::NO_ITEM_TYPE; // 0 to 231 once made
    std::int32_t count = 1; // stack size
    // The largest stack: the item state carries a count in 16 bits. Room records above it are refused, and
    // stacks merge only while the sum stays within it, so a count never wraps on the wire or overflows.
    static constexpr std::int32_t MAX_COUNT = 65535;
    // Whether this stack can take more units and stay within MAX_COUNT.
    bool canTakeCount(std::int32_t more) const { return more >= 0 && count >= 0 && count <= MAX_COUNT - more; }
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
    // A room record's properties: "itemType" applies the kind at once (an id outside the table is refused by the
    // kind application, logged), "count" the stack size, "cursed" and "godcursed" the curse, "skill" a spell
    // book's skill and "attributes" the attribute list (an element without exactly a type name and a value, or
    // with an unknown name, is skipped). Name parts, price and texts are rebuilt from them. A property of the
    // wrong kind or out of range is refused (logged) and the item keeps what it had.
    void load(const EntityLocation& location) override;
    // ---- end of kind ----

    // ---- state ----
    // Potions and scrolls teach the generator their kind; the item flashes white when newly identified.
    void identify();
    // Changes the curse state; an equipped item's attributes move from the old variant to the new one.
    void setCursed(bool newCursed, bool newGodCursed);
    // Adds a rolled attribute (good unless the 10% roll fails; always good for a blessing, rolled at item level
    // 1); a good ordinary enchantment lifts an ordinary curse. An equipped item is unequipped and equipped again.
    bool enchant(bool alwaysGood, bool blessing);
    // The shop price from the item's own seed, the same on every machine.
    void generateCost();
    void clearOwner();
    // Containers: the stored item joins the container's level; finishing a container finishes what it holds.
    void addStoredItem(const std::shared_ptr<Item>& item);
    void eraseStoredItems();
    bool isPickuable() const;
    // Room scripts: a loose item a player may pick up, and one nobody carries or keeps in a container.
    bool isPickable() const override { return isPickuable(); }
    bool isFreeItem() const override { return isFree(); }
    bool isEquipped() const;
    bool isInQuickSlot() const;
    // The effect of drinking a potion of kinds 6..12 for the live owner; null otherwise.
    std::unique_ptr<StatusEffect> makePotionEffect() const;
    // ---- end of state ----

    // ---- network state and detail block (ItemNetState.cpp) ----
    // The item's replicated state: owner slot, kind and count (or a spell book's skill), the flag word, seed,
    // charges and attributeVersion.
    EntityState& getEntityState() override;
    // A client applies the server's state: flags, kind, identification, pick-up (and equipping), drop, count,
    // seed, charges, then position. The record comes from the network: a kind, owner slot or book skill outside
    // its table is refused (logged) and never used as an index.
    void setEntityState(const EntityState& state) override;
    // The detail block: price, name parts, seed, attributeVersion and the attributes (at most MAX_ATTRIBUTES; a
    // longer list is logged and cut so that a reader still gets a block it can read).
    void serializeDetails(Message& message) const;
    // Reads a detail block into this item. False (logged, nothing changed) when the block runs past the end of
    // the message; attributes of unknown types are refused one by one.
    bool deserializeDetails(Message& message);
    // Reads a detail block for an item this machine does not have, so that the rest of the message stays
    // readable; false when the block runs past the end of the message.
    static bool fakeDeserializeDetails(Message& message);
    // On a client: whether to ask the server for the detail block now (the versions differ and the last request
    // is at least DETAILS_RETRY_MICROS old on the network clock); a true answer records the request time.
    bool shouldRequestDetails(std::uint64_t networkTimeMicros);
    static constexpr std::uint64_t DETAILS_RETRY_MICROS = 2'000'000;
    // ---- end of network state ----

    // ---- room data and editor links (ItemRoomData.cpp) ----
    // Writes the entity's own properties, then "itemType", "count", "cursed", "godcursed", a spell book's
    // "skill" and the "attributes" list.
    void save(EntityLocation& location) override;
    // Puts the item on the first book or item pedestal among the doodads it is linked to.
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;
    // ---- end of room data ----

    // ---- taking and giving back (ItemCarry.cpp) ----
    // The item becomes the player's: pedestal let go, stolen from a shop, pick-up animation unless quiet; a
    // pork chop is eaten, a rune orb marks the player. False when the item cannot be picked up.
    bool pickUp(const std::shared_ptr<Player>& player, bool quiet);
    // The item's attributes start acting on its owner; false (logged) when it cannot be equipped.
    bool equip(bool quiet);
    // The item's attributes stop acting on its owner; unless temporary its blessings go. False when not equipped.
    bool unequip(bool temporary);
    // Back to the world with a small toss away from the owner (to its left when toLeft).
    void drop(bool toLeft, bool keepPosition);
    // ---- end of taking and giving back ----

    // ---- use (ItemUse.cpp, ItemScrolls.cpp, ItemSpellBook.cpp) ----
    // Drinks, eats, reads or applies the item (to target when given); true when it was used.
    bool use(const std::shared_ptr<Item>& target);
    // The new potion a potion transmutation makes of target.
    std::shared_ptr<Item> transmutatePotions(const std::shared_ptr<Item>& target);
    // A spell book's skill; false (logged) for a type above 15 or an item that is not a spell book.
    bool setSkill(std::uint8_t skillType);
    // A spell book's name, description and picture from its skill.
    void updateSpellBookBasedOnSkill();
    // ---- use37 additions ----
    // What a scroll does when read (to target for Enchant, Recharge and Identify); true when it took effect.
    bool activateScrollEffect(const std::shared_ptr<Item>& target);
    // The scroll's sparkle over the reader's head, for every peer.
    void spawnScrollParticles();
    // The owner studies the spell book: it learns the book's skill or raises it. False when the reader cannot read.
    bool readSpellBook(Player& reader);
    // ---- end of use37 additions ----
    // ---- end of use ----

    // ---- motion and drawing ----
    void step() override;
    void interpolate() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void draw(sf::RenderTarget& target) override;
    // The inventory icon with its top left corner at (x, y): tint, flashes, count, charges and equip marker.
    void drawIcon(sf::RenderTarget& target, float x, float y, std::int32_t alpha, bool showDetails);
    // ---- end of motion and drawing ----

    // ---- names ----
    // What the item is, or what it looks like while its kind is not identified.
    std::string getBaseName() const;
    // The base name with the item's prefix and suffix, in the language's order.
    std::string getDisplayName() const;
    const std::string& getDescription() const;
    // Rebuilds the coloured tooltip.
    void refreshDescription();
    // The tooltip's stat lines as plain untranslated text, for the inventory printout.
    std::string getStatsText();
    // Draws the tooltip (built when missing) with its corner at (x, y), growing upwards.
    void drawTooltip(sf::RenderTarget& target, float x, float y, float scale);
    // What the tooltip reads of the kind's weapon. A weapon's damage range and swing length depend on its kind
    // alone, so they are taken once per kind from a weapon made for them instead of at every rebuild.
    struct WeaponFigures {
        std::int32_t itemType = ItemKindTable::NO_ITEM_TYPE; // the kind they were taken for
        bool hasWeapon = false; // getWeapon yields a weapon for the kind
        int damageMin = 0;
        int damageMax = 0;
        float swingDuration = 0.f; // steps
    };
    // The figures of the item's current kind (ItemWeapons.cpp); a kind without a weapon says so as getWeapon does.
    const WeaponFigures& getWeaponFigures();
    WeaponFigures weaponFigures; // taken for weaponFigures.itemType
    // ---- end of names ----

protected:
    // A bare item for subclasses: no kind applied (itemType NO_ITEM_TYPE).
    Item(float x, float y);

private:
    // Set while a copy awaiting its kind applies the unknown kind: the refusal line is for kinds somebody asked for.
    bool awaitingKind = false;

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
