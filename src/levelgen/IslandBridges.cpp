/*
 * Adds terrain and teleporters to a level whose rooms are already in place, working directly on
 * its tiles. bridgeIslands pairs nearby islands, lays stones between them and passes the islands
 * left over to growIslandLedges. generateIslandBottoms paints hanging rock under each given
 * island, and linkIslandsWithTeleportals joins the islands in the order of a tour. The solid tiles
 * found by scanning are the shared input, so stones and ledges laid earlier are seen as ground by
 * later scans that cover them. Bridges and teleporters are also recorded in lastBridges and
 * lastTeleporters.
 */
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/SweptCollision.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "objects/Teleportal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

// What the island floors lay over the stored rooms: stepping-stone bridges and ledges, the rocky undersides and
// the ring of teleporters that joins the islands.

namespace {

constexpr std::int16_t BRIDGE_MIDGROUND = 536;
constexpr std::int16_t ROCK_FARGROUND = 848;
constexpr std::int16_t ROCK_FARGROUND_DEEPER = 784;
constexpr std::int16_t ROCK_FARGROUND_DEEPEST = 720;
constexpr std::int16_t ROCK_FOREGROUND = 400;
constexpr float TELEPORTER_WIDTH = 16.f;

// The tile rectangle a room covers in the level: left, top, width, height.
struct TileRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Room positions count grid cells while the rectangle counts tiles, hence the multiplication. With
// rooms 12 tiles wide, a room at gridX 2 starts at tile column 24.
TileRect rectOf(const Level& level, const Room& room)
{
    return { room.gridX * level.roomWidth, room.gridY * level.roomHeight, room.width, room.height };
}

// The topmost solid tile of the first column (scanning from the given end) that has one; false when none.
bool topOfOuterColumn(const Level& level, const TileRect& rect, bool fromRight, sf::Vector2i& point)
{
    for (int i = 0; i < rect.w; ++i) {
        // Columns are tried from the chosen side inwards, so empty columns at the rim are passed
        // over. A rectangle with x 12 and w 12, scanned from the right, starts at column 23. When
        // nothing is solid, point keeps its old value.
        const int x = fromRight ? rect.x + rect.w - 1 - i : rect.x + i;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            if (level.isTileSolid(x, y)) {
                point = { x, y };
                return true;
            }
        }
    }
    return false;
}

void paintRock(Level& level, int x, int y)
{
    // A tile outside the level comes back as null and is skipped, so callers may paint past the
    // border. The tile below gets only the background and does not become solid.
    if (Tile* tile = level.getTile(x, y)) {
        tile->type = Tile::SOLID;
        tile->midground = BRIDGE_MIDGROUND;
        tile->farground = ROCK_FARGROUND;
    }
    if (Tile* below = level.getTile(x, y + 1))
        below->farground = ROCK_FARGROUND;
}

// Normal draws by the polar method over the generator's uniform draws; the second value of a pair is kept.
class NormalDraws {
public:
    explicit NormalDraws(LevelGenerator& generator)
        : generator(generator)
    {
    }
    float next(float mean, float deviation)
    {
        // The spare is stored without mean or deviation, so it can serve a later call that passes
        // different ones. A call that uses it takes no uniform draws.
        if (hasSpare) {
            hasSpare = false;
            return mean + deviation * spare;
        }
        float u = 0.f;
        float v = 0.f;
        float s = 0.f;
        do {
            u = generator.randomFloat() * 2.f - 1.f;
            v = generator.randomFloat() * 2.f - 1.f;
            s = u * u + v * v;
        } while (s >= 1.f || s == 0.f);
        const float scale = std::sqrt(-2.f * std::log(s) / s);
        spare = v * scale;
        hasSpare = true;
        return mean + deviation * u * scale;
    }

private:
    LevelGenerator& generator;
    float spare = 0.f;
    bool hasSpare = false;
};

} // namespace

