/*
 * Builds floors from a kind, a floor number and a seed, measures them and tests them against the
 * rules of their kind. A sweep runs this once for each seed: the build seeds the generators and
 * fills a FloorBuild, the checks turn it into a list of broken rules, and the sweep adds both up
 * for its JSON line. The checks also read the generator's last* values, which tell of its latest
 * floor, so a floor must be checked before the same generator builds another. Reachability comes
 * from a search over resting places, fed with the hops and extra platforms of the kind. Hashing
 * and drawing a floor stand apart and need only a level.
 */
#include "levelgen/FloorReport.h"

#include "base/Random.h"
#include "bosses/BossMech.h"
#include "entity/Entity.h"
#include "entity/Unit.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/LevelGenerator.h"
#include "levelgen/PlayerMoves.h"
#include "net/wire/Message.h"
#include "objects/Chest.h"
#include "objects/Shrine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

namespace {

// Feeds the value in as eight bytes, lowest first, taken by shifts so that the result does not
// hang on the machine's byte order. The width is fixed: -1 goes in as eight 0xFF bytes, and a
// small number still takes eight rounds.
void mix(std::uint64_t& hash, std::int64_t value)
{
    for (int byte = 0; byte < 8; ++byte) {
        hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xFFu;
        hash *= 1099511628211ull;
    }
}

int tileCoordinate(float pixels)
{
    // Rounds down instead of towards zero: 31.9 pixels is tile 1, and -0.5 is tile -1. A plain
    // cast would put the latter in tile 0, inside the grid.
    return static_cast<int>(std::floor(pixels / 16.f));
}

// The kind's string identifier; its number for a value that has none.
std::string kindIdentifier(EntityType type)
{
    const char* identifier = entityTypeIdentifier(static_cast<int>(type));
    return *identifier != '\0' ? std::string(identifier) : "kind " + std::to_string(static_cast<int>(type));
}

// The text as the inside of a JSON string: quotes and backslashes escaped, control characters dropped.
std::string jsonEscaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        // The cast matters where char is signed: the bytes of a UTF-8 character are 0x80 and
        // above, would compare as negative and be dropped along with the control characters.
        if (static_cast<unsigned char>(c) >= 0x20) {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::uint64_t hashFloor(const Level& level)
{
    std::uint64_t hash = 14695981039346656037ull;
    // The size goes in before the tiles, so that a 2 by 3 and a 3 by 2 grid holding the same run
    // of tiles still differ.
    mix(hash, level.width);
    mix(hash, level.height);
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const Tile* tile = level.getTile(x, y);
            mix(hash, tile->type);
            mix(hash, tile->midground);
            mix(hash, tile->exitKind);
        }
    }
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            // Only the kind and the tile count, so an entity shifted by a few pixels within its
            // tile leaves the hash unchanged, while the same entities in another order change it.
            mix(hash, static_cast<std::int64_t>(entity->type));
            mix(hash, tileCoordinate(entity->x));
            mix(hash, tileCoordinate(entity->y));
        }
    }
    return hash;
}

