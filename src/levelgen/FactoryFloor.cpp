// The factory, the branch below floors 9 and later: five rows of corridors, one passage down between each two
// rows, from the start in the middle of the top row to the goal under the boss arena in the middle of the
// bottom row.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

const char* const TAG = "LevelGenerator::generateBranchFactory";

// The most draws a row makes to avoid the column above it; the last one stands whatever it gives.
constexpr int MAX_PASSAGE_DRAWS = 10;

} // namespace

// Entry y is the column of the passage between row y - 1 and row y. The random source comes in as
// a function, so the same numbers give the same passages.
std::vector<int> LevelGenerator::drawFactoryPassages(const std::function<int32_t()>& draw)
{
    std::vector<int> passages;
    // Matches no column, so row 0 keeps its first draw.
    int avoided = -1;
    for (int y = 0; y < FACTORY_CELLS; ++y) {
        if (y == FACTORY_CELLS - 1) {
            passages.push_back(2);
        } else if (y == 1) {
            passages.push_back(draw() % 2 == 0 ? 1 : 3);
        } else {
            int column = draw() % FACTORY_CELLS;
            // The count starts at 1 because one draw is already made, which caps a row at 10 in
            // all.
            for (int draws = 1; column == avoided && draws < MAX_PASSAGE_DRAWS; ++draws) {
                column = draw() % FACTORY_CELLS;
            }
            passages.push_back(column);
            avoided = column;
        }
    }
    return passages;
}

// Draws nothing itself: the flags follow from the passages alone. A side open in one cell must be
// open in its neighbour too, so the left and right bits come in pairs and a passage sets bits in
// both rows.
LevelGenerator::RoomLayout LevelGenerator::layFactoryRooms(const std::vector<int>& passages)
{
    RoomLayout layout(FACTORY_CELLS, FACTORY_CELLS);
    for (int x = 0; x < FACTORY_CELLS; ++x) {
        for (int y = 0; y < FACTORY_CELLS; ++y) {
            int& type = layout.type(x, y);
            // The top row's corridor covers columns 1 to 3, the others 0 to 4; the two top corners
            // get the ruins bit and no opening. A passage into row 1 at column 1 or 3 thus meets
            // the top corridor.
            const int first = y == 0 ? 1 : 0;
            const int last = y == 0 ? 3 : 4;
            if (y == 0) {
                type |= Room::BIT_RUINS;
            }
            if (x >= first && x <= last) {
                if (x < last) {
                    type |= Room::BIT_RIGHT;
                }
                if (x > first) {
                    type |= Room::BIT_LEFT;
                }
            }
            if (y == FACTORY_CELLS - 1) {
                type |= Room::BIT_ARENA_STAGE_1;
                if (x == 1) {
                    type |= Room::BIT_ARENA_STAGE_2;
                } else if (x == 3) {
                    type |= Room::BIT_ARENA_STAGE_3;
                }
            }
            // A 3 in entry 1 opens cell (3, 0) downwards and cell (3, 1) upwards. Row 0 is left
            // out because y - 1 would be outside the layout.
            if (y >= 1 && y < static_cast<int>(passages.size()) && x == passages[static_cast<std::size_t>(y)]) {
                layout.type(x, y - 1) |= Room::BIT_DOWN;
                type |= Room::BIT_UP;
            }
        }
    }
    return layout;
}

// Marks solid tiles in the bottom row of cells that have an open neighbour above, left or right.
// Rock that is buried, or open just from below, keeps its flag.
void LevelGenerator::hardenFactoryFloors(Level& level, int cellHeight)
{
    const auto rock = [&level](int x, int y) {
        const Tile* tile = level.getTile(x, y);
        return tile != nullptr && tile->type == Tile::SOLID;
    };
    // With a height of 40 and cells of 8 this covers rows 32 to 38. The outermost rows and columns
    // are skipped so each neighbour read stays inside the level.
    for (int y = std::max(1, level.height - cellHeight); y <= level.height - 2; ++y) {
        for (int x = 1; x <= level.width - 2; ++x) {
            if (rock(x, y) && (!rock(x, y - 1) || !rock(x - 1, y) || !rock(x + 1, y))) {
                level.getTile(x, y)->indestructible = true;
            }
        }
    }
}

