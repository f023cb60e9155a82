#include "base/Log.h"
#include "level/Level.h"
#include "level/WireFloorSupport.h"
#include "net/wire/Message.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

// The level data body of the largest act floor (the tower, 5 x 14 room cells): writing it into the level
// message, and reading it into a client's fresh level (construction, the tiles, fluid and rooms, and the
// collision flags, display indices and minimap request rebuilt from them). Bytes are the body's bytes.

namespace {

const ActFloor& largestFloor()
{
    const ActFloor* best = &actFloors().front();
    for (const ActFloor& floor : actFloors()) {
        if (floor.roomsX * floor.roomsY > best->roomsX * best->roomsY)
            best = &floor;
    }
    return *best;
}

// The act cell sizes of the built-in rooms file, found from the program's place in the build tree
// (build/<preset>/bench/tarnvel_bench).
std::vector<std::pair<int, int>> builtInCellSizes()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    auto sizes = actCellSizes(program.parent_path().parent_path().parent_path().parent_path() / "data/rooms.json");
    if (sizes.size() != 12) {
        std::fprintf(stderr, "LevelWireBench: data/rooms.json not found beside the build tree\n");
        std::abort();
    }
    return sizes;
}

std::unique_ptr<Level> makeLargestFloor()
{
    const int previous = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    auto level = makeActFloor(largestFloor(), builtInCellSizes());
    Log::reportingLevel = previous;
    return level;
}

void BM_LevelDataEncode(benchmark::State& state)
{
    const int previous = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    Message::buildHuffmanTree();
    auto level = makeLargestFloor();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        Message message(Level::LEVEL_MESSAGE_CAPACITY);
        benchmark::DoNotOptimize(level->serializeTileData(message));
        bytes = message.getSize();
        benchmark::DoNotOptimize(message.getData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["body_bytes"] = static_cast<double>(bytes);
    state.counters["tiles"] = static_cast<double>(level->width) * level->height;
    Log::reportingLevel = previous;
}
BENCHMARK(BM_LevelDataEncode)->Unit(benchmark::kMicrosecond);

void BM_LevelDataDecode(benchmark::State& state)
{
    const int previous = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    Message::buildHuffmanTree();
    auto level = makeLargestFloor();
    Message written(Level::LEVEL_MESSAGE_CAPACITY);
    level->serializeTileData(written);
    for (auto _ : state) {
        Message message(written.getData(), written.getSize());
        message.readBits(32, true);
        message.readBits(32, true);
        Level client(1, 1, 1, 1, 0);
        benchmark::DoNotOptimize(client.deserializeTileData(message));
    }
    state.SetBytesProcessed(state.iterations() * written.getSize());
    state.counters["body_bytes"] = static_cast<double>(written.getSize());
    Log::reportingLevel = previous;
}
BENCHMARK(BM_LevelDataDecode)->Unit(benchmark::kMicrosecond);

} // namespace
