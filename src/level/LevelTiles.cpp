/*
 * Keeps a level's tile grid and the data derived from it in step. Room tiles are copied in and
 * given light; tile types then yield collision flags, and tile values yield display indices and
 * vertex arrays, split into chunks per layer. Edits and explosions change the type first and
 * refresh the surrounding area afterwards, and on the server they are also queued as pending
 * changes. The tile grid is indexed by column, then row, while the water grid is a flat array
 * stored row by row, with two cells along each tile side.
 */
#include "level/Level.h"

#include "base/Log.h"
#include "level/Room.h"
#include "level/TileDisplay.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cstdint>

namespace {

// Widens an inclusive tile rectangle by one tile on every side and clamps it to a w x h grid; false when
// nothing of it is left. Works in 64 bits so that extreme coordinates cannot overflow.
bool widenAndClamp(int& x0, int& y0, int& x1, int& y1, int w, int h)
{
    const std::int64_t left = std::max<std::int64_t>(std::int64_t(x0) - 1, 0);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t(y0) - 1, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x1) + 1, w - 1);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y1) + 1, h - 1);
    // A rectangle wholly outside the grid, or an empty grid, ends up reversed here. The arguments
    // are then left as they were. In a grid 6 wide, columns 5 to 5 become 4 to 5.
    if (left > right || top > bottom)
        return false;
    x0 = static_cast<int>(left);
    y0 = static_cast<int>(top);
    x1 = static_cast<int>(right);
    y1 = static_cast<int>(bottom);
    return true;
}

// Cells per row of the layer sheets: the midground sheet's width in 16-pixel cells. Read from the loaded image
// (never the texture, so that a server thread or a headless run needs no graphics context).
int tileSheetColumns()
{
    static const std::string sheet = "tiles-midground.png"; // made once: every tile edit looks it up
    if (const auto* record = ResourceManager::findImage(sheet)) {
        const int columns = static_cast<int>(record->image.getSize().x / 16);
        // A sheet narrower than one cell would give 0, and appendQuad divides by this number.
        if (columns > 0)
            return columns;
    }
    return Level::DEFAULT_TILE_SHEET_COLUMNS;
}

void appendQuad(sf::VertexArray& vertices, int x, int y, int value, int sheetColumns)
{
    const float left = 16.f * x;
    const float top = 16.f * y;
    // The padded rendition of the sheet: 18-pixel pitch with a one-pixel border around every cell.
    const float u = 18.f * static_cast<float>(value % sheetColumns) + 1.f;
    // With 10 columns, value 11 is column 1 of row 1, so u and v are both 19. The value must not
    // be negative. The four corners follow the outline of the square, as sf::Quads needs; another
    // order would draw a twisted shape.
    const float v = 18.f * static_cast<float>(value / sheetColumns) + 1.f;
    vertices.append(sf::Vertex(sf::Vector2f(left, top), sf::Vector2f(u, v)));
    vertices.append(sf::Vertex(sf::Vector2f(left + 16.f, top), sf::Vector2f(u + 16.f, v)));
    vertices.append(sf::Vertex(sf::Vector2f(left + 16.f, top + 16.f), sf::Vector2f(u + 16.f, v + 16.f)));
    vertices.append(sf::Vertex(sf::Vector2f(left, top + 16.f), sf::Vector2f(u, v + 16.f)));
}

bool isBreakable(const Tile& tile)
{
    return (tile.type == Tile::SOLID || tile.type == Tile::PLATFORM) && !tile.indestructible;
}

} // namespace

// ---- Copying rooms -----------------------------------------------------------------------------------------------

