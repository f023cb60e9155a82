/*
 * Picks the tiles where a floor is entered and left, adds a branch exit, walls up secret rooms and
 * clears hazards around the chosen places. The results are kept in the level: its entrances, exit
 * point and branch exit point, along with the types of the tiles themselves. The start and the
 * goal have to be set first, because the branch search measures distances from them and the hazard
 * clearing compares entity tiles with them. That clearing also reads the branch exit, so it has to
 * follow the branch search to take it into account. Decoration is stripped wherever a tile is
 * turned into something else here.
 */
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "levelgen/FloorReport.h"
#include "objects/BreakableWall.h"
#include "objects/FallingDoor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

sf::Vector2i tileOf(const Entity& entity)
{
    // This is the tile of the entity's top left corner, not of its centre. Flooring matters left
    // of and above the grid: x = -4 gives column -1, where a plain cast would give 0.
    return { static_cast<int>(std::floor(entity.x / 16.f)), static_cast<int>(std::floor(entity.y / 16.f)) };
}

int64_t tileKey(int x, int y)
{
    // Packs a tile into one number, unique while y stays within 0 to 99999: (12, 7) becomes
    // 1200007. Widening x first keeps the product from overflowing an int.
    return static_cast<int64_t>(x) * 100000 + y;
}

// The tiles of every boulder and boulder trap: no start, goal or branch entrance goes there.
std::set<int64_t> occupiedTiles(const Level& level)
{
    std::set<int64_t> occupied;
    if (level.getEntities() == nullptr) {
        return occupied;
    }
    for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
        if (entity->type == EntityType::BOULDER_TRAP || entity->type == EntityType::BOULDER) {
            const sf::Vector2i tile = tileOf(*entity);
            occupied.insert(tileKey(tile.x, tile.y));
        }
    }
    return occupied;
}

bool insideGrid(const Level& level, sf::Vector2i tile)
{
    return tile.x >= 0 && tile.y >= 0 && tile.x < level.width && tile.y < level.height;
}

// A free tile under the start or a goal becomes a platform to stand on.
void floorBelow(Level& level, sf::Vector2i tile)
{
    if (!level.isTileSolid(tile.x, tile.y + 1)) {
        if (Tile* below = level.getTile(tile.x, tile.y + 1)) {
            below->type = Tile::PLATFORM;
            below->midground = 2;
        }
    }
}

// A position a level type fixes, used only when it lies on the level's grid.
void takeFixed(const Level& level, sf::Vector2i fixed, sf::Vector2i& position, const char* what)
{
    if (insideGrid(level, fixed)) {
        position = fixed;
    } else {
        LOG(L_ERROR) << "LevelGenerator::addStartAndGoal"
                     << ": the fixed " << what << " (" << fixed.x << "," << fixed.y << ") lies outside the "
                     << level.width << " x " << level.height << " grid; keeping (" << position.x << "," << position.y
                     << ")";
    }
}

// On an island floor the stepping stones of the bridges and the ledges stand inside the islands' rooms, beside and
// below the island's top, and the lowest standing tile of a room may be such a stone with another one right above
// it, cut off from the island. The places the walk from the island's top reaches; empty when the room has no land.
std::vector<bool> islandReach(const Level& level, int roomX, int roomY)
{
    const Room* room = level.getRoom(roomX, roomY);
    if (room == nullptr)
        return {};
    const int x0 = roomX * level.roomWidth;
    const int y0 = roomY * level.roomHeight;
    // The land is the column with the most rock; the walk starts on its top.
    int column = -1;
    // Stays -1 until a column with rock is found, which the test after the loops uses to recognise
    // a room without land.
    int top = -1;
    int most = 0;
    for (int x = x0; x < x0 + room->width; ++x) {
        int solid = 0;
        int first = -1;
        for (int y = y0; y < y0 + room->height; ++y) {
            if (level.isTileSolid(x, y)) {
                ++solid;
                // Rows run downwards, so the first solid tile met is the top of the column's rock.
                first = first < 0 ? y : first;
            }
        }
        // The strict comparison keeps the leftmost column when several hold equally much rock.
        if (solid > most) {
            most = solid;
            column = x;
            top = first;
        }
    }
    // Rock that starts in row 0 leaves no tile above it to start the walk from, so it counts as no
    // land.
    if (column < 0 || top <= 0)
        return {};
    return walkFloor(level, { column, top - 1 });
}

