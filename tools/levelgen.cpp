// Builds floors of every kind headless from the built-in world.
//
//   levelgen [--kind NAME] [--floor F] --seed S [--rooms FILE]   prints the floor as text; the last line is
//                                                                "hash <16 hex digits>"
//   levelgen [--kind NAME] [--floor F] --sweep N [--rooms FILE]  builds seeds 1 to N; the last line is one JSON
//                                                                object with the failures, regenerations, missing
//                                                                rooms, build times, the largest level message and
//                                                                "unmade": per kind, what the floors asked for and
//                                                                could not make
//   levelgen [--kind NAME] [--floor F] --sweep N --count-kinds    the sweep with "made": the entities of every
//                                                                kind the floors made; without --kind and
//                                                                --floor every floor kind is swept (the main
//                                                                line floor by floor, 0 to 8) and the last line
//                                                                is one JSON object {"seeds", "sweeps": [...]}
//   levelgen --rooms FILE                                        walks a custom world (one the room editor
//                                                                saved; the built-in world is none) room by
//                                                                room from its first room along
//                                                                the next-room links, prints each room's level;
//                                                                the last line is one JSON object with the rooms
//                                                                walked and the problems found; a world file
//                                                                the loader refuses prints the loader's reason
//                                                                ("refused" in the JSON line) and exits 2
//   levelgen --help                                              lists the kinds
//
// --date MM-DD pins the day the run goes by (the start camp has a winter feel late in December); without it the
// tool goes by TARNVEL_DATE when set, else today.
//
// Without --kind the floor number picks the kind as a run does: 0 to 8 the main line, 9 to 11 the islands, 12
// and above the final fight. The world file defaults to "rooms.json" in the working folder, else the run folder
// beside the tool's build folder. Exit status 0 when every floor kept its rules and no room was missing (a custom
// world: every room walked has its level, an entrance and an exit), 1 otherwise, 2 on bad use or a world that
// does not load.
#include "base/Calendar.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"
#include "resources/ResourceManager.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

struct Options {
    std::string kind;
    int floor = -1;
    bool floorGiven = false;
    long long seed = -1;
    int sweep = 0;
    std::string rooms;
    bool help = false;
    // Only --rooms was given: the custom world walk.
    bool walkWorld = false;
    // --count-kinds: the sweep counts the entities of every kind; with neither --kind nor --floor, of every kind.
    bool countKinds = false;
};

void printUsage(std::FILE* out)
{
    std::fprintf(out,
        "usage: levelgen [--kind NAME] [--floor F] (--seed S | --sweep N [--count-kinds]) [--rooms FILE]\n"
        "                [--date MM-DD]\n"
        "       levelgen --rooms FILE      walks a custom world room by room\n"
        "       levelgen --help\n"
        "Without --kind the floor (0 and above) picks the kind: 0-8 main, 9-11 islands, 12 and above final.\n"
        "--date MM-DD: the day the run goes by (the start camp's winter feel), instead of today's.\n"
        "--count-kinds: the sweep also counts the entities the floors made, by kind; without --kind and --floor it\n"
        "sweeps every floor kind (the main line floor by floor) and prints them all as one JSON line.\n");
}

void printKinds()
{
    std::printf("kinds:\n");
    for (const FloorKind& kind : floorKinds()) {
        std::printf("  %-16s %s\n", kind.name.c_str(), kind.description.c_str());
    }
}

