#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

// The ruins below the first floors: an 8 x 8 grid in which a fixed ring of corridors (row 2 and the cells under
// its two ends) frames a 5 x 2 block of ruins with a row of caves beneath; a walk from the ring's left side to
// its right side carves the way through.

namespace {

using Layout = LevelGenerator::RoomLayout;
using Cell = std::pair<int, int>; // (x, y), ordered by column first

constexpr int CELLS = LevelGenerator::RUINS_CELLS;
// The walk region: columns 0 to 6, rows 2 to 5.
constexpr int WALK_RIGHT = 6;
constexpr int WALK_TOP = 2;
constexpr int WALK_BOTTOM = 5;
// The fewest cells the walks must reach.
constexpr int MIN_PLACED = 5;
// Where the floor starts and ends.
const sf::Vector2i START_CELL { 0, 4 };
const sf::Vector2i EXIT_CELL { 6, 4 };
// Flags that keep a room free of magic traps.
constexpr int TRAP_FREE_FLAGS = Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL;

sf::Vector2i toVector(Cell cell)
{
    return { cell.first, cell.second };
}

// The neighbours of a cell inside the walk region, in the order left, right, up, down.
std::vector<Cell> neighbours(Cell cell)
{
    const auto [x, y] = cell;
    std::vector<Cell> result;
    if (x > 0)
        result.emplace_back(x - 1, y);
    if (x < WALK_RIGHT)
        result.emplace_back(x + 1, y);
    if (y > WALK_TOP)
        result.emplace_back(x, y - 1);
    if (y < WALK_BOTTOM)
        result.emplace_back(x, y + 1);
    return result;
}

// Joins the walk's previous cell to the next one; a cell left upwards is a ruin.
void linkCells(Layout& layout, Cell previous, Cell next)
{
    const int dx = next.first - previous.first;
    const int dy = next.second - previous.second;
    if (dx == 0 && dy == 0)
        return;
    if (dy < 0)
        layout.type(previous.first, previous.second) |= Room::BIT_RUINS;
    layout.link(previous.first, previous.second, dx, dy);
}

// The exit side of the ring: the cells of column 6 at row 4 or above.
bool onExitSide(Cell cell)
{
    return cell.first == WALK_RIGHT && cell.second <= 4;
}

bool hasOpenNeighbour(const Layout& layout, int x, int y, int dx)
{
    return layout.linked(x + dx, y) && (layout.type(x + dx, y) & Room::BIT_SHOP) == 0;
}

} // namespace