// Keeps the tiles of the list that the island's walk reaches. When it reaches none of them (the list was searched
// from a cut-off stone) the list becomes the standing places of the room that the walk reaches; it stays whole
// when there are none either.
void keepReachedFromIsland(const Level& level, int roomX, int roomY, std::vector<sf::Vector2i>& tiles)
{
    const std::vector<bool> reached = islandReach(level, roomX, roomY);
    // Without a walk there is nothing to judge the tiles by, so the list stays as it came.
    if (reached.empty())
        return;
    const auto isReached = [&](sf::Vector2i tile) {
        // The walk's result is stored column by column: with a level height of 40, tile (3, 5) is
        // entry 125. For a negative coordinate this index is meaningless, but the grid test in the
        // return comes first and stops it from being used.
        const std::size_t at = static_cast<std::size_t>(tile.x) * static_cast<std::size_t>(level.height)
            + static_cast<std::size_t>(tile.y);
        return insideGrid(level, tile) && at < reached.size() && reached[at];
    };
    std::vector<sf::Vector2i> kept;
    for (const sf::Vector2i tile : tiles) {
        if (isReached(tile))
            kept.push_back(tile);
    }
    // Also reached when the list came in empty, so a room whose search found nothing can still get
    // its goal tiles here.
    if (kept.empty()) {
        const Room* room = level.getRoom(roomX, roomY);
        const int x0 = roomX * level.roomWidth;
        const int y0 = roomY * level.roomHeight;
        for (int x = x0; room != nullptr && x < x0 + room->width; ++x) {
            for (int y = y0; y < y0 + room->height; ++y) {
                const Tile* below = level.getTile(x, y + 1);
                // Platforms count as footing beside solid tiles.
                const bool stands = below != nullptr && (level.isTileSolid(x, y + 1) || below->type == Tile::PLATFORM);
                if (isReached({ x, y }) && stands && !level.isTileSolid(x, y))
                    kept.push_back({ x, y });
            }
        }
    }
    if (kept.empty()) {
        LOG(L_WARNING) << "LevelGenerator::addStartAndGoal"
                       << ": no goal tile of island (" << roomX << "," << roomY
                       << ") is reached from its top; keeping them all";
        return;
    }
    if (kept != tiles) {
        LOG(L_DEBUG) << "LevelGenerator::addStartAndGoal"
                     << ": the goal of island (" << roomX << "," << roomY << ") is chosen among " << kept.size()
                     << " tiles reached from its top instead of " << tiles.size();
    }
    tiles = std::move(kept);
}

} // namespace