// The steps build on each other: the passages shape the layout, the layout picks the rooms, the
// rooms give the tiles, and the population reads the finished level. The caller owns the returned
// level and supplies the entity list it works on.
std::unique_ptr<Level> LevelGenerator::generateBranchFactory(EntityList& entities, int32_t floor)
{
    lastMissingRooms = 0;
    RoomDatabase* database = getRoomDatabase();
    int roomWidth = 12;
    int roomHeight = 8;
    // The size of 12 by 8 is kept when there is no database or it lists no size for this act.
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > BRANCH_FOUR) {
        roomWidth = database->getActDimensions()[BRANCH_FOUR].first;
        roomHeight = database->getActDimensions()[BRANCH_FOUR].second;
    }

    // 1. The level.
    auto level = std::make_unique<Level>(FACTORY_CELLS, FACTORY_CELLS, roomWidth, roomHeight, BRANCH_FOUR);
    level->harmfulFluid = true;
    copyStateToLevel(*level);
    level->roomsX = FACTORY_CELLS;
    level->roomsY = FACTORY_CELLS;
    level->floor = floor;
    level->setEntities(&entities);
    LOG(L_INFO) << TAG << " Room Width: " << level->roomsX << ", Room Height: " << level->roomsY;

    // 2 and 3. The passages between the rows, then the corridors and flags of every cell.
    const std::vector<int> passages = drawFactoryPassages([this] { return randomInt(); });
    RoomLayout layout = layFactoryRooms(passages);
    const sf::Vector2i start(2, 0);
    const sf::Vector2i goal(2, FACTORY_CELLS - 1);

    // 4. One book pedestal room where the act's rooms allow one.
    addSpellbookRooms(layout, BRANCH_FOUR, 1, start, goal);

    // 5. Rooms from the world, one per template.
    std::vector<std::unique_ptr<Room>> templateRooms;
    std::vector<std::vector<Room*>> templates(FACTORY_CELLS, std::vector<Room*>(FACTORY_CELLS, nullptr));
    std::vector<std::vector<Room*>> grid = templates;
    for (int x = 0; x < FACTORY_CELLS; ++x) {
        for (int y = 0; y < FACTORY_CELLS; ++y) {
            auto room = std::make_unique<Room>(BRANCH_FOUR, layout.type(x, y), 1, 1, roomWidth, roomHeight);
            room->setRoomTypeFlags();
            // Counts the templates whose room type the database lacks; without a database the
            // count stays 0.
            if (database != nullptr && database->getAct(BRANCH_FOUR).count(room->getRoomType()) == 0) {
                ++lastMissingRooms;
            }
            templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = room.get();
            templateRooms.push_back(std::move(room));
        }
    }
    if (database != nullptr) {
        database->fillRoomGrid(grid, templates, FACTORY_CELLS, FACTORY_CELLS, true);
    }
    std::set<Room*> placed;
    for (int x = 0; x < FACTORY_CELLS; ++x) {
        for (int y = 0; y < FACTORY_CELLS; ++y) {
            Room* room = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (room == nullptr) {
                // A copy, because templateRooms owns the template and destroys it below.
                room = new Room(*templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
            }
            // The set keeps one pointer from getting two owners when it fills several cells, which
            // would delete the room twice.
            if (placed.insert(room).second) {
                level->setRoom(x, y, std::unique_ptr<Room>(room));
            }
        }
    }
    templateRooms.clear();
    for (int x = 0; x < FACTORY_CELLS; ++x) {
        for (int y = 0; y < FACTORY_CELLS; ++y) {
            level->copyRoomTiles(x, y);
        }
    }

    // 6. The floors of the bottom row cannot be dug through.
    hardenFactoryFloors(*level, roomHeight);

    // 7. Start, goal and what is derived from the tiles.
    level->generateAllCollisionFlags();
    addStartAndGoal(*level, start.x, start.y, goal.x, goal.y);
    level->generateDisplayIndices();
    level->initWaterFromTiles();
    level->presettleFluids(30);
    level->createRoomEntities();

    // 8. Population.
    const int champions = addRandomEnemies(*level, BRANCH_FOUR);
    // Entities added from here on come after addRandomEnemies has read its blocked tiles, so they
    // do not keep enemies off.
    addTileEntities(*level);
    generateShrines(*level, randomInt() % 3 + 1);
    // Takes the number of champions, so the enemies have to be placed before the treasure.
    generateTreasure(*level, champions);
    clearStartAndGoalSurroundings(*level);
    return level;
}
