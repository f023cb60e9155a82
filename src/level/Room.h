#pragma once

#include "level/EntityLocation.h"
#include "level/Tile.h"

#include <SFML/System/Vector2.hpp>

#include <rapidjson/fwd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Entity;
class Input;
class Level;
enum class EntityType : std::uint8_t;
namespace sf {
class RenderTarget;
}

// One hand-made room: a grid of tiles covering one or two cells of a level's room grid in each direction, its
// exits and special-room flags, a few per-room world settings of custom worlds and the entities placed in it.
// The same class is a stored template of a room database, a template room of level generation (what the
// generator wants in a cell) and a placed room that a level owns and copies its tiles from.
//
// Tiles are column-major: tiles[x][y] is column x, row y, row 0 at the top. After construction and after a
// successful load, width = gridWidth x widthOfSingleRoom and height = gridHeight x heightOfSingleRoom.
//
// Room records come from other players' worlds, so load checks every size, row, tile value and property
// nesting depth, and refuses a bad record (ERROR, false) leaving the room as it was.
//
// The JSON writer (writeRecord) is a template over the rapidjson writer type; its definition is in
// level/RoomJson.h, which only the files that write rooms include.
class Room {
public:
    // Room-type bits. The low eight are the exits.
    static constexpr int BIT_LEFT = 1;
    static constexpr int BIT_UP = 2;
    static constexpr int BIT_RIGHT = 4;
    static constexpr int BIT_DOWN = 8;
    static constexpr int BIT_LEFT_2 = 16;
    static constexpr int BIT_UP_2 = 32;
    static constexpr int BIT_RIGHT_2 = 64;
    static constexpr int BIT_DOWN_2 = 128;
    static constexpr int BIT_SHOP = 256;
    static constexpr int BIT_TREASURE = 512;
    static constexpr int BIT_BRIGHT_SKY = 1024;
    static constexpr int BIT_RUINS = 2048;
    static constexpr int BIT_TALL = 4096;
    static constexpr int BIT_WIDE = 8192;
    static constexpr int BIT_BOOK_PEDESTAL = 16384;
    static constexpr int BIT_ARENA_STAGE_1 = 32768;
    static constexpr int BIT_ARENA_STAGE_2 = 65536;
    static constexpr int BIT_ARENA_STAGE_3 = 131072;
    static constexpr int BIT_ARENA_STAGE_4 = 262144;
    static constexpr int BIT_ARENA_STAGE_5 = 524288;
    static constexpr int BIT_ARENA_STAGE_6 = 1048576;

    // The largest cell side in tiles a room accepts (construction, resizing); a room is at most two cells
    // each way.
    static constexpr int MAX_CELL_SIDE = 256;
    // How deeply list and map properties may nest in a room record.
    static constexpr int MAX_VARIABLE_DEPTH = 32;
    // Gravity when a record names none.
    static constexpr float DEFAULT_GRAVITY = 0.16f;

    // A room of the act and type, gridWidth x gridHeight cells (1 or 2 each) of widthOfSingleRoom x
    // heightOfSingleRoom tiles, every tile default. The exits come from the type's low eight bits; the
    // special-room flags are not unpacked (setRoomTypeFlags). Sizes out of range are logged and clamped.
    Room(int act, int roomType, int gridWidth, int gridHeight, int widthOfSingleRoom, int heightOfSingleRoom);
    // Copies are deep: the tiles, link bits and entity locations are the copy's own.
    Room(const Room& other) = default;
    Room& operator=(const Room& other) = default;
    Room(Room&& other) noexcept = default;
    Room& operator=(Room&& other) noexcept = default;
    ~Room() = default;

    // Reads a room record (level/RoomJson.h has the format). The type becomes roomType and decides the cell
    // counts (BIT_WIDE, BIT_TALL); the exits are refilled from it, the special-room flags are left alone.
    // False (with an ERROR line) for a record that is not a valid room; the room is then unchanged.
    bool load(const rapidjson::Value& record, int type);
    // Writes the room record: defined in level/RoomJson.h.
    template <typename JsonWriter> void writeRecord(JsonWriter& writer) const;

