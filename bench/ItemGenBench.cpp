#include "base/Log.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>

// The items a floor is populated with, as its rooms, monsters and shop ask the run's generator for them: per
// iteration a floor's worth (24 general items, 6 shop items, 2 potions, 2 scrolls, 1 spell book) on the floor
// given. The items-per-second figure is the one to compare between floors and between builds.

namespace {

constexpr int GENERAL_ITEMS = 24;
constexpr int SHOP_ITEMS = 6;
constexpr int ITEMS_PER_FLOOR = GENERAL_ITEMS + SHOP_ITEMS + 2 + 2 + 1;

void BM_PopulateFloorItems(benchmark::State& state)
{
    const int previousLevel = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    const std::int32_t floor = static_cast<std::int32_t>(state.range(0));
    std::int32_t seed = 1;
    ItemGenerator generator(seed);
    for (auto _ : state) {
        // A fresh run now and then, so the once-per-run uniques keep turning up.
        if (state.iterations() % 16 == 0)
            generator = ItemGenerator(++seed);
        for (int i = 0; i < GENERAL_ITEMS; ++i)
            benchmark::DoNotOptimize(generator.generateRandomItem(nullptr, 0.f, 0.f, floor));
        for (int i = 0; i < SHOP_ITEMS; ++i)
            benchmark::DoNotOptimize(generator.generateRandomShopItem(nullptr, 0.f, floor));
        for (int i = 0; i < 2; ++i) {
            benchmark::DoNotOptimize(generator.generateRandomPotion(nullptr, 0.f, 0.f));
            benchmark::DoNotOptimize(generator.generateRandomScroll(nullptr, 0.f, 0.f));
        }
        benchmark::DoNotOptimize(generator.generateRandomSpellBook(nullptr, 0.f, 0.f, floor));
    }
    state.SetItemsProcessed(state.iterations() * ITEMS_PER_FLOOR);
    Log::reportingLevel = previousLevel;
}
BENCHMARK(BM_PopulateFloorItems)->Arg(0)->Arg(4)->Arg(8)->Arg(12);

// Building a run's generator: the shuffled looks, the loot tables and the name words.
void BM_NewRunGenerator(benchmark::State& state)
{
    std::int32_t seed = 0;
    for (auto _ : state) {
        ItemGenerator generator(++seed);
        benchmark::DoNotOptimize(generator.lootTables);
    }
}
BENCHMARK(BM_NewRunGenerator);

} // namespace
