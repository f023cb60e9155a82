#include "items/Inventory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Four players with every slot of their grids filled. The per-step update: the used-up test of 35 items and the
// cursor animation, as each player's step runs it (nothing is used up, so the grids stay full). The attribute
// effect pass: each player's seven worn items come off and go on again, every attribute taken from the player
// and given back with the stat update, as a curse change or an enchantment does it.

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
            wearEquipment(*player);
        }
    }
    ~FullInventories()
    {
        for (const auto& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }

    // The seven worn positions, each item with four rolled attributes besides its own; they take the grid's
    // last row and the two columns before it.
    void wearEquipment(Player& player)
    {
        static constexpr std::int32_t WORN[] = { 123, 107, 155, 187, 139, 140, 171 };
        static constexpr ItemAttributeType ROLLED[]
            = { ATTRIBUTE_DOUBLE_JUMP, ATTRIBUTE_PROTECTION, ATTRIBUTE_STR, ATTRIBUTE_RESIST_ALL };
        Inventory& inventory = player.inventory;
        for (int i = 0; i < 7; ++i) {
            const int column = Inventory::GRID_COLUMNS - 1 - i % 3;
            const int row = Inventory::GRID_ROWS - 1 - i / 3;
            inventory.items[column][row].reset();
            auto item = std::make_shared<Item>(&level, player.x, player.y, WORN[i], 1);
            for (ItemAttributeType type : ROLLED)
                item->addAttribute(ItemAttribute::make(2.f, type));
            std::shared_ptr<Entity> entity = item;
            level.addEntity(entity);
            inventory.pickUp(item, true, false, column, row);
            inventory.equipItem(item, 1);
            worn.push_back(item);
        }
    }

    EntityList entities;
    Level level;
    std::vector<std::shared_ptr<Item>> worn;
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

void BM_AttributeEffectPassFourPlayers(benchmark::State& state)
{
    FullInventories world;
    if (world.worn.size() != 28 || !world.worn.front()->isEquipped()) {
        state.SkipWithError("the worn items were not equipped");
        return;
    }
    for (auto _ : state) {
        for (const auto& item : world.worn) {
            item->unequip(true);
            item->equip(true);
        }
        benchmark::DoNotOptimize(world.players.front()->extraJumps);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(world.worn.size()));
}
BENCHMARK(BM_AttributeEffectPassFourPlayers);

} // namespace
