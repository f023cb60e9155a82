#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <algorithm>
#include <set>

// The tower: five columns of tall rooms in seven storeys. The outer columns are the tower's walls; the middle
// three form one corridor per storey, joined to the storey above through one room whose column always differs
// from the one the storey was entered by, so the climb zigzags. The bottom storey and the two ruin storeys
// have fixed corridors; the others open each joint through the upper or the lower half of the rooms.

namespace {

// The second rune orb waits in the tower.
constexpr int32_t SECOND_RUNE_ORB = 219;
// The orb's fixed x in pixels, whatever the level's width.
constexpr float RUNE_ORB_X = 396.5f;
constexpr int TOP_STOREY_ROW = 0;
constexpr int BOTTOM_STOREY_ROW = LevelGenerator::TowerLayout::ROWS - 2;

bool isRuinStorey(int y)
{
    return y == 8 || y == 4;
}

} // namespace

int LevelGenerator::towerPhaseCount(int doorCount)
{
    if (doorCount < 4) {
        LOG(L_WARNING) << "LevelGenerator::towerPhaseCount"
                       << ": a tower with " << doorCount << " doors has no pair above the lowest; no phases";
        return 0;
    }
    return doorCount / 2 - 1;
}

LevelGenerator::TowerLayout LevelGenerator::layTowerLayers()
{
    TowerLayout layout;
    layout.goalColumn = randomInt() % 3 + 1;
    int previous = 0;
    for (int y = BOTTOM_STOREY_ROW; y >= TOP_STOREY_ROW; y -= 2) {
        // The walls of every storey never get exits.
        layout.addBits(0, y, Room::BIT_ARENA_STAGE_1);
        layout.addBits(4, y, Room::BIT_ARENA_STAGE_2);
        if (y == BOTTOM_STOREY_ROW) {
            // The bottom storey is joined through its lower halves and climbed out of in the middle.
            layout.addBits(2, y, Room::BIT_UP);
            layout.addBits(2, y - 2, Room::BIT_DOWN);
            layout.addBits(1, y, Room::BIT_RIGHT_2 | Room::BIT_RUINS);
            layout.addBits(2, y, Room::BIT_LEFT_2 | Room::BIT_RIGHT_2 | Room::BIT_RUINS);
            layout.addBits(3, y, Room::BIT_LEFT_2 | Room::BIT_RUINS);
            previous = 2;
            layout.linkColumns[static_cast<std::size_t>(y / 2)] = previous;
            continue;
        }

        // The column joined to the storey above: any but the one this storey is entered by.
        const int r = randomInt() % 3;
        int column = r + 1;
        if (column == previous) {
            column = randomInt() % 2 == 0 ? (r + 1) % 3 + 1 : (r + 2) % 3 + 1;
        }
        layout.linkColumns[static_cast<std::size_t>(y / 2)] = column;

        if (isRuinStorey(y)) {
            layout.addBits(column, y, Room::BIT_UP);
            layout.addBits(column, y - 2, Room::BIT_DOWN);
            layout.addBits(1, y, Room::BIT_RIGHT | Room::BIT_RUINS);
            layout.addBits(2, y, Room::BIT_LEFT | Room::BIT_RIGHT | Room::BIT_RUINS);
            layout.addBits(3, y, Room::BIT_LEFT | Room::BIT_RUINS);
            previous = column;
            continue;
        }

        // The treasure column is drawn in every such storey but kept only in the top one; never the column the
        // storey is entered by.
        int treasure = 1;
        if (previous == 1) {
            treasure = 2 + randomInt() % 2;
        } else if (previous == 2) {
            treasure = 1 + 2 * (randomInt() % 2);
        } else {
            treasure = 1 + randomInt() % 2;
        }
        for (int x = 0; x < TowerLayout::COLUMNS; ++x) {
            if (y == TOP_STOREY_ROW) {
                layout.addBits(x, y, Room::BIT_BRIGHT_SKY);
                if (x == treasure) {
                    layout.addBits(x, y, Room::BIT_TREASURE);
                    layout.treasureColumn = treasure;
                }
                if (x == 1 || x == 2) {
                    layout.addBits(x, y, Room::BIT_RIGHT);
                    layout.addBits(x + 1, y, Room::BIT_LEFT);
                }
            } else if (x == column) {
                LOG(L_DEBUG) << "LevelGenerator::generateBranchTower"
                             << " Vertical Link " << y << ": " << column;
                layout.addBits(column, y, Room::BIT_UP);
                layout.addBits(column, y - 2, Room::BIT_DOWN);
            }
        }
        for (int x = 1; x <= 2; ++x) {
            if (randomInt() % 2 == 1 && y != TOP_STOREY_ROW) {
                layout.addBits(x, y, Room::BIT_RIGHT_2);
                layout.addBits(x + 1, y, Room::BIT_LEFT_2);
            } else {
                layout.addBits(x, y, Room::BIT_RIGHT);
                layout.addBits(x + 1, y, Room::BIT_LEFT);
            }
        }
        previous = column;
    }
    // A storey's lower row is covered by the same tall room.
    for (int x = 0; x < TowerLayout::COLUMNS; ++x) {
        for (int y = 0; y < TowerLayout::ROWS; y += 2) {
            layout.types[static_cast<std::size_t>(x * TowerLayout::ROWS + y + 1)] = layout.type(x, y);
        }
    }
    return layout;
}