// A whole decimal number, nothing else.
bool number(const char* text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

bool parseOptions(int argc, char** argv, Options& options);

bool parse(int argc, char** argv, Options& options)
{
    // --count-kinds takes no value: the rest come in pairs.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--count-kinds") == 0)
            options.countKinds = true;
        else
            rest.push_back(argv[i]);
    }
    if (!parseOptions(static_cast<int>(rest.size()), rest.data(), options))
        return false;
    return !options.countKinds || options.sweep > 0;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        options.help = true;
        return true;
    }
    if (argc == 3 && std::strcmp(argv[1], "--rooms") == 0) {
        options.rooms = argv[2];
        options.walkWorld = true;
        return true;
    }
    if (argc % 2 == 0) {
        return false;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        long long n = 0;
        if (name == "--kind") {
            options.kind = value;
        } else if (name == "--floor" && number(value, n) && n >= 0 && n <= 1000000) {
            options.floor = static_cast<int>(n);
            options.floorGiven = true;
        } else if (name == "--seed" && number(value, n) && n >= 0 && n <= 0xFFFFFFFFll) {
            options.seed = n;
        } else if (name == "--sweep" && number(value, n) && n > 0 && n <= 1000000) {
            options.sweep = static_cast<int>(n);
        } else if (name == "--rooms") {
            options.rooms = value;
        } else if (Calendar::Date date; name == "--date" && Calendar::parse(value, date)) {
            Calendar::pin(date);
        } else {
            return false;
        }
    }
    if ((options.seed >= 0) == (options.sweep > 0)) {
        return false;
    }
    if (options.kind.empty()) {
        return options.floorGiven || (options.countKinds && options.sweep > 0);
    }
    const FloorKind* kind = findFloorKind(options.kind);
    return kind != nullptr && (!options.floorGiven || kind->acceptsFloor(options.floor));
}

std::filesystem::path findWorld(const Options& options, const char* self)
{
    if (!options.rooms.empty()) {
        return options.rooms;
    }
    if (std::filesystem::exists("rooms.json")) {
        return "rooms.json";
    }
    std::error_code error;
    const std::filesystem::path tool = std::filesystem::canonical("/proc/self/exe", error);
    const std::filesystem::path base = error ? std::filesystem::path(self).parent_path() : tool.parent_path();
    return base.parent_path() / "run" / "rooms.json";
}

// The custom world's first room (the one players start in), or null.
Room* firstWorldRoom(const RoomDatabase& world)
{
    for (const auto& [uid, name] : world.getRoomUids()) {
        Room* room = world.getRoomByUid(uid);
        if (room != nullptr && room->worldFirstRoom) {
            return room;
        }
    }
    return nullptr;
}

