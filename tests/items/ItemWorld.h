#pragma once

#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/TileGridSupport.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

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
        levelRows = rows;
        clientLevel.reset();
        level = makeTileLevel(rows);
        wire(*level);
    }
    // The picture as a floor of the level type, cut into roomsX rooms side by side.
    void makeLevel(const std::vector<std::string>& rows, int levelType, int roomsX)
    {
        levelRows = rows;
        clientLevel.reset();
        level = makeTileLevel(rows, levelType, roomsX);
        wire(*level);
    }
    void TearDown() override
    {
        players.clear();
        PlayerLevelTest::TearDown();
        clientLevel.reset();
    }
    // A networked client's level of the same picture, made on first use. It shares the test's entity list, so a
    // copy finds the entities its state names (by their ids) among the test's own, as the client finds its copies
    // of them.
    Level& networkClientLevel()
    {
        if (!clientLevel) {
            clientLevel = makeTileLevel(levelRows);
            clientLevel->isClientSide = true;
            wire(*clientLevel);
        }
        return *clientLevel;
    }
    // A client's copy of a replicated kind, made and added as the client's connection does.
    template <class T> std::shared_ptr<T> networkCopy(EntityType type)
    {
        return makeClientCopy<T>(type, networkClientLevel());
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
    std::vector<std::string> levelRows;
    std::unique_ptr<Level> clientLevel;

private:
    void wire(Level& made)
    {
        made.setEntities(&entities);
        made.itemGenerator = &generator;
        made.players.count = [this] { return players.size(); };
        made.players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
    }
};
