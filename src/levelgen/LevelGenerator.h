#pragma once

#include "entity/EntityType.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <functional>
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
    // exit tile; a burst of snow at its centre, and the snow feel from 21 December to the year's end (the day
    // Calendar::today gives).
    std::unique_ptr<Level> generateStartLevel(EntityList& entities);
    // ---- end of the one-room levels block ----

    // ---- Tutorial and custom worlds ----
    // The tutorial: one room of the tutorial act, its border solid, its own start and exit markers. Never null:
    // without any world it is a closed blank room (after an ERROR line).
    std::unique_ptr<Level> generateTutorialLevel(EntityList& entities);
    // A level made of one room of a custom world (the room's own act); null when there is no world to take the
    // act's size from or the room's act has no size.
    std::unique_ptr<Level> generateCustomWorldLevel(const Room& room, EntityList& entities);
    // The rest of a one-room level once its tiles are in: collision flags, the start and exit from the marker
    // tiles, display indices, the room's entities, 30 passes of settled water, and the marker tiles' entities.
    void deriveOneRoomLevel(Level& level);
    // ---- end of tutorial and custom worlds ----

    // ---- Den of evil and the final fight ----
    // The arena: six stages of a serpentine way from the top-left start to the treasure room at the bottom left,
    // 8 x 6 cells. Its monsters, doors and chests are the rooms' own entities: no population, shrines or treasure.
    // lastMissingRooms counts the templates the world has no room for. Never null.
    std::unique_ptr<Level> generateDenOfEvil(EntityList& entities, int32_t floor);
    // The final fight: three rooms of one shaft under a bright sky, every tile indestructible; the start is the
    // fixed tile (23, 123) over the lift and there is no exit tile (the exit point is the goal fallback's).
    // lastMissingRooms counts the templates the world has no room for. Never null.
    std::unique_ptr<Level> generateFinalLevel(EntityList& entities);
    // ---- end of den of evil and the final fight ----

    // ---- Ruins branch floors ----
    // The branch below floors 0 to 2: a ring of corridors around a block of ruins a random walk carves through.
    std::unique_ptr<Level> generateBranchRuins(EntityList& entities, int32_t floor);
    struct RoomLayout; // the cells of a floor while it is laid out (below)
    // The grid of a ruins floor, in cells.
    static constexpr int RUINS_CELLS = 8;
    // What the walks of a ruins floor did: the cells of the main walk in order (from the first ruin or the cell
    // under the ring's left side to the ring's right side), the cells of columns 5 and 6 the walk left without a
    // way down (where the boss may go), and how many cells the walks reached.
    struct RuinsWalk {
        std::vector<sf::Vector2i> mainWalk;
        std::vector<sf::Vector2i> bossCandidates;
        int placed = 0;
    };
    // Lays the ring of corridors and the ruin block into an 8 x 8 layout, then carves the main walk from the
    // ring's left side to its right side and, while fewer than five cells were reached, short extra walks.
    RuinsWalk layRuinsWalks(RoomLayout& layout);
    // One treasure room joined sideways to a linked cell that is no shop, searched in a window that grows
    // around the cell (6, 4); (-1, -1) when no unlinked cell has such a neighbour.
    sf::Vector2i addRuinsTreasureRoom(RoomLayout& layout);
    // Up to five magic traps (type 0, 1 or 2) on free tiles over solid ground outside shop, treasure and
    // book-pedestal rooms, never on the entrance or exit tile.
    void addRuinsMagicTraps(Level& level);
    // The walks of the last ruins floor.
    RuinsWalk lastRuinsWalk;
    // ---- end of ruins branch floors ----

    // ---- Forest branch floors ----
    // The branch below floors 3 to 5: a temple maze inside a band of forest.
    std::unique_ptr<Level> generateBranchForest(EntityList& entities, int32_t floor);
    static constexpr int FOREST_COLUMNS = 8;
    static constexpr int FOREST_ROWS = 6;
    // The forest floor's grid while it is laid out: the room-type bits of each cell (Room::BIT_..., exits and
    // flags), the band of temple cells in row 4, the maze's edges and its two chosen dead ends.
    struct ForestMaze {
        int bandWidth = 0; // temple cells in row 4, 2 to 6
        int bandOffset = 0; // the band covers columns bandOffset + 1 to bandOffset + bandWidth
        // Two neighbouring cells; ordered by the four coordinates.
        struct Edge {
            int x = 0;
            int y = 0;
            int nx = 0;
            int ny = 0;
            bool operator<(const Edge& other) const
            {
                return x != other.x  ? x < other.x
                    : y != other.y   ? y < other.y
                    : nx != other.nx ? nx < other.nx
                                     : ny < other.ny;
            }
        };
        std::vector<int> types = std::vector<int>(FOREST_COLUMNS * FOREST_ROWS, 0); // column-major
        std::vector<sf::Vector2i> templeCells; // x outer, y inner
        std::set<Edge> chosenEdges; // the maze, each pair of cells once
        sf::Vector2i start { -1, -1 };
        sf::Vector2i exit { -1, -1 };
        sf::Vector2i treasure { -1, -1 }; // the temple cell given the treasure flag, (-1, -1) for none
        int& type(int x, int y) { return types[static_cast<std::size_t>(x * FOREST_ROWS + y)]; }
        int type(int x, int y) const { return types[static_cast<std::size_t>(x * FOREST_ROWS + y)]; }
        bool isTemple(int x, int y) const;
        // The row the exit is sought near, at column 1: 4 when the band starts at column 1, otherwise 3.
        int exitRow() const { return bandOffset == 0 ? 4 : 3; }
    };
    // Draws the band, sets the frame and temple flags, joins the temple cells into a random spanning tree and
    // opens the exits of its edges.
    ForestMaze layForestMaze();
    // The maze's dead ends nearest (1, exitRow) for the exit and nearest (6, 1) for the start (the first found
    // in x-outer, y-inner order on a tie).
    static void chooseForestEnds(ForestMaze& maze);
    // Flags one temple cell whose exits match a treasure room of the world (treasureExits: the stored treasure
    // keys without the treasure bit): the first in row order that is neither the start nor the exit, else the
    // first; none when no cell matches.
    static void chooseForestTreasure(ForestMaze& maze, const std::set<int>& treasureExits);
    // What the last generateBranchForest call laid out.
    ForestMaze lastForestMaze;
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
    // The branch below floors 9 and later: the factory, its boss in the bottom row. A 5 x 5 grid of corridor
    // rows, one passage down between each two rows, from the start in the middle of the top row to the goal in
    // the middle of the bottom row; its fluid is harmful. Draws from rng as the caller left it (no reseeding) and
    // from the thread's generator where the room grid is filled. Also counts lastMissingRooms.
    std::unique_ptr<Level> generateBranchFactory(EntityList& entities, int32_t floor);
    // The factory's rows and columns of cells.
    static constexpr int FACTORY_CELLS = 5;
    struct RoomLayout; // below, with the main-line floors
    // The column of the passage into each row (entry y joins row y - 1 to row y; entry 0 is drawn but joins
    // nothing). Rows 0, 2 and 3 draw draw() % 5 until it differs from the avoided column (row 0's for row 2,
    // row 2's for row 3), at most ten draws, the tenth standing; row 1 takes 1 on an even draw, else 3; row 4
    // is always 2, under the goal.
    static std::vector<int> drawFactoryPassages(const std::function<int32_t()>& draw);
    // The factory's template types (exits and flags), no draws: row 0 a corridor over columns 1 to 3 under
    // the ruins flag, rows 1 to 4 corridors over all five columns, the bottom row's arena-stage flags, and
    // the passages of the column list.
    static RoomLayout layFactoryRooms(const std::vector<int>& passages);
    // In the bottom row of cells (without the last tile row and the two outer columns), every rock tile with
    // open space above or beside it becomes indestructible.
    static void hardenFactoryFloors(Level& level, int cellHeight);
    // ---- end of factory branch floors ----

    // ---- Island floors ----
    // Floors 9 to 11: islands in open sky, joined by a ring of teleporters; reseeds rng with the seed.
    std::unique_ptr<Level> generateRandomIslands(EntityList& entities, int32_t floor, uint32_t seed);
    // An island's grid origin as (row, column).
    using IslandOrigin = std::pair<int, int>;
    // Paints the rocky underside beneath each island (scenery only: no tile type changes).
    void generateIslandBottoms(Level& level, const std::vector<IslandOrigin>& origins);
    // Lays stepping-stone bridges between at most two pairs of nearby islands and grows small ledges on the
    // islands that got none.
    void bridgeIslands(Level& level);
    // Ledge tiles at both ends of each island's topmost ground, one to three tiles out.
    void growIslandLedges(Level& level, const std::vector<Room*>& islands);
    // The teleporter ring: on each island of the tour one teleporter leading to the next one, the last back to
    // the first.
    void linkIslandsWithTeleportals(
        Level& level, const std::vector<IslandOrigin>& origins, const std::vector<int>& tour);
    // Marks a book-pedestal island (the act's pedestal island keys only, never an unlinked sky cell) among the
    // islands that are neither the start, the exit, the shop nor the treasure island.
    void addIslandSpellbookRoom(std::vector<std::vector<Room*>>& templates, IslandOrigin start, IslandOrigin exit);

    // What the last island floor went through, for checks and tools.
    struct IslandTeleporter {
        int fromIsland = 0; // index into lastIslandOrigins
        int toIsland = 0;
        sf::Vector2f position; // the teleporter's top-left, pixels
        sf::Vector2f destination; // where a traveller is put, pixels
    };
    int32_t lastIslandsPlaced = 0; // before side-by-side pairs were merged
    std::vector<IslandOrigin> lastIslandOrigins; // in discovery order
    std::vector<int> lastIslandCells; // cells wide of each island, same order
    std::vector<int> lastIslandTour;
    std::vector<IslandTeleporter> lastTeleporters;
    // Each bridge: the two islands it joins (origins) and the widths of its blocks in the order laid.
    struct IslandBridge {
        IslandOrigin from;
        IslandOrigin to;
        std::vector<int> blockWidths;
    };
    std::vector<IslandBridge> lastBridges;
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
        // The cells reached from `from` through the exits without entering a secret room: a flag per cell, at
        // [x * height + y]. A room hung on a secret room lies behind its breakable walls and is not reached.
        std::vector<bool> reachedWithoutSecrets(sf::Vector2i from) const;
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
    // chest replacement, crate and world object, whether or not it was made (a kind without a make function
    // logs its WARNING and gives null, but the request stands). addRandomEnemies, the first population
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
    // population never places or that the kind table cannot make (still recorded in placements when listed).
    std::shared_ptr<Entity> spawnEnemy(Level& level, EntityType kind, int column, int row);
    // The champions the last addRandomEnemies call made (0 or 1).
    int32_t lastChampions = 0;
    // Puts the floor's boss on a two-by-two standing place of the cell (a random free tile when there is none),
    // choosing a boss of the act not yet met in the run while any is left, and records it in spawnedBosses.
    void addBoss(Level& level, int cellX, int cellY);
    // The three bosses of a level type of the first four acts (0 to 3), in their choice order; null for another.
    static const std::array<EntityType, 3>* actBosses(int levelType);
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
    // adds what was made to the level. Null when the line has no make function (WARNING once per kind and
    // generator) or the kind has no line; the level then counts the kind in its unmadeKinds.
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
