/*
 * Builds the floor in two stages: first a plain grid of cell flags, then a Level filled from it.
 * layForestMaze marks the temple cells, carves a spanning tree through them and lets
 * chooseForestEnds pick the start and exit; chooseForestTreasure runs later because it needs both
 * ends and the finished exit bits. generateBranchForest turns the flags of each cell into a
 * template room, offers the templates to the room database, hands the resulting rooms to the Level
 * and then populates it. The flags are kept in lastForestMaze, and lastMissingRooms counts the
 * cells whose room type the database does not list.
 */
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// The forest temple: an 8 x 6 grid whose frame is forest and masonry, around a block of temple rooms (rows 1
// to 3 and a band of row 4) joined into one random maze. The exit lies at a dead end near the left, the start
// at a dead end near the top right.

namespace {

const char* const TAG = "LevelGenerator::generateBranchForest";

int manhattan(sf::Vector2i a, sf::Vector2i b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// Yields 0 to 4. Other flags in the type, such as BIT_RUINS, are masked out, so a result of 1
// means a dead end whatever else the cell carries.
int countExits(int type)
{
    return int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0) + int((type & Room::BIT_RIGHT) != 0)
        + int((type & Room::BIT_DOWN) != 0);
}

// The frame flags of a cell outside the temple block (the temple cells get BIT_RUINS instead).
int frameFlags(int x, int y, int columns, int rows)
{
    const int sky = Room::BIT_ARENA_STAGE_1; // the lit forest outside the temple
    // The order of the tests decides the corners. The left column wins over the top and bottom
    // rows, so the bottom left cell gets only BIT_ARENA_STAGE_2, while the bottom right cell
    // combines the flags of its two edges.
    if (x == 0)
        return y == 0 ? 0 : Room::BIT_ARENA_STAGE_2;
    if (y == 0)
        return x == columns - 1 ? Room::BIT_ARENA_STAGE_3 | sky : Room::BIT_ARENA_STAGE_3;
    if (x == columns - 1)
        return y == rows - 1 ? Room::BIT_ARENA_STAGE_4 | Room::BIT_ARENA_STAGE_5 | sky : Room::BIT_ARENA_STAGE_4 | sky;
    if (y == rows - 1)
        return Room::BIT_ARENA_STAGE_5 | sky;
    return sky; // row 4 beside the band
}

} // namespace

// The range check comes first because type() is then indexed with x and y. The answer depends on
// BIT_RUINS, so it holds only once the grid has been filled; later steps add bits with |= and
// leave this one in place.
bool LevelGenerator::ForestMaze::isTemple(int x, int y) const
{
    return x >= 0 && y >= 0 && x < FOREST_COLUMNS && y < FOREST_ROWS && (type(x, y) & Room::BIT_RUINS) != 0;
}

