/*
 * Times how long a RoomDatabase takes to build from a JSON file, for a generated world and for the
 * built-in one. A setup function makes a temporary folder, moves the process into it and writes
 * the input there, so the timed loops open their files by bare relative names. The folder paths
 * and the saved log level are globals that carry state from setup to teardown, which puts both
 * back and deletes the folder. Each timed iteration constructs a fresh database and also destroys
 * it, so the figures include tearing the rooms down.
 */
#include "base/Log.h"
#include "level/RoomDatabase.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Loading a custom world of 1,000 rooms of 12 x 8 tiles, each with two placed entities: parsing the file,
// checking it and building the rooms. Then the built-in world the build wrote (read at every start) in its
// two layouts side by side: compact, as the room author writes it, and indented, as the room editor saves it.

namespace {

// Must stay a multiple of 40: writeWorld spreads the rooms over 4 acts of 10 types, 25 to each
// list, and the benchmark demands exactly this count.
constexpr int ROOM_COUNT = 1000;

std::filesystem::path previousFolder;
std::filesystem::path benchFolder;
int previousReportingLevel = 0;

// The uid is the index in base 26, lowest digit first, padded to six letters: 27 gives "rbbaaaa"
// and 999 gives "rlmbaaa". Different indices below 26^6 therefore never share a uid.
std::string roomRecord(int index)
{
    std::string uid = "r";
    for (int n = index, i = 0; i < 6; ++i, n /= 26)
        uid += static_cast<char>('a' + n % 26);
    std::string record = "{\"uid\": \"" + uid + "\", \"tiles\": [";
    for (int y = 0; y < 8; ++y) {
        record += y == 0 ? "[" : ", [";
        for (int x = 0; x < 12; ++x) {
            // Type 1 fills the bottom row and the left column, type 0 the rest.
            const int type = (y == 7 || x == 0) ? 1 : 0;
            record += (x == 0 ? "" : ", ") + std::to_string(type) + ", -1, 3, " + std::to_string((x * 7 + y) % 64)
                + ", -1, -1";
        }
        record += "]";
    }
    record += "], \"entities\": [{\"uid\": \"a\", \"links\": [\"b\"], \"type\": \"Trigger\", \"x\": 32.0, \"y\": 48.0, "
              "\"w\": 32, \"h\": 32}, {\"uid\": \"b\", \"type\": \"Firefly\", \"x\": 80.0, \"y\": 16.0}]}";
    return record;
}

void writeWorld()
{
    static const char* const NAMES[] = { "ACT_ONE", "ACT_TWO", "ACT_THREE", "ACT_FOUR", "BRANCH_ONE", "BRANCH_THREE",
        "BRANCH_TWO", "BRANCH_FOUR", "TUTORIAL", "INTERMISSION", "ARENA", "FINAL_FIGHT" };
    std::string text = "{\"world_name\": \"Bench\", \"act_specifications\": [";
    for (int act = 0; act < 12; ++act)
        text += std::string(act == 0 ? "" : ", ") + "{\"_comment\": \"" + NAMES[act]
            + "\", \"width\": 12, \"height\": 8}";
    text += "], \"acts\": [";
    for (int act = 0; act < 12; ++act) {
        text += std::string(act == 0 ? "" : ", ") + "{\"_comment\": \"" + NAMES[act] + "\", \"rooms\": {";
        // Only the first four acts get rooms; the other eight are written with an empty "rooms"
        // object.
        if (act < 4) {
            // 250 rooms per act over ten room types.
            for (int type = 0; type < 10; ++type) {
                text += std::string(type == 0 ? "" : ", ") + "\"" + std::to_string(type + 1) + "\": [";
                for (int i = 0; i < ROOM_COUNT / 40; ++i) {
                    // Runs through 0 to 999 without gaps or repeats: act 3, type 9, i 24 gives 750
                    // + 225 + 24 = 999.
                    const int index = act * (ROOM_COUNT / 4) + type * (ROOM_COUNT / 40) + i;
                    text += (i == 0 ? "" : ", ") + roomRecord(index);
                }
                text += "]";
            }
        }
        text += "}}";
    }
    text += "]}";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(benchFolder / "rooms.json", std::ios::binary) << text;
}

void enterTempFolder(const benchmark::State&)
{
    std::error_code ec;
    previousFolder = std::filesystem::current_path(ec);
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarnvel_roombench_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("RoomDatabaseBench: mkdtemp");
        std::exit(1);
    }
    benchFolder = pattern;
    std::filesystem::current_path(benchFolder, ec);
    previousReportingLevel = Log::reportingLevel;
    Log::reportingLevel = -1; // the figures are about loading, not logging
    writeWorld();
}

