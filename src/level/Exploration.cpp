/*
 * Tracks which tiles of a level are lit, explored or merely mapped, and what the minimap must
 * redraw. Level's methods forward to an Exploration object made on first use, which works directly
 * on the level's tiles, rooms and queues. Queued reveals are applied first, then the tiles around
 * the camera or the players are lit or faded. Visiting a tile resets its room's counter;
 * updateMapUnexploration raises those counters, turns tiles of long unvisited rooms back to mapped
 * only, and has monsters respawn in rooms it has wholly forgotten. Magic mapping is a separate
 * flood that advances one pass per step.
 */
#include "level/Exploration.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Unit.h"
#include "level/Room.h"

#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A float tile coordinate truncated or floored into int range; false for NaN and infinities.
bool toTile(float value, bool truncate, int& out)
{
    // Converting a NaN or an out-of-range float to int is undefined, hence this test and the clamp
    // below. Truncating and flooring differ only below zero: -0.5 gives 0 or -1.
    if (!std::isfinite(value))
        return false;
    const float limit = 1.0e9f;
    out = static_cast<int>(std::clamp(truncate ? std::trunc(value) : std::floor(value), -limit, limit));
    return true;
}

std::int64_t tileKey(int x, int y)
{
    // The cast of y to unsigned keeps a negative y from spreading sign bits over x. The tile (1,
    // 2) gives 4294967298, that is 2^32 + 2.
    return (static_cast<std::int64_t>(x) << 32) | static_cast<std::uint32_t>(y);
}

// The eight octants of a field of view as (a, b): each gives the sweeps (0, a, b, 0) and (a, 0, 0, b).
constexpr std::array<std::array<int, 2>, 8> FIELD_OF_VIEW_OCTANTS { { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 },
    { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } } };
// With b at 0 or 1 and both dx and dy never positive, these sweeps reach the origin's own row and
// rows of smaller y, never rows of larger y.
constexpr std::array<std::array<int, 2>, 5> VISIBLE_WALL_DIRECTIONS { { { -1, 1 }, { 1, 1 }, { 0, 1 }, { -1, 0 },
    { 1, 0 } } };

// One octant of a recursive shadowcast from the tile (originX, originY), rows row to lastRow, the octant given by the
// transform (xx, xy, yx, yy): visit(tile, x, y, blocking) sees every tile in sight; a blocking tile met in the open
// on a row where castsShadow(row) holds starts a shadow: onShadow(x, y), then the rows behind it are cast between
// the slopes it leaves open.
template <class LevelT, class Visit, class CastsShadow, class OnShadow>
void shadowcastOctant(LevelT& level, int originX, int originY, int row, int lastRow, float startSlope, float endSlope,
    int xx, int xy, int yx, int yy, const Visit& visit, const CastsShadow& castsShadow, const OnShadow& onShadow)
{
    // The open wedge is empty once its start slope falls below its end slope, which ends the
    // recursion behind a wall that fills it.
    if (startSlope < endSlope)
        return;
    float nextStartSlope = startSlope;
    bool blocked = false;
    // A row that ends while still blocked stops the loop: what lies beyond it was handed to the
    // recursive call made where the shadow began.
    for (int j = row; j <= lastRow && !blocked; ++j) {
        const int dy = -j;
        for (int dx = -j; dx <= 0; ++dx) {
            const int x = originX + dx * xx + dy * xy;
            const int y = originY + dx * yx + dy * yy;
            // Slopes fall as dx goes from -j to 0. In row 2 the tile at dx = -1 spans 1 down to
            // 0.2, and the one at dx = 0 spans 0.33 down to -0.2.
            const float leftSlope = (dx - 0.5f) / (dy + 0.5f);
            const float rightSlope = (dx + 0.5f) / (dy - 0.5f);
            auto* tile = level.getTile(x, y);
            // Tiles before the wedge and positions off the grid are skipped without changing the
            // shadow state, so the grid's edge does not act as a wall.
            if (tile == nullptr || rightSlope > startSlope)
                continue;
            // Every later tile of the row has a lower slope still, so the row is done.
            if (endSlope > leftSlope)
                break;
            // Sight is stopped by the tile's type, not by the solid flag that the minimap and the
            // forgetting use.
            const bool blocking = tile->type == Tile::SOLID;
            visit(*tile, x, y, blocking);
            if (blocked) {
                if (blocking) {
                    // Each further wall of the same run pushes the start of the next opening
                    // along.
                    nextStartSlope = rightSlope;
                } else {
                    blocked = false;
                    // The first open tile after a wall narrows the wedge for the rest of this row
                    // and for the rows after it. After a wall at dx = -1 in row 2, an open tile at
                    // dx = 0 makes the start slope 0.2.
                    startSlope = nextStartSlope;
                }
            } else if (blocking && castsShadow(j)) {
                blocked = true;
                onShadow(x, y);
                // Covers the part of the wedge before this wall, from the next row on, while the
                // current loop goes on with the part after it.
                shadowcastOctant(level, originX, originY, j + 1, lastRow, startSlope, leftSlope, xx, xy, yx, yy, visit,
                    castsShadow, onShadow);
                nextStartSlope = rightSlope;
            }
        }
    }
}