LevelGenerator::ForestMaze LevelGenerator::layForestMaze()
{
    ForestMaze maze;
    // The band of temple cells in row 4.
    maze.bandWidth = randomInt() % 5 + 2;
    // The width is 2 to 6, and the offset keeps the band within columns 1 to 6. Width 2 allows
    // offsets 0 to 4, and offset 4 covers columns 5 and 6. Width 6 takes no second draw, so
    // changing this line shifts the random numbers of everything generated afterwards.
    maze.bandOffset = maze.bandWidth == 6 ? 0 : randomInt() % (7 - maze.bandWidth);

    for (int x = 0; x < FOREST_COLUMNS; ++x) {
        for (int y = 0; y < FOREST_ROWS; ++y) {
            const bool block = x >= 1 && x <= 6 && y >= 1 && y <= 3;
            const bool band = y == 4 && x >= maze.bandOffset + 1 && x <= maze.bandOffset + maze.bandWidth;
            maze.type(x, y) = block || band ? Room::BIT_RUINS : frameFlags(x, y, FOREST_COLUMNS, FOREST_ROWS);
            if (block || band)
                maze.templeCells.emplace_back(x, y);
        }
    }

    // Every pair of neighbouring temple cells once, in list order, then shuffled.
    using Edge = ForestMaze::Edge;
    std::vector<Edge> edges;
    std::set<Edge> known;
    for (const sf::Vector2i cell : maze.templeCells) {
        const sf::Vector2i neighbours[]
            = { { cell.x, cell.y - 1 }, { cell.x, cell.y + 1 }, { cell.x - 1, cell.y }, { cell.x + 1, cell.y } };
        for (const sf::Vector2i n : neighbours) {
            if (!maze.isTemple(n.x, n.y))
                continue;
            const Edge edge { cell.x, cell.y, n.x, n.y };
            const Edge reverse { n.x, n.y, cell.x, cell.y };
            // Each pair is met from both of its cells, so the reverse has to be looked up too.
            // With a band of width 2 there are 20 temple cells and 30 edges: 27 inside the block,
            // 2 down to the band and 1 within it.
            if (known.count(edge) != 0 || known.count(reverse) != 0)
                continue;
            known.insert(edge);
            edges.push_back(edge);
        }
    }
    // The shuffle is what makes the maze random: the joining below is deterministic and takes
    // edges strictly in this order.
    shuffle(edges);

    // Randomized Kruskal: an edge joins two cells unless they already lie in one component.
    const auto key = [](int x, int y) { return x * FOREST_ROWS + y; };
    std::set<int> seen;
    std::vector<std::set<int>> components;
    // Returns the index of the set holding the cell, or components.size() when no set holds it.
    // The loop below asks only for cells already in a set, so the result can be used as an index
    // directly.
    const auto componentOf = [&components](int cell) {
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i].count(cell) != 0)
                return i;
        }
        return components.size();
    };
    for (const Edge& edge : edges) {
        const int a = key(edge.x, edge.y);
        const int b = key(edge.nx, edge.ny);
        const bool hadA = seen.count(a) != 0;
        const bool hadB = seen.count(b) != 0;
        seen.insert(a);
        seen.insert(b);
        if (!hadA && !hadB) {
            components.push_back({ a, b });
        } else if (!hadA) {
            components[componentOf(b)].insert(a);
        } else if (!hadB) {
            components[componentOf(a)].insert(b);
        } else {
            const std::size_t ca = componentOf(a);
            const std::size_t cb = componentOf(b);
            // Both cells are already connected, and another link would close a loop. Skipping it
            // leaves exactly one path between two temple cells; since the temple is connected, 20
            // cells end up with 19 chosen edges.
            if (ca == cb)
                continue;
            components[ca].insert(components[cb].begin(), components[cb].end());
            // The merged set is erased so that the sets stay disjoint. Erasing shifts later
            // indices, so ca and cb must not be used after this line.
            components.erase(components.begin() + static_cast<std::ptrdiff_t>(cb));
        }
        maze.chosenEdges.insert(edge);
    }

    // Open the exits of every chosen edge.
    for (const Edge& edge : maze.chosenEdges) {
        // Equal columns mean a vertical link. Both sides have to be opened, or the passage would
        // exist from one room only: the edge (2,1)-(2,2) gives BIT_DOWN to (2,1) and BIT_UP to
        // (2,2).
        if (edge.x == edge.nx) {
            const bool firstAbove = edge.y < edge.ny;
            maze.type(edge.x, firstAbove ? edge.y : edge.ny) |= Room::BIT_DOWN;
            maze.type(edge.x, firstAbove ? edge.ny : edge.y) |= Room::BIT_UP;
        } else {
            const bool firstLeft = edge.x < edge.nx;
            maze.type(firstLeft ? edge.x : edge.nx, edge.y) |= Room::BIT_RIGHT;
            maze.type(firstLeft ? edge.nx : edge.x, edge.y) |= Room::BIT_LEFT;
        }
    }
    chooseForestEnds(maze);
    return maze;
}

