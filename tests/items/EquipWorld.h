#pragma once

#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "game/Kinds.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/NetItemEvent.h"
#include "player/PlayerTestSupport.h"
#include "support/TempFolderTest.h"

#include <filesystem>
#include <memory>

// A real player standing in an open room with the game's attack file loaded (its items make real weapons) and
// the run's item generator; items are made in the level and handed to the player's inventory.
class EquipWorldTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        restart();
    }
    // A new room with a new player: one case of a table.
    void restart()
    {
        player.reset();
        world.reset();
        world = std::make_unique<PlayerWorld>(OPEN_ROOM);
        world->level->itemGenerator = &generator;
        SteppedPlayer& added = world->addPlayer(48.f, 48.f);
        player = std::static_pointer_cast<Player>(added.shared_from_this());
    }
    void TearDown() override
    {
        player.reset();
        world.reset();
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }

    Inventory& inventory() { return player->inventory; }

    // A new item of the kind in the level, picked up quietly into the first free slot (or the given one).
    std::shared_ptr<Item> give(std::int32_t itemType, bool cursed = false, std::int32_t count = 1, int column = -1,
        int row = -1)
    {
        auto item = std::make_shared<Item>(world->level.get(), 40.f, 40.f, itemType, count);
        std::shared_ptr<Entity> entity = item;
        world->level->addEntity(entity);
        item->cursed = cursed;
        EXPECT_TRUE(inventory().pickUp(item, true, false, column, row)) << itemType;
        return item;
    }

    bool inGrid(const std::shared_ptr<Item>& item) const { return player->inventory.findItemLocation(item).first >= 0; }

    // The menu's confirm on the item's slot.
    void use(const std::shared_ptr<Item>& item)
    {
        const auto [column, row] = inventory().findItemLocation(item);
        ASSERT_GE(column, 0);
        inventory().selectedX = column;
        inventory().selectedY = row;
        inventory().useSelected(false);
    }

    ItemGenerator generator { 7 };
    std::unique_ptr<PlayerWorld> world;
    std::shared_ptr<Player> player;
};