// The shadowcast of computeVisibleTiles: collects every wall tile (type 1) that starts a blocked stretch.
void scanVisibleWalls(const Level& level, int originX, int originY, float startSlope, float endSlope, int xx, int xy,
    int yx, int yy, std::set<std::pair<int, int>>& walls)
{
    const int rows = Level::Exploration::VISIBLE_WALL_ROWS;
    // Nothing is done per visited tile; walls are collected only where a shadow starts. The last
    // row casts none, so its walls are not collected, and of a run of adjoining walls only the
    // first one met is.
    shadowcastOctant(
        level, originX, originY, 1, rows, startSlope, endSlope, xx, xy, yx, yy, [](const Tile&, int, int, bool) {},
        [rows](int j) { return j < rows; }, [&walls](int x, int y) { walls.emplace(x, y); });
}

} // namespace

// ---- Level's operations ------------------------------------------------------------------------------------------

Level::Exploration& Level::exploration()
{
    // Made on first use, so any call that goes through here allocates the part;
    // isMagicMappingActive tests the pointer instead because it is const.
    if (!explorationPart)
        explorationPart = std::make_shared<Exploration>(*this);
    return *explorationPart;
}

void Level::updateExploration(const sf::View* view)
{
    exploration().updateExploration(view);
}

void Level::addMinimapTileUpdate(int x, int y)
{
    exploration().addMinimapTileUpdate(x, y);
}

sf::Color Level::getMinimapTileColor(int x, int y)
{
    return exploration().getMinimapTileColor(x, y);
}

void Level::rebuildMinimap()
{
    // Only a request flag is set, so repeated calls before the rebuild cost nothing extra.
    if (isServerSide || width <= 1 || height <= 1 || levelType == 9)
        return;
    minimapRebuildRequested = true;
}

void Level::updateMapUnexploration()
{
    exploration().updateMapUnexploration();
}

void Level::revealDisc(float worldX, float worldY, float radius, bool visit)
{
    exploration().revealDisc(worldX, worldY, radius, visit);
}

void Level::revealBlock(int x, int y)
{
    exploration().revealBlock(x, y);
}

void Level::castFieldOfViewOctant(int row, float startSlope, float endSlope, int xx, int xy, int yx, int yy)
{
    exploration().castFieldOfViewOctant(row, startSlope, endSlope, xx, xy, yx, yy);
}

void Level::revealRect(int x, int y)
{
    // The rectangle is only queued and takes effect in the next updateExploration. The given tile
    // is its corner of lowest x and y, unless revealRectangle has to shift it to fit the grid.
    RevealEvent event;
    event.kind = RevealEvent::RECT;
    event.x = x;
    event.y = y;
    event.w = 5;
    event.h = 4;
    revealEvents.push_back(event);
}

void Level::revealMap()
{
    exploration().revealMap();
}

void Level::unrevealMap()
{
    exploration().unrevealMap();
}

void Level::startMagicMapping(int x, int y)
{
    exploration().startMagicMapping(x, y);
}

void Level::stepMagicMapping()
{
    exploration().stepMagicMapping();
}

bool Level::isMagicMappingActive() const
{
    return explorationPart && explorationPart->magicMappingActive;
}

void Level::onTileVisited(int x, int y)
{
    exploration().onTileVisited(x, y);
}

std::vector<sf::Vector2i> Level::computeVisibleTiles(int tileX, int tileY) const
{
    // The sweeps overlap, and the set removes the duplicates. It also fixes the order of the
    // result: by x, then by y.
    std::set<std::pair<int, int>> walls;
    for (const auto& [a, b] : VISIBLE_WALL_DIRECTIONS) {
        scanVisibleWalls(*this, tileX, tileY, 1.f, 0.f, 0, a, b, 0, walls);
        scanVisibleWalls(*this, tileX, tileY, 1.f, 0.f, a, 0, 0, b, walls);
    }
    std::vector<sf::Vector2i> result;
    result.reserve(walls.size());
    for (const auto& [x, y] : walls)
        result.emplace_back(x, y);
    return result;
}

// ---- Exploration -------------------------------------------------------------------------------------------------

Level::Exploration::Exploration(Level& owner)
    : level(owner)
{
}

// Seen means explored and not mappedOnly, mapped means both flags set. The light is left to the
// caller in either case.
void Level::Exploration::markSeen(Tile& tile, int x, int y)
{
    tile.explored = true;
    tile.mappedOnly = false;
    addMinimapTileUpdate(x, y);
}