// Tries the islands in random pairs and bridges the first that fit, until lastBridges holds two
// entries. Entries already there on entry count towards that limit, and nothing here clears the
// list.
void LevelGenerator::bridgeIslands(Level& level)
{
    std::vector<Room*> rooms;
    for (int x = 0; x < level.roomsX; ++x) {
        for (int y = 0; y < level.roomsY; ++y) {
            Room* room = level.getRoom(x, y);
            // A room can cover several cells; comparing with its own grid position lists it once.
            // Rooms with none of the first four link bits set are left out.
            if (room != nullptr && room->gridX == x && room->gridY == y
                && std::any_of(room->linkBits.begin(), room->linkBits.begin() + 4, [](bool bit) { return bit; }))
                rooms.push_back(room);
        }
    }
    shuffle(rooms);

    std::set<Room*> bridged;
    for (std::size_t i = 0; i < rooms.size() && lastBridges.size() < 2; ++i) {
        for (std::size_t j = i + 1; j < rooms.size(); ++j) {
            Room* a = rooms[i];
            Room* b = rooms[j];
            if (bridged.count(b) != 0)
                continue;
            // The strict comparison demands at least one whole grid column between the rooms. A
            // room one cell wide at column 1 is apart from one at column 3 (2 < 3) but not from
            // one at column 2.
            const bool apart = a->gridX + a->getCellsWide() < b->gridX || b->gridX + b->getCellsWide() < a->gridX;
            const int rowDifference = std::abs(a->gridY - b->gridY);
            if (!apart || rowDifference > 1)
                continue;
            Room* left = a->gridX <= b->gridX ? a : b;
            Room* right = left == a ? b : a;
            const int topRow = std::min(a->gridY, b->gridY);
            bool clear = true;
            // Each cell between the two, in the rows of both rooms, must be null or of type 0. For
            // rooms at column 0, row 1 and column 2, row 2, these are the cells of column 1 in
            // rows 1 and 2.
            for (int cx = left->gridX + left->getCellsWide(); cx < right->gridX && clear; ++cx) {
                for (int cy = topRow; cy <= topRow + rowDifference && clear; ++cy) {
                    if (cx < 0 || cy < 0 || cx >= level.roomsX || cy >= level.roomsY) {
                        LOG(L_DEBUG) << "Error! Somehow box inbetween two rooms is OOB.";
                        continue;
                    }
                    const Room* between = level.getRoom(cx, cy);
                    clear = between == nullptr || between->roomType == 0;
                }
            }
            if (!clear)
                continue;

            // The stepping stones, along the line between the facing ends of the two islands' ground.
            sf::Vector2i from;
            sf::Vector2i to;
            if (!topOfOuterColumn(level, rectOf(level, *left), true, from)) {
                LOG(L_DEBUG) << "Could not find a solid tile in A!";
                from = { 0, 0 };
            }
            if (!topOfOuterColumn(level, rectOf(level, *right), false, to)) {
                LOG(L_DEBUG) << "Could not find a solid tile in B!";
                to = { 0, 0 };
            }
            IslandBridge bridge;
            // Stored as row first, then column, the reverse of the x, y order used for tiles.
            bridge.from = { left->gridY, left->gridX };
            bridge.to = { right->gridY, right->gridX };
            std::vector<sf::Vector2i> cells = bresenhamLine(from.x + 1, from.y, to.x - 1, to.y, false);
            int ex = 0;
            int ey = 0;
            int previousWidth = 1;
            float chance = 0.1f;
            // The first and last cells of the line stay empty, which keeps a gap at both shores.
            // The test is written as c + 1 < size because size - 1 would wrap around for an empty
            // line.
            for (std::size_t c = 1; c + 1 < cells.size(); ++c) {
                sf::Vector2i& cell = cells[c];
                // The first stone is laid unconditionally, as there is no earlier one to measure
                // from; ex and ey are meaningful only from the second cell on.
                if (c >= 2) {
                    // The distance runs from the right end of the previous stone. If that stone
                    // ended at column 10 on the same row, columns 11 to 13 are skipped and 14 may
                    // carry the next one, leaving a gap of three tiles.
                    if (std::abs(ex - cell.x) + std::abs(ey - cell.y) < 4)
                        continue;
                    // A stone level with the last one is shifted so that the path does not run
                    // flat. Down has a chance of 0.33, up 0.67 * 0.5 and staying level the same,
                    // so about a third each. Rows grow downwards.
                    if (cell.y == ey) {
                        if (randomFloat() < 0.33f)
                            ++cell.y;
                        else if (randomFloat() < 0.5f)
                            --cell.y;
                    }
                }
                int width = 1;
                // A wide stone is always followed by one of width 1. Each narrow result from the
                // draw raises the chance of a wide one, 0.1, 0.25, 0.4 and so on, and a wide stone
                // sets it back to 0.2.
                if (previousWidth == 1) {
                    if (randomFloat() < chance) {
                        width = randomFloat() < 0.5f ? 3 : 2;
                        chance = 0.2f;
                    } else {
                        chance += 0.15f;
                    }
                }
                for (int x = cell.x; x < cell.x + width; ++x) {
                    paintRock(level, x, cell.y);
                    if (randomFloat() < 0.5f) {
                        for (int y : { cell.y, cell.y + 1 }) {
                            if (Tile* tile = level.getTile(x, y))
                                tile->foreground = ROCK_FOREGROUND;
                        }
                    }
                }
                bridge.blockWidths.push_back(width);
                // Remembers the right end rather than the left, so that the spacing test measures
                // the real gap after a wide stone.
                ex = cell.x + width - 1;
                ey = cell.y;
                previousWidth = width;
            }
            lastBridges.push_back(bridge);
            bridged.insert(a);
            bridged.insert(b);
            break;
        }
    }

    std::vector<Room*> unbridged;
    for (Room* room : rooms) {
        if (bridged.count(room) == 0)
            unbridged.push_back(room);
    }
    growIslandLedges(level, unbridged);
}

