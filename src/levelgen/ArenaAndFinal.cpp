#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <memory>
#include <set>
#include <vector>

namespace {

using TemplateGrid = std::vector<std::vector<Room*>>;

// The cell size of an act in the database, 12 x 8 when the database has none for it.
std::pair<int, int> cellSizeOf(RoomDatabase* database, int act)
{
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > act)
        return database->getActDimensions()[static_cast<std::size_t>(act)];
    return { 12, 8 };
}

// Fills the level's room grid from the templates (a template two cells wide or high stands in each cell it
// covers) and places every distinct room once, at its top-left cell. A cell the world has no room for gets a
// blank copy of its template. Gives the number of such template rooms.
int placeRooms(Level& level, RoomDatabase* database, const TemplateGrid& templates, int columns, int rows)
{
    int missing = 0;
    std::set<const Room*> counted;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Room* room = templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (counted.insert(room).second
                && (database == nullptr || database->getAct(room->act).count(room->getRoomType()) == 0))
                ++missing;
        }
    }
    TemplateGrid grid(static_cast<std::size_t>(columns), std::vector<Room*>(static_cast<std::size_t>(rows), nullptr));
    if (database != nullptr)
        database->fillRoomGrid(grid, templates, columns, rows, true);
    std::set<Room*> placed;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            Room* room = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (room == nullptr) {
                // Without a world, one blank copy per template, standing in every cell it covers.
                const Room* blank = templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                room = new Room(*blank);
                room->roomType = blank->getRoomType();
                for (int cx = x; cx < x + room->getCellsWide() && cx < columns; ++cx) {
                    for (int cy = y; cy < y + room->getCellsHigh() && cy < rows; ++cy) {
                        if (templates[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)] == blank)
                            grid[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)] = room;
                    }
                }
            }
            if (placed.insert(room).second)
                level.setRoom(x, y, std::unique_ptr<Room>(room));
        }
    }
    return missing;
}

} // namespace

std::unique_ptr<Level> LevelGenerator::generateDenOfEvil(EntityList& entities, int32_t floor)
{
    RoomDatabase* database = getRoomDatabase();
    // Plain names rather than a structured binding: the lambda below captures them.
    const auto cellSize = cellSizeOf(database, ARENA);
    const int roomWidth = cellSize.first;
    const int roomHeight = cellSize.second;
    constexpr int COLUMNS = 8;
    constexpr int ROWS = 6;
    auto level = std::make_unique<Level>(COLUMNS, ROWS, roomWidth, roomHeight, ARENA);
    copyStateToLevel(*level);
    level->floor = floor;
    level->setEntities(&entities);

    // The templates: every cell a plain one-cell room first, then the serpentine laid over them.
    std::vector<std::unique_ptr<Room>> owned;
    TemplateGrid templates(COLUMNS, std::vector<Room*>(ROWS, nullptr));
    const auto lay = [&](int x, int y, int type, int cellsWide, int cellsHigh) -> Room& {
        if (cellsWide > 1 || cellsHigh > 1) {
            LOG(L_DEBUG) << "LevelGenerator::generateDenOfEvil"
                         << ": newRoom->roomType=" << type;
        }
        owned.push_back(std::make_unique<Room>(ARENA, type, cellsWide, cellsHigh, roomWidth, roomHeight));
        Room& room = *owned.back();
        for (int cx = x; cx < x + cellsWide; ++cx) {
            for (int cy = y; cy < y + cellsHigh; ++cy)
                templates[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)] = &room;
        }
        return room;
    };
    for (int x = 0; x < COLUMNS; ++x) {
        for (int y = 0; y < ROWS; ++y)
            lay(x, y, 0, 1, 1);
    }
    lay(0, 0, Room::BIT_RIGHT, 1, 1); // the start
    for (int y = 0; y < ROWS; ++y) {
        // Three stages across each row, all of the row's stage: stage 1 in the top row down to stage 6.
        for (int x : { 1, 3, 5 }) {
            Room& stage = lay(x, y, Room::BIT_LEFT | Room::BIT_RIGHT | Room::BIT_WIDE, 2, 1);
            bool* const stageFlags[ROWS] = { &stage.isArenaStage1, &stage.isArenaStage2, &stage.isArenaStage3,
                &stage.isArenaStage4, &stage.isArenaStage5, &stage.isArenaStage6 };
            *stageFlags[y] = true;
        }
    }
    // The turns: down the right end from the even rows, down the left end from the odd ones.
    for (int y : { 0, 2, 4 })
        lay(7, y, Room::BIT_LEFT | Room::BIT_LEFT_2 | Room::BIT_TALL, 1, 2);
    for (int y : { 1, 3 })
        lay(0, y, Room::BIT_RIGHT | Room::BIT_RIGHT_2 | Room::BIT_TALL, 1, 2);
    lay(0, ROWS - 1, Room::BIT_RIGHT, 1, 1).isTreasureRoom = true; // the goal

    lastMissingRooms = placeRooms(*level, database, templates, COLUMNS, ROWS);
    owned.clear();

    for (int y = 0; y < ROWS; ++y) {
        for (int x = 0; x < COLUMNS; ++x) {
            const Room* room = level->getRoom(x, y);
            if (room != nullptr && room->gridX == x && room->gridY == y)
                level->copyRoomTiles(x, y);
        }
    }

    LOG(L_INFO) << "Gen: Generating collision flags...";
    level->generateAllCollisionFlags();
    addStartAndGoal(*level, 0, 0, 0, ROWS - 1);
    LOG(L_INFO) << "Gen: Generating display indices...";
    level->generateDisplayIndices();
    level->initWaterFromTiles();
    level->presettleFluids(30);
    level->createRoomEntities();
    addTileEntities(*level);
    return level;
}