void Level::Exploration::markMapped(Tile& tile, int x, int y)
{
    tile.explored = true;
    tile.mappedOnly = true;
    addMinimapTileUpdate(x, y);
}

void Level::Exploration::updateExploration(const sf::View* view)
{
    // The queue is taken first: a reveal never appends, but whatever code it calls may. The level's queue and
    // this list trade storage, so both keep their capacity.
    revealsInProgress.clear();
    revealsInProgress.swap(level.revealEvents);
    for (const RevealEvent& event : revealsInProgress)
        processRevealEvent(event);
    revealsInProgress.clear();

    const int width = level.width;
    const int height = level.height;
    std::vector<std::array<int, 4>>& regions = viewRegions;
    regions.clear();
    // Turns a rectangle in pixels into tile bounds, both ends included, widened by one tile and
    // clipped to the grid. From x = 32 to 351 gives tiles 2 to 21, widened to 1 to 22. A rectangle
    // with a non-finite edge or wholly off the grid adds no region.
    auto addRegion = [&](float left, float top, float right, float bottom) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (!toTile(left / 16.f, false, x0) || !toTile(top / 16.f, false, y0) || !toTile(right / 16.f, false, x1)
            || !toTile(bottom / 16.f, false, y1))
            return;
        x0 = std::max(x0 - 1, 0);
        y0 = std::max(y0 - 1, 0);
        x1 = std::min(x1 + 1, width - 1);
        y1 = std::min(y1 + 1, height - 1);
        if (x0 <= x1 && y0 <= y1)
            regions.push_back({ x0, y0, x1, y1 });
    };
    // A given view decides alone; the players' positions are then ignored.
    if (view != nullptr) {
        const sf::Vector2f centre = view->getCenter();
        const sf::Vector2f size = view->getSize();
        addRegion(centre.x - size.x / 2.f, centre.y - size.y / 2.f, centre.x + size.x / 2.f, centre.y + size.y / 2.f);
    } else if (level.players.count && level.players.at) {
        // No camera (a server): a screen around each present player, so the pass stays as cheap as a client's
        // and rooms away from the party are left alone (and can be forgotten).
        const std::size_t slots = level.players.count();
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const std::shared_ptr<Unit> player = level.players.at(slot);
            if (!isPlayerPresent(player))
                continue;
            const float cx = player->x + player->width / 2.f;
            const float cy = player->y + player->height / 2.f;
            addRegion(
                cx - SCREEN_WIDTH / 2.f, cy - SCREEN_HEIGHT / 2.f, cx + SCREEN_WIDTH / 2.f, cy + SCREEN_HEIGHT / 2.f);
        }
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        // Regions of players who stand close together overlap. Each pass is told of the earlier
        // ones so that a shared tile fades by 2 in one update, not by 4.
        const std::span<const std::array<int, 4>> earlier(regions.data(), i);
        passViewRegion(regions[i][0], regions[i][1], regions[i][2], regions[i][3], earlier);
    }
}