void Level::copyRoomTiles(int gridX, int gridY)
{
    Room* room = getRoom(gridX, gridY);
    if (room == nullptr) {
        LOG(L_ERROR) << "Level::copyRoomTiles"
                     << ": no room in grid cell (" << gridX << "," << gridY << ")";
        return;
    }
    if (isCustomWorld) {
        setSkyType(room->worldSkyType);
        gravity = room->worldGravity;
    }
    // A room two cells wide or high is laid from its own top-left cell, whichever of its cells is named.
    int originX = gridX;
    int originY = gridY;
    // The room is not null here, so an empty neighbouring cell ends the walk just as another room
    // does.
    while (getRoom(originX - 1, originY) == room)
        --originX;
    while (getRoom(originX, originY - 1) == room)
        --originY;

    const Room* firstRoom = getRoom(0, 0);
    const int firstRoomWidth = firstRoom != nullptr ? firstRoom->width : roomWidth;
    const bool brightSky = (room->roomType & Room::BIT_BRIGHT_SKY) != 0 || room->isBrightSkyRoom;
    const int left = originX * roomWidth;
    const int top = originY * roomHeight;
    // The smaller of the declared size and the stored data is used, so a room with missing columns
    // or rows is copied only as far as it has tiles.
    const int columns = std::min<int>(room->width, static_cast<int>(room->tiles.size()));
    for (int rx = 0; rx < columns; ++rx) {
        const auto& column = room->tiles[static_cast<std::size_t>(rx)];
        const int rows = std::min<int>(room->height, static_cast<int>(column.size()));
        const int x = left + rx;
        if (x >= width)
            break;
        for (int ry = 0; ry < rows; ++ry) {
            const int y = top + ry;
            if (y >= height)
                break;
            tiles[x][y] = column[static_cast<std::size_t>(ry)];
            // Light is seeded tile by tile, from the top down and from left to right, because it
            // reads the tile above and, for walls, the one to the left. For the room's top row the
            // tile above belongs to the room over it, so light crosses that border only if the
            // upper room was copied first.
            seedTileLight(x, y, ry == 0 && brightSky, firstRoomWidth);
        }
    }
}

void Level::seedTileLight(int x, int y, bool brightSkyTopRow, int firstRoomWidth)
{
    Tile& tile = tiles[x][y];
    // Light from the level's open edges and bright skies.
    if (levelType == 5) {
        // With a first room 20 wide and 4 rooms across, this lights columns 0 to 18 and everything
        // from column 61 on, besides the top row.
        if (y == 0 || x < firstRoomWidth - 1 || x > (roomsX - 1) * firstRoomWidth)
            tile.minLight = 255;
    } else if (openTop && y == 0) {
        tile.minLight = 255;
        return;
    } else if (openLeft && x == 0) {
        tile.minLight = 255;
    } else if (openRight && x == width - 1) {
        tile.minLight = 255;
    } else if (brightSkyTopRow) {
        tile.minLight = 255;
    }

    // Light running down from the tile above: walls dim it quickly, open tiles pass it on.
    if (y == 0)
        return;
    const int above = tiles[x][y - 1].minLight;
    // Nothing comes from a dark tile above, so this tile keeps the light it already has.
    if (above == 0)
        return;
    const bool inner = x > 0 && x < width - 1;
    int light = tile.minLight;
    if (tile.type == Tile::SOLID) {
        // A wall in the first or last column lacks one side neighbour, and reading it below would
        // leave the grid.
        if (!inner)
            return;
        if (levelType == 3) {
            light = 1;
        } else {
            const int sides = std::max<int>(tiles[x - 1][y].minLight, tiles[x + 1][y].minLight);
            // The brighter of two sources wins. With sides at 200, 120 above and a closed top,
            // this is the larger of 100 and 70, so 100. Dim sources give a negative number, which
            // the last line raises to 0.
            light = std::max(sides - 100, above - (openTop ? 150 : 50));
        }
    } else if (levelType == 5) {
        light = above;
    } else if (openTop) {
        // Under an open top, light grows on its way down, from 100 to 110 for example, and stops
        // at 255. The outer columns keep their own light.
        if (inner)
            light = std::min(above + 10, 255);
    } else {
        // Without an open top each open tile loses one step, so 255 above gives 254 here.
        light = above - 1;
    }
    tile.minLight = static_cast<std::int16_t>(std::max(light, 0));
}

// ---- Collision flags ---------------------------------------------------------------------------------------------

void Level::generateCollisionFlags(int x0, int y0, int x1, int y1)
{
    // The extra ring is needed because changing one tile also opens or closes the facing sides of
    // its neighbours.
    if (!widenAndClamp(x0, y0, x1, y1, width, height))
        return;
    // The solid flags of the whole area are set before any side is worked out. In a single pass, a
    // tile would read the old flag of its right and lower neighbours. Neighbours just beyond the
    // area are not recomputed, so their flags must already be right.
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            Tile& tile = tiles[x][y];
            tile.solid = tile.type == Tile::SOLID || tile.type == Tile::SOLID_ALT;
            tile.platform = tile.type == Tile::PLATFORM;
            // The second pass sets sides only for solid tiles and platforms, so a tile that has
            // just become empty relies on this reset.
            tile.openLeft = tile.openTop = tile.openRight = tile.openBottom = false;
        }
    }
    // A neighbour outside the grid is open only across an open side of the level; below is always closed.
    auto neighbourSolid = [this](int nx, int ny) {
        if (nx < 0)
            return !openLeft;
        if (nx >= width)
            return !openRight;
        if (ny < 0)
            return !openTop;
        if (ny >= height)
            return true;
        return tiles[nx][ny].solid;
    };
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            Tile& tile = tiles[x][y];
            if (tile.type == Tile::SOLID || tile.type == Tile::SOLID_ALT) {
                tile.openLeft = !neighbourSolid(x - 1, y);
                tile.openTop = !neighbourSolid(x, y - 1);
                tile.openRight = !neighbourSolid(x + 1, y);
                tile.openBottom = !neighbourSolid(x, y + 1);
            } else if (tile.type == Tile::PLATFORM) {
                // A platform has only its top open, even when the tile above is solid.
                tile.openTop = true;
            }
        }
    }
}