std::string drawFloor(const Level& level)
{
    // The rows are indexed by y first, the other way round from the tile loops, because the text
    // is put out a row at a time. Each starts as blanks, and a tile type the switch does not name
    // stays blank.
    std::vector<std::string> rows(
        static_cast<std::size_t>(level.height), std::string(static_cast<std::size_t>(level.width), ' '));
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const Tile* tile = level.getTile(x, y);
            char c = ' ';
            switch (tile->type) {
            case Tile::SOLID:
            case Tile::SOLID_ALT:
                c = '#';
                break;
            case Tile::PLATFORM:
                c = '=';
                break;
            case 3:
                c = 'H';
                break;
            case Tile::WATER:
                c = '~';
                break;
            case Tile::SHOP_COUNTER:
                c = '$';
                break;
            case Tile::ENTRANCE:
                c = 'S';
                break;
            case Tile::EXIT:
                // The branch entrance keeps its own kind once its doodad is made (EXIT_BRANCH_MADE).
                c = tile->exitKind == Tile::EXIT_BRANCH || tile->exitKind == Tile::EXIT_BRANCH_MADE ? 'B' : 'G';
                break;
            default:
                break;
            }
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
        }
    }
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            const int x = tileCoordinate(entity->x);
            const int y = tileCoordinate(entity->y);
            // An entity may stand off the grid, and its tile would then index outside the rows.
            if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
                continue;
            }
            // Zero means that the entity has no mark. Where several marked entities share a tile,
            // the last in the list shows.
            char c = 0;
            if (entity->isMonster) {
                c = 'm';
            } else if (entity->type == EntityType::CHEST) {
                c = 'c';
            } else if (entity->type == EntityType::SHRINE) {
                c = '&';
            }
            // The start, the goal and the branch entrance keep their marks under what stands on them.
            char& cell = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (c != 0 && cell != 'S' && cell != 'G' && cell != 'B') {
                cell = c;
            }
        }
    }
    std::string text;
    for (const std::string& row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

std::vector<std::string> checkMainLineFloor(const LevelGenerator& generator, const Level& level)
{
    std::vector<std::string> problems;
    if (level.entrances.empty() || !level.isExitReachable()) {
        problems.push_back("the goal cannot be reached from the start");
    }
    // Without an entrance the box tests still run, around tile (0, 0); the missing start has been
    // reported just above.
    const sf::Vector2i start = level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
    // These are distances to either side of the start, both ends included: 6 covers 13 columns and
    // 13 rows, while 10 and 7 cover 21 columns and 15 rows.
    const int boxColumns = level.levelType == ACT_THREE ? 10 : 6;
    const int boxRows = level.levelType == ACT_THREE ? 7 : 6;
    int shrines = 0;
    std::set<std::int32_t> shrineGods;
    int chests = 0;
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            if (entity->type == EntityType::SHRINE) {
                ++shrines;
                const auto* shrine = dynamic_cast<const Shrine*>(entity.get());
                if (shrine == nullptr || Shrine::pietySlot(shrine->shrineType) < 0) {
                    problems.push_back("a shrine without a god");
                } else if (!shrineGods.insert(shrine->shrineType).second) {
                    problems.push_back("two shrines of the same god");
                }
            }
            // A chest counts while it is not dead and is of the common type; one that is not a
            // Chest object has no type to read and counts as common. Other chest types are left
            // out of the limit.
            const auto* chest = dynamic_cast<const Chest*>(entity.get());
            if (entity->type == EntityType::CHEST && !entity->dead && (chest == nullptr || chest->chestType == CHEST_COMMON)) {
                ++chests;
            }
            // The rule is the enemy placement's. A mimic stands where a chest stood, a poltergeist haunts a crate
            // and a rat scurries by one wherever the treasure step put it (a rat hurts nobody), and on a slimy floor
            // the slimes take the monsters' places (a ceiling slime hanging from the top of its column). A part a
            // creature carries (a plant's head above its base) stands where its creature was placed; a dead one (a
            // head grown again) is gone.
            const bool placedAsEnemy = entity->type != EntityType::MIMIC && entity->type != EntityType::POLTERGEIST
                && entity->type != EntityType::RAT
                && level.levelFeel != Level::FEEL_SLIMY && !entity->dead && !entity->carrier;
            if (entity->isMonster && placedAsEnemy && std::abs(tileCoordinate(entity->x) - start.x) <= boxColumns
                && std::abs(tileCoordinate(entity->y) - start.y) <= boxRows) {
                problems.push_back("a monster stands in the start box");
            }
        }
    }
    // The monsters and shrines asked for, made or not (a kind the table cannot make still leaves its request).
    std::set<int32_t> gods;
    // Requests are counted apart from the shrines found, since either number can be the larger;
    // the limit below is held against the greater of the two.
    int shrineRequests = 0;
    bool requestInStartBox = false;
    for (const LevelGenerator::Placement& placement : generator.placements) {
        if (placement.type == EntityType::SHRINE) {
            ++shrineRequests;
            gods.insert(placement.argument);
        }
        // A placement that was made is left to the entity loop above, which sees where the
        // creature really stands. However many requests fall in the box, they give one sentence.
        if (placement.monster && !placement.made && std::abs(tileCoordinate(placement.x) - start.x) <= boxColumns
            && std::abs(tileCoordinate(placement.y) - start.y) <= boxRows) {
            requestInStartBox = true;
        }
    }
    if (requestInStartBox) {
        problems.push_back("a monster was asked for in the start box");
    }
    // Each champion takes one chest off the three, down to a floor of one: no champions allow 3
    // chests, one allows 2, and two or more allow 1.
    if (chests > std::max(3 - generator.lastChampions, 1)) {
        problems.push_back("more chests than the floor may keep");
    }
    if (std::max(shrines, shrineRequests) > 5) {
        problems.push_back("more than five shrines");
    }
    // The set holds each requested god once, so it is smaller than the number of requests as soon
    // as one repeats: three requests for two gods give 2 against 3. The same sentence may already
    // have come from the shrines that were made.
    if (static_cast<int>(gods.size()) != shrineRequests) {
        problems.push_back("two shrines of the same god");
    }
    // The main path may by itself be longer than the room maximum, and that is no fault of the
    // side rooms: with a maximum of 8 and a path of 9, 9 rooms pass and 10 do not.
    if (generator.lastRooms > std::max(generator.lastMaxRooms, generator.lastPathRooms)) {
        problems.push_back("the side rooms went over their limit");
    }
    if (generator.lastPathRooms < 2) {
        problems.push_back("no main path");
    }
    return problems;
}