// Brings each tile of the region up to its minLight or fades it by 2. Since the reveals ran
// before, a tile just lit to 255 can already be down to 253 when this returns.
void Level::Exploration::passViewRegion(int x0, int y0, int x1, int y1, std::span<const std::array<int, 4>> skip)
{
    auto skipped = [&skip](int x, int y) {
        return std::any_of(skip.begin(), skip.end(),
            [x, y](const std::array<int, 4>& r) { return x >= r[0] && y >= r[1] && x <= r[2] && y <= r[3]; });
    };
    // The fog entry (x, y) holds fog corner (x - 1, y - 1): clearing one column and row past the region marks
    // every corner around the region's tiles for recomputing.
    for (int x = x0; x <= x1 + 1; ++x) {
        for (int y = y0; y <= y1 + 1; ++y) {
            // The index goes up to x1 + 1 and y1 + 1, so fogComputed must have one column and one
            // row more than the tile grid. The fog is cleared even in skipped tiles, which does no
            // harm when repeated.
            level.fogComputed[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = 0;
            if (x > x1 || y > y1 || skipped(x, y))
                continue;
            Tile& tile = level.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            // A tile resting at minLight 10 goes to 8 in one pass and back to 10 in the next. Each
            // such rise counts as a visit, so a tile with a positive minLight keeps its room from
            // being forgotten while it stays in view.
            if (tile.light < tile.minLight) {
                tile.light = tile.minLight;
                if (!tile.explored) {
                    tile.explored = true;
                    addMinimapTileUpdate(x, y);
                }
                onTileVisited(x, y);
            } else if (tile.light > 0) {
                tile.light = static_cast<std::int16_t>(std::max(tile.light - 2, 0));
            }
        }
    }
}

// Applies one queued reveal at once. Events carry either pixels (px, py) or tiles (x, y),
// depending on their kind, and an unknown kind is logged and dropped.
void Level::Exploration::processRevealEvent(const RevealEvent& event)
{
    switch (event.kind) {
    case RevealEvent::DISC:
        revealDisc(event.px, event.py, event.radius, event.visit);
        break;
    case RevealEvent::TILE:
        // A tile off the grid is ignored here, before onTileVisited would log an error for it.
        if (Tile* tile = level.getTile(event.x, event.y)) {
            tile->light = 255;
            if (!tile->explored) {
                tile->explored = true;
                addMinimapTileUpdate(event.x, event.y);
            }
            onTileVisited(event.x, event.y);
        }
        break;
    case RevealEvent::BLOCK:
        revealBlock(event.x, event.y);
        break;
    case RevealEvent::RECT:
        revealRectangle(event.x, event.y, event.w, event.h);
        break;
    case RevealEvent::ROOM:
        revealRoomAt(event.x, event.y);
        break;
    case RevealEvent::FIELD_OF_VIEW:
        castFieldOfView(event.px, event.py, event.radius);
        break;
    default:
        LOG(L_WARNING) << "Level::updateExploration"
                       << ": unknown reveal event kind " << event.kind;
        break;
    }
}

void Level::Exploration::revealRectangle(int x, int y, int w, int h)
{
    // Clipped to the grid's size, then shifted inside it.
    w = std::min(w, level.width);
    h = std::min(h, level.height);
    if (w <= 0 || h <= 0)
        return;
    // Shifting keeps the full size at the border: on a grid 100 wide, a width of 5 at x = 98
    // starts at 95. The clipping above keeps the upper bound of the clamp from going negative, and
    // both together let the loop use getTile without a null test.
    x = std::clamp(x, 0, level.width - w);
    y = std::clamp(y, 0, level.height - h);
    for (int tx = x; tx < x + w; ++tx) {
        for (int ty = y; ty < y + h; ++ty) {
            Tile& tile = *level.getTile(tx, ty);
            tile.light = 255;
            markSeen(tile, tx, ty);
            onTileVisited(tx, ty);
        }
    }
}

void Level::Exploration::revealRoomAt(int x, int y)
{
    // Any tile of the room will do: the bounds come from the room's own grid position and its size
    // in cells, so a room of several cells is lit as a whole.
    Room* room = roomOfTile(x, y);
    if (room == nullptr)
        return;
    const int x0 = room->gridX * level.roomWidth;
    const int y0 = room->gridY * level.roomHeight;
    const int x1 = std::min(x0 + room->getCellsWide() * level.roomWidth, level.width);
    const int y1 = std::min(y0 + room->getCellsHigh() * level.roomHeight, level.height);
    for (int tx = std::max(x0, 0); tx < x1; ++tx) {
        for (int ty = std::max(y0, 0); ty < y1; ++ty) {
            Tile& tile = *level.getTile(tx, ty);
            tile.light = 255;
            tile.explored = true;
            addMinimapTileUpdate(tx, ty);
            onTileVisited(tx, ty);
        }
    }
}

void Level::Exploration::castFieldOfView(float px, float py, float radius)
{
    const float ox = px / 16.f;
    const float oy = py / 16.f;
    // The origin tile is where the cast starts, while the fractional origin below is kept for
    // measuring distance. A NaN radius is refused along with positions that are not finite.
    if (!toTile(ox, true, fovOriginTileX) || !toTile(oy, true, fovOriginTileY) || std::isnan(radius))
        return;
    // castFieldOfViewOctant reads the origin and radius from these members, so they must be set
    // before the sweeps. A direct call to it works with the values of the latest cast.
    fovOriginX = ox;
    fovOriginY = oy;
    fovRadius = radius;
    // Rows start at 1, so the diagonal pairs never touch the origin tile. The pairs with a zero
    // do, at dx = 0, and they also repeat the straight lines; repeats do no harm because light is
    // only ever raised.
    for (const auto& [a, b] : FIELD_OF_VIEW_OCTANTS) {
        castFieldOfViewOctant(1, 1.f, 0.f, 0, a, b, 0);
        castFieldOfViewOctant(1, 1.f, 0.f, a, 0, 0, b);
    }
}

void Level::Exploration::castFieldOfViewOctant(
    int row, float startSlope, float endSlope, int xx, int xy, int yx, int yy)
{
    // Written as a negated comparison so that a NaN radius is refused too.
    if (startSlope < endSlope || !(fovRadius > 0.f))
        return;
    const float radiusSquared = fovRadius * fovRadius;
    // No row past the radius, none that cannot reach the grid, and never so many that the recursion runs deep.
    const std::int64_t reach = std::max({ std::int64_t(fovOriginTileX), std::int64_t(level.width) - fovOriginTileX,
                                   std::int64_t(fovOriginTileY), std::int64_t(level.height) - fovOriginTileY })
        + 1;
    // With the origin at (10, 10) on a grid of 100 by 50, reach is 91; a radius of 8.5 then gives
    // 8 rows, unless MAX_FIELD_OF_VIEW_ROWS is lower. The comparison is done in double so that a
    // huge radius is cut down before the cast to int.
    const int rows = static_cast<int>(std::min<double>(
        { std::floor(static_cast<double>(fovRadius)), double(reach), double(MAX_FIELD_OF_VIEW_ROWS) }));
    shadowcastOctant(
        level, fovOriginTileX, fovOriginTileY, row, rows, startSlope, endSlope, xx, xy, yx, yy,
        [this, radiusSquared](Tile& tile, int x, int y, bool blocking) {
            const float ddx = static_cast<float>(x) - fovOriginX;
            const float ddy = static_cast<float>(y) - fovOriginY;
            const float distanceSquared = ddx * ddx + ddy * ddy;
            // Leaves only this tile dark. The sweep goes on, and a wall outside the circle still
            // casts its shadow.
            if (distanceSquared > radiusSquared)
                return;
            // Light falls with the squared distance: at 4 tiles with radius 8 it is 0.75 * 255,
            // floored to 191. A blocking tile keeps a 64th of that, here 2 and at most 3.
            int lit = static_cast<int>(std::floor((1.f - distanceSquared / radiusSquared) * 255.f));
            if (blocking)
                lit >>= 6;
            tile.light = static_cast<std::int16_t>(std::max<int>(tile.light, lit));
            // A tile that was only mapped becomes seen now. One already seen is not marked again,
            // which keeps it out of the minimap queue.
            if (!tile.explored || tile.mappedOnly)
                markSeen(tile, x, y);
            onTileVisited(x, y);
        },
        [this](int j) { return static_cast<float>(j) < fovRadius; }, [](int, int) {});
}

// Lights a disc regardless of walls. With visit the tiles count as seen and their rooms as
// visited; without it, unexplored tiles become mapped only, seen ones keep their state and no room
// counter is reset.
void Level::Exploration::revealDisc(float worldX, float worldY, float radius, bool visit)
{
    int px = 0;
    int py = 0;
    if (!(radius > 0.f) || !toTile(worldX, false, px) || !toTile(worldY, false, py))
        return;
    // The shift divides by 16 and rounds down for negative pixels too, so -1 falls in tile -1.
    const int cx = px >> 4;
    const int cy = py >> 4;
    // The cap keeps cx + reach and cy + reach within int range even for an infinite radius.
    const int reach = static_cast<int>(std::min(std::ceil(radius), 1.0e6f));
    const int x0 = std::max(cx - reach, 0);
    const int y0 = std::max(cy - reach, 0);
    const int x1 = std::min(cx + reach, level.width - 1);
    const int y1 = std::min(cy + reach, level.height - 1);
    const float radiusSquared = radius * radius;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            // Measured from the tile's centre to the low corner of the centre tile, so the squared
            // distance is never below 0.5. With radius 2 the centre tile gets 0.875 * 255, floored
            // to 223; a radius of 0.7 reveals nothing.
            const float dx = static_cast<float>(cx - x) - 0.5f;
            const float dy = static_cast<float>(cy - y) - 0.5f;
            const float distanceSquared = dx * dx + dy * dy;
            if (distanceSquared > radiusSquared)
                continue;
            Tile& tile = *level.getTile(x, y);
            if (visit) {
                if (!tile.explored || tile.mappedOnly)
                    markSeen(tile, x, y);
                onTileVisited(x, y);
            } else if (!tile.explored) {
                markMapped(tile, x, y);
            }
            const int lit = static_cast<int>(std::floor((1.f - distanceSquared / radiusSquared) * 255.f));
            tile.light = static_cast<std::int16_t>(std::max<int>(tile.light, lit));
        }
    }
}

