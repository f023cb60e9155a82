#pragma once

#include "../player/PlayerLevelTest.h"
#include "items/Item.h"
#include "level/Tile.h"
#include "level/TileGridSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Walking creatures (the shopkeeper, the thief) on a lit floor of the test's own, with real knights in the level's
// player slots; each step is the engine's: the level's own step (paths, targets and the target lists), then the
// entity pass.
class FloorCreatureWorld : public PlayerLevelTest {
protected:
    // Twenty tiles wide, six high, open but for the floor row at the bottom (its top at y = 80).
    static const std::vector<std::string>& flatFloor()
    {
        static const std::vector<std::string> rows = { "....................", "....................",
            "....................", "....................", "....................", "####################" };
        return rows;
    }
    // The level of the rows, lit everywhere, for a party of `players` on the floor of that index.
    void makeFloor(const std::vector<std::string>& rows, int players = 1, int floorIndex = 0, bool newGamePlus = false,
        std::int32_t levelType = 0)
    {
        level = makeTileLevel(rows, levelType);
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y)
                level->getTile(x, y)->light = 255;
        level->setEntities(&entities);
        level->broadPhase = tree.get();
        level->gold = &gold;
        level->experience = &experience;
        level->numPlayers = players;
        level->floor = floorIndex;
        level->newGamePlus = newGamePlus;
        level->players = { [this] { return slots.size(); },
            [this](std::size_t i) { return std::static_pointer_cast<Unit>(slots.at(i)); } };
    }
    void add(const std::shared_ptr<Entity>& entity)
    {
        std::shared_ptr<Entity> added = entity;
        level->addEntity(added);
    }
    // A knight in the level and in the next player slot.
    std::shared_ptr<Player> addPlayer(float px, float py = 64.f)
    {
        auto player = newPlayer(px, py);
        slots.push_back(player);
        add(player);
        return player;
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            level->step(nullptr);
            pass();
        }
    }
    // The coins lying in the level.
    std::vector<std::shared_ptr<Item>> goldItems() const
    {
        std::vector<std::shared_ptr<Item>> found;
        for (const auto& e : entities)
            if (auto item = std::dynamic_pointer_cast<Item>(e); item && item->itemType == Item::GOLD_ITEM_TYPE)
                found.push_back(item);
        return found;
    }

    std::int32_t gold = 0;
    std::int32_t experience = 0;
    std::vector<std::shared_ptr<Player>> slots;
};