// Picks the dead ends nearest to two fixed target cells by comparing grid distances, not path
// lengths. The exit bits must be complete by now. On a tie the first cell in templeCells order
// wins, and the targets themselves remain as a fallback when there is no dead end.
void LevelGenerator::chooseForestEnds(ForestMaze& maze)
{
    const sf::Vector2i exitTarget { 1, maze.exitRow() };
    const sf::Vector2i startTarget { 6, 1 };
    maze.exit = exitTarget;
    maze.start = startTarget;
    int bestExit = -1;
    int bestStart = -1;
    for (const sf::Vector2i cell : maze.templeCells) {
        if (countExits(maze.type(cell.x, cell.y)) != 1)
            continue;
        const int toExit = manhattan(cell, exitTarget);
        if (bestExit < 0 || toExit < bestExit) {
            bestExit = toExit;
            maze.exit = cell;
        }
        const int toStart = manhattan(cell, startTarget);
        if (bestStart < 0 || toStart < bestStart) {
            bestStart = toStart;
            maze.start = cell;
        }
    }
}

// Scans the grid row by row for a cell whose whole type value is in treasureExits. The first match
// that is neither start nor exit wins; failing that, the first match of all is taken, and with no
// match treasure stays at (-1, -1) and no flag is set.
void LevelGenerator::chooseForestTreasure(ForestMaze& maze, const std::set<int>& treasureExits)
{
    maze.treasure = { -1, -1 };
    sf::Vector2i first { -1, -1 };
    for (int y = 0; y < FOREST_ROWS && maze.treasure.x < 0; ++y) {
        for (int x = 0; x < FOREST_COLUMNS; ++x) {
            if (treasureExits.count(maze.type(x, y)) == 0)
                continue;
            const sf::Vector2i cell { x, y };
            if (first.x < 0)
                first = cell;
            if (cell != maze.start && cell != maze.exit) {
                maze.treasure = cell;
                break;
            }
        }
    }
    if (maze.treasure.x < 0)
        maze.treasure = first;
    // The flag is added only after the search, since it changes the type value that the search
    // compares.
    if (maze.treasure.x >= 0)
        maze.type(maze.treasure.x, maze.treasure.y) |= Room::BIT_TREASURE;
}