// Extends the ground of each island by 1 to 3 tiles on both sides, each at the height of the
// topmost solid tile in its outermost solid column. With two steps and a right end at column 23,
// columns 24 and 25 are painted.
void LevelGenerator::growIslandLedges(Level& level, const std::vector<Room*>& islands)
{
    for (const Room* room : islands) {
        // Spans the full width of the cells the room occupies but only one cell in height, so
        // ground further down in a taller room is not considered.
        const TileRect rect { room->gridX * level.roomWidth, room->gridY * level.roomHeight,
            room->getCellsWide() * level.roomWidth, level.roomHeight };
        sf::Vector2i left;
        sf::Vector2i right;
        if (!topOfOuterColumn(level, rect, false, left) || !topOfOuterColumn(level, rect, true, right)) {
            // Nothing to grow from: ledges in the sky would float free of any island.
            LOG(L_DEBUG) << "LevelGenerator::growIslandLedges: no ground in the island at " << room->gridX << ","
                         << room->gridY;
            continue;
        }
        const int steps = randomInt() % 3 + 1;
        for (int i = 0; i < steps; ++i) {
            --left.x;
            ++right.x;
            if (right.x < level.width)
                paintRock(level, right.x, right.y);
            // Column 0 is never painted, while on the right the last column of the level still is.
            if (left.x > 0)
                paintRock(level, left.x, left.y);
        }
    }
}

