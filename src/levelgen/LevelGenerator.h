#pragma once

#include "entity/EntityType.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

class Entity;
class ItemGenerator;
class Level;
class Room;
class RoomDatabase;

// Builds every level of a run. One generator lives in each engine for the whole run and keeps the few facts
// that outlive a floor (bosses met, level feels used, thieves, shrine counts, the party size, hard mode and new
// game plus), handing part of them to each new level.
//
// Every random draw of the generator comes from its own engine (`rng`), reseeded with the floor's seed at the
// start of a floor, never from the thread's shared generator: the same seed and state give the same floor on
// any thread, whatever else draws meanwhile.
class LevelGenerator {
public:
    using EntityList = std::vector<std::shared_ptr<Entity>>;

    // roomDatabase null (the built-in world on first use), the bit vectors four false flags, counters zero,
    // the maps and sets empty, the flags false, numPlayers 1, shopSpendingTier 0.
    explicit LevelGenerator(ItemGenerator* itemGenerator = nullptr);
    ~LevelGenerator();
    LevelGenerator(const LevelGenerator&) = default;
    LevelGenerator& operator=(const LevelGenerator&) = default;

    // ---- State and floor dispatch ----
    // roomDatabase, after replacing a null by the built-in world (null only when no world is loaded).
    RoomDatabase* getRoomDatabase();
    // Writes the level's numPlayers, newGamePlus, isClientSide, isServerSide, itemGenerator and hardMode.
    void copyStateToLevel(Level& level) const;
    // Starts a new-game-plus cycle: newGamePlus true, fairiesSpawned and intermissionShopkeepers cleared,
    // thievesSpawned 0, spawnedBosses emptied; the rest stays.
    void resetState();
    // Replaces spawnedBosses (a loaded save), logging each given and each stored value at DEBUG.
    void setSpawnedBosses(const std::set<EntityType>& bosses);
    // The main-line floor of the given number (from 0), added to the engine's entity list; owned by the caller.
    std::unique_ptr<Level> generateNextLevel(EntityList& entities, int32_t floor);
    // The branch floor below the given main-line floor; its isBranch is set.
    std::unique_ptr<Level> generateBranchLevel(EntityList& entities, int32_t floor);
    // The level-feel step after a main-line floor.
    void postProcessLevel(Level& level);

    // Reseeds rng (the start of a floor) and the draws the generator makes from it.
    void seed(uint32_t value);
    int32_t randomInt(); // 0 to 2147483647
    float randomFloat(); // [0, 1)
    // ---- end of state and floor dispatch ----

    // ---- One-room levels: the start camp and the intermissions ----
    // The intermission of the given type (0 to 14) between floors, its entities added to the list; null when no
    // built-in world is loaded.
    std::unique_ptr<Level> generateIntermissionLevel(EntityList& entities, std::uint8_t intermissionType);
    // The start camp where a new run begins: the intermission of type 4, all explored, with its own start and
    // exit tile; a burst of snow at its centre, and the snow feel from 21 December (UTC) to the year's end.
    std::unique_ptr<Level> generateStartLevel(EntityList& entities);
    // A calendar day: month 1 to 12, day of the month 1 to 31.
    struct CalendarDate {
        int month = 1;
        int day = 1;
    };
    // Today's date in UTC from the system clock.
    static CalendarDate systemDateUtc();
    // The date the start camp goes by; the system clock unless replaced (tests fix a day).
    CalendarDate (*calendarDate)() = &LevelGenerator::systemDateUtc;
    // ---- end of the one-room levels block ----

    // ---- Tutorial and custom worlds ----
    // The tutorial: one room of the tutorial act, its border solid, its own start and exit markers.
    std::unique_ptr<Level> generateTutorialLevel(EntityList& entities);
    // A level made of one room of a custom world (the room's own act); null when there is no world to take the
    // act's size from or the room's act has no size.
    std::unique_ptr<Level> generateCustomWorldLevel(const Room& room, EntityList& entities);
    // ---- end of tutorial and custom worlds ----

    // ---- Den of evil and the final fight ----
    // The arena: six stages of a serpentine way from the top-left start to the treasure room at the bottom left.
    std::unique_ptr<Level> generateDenOfEvil(EntityList& entities, int32_t floor);
    // The final fight: three rooms of one shaft under a bright sky.
    std::unique_ptr<Level> generateFinalLevel(EntityList& entities);
    // ---- end of den of evil and the final fight ----