// Gathers candidate tiles, ranks them, filters them and takes the first that fits. Each later step
// only replaces a position that is still missing or that the level type fixes, and the tiles are
// changed once both positions are final.
void LevelGenerator::addStartAndGoal(Level& level, int startRoomX, int startRoomY, int goalRoomX, int goalRoomY)
{
    const std::set<int64_t> occupied = occupiedTiles(level);
    auto isOccupied = [&occupied](sf::Vector2i tile) { return occupied.count(tileKey(tile.x, tile.y)) != 0; };

    const bool islands = level.levelType == ACT_FOUR;
    // A negative x means not found yet, both here and for the goal below.
    sf::Vector2i start { -1, -1 };
    // The final fight has its start fixed further down, so no ground tile is searched for.
    if (level.levelType != FINAL_FIGHT) {
        for (const sf::Vector2i tile : level.getRoomGroundTiles(startRoomX, startRoomY)) {
            if (!isOccupied(tile)) {
                start = tile;
                break;
            }
        }
    }

    std::vector<sf::Vector2i> candidates;
    if (level.levelType == BRANCH_FOUR) {
        candidates = level.getRoomGroundTiles(goalRoomX, goalRoomY);
    } else {
        // Reachable tiles are preferred; the room's plain ground tiles serve only when there are
        // none.
        candidates = level.findRandomReachableAboveGroundTiles(goalRoomX, goalRoomY);
        if (candidates.empty()) {
            candidates = level.getRoomGroundTiles(goalRoomX, goalRoomY);
        }
        if (islands)
            keepReachedFromIsland(level, goalRoomX, goalRoomY, candidates);
    }
    // Counts the open neighbours left and right, from 0 to 2.
    auto freeSides = [&level](sf::Vector2i t) {
        return (level.isTileSolid(t.x - 1, t.y) ? 0 : 1) + (level.isTileSolid(t.x + 1, t.y) ? 0 : 1);
    };
    auto onSolid = [&level](sf::Vector2i t) { return level.isTileSolid(t.x, t.y + 1); };
    // Best goal first: more open sides, then solid ground rather than a platform, then the lower
    // tile, as y grows downwards. A tile with two open sides on a platform therefore beats one
    // with a single open side on rock. Each key is compared only when the ones before it are
    // equal, which gives the strict order std::sort requires; full ties may end up in either
    // order.
    std::sort(candidates.begin(), candidates.end(), [&](sf::Vector2i a, sf::Vector2i b) {
        if (freeSides(a) != freeSides(b)) {
            return freeSides(a) > freeSides(b);
        }
        if (onSolid(a) != onSolid(b)) {
            return onSolid(a);
        }
        return a.y > b.y;
    });
    LOG(L_DEBUG) << "Goal Coords, After Sort";
    for (const sf::Vector2i t : candidates) {
        LOG(L_DEBUG) << " " << t.x << "," << t.y << " " << (freeSides(t) == 2 ? "Open " : "Closed ")
                     << (onSolid(t) ? "Solid " : "Platform ");
    }
    std::vector<sf::Vector2i> kept;
    for (const sf::Vector2i t : candidates) {
        if (isOccupied(t)) {
            continue;
        }
        // Here a goal needs solid ground diagonally below on both sides and nothing solid beside
        // it, so tiles on a ledge's edge or against a wall are dropped.
        if (level.levelType == BRANCH_TWO
            && !(level.isTileSolid(t.x - 1, t.y + 1) && level.isTileSolid(t.x + 1, t.y + 1)
                && !level.isTileSolid(t.x - 1, t.y) && !level.isTileSolid(t.x + 1, t.y))) {
            continue;
        }
        kept.push_back(t);
    }
    sf::Vector2i goal { -1, -1 };
    for (const sf::Vector2i t : kept) {
        // The water test samples one point in the middle of the column, 12 pixels below the tile's
        // top: tile (4, 6) is tested at (72, 108).
        if (!level.isPointInWater(static_cast<float>(t.x * 16 + 8), static_cast<float>(t.y * 16 + 12))) {
            goal = t;
            break;
        }
        LOG(L_DEBUG) << " Skipping water goal coord: " << t.x << "," << t.y;
    }
    // All the remaining tiles are under water. The last one in the ranking is taken, which among
    // equally open and equally grounded tiles is the highest up.
    if (goal.x < 0 && !kept.empty()) {
        LOG(L_ERROR) << "LevelGenerator::addStartAndGoal"
                     << " Unable to find a goal coord that's above water!";
        goal = kept.back();
    }

    const int rw = level.roomWidth;
    const int rh = level.roomHeight;
    if (start.x < 0) {
        LOG(L_INFO) << "Unable to find valid start position! Using center of room instead...";
        // Adding a half before multiplying gives the middle: room column 2 with rooms 12 wide
        // yields 2.5 * 12 = 30. Neither the ground nor the boulders are checked for this tile.
        start = { static_cast<int>((startRoomX + 0.5) * rw), static_cast<int>((startRoomY + 0.5) * rh) };
    }
    if (goal.x < 0) {
        LOG(L_INFO) << "Unable to find valid goal position! Using center of room instead...";
        goal = { static_cast<int>((goalRoomX + 0.5) * rw), static_cast<int>((goalRoomY + 0.5) * rh) };
    }
    // Comes after the centre fallback, so a fixed position replaces whatever was found, and one
    // outside the grid still leaves a usable value behind.
    if (level.levelType == BRANCH_THREE) {
        // With rooms 12 wide, start room column 1 gives 1.4 * 12 - 2 = 14.8, cut to column 14.
        takeFixed(level, { static_cast<int>((startRoomX + 0.4) * rw - 2.0), level.height - 9 }, start, "start");
    } else if (level.levelType == BRANCH_FOUR) {
        takeFixed(level, { 33, 67 }, goal, "goal");
    } else if (level.levelType == FINAL_FIGHT) {
        takeFixed(level, { 23, 123 }, start, "start");
    }

    // Leaves exactly one entrance, which the later passes read as the front of the list.
    level.entrances.clear();
    level.entrances.push_back(start);
    level.exitX = goal.x;
    level.exitY = goal.y;
    if (Tile* tile = level.getTile(start.x, start.y)) {
        tile->type = Tile::ENTRANCE;
        tile->midground = -1;
        floorBelow(level, start);
    }
    // The final fight gets no exit tile, although its exit point is set above.
    if (level.levelType != FINAL_FIGHT) {
        if (Tile* tile = level.getTile(goal.x, goal.y)) {
            tile->type = Tile::EXIT;
            tile->exitKind = Tile::EXIT_FLOOR;
            floorBelow(level, goal);
            if (Tile* below = level.getTile(goal.x, goal.y + 1)) {
                // Keeps the ground under the exit from being dug away, including a platform that
                // has just been laid there.
                below->indestructible = true;
            }
        }
    }
    // Tile types have changed at up to four places, so the flags derived from them are rebuilt
    // before anyone relies on them.
    level.generateAllCollisionFlags();
    removeMushrooms(level, start.x, start.y);
    removeMushrooms(level, goal.x, goal.y);
}

