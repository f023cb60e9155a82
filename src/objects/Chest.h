#pragma once

#include "entity/Entity.h"
#include "level/RoomScriptHooks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Item;
class Sprite;

// The kinds of chest (editor key "chestType"). Any other value draws nothing and yields nothing: a client's
// copy starts as CHEST_UNKNOWN until its first state names the kind.
enum ChestType : std::int32_t {
    CHEST_COMMON = 0, // its held items, or one random piece of equipment; perhaps a bonus item
    CHEST_BOSS = 1, // two potions and an artifact, made when opened; locked until a Treasure Key is used
    CHEST_LIFE_WATER = 2, // one Life Water
    CHEST_LINKED = 3, // exactly its held items
    CHEST_UNKNOWN = 5,
};

// A chest of loot. A player opens it by holding up; ten steps later (stage by stage for a boss chest) it throws
// its contents into the room. Items of its room linked to it in the editor ride inside it, hidden and out of
// reach, until then. Every loot rule runs where the chest is not a client's copy; a copy shows the state.
class Chest : public Entity, public RoomScriptHooks {
public:
    Chest(float x, float y, std::int32_t chestType);
    ~Chest() override;

    // Leaving the level lets every held item go where it stands. Entering one builds the sprites; either way
    // the kind is applied again.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A copy only animates the opening.
    void interpolate() override;
    // flags: bit 0 opened, bits 1 to 4 the kind (common, boss, life water, linked).
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    // An armed boulder trap under the chest lifts it for the step.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // The base entries, then the int "chestType".
    void save(EntityLocation& location) override;
    // "chestType" (an int; the later of two wins), then applyChestType.
    void load(const EntityLocation& location) override;
    // The linked items of the room become the held items, in link order; other links are logged and skipped.
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;
    // Common becomes boss, anything else common.
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // Room scripts: the chest has been opened.
    bool isOpened() const override { return opened; }

    // With a level: lets the held items go, then a boss chest locks and marks its tile as the floor's boss chest
    // tile; every other kind unlocks.
    void applyChestType();
    // The list becomes the held items: those held before are let go, the new ones hidden while there is a level.
    void setItems(std::vector<std::shared_ptr<Item>> items);
    // Opens the chest for an opener with this magic find, the "Fortune" perk (a 15 % bonus item) and the
    // "Cursed Adherent" background (cursed loot). False, changing nothing, when it is open already, locked or a
    // client's copy. A boss chest makes its contents now.
    bool open(std::int32_t openerMagicFind, bool fortune, bool cursedAdherent);
    // Throws the contents out (the tenth step after opening; at once when forced).
    void releaseLoot();
    // Clears the lock of a closed chest; false when it was not locked or is open.
    bool unlock();
    // A "Mimic Whisperer"'s touch: a friendly mimic takes the chest's place. False, changing nothing, when the
    // chest is dead already or no mimic can be made (the chest then stays to be opened as usual).
    virtual bool convertToMimic();

    std::unique_ptr<Sprite> smallSprite; // "chest_small.png": paused on frame 0 until opened
    std::unique_ptr<Sprite> plainSprite; // "chest.png": frames 2 (closed) and 3 (open) for life water
    std::unique_ptr<Sprite> bossSprite; // "bosschest.png"
    bool flipped = false;
    bool opened = false;
    std::vector<std::shared_ptr<Item>> heldItems; // the front one is released first
    bool locked = false;
    std::int32_t openTicks = 0; // steps since opening
    std::int32_t bossStage = 0; // 0 to 7
    bool bonusItem = false;
    std::int32_t magicFind = 0;
    bool lifted = false; // an armed boulder trap touched the chest this step
    bool cursedLoot = false;
    std::int32_t chestType = CHEST_COMMON;

private:
    // One step of an opened boss chest's sequence.
    void stepBossSequence();
    // Lets the front held item fly out (a boss chest's stage).
    void releaseFrontItem(float speedX, bool keepSpeedX);
    // The item level of the loot: the floor, 9 more in a new-game-plus run.
    std::int32_t lootLevel() const;
    // Adds a made item to the level (nothing for null).
    void addToLevel(const std::shared_ptr<Item>& item);
};
