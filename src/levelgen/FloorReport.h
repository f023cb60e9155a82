#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Entity;
class Level;
class LevelGenerator;

// What the generator's checks and tools read off a finished floor.

// FNV-1a over the tile grid (type, midground and exit kind of every tile) and the floor's entities (kind and
// tile), in list order: equal floors give equal hashes.
std::uint64_t hashFloor(const Level& level);
// The floor as text, one line per tile row: '#' solid, '=' platform, 'H' ladder, '~' water, '$' shop counter,
// 'S' start, 'G' goal, 'B' branch entrance; over the tiles 'm' a monster, 'c' a chest, '&' a shrine.
std::string drawFloor(const Level& level);
// The rules every main-line floor keeps, each broken one as a sentence (empty: a sound floor): the goal is
// reachable from the start, no monster stands (or was asked for) in the start box, the rooms stay within the
// generator's limits (read from its last* counters), at most five shrines, each of a different god, and no more
// chests than three less the floor's champions (at least one).
std::vector<std::string> checkMainLineFloor(const LevelGenerator& generator, const Level& level);

// ---- Every floor kind: building one as the engine does, its checks and the sweep's report ----

// A kind of floor the generator builds, by the name the tools use. Floors: the numbers the kind accepts
// (none when lastFloor is below firstFloor) and the one it is built with when none is given (-1: none, the
// kind's own generator is called directly).
struct FloorKind {
    std::string name;
    std::string description;
    int firstFloor = -1;
    int lastFloor = -2;
    int defaultFloor = -1;
    bool acceptsFloor(int floor) const { return floor >= firstFloor && floor <= lastFloor; }
};
// Every kind, in the order the help lists them: "main", "islands", "final", "tutorial", "camp",
// "intermission-0" to "intermission-14", "arena", "ruins", "forest", "tower", "factory".
const std::vector<FloorKind>& floorKinds();
// The kind of that name; null when there is none.
const FloorKind* findFloorKind(const std::string& name);
// The kind the main-line dispatch gives a floor number: "main" 0 to 8, "islands" 9 to 11, "final" 12 and above;
// null for a negative floor.
const FloorKind* floorKindOfFloor(int floor);

// One floor of a kind built from a seed as the engine builds it: the generator is seeded, then the kind's
// generator is called (main, islands and a final fight given a floor through generateNextLevel; a branch
// through generateBranchLevel; the others directly), the thread's generator seeded alike. The floor is -1 for the
// kind's default. Also measured: the build's time and the "Found no rooms" lookups of the databases it used (the
// generator's and the built-in one). The level may be null (a floor kind whose generator gave none, or a missing world).
struct FloorBuild {
    std::unique_ptr<Level> level;
    std::vector<std::shared_ptr<Entity>> entities;
    int floor = -1;
    double milliseconds = 0.0;
    int missingRooms = 0;
    int messageBytes = 0; // levelMessageBytes of the level, measured after the build's time
    // What the floor asked for and could not make (Level::unmadeKinds), by the kind's string identifier.
    std::map<std::string, int> unmade;
    FloorBuild();
    ~FloorBuild();
    FloorBuild(FloorBuild&&) noexcept;
    FloorBuild& operator=(FloorBuild&&) noexcept;
    // Takes the entities out of the level and drops both (also done by the destructor).
    void release();
};
FloorBuild buildFloorKind(LevelGenerator& generator, const FloorKind& kind, int floor, std::uint32_t seed);

// The size in bytes of the level's message to the clients (its tile data serialised as the server sends it);
// -1 when even four times the message capacity could not hold it.
int levelMessageBytes(const Level& level);

// ---- Walking a floor as the player moves ----

// A way across that is no walk: from any place inside the tile rectangle (inclusive) the player is put at the
// tile `to` and falls to rest from there (a teleporter of the island ring).
struct FloorHop {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    sf::Vector2i to;
};
// What a floor's walk goes by besides its tiles: hops, and tiles that count as one-way platforms (the two girders
// the factory's beaten guardian puts in).
struct FloorWays {
    std::vector<FloorHop> hops;
    std::vector<sf::Vector2i> platforms;
};
// Every place a player rests in when walking from the tile `from` with the player's moves (levelgen/PlayerMoves.h),
// falling from `from` first: a flag per tile, at [x * height + y]. A place is a free tile over something to stand
// on (solid, a platform or a ladder), a ladder or water. The walk never leaves the grid: above an open top or
// beside an open side the player only falls back, and a fall out of the bottom row is lost (the sky of the
// island floors). Empty when `from` lies outside the grid.
std::vector<bool> walkFloor(const Level& level, sf::Vector2i from, const FloorWays& ways = {});
// Whether that walk rests on the tile `to` at some point.
bool walksTo(const Level& level, sf::Vector2i from, sf::Vector2i to, const FloorWays& ways = {});
// The ways a kind's floors rely on beyond walking: on an island floor the teleporter ring the generator laid
// last (LevelGenerator::lastTeleporters), each teleporter (16 x 32 pixels) a hop to its destination; on a factory
// floor of the built-in world the girders that open the climb to the exit once the arena's guardian is beaten.
FloorWays floorWaysOf(const LevelGenerator& generator, const FloorKind& kind, const Level& level);
// ---- end of walking a floor ----

// The rules every kind keeps, each broken one as a sentence (empty: sound): the floor is made, no room was
// missing, its level message fits Level::LEVEL_MESSAGE_CAPACITY, and where the kind has both a start and an exit
// tile the player walks from the first entrance to the exit (walksTo with the kind's floorWaysOf), the walk from
// the first entrance rests within two tiles of every boss (not on the final fight, whose arena the lift reaches);
// a main-line floor keeps the rules of checkMainLineFloor besides.
std::vector<std::string> checkFloorKind(
    const LevelGenerator& generator, const FloorKind& kind, const FloorBuild& build);

// What a sweep over the seeds first to first + count - 1 of a kind found, with one generator for the sweep
// (the run's state carries from floor to floor, as in a run).
struct FloorSweep {
    std::string kind;
    int floor = -1;
    int seeds = 0;
    int failures = 0;
    long long regenerations = 0;
    long long missingRooms = 0;
    std::vector<double> milliseconds;
    int largestMessageBytes = 0;
    std::string firstProblem; // with its seed; empty when every floor was sound
    // The floors' unmade entities added up, by the kind's string identifier.
    std::map<std::string, long long> unmade;
    // The entities the floors made and kept (not dead once built), added up by the kind's string identifier;
    // json() lists them under "made" when countKinds is set.
    std::map<std::string, long long> made;
    bool countKinds = false;
    // The sweep as one JSON object on one line: "kind", "floor", "seeds", "failures", "regenerations",
    // "missingRooms", "p50ms", "p95ms", "maxms", "largestMessageBytes", "messageLimitBytes", "firstProblem",
    // "unmade" (an object from identifier to count, without the kinds every floor made), and with countKinds
    // "made" (the same for the entities made).
    std::string json() const;
};
FloorSweep sweepFloorKind(LevelGenerator& generator, const FloorKind& kind, int floor, int first, int count);
// The value below which the fraction of the values lies (the nearest rank); 0 for no values.
double percentile(std::vector<double> values, double fraction);
// ---- end of every floor kind ----