// Scans the whole grid for tiles that pass every test below and draws one at random. Start and
// goal must already be in the level, since the distance tests use them.
void LevelGenerator::addBranchGoal(Level& level)
{
    const std::set<int64_t> occupied = occupiedTiles(level);
    const sf::Vector2i start = level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
    const sf::Vector2i goal { level.exitX, level.exitY };
    // At least 1, because both sizes are used as divisors below.
    const int rw = std::max(1, level.roomWidth);
    const int rh = std::max(1, level.roomHeight);
    std::vector<sf::Vector2i> candidates;
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            if (level.isTileSolid(x, y)) {
                continue;
            }
            const Room* room = level.getRoom(x / rw, y / rh);
            if (room != nullptr && (room->isShopRoom || room->isTreasureRoom || room->isBookPedestalRoom)) {
                continue;
            }
            // Distances are counted in steps along rows and columns. The goal and its four direct
            // neighbours are out, while a diagonal neighbour passes; around the start, everything
            // up to four steps away is out.
            if (std::abs(x - goal.x) + std::abs(y - goal.y) < 2 || std::abs(x - start.x) + std::abs(y - start.y) < 5) {
                continue;
            }
            // Leaves out two columns at either side of a room: with rooms 12 wide, columns 2 to 9
            // remain.
            if (x % rw < 2 || x % rw > rw - 3) {
                continue;
            }
            // Asks for a flat stretch of three solid tiles, with free space to the left, to the
            // right and above.
            if (!level.isTileSolid(x - 1, y + 1) || !level.isTileSolid(x, y + 1) || !level.isTileSolid(x + 1, y + 1)
                || level.isTileSolid(x - 1, y) || level.isTileSolid(x + 1, y) || level.isTileSolid(x, y - 1)) {
                continue;
            }
            const int type = level.getTile(x, y)->type;
            if (type == 3 || type == Tile::WATER || type == Tile::ENTRANCE || type == Tile::EXIT) {
                continue;
            }
            // The connection test takes the row before the column, unlike the other calls around
            // it.
            if (occupied.count(tileKey(x, y)) != 0 || !level.isTileConnectedToRoomExit(y, x)) {
                continue;
            }
            candidates.emplace_back(x, y);
        }
    }
    // Shuffles from the back, swapping each entry with one at or before it. The remainder keeps
    // the index in range, and n candidates use up n - 1 random draws.
    for (std::size_t i = candidates.size(); i > 1; --i) {
        std::swap(candidates[i - 1], candidates[static_cast<std::size_t>(randomInt()) % i]);
    }
    if (candidates.empty()) {
        LOG(L_ERROR) << "LevelGenerator::addBranchGoal() - Unable to find a valid branch entrance location!";
        // The level's branch exit point keeps the value it had; the clearing pass treats a
        // negative x there as no branch.
        return;
    }
    const sf::Vector2i entrance = candidates.front();
    Tile* tile = level.getTile(entrance.x, entrance.y);
    tile->type = Tile::EXIT;
    tile->exitKind = Tile::EXIT_BRANCH;
    if (Tile* below = level.getTile(entrance.x, entrance.y + 1)) {
        below->indestructible = true;
    }
    level.branchExitX = entrance.x;
    level.branchExitY = entrance.y;
    removeMushrooms(level, entrance.x, entrance.y);
}