    // Resizes every cell to cellWidth x cellHeight tiles; a growing grid keeps its contents centred (an odd extra
    // column to the right, an odd extra row to the bottom), a shrinking one loses its right columns and bottom
    // rows. Entity locations move with the tiles. Gives the offset in tiles by which the contents moved; a size
    // out of range is refused with an ERROR and gives (0, 0).
    sf::Vector2i resizeRoomTo(int cellWidth, int cellHeight);
    // Moves every tile by (dx, dy) tiles in a grid of the same size; tiles pushed past an edge are lost and
    // the uncovered ones are default. Entity locations move by the same amount.
    void shiftTiles(int dx, int dy);
    // Paints one layer (0 background, 1 farground, 2 midground, 3 foreground, 4 closeground) of a tile; the
    // midground also decides the tile's type. Coordinates outside the grid do nothing.
    void setTileLayerIndex(int x, int y, std::int16_t index, int layer);

    // Copies the four first exits of roomType into linkBits.
    void updateLinkBits();
    // updateLinkBits, then unpacks the special-room flags from roomType.
    void setRoomTypeFlags();
    // The room type rebuilt from the link bits, the flags and the cell counts (roomType is not changed).
    int getRoomType() const;
    bool hasAnyTypeBit() const;
    int countTypeBits() const;

    // Tiles whose type is not solid (1).
    int countNonSolidTiles() const;
    // Tiles whose midground index is 0 (the entrance marker).
    int countEntranceTiles() const;
    // The monster weight a room of this act holds on the floor (counted from 0 over the run).
    float getMonsterBudget(unsigned floor, bool newGamePlus, bool respawning) const;

    // Draws the visible layers (flags 0 to 4 in layer order) with the room's top-left at grid cell (gx, gy).
    void drawTiles(sf::RenderTarget& target, int gx, int gy, const std::array<bool, 5>& visibleLayers) const;

    // A new seven-letter uid drawn from the game's random generator.
    static std::string generateUid();

    // Grid cells the room covers across and down (gridWidth, gridHeight).
    int getCellsWide() const { return gridWidth; }
    int getCellsHigh() const { return gridHeight; }
    // The tile at column x, row y, or null outside the grid.
    Tile* getTile(int x, int y);
    const Tile* getTile(int x, int y) const;

    // Creating a room's entities.
    // Makes one entity of the kind at (x, y) (rounded to whole pixels) with the record's uid and links, adds it
    // to the level (or, without one, to the list) and lets it read the record. Null when room records do not
    // make the kind (logged).
    static std::shared_ptr<Entity> createEntity(float x, float y, EntityType type,
        std::vector<std::shared_ptr<Entity>>& entities, Level* level, EntityLocation location);
    // Makes every placed entity of the room standing in grid cell (gridX, gridY), then resolves the editor
    // links among the entities made. A kind name that no kind has ends the room's list (logged).
    void createEntities(
        std::vector<std::shared_ptr<Entity>>& entities, Level* level, Input* input, int gridX, int gridY);
    // Rebuilds entityLocations from the live entities, each saving itself into a fresh record.
    void storeEntities(const std::vector<std::shared_ptr<Entity>>& liveEntities);

    // Members, in order.
    std::array<bool, 8> linkBits {}; // bit n of the room type is entry n
    std::vector<EntityLocation> entityLocations;
    bool isMainPath = false;
    bool isShopRoom = false;
    bool isTreasureRoom = false;
    bool isBrightSkyRoom = false;
    bool isBookPedestalRoom = false;
    bool isRuinsRoom = false;
    bool isArenaStage1 = false;
    bool isArenaStage2 = false;
    bool isArenaStage3 = false;
    bool isArenaStage4 = false;
    bool isArenaStage5 = false;
    bool isArenaStage6 = false;
    std::string worldMusic;
    std::string worldBossMusic;
    std::string worldNextRoom;
    bool worldFirstRoom = false;
    bool worldBrightSkyRoom = false;
    bool worldBrightSidesRoom = false;
    bool worldHasTrees = false;
    int worldSkyType = 0;
    float worldGravity = DEFAULT_GRAVITY;
    int act = 0;
    int roomType = 0;
    std::string name;
    std::string uid;
    bool isSecretRoom = false;
    int gridX = -1;
    int gridY = -1;
    // Hard-mode map forgetting: steps since a tile of the room was last seen (0xFFFFFFFF once its tiles are
    // queued to be forgotten), and how many of the queued tiles are still remembered.
    std::uint32_t stepsSinceVisited = 0;
    std::int32_t roomUnxploredTiles = 0;
    std::vector<std::vector<Tile>> tiles; // width columns of height tiles
    int widthOfSingleRoom = 1;
    int heightOfSingleRoom = 1;
    int width = 1;
    int height = 1;
    int gridWidth = 1;
    int gridHeight = 1;

private:
    // Replaces the tile grid by width x height default tiles.
    void resetTiles();
};