// ---- Every floor kind ----

namespace {

// Stands for "no upper end" in a kind's floor range, so that acceptsFloor needs no special case;
// as a number it is 1048576.
constexpr int NO_LAST_FLOOR = 1 << 20;

// The names are keys as well as labels. The build, the checks and the walking ways choose their
// branch by comparing these strings, so a renamed or added kind has to be followed there too.
std::vector<FloorKind> makeFloorKinds()
{
    // The numbers are first floor, last floor and default floor. A range of 0 to -1 is empty, so
    // such a kind accepts no floor number.
    std::vector<FloorKind> kinds {
        { "main", "a main-line floor of the first three acts (floors 0 to 8; the default is 0)", 0, 8, 0 },
        { "islands", "an island floor in open sky (floors 9 to 11)", 9, 11, 9 },
        { "final", "the final fight (the direct call; floors 12 and above through the dispatch)", 12, NO_LAST_FLOOR,
            -1 },
        { "tutorial", "the tutorial room", 0, -1, -1 },
        { "camp", "the start camp where a new run begins", 0, -1, -1 },
    };
    for (int type = 0; type <= 14; ++type) {
        // The number at the end of the name is read back by buildFloorKind to choose the type, so
        // the name must keep this form.
        kinds.push_back({ "intermission-" + std::to_string(type),
            "the intermission of type " + std::to_string(type) + " between two floors", 0, -1, -1 });
    }
    kinds.push_back({ "arena", "the den of evil, six stages to its treasure room (any floor; the default is 0)", 0,
        NO_LAST_FLOOR, 0 });
    kinds.push_back({ "ruins", "the branch below floors 0 to 2", 0, 2, 0 });
    kinds.push_back({ "forest", "the branch below floors 3 to 5", 3, 5, 3 });
    kinds.push_back({ "tower", "the branch below floors 6 to 8", 6, 8, 6 });
    kinds.push_back({ "factory", "the branch below floors 9 and later", 9, NO_LAST_FLOOR, 9 });
    return kinds;
}

// The databases a build may draw rooms from: the generator's and the built-in one, each once.
std::vector<RoomDatabase*> usedDatabases(LevelGenerator& generator)
{
    std::vector<RoomDatabase*> databases;
    for (RoomDatabase* database : { generator.getRoomDatabase(), builtInRoomDatabase() }) {
        // When the generator uses the built-in database both pointers are the same, and listing it
        // twice would count each missing room twice.
        if (database != nullptr && std::find(databases.begin(), databases.end(), database) == databases.end()) {
            databases.push_back(database);
        }
    }
    return databases;
}

// The databases' counters keep running from build to build, so a sum means something only as the
// difference between two moments.
int missingLookups(const std::vector<RoomDatabase*>& databases)
{
    int count = 0;
    for (const RoomDatabase* database : databases) {
        count += database->missingRoomLookups;
    }
    return count;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix is no error: compare takes what there is and finds it
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the kind's floors have an exit tile that the first entrance must reach.
bool hasStartAndExit(const FloorKind& kind, int floor)
{
    if (kind.name == "final" || kind.name == "camp" || startsWith(kind.name, "intermission-")) {
        return false;
    }
    // From floor 12 on, the main line leads to the final fight, which is left out here just as the
    // kind "final" is.
    return !(kind.name == "main" && floor >= 12);
}

// The teleporter of the island ring: its size in pixels.
constexpr int TELEPORTER_WIDTH = 16;
constexpr int TELEPORTER_HEIGHT = 32;

int pixelToTile(float pixels)
{
    return static_cast<int>(std::floor(pixels / 16.f));
}

// The level's tiles as the player's moves see them, with the extra platforms laid over.
class LevelGrid {
public:
    LevelGrid(const Level& level, const std::vector<sf::Vector2i>& platforms)
        : level_(level)
        , extraPlatforms_(platforms)
    {
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < level_.width && y < level_.height; }
    bool free(int x, int y) const { return !level_.isTileSolid(x, y); }
    bool ladder(int x, int y) const { return typeIs(x, y, Tile::LADDER); }
    bool water(int x, int y) const { return typeIs(x, y, Tile::WATER); }
    bool platform(int x, int y) const
    {
        const Tile* tile = level_.getTile(x, y);
        if (tile == nullptr)
            return false;
        // The extra platforms are searched one by one for each question, which suits the handful
        // that a floor's ways supply.
        return tile->platform
            || std::find(extraPlatforms_.begin(), extraPlatforms_.end(), sf::Vector2i(x, y)) != extraPlatforms_.end();
    }
    // A place to rest in: a free tile of the grid on a ladder, in water, or over something inside the grid to
    // stand on.
    bool supported(int x, int y) const
    {
        if (!inside(x, y) || !free(x, y))
            return false;
        if (ladder(x, y) || water(x, y))
            return true;
        // The bottom row never counts as ground in itself: with nothing inside the grid below, a
        // free tile there holds the player only if it is a ladder or water.
        return inside(x, y + 1) && (level_.isTileSolid(x, y + 1) || platform(x, y + 1) || ladder(x, y + 1));
    }
    // Falls from (x, y) to the first place; false when the fall leaves the grid.
    bool settle(int x, int y, sf::Vector2i& out) const
    {
        if (!inside(x, y) || !free(x, y))
            return false;
        // With solid ground at (4, 7), a fall from (4, 2) ends at (4, 6), the first tile with
        // something beneath it. In a column without support y runs on to the height of the grid,
        // and the test after the loop reports the fall as lost.
        while (inside(x, y) && !supported(x, y)) {
            if (!free(x, y))
                return false;
            ++y;
        }
        if (!inside(x, y))
            return false;
        out = { x, y };
        return true;
    }
    std::size_t index(int x, int y) const
    {
        // Column by column, the layout walkFloor hands to its callers; walksTo and the boss check
        // work out the same index themselves, so all of them have to change together.
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(level_.height) + static_cast<std::size_t>(y);
    }

private:
    bool typeIs(int x, int y, std::uint8_t type) const
    {
        const Tile* tile = level_.getTile(x, y);
        return tile != nullptr && tile->type == type;
    }

    // Both members are references, so the level and the platform list must outlive the grid.
    const Level& level_;
    const std::vector<sf::Vector2i>& extraPlatforms_;
};

} // namespace

const std::vector<FloorKind>& floorKinds()
{
    // Filled on the first call and never changed afterwards, which keeps the pointers given out by
    // findFloorKind valid for the rest of the run.
    static const std::vector<FloorKind> kinds = makeFloorKinds();
    return kinds;
}

const FloorKind* findFloorKind(const std::string& name)
{
    for (const FloorKind& kind : floorKinds()) {
        if (kind.name == name) {
            return &kind;
        }
    }
    return nullptr;
}

const FloorKind* floorKindOfFloor(int floor)
{
    if (floor < 0) {
        return nullptr;
    }
    return findFloorKind(floor <= 8 ? "main" : floor <= 11 ? "islands" : "final");
}

// These are defaulted here and not in the header because there Level is only declared, and a
// unique_ptr needs the full type to destroy it.
FloorBuild::FloorBuild() = default;
FloorBuild::FloorBuild(FloorBuild&&) noexcept = default;
FloorBuild& FloorBuild::operator=(FloorBuild&&) noexcept = default;

FloorBuild::~FloorBuild()
{
    release();
}

void FloorBuild::release()
{
    // The entities are shared and may outlive this build if someone else holds them. They are cut
    // loose from the level while it still exists, so that none keeps a pointer to a destroyed one.
    // A second call finds nothing left to do.
    for (const std::shared_ptr<Entity>& entity : entities) {
        entity->setLevel(nullptr);
    }
    entities.clear();
    level.reset();
}

FloorBuild buildFloorKind(LevelGenerator& generator, const FloorKind& kind, int floor, std::uint32_t seed)
{
    FloorBuild build;
    build.floor = floor < 0 ? kind.defaultFloor : floor;
    const std::vector<RoomDatabase*> databases = usedDatabases(generator);
    const int missingBefore = missingLookups(databases);
    // Cleared so that the sweep, which adds this number up after each build, does not count an
    // earlier floor's regenerations again.
    generator.lastRegenerations = 0;
    const auto begin = std::chrono::steady_clock::now();
    // As the engine seeds a floor: the thread's generator too, since the room choice draws from it.
    seedRandom(seed);
    generator.seed(seed);
    const std::string& name = kind.name;
    // A final fight given a floor goes through the same dispatch as the main line; its default
    // floor of -1 leads to the direct call below.
    if (name == "main" || name == "islands" || (name == "final" && build.floor >= 0)) {
        build.level = generator.generateNextLevel(build.entities, build.floor);
    } else if (name == "final") {
        build.level = generator.generateFinalLevel(build.entities);
    } else if (name == "tutorial") {
        build.level = generator.generateTutorialLevel(build.entities);
    } else if (name == "camp") {
        build.level = generator.generateStartLevel(build.entities);
    } else if (startsWith(name, "intermission-")) {
        build.level = generator.generateIntermissionLevel(
            build.entities, static_cast<std::uint8_t>(std::atoi(name.c_str() + std::strlen("intermission-"))));
    } else if (name == "arena") {
        build.level = generator.generateDenOfEvil(build.entities, build.floor);
    } else {
        // All that remain are the four branches; the floor number, not the name, is what the
        // generator gets to tell them apart.
        build.level = generator.generateBranchLevel(build.entities, build.floor);
    }
    // The time is taken before the message is measured and the unmade kinds are gathered, so it
    // covers only the seeding and the generation.
    build.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // Skipped
    build.missingRooms = missingLookups(databases) - missingBefore;
    if (build.level) {
        build.messageBytes = levelMessageBytes(*build.level);
        for (const auto& [type, count] : build.level->unmadeKinds) {
            build.unmade[kindIdentifier(type)] += count;
        }
    }
    return build;
}

int levelMessageBytes(const Level& level)
{
    // The buffer is larger than the limit so that a level somewhat too big still gets a real size,
    // and the check can say by how much it misses.
    Message message(4 * Level::LEVEL_MESSAGE_CAPACITY);
    if (!level.serializeTileData(message) || message.overflowed()) {
        return -1;
    }
    return message.getSize();
}

std::vector<std::string> checkFloorKind(const LevelGenerator& generator, const FloorKind& kind, const FloorBuild& build)
{
    std::vector<std::string> problems;
    // Everything after this reads the level, so a build without one ends with this single problem.
    if (!build.level) {
        problems.push_back("the floor was not made");
        return problems;
    }
    const Level& level = *build.level;
    if (build.missingRooms > 0) {
        problems.push_back(std::to_string(build.missingRooms) + " rooms were missing from the world");
    }
    const int bytes = build.messageBytes;
    if (bytes < 0 || bytes > Level::LEVEL_MESSAGE_CAPACITY) {
        problems.push_back("the level message takes "
            + (bytes < 0 ? std::string("far more than") : std::to_string(bytes)) + " bytes, over its limit of "
            + std::to_string(Level::LEVEL_MESSAGE_CAPACITY));
    }
    // Every boss is walked to from the first entrance: the walk rests within two tiles of its box. (The final
    // fight's arena is reached by its lift, which the final rooms' own checks hold to.)
    if (!level.entrances.empty() && kind.name != "final") {
        std::vector<bool> places;
        for (const std::shared_ptr<Entity>& entity : build.entities) {
            const auto* unit = dynamic_cast<const Unit*>(entity.get());
            if (unit == nullptr || !unit->isBoss || unit->dead)
                continue;
            // The walk is made only once a living boss is found and then serves the others too, so
            // floors without a boss do not pay for it.
            if (places.empty())
                places = walkFloor(level, level.entrances.front(), floorWaysOf(generator, kind, level));
            // The box runs from the first to the last pixel the boss covers, then two tiles out,
            // cut off at the grid. A boss at x 160 with width 32 covers columns 10 to 11, so
            // columns 8 to 13 are searched.
            const int left = std::max(0, pixelToTile(unit->x) - 2);
            const int right = std::min(level.width - 1, pixelToTile(unit->x + unit->width - 1.f) + 2);
            const int top = std::max(0, pixelToTile(unit->y) - 2);
            const int bottom = std::min(level.height - 1, pixelToTile(unit->y + unit->height - 1.f) + 2);
            bool reached = false;
            for (int x = left; x <= right && !reached; ++x)
                for (int y = top; y <= bottom && !reached; ++y)
                    reached = places.size() > static_cast<std::size_t>(x) * level.height + y
                        && places[static_cast<std::size_t>(x) * level.height + y];
            if (!reached)
                problems.push_back("the arena of " + kindIdentifier(unit->type) + " at tile ("
                    + std::to_string(pixelToTile(unit->getCenterX())) + ","
                    + std::to_string(pixelToTile(unit->getCenterY())) + ") cannot be reached from the start");
        }
    }
    // These floors have their exit tested inside checkMainLineFloor by the level's own
    // isExitReachable, not by the player's walk used for the other kinds.
    if (kind.name == "main" && build.floor <= 8) {
        const std::vector<std::string> rules = checkMainLineFloor(generator, level);
        problems.insert(problems.end(), rules.begin(), rules.end());
    } else if (hasStartAndExit(kind, build.floor)) {
        if (level.entrances.empty() || level.getTile(level.exitX, level.exitY) == nullptr) {
            problems.push_back("the floor lacks its start or its exit");
        } else if (!walksTo(level, level.entrances.front(), sf::Vector2i(level.exitX, level.exitY),
                       floorWaysOf(generator, kind, level))) {
            problems.push_back("the exit cannot be reached from the start");
        }
    }
    return problems;
}

std::vector<bool> walkFloor(const Level& level, sf::Vector2i from, const FloorWays& ways)
{
    const LevelGrid grid(level, ways.platforms);
    sf::Vector2i start;
    // The result is empty not only for a start outside the grid, but also for one in a solid tile
    // or one whose fall leaves the grid.
    if (!grid.settle(from.x, from.y, start))
        return {};
    std::vector<bool> places(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height), false);
    std::deque<sf::Vector2i> queue;
    const auto visit = [&](int x, int y) {
        // A place is marked as it enters the queue, so it enters once at most. That bounds the
        // search by the number of tiles, even where hops lead round in a ring.
        if (grid.inside(x, y) && !places[grid.index(x, y)]) {
            places[grid.index(x, y)] = true;
            queue.emplace_back(x, y);
        }
    };
    // The moves get two ways to report a tile: this one lets the player fall to rest first and
    // drops the tile if the fall is lost, while visit takes the tile exactly as given.
    const auto reach = [&](int x, int y) {
        sf::Vector2i landed;
        if (grid.settle(x, y, landed))
            visit(landed.x, landed.y);
    };
    visit(start.x, start.y);
    while (!queue.empty()) {
        const sf::Vector2i at = queue.front();
        queue.pop_front();
        forEachPlayerMove(grid, at.x, at.y, reach, visit);
        // Hops are tried from every place the search takes up, so a teleporter works only once the
        // walk has come to rest inside its rectangle.
        for (const FloorHop& hop : ways.hops) {
            if (at.x >= hop.left && at.x <= hop.right && at.y >= hop.top && at.y <= hop.bottom)
                reach(hop.to.x, hop.to.y);
        }
    }
    return places;
}