LevelGenerator::RuinsWalk LevelGenerator::layRuinsWalks(RoomLayout& layout)
{
    RuinsWalk walk;
    // The ring.
    for (int x = 0; x <= WALK_RIGHT; ++x) {
        int& type = layout.type(x, 2);
        type |= Room::BIT_DOWN;
        if (x > 0)
            type |= Room::BIT_LEFT;
        if (x < WALK_RIGHT)
            type |= Room::BIT_RIGHT;
    }
    for (int y = 3; y <= 4; ++y) {
        const int down = y == 3 ? Room::BIT_DOWN : 0;
        layout.type(0, y) |= Room::BIT_RIGHT | Room::BIT_UP | down;
        layout.type(WALK_RIGHT, y) |= Room::BIT_LEFT | Room::BIT_UP | down;
    }
    // The ruin block and the row below it are open to the walks.
    std::set<Cell> open;
    for (int x = 1; x <= 5; ++x) {
        for (int y = 3; y <= 4; ++y) {
            layout.type(x, y) |= Room::BIT_RUINS;
            open.emplace(x, y);
        }
    }
    for (int x = 0; x <= WALK_RIGHT; ++x)
        open.emplace(x, WALK_BOTTOM);

    // The walk starts in the first ruin of row 4 or under the ring's left side.
    std::vector<Cell> starts;
    for (int x = 0; x <= WALK_RIGHT; ++x) {
        if ((layout.type(x, 4) & Room::BIT_RUINS) != 0)
            break;
        if ((layout.type(x + 1, 4) & Room::BIT_RUINS) != 0)
            starts.emplace_back(x + 1, 4);
        if (open.count({ x, WALK_BOTTOM }) != 0)
            starts.emplace_back(x, WALK_BOTTOM);
    }
    shuffle(starts);
    Cell current = starts.front();
    Cell previous = current;
    for (const Cell& next : neighbours(current)) {
        if (layout.linked(next.first, next.second)) {
            previous = next;
            break;
        }
    }

    // The main walk: never to the left, until it reaches the ring's right side.
    for (;;) {
        open.erase(current);
        walk.mainWalk.push_back(toVector(current));
        if (previous.first >= 5 && (layout.type(previous.first, previous.second) & Room::BIT_DOWN) == 0)
            walk.bossCandidates.push_back(toVector(previous));
        linkCells(layout, previous, current);
        if (randomFloat() < 0.5f)
            layout.type(previous.first, previous.second) |= Room::BIT_RUINS;
        ++walk.placed;
        if (onExitSide(current))
            break;
        std::vector<Cell> candidates;
        for (const Cell& next : neighbours(current)) {
            const bool qualifies = layout.linked(next.first, next.second)
                ? onExitSide(next)
                : !(next.first < current.first || (next.second > current.second && next.first == WALK_RIGHT));
            if (qualifies)
                candidates.push_back(next);
        }
        if (candidates.empty()) {
            // Cannot happen: the cell to the right is unvisited or the ring's right side.
            LOG(L_ERROR) << "LevelGenerator::generateBranchRuins"
                         << ": the walk is stuck at " << current.first << "," << current.second;
            break;
        }
        shuffle(candidates);
        if (randomFloat() < 0.25f) {
            const auto right = std::find_if(candidates.begin(), candidates.end(),
                [&current](const Cell& cell) { return cell.first > current.first; });
            if (right != candidates.end())
                std::rotate(candidates.begin(), right, right + 1);
        }
        previous = current;
        current = candidates.front();
    }
    int invalid = 0;
    for (const Cell& cell : open)
        invalid += layout.linked(cell.first, cell.second) ? 1 : 0;
    LOG(L_DEBUG) << "*********INVALID RUINS PATH ENTRIES:" << invalid;
    LOG(L_INFO) << "Gen: placed " << walk.placed << "/" << MIN_PLACED << " rooms";

    // Short extra walks until enough cells are reached: each starts in an open cell and ends where it meets a
    // cell linked before it came. The walk wanders among its own cells meanwhile; the bound only guards it.
    constexpr int MAX_EXTRA_STEPS = 10000;
    while (walk.placed < MIN_PLACED && !open.empty()) {
        std::vector<Cell> list(open.begin(), open.end());
        shuffle(list);
        current = list.front();
        previous = current;
        std::set<Cell> seen;
        for (int step = 0; step < MAX_EXTRA_STEPS; ++step) {
            const bool linkedBefore = layout.linked(current.first, current.second);
            linkCells(layout, previous, current);
            if (linkedBefore && seen.count(current) == 0)
                break;
            if (open.erase(current) != 0)
                ++walk.placed;
            seen.insert(current);
            std::vector<Cell> next = neighbours(current);
            shuffle(next);
            previous = current;
            current = next.front();
        }
    }
    return walk;
}

sf::Vector2i LevelGenerator::addRuinsTreasureRoom(RoomLayout& layout)
{
    int unlinked = 0;
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            if (!layout.linked(x, y)
                && ((x + 1 < layout.width && hasOpenNeighbour(layout, x, y, 1))
                    || (x > 0 && hasOpenNeighbour(layout, x, y, -1))))
                ++unlinked;
        }
    }
    LOG(L_INFO) << "unlinkedRooms = " << unlinked;
    if (unlinked == 0)
        return { -1, -1 };
    int hx = 2;
    int hy = 2;
    int sx = 4;
    int sy = 4;
    // The window covers the grid after six tries; the bound only guards the loop, which then takes the cells
    // in order.
    constexpr int PICKS = 4096;
    for (int pick = 0; pick < PICKS + layout.width * layout.height; ++pick) {
        int x = 0;
        int y = 0;
        if (pick < PICKS) {
            x = std::clamp(randomInt() % sx - hx + EXIT_CELL.x, 0, layout.width - 1);
            y = std::clamp(randomInt() % sy - hy + EXIT_CELL.y, 0, layout.height - 1);
            if (hx < CELLS) {
                ++hx;
                sx += 2;
            }
            if (hy < CELLS) {
                ++hy;
                sy += 2;
            }
        } else {
            x = (pick - PICKS) / layout.height;
            y = (pick - PICKS) % layout.height;
        }
        if (layout.linked(x, y))
            continue;
        if (x + 1 < layout.width && hasOpenNeighbour(layout, x, y, 1))
            layout.link(x, y, 1, 0);
        else if (x > 0 && hasOpenNeighbour(layout, x, y, -1))
            layout.link(x, y, -1, 0);
        else
            continue;
        layout.type(x, y) |= Room::BIT_TREASURE;
        LOG(L_INFO) << "Gen: added treasure room @" << x << "," << y << "!";
        return { x, y };
    }
    return { -1, -1 };
}