void Level::Exploration::revealBlock(int x, int y)
{
    static constexpr std::array<std::array<int, 2>, 9> OFFSETS { { { 0, 0 }, { 1, 0 }, { -1, 0 }, { 0, -1 }, { 0, 1 },
        { -1, -1 }, { 1, 1 }, { -1, 1 }, { 1, -1 } } };
    // Covers the tile and its eight neighbours whatever stands between them. Light is raised to at
    // least 55, so brighter tiles keep theirs.
    for (const auto& [dx, dy] : OFFSETS) {
        Tile* tile = level.getTile(x + dx, y + dy);
        if (tile == nullptr)
            continue;
        if (!tile->explored) {
            tile->explored = true;
            addMinimapTileUpdate(x + dx, y + dy);
        }
        onTileVisited(x + dx, y + dy);
        tile->light = std::max<std::int16_t>(tile->light, 55);
    }
}

void Level::Exploration::revealMap()
{
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            Tile& tile = *level.getTile(x, y);
            tile.explored = true;
            tile.light = 255;
            onTileVisited(x, y);
        }
    }
    // One request for a full rebuild stands in for a queue entry per tile.
    level.rebuildMinimap();
}

void Level::Exploration::unrevealMap()
{
    // Only explored is cleared; the light and mappedOnly of each tile stay as they were.
    for (auto& column : level.tiles) {
        for (Tile& tile : column)
            tile.explored = false;
    }
    level.rebuildMinimap();
}