std::unique_ptr<Level> LevelGenerator::generateBranchForest(EntityList& entities, int32_t floor)
{
    constexpr int act = BRANCH_TWO;
    constexpr int columns = FOREST_COLUMNS;
    constexpr int rows = FOREST_ROWS;
    lastMissingRooms = 0;
    RoomDatabase* database = getRoomDatabase();
    int roomWidth = 12;
    int roomHeight = 10;
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > act) {
        roomWidth = database->getActDimensions()[act].first;
        roomHeight = database->getActDimensions()[act].second;
    }

    // The layout: band, flags, maze and links. Start and exit depend only on the links, so they are known
    // before the treasure room is chosen.
    ForestMaze maze = layForestMaze();

    auto level = std::make_unique<Level>(columns, rows, roomWidth, roomHeight, act);
    copyStateToLevel(*level);
    level->floor = floor;
    level->roomsX = columns;
    level->roomsY = rows;
    level->setEntities(&entities);

    if (database != nullptr)
        chooseForestTreasure(maze, database->getRoomsWithTypeBits(act, Room::BIT_TREASURE));
    if (maze.treasure.x >= 0) {
        LOG(L_DEBUG) << TAG << " added treasure room.";
    }
    // Stored after the treasure choice, so the kept copy includes BIT_TREASURE.
    lastForestMaze = maze;

    // Rooms from the world, one per template.
    std::vector<std::unique_ptr<Room>> templateRooms;
    std::vector<std::vector<Room*>> templates(
        static_cast<std::size_t>(columns), std::vector<Room*>(static_cast<std::size_t>(rows), nullptr));
    // Copied while templates still holds only null pointers, so a null left in grid later marks a
    // cell that received no room.
    std::vector<std::vector<Room*>> grid = templates;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            auto room = std::make_unique<Room>(act, maze.type(x, y), 1, 1, roomWidth, roomHeight);
            room->setRoomTypeFlags();
            if (database != nullptr && database->getAct(act).count(room->roomType) == 0)
                ++lastMissingRooms;
            templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = room.get();
            templateRooms.push_back(std::move(room));
        }
    }
    if (database != nullptr)
        database->fillRoomGrid(grid, templates, columns, rows, true);
    std::set<Room*> placed;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            Room* room = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            // Cells without a room get a copy of their template, because templateRooms destroys
            // the templates further down. Without a database this applies to the whole grid.
            if (room == nullptr)
                room = new Room(*templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
            // The same Room pointer may stand in several cells. The set makes sure that ownership
            // passes to the level once; a second unique_ptr on it would delete the room twice.
            if (placed.insert(room).second)
                level->setRoom(x, y, std::unique_ptr<Room>(room));
        }
    }
    // The lit forest around the temple: every cell below the top row and right of the left frame that is not
    // temple lies under the bright sky.
    for (int y = 0; y < rows; ++y) {
        std::string row;
        for (int x = 0; x < columns; ++x) {
            const bool bright = y > 0 && x > 0 && !maze.isTemple(x, y);
            if (bright) {
                level->getRoom(x, y)->isBrightSkyRoom = true;
            }
            // One digit per column for the log: with a band of width 6, row 4 reads 00000001, and
            // row 5 always reads 01111111.
            row += bright ? '1' : '0';
            level->copyRoomTiles(x, y);
        }
        LOG(L_DEBUG) << TAG << ": " << row;
    }

    // Boss candidates: temple cells at least three steps from the start.
    std::vector<sf::Vector2i> bossCandidates;
    for (const sf::Vector2i cell : maze.templeCells) {
        if (manhattan(cell, maze.start) >= 3)
            bossCandidates.push_back(cell);
    }
    // The level now owns the placed rooms. The raw pointers in templates would dangle once the
    // templates are gone, so both tables are emptied as well.
    templateRooms.clear();
    templates.clear();
    grid.clear();

    LOG(L_INFO) << "Gen: Generating collision flags...";
    level->generateAllCollisionFlags();
    addStartAndGoal(*level, maze.start.x, maze.start.y, maze.exit.x, maze.exit.y);
    LOG(L_INFO) << "Gen: Generating display indices...";
    level->generateDisplayIndices();
    level->initWaterFromTiles();
    level->presettleFluids(30);
    level->createRoomEntities();

    // The boss room: the most open temple room away from the start, else the exit's.
    level->bossRoomX = maze.exit.x;
    level->bossRoomY = maze.exit.y;
    // Starting at 0 with a strict comparison means a room without open tiles is never picked, and
    // the earliest candidate wins a tie. The exit's cell set above stands when no candidate
    // qualifies.
    int bestOpen = 0;
    for (const sf::Vector2i cell : bossCandidates) {
        const Room* room = level->getRoom(cell.x, cell.y);
        if (room == nullptr || room->isShopRoom || room->isTreasureRoom || room->isSecretRoom)
            continue;
        const int open = room->countNonSolidTiles();
        if (open > bestOpen && !room->isBrightSkyRoom) {
            bestOpen = open;
            level->bossRoomX = cell.x;
            level->bossRoomY = cell.y;
        }
    }
    level->isBranch = true;

    // Enemies come before treasure because generateTreasure takes the champion count returned
    // here.
    const int champions = addRandomEnemies(*level, act);
    addTileEntities(*level);
    generateShrines(*level, randomInt() % 3 + 2);
    generateTreasure(*level, champions);
    clearStartAndGoalSurroundings(*level);
    return level;
}