// Fills the open border tiles on the linked sides of each secret room and sets a breakable wall on
// each. Tiles that are already solid, and platforms, stay as they are.
void LevelGenerator::sealOffSecretRooms(Level& level, const std::vector<sf::Vector2i>& secretRooms)
{
    LOG(L_INFO) << "Gen: Sealing off secret rooms...";
    LOG(L_DEBUG) << " level " << level.width << " x " << level.height << ", rooms " << level.roomWidth << " x "
                 << level.roomHeight;
    for (const sf::Vector2i cell : secretRooms) {
        Room* room = level.getRoom(cell.x, cell.y);
        if (room == nullptr) {
            continue;
        }
        auto exits = [room] {
            return std::to_string(room->linkBits[0]) + std::to_string(room->linkBits[1])
                + std::to_string(room->linkBits[2]) + std::to_string(room->linkBits[3]);
        };
        LOG(L_DEBUG) << " secret room " << cell.x << "," << cell.y << " exits before " << exits();
        // Must run before the strips are worked out, since they depend on these bits.
        room->updateLinkBits();
        LOG(L_DEBUG) << " secret room " << cell.x << "," << cell.y << " exits after " << exits();
        const int left = room->gridX * level.roomWidth;
        const int top = room->gridY * level.roomHeight;
        for (int dx = 0; dx < room->width; ++dx) {
            for (int dy = 0; dy < room->height; ++dy) {
                // The bits stand for left, top, right and bottom in that order, and each strip is
                // two tiles deep: a room 12 wide linked on the right is sealed at offsets 10 and
                // 11.
                const bool strip = (room->linkBits[0] && dx < 2) || (room->linkBits[2] && dx >= room->width - 2)
                    || (room->linkBits[1] && dy < 2) || (room->linkBits[3] && dy >= room->height - 2);
                const int x = left + dx;
                const int y = top + dy;
                Tile* tile = level.getTile(x, y);
                if (!strip || tile == nullptr || level.isTileSolid(x, y) || tile->type == Tile::PLATFORM) {
                    continue;
                }
                std::shared_ptr<Entity> wall = EntityFactory::createFromRecord(EntityType::BREAKABLE_WALL,
                    static_cast<float>(x * 16), static_cast<float>(y * 16), &level, EntityLocation());
                if (tile->type != Tile::SOLID && tile->type != Tile::PLATFORM) {
                    // The filled tile borrows the type and midground of a nearby solid tile.
                    // Points come back as row and column, hence the swapped arguments in the
                    // lookup. A negative row means none was found, and then plain solid is used
                    // and the midground kept.
                    const TilePoint nearest = level.findNearestTile(y, x, 16, nullptr, level.solidTilePredicate());
                    const Tile* source = level.getTile(nearest.second, nearest.first);
                    if (tile->type == Tile::EXIT) {
                        LOG(L_ERROR) << "Level::fillInTiles - Filling in a GOAL tile. This should never happen.";
                    }
                    tile->type = source != nullptr && nearest.first >= 0 ? source->type : Tile::SOLID;
                    tile->midground = source != nullptr && nearest.first >= 0 ? source->midground : tile->midground;
                    // Only this tile has changed, so only its own flags and display indices are
                    // renewed.
                    level.generateCollisionFlags(x, y, x, y);
                    level.updateDisplayIndices(x, y, x, y);
                }
                if (wall) {
                    // Sealing walls sit squarely over their tiles.
                    if (auto* breakable = dynamic_cast<BreakableWall*>(wall.get()))
                        breakable->alignToTile();
                    level.addEntity(wall);
                }
                removeMushrooms(level, x, y);
            }
        }
    }
    LOG(L_INFO) << "Secret rooms sealed!";
}