void Level::Exploration::startMagicMapping(int x, int y)
{
    // A new scroll starts afresh from its reader's tile.
    magicMappingQueue.clear();
    magicMappingVisited.clear();
    // Only the reader's tile is queued; nothing is revealed until the first stepMagicMapping.
    magicMappingQueue.emplace_back(x, y);
    magicMappingActive = true;
}

void Level::Exploration::stepMagicMapping()
{
    // Only the entries queued before this pass; those it appends wait for the next step.
    const std::size_t entries = magicMappingQueue.size();
    for (std::size_t i = 0; i < entries; ++i) {
        const sf::Vector2i at = magicMappingQueue.front();
        magicMappingQueue.pop_front();
        Tile* tile = level.getTile(at.x, at.y);
        // A tile can be queued by several neighbours, so entries after its reveal are dropped
        // here, as are neighbours off the grid. That is what lets the flood end.
        if (tile == nullptr || magicMappingVisited.count(tileKey(at.x, at.y)) != 0)
            continue;
        if (tile->revealDelay < 1) {
            // A tile explored earlier keeps its state, so a seen tile is not turned back into a
            // mapped one.
            if (!tile->explored) {
                tile->explored = true;
                tile->mappedOnly = true;
            }
            tile->light = 255;
            onTileVisited(at.x, at.y);
            ParticleSystem* pool = level.getParticleSystem();
            if (level.particlesEnabled && pool != nullptr && pool->getFreeCount() > 0) {
                // Drawn into variables first, since the order in which function arguments are
                // evaluated is not fixed and x and y could otherwise swap their draws.
                const float r1 = randomCanonical();
                const float r2 = randomCanonical();
                level.addParticle(
                    16.f * (static_cast<float>(at.x) + r1), 16.f * (static_cast<float>(at.y) + r2), 16, 0, true);
            }
            addMinimapTileUpdate(at.x, at.y);
            magicMappingVisited.insert(tileKey(at.x, at.y));
            // Neighbours are queued whether or not this tile is solid, so the flood passes through
            // rock and in the end covers the whole grid, one ring per step where no tile has a
            // delay.
            magicMappingQueue.emplace_back(at.x - 1, at.y);
            magicMappingQueue.emplace_back(at.x, at.y - 1);
            magicMappingQueue.emplace_back(at.x + 1, at.y);
            magicMappingQueue.emplace_back(at.x, at.y + 1);
        } else {
            // An open tile with delay 12 goes to 7, 2 and -3 and is revealed on its fourth turn.
            // Solid tiles lose at most 1 a turn, so rock shows up later. A tile queued by several
            // neighbours is counted down once per entry.
            if (!tile->solid)
                tile->revealDelay -= 5;
            else if (randomInt() % 3 != 0)
                tile->revealDelay -= 1;
            magicMappingQueue.push_back(at);
        }
    }
    // The active flag drops only when no entry is left, waiting ones included. The set of visited
    // tiles is then no longer needed, and the whole minimap is redrawn.
    if (magicMappingQueue.empty()) {
        magicMappingActive = false;
        magicMappingVisited.clear();
        level.rebuildMinimap();
    }
}

void Level::Exploration::onTileVisited(int x, int y)
{
    if (level.getTile(x, y) == nullptr) {
        LOG(L_ERROR) << "Level::onTileVisited"
                     << ": tileX,tileY out of bounds! tileX,Y=" << x << "," << y << " w,h=" << level.width << ","
                     << level.height;
        return;
    }
    const int cellX = x / level.roomWidth;
    const int cellY = y / level.roomHeight;
    // Tiles beyond the last whole room cell belong to the grid but to no cell. With rooms 10 wide
    // and roomsX at 3, tile x = 30 gives cell 3 and is refused.
    if (cellX >= level.roomsX || cellY >= level.roomsY) {
        LOG(L_ERROR) << "Level::onTileVisited"
                     << ": out of room bounds! tileX,Y=" << x << "," << y << " roomX,Y=" << cellX << "," << cellY
                     << " singleRoomW,H=" << level.roomWidth << "," << level.roomHeight;
        return;
    }
    // This also removes the ROOM_QUEUED mark, so the room can be queued again later;
    // queueRoomToForget then replaces whatever entries it still has.
    if (Room* room = level.roomGrid[static_cast<std::size_t>(cellX)][static_cast<std::size_t>(cellY)])
        room->stepsSinceVisited = 0;
}

Room* Level::Exploration::roomOfTile(int x, int y) const
{
    // The test must come before the division, which rounds towards zero and would put tile -1 into
    // cell 0.
    if (level.getTile(x, y) == nullptr)
        return nullptr;
    return level.getRoom(x / level.roomWidth, y / level.roomHeight);
}