std::unique_ptr<Level> LevelGenerator::generateBranchTower(EntityList& entities, int32_t floor)
{
    lastTowerMissingRooms = 0;
    lastTowerDoors = 0;
    RoomDatabase* database = getRoomDatabase();
    int roomWidth = 12;
    int roomHeight = 8;
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > BRANCH_THREE) {
        roomWidth = database->getActDimensions()[BRANCH_THREE].first;
        roomHeight = database->getActDimensions()[BRANCH_THREE].second;
    }
    constexpr int columns = TowerLayout::COLUMNS;
    constexpr int rows = TowerLayout::ROWS;

    // 1. The level.
    auto level = std::make_unique<Level>(columns, rows, roomWidth, roomHeight, BRANCH_THREE);
    copyStateToLevel(*level);
    level->floor = floor;
    level->setEntities(&entities);
    LOG(L_INFO) << "LevelGenerator::generateBranchTower"
                << " Room Width: " << level->roomsX << ", Room Height: " << level->roomsY;

    // 2, 3. The goal column and the storeys.
    const TowerLayout layout = layTowerLayers();
    std::vector<std::unique_ptr<Room>> templateRooms;
    std::vector<std::vector<Room*>> templates(
        static_cast<std::size_t>(columns), std::vector<Room*>(static_cast<std::size_t>(rows), nullptr));
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; y += 2) {
            auto room = std::make_unique<Room>(BRANCH_THREE, layout.type(x, y), 1, 2, roomWidth, roomHeight);
            room->roomType = layout.type(x, y) | Room::BIT_TALL;
            room->setRoomTypeFlags();
            room->gridX = x;
            room->gridY = y;
            if (database != nullptr && database->getAct(BRANCH_THREE).count(room->getRoomType()) == 0) {
                ++lastTowerMissingRooms;
            }
            templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = room.get();
            templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y + 1)] = room.get();
            templateRooms.push_back(std::move(room));
        }
    }

    // 4. Rooms from the world; a cell the world has no room for keeps a blank copy of its template.
    std::vector<std::vector<Room*>> grid(
        static_cast<std::size_t>(columns), std::vector<Room*>(static_cast<std::size_t>(rows), nullptr));
    if (database != nullptr) {
        database->fillRoomGrid(grid, templates, columns, rows, true);
    }
    std::set<Room*> placed;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            Room* room = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (room == nullptr && y % 2 == 0) {
                room = new Room(*templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y + 1)] = room;
            }
            if (room != nullptr && placed.insert(room).second) {
                level->setRoom(x, y, std::unique_ptr<Room>(room));
            }
        }
    }
    templateRooms.clear();
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const Room* room = level->getRoom(x, y);
            if (room == nullptr || room->gridX != x || room->gridY != y) {
                continue;
            }
            level->copyRoomTiles(x, y);
            for (const EntityLocation& location : room->entityLocations) {
                lastTowerDoors += location.type == "TowerDoor" ? 1 : 0;
            }
        }
    }

    // 5. The back wall behind the shaft, from the act's one tall room without exits.
    const int cw = level->width / std::max(level->roomsX, 1);
    const int ch = level->height / std::max(level->roomsY, 1);
    if (database != nullptr) {
        const auto& act = database->getAct(BRANCH_THREE);
        const auto backWalls = act.find(Room::BIT_TALL);
        if (backWalls != act.end() && !backWalls->second.empty() && backWalls->second.front() != nullptr) {
            const Room& backWall = *backWalls->second.front();
            for (int x = cw - 1; x <= level->width - cw; ++x) {
                for (int y = 6; y < level->height; ++y) {
                    const Tile* source = backWall.getTile(x % cw, y % ch);
                    Tile* tile = level->getTile(x, y);
                    if (source != nullptr && tile != nullptr) {
                        tile->background = source->background;
                    }
                }
            }
        }
    }

    // 6. The tower's walls cannot be broken.
    const Room* corner = level->getRoom(0, 0);
    const int w0 = corner != nullptr ? corner->width : cw;
    for (int x = 0; x < level->width; ++x) {
        if (x > w0 - 1 && x < (level->roomsX - 1) * w0) {
            continue;
        }
        for (int y = 0; y < level->height; ++y) {
            Tile* tile = level->getTile(x, y);
            if (tile->type == Tile::SOLID) {
                tile->indestructible = true;
            }
        }
    }

    // 7. Tiles, start and goal, water, the rooms' own entities.
    level->generateCollisionFlags(0, 0, level->width - 1, level->height - 1);
    addStartAndGoal(*level, 1, rows - 1, layout.goalColumn, 0);
    level->generateDisplayIndices();
    level->initWaterFromTiles();
    for (int pass = 0; pass < 30; ++pass) {
        ++level->frameCounter;
        level->settleFluids();
    }
    level->createRoomEntities();
    const int phases = towerPhaseCount(lastTowerDoors);
    LOG(L_DEBUG) << "LevelGenerator::generateBranchTower"
                 << " Tower doors: " << lastTowerDoors << ", serpent phases: " << phases;

    // 8. Population.
    const int champions = addRandomEnemies(*level, BRANCH_THREE);
    addTileEntities(*level);
    generateShrines(*level, randomInt() % 3 + 1);
    generateTreasure(*level, champions);
    clearStartAndGoalSurroundings(*level);

    // 9 to 11. The rising water, the second rune orb and the serpent at the bottom.
    level->setLevelFeel(Level::FEEL_RISING_WATER, false);
    makeKind(*level, EntityType::ITEM, RUNE_ORB_X, static_cast<float>((level->height - 12) * 16), SECOND_RUNE_ORB);
    makeKind(*level, EntityType::BOSS_TOWER_SERPENT, static_cast<float>(level->width * 8 - 6),
        static_cast<float>((level->height - 2) * 16), 1);
    return level;
}