bool walksTo(const Level& level, sf::Vector2i from, sf::Vector2i to, const FloorWays& ways)
{
    // The index alone would not catch a bad row: at height 20, tile (3, 25) gives 85, which is the
    // flag of tile (4, 5).
    if (to.x < 0 || to.y < 0 || to.x >= level.width || to.y >= level.height)
        return false;
    const std::vector<bool> places = walkFloor(level, from, ways);
    const std::size_t at
        = static_cast<std::size_t>(to.x) * static_cast<std::size_t>(level.height) + static_cast<std::size_t>(to.y);
    // Only resting places are flagged, so a tile the player merely falls through answers false.
    // The size test handles an empty walk.
    return at < places.size() && places[at];
}

FloorWays floorWaysOf(const LevelGenerator& generator, const FloorKind& kind, const Level& level)
{
    FloorWays ways;
    if (kind.name == "islands") {
        for (const LevelGenerator::IslandTeleporter& teleporter : generator.lastTeleporters) {
            FloorHop hop;
            hop.left = pixelToTile(teleporter.position.x);
            hop.top = pixelToTile(teleporter.position.y);
            // Less one pixel, so that the rectangle ends on the last tile covered. A teleporter at
            // (320, 160) takes column 20 and rows 10 to 11; without it, column 21 and row 12 would
            // count as well.
            hop.right = pixelToTile(teleporter.position.x + TELEPORTER_WIDTH - 1.f);
            hop.bottom = pixelToTile(teleporter.position.y + TELEPORTER_HEIGHT - 1.f);
            hop.to = { pixelToTile(teleporter.destination.x), pixelToTile(teleporter.destination.y) };
            ways.hops.push_back(hop);
        }
    } else if (kind.name == "factory" && !level.isCustomWorld) {
        // The two tiles the beaten mech turns into girders, which complete the climb to the exit (the arena of
        // the built-in world; a custom world's arena is never opened).
        for (const auto& [x, y] : BossMech::OPENED_TILES)
            ways.platforms.emplace_back(x, y);
    }
    return ways;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0.0;
    }
    // The values come in as a copy, so sorting leaves the caller's list in its order.
    std::sort(values.begin(), values.end());
    // For ten values, 0.5 gives index 5, the sixth smallest, and 0.95 gives 9, the largest. The
    // upper bound keeps a fraction of 1 from pointing past the end.
    const std::size_t index
        = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