// ---- Minimap -----------------------------------------------------------------------------------------------------

void Level::Exploration::addMinimapTileUpdate(int x, int y)
{
    // A server-side level has no minimap; tiles outside the grid have no pixel.
    if (level.isServerSide || level.getTile(x, y) == nullptr)
        return;
    auto& queue = level.minimapTilesToUpdate;
    // An oversized queue is only reported; the tile is still added.
    if (queue.size() > static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height)) {
        LOG(L_ERROR) << "Level::addMinimapTileUpdate"
                     << ": minimapTilesToUpdate.size()==" << queue.size() << "! this probably should never happen!";
    }
    queue.emplace_back(x, y);
    // A frontier neighbour may lose its frontier colour now.
    for (const auto& [nx, ny] : { std::pair { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } }) {
        // A neighbour's frontier colour depended on this tile being unexplored. Taking it out of
        // the set and queueing it has its colour worked out again, and getMinimapTileColor puts it
        // back if another side is still open.
        if (minimapFrontier.erase({ nx, ny }) != 0)
            queue.emplace_back(nx, ny);
    }
}

// Not a pure query: it records frontier tiles in minimapFrontier, on which addMinimapTileUpdate
// relies to recolour them.
sf::Color Level::Exploration::getMinimapTileColor(int x, int y)
{
    const Tile* tile = level.getTile(x, y);
    if (tile == nullptr || !tile->explored)
        return sf::Color(0, 0, 0, 0);
    if (!tile->solid) {
        if (tile->mappedOnly)
            return sf::Color(103, 151, 189, 255);
        auto explored = [this](int nx, int ny) {
            const Tile* neighbour = level.getTile(nx, ny);
            // Beyond the grid counts as explored, so open tiles along the border are not shown as
            // a frontier for ever.
            return neighbour == nullptr || neighbour->explored;
        };
        if (explored(x - 1, y) && explored(x + 1, y) && explored(x, y - 1) && explored(x, y + 1))
            return sf::Color(117, 113, 97, 255);
        // With (6, 5) unexplored, (5, 5) is recorded here; once (6, 5) is reported as explored,
        // (5, 5) is queued for a new colour.
        minimapFrontier.emplace(x, y);
        return sf::Color(155, 95, 201, 255);
    }
    auto solid = [this, x, y](int dx, int dy) { return level.isTileSolid(x + dx, y + dy); };
    // Rock buried on every side is left out, and so is the top row of a forest level over rock.
    if (solid(-1, 0) && solid(1, 0) && solid(0, 1) && solid(-1, 1) && solid(1, 1)) {
        // Reached with rock on both sides and in the whole row below, so only the three tiles
        // above are left to test.
        if (solid(0, -1) && solid(-1, -1) && solid(1, -1))
            return sf::Color(0, 0, 0, 0);
        if (level.levelType == 1 && y == 0)
            return sf::Color(0, 0, 0, 0);
    }
    // Solid tiles that border on open space are drawn in opaque black, which outlines the rooms.
    return sf::Color(0, 0, 0, 255);
}

// ---- Forgetting (hard mode) --------------------------------------------------------------------------------------

void Level::Exploration::queueRoomToForget(Room& room)
{
    const int x0 = room.gridX * level.roomWidth;
    const int y0 = room.gridY * level.roomHeight;
    const int x1 = std::min(x0 + room.getCellsWide() * level.roomWidth, level.width);
    const int y1 = std::min(y0 + room.getCellsHigh() * level.roomHeight, level.height);
    auto inside
        = [&](const ForgettableTile& entry) { return entry.x >= x0 && entry.x < x1 && entry.y >= y0 && entry.y < y1; };
    // Entries left from an earlier queueing go first. Otherwise a tile could be listed twice and
    // the room's count would no longer match its entries.
    forgettableTiles.erase(
        std::remove_if(forgettableTiles.begin(), forgettableTiles.end(), inside), forgettableTiles.end());
    room.roomUnxploredTiles = 0;
    for (int x = std::max(x0, 0); x < x1; ++x) {
        for (int y = std::max(y0, 0); y < y1; ++y) {
            const Tile& tile = *level.getTile(x, y);
            // Only open tiles that were really seen can be forgotten. A room without one adds no
            // entries, so it never reaches the respawn step.
            if (!tile.explored || tile.mappedOnly || tile.solid)
                continue;
            forgettableTiles.push_back({ x, y, -1 });
            // Must equal the number of the room's entries in forgettableTiles, because the room
            // counts as forgotten when this reaches zero.
            ++room.roomUnxploredTiles;
        }
    }
    // Keeps updateMapUnexploration from queueing the room again on every step; a visit resets it.
    room.stepsSinceVisited = ROOM_QUEUED;
    forgetOrderStale = true;
}