// Works on one island at a time: find the lowest ground of each column, draw a random depth
// profile, then paint it. Only foreground and farground are written, so the hanging rock does not
// become solid, and the solidity tests in the loops keep seeing the original ground. Origins are
// given as row, column.
void LevelGenerator::generateIslandBottoms(Level& level, const std::vector<IslandOrigin>& origins)
{
    const char* const origin = "LevelGenerator::generateIslandBottoms";
    // One instance serves all the islands, so a spare value left from one carries over to the
    // next.
    NormalDraws normal(*this);
    for (const auto& [row, column] : origins) {
        LOG(L_DEBUG) << origin << ": accessing level->rooms[" << column << "," << row << "]";
        const Room* room = level.getRoom(column, row);
        if (room == nullptr)
            continue;
        const TileRect rect { column * level.roomWidth, row * level.roomHeight, room->width, room->height };
        // Holds the level row of the lowest solid tile for each room column, or -1 for a column
        // without ground.
        std::vector<int> bottom(static_cast<std::size_t>(rect.w), -1);
        int first = -1;
        int last = -1;
        for (int c = 0; c < rect.w; ++c) {
            for (int y = rect.y + rect.h - 1; y >= rect.y; --y) {
                if (level.isTileSolid(rect.x + c, y)) {
                    bottom[static_cast<std::size_t>(c)] = y;
                    break;
                }
            }
            if (bottom[static_cast<std::size_t>(c)] >= 0) {
                first = first < 0 ? c : first;
                last = c;
            }
        }
        // Counts from the first to the last column with ground, including gaps in between; those
        // are skipped when painting.
        const int landWidth = first < 0 ? 0 : last - first + 1;
        LOG(L_DEBUG) << origin << ": LAND_W=" << landWidth;
        const int maxDepth = static_cast<int>(static_cast<float>(rect.h) * 0.7f);
        if (landWidth <= 0)
            continue;

        // How deep the rock hangs under each column: deepest in the middle, at least two tiles.
        std::vector<int> depth(static_cast<std::size_t>(landWidth), 0);
        const float mean = static_cast<float>(landWidth) * 0.5f;
        // The spread grows with the island but is held between about 3.1 (width 10 or less) and
        // 6.1 (width 24 or more). An island 14 wide gets a mean of 7 and a deviation of about 4.
        const float deviation = static_cast<float>(std::clamp(landWidth, 10, 24)) * 0.21428573f + 1.f;
        // Each draw drops one unit of rock on a column, so the columns pile up into a bell shape.
        // A room 12 tiles high has a maxDepth of 8, which makes 112 draws for a width of 14. Draws
        // beside the island or onto a full column are lost.
        for (int i = 0; i < landWidth * maxDepth; ++i) {
            // The cast truncates towards zero, so values between -1 and 0 also land in column 0.
            const int c = static_cast<int>(normal.next(mean, deviation));
            if (c >= 0 && c < landWidth)
                depth[static_cast<std::size_t>(c)] = std::min(depth[static_cast<std::size_t>(c)] + 1, maxDepth);
        }
        for (int& d : depth)
            d = std::max(d, 2);

        std::set<std::pair<int, int>> shaded;
        const auto foregroundRock = [&level](int x, int y) {
            if (Tile* tile = level.getTile(x, y))
                tile->foreground = ROCK_FOREGROUND;
        };
        for (int i = 0; i < landWidth; ++i) {
            const int c = first + i;
            const int x = rect.x + c;
            const int lowest = bottom[static_cast<std::size_t>(c)];
            if (lowest < 0) {
                LOG(L_DEBUG) << origin << ": skipping roomC=" << c;
                continue;
            }
            // Drawn in separate statements because the order of two calls within one expression is
            // not fixed in C++, and the same seed could then give different rock.
            const int a = randomInt();
            const int b = randomInt();
            const int d = depth[static_cast<std::size_t>(i)];
            // For a depth of 6 this is 0 to 3 rows, plus one more in four cases out of five. The
            // depth is at least 2 here, so the divisor is at least 2.
            const int foregroundRows = a % (d / 2 + 1) + (b % 5 != 0 ? 1 : 0);
            for (int k = 0; k < d; ++k) {
                // Row k = 0 is the lowest ground tile itself, so the rock overlaps the island by
                // one row instead of starting beneath it.
                const int r = lowest + k;
                if (k < foregroundRows) {
                    foregroundRock(x, r);
                    if (randomInt() % 3 == 0 && level.isTileSolid(x - 1, r))
                        foregroundRock(x - 1, r);
                    if (randomInt() % 3 == 0 && level.isTileSolid(x + 1, r))
                        foregroundRock(x + 1, r);
                    if (k == 0 && randomInt() % 3 == 0 && level.isTileSolid(x, r - 1)) {
                        foregroundRock(x, r - 1);
                        shaded.insert({ x, r });
                        continue;
                    }
                }
                shaded.insert({ x, r });
                // Where a neighbouring column has solid ground beside the rock, the shading
                // spreads one tile onto it, which hides the seam between the two.
                if (k > 0) {
                    if (x < level.width && level.isTileSolid(x + 1, r))
                        shaded.insert({ x + 1, r });
                    if (x > 0 && level.isTileSolid(x - 1, r))
                        shaded.insert({ x - 1, r });
                }
            }
        }

        // Shading: the whole underside, then darker inwards, away from its edges.
        const auto paint = [&](const std::set<std::pair<int, int>>& tiles, std::int16_t index) {
            for (const auto& [x, y] : tiles) {
                if (Tile* tile = level.getTile(x, y))
                    tile->farground = index;
            }
            LOG(L_DEBUG) << origin << ": filled " << tiles.size() << " tiles with fargroundIndex=" << index;
        };
        const auto inner = [](const std::set<std::pair<int, int>>& tiles) {
            std::set<std::pair<int, int>> kept;
            for (const auto& [x, y] : tiles) {
                bool edge = false;
                // The tile above is not tested, so the top row, which meets the island, does not
                // count as an edge. A block 5 wide and 3 high shrinks to 3 by 2 and then to a
                // single tile in its top row.
                for (const auto& [dx, dy] : { std::pair { -1, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1, 1 } })
                    edge = edge || tiles.count({ x + dx, y + dy }) == 0;
                if (!edge)
                    kept.insert({ x, y });
            }
            return kept;
        };
        // The three layers lie on top of each other, so the largest must be painted first; each
        // smaller set overwrites the shade within it.
        paint(shaded, ROCK_FARGROUND);
        shaded = inner(shaded);
        paint(shaded, ROCK_FARGROUND_DEEPER);
        shaded = inner(shaded);
        paint(shaded, ROCK_FARGROUND_DEEPEST);
    }
}

