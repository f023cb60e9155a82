#pragma once

#include "base/Log.h"
#include "items/Inventory.h"
#include "items/ItemWorld.h"

#include <memory>
#include <utility>
#include <vector>

// A player with an empty inventory standing in an open room, with items made in its level.
class InventoryFixture : public ItemWorldTest {
protected:
    static constexpr PlayerClass NO_KIT_CLASS = static_cast<PlayerClass>(6); // a class without starting items

    void SetUp() override
    {
        ItemWorldTest::SetUp();
        keptLevel = Log::reportingLevel;
        Log::reportingLevel = L_DEBUG;
        makeLevel({
            "####################",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "####################",
        });
        player = emptyPlayer();
    }
    void TearDown() override
    {
        Log::reportingLevel = keptLevel;
        player.reset();
        ItemWorldTest::TearDown();
    }
    // A player of a class without a kit, standing on the floor, in the next player slot.
    std::shared_ptr<Player> emptyPlayer()
    {
        std::shared_ptr<Player> made = createPlayer(level.get(), 48.f, 84.f, NO_KIT_CLASS, 0, 0);
        made->controlsLocked = false;
        made->spawnLock = false;
        players.push_back(made);
        return made;
    }
    Inventory& inv() { return player->inventory; }
    // A new item of the kind in the level, taken quietly into the slot.
    std::shared_ptr<Item> give(std::int32_t itemType, int column, int row, std::int32_t count = 1)
    {
        std::shared_ptr<Item> item = place(itemType, player->x, player->y, count);
        EXPECT_TRUE(inv().pickUp(item, true, false, column, row)) << itemType << " at " << column << "," << row;
        return item;
    }
    std::pair<int, int> slotOf(const std::shared_ptr<Item>& item) { return inv().findItemLocation(item); }

    std::shared_ptr<Player> player;
    int keptLevel = L_DEBUG4;
};
