// Builds main-line floors headless from the built-in world.
//
//   levelgen --floor F --seed S [--rooms FILE]   prints the floor as text; the last line is "hash <16 hex digits>"
//   levelgen --floor F --sweep N [--rooms FILE]  builds seeds 1 to N; the last line is one JSON object with the
//                                                failures, regenerations, missing rooms and build times
//
// The world file defaults to "rooms.json" in the working folder, else the run folder beside the tool's build
// folder. Exit status 0 when every floor kept its rules and no room was missing, 1 otherwise, 2 on bad use.
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/FloorReport.h"
#include "levelgen/LevelGenerator.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
    int floor = -1;
    long long seed = -1;
    int sweep = 0;
    std::string rooms;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--floor") {
            options.floor = std::atoi(value);
        } else if (name == "--seed") {
            options.seed = std::atoll(value);
        } else if (name == "--sweep") {
            options.sweep = std::atoi(value);
        } else if (name == "--rooms") {
            options.rooms = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.floor >= 0 && options.floor <= 8 && (options.seed >= 0) != (options.sweep > 0);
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

struct Built {
    std::unique_ptr<Level> level;
    LevelGenerator::EntityList entities;
    double milliseconds = 0.0;
};

void build(LevelGenerator& generator, int floor, std::uint32_t seed, Built& built)
{
    const auto begin = std::chrono::steady_clock::now();
    generator.seed(seed);
    built.level = generator.generateNextLevel(built.entities, floor);
    built.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void release(Built& built)
{
    for (const std::shared_ptr<Entity>& entity : built.entities) {
        entity->setLevel(nullptr);
    }
    built.entities.clear();
    built.level.reset();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t index
        = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: levelgen --floor F (0-8) (--seed S | --sweep N) [--rooms FILE]\n");
        return 2;
    }
    const std::filesystem::path worldPath = findWorld(options, argv[0]);
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    RoomDatabase world(false, worldPath);
    if (world.countAllRooms() == 0) {
        std::fprintf(stderr, "levelgen: no rooms in %s\n", worldPath.string().c_str());
        return 2;
    }
    LevelGenerator generator;
    generator.roomDatabase = &world;

    if (options.sweep == 0) {
        Built built;
        build(generator, options.floor, static_cast<std::uint32_t>(options.seed), built);
        std::fputs(drawFloor(*built.level).c_str(), stdout);
        const std::vector<std::string> problems = checkMainLineFloor(generator, *built.level);
        for (const std::string& problem : problems) {
            std::printf("problem: %s\n", problem.c_str());
        }
        std::printf("regenerations %d, missing rooms %d\n", generator.lastRegenerations, generator.lastMissingRooms);
        std::printf("hash %016" PRIx64 "\n", hashFloor(*built.level));
        const bool sound = problems.empty() && generator.lastMissingRooms == 0;
        release(built);
        return sound ? 0 : 1;
    }

    int failures = 0;
    long long regenerations = 0;
    long long missingRooms = 0;
    std::vector<double> times;
    for (int seed = 1; seed <= options.sweep; ++seed) {
        Built built;
        build(generator, options.floor, static_cast<std::uint32_t>(seed), built);
        times.push_back(built.milliseconds);
        if (!checkMainLineFloor(generator, *built.level).empty()) {
            ++failures;
        }
        regenerations += generator.lastRegenerations;
        missingRooms += generator.lastMissingRooms;
        release(built);
    }
    std::printf("{\"floor\":%d,\"seeds\":%d,\"failures\":%d,\"regenerations\":%lld,\"missingRooms\":%lld,"
                "\"p50ms\":%.3f,\"p95ms\":%.3f,\"maxms\":%.3f}\n",
        options.floor, options.sweep, failures, regenerations, missingRooms, percentile(times, 0.5),
        percentile(times, 0.95), times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
    return failures == 0 && missingRooms == 0 ? 0 : 1;
}
