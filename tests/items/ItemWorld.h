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
    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }

    ItemGenerator generator { 7 };
    std::vector<std::shared_ptr<Player>> players;
};