std::unique_ptr<Level> LevelGenerator::generateFinalLevel(EntityList& entities)
{
    RoomDatabase* database = getRoomDatabase();
    const auto [roomWidth, roomHeight] = cellSizeOf(database, FINAL_FIGHT);
    constexpr int ROWS = 3;
    auto level = std::make_unique<Level>(1, ROWS, roomWidth, roomHeight, FINAL_FIGHT);
    level->isIntermission = false;
    level->updateHazeAlpha();
    copyStateToLevel(*level);
    level->skyType = 3; // clouds
    level->setEntities(&entities);

    // One shaft: every room opens to the one above and the one below it.
    std::vector<std::unique_ptr<Room>> owned;
    TemplateGrid templates(1, std::vector<Room*>(ROWS, nullptr));
    for (int y = 0; y < ROWS; ++y) {
        const int type = (y > 0 ? Room::BIT_UP : 0) | (y < ROWS - 1 ? Room::BIT_DOWN : 0);
        owned.push_back(std::make_unique<Room>(FINAL_FIGHT, type, 1, 1, roomWidth, roomHeight));
        templates[0][static_cast<std::size_t>(y)] = owned.back().get();
    }
    lastMissingRooms = placeRooms(*level, database, templates, 1, ROWS);
    owned.clear();

    // The bright sky lights the rooms from above.
    for (int y = 0; y < ROWS; ++y) {
        if (Room* room = level->getRoom(0, y)) {
            room->isBrightSkyRoom = true;
            level->copyRoomTiles(0, y);
        }
    }
    for (int x = 0; x < level->width; ++x) {
        for (int y = 0; y < level->height; ++y)
            level->getTile(x, y)->indestructible = true;
    }

    // The start is the fixed tile over the lift; the way on is the lift itself, so there is no exit tile. The
    // collision flags come first: the start's search for a floor under it reads them, and without them it would
    // take the floor under the start for air and lay a one-way tile there.
    level->generateAllCollisionFlags();
    addStartAndGoal(*level, 0, ROWS - 1, -1, -1);
    LOG(L_INFO) << "Gen: Generating collision flags...";
    level->generateAllCollisionFlags();
    LOG(L_INFO) << "Gen: Generating display indices...";
    level->generateDisplayIndices();
    level->createRoomEntities();
    return level;
}