void Level::Exploration::sortForgettableTiles()
{
    std::vector<sf::Vector2i> party;
    const bool hasPlayerList = level.players.count && level.players.at;
    if (hasPlayerList) {
        const std::size_t slots = level.players.count();
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const std::shared_ptr<Unit> player = level.players.at(slot);
            if (!isPlayerPresent(player))
                continue;
            int tx = 0;
            int ty = 0;
            if (toTile((player->x + player->width / 2.f) / 16.f, false, tx)
                && toTile((player->y + player->height / 2.f) / 16.f, false, ty))
                party.emplace_back(tx, ty);
        }
    }
    for (ForgettableTile& entry : forgettableTiles) {
        if (!hasPlayerList) {
            entry.distance = -1;
            continue;
        }
        std::int64_t sum = 0;
        // Distances are summed over the party without diagonals: with players at (0, 0) and (10,
        // 0), tile (4, 3) gets 7 + 9 = 16. The 64-bit sum is capped before it is stored in 32
        // bits.
        for (const sf::Vector2i& at : party)
            sum += std::abs(std::int64_t(at.x) - entry.x) + std::abs(std::int64_t(at.y) - entry.y);
        entry.distance
            = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    }
    // The farthest tiles end up last, and entries are taken from the back, so forgetting starts
    // far from the party. The order is not renewed when players move, only after another room is
    // queued.
    std::stable_sort(forgettableTiles.begin(), forgettableTiles.end(),
        [](const ForgettableTile& a, const ForgettableTile& b) { return a.distance < b.distance; });
    forgetOrderStale = false;
}

void Level::Exploration::updateMapUnexploration()
{
    for (int gx = 0; gx < level.roomsX; ++gx) {
        for (int gy = 0; gy < level.roomsY; ++gy) {
            Room* room = level.roomGrid[static_cast<std::size_t>(gx)][static_cast<std::size_t>(gy)];
            if (room == nullptr)
                continue;
            // A room of several cells counts once per cell, and is queued once.
            if (room->stepsSinceVisited < FORGET_AFTER_STEPS)
                ++room->stepsSinceVisited;
            if (room->stepsSinceVisited >= FORGET_AFTER_STEPS && room->stepsSinceVisited != ROOM_QUEUED)
                queueRoomToForget(*room);
        }
    }

    unexploreAccumulator += 0.5f;
    // Each call adds 0.5 and only whole units are spent, so one tile is forgotten every second
    // call; the fraction is carried over.
    const int count = static_cast<int>(unexploreAccumulator);
    if (count <= 0)
        return;
    unexploreAccumulator -= static_cast<float>(count);
    // Put in order once rooms were queued, even when they were queued on a step that forgot nothing.
    if (forgetOrderStale)
        sortForgettableTiles();

    std::vector<Room*> touched;
    for (int i = 0; i < count && !forgettableTiles.empty(); ++i) {
        const ForgettableTile entry = forgettableTiles.back();
        forgettableTiles.pop_back();
        Tile* tile = level.getTile(entry.x, entry.y);
        if (tile == nullptr)
            continue;
        // explored stays set, so the tile remains on the minimap but takes the colour of a merely
        // mapped one.
        tile->mappedOnly = true;
        addMinimapTileUpdate(entry.x, entry.y);
        Room* room = roomOfTile(entry.x, entry.y);
        if (room == nullptr)
            continue;
        if (room->roomUnxploredTiles <= 0) {
            LOG(L_ERROR) << "Level::updateMapUnexploration"
                         << ": roomUnxploredTiles desync!";
            continue;
        }
        --room->roomUnxploredTiles;
        // A room may be listed more than once; the duplicates are removed below by its grid
        // position.
        touched.push_back(room);
    }

    std::vector<sf::Vector2i> forgotten;
    for (Room* room : touched) {
        // Only rooms whose last queued tile has just been forgotten go on. Shops and rooms without
        // any type bit are left out of the respawn.
        if (room->roomUnxploredTiles != 0 || room->isShopRoom || !room->hasAnyTypeBit())
            continue;
        const sf::Vector2i origin(room->gridX, room->gridY);
        if (std::find(forgotten.begin(), forgotten.end(), origin) == forgotten.end())
            forgotten.push_back(origin);
    }
    if (forgotten.empty())
        return;
    const int roomsX = level.roomsX;
    // Orders the rooms row by row: with roomsX at 4, (3, 1) counts as 7 and comes before (1, 2),
    // which counts as 9. The respawn thus gets the same order however the tiles were forgotten.
    std::sort(forgotten.begin(), forgotten.end(), [roomsX](const sf::Vector2i& a, const sf::Vector2i& b) {
        return std::int64_t(a.y) * roomsX + a.x < std::int64_t(b.y) * roomsX + b.x;
    });
    // The callback, when set, takes the place of respawnMonsters; the two never both run.
    if (level.respawnForgottenRooms)
        level.respawnForgottenRooms(forgotten);
    else
        level.respawnMonsters(forgotten);
}
