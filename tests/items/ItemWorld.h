#pragma once

#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/TileGridSupport.h"
#include "player/PlayerLevelTest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Items in a level of the test's own, with real players in the level's player slots and the run's item
// generator, stepped by the engine's entity pass.
class ItemWorldTest : public PlayerLevelTest {
protected:
    void makeLevel(const std::vector<std::string>& rows)
    {
        level = makeTileLevel(rows);
        level->setEntities(&entities);
        level->itemGenerator = &generator;
        level->players.count = [this] { return players.size(); };
        level->players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
    }
    void TearDown() override
    {
        players.clear();
        PlayerLevelTest::TearDown();
    }
    // A new item of the kind placed in the level, at rest.
    std::shared_ptr<Item> place(std::int32_t itemType, float px, float py, std::int32_t count = 1)
    {
        auto item = std::make_shared<Item>(level.get(), px, py, itemType, count);
        std::shared_ptr<Entity> entity = item;
        level->addEntity(entity);
        return item;
    }
    // A knight in the next player slot.
    std::shared_ptr<Player> addPlayer(float px, float py)
    {
        std::shared_ptr<Player> player = newPlayer(px, py);
        players.push_back(player);
        return player;
    }
    // A knight with the background given and its grid emptied of its kit.
    std::shared_ptr<Player> addPlayerWithEmptyGrid(float px, float py, std::uint8_t background = 0)
    {
        std::shared_ptr<Player> player = addPlayer(px, py);
        player->background.type = background;
        for (auto& column : player->inventory.items) {
            for (std::shared_ptr<Item>& slot : column) {
                if (slot)
                    slot->clearOwner();
                slot.reset();
            }
        }
        return player;
    }
    // A stack of the kind in the level, held in the player's grid at (column, row).
    std::shared_ptr<Item> carried(
        const std::shared_ptr<Player>& player, std::int32_t itemType, std::int32_t count, int column, int row = 0)
    {
        std::shared_ptr<Item> item = place(itemType, player->x, player->y, count);
        player->inventory.items[column][row] = item;
        item->owner = player;
        return item;
    }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }

    ItemGenerator generator { 7 };
    std::vector<std::shared_ptr<Player>> players;
};