void Level::generateAllCollisionFlags()
{
    generateCollisionFlags(0, 0, width - 1, height - 1);
}

// ---- Display indices and layer chunks ----------------------------------------------------------------------------

bool Level::layerChunksMatchGrid() const
{
    const std::size_t columns = static_cast<std::size_t>(width / CHUNK_TILES + 1);
    const std::size_t rows = static_cast<std::size_t>(height / CHUNK_TILES + 1);
    for (const auto& layer : layerChunks) {
        // The column count is compared first, so front() is not reached on an empty layer. One
        // column stands for the rest, since resetLayerChunks gives them equal length.
        if (layer.size() != columns || layer.front().size() != rows)
            return false;
    }
    return true;
}

void Level::resetLayerChunks()
{
    // The added one covers a partly filled last chunk. When the width is an exact multiple of the
    // chunk size, the last column simply stays empty.
    const std::size_t columns = static_cast<std::size_t>(width / CHUNK_TILES + 1);
    const std::size_t rows = static_cast<std::size_t>(height / CHUNK_TILES + 1);
    // The empty chunks already pass layerChunksMatchGrid, so they must be filled right away;
    // otherwise updateDisplayIndices would patch them as if they were complete.
    for (auto& layer : layerChunks)
        layer.assign(columns, std::vector<sf::VertexArray>(rows, sf::VertexArray(sf::Quads)));
}

void Level::appendTileQuads(int x, int y, int sheetColumns)
{
    const Tile& tile = tiles[x][y];
    const std::size_t cx = static_cast<std::size_t>(x / CHUNK_TILES);
    const std::size_t cy = static_cast<std::size_t>(y / CHUNK_TILES);
    const bool drawsMidground = tile.type != Tile::SHOP_COUNTER && tile.type != Tile::WATER;
    const struct {
        TileLayer layer;
        std::int16_t value;
        bool drawn;
    } quads[] = {
        { LAYER_FOREGROUND, tile.foreground, true },
        { LAYER_BACKGROUND, tile.background, true },
        { LAYER_MIDGROUND, tile.midground, drawsMidground },
        { LAYER_FARGROUND, tile.farground, true },
        { LAYER_CLOSEGROUND, tile.closeground, true },
    };
    for (const auto& quad : quads) {
        // Negative values, such as the -1 that a cleared tile gets, draw nothing. Quads are only
        // ever appended, so calling this twice for a tile without clearing its chunk would draw it
        // twice.
        if (quad.drawn && quad.value >= 0)
            appendQuad(layerChunks[quad.layer][cx][cy], x, y, quad.value, sheetColumns);
    }
}

void Level::rebuildLayerChunk(int chunkX, int chunkY, int sheetColumns)
{
    // A chunk's vertices do not record which tile they belong to, so one changed tile means
    // emptying and refilling the whole chunk in every layer.
    for (auto& layer : layerChunks)
        layer[static_cast<std::size_t>(chunkX)][static_cast<std::size_t>(chunkY)].clear();
    const int xEnd = std::min(width, (chunkX + 1) * CHUNK_TILES);
    const int yEnd = std::min(height, (chunkY + 1) * CHUNK_TILES);
    for (int x = chunkX * CHUNK_TILES; x < xEnd; ++x) {
        for (int y = chunkY * CHUNK_TILES; y < yEnd; ++y)
            appendTileQuads(x, y, sheetColumns);
    }
}

void Level::generateDisplayIndices()
{
    // Indices are computed for the full grid before the first quad is appended, so the quads are
    // built from finished values.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            computeTileDisplayIndex(tiles, x, y, width, height);
    }
    resetLayerChunks();
    const int sheetColumns = tileSheetColumns();
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            appendTileQuads(x, y, sheetColumns);
    }
}

