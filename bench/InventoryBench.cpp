#include "items/Inventory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The per-step update of four players' inventories with every slot filled: the used-up test of 35 items and
// the cursor animation, as each player's step runs it. Nothing is used up, so the grids stay full.

namespace {

struct QuietPlayer : Player {
    using Player::Player;
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct FullInventories {
    FullInventories()
        : level(2, 1, 20, 10, 0)
    {
        level.setEntities(&entities);
        for (int i = 0; i < 4; ++i) {
            auto player = std::make_shared<QuietPlayer>(nullptr, 40.f + 20.f * i, 60.f, i, 0);
            player->playerIndex = static_cast<std::uint8_t>(i);
            std::shared_ptr<Entity> entity = player;
            level.addEntity(entity);
            players.push_back(player);
            // Daggers, potions and arrows: 35 different kinds so nothing stacks.
            for (int slot = 0; slot < Inventory::GRID_COLUMNS * Inventory::GRID_ROWS; ++slot) {
                const std::int32_t itemType = slot < 26 ? 6 + slot : 45 + slot;
                auto item = std::make_shared<Item>(&level, player->x, player->y, itemType, 3);
                std::shared_ptr<Entity> itemEntity = item;
                level.addEntity(itemEntity);
                player->inventory.pickUp(item, true, false);
            }
        }
    }
    ~FullInventories()
    {
        for (const auto& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }

    EntityList entities;
    Level level;
    std::vector<std::shared_ptr<QuietPlayer>> players;
};

void BM_RemoveDepletedItemsFourFullInventories(benchmark::State& state)
{
    FullInventories world;
    for (auto _ : state) {
        for (const auto& player : world.players)
            player->inventory.removeDepletedItems();
        benchmark::DoNotOptimize(world.players.front()->inventory.cursorPhase);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_RemoveDepletedItemsFourFullInventories);

} // namespace
