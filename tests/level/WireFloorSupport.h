#pragma once

#include "base/Log.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "net/wire/Message.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

// Floors of every act's shape for the level data tests, the fuzz corpus and the benchmark, built the way a
// generator builds one: rooms placed in the room grid, their tiles copied into the level, then the derived data.

// The room grid of each act's floors (cells across, cells down), as the floor generators lay them out; the
// acts with several floor shapes use their largest.
struct ActFloor {
    int act;
    int roomsX;
    int roomsY;
};
inline const std::vector<ActFloor>& actFloors()
{
    static const std::vector<ActFloor> floors = {
        { 0, 8, 5 },
        { 1, 8, 5 },
        { 2, 5, 5 },
        { 3, 7, 7 },
        { 4, 8, 8 },
        { 5, 5, 14 }, // the tower: the largest floor
        { 6, 8, 6 },
        { 7, 5, 5 },
        { 8, 1, 1 },
        { 9, 1, 1 },
        { 10, 8, 6 },
        { 11, 1, 3 },
    };
    return floors;
}

// The cell size (tiles) of every act, from the act sizes of a rooms file (normally the built-in
// one, data/rooms.json); empty when the file is missing.
inline std::vector<std::pair<int, int>> actCellSizes(const std::filesystem::path& roomsFile)
{
    if (!std::filesystem::is_regular_file(roomsFile))
        return {};
    const int previous = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    RoomDatabase database(true, roomsFile);
    Log::reportingLevel = previous;
    return database.getActDimensions();
}

// Paints one room: a wall around it with a gap in the middle of each side, a one-way ledge, a pool, grouped
// background and farground, a few foreground decorations, and a wall-coloured midground that auto-tiles.
inline void paintWireRoom(Room& room, int variant)
{
    const int w = room.width;
    const int h = room.height;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = *room.getTile(x, y);
            const bool gapX = x >= w / 2 - 1 && x <= w / 2 + 1;
            const bool gapY = y >= h / 2 - 1 && y <= h / 2 + 1;
            const bool wall = ((x == 0 || x == w - 1) && !gapY) || ((y == 0 || y == h - 1) && !gapX);
            if (wall) {
                tile.type = Tile::SOLID;
                tile.midground = static_cast<std::int16_t>(16 + 64 * (variant % 3));
            } else if (y == (2 * h) / 3 && x >= 2 && x < w / 2) {
                tile.type = Tile::PLATFORM;
                tile.midground = 6;
            } else if (y >= h - 3 && y < h - 1 && x >= w - 7 && x < w - 1) {
                tile.type = Tile::WATER;
            }
            tile.background = y < 2 ? std::int16_t(-1) : static_cast<std::int16_t>(80 + 64 * (variant % 4));
            tile.farground = static_cast<std::int16_t>(y < h / 2 ? 720 : 784);
            tile.foreground = (x * 7 + y * 3 + variant) % 17 == 0 ? std::int16_t(5 + variant % 3) : std::int16_t(-1);
            tile.closeground = (y == h - 2 && x % 5 == 0) ? std::int16_t(40) : std::int16_t(-1);
        }
    }
}

// A floor of the act with roomsX x roomsY cells of cellWidth x cellHeight tiles (at least 4 x 3 tiles in all). Rooms
// two cells wide stand in the second row where they fit; the first room holds the entrance, the last the exit, one room
// is the shop and one has a bright sky. Every other room is explored, and the water tiles are filled with fluid.
inline std::unique_ptr<Level> makeWireFloor(int act, int roomsX, int roomsY, int cellWidth, int cellHeight)
{
    auto level = std::make_unique<Level>(roomsX, roomsY, cellWidth, cellHeight, act);
    level->floor = 3;
    level->numPlayers = 2;
    level->hazeAlpha = 0.25f;
    int variant = 0;
    for (int gx = 0; gx < roomsX; ++gx) {
        for (int gy = 0; gy < roomsY; ++gy) {
            if (level->getRoom(gx, gy) != nullptr)
                continue;
            const bool wide = gy == 1 && gx + 1 < roomsX && gx % 3 == 0;
            int type = Room::BIT_LEFT | Room::BIT_RIGHT | (wide ? Room::BIT_WIDE : 0);
            if (gx == roomsX / 2 && gy == 0)
                type |= Room::BIT_SHOP;
            auto room = std::make_unique<Room>(act, type, wide ? 2 : 1, 1, cellWidth, cellHeight);
            room->isBrightSkyRoom = gx == 0 && gy == roomsY - 1;
            paintWireRoom(*room, variant++);
            if ((type & Room::BIT_SHOP) != 0) {
                room->isShopRoom = true;
                level->shopRoomX = gx;
                level->shopRoomY = gy;
            }
            level->setRoom(gx, gy, std::move(room));
            level->copyRoomTiles(gx, gy);
        }
    }
    const int width = level->width;
    const int height = level->height;
    // Two entrances: the second lies higher up and further right, so that row order and column order differ.
    level->getTile(2, height / 2)->type = Tile::ENTRANCE;
    if (width >= 8 && height >= 3)
        level->getTile(width - 5, 1)->type = Tile::ENTRANCE;
    level->getTile(width - 3, height / 2)->type = Tile::EXIT;
    level->exitX = width - 3;
    level->exitY = height / 2;
    level->markerX = width / 2;
    level->markerY = 1;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            Tile& tile = *level->getTile(x, y);
            tile.explored = ((x / cellWidth) + (y / cellHeight)) % 2 == 0;
            tile.indestructible = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        }
    }
    level->generateAllCollisionFlags();
    level->generateDisplayIndices();
    level->initWaterFromTiles();
    return level;
}

// The act's floor at its built-in cell size.
inline std::unique_ptr<Level> makeActFloor(const ActFloor& floor, const std::vector<std::pair<int, int>>& cellSizes)
{
    const auto& cell = cellSizes.at(static_cast<std::size_t>(floor.act));
    return makeWireFloor(floor.act, floor.roomsX, floor.roomsY, cell.first, cell.second);
}

// The level data body of a level in a message of the level data capacity, and a reader of it (positioned
// after the channel header that a written message reserves).
inline std::unique_ptr<Message> writeLevelData(const Level& level)
{
    auto message = std::make_unique<Message>(Level::LEVEL_MESSAGE_CAPACITY);
    level.serializeTileData(*message);
    return message;
}
inline std::unique_ptr<Message> readerOf(const Message& written)
{
    auto reader = std::make_unique<Message>(written.getData(), written.getSize());
    reader->readBits(32, true);
    reader->readBits(32, true);
    return reader;
}
