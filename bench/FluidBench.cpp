#include "level/FluidGrid.h"
#include "level/Level.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

// The fluid settle pass on the largest floors: the 8 x 8 room floor (160 x 96 tiles, 320 x 192 cells) and the
// tower (5 x 14 rooms, 100 x 168 tiles, simulated near its water line only). Every room has a floor with a gap,
// a ledge and a pool two tiles deep; the floor is settled for 300 passes first, so the figures are those of a
// floor in play (water still trickling through the gaps). Reported: the pass alone (FluidGrid::settle on a ready
// mask), the level's whole step share (Level::settleFluids inline: mask, pass, bubbles, the server's sync scan)
// and the step with the synchronised worker (hand-over copies and the merge; the pass itself runs on the worker).

namespace {

std::unique_ptr<Level> makeFloor(int roomsX, int roomsY, int levelType)
{
    constexpr int ROOM_W = 20;
    constexpr int ROOM_H = 12;
    auto level = std::make_unique<Level>(roomsX, roomsY, ROOM_W, ROOM_H, levelType);
    for (int x = 0; x < level->width; ++x) {
        for (int y = 0; y < level->height; ++y) {
            const int rx = x % ROOM_W;
            const int ry = y % ROOM_H;
            const bool border = x == 0 || y == 0 || x == level->width - 1 || y == level->height - 1;
            const bool roomFloor = ry == ROOM_H - 1 && !(rx >= 9 && rx <= 10 && (x / ROOM_W + y / ROOM_H) % 3 == 0);
            const bool ledge = ry == 5 && rx >= 4 && rx <= 8;
            Tile* tile = level->getTile(x, y);
            tile->type = border || roomFloor || ledge ? Tile::SOLID : Tile::EMPTY;
            if (tile->type == Tile::EMPTY && (ry == ROOM_H - 2 || ry == ROOM_H - 3) && rx >= 2 && rx <= 16)
                tile->type = Tile::WATER;
        }
    }
    level->generateAllCollisionFlags();
    level->initWaterFromTiles();
    level->particlesEnabled = false;
    level->waterLine = static_cast<float>(level->height) * 0.6f;
    level->presettleFluids(300);
    return level;
}

void reportFloor(benchmark::State& state, const Level& level)
{
    const long wet = std::count_if(level.fluid.begin(), level.fluid.end(), [](std::uint8_t a) { return a > 0; });
    state.counters["cells"] = static_cast<double>(level.fluid.size());
    state.counters["wet_cells"] = static_cast<double>(wet);
}

void runPass(benchmark::State& state, int roomsX, int roomsY, int levelType)
{
    auto level = makeFloor(roomsX, roomsY, levelType);
    std::vector<std::uint8_t> mask(std::size_t(level->width) * level->height);
    for (int y = 0; y < level->height; ++y) {
        for (int x = 0; x < level->width; ++x)
            mask[std::size_t(y) * level->width + x] = level->isTileSolid(x, y) ? 0 : 1;
    }
    FluidPass pass;
    pass.width = level->fluidWidth;
    pass.height = level->fluidHeight;
    pass.tileOpen = mask.data();
    pass.lastRow = level->fluidHeight - 1;
    std::vector<FluidBubble> bubbles;
    for (auto _ : state) {
        FluidGrid::settle(level->fluid.data(), pass, bubbles);
        benchmark::DoNotOptimize(level->fluid.data());
    }
    reportFloor(state, *level);
}

void BM_FluidPass_8x8Floor(benchmark::State& state)
{
    runPass(state, 8, 8, 4);
}
BENCHMARK(BM_FluidPass_8x8Floor);

void BM_SettleFluids_8x8Floor(benchmark::State& state)
{
    auto level = makeFloor(8, 8, 4);
    level->isServerSide = true;
    for (auto _ : state) {
        level->settleFluids();
        level->fluidUpdates.clear();
        level->fluidUpdatesOpen = true;
    }
    reportFloor(state, *level);
}
BENCHMARK(BM_SettleFluids_8x8Floor);

void BM_SettleFluids_Tower(benchmark::State& state)
{
    auto level = makeFloor(5, 14, 5);
    for (auto _ : state)
        level->settleFluids();
    reportFloor(state, *level);
}
BENCHMARK(BM_SettleFluids_Tower);

void BM_SettleFluidsWorker_8x8Floor(benchmark::State& state)
{
    auto level = makeFloor(8, 8, 4);
    level->setFluidThreadMode(1);
    for (auto _ : state)
        level->settleFluids();
    level->stopFluidThread();
    reportFloor(state, *level);
}
BENCHMARK(BM_SettleFluidsWorker_8x8Floor)->UseRealTime();

} // namespace