void leaveTempFolder(const benchmark::State&)
{
    Log::reportingLevel = previousReportingLevel;
    std::error_code ec;
    // Moves out before deleting, so the process is not left in a removed folder.
    std::filesystem::current_path(previousFolder, ec);
    std::filesystem::remove_all(benchFolder, ec);
}

void BM_RoomDatabaseLoad1000Rooms(benchmark::State& state)
{
    for (auto _ : state) {
        RoomDatabase world(false, "rooms.json");
        if (world.getRoomCount() != ROOM_COUNT) {
            state.SkipWithError("the world did not load");
            break;
        }
        benchmark::DoNotOptimize(world.getFirstRoom());
    }
    state.SetItemsProcessed(state.iterations() * ROOM_COUNT);
}
BENCHMARK(BM_RoomDatabaseLoad1000Rooms)
    ->Setup(enterTempFolder)
    ->Teardown(leaveTempFolder)
    ->Unit(benchmark::kMillisecond);

// The built-in world in one layout, written into the bench folder as "builtin.json".
void writeBuiltInWorld(RoomDatabase::TextLayout layout)
{
    // Runs after the working folder has changed, so a relative run folder would be looked up
    // inside the bench folder.
    RoomDatabase world(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    std::string text;
    if (world.getRoomCount() == 0 || !world.writeRoomsText(text, layout)) {
        std::fprintf(stderr, "RoomDatabaseBench: the built-in world did not load from %s\n", TARNVEL_RUN_DIR);
        std::exit(1);
    }
    std::ofstream(benchFolder / "builtin.json", std::ios::binary) << text;
}

void enterWithIndentedWorld(const benchmark::State& state)
{
    // Must come first, since it sets the benchFolder that writeBuiltInWorld writes into.
    enterTempFolder(state);
    writeBuiltInWorld(RoomDatabase::TextLayout::INDENTED);
}

void enterWithCompactWorld(const benchmark::State& state)
{
    enterTempFolder(state);
    writeBuiltInWorld(RoomDatabase::TextLayout::COMPACT);
}

void BM_BuiltInWorldLoad(benchmark::State& state)
{
    std::error_code ec;
    const auto bytes = std::filesystem::file_size("builtin.json", ec);
    int rooms = 0;
    for (auto _ : state) {
        RoomDatabase world(true, "builtin.json");
        rooms = world.getRoomCount();
        if (rooms == 0) {
            state.SkipWithError("the world did not load");
            break;
        }
        benchmark::DoNotOptimize(world.getFirstRoom());
    }
    // The indented file holds more bytes for the same rooms, so compare the two layouts by time,
    // not by byte rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["rooms"] = rooms;
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
// One function is registered twice; the names tell the rows apart, and only the setup decides
// which layout is read.
BENCHMARK(BM_BuiltInWorldLoad)
    ->Name("BM_BuiltInWorldLoad/indented")
    ->Setup(enterWithIndentedWorld)
    ->Teardown(leaveTempFolder)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltInWorldLoad)
    ->Name("BM_BuiltInWorldLoad/compact")
    ->Setup(enterWithCompactWorld)
    ->Teardown(leaveTempFolder)
    ->Unit(benchmark::kMillisecond);

} // namespace