// Walks a custom world as a run does: its first room, then each room's next room, each built as the game builds
// it; a room seen before ends the walk. Prints every level and, last, one JSON line.
int walkCustomWorld(const std::filesystem::path& worldPath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(worldPath, error)) {
        std::fprintf(stderr, "levelgen: no world file %s\n", worldPath.string().c_str());
        return 2;
    }
    auto world = std::make_shared<RoomDatabase>(false, worldPath);
    if (world->getLoadState() == RoomDatabase::LoadState::REFUSED) {
        // The loader's own reason: a modder fixes the file by it.
        std::fprintf(
            stderr, "levelgen: %s was refused: %s\n", worldPath.string().c_str(), world->getLoadRefusal().c_str());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("file");
        writer.String(worldPath.string().c_str());
        writer.Key("refused");
        writer.String(world->getLoadRefusal().c_str());
        writer.EndObject();
        std::printf("%s\n", buffer.GetString());
        return 2;
    }
    if (world->countAllRooms() == 0) {
        std::fprintf(stderr, "levelgen: no rooms in %s\n", worldPath.string().c_str());
        return 2;
    }
    LevelGenerator generator;
    generator.roomDatabase = world.get();
    Room* room = firstWorldRoom(*world);
    if (room == nullptr) {
        // Not a custom world (the built-in one has no first room): only a kind's floors are built from it.
        std::fprintf(
            stderr, "levelgen: %s is no custom world (no room is its first room)\n", worldPath.string().c_str());
        printUsage(stderr);
        return 2;
    }
    std::vector<std::string> walked;
    std::vector<std::string> problems;
    std::set<std::string> seen;
    while (room != nullptr && seen.insert(room->uid).second) {
        walked.push_back(room->uid);
        std::vector<std::shared_ptr<Entity>> entities;
        const std::unique_ptr<Level> level = generator.generateCustomWorldLevel(*room, entities);
        std::printf("room %s \"%s\"\n", room->uid.c_str(), room->name.c_str());
        if (!level) {
            problems.push_back("room " + room->uid + " builds no level");
        } else {
            std::fputs(drawFloor(*level).c_str(), stdout);
            if (level->entrances.empty()) {
                problems.push_back("room " + room->uid + " has no entrance");
            }
            if (level->exitX < 0 || level->exitY < 0) {
                problems.push_back("room " + room->uid + " has no exit");
            }
        }
        room = room->worldNextRoom.empty() ? nullptr : world->getRoomByUid(room->worldNextRoom);
    }

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("world");
    writer.String(world->getWorldName().c_str());
    writer.Key("rooms");
    writer.Int(world->countAllRooms());
    writer.Key("walked");
    writer.StartArray();
    for (const std::string& uid : walked) {
        writer.String(uid.c_str());
    }
    writer.EndArray();
    writer.Key("problems");
    writer.StartArray();
    for (const std::string& problem : problems) {
        writer.String(problem.c_str());
    }
    writer.EndArray();
    writer.EndObject();
    std::printf("%s\n", buffer.GetString());
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        printUsage(stderr);
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        printKinds();
        return 0;
    }
    if (options.walkWorld) {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        return walkCustomWorld(options.rooms);
    }
    const bool everyKind = options.kind.empty() && !options.floorGiven;
    const FloorKind& kind = everyKind    ? floorKinds().front()
        : options.kind.empty()           ? *floorKindOfFloor(options.floor)
                                         : *findFloorKind(options.kind);
    const std::filesystem::path worldPath = findWorld(options, argv[0]);
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    // The world is the built-in one too: the intermissions and the camp always take their rooms from there.
    const auto world = std::make_shared<RoomDatabase>(true, worldPath);
    if (world->countAllRooms() == 0) {
        std::fprintf(stderr, "levelgen: no rooms in %s\n", worldPath.string().c_str());
        return 2;
    }
    ResourceManager::setBuiltInRoomDatabase(world);
    LevelGenerator generator;
    generator.roomDatabase = world.get();
    const int floor = options.floorGiven ? options.floor : -1;

    int status = 0;
    if (options.sweep == 0) {
        FloorBuild build = buildFloorKind(generator, kind, floor, static_cast<std::uint32_t>(options.seed));
        if (build.level) {
            std::fputs(drawFloor(*build.level).c_str(), stdout);
        }
        const std::vector<std::string> problems = checkFloorKind(generator, kind, build);
        for (const std::string& problem : problems) {
            std::printf("problem: %s\n", problem.c_str());
        }
        std::printf("regenerations %d, missing rooms %d\n", generator.lastRegenerations, build.missingRooms);
        if (build.level) {
            std::printf("level message %d bytes of %d\n", build.messageBytes, Level::LEVEL_MESSAGE_CAPACITY);
            std::printf("hash %016" PRIx64 "\n", hashFloor(*build.level));
        }
        status = problems.empty() ? 0 : 1;
    } else if (everyKind) {
        // Every kind, each with a generator of its own as a run of it would have; the main line floor by floor.
        std::string sweeps;
        for (const FloorKind& each : floorKinds()) {
            const bool mainLine = each.name == "main";
            for (int f = mainLine ? 0 : -1; f <= (mainLine ? 8 : -1); ++f) {
                LevelGenerator own;
                own.roomDatabase = world.get();
                FloorSweep sweep = sweepFloorKind(own, each, f, 1, options.sweep);
                sweep.countKinds = true;
                sweeps += (sweeps.empty() ? "" : ",") + sweep.json();
                if (sweep.failures != 0 || sweep.missingRooms != 0)
                    status = 1;
            }
        }
        std::printf("{\"seeds\":%d,\"sweeps\":[%s]}\n", options.sweep, sweeps.c_str());
    } else {
        FloorSweep sweep = sweepFloorKind(generator, kind, floor, 1, options.sweep);
        sweep.countKinds = options.countKinds;
        std::printf("%s\n", sweep.json().c_str());
        status = sweep.failures == 0 && sweep.missingRooms == 0 ? 0 : 1;
    }
    ResourceManager::setBuiltInRoomDatabase(nullptr);
    return status;
}