std::string FloorSweep::json() const
{
    char text[512];
    // Only the kind's name and numbers go through the fixed buffer; the problem text and the lists
    // of kinds, whose length is open, are joined on as strings. The format ends in a comma because
    // "firstProblem" always follows.
    std::snprintf(text, sizeof text,
        "{\"kind\":\"%s\",\"floor\":%d,\"seeds\":%d,\"failures\":%d,\"regenerations\":%lld,\"missingRooms\":%lld,"
        "\"p50ms\":%.3f,\"p95ms\":%.3f,\"maxms\":%.3f,\"largestMessageBytes\":%d,\"messageLimitBytes\":%d,",
        kind.c_str(), floor, seeds, failures, regenerations, missingRooms, percentile(milliseconds, 0.5),
        percentile(milliseconds, 0.95),
        milliseconds.empty() ? 0.0 : *std::max_element(milliseconds.begin(), milliseconds.end()), largestMessageBytes,
        Level::LEVEL_MESSAGE_CAPACITY);
    std::string unmadeKinds;
    for (const auto& [identifier, count] : unmade) {
        // The comma goes before every entry but the first. The map is sorted by identifier, so the
        // order does not depend on which floor met a kind first.
        unmadeKinds += (unmadeKinds.empty() ? "\"" : ",\"") + jsonEscaped(identifier) + "\":" + std::to_string(count);
    }
    std::string madeKinds;
    for (const auto& [identifier, count] : made) {
        madeKinds += (madeKinds.empty() ? "\"" : ",\"") + jsonEscaped(identifier) + "\":" + std::to_string(count);
    }
    return std::string(text) + "\"firstProblem\":\"" + jsonEscaped(firstProblem) + "\",\"unmade\":{" + unmadeKinds
        + "}" + (countKinds ? ",\"made\":{" + madeKinds + "}" : std::string()) + "}";
}