// Places one teleporter for each tour entry, leading to the next entry and from the last back to
// the first. It first collects the standing places and surface columns of each island, then uses
// them up while walking the tour. The entries of tour are indices into origins and are not
// range-checked here.
void LevelGenerator::linkIslandsWithTeleportals(
    Level& level, const std::vector<IslandOrigin>& origins, const std::vector<int>& tour)
{
    const char* const origin = "LevelGenerator::linkIslandsWithTeleportals";
    // Tiles a teleporter must not take: under the shop, the chests and the book pedestals.
    std::set<std::pair<int, int>> avoid;
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            if (!entity)
                continue;
            // The tile under the centre of the entity, for tiles of 16 pixels. Only this one tile
            // is entered, but a standing place is checked over six, so the teleporter keeps clear
            // of its neighbours too.
            const int column = static_cast<int>(std::floor((entity->x + entity->width / 2.f) / 16.f));
            const int row = static_cast<int>(std::floor((entity->y + entity->height / 2.f) / 16.f));
            bool avoided = entity->type == EntityType::SHOP || entity->type == EntityType::CHEST;
            if (entity->type == EntityType::DOODAD && level.roomWidth > 0 && level.roomHeight > 0) {
                // The doodads of a pedestal room are its book pedestal.
                const Room* room = level.getRoom(column / level.roomWidth, row / level.roomHeight);
                avoided = room != nullptr && room->isBookPedestalRoom;
            }
            if (avoided)
                avoid.insert({ row, column });
        }
    }
    const sf::Vector2i entrance = level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
    bool avoiding = true;
    // Captures avoiding by reference, so the search loop below changes the outcome by switching
    // that flag. The entrance tile and the 3 by 3 tiles around the exit stay barred in both
    // passes.
    const auto free = [&](int x, int y) {
        const Tile* tile = level.getTile(x, y);
        if (tile == nullptr || level.isTileSolid(x, y) || tile->platform)
            return false;
        if ((x == entrance.x && y == entrance.y) || (std::abs(x - level.exitX) <= 1 && std::abs(y - level.exitY) <= 1))
            return false;
        return tile->type != 3 && tile->type != Tile::EXIT && (!avoiding || avoid.count({ y, x }) == 0);
    };

    const std::size_t n = origins.size();
    std::vector<std::vector<std::pair<int, int>>> spots(n); // (row, column)
    std::vector<std::vector<int>> surfaces(n);
    std::vector<std::vector<int>> untouchedSurfaces(n);
    std::vector<TileRect> rects(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [row, column] = origins[i];
        const Room* room = level.getRoom(column, row);
        // An island without a room keeps its empty lists, so they still line up with origins by
        // index.
        if (room == nullptr)
            continue;
        const TileRect rect { column * level.roomWidth, row * level.roomHeight, room->width, room->height };
        rects[i] = rect;
        const bool shop = room->isShopRoom;
        // An island whose every standing place is taken by what the teleporter must not cover looks again
        // without that rule, rather than losing its teleporter's place on its ground.
        for (avoiding = true;; avoiding = false) {
            // Runs at most twice per island: the second pass happens only when the first found
            // nothing. The flag is set back to true at the start of the next island.
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                int roofAbove = -1; // the first solid row from the top of the column
                // Stops one row early because the ground in row y + 1 must still lie within the
                // island's rectangle.
                for (int y = rect.y; y < rect.y + rect.h - 1; ++y) {
                    if (shop && roofAbove >= 0 && roofAbove < y)
                        break; // inside the shop's hall: the teleporter stands on the roof
                    bool fits = true;
                    for (int dx = -1; dx <= 1 && fits; ++dx) {
                        for (int dy = -1; dy <= 0 && fits; ++dy)
                            fits = free(x + dx, y + dy);
                    }
                    // A place needs three columns and two rows of free tiles over three solid
                    // ones. The stored row is the lower free row, so the ground is one row further
                    // down.
                    if (fits && level.isTileSolid(x, y + 1) && level.isTileSolid(x - 1, y + 1)
                        && level.isTileSolid(x + 1, y + 1))
                        spots[i].emplace_back(y, x);
                    // Set after the test above, so places standing directly on the roof have
                    // already been accepted. With a roof in row 5, row 4 still counts and the scan
                    // of a shop column stops at row 6.
                    if (roofAbove < 0 && level.isTileSolid(x, y))
                        roofAbove = y;
                }
            }
            if (!spots[i].empty() || !avoiding)
                break;
        }
        shuffle(spots[i]);
        for (int c = 0; c < rect.w; ++c) {
            int top = -1;
            for (int y = rect.y; y < rect.y + rect.h; ++y) {
                if (level.isTileSolid(rect.x + c, y)) {
                    top = y;
                    break;
                }
            }
            // Over the shop's hall the top is its roof, with the hall and its floor below: nobody arriving there
            // gets down into the hall, so the roof takes no arrivals.
            if (shop && top >= 0) {
                // Looks for open space followed by solid ground below the top. A column solid from
                // row 3 down to the bottom keeps its top, while one that opens at row 4 and is
                // solid again at row 9 is ruled out.
                bool open = false;
                for (int y = top + 1; y < rect.y + rect.h; ++y) {
                    const bool solid = level.isTileSolid(rect.x + c, y);
                    if (open && solid) {
                        top = -1;
                        break;
                    }
                    open = open || !solid;
                }
            }
            // The arriving teleporter stands on the surface, its height of tiles above it; those tiles may lie
            // above the island's room, where a bridge between two other islands can pass over it. A column whose
            // landing is taken would put the arrival inside rock: it takes no arrivals.
            if (top > 0 && (level.isTileSolid(rect.x + c, top - 1) || level.isTileSolid(rect.x + c, top - 2)))
                top = -1;
            surfaces[i].push_back(top);
        }
        // Kept unchanged so that surfacePoint can reuse columns after the working copy has run
        // out.
        untouchedSurfaces[i] = surfaces[i];
    }

    // A point on an island's surface (pixels, the top of the ground tile). A used column and its neighbours are
    // not used again; when every column is used up the island's other surface columns serve again, and an island
    // without any surface below its top row gives its centre (both logged).
    const auto surfacePoint = [&](std::size_t island) {
        const TileRect& rect = rects[island];
        for (std::vector<int>* rows : { &surfaces[island], &untouchedSurfaces[island] }) {
            std::vector<int> columns;
            for (int c = 0; c < static_cast<int>(rows->size()); ++c) {
                if ((*rows)[static_cast<std::size_t>(c)] > 0)
                    columns.push_back(c);
            }
            if (columns.empty()) {
                LOG(L_WARNING) << origin << ": island " << island << " has no free surface column left";
                continue;
            }
            shuffle(columns);
            const int c = columns.front();
            const int m = (*rows)[static_cast<std::size_t>(c)];
            // Used columns are marked in the working copy only, even when the point came from the
            // untouched one. Column c = 3 in a room starting at tile 24, with its top in row 7,
            // gives the point (432, 112).
            for (int k : { c - 1, c, c + 1 }) {
                if (k >= 0 && k < static_cast<int>(surfaces[island].size()))
                    surfaces[island][static_cast<std::size_t>(k)] = -1;
            }
            return sf::Vector2f(static_cast<float>((rect.x + c) * 16), static_cast<float>(m * 16));
        }
        LOG(L_ERROR) << origin << ": island " << island << " has no ground; its teleporter end is its centre";
        return sf::Vector2f(
            static_cast<float>((rect.x + rect.w / 2) * 16), static_cast<float>((rect.y + rect.h / 2) * 16));
    };

    for (std::size_t k = 0; k < tour.size(); ++k) {
        const auto a = static_cast<std::size_t>(tour[k]);
        // The remainder closes the ring: the tour 2, 0, 1 gives the links 2 to 0, 0 to 1 and 1 to
        // 2. An empty tour never reaches this division.
        const auto b = static_cast<std::size_t>(tour[(k + 1) % tour.size()]);
        sf::Vector2f departure;
        if (!spots[a].empty()) {
            const auto [y, x] = spots[a].back();
            spots[a].pop_back();
            // The places directly left and right in the same row are dropped as well, so that a
            // further teleporter on this island does not stand right beside this one.
            for (int dx : { -1, 1 }) {
                const auto same = std::find(spots[a].begin(), spots[a].end(), std::pair { y, x + dx });
                if (same != spots[a].end())
                    spots[a].erase(same);
            }
            // The bottom edge of the standing place, which is the top of the ground tile, as
            // surfacePoint also returns. A place in row 6, column 10 gives (160, 112), and raising
            // it by 32 pixels puts the teleporter at (160, 80).
            departure = { static_cast<float>(x * 16), static_cast<float>((y + 1) * 16) };
        } else {
            departure = surfacePoint(a);
        }
        const sf::Vector2f arrival = surfacePoint(b);
        const sf::Vector2f position { departure.x, departure.y - 32.f };
        const sf::Vector2f destination { arrival.x, arrival.y - 32.f };
        if (auto portal = std::dynamic_pointer_cast<Teleportal>(
                makeKind(level, EntityType::TELEPORTAL, position.x, position.y)))
            portal->destination = destination;
        lastTeleporters.push_back({ static_cast<int>(a), static_cast<int>(b), position, destination });
        // Adding 40 undoes the 32 pixels of lift and goes 8 further, to the middle of the ground
        // tile: 80 + 40 = 120, which is row 7. The middle keeps rounding away from a tile border.
        const int groundRow = static_cast<int>(std::floor((position.y + 40.f) / 16.f));
        // The three points fall on the tile to the left, the teleporter's own and the one to the
        // right. At x = 160 they are 155, 168 and 176, so columns 9, 10 and 11, the same three
        // that a standing place requires to be solid.
        for (float px : { position.x - 5.f, position.x + TELEPORTER_WIDTH / 2.f, position.x + TELEPORTER_WIDTH }) {
            if (Tile* tile = level.getTile(static_cast<int>(std::floor(px / 16.f)), groundRow))
                tile->indestructible = true;
        }
    }
}