// Clears a whole decoration from any one of its tiles. The index found at the given tile tells
// which part of the piece it is, and so where the other parts lie.
void LevelGenerator::removeMushrooms(Level& level, int x, int y)
{
    if (x < 1 || y < 1) {
        return;
    }
    const Tile* tile = level.getTile(x, y);
    if (tile == nullptr) {
        return;
    }
    struct Piece {
        int index;
        std::vector<std::pair<int, int>> cleared;
    };
    // Offsets are relative to the tile holding the index. Indices 100 to 102 are the left, middle
    // and right of one strip: 101 at (10, 5) clears columns 9 to 11 of row 5.
    static const std::vector<Piece> foreground = {
        { 100, { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { 101, { { -1, 0 }, { 0, 0 }, { 1, 0 } } },
        { 102, { { -2, 0 }, { -1, 0 }, { 0, 0 } } },
        { 103, { { 0, 0 } } },
        { 104, { { 0, 0 } } },
        { 105, { { 0, 0 } } },
    };
    // Indices 258 and 289 to 291 are four parts of one shape, a tile on top of a row of three.
    // Finding 258 at (10, 4) clears the same four tiles as finding 291 at (11, 5).
    static const std::vector<Piece> closeground = {
        { 258, { { 0, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } } },
        { 289, { { 1, -1 }, { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { 290, { { 0, -1 }, { -1, 0 }, { 0, 0 }, { 1, 0 } } },
        { 291, { { -1, -1 }, { -2, 0 }, { -1, 0 }, { 0, 0 } } },
        { 292, { { 0, 0 } } },
        { 293, { { 0, 0 } } },
        { 294, { { 0, 0 } } },
    };
    // The member pointer selects the layer to clear, so one loop serves both tables. An index that
    // is not in the table changes nothing and returns false.
    auto clearLayer = [&level, x, y](const std::vector<Piece>& pieces, int16_t index, int16_t Tile::*layer) {
        for (const Piece& piece : pieces) {
            if (piece.index != index) {
                continue;
            }
            for (const auto& [dx, dy] : piece.cleared) {
                if (Tile* cleared = level.getTile(x + dx, y + dy)) {
                    cleared->*layer = -1;
                }
            }
            return true;
        }
        return false;
    };
    const int16_t fore = tile->foreground;
    const int16_t close = tile->closeground;
    // Both calls are made before the results are combined; joined directly with ||, a hit in the
    // first layer would skip the second.
    const bool clearedFore = clearLayer(foreground, fore, &Tile::foreground);
    const bool clearedClose = clearLayer(closeground, close, &Tile::closeground);
    if (clearedFore || clearedClose) {
        // Cleared tiles lie at most two columns and one row away, so this area covers them and
        // their side neighbours.
        level.updateDisplayIndices(x - 4, y - 1, x + 4, y + 1);
        LOG(L_DEBUG) << " Cleaned up some mushroom tiles at " << x << "," << y;
    }
}

void LevelGenerator::clearStartAndGoalSurroundings(Level& level)
{
    if (level.getEntities() == nullptr) {
        return;
    }
    // Without an entrance the start lies far off the grid, so no entity on the level counts as
    // near it.
    const sf::Vector2i start = level.entrances.empty() ? sf::Vector2i(-1000, -1000) : level.entrances.front();
    const sf::Vector2i goal { level.exitX, level.exitY };
    const sf::Vector2i branch { level.branchExitX, level.branchExitY };
    const int rw = std::max(1, level.roomWidth);
    const int rh = std::max(1, level.roomHeight);
    // Flooring keeps tiles left of or above the grid out of room 0: with rooms 12 wide, column -1
    // falls in room -1, where integer division would give 0.
    auto cellOf = [rw, rh](sf::Vector2i t) {
        return sf::Vector2i(static_cast<int>(std::floor(static_cast<float>(t.x) / static_cast<float>(rw))),
            static_cast<int>(std::floor(static_cast<float>(t.y) / static_cast<float>(rh))));
    };
    auto within = [](sf::Vector2i a, sf::Vector2i b, int columns, int rows) {
        return std::abs(a.x - b.x) <= columns && std::abs(a.y - b.y) <= rows;
    };
    // The loops run over a copy of the list, whose shared pointers keep each entity alive
    // throughout.
    const EntityList list = *level.getEntities();
    for (const std::shared_ptr<Entity>& entity : list) {
        const sf::Vector2i tile = tileOf(*entity);
        switch (entity->type) {
        case EntityType::SAW_BLADE:
        case EntityType::FIRE_SPINNER:
        case EntityType::PENDULUM_AXE:
        case EntityType::GAS_TRAP_SPOUT:
            // These traps are cleared from the entire room of the start or goal, not just from
            // nearby tiles.
            if (cellOf(tile) == cellOf(start) || cellOf(tile) == cellOf(goal)) {
                entity->dead = true;
                entity->removeWhenDead = true;
            }
            break;
        case EntityType::BOULDER:
            // A boulder on the start is pushed 10 pixels towards an open side, picked at random
            // when both are open, and removed when neither is.
            if (tile == start) {
                const bool leftFree = !level.isTileSolid(tile.x - 1, tile.y);
                const bool rightFree = !level.isTileSolid(tile.x + 1, tile.y);
                if (leftFree && rightFree) {
                    entity->x += randomInt() % 2 != 0 ? 10.f : -10.f;
                } else if (rightFree) {
                    entity->x += 10.f;
                } else if (leftFree) {
                    entity->x -= 10.f;
                } else {
                    entity->dead = true;
                }
            }
            break;
        case EntityType::SPIKES:
        case EntityType::SPIKE_TRAP:
            // The cleared boxes are 5 by 5 tiles around the goal, 5 by 3 around the branch exit
            // and 3 by 3 around the start. The sign test matters because an unset branch at -1
            // would otherwise match spikes near the left edge.
            if (within(tile, goal, 2, 2) || (branch.x >= 0 && within(tile, branch, 2, 1))
                || within(tile, start, 1, 1)) {
                entity->dead = true;
            }
            break;
        case EntityType::DART_TRAP: {
            // Allows for the trap's width: at x 160 and 16 wide it covers columns 10 to 11 by this
            // sum, so a start in columns 7 to 14 of the same row removes it.
            const int rightColumn = static_cast<int>(std::floor((entity->x + entity->width) / 16.f));
            if (tile.y == start.y && start.x >= tile.x - 3 && start.x <= rightColumn + 3) {
                entity->dead = true;
            }
            break;
        }
        case EntityType::FALLING_DOOR:
            // A room's lever gate stands shut from the first step: never over the party's feet or the exit.
            if (const auto* door = dynamic_cast<const FallingDoor*>(entity.get());
                door != nullptr && door->canRaiseAndFallFlag && (tile == start || tile == goal)) {
                entity->dead = true;
            }
            break;
        case EntityType::FALLING_DOOR_TRAP:
            if (tile == start || tile == goal) {
                entity->dead = true;
                // The parts linked to the trap go with it, wherever they stand in the list.
                // Entities without a uid are passed over, as no link can name them.
                for (const std::shared_ptr<Entity>& other : list) {
                    if (!other->uid.empty()
                        && std::find(entity->links.begin(), entity->links.end(), other->uid) != entity->links.end()) {
                        other->dead = true;
                    }
                }
            }
            break;
        default:
            break;
        }
    }
}