    // ---- Ruins branch floors ----
    // The branch below floors 0 to 2: a ring of corridors around a block of ruins a random walk carves through.
    std::unique_ptr<Level> generateBranchRuins(EntityList& entities, int32_t floor);
    // ---- end of ruins branch floors ----

    // ---- Forest branch floors ----
    // The branch below floors 3 to 5: a temple maze inside a band of forest.
    std::unique_ptr<Level> generateBranchForest(EntityList& entities, int32_t floor);
    // ---- end of forest branch floors ----

    // ---- Tower branch floors ----
    // The branch below floors 6 to 8: a tower of storeys climbed from the bottom. Five columns of tall rooms
    // (walls outside, a corridor of three rooms per storey) in seven storeys, joined upward one room per storey;
    // the serpent waits at the bottom, the way out is in the top storey. Draws from rng and, for the rooms, from
    // the thread's generator, both as the caller left them.
    std::unique_ptr<Level> generateBranchTower(EntityList& entities, int32_t floor);
    // The tower's plan: the room type of every cell, 5 columns of 14 rows, column-major; a storey's odd row
    // repeats the type of the even row above it (one tall room covers both).
    struct TowerLayout {
        static constexpr int COLUMNS = 5;
        static constexpr int ROWS = 14;
        int goalColumn = 1; // 1 to 3, the top storey's room holding the way out
        int treasureColumn = 1; // 1 to 3, the top storey's treasure room
        // Per storey (row / 2): the column (1 to 3) through which it is joined to the storey above; the top
        // storey's entry joins nothing.
        std::vector<int> linkColumns = std::vector<int>(ROWS / 2, 0);
        std::vector<int> types = std::vector<int>(COLUMNS * ROWS, 0);
        int type(int x, int y) const { return types[static_cast<std::size_t>(x * ROWS + y)]; }
        void addBits(int x, int y, int bits) { types[static_cast<std::size_t>(x * ROWS + y)] |= bits; }
    };
    // Draws the goal column, then lays out the storeys from the bottom up (steps 2 and 3 of the tower).
    TowerLayout layTowerLayers();
    // How many phases the serpent's fight has with that many tower doors: the doors close in pairs, and every
    // pair above the lowest is a phase. Fewer than four doors give 0 (logged) instead of a count that wraps.
    static int towerPhaseCount(int doorCount);
    // What the last generateBranchTower call went through: the template cells whose room type the world has no
    // room for, and the tower doors its rooms place.
    int32_t lastTowerMissingRooms = 0;
    int32_t lastTowerDoors = 0;
    // ---- end of tower branch floors ----

    // ---- Factory branch floors ----
    // The branch below floors 9 and later: the factory, its boss in the bottom row.
    std::unique_ptr<Level> generateBranchFactory(EntityList& entities, int32_t floor);
    // ---- end of factory branch floors ----

    // ---- Island floors ----
    // Floors 9 to 11: islands in open sky, joined by a ring of teleporters; reseeds rng with the seed.
    std::unique_ptr<Level> generateRandomIslands(EntityList& entities, int32_t floor, uint32_t seed);
    // ---- end of island floors ----

    // ---- Main-line floors, start, goal and branch entrance ----
    // The cells of a floor while it is laid out: each cell's room-type bits (exits and flags, Room::BIT_...)
    // and whether it was made a secret room. Column-major; a cell is linked when it has an exit.
    struct RoomLayout {
        RoomLayout(int columns, int rows);
        int width;
        int height;
        std::vector<int> types;
        std::vector<bool> secret;
        bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
        int& type(int x, int y) { return types[static_cast<std::size_t>(x * height + y)]; }
        int type(int x, int y) const { return types[static_cast<std::size_t>(x * height + y)]; }
        // Has at least one of the four exits (the flags alone do not link a cell).
        bool linked(int x, int y) const { return inside(x, y) && (type(x, y) & 15) != 0; }
        // Opens the exit of (x, y) towards the neighbour (dx, dy) and the opposite exit on the neighbour.
        void link(int x, int y, int dx, int dy);
    };
    // The cells in which the main path and the side rooms may lie, and the floor's start and goal cells.
    struct LayoutArea {
        int xOff = 0;
        int yOff = 0;
        int aw = 8;
        int ah = 5;
        sf::Vector2i start { -1, -1 };
        sf::Vector2i goal { -1, -1 };
    };