FloorSweep sweepFloorKind(LevelGenerator& generator, const FloorKind& kind, int floor, int first, int count)
{
    FloorSweep sweep;
    sweep.kind = kind.name;
    sweep.floor = floor < 0 ? kind.defaultFloor : floor;
    for (int seed = first; seed < first + count; ++seed) {
        // The build lives for one turn of the loop, and its destructor frees the floor before the
        // next seed, so a long sweep holds one floor at a time.
        FloorBuild build = buildFloorKind(generator, kind, floor, static_cast<std::uint32_t>(seed));
        ++sweep.seeds;
        sweep.milliseconds.push_back(build.milliseconds);
        sweep.missingRooms += build.missingRooms;
        sweep.regenerations += generator.lastRegenerations;
        for (const auto& [identifier, count] : build.unmade) {
            sweep.unmade[identifier] += count;
        }
        for (const std::shared_ptr<Entity>& entity : build.entities) {
            if (entity && !entity->dead)
                ++sweep.made[kindIdentifier(entity->type)];
        }
        if (build.level) {
            // A message too big to measure has -1 bytes, which the maximum would lose; it counts
            // as the full size of the measuring buffer, so it shows up as over the limit.
            const int bytes = build.messageBytes < 0 ? 4 * Level::LEVEL_MESSAGE_CAPACITY : build.messageBytes;
            sweep.largestMessageBytes = std::max(sweep.largestMessageBytes, bytes);
        }
        const std::vector<std::string> problems = checkFloorKind(generator, kind, build);
        if (!problems.empty()) {
            // Counts floors, not broken rules: a floor with three problems adds one, and only its
            // first sentence can be kept as the sweep's first problem.
            ++sweep.failures;
            if (sweep.firstProblem.empty()) {
                sweep.firstProblem = "seed " + std::to_string(seed) + ": " + problems.front();
            }
        }
    }
    return sweep;
}