void Level::updateDisplayIndices(int x0, int y0, int x1, int y1)
{
    // Chunks that were never built (or belong to other dimensions) cannot be patched: build them all.
    if (!layerChunksMatchGrid()) {
        generateDisplayIndices();
        return;
    }
    // Callers may already have widened the area: an edit at column 10 arrives as 9 to 11 and
    // becomes 8 to 12. Every chunk touching that range is rebuilt, which can be several for one
    // tile near a chunk border.
    if (!widenAndClamp(x0, y0, x1, y1, width, height))
        return;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y)
            computeTileDisplayIndex(tiles, x, y, width, height);
    }
    const int sheetColumns = tileSheetColumns();
    for (int cx = x0 / CHUNK_TILES; cx <= x1 / CHUNK_TILES; ++cx) {
        for (int cy = y0 / CHUNK_TILES; cy <= y1 / CHUNK_TILES; ++cy)
            rebuildLayerChunk(cx, cy, sheetColumns);
    }
}

// ---- Single-tile edits -------------------------------------------------------------------------------------------

void Level::queueTileChange(int x, int y, bool value, bool updateDisplay, bool isPlatform)
{
    PendingTileChange change;
    change.x = x;
    change.y = y;
    change.value = value;
    change.updateDisplay = updateDisplay;
    // Tells the two kinds of edit apart: setTilePlatform passes true, while setTileSolid and
    // explodeTiles pass false.
    change.isPlatform = isPlatform;
    pendingTileChanges.push_back(change);
}

void Level::refreshAfterTileEdit(int x, int y, bool updateDisplay)
{
    // Collision flags are refreshed on every edit, since they do not depend on drawing; chunks and
    // minimap follow only on request.
    generateCollisionFlags(x - 1, y - 1, x + 1, y + 1);
    if (updateDisplay) {
        updateDisplayIndices(x - 1, y - 1, x + 1, y + 1);
        addMinimapTileUpdate(x, y);
    }
}

bool Level::setTileSolid(int x, int y, bool solid, bool updateDisplay)
{
    Tile* tile = getTile(x, y);
    if (tile == nullptr) {
        LOG(L_ERROR) << "Level::setTileSolid"
                     << ": tile coord={" << x << "," << y << "} w=" << width << " h=" << height;
        return false;
    }
    if (solid) {
        tile->type = Tile::SOLID;
    } else {
        tile->type = Tile::EMPTY;
        tile->midground = -1;
    }
    // Reached only after the bounds test, so a refused edit is not queued. The record carries
    // updateDisplay as false, whatever this call was given.
    if (isServerSide)
        queueTileChange(x, y, solid, false, false);
    refreshAfterTileEdit(x, y, updateDisplay);
    return true;
}

bool Level::setTilePlatform(int x, int y, bool platform, bool updateDisplay, bool sendUpdate)
{
    // The record is queued before the bounds test: the clients' grids are the server's, so a client applies an
    // out-of-bounds record with the same refusal and ERROR line as here, and nothing changes anywhere.
    if (sendUpdate && isServerSide)
        queueTileChange(x, y, platform, updateDisplay, true);
    Tile* tile = getTile(x, y);
    if (tile == nullptr) {
        LOG(L_ERROR) << "Level::setTilePlatform"
                     << ": index out of bounds! x=" << x << " y=" << y << " w=" << width << " h=" << height;
        return false;
    }
    if (platform) {
        tile->type = Tile::PLATFORM;
        tile->midground = levelType == 7 ? 41 : 2;
    } else {
        tile->type = Tile::EMPTY;
        tile->midground = -1;
    }
    refreshAfterTileEdit(x, y, updateDisplay);
    return true;
}

void Level::setSkyType(std::int32_t newSkyType)
{
    skyType = newSkyType;
}

// ---- Water -------------------------------------------------------------------------------------------------------

bool Level::setWater(int cellX, int cellY, std::uint8_t value)
{
    if (cellX < 0 || cellY < 0 || cellX >= fluidWidth || cellY >= fluidHeight) {
        LOG(L_ERROR) << "Level::setWater"
                     << ": index out of bounds! x=" << cellX << " y=" << cellY << " fluidWidth=" << fluidWidth
                     << " fluidHeight=" << fluidHeight;
        return false;
    }
    // Rows lie one after another: with fluidWidth 10, cell (3, 2) is at index 23. This is the
    // reverse of the tile grid, where the column comes first.
    fluid[static_cast<std::size_t>(cellY) * static_cast<std::size_t>(fluidWidth) + static_cast<std::size_t>(cellX)]
        = value;
    return true;
}