    // How many times a main-line floor is laid out again (a new seed each time) before the last attempt is
    // kept as it is: the exit search gives up after 5,000 tiles, so a floor it rejects may still be sound.
    static constexpr int32_t MAX_LEVEL_ATTEMPTS = 40;
    // A main-line floor (0 to 8) of act 0 to 2 from the seed, its entities appended to the list; never null.
    std::unique_ptr<Level> generateLevel(EntityList& entities, int32_t floor, int32_t act, int32_t levelSeed);
    // Step 1 of a floor: the grid width and the active area with its start and goal for the act and floor.
    LayoutArea chooseLayoutArea(int32_t floor, int32_t act, int& columns);
    // The main path, a random walk from the start to the goal inside the area, linked into the layout;
    // the number of rooms on it, or 0 when the walk found no way (nothing is linked then).
    int layMainPath(RoomLayout& layout, const LayoutArea& area, int32_t act, int32_t floor);
    // Grows side rooms and loops off the linked cells inside the area; the new room count.
    int addSideRooms(RoomLayout& layout, const LayoutArea& area, int32_t act, int32_t floor, int rooms);
    // One shop room beside a linked cell (its cell, or (-1, -1) when every cell is linked).
    sf::Vector2i addShopRoom(RoomLayout& layout);
    // One treasure room beside a linked non-shop cell, searched near the goal; (-1, -1) when none fits.
    sf::Vector2i addTreasureRoom(RoomLayout& layout, sf::Vector2i goal);
    // Up to count secret rooms, each beside a linked cell that has no exit towards it; in the order made.
    std::vector<sf::Vector2i> addSecretRooms(RoomLayout& layout, int count);
    // Up to count book-pedestal rooms of the kinds the act's rooms hold, never at the start or goal cell.
    void addSpellbookRooms(RoomLayout& layout, int32_t act, int count, sf::Vector2i start, sf::Vector2i goal);
    // Makes the level's outermost tiles solid on the sides its type keeps closed.
    void solidifyLevelBorder(Level& level, int32_t levelType);

    // The start (first entrance) in the start room and the exit in the goal room, each on free ground.
    void addStartAndGoal(Level& level, int startRoomX, int startRoomY, int goalRoomX, int goalRoomY);
    // A second exit, into the branch area, on free ground away from the start and the goal.
    void addBranchGoal(Level& level);
    // Closes the open sides of every secret room with breakable walls.
    void sealOffSecretRooms(Level& level, const std::vector<sf::Vector2i>& secretRooms);
    // Clears the mushroom pieces that would cover the tile (columns and rows below 1 are left alone).
    static void removeMushrooms(Level& level, int x, int y);
    // Removes the traps that would hurt players at the start, the goal or the branch entrance.
    void clearStartAndGoalSurroundings(Level& level);

    // What the last generateLevel call went through: the floors laid out again, and the template cells whose
    // room type the world has no room for.
    int32_t lastRegenerations = 0;
    int32_t lastMissingRooms = 0;
    // The accepted floor's rooms: on the main path, in all (path and side rooms), and the side-room limit.
    int32_t lastPathRooms = 0;
    int32_t lastRooms = 0;
    int32_t lastMaxRooms = 0;
    // ---- end of main-line floors ----

    // ---- Population: enemies, bosses, tile entities, shrines, treasure ----
    // What the population steps asked the kind table for, in order: every monster, boss, companion, shrine,
    // chest replacement, crate and world object, whether or not its class is built yet (a kind that is not
    // built logs its WARNING and gives null, but the request stands). addRandomEnemies, the first population
    // step of a floor, starts a new list; the later steps append to it.
    struct Placement {
        EntityType type = EntityType::PLAYER;
        float x = 0.f; // pixels; for a shrine its foot point (the bottom centre)
        float y = 0.f;
        int32_t argument = 0; // kind-specific: shrine god, shop type, doodad type, boss choice, fairy act, ...
        bool flag = false; // a shop's side: its keeper stands to the right
        bool made = false; // the kind table gave an entity
        bool monster = false; // asked for by the monster population (spawnEnemy)
    };
    std::vector<Placement> placements;
    // The number of placements of a kind in the list.
    int countPlacements(EntityType type) const;