void LevelGenerator::addRuinsMagicTraps(Level& level)
{
    std::vector<sf::Vector2i> tiles;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const Room* room = level.roomWidth > 0 && level.roomHeight > 0
                ? level.getRoom(x / level.roomWidth, y / level.roomHeight)
                : nullptr;
            if (room != nullptr && (room->isShopRoom || room->isBookPedestalRoom || room->isTreasureRoom))
                continue;
            const Tile* tile = level.getTile(x, y);
            if (tile == nullptr || tile->type == Tile::ENTRANCE || tile->type == Tile::EXIT)
                continue;
            if (!level.isTileSolid(x, y) && level.isTileSolid(x, y + 1))
                tiles.emplace_back(x, y);
        }
    }
    shuffle(tiles);
    const std::size_t count = std::min<std::size_t>(5, tiles.size());
    for (std::size_t i = 0; i < count; ++i) {
        static constexpr int TRAP_TYPES[] = { 0, 2, 1 };
        const int trapType = TRAP_TYPES[randomInt() % 3];
        makeKind(level, EntityType::MAGIC_TRAP, static_cast<float>(tiles[i].x * 16),
            static_cast<float>(tiles[i].y * 16), trapType);
    }
}

std::unique_ptr<Level> LevelGenerator::generateBranchRuins(EntityList& entities, int32_t floor)
{
    // 1. Set-up. The first draw of the floor seeds the thread's generator, from which the room database picks
    // the rooms, so that the floor follows from the generator's state alone.
    seedRandom(static_cast<uint32_t>(randomInt()));
    RoomDatabase* database = getRoomDatabase();
    int roomWidth = 12;
    int roomHeight = 8;
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > BRANCH_ONE) {
        roomWidth = database->getActDimensions()[BRANCH_ONE].first;
        roomHeight = database->getActDimensions()[BRANCH_ONE].second;
    }
    auto level = std::make_unique<Level>(CELLS, CELLS, roomWidth, roomHeight, BRANCH_ONE);
    copyStateToLevel(*level);
    level->floor = floor;
    level->roomsX = CELLS;
    level->roomsY = CELLS;
    level->setEntities(&entities);

    // 2 to 5. The ring, the walks.
    RoomLayout layout(CELLS, CELLS);
    lastRuinsWalk = layRuinsWalks(layout);

    // 6, 7. A treasure room beside the carved cells.
    addRuinsTreasureRoom(layout);

    // 8. Secret rooms in the upper part of the grid (columns 0 to 6, rows 0 to 3).
    std::vector<sf::Vector2i> secretRooms;
    {
        RoomLayout upper(WALK_RIGHT + 1, 4);
        for (int x = 0; x < upper.width; ++x) {
            for (int y = 0; y < upper.height; ++y)
                upper.type(x, y) = layout.type(x, y);
        }
        secretRooms = addSecretRooms(upper, 2);
        for (int x = 0; x < upper.width; ++x) {
            for (int y = 0; y < upper.height; ++y) {
                layout.type(x, y) = upper.type(x, y);
                layout.secret[static_cast<std::size_t>(x * layout.height + y)]
                    = upper.secret[static_cast<std::size_t>(x * upper.height + y)];
            }
        }
        LOG(L_INFO) << "Gen: added " << secretRooms.size() << " secret rooms!";
    }

    // 9. Book pedestals, never in column 7.
    {
        RoomLayout left(WALK_RIGHT + 1, CELLS);
        for (int x = 0; x < left.width; ++x) {
            for (int y = 0; y < left.height; ++y) {
                left.type(x, y) = layout.type(x, y);
                left.secret[static_cast<std::size_t>(x * left.height + y)]
                    = layout.secret[static_cast<std::size_t>(x * layout.height + y)];
            }
        }
        addSpellbookRooms(left, BRANCH_ONE, 2, START_CELL, EXIT_CELL);
        for (int x = 0; x < left.width; ++x) {
            for (int y = 0; y < left.height; ++y)
                layout.type(x, y) = left.type(x, y);
        }
    }

    // 10. Rooms from the world, one per template.
    std::vector<std::unique_ptr<Room>> templateRooms;
    std::vector<std::vector<Room*>> templates(
        static_cast<std::size_t>(CELLS), std::vector<Room*>(static_cast<std::size_t>(CELLS), nullptr));
    std::vector<std::vector<Room*>> grid = templates;
    for (int x = 0; x < CELLS; ++x) {
        for (int y = 0; y < CELLS; ++y) {
            auto room = std::make_unique<Room>(BRANCH_ONE, layout.type(x, y), 1, 1, roomWidth, roomHeight);
            room->setRoomTypeFlags();
            room->isSecretRoom = layout.secret[static_cast<std::size_t>(x * CELLS + y)];
            templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = room.get();
            templateRooms.push_back(std::move(room));
        }
    }
    if (database != nullptr)
        database->fillRoomGrid(grid, templates, CELLS, CELLS, true);
    std::set<Room*> placedRooms;
    for (int x = 0; x < CELLS; ++x) {
        for (int y = 0; y < CELLS; ++y) {
            Room* room = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (room == nullptr)
                room = new Room(*templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
            if (placedRooms.insert(room).second)
                level->setRoom(x, y, std::unique_ptr<Room>(room));
        }
    }
    templateRooms.clear();
    for (int y = 0; y < CELLS; ++y) {
        for (int x = 0; x < CELLS; ++x) {
            level->copyRoomTiles(x, y);
            Room* room = level->getRoom(x, y);
            if (room != nullptr) {
                room->setRoomTypeFlags();
                room->isSecretRoom = layout.secret[static_cast<std::size_t>(x * CELLS + y)];
            }
        }
    }

    // 11. Tiles and what is derived from them, start and exit.
    LOG(L_INFO) << "Gen: Generating collision flags...";
    level->generateAllCollisionFlags();
    addStartAndGoal(*level, START_CELL.x, START_CELL.y, EXIT_CELL.x, EXIT_CELL.y);
    LOG(L_INFO) << "Gen: Generating display indices...";
    level->generateDisplayIndices();
    sealOffSecretRooms(*level, secretRooms);
    level->initWaterFromTiles();
    level->presettleFluids(30);
    level->createRoomEntities();

    // 12. The boss room: the largest room the walk left in columns 5 and 6 without a way down.
    sf::Vector2i boss = EXIT_CELL;
    int bestOpen = 0;
    for (const sf::Vector2i cell : lastRuinsWalk.bossCandidates) {
        const Room* room = level->getRoom(cell.x, cell.y);
        if (room == nullptr || room->isShopRoom || room->isTreasureRoom || room->isSecretRoom
            || room->isBookPedestalRoom)
            continue;
        const int openTiles = room->countNonSolidTiles();
        if (openTiles > bestOpen && !room->isBrightSkyRoom) {
            bestOpen = openTiles;
            boss = cell;
        }
    }
    level->bossRoomX = boss.x;
    level->bossRoomY = boss.y;
    LOG(L_INFO) << "Gen: Enemies...";

    // 13, 14. Population.
    const int champions = addRandomEnemies(*level, BRANCH_ONE);
    addTileEntities(*level);
    generateShrines(*level, randomInt() % 2 + 3);
    addRuinsMagicTraps(*level);
    generateTreasure(*level, champions);
    clearStartAndGoalSurroundings(*level);
    return level;
}