void Level::initWaterFromTiles()
{
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (tiles[x][y].type != Tile::WATER)
                continue;
            // Each tile covers two by two water cells, so tile (3, 5) fills cells 6 and 7 across
            // and 10 and 11 down. The water grid must have its size by now, or setWater refuses
            // each cell and logs an error. Cells of other tiles keep their value.
            for (int dx = 0; dx < 2; ++dx) {
                for (int dy = 0; dy < 2; ++dy)
                    setWater(2 * x + dx, 2 * y + dy, 100);
            }
        }
    }
}

// ---- Explosions --------------------------------------------------------------------------------------------------

int Level::explodeTiles(int x0, int y0, int x1, int y1)
{
    // The outermost ring of tiles never breaks.
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::min(x1, width - 2);
    y1 = std::min(y1, height - 2);
    if (x0 > x1 || y0 > y1)
        return 0;

    // Counts only tiles cleared here, so a networked client returns 0 even when breakable tiles
    // were in range.
    int broken = 0;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            Tile& tile = tiles[x][y];
            if (!isBreakable(tile))
                continue;
            if (isServerSide)
                queueTileChange(x, y, false, true, false);
            else
                addMinimapTileUpdate(x, y);
            // A networked client waits for the server's tile changes.
            if (isClientSide)
                continue;
            ++broken;
            tile.type = Tile::EMPTY;
            tile.midground = -1;
            std::shared_ptr<Entity> debris
                = makeParticleNetEvent(sf::Vector2f(16.f * x, 16.f * y), sf::Vector2f(16.f, 16.f), 2, 10, 0, false);
            if (debris)
                addEntity(debris);
        }
    }
    // The sum times 8 is the middle of the clamped area in pixels: tiles 3 to 5 span 48 to 96 and
    // give 72.
    if (broken > 0 && !isClientSide)
        playSound(sf::Vector2f((x0 + x1 + 1) * 8.f, (y0 + y1 + 1) * 8.f), 4, "misc/bomb_explode.wav");

    if (entities != nullptr) {
        // Collected first: breaking walls and firing traps may add entities to the list or explode again.
        const float left = 16.f * x0;
        const float right = 16.f * (x1 + 1);
        // Reaches one row higher than the tiles, so that entities standing on top of the area are
        // included.
        const float top = 16.f * (y0 - 1);
        const float bottom = 16.f * (y1 + 1);
        std::vector<std::shared_ptr<Entity>> hit;
        for (auto it = entities->begin(); it != entities->end();) {
            if (!*it) {
                it = entities->erase(it);
                continue;
            }
            const float cx = (*it)->getCenterX();
            const float cy = (*it)->getCenterY();
            if (cx >= left && cx < right && cy >= top && cy < bottom)
                hit.push_back(*it);
            ++it;
        }
        // The list holds shared pointers, so an entity stays alive until its call is done even if
        // an earlier one removes it from the level. This also runs when no tile broke, and on
        // clients.
        for (const auto& entity : hit)
            entity->onTilesExploded(x0, y0, x1, y1);
    }

    // Done once for the whole area, after the entities have reacted. Until then, broken tiles are
    // already of type EMPTY but still carry their old solid flag, which matters to code called
    // from onTilesExploded.
    generateCollisionFlags(x0, y0, x1, y1);
    updateDisplayIndices(x0, y0, x1, y1);
    return broken;
}

// ---- Entrance and exit markers -----------------------------------------------------------------------------------

void Level::updateEntranceAndExitBasedOnMidground()
{
    // Rebuilt from nothing, so repeated calls do not pile up entrances. The exit position is not
    // reset and keeps its old value when no exit tile is found.
    entrances.clear();
    bool exitFound = false;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            Tile& tile = tiles[x][y];
            if (tile.midground == 0) {
                if (!entrances.empty()) {
                    LOG(L_DEBUG) << "Level::updateEntranceAndExitBasedOnMidground"
                                 << " Multiple entrances detected!";
                }
                LOG(L_DEBUG) << "Level::updateEntranceAndExitBasedOnMidground"
                             << " Entrance detected at: " << x << ", " << y;
                entrances.emplace_back(x, y);
                tile.type = Tile::ENTRANCE;
            } else if (tile.midground == 1) {
                if (exitFound) {
                    LOG(L_ERROR) << "Level::updateEntranceAndExitBasedOnMidground"
                                 << " Multiple exits detected!";
                }
                LOG(L_DEBUG) << "Level::updateEntranceAndExitBasedOnMidground"
                             << " Exit detected at: " << x << ", " << y;
                // With several exits the last one met wins, which is the rightmost and, within
                // that column, the lowest. The earlier ones still become EXIT tiles.
                exitX = x;
                exitY = y;
                exitFound = true;
                tile.type = Tile::EXIT;
                tile.exitKind = Tile::EXIT_FLOOR;
            }
        }
    }
}