    // Fills a laid-out floor with monsters, room by room within each room's budget; places the boss in the
    // boss cell, sometimes a thief, in hard mode at most one champion, and wisps for a cursed party. Gives the
    // number of champions placed (0 or 1).
    int addRandomEnemies(Level& level, int levelType);
    // Makes one monster of a kind standing at the tile and adds it to the level; null for a kind the
    // population never places or whose class is not built yet (still recorded in placements when listed).
    std::shared_ptr<Entity> spawnEnemy(Level& level, EntityType kind, int column, int row);
    // The champions the last addRandomEnemies call made (0 or 1).
    int32_t lastChampions = 0;
    // Puts the floor's boss on a two-by-two standing place of the cell (a random free tile when there is none),
    // choosing a boss of the act not yet met in the run while any is left, and records it in spawnedBosses.
    void addBoss(Level& level, int cellX, int cellY);
    // Turns the shop, entrance and exit marker tiles into their entities; a branch exit tile then reads
    // exit kind 3. Run once per level, after its tiles are final.
    void addTileEntities(Level& level);
    // Places at most min(count, 5) shrines on free standing places away from the entrance and exit, each of a
    // god not yet on this floor, preferring the gods placed least often in the run.
    void generateShrines(Level& level, int count);
    // Thins the room-placed chests to max(3 - champions, 1), perhaps turning one removed chest into a mimic and
    // one kept chest into the act's fairy cage, then scatters crates (with poltergeists and rats by act).
    void generateTreasure(Level& level, int champions);

    // The tiles no monster may take (under boulders, along saw-blade paths, in pendulum-axe swings).
    std::set<std::pair<int, int>> collectBlockedTiles(Level& level);
    // A uniform index in 0 .. bound - 1 from rng (0 for a bound of 0 or less, without drawing).
    int randomIndex(int bound);
    // Fisher-Yates over rng.
    template <class T> void shuffle(std::vector<T>& values)
    {
        for (int i = static_cast<int>(values.size()) - 1; i > 0; --i)
            std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(randomIndex(i + 1))]);
    }
    // Makes a kind at a position through the kind table with the given argument, records the request and
    // adds what was made to the level. Null when the class is not built yet (WARNING once per kind and
    // generator) or the kind has no line.
    std::shared_ptr<Entity> makeKind(Level& level, EntityType type, float x, float y, int32_t argument = 0);
    // spawnEnemy's placing, one case per monster kind.
    std::shared_ptr<Entity> placeEnemy(Level& level, EntityType kind, int column, int row);
    std::set<EntityType> warnedKinds;
    // ---- end of population ----

    RoomDatabase* roomDatabase = nullptr; // not owned; null: the built-in world
    ItemGenerator* itemGenerator = nullptr; // not owned
    std::vector<bool> fairiesSpawned = std::vector<bool>(4, false); // per act 0 to 3
    std::vector<bool> intermissionShopkeepers = std::vector<bool>(4, false);
    int32_t thievesSpawned = 0;
    std::map<int32_t, int32_t> shrineTypeCounts;
    std::set<EntityType> spawnedBosses;
    std::map<EntityType, int32_t> monsterTypeCounts;
    std::set<int32_t> usedLevelFeels;
    bool anyPlayerWispCursed = false;
    bool clientSide = false;
    bool hardMode = false;
    bool networked = false;
    bool newGamePlus = false;
    int32_t numPlayers = 1;
    int32_t shopSpendingTier = 0;
    // ---- engine step ----
    // One bit per rescued unit index: the units the party delivered in an intermission.
    std::vector<bool> savedUnits;
    // ---- end of engine step ----
    // ---- game over, services and score ----
    // One mark per fairy kind rescued in this run; the engine places the rescued fairies at each intermission's
    // bonfire.
    std::vector<bool> rescuedFairies;
    // ---- end of game over, services and score ----

    // The generator's own random engine (standard MT19937, as the thread generators).
    std::mt19937 rng;
};
