// The level's static description on the wire: what a joining client needs to rebuild the floor before the
// entity snapshots arrive. The body is bit-packed: flags are single raw bits, numbers go through the message's
// own coding, and tiles and fluid cells repeat the previous value with one bit.
#include "base/Log.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "net/wire/Message.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The 16-bit tile fields in the order they travel.
constexpr std::int16_t Tile::*WIDE_FIELDS[] = {
    &Tile::background,
    &Tile::farground,
    &Tile::midground,
    &Tile::foreground,
    &Tile::closeground,
    &Tile::minLight,
};
// Sizes the previous-value arrays of both the writer and the reader, so a field added to
// WIDE_FIELDS changes both ends at once. Each such field also adds one repeat flag to the cheapest
// tile, which MIN_TILE_BITS has to follow.
constexpr int WIDE_FIELD_COUNT = static_cast<int>(std::size(WIDE_FIELDS));

// The cheapest a tile can be (seven repeat flags and two raw flags) and a fluid cell (one repeat flag), in bits.
constexpr std::int64_t MIN_TILE_BITS = 9;
constexpr std::int64_t MIN_FLUID_CELL_BITS = 1;
// Bits a tile would take without delta coding: an 8-bit type, six 16-bit fields, two flags and the seven
// repeat flags' worth of the fields they replace (the figure the send log compares against).
constexpr std::int64_t PLAIN_TILE_BITS = 129;
constexpr std::int64_t PLAIN_FLUID_CELL_BITS = 8;
constexpr int MAX_STRING_LENGTH = 2047;
// The reader takes sky types 0 to 5 and refuses a level with a higher one.
constexpr std::int32_t SKY_TYPE_COUNT = 6;
constexpr std::int32_t MAX_WIRE_PLAYERS = 4;

// The third argument keeps the bit out of the number coding, so a flag costs exactly one bit.
// readFlag has to pass the same argument, or the two ends stop agreeing on where the next value
// begins.
void writeFlag(Message& message, bool value)
{
    message.writeBits(value ? 1 : 0, 1, true);
}

bool readFlag(Message& message)
{
    return message.readBits(1, true) != 0;
}

// Copies the float's bit pattern so that it survives an integer channel unchanged: 1.0f travels as
// 0x3F800000, while a numeric cast would turn 0.5f into 0. memcpy is used because reading a float
// through an integer pointer is undefined behaviour.
std::int32_t floatBits(float value)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Inverse of floatBits. NaN and infinities come through as well, so the caller has to check the
// range afterwards, as deserializeTileData does for hazeAlpha.
float bitsFloat(std::int32_t bits)
{
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Everything of the header, read before any of it reaches the level.
struct WireHeader {
    bool isIntermission = false;
    bool isCustomWorld = false;
    bool hardMode = false;
    // Sent only when isIntermission is set; otherwise this 0 is what the level receives, replacing
    // an older value.
    std::int32_t intermissionType = 0;
    // This flag and the three texts below are sent only for a custom world. For any other level
    // the defaults are copied over, which clears what an earlier custom world left behind.
    bool hasTrees = false;
    std::string customRoomName;
    std::string customMusic;
    std::string customBossMusic;
    bool openTop = false;
    bool openLeft = false;
    bool openRight = false;
    std::int32_t floor = 0;
    std::int32_t levelType = 0;
    std::int32_t levelFeel = 0;
    std::int32_t numPlayers = 0;
    bool newGamePlus = false;
    bool harmfulFluid = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t skyType = 0;
    std::int32_t roomWidth = 0;
    std::int32_t roomHeight = 0;
    float hazeAlpha = 0.f;
    std::int32_t exitX = 0;
    std::int32_t exitY = 0;
    std::int32_t branchExitX = 0;
    std::int32_t branchExitY = 0;
    // Counted in room grid cells, not tiles, so it is checked against the grid's columns and rows
    // instead of width and height.
    std::int32_t shopRoomX = 0;
    std::int32_t shopRoomY = 0;
    std::int32_t markerX = 0;
    std::int32_t markerY = 0;
};

// Reads the fields in exactly the order serializeTileData writes them; nothing on the wire names a
// field, so a change on one side alone shifts everything after it. No value is checked here: the
// caller first tests for overflow and then each range.
void readHeader(Message& message, WireHeader& h)
{
    h.isIntermission = readFlag(message);
    h.isCustomWorld = readFlag(message);
    h.hardMode = readFlag(message);
    // The condition was itself just read from the message, so the writer and the reader take the
    // same branch. Only the low 8 bits are kept, since the level stores the type in a byte: 300
    // would arrive as 44.
    if (h.isIntermission)
        h.intermissionType = message.readBits(32) & 0xFF;
    if (h.isCustomWorld) {
        h.hasTrees = readFlag(message);
        h.customRoomName = message.readString();
        h.customMusic = message.readString();
        h.customBossMusic = message.readString();
    }
    h.openTop = readFlag(message);
    h.openLeft = readFlag(message);
    h.openRight = readFlag(message);
    h.floor = message.readBits(32);
    h.levelType = message.readBits(32);
    h.levelFeel = message.readBits(32);
    h.numPlayers = message.readBits(32);
    h.newGamePlus = readFlag(message);
    h.harmfulFluid = readFlag(message);
    h.width = message.readBits(32);
    h.height = message.readBits(32);
    h.skyType = message.readBits(8);
    h.roomWidth = message.readBits(32);
    h.roomHeight = message.readBits(32);
    h.hazeAlpha = bitsFloat(message.readBits(32));
    h.exitX = message.readBits(32);
    h.exitY = message.readBits(32);
    h.branchExitX = message.readBits(32);
    h.branchExitY = message.readBits(32);
    h.shopRoomX = message.readBits(32);
    h.shopRoomY = message.readBits(32);
    h.markerX = message.readBits(32);
    h.markerY = message.readBits(32);
}

// Logs the reason and always returns false, so that a failed check in deserializeTileData can be
// written as a single return statement.
bool refuse(const std::string& reason)
{
    LOG(L_ERROR) << "Level::deserializeTileData"
                 << ": " << reason << "; the level data is refused";
    return false;
}

// A tile position sent for a marker: absent (-1) or inside the grid.
bool validMarker(std::int32_t value, std::int32_t size)
{
    // With a size of 128 the values -1 to 127 pass, and 128 does not.
    return value >= -1 && value < size;
}

// A coordinate of a marked tile as it travels: the level's when the reader takes it (validMarker), else absent
// (-1). A level may hold a marker it never uses off the grid (the final fight has no exit tile), which would make
// the reader refuse the whole level.
std::int32_t wireMarker(std::int32_t value, std::int32_t size)
{
    // On a grid 128 wide, 127 travels as it is, while 128 and -5 both become -1. Each coordinate
    // is judged alone, so one of a pair can become -1 while the other keeps its value.
    return validMarker(value, size) ? value : -1;
}

// One room of the room grid as read.
struct WireRoom {
    int x = 0;
    int y = 0;
    std::int32_t type = 0;
    int cellsWide = 1;
    int cellsHigh = 1;
    bool brightSky = false;
};

} // namespace

// Writes header, tiles, fluid cells and room grid, in the order deserializeTileData reads them.
// The level itself is not changed. An overflow does not stop the method at once: the loops end
// early, and the check at the end turns it into a false result, after which the message's content
// is incomplete.
bool Level::serializeTileData(Message& message) const
{
    // Header.
    writeFlag(message, isIntermission);
    writeFlag(message, isCustomWorld);
    writeFlag(message, hardMode);
    if (isIntermission)
        message.writeBits(intermissionType, 32);
    // The custom-world fields sit between the intermission type and the open sides, and take no
    // bits at all when the flag is clear.
    if (isCustomWorld) {
        writeFlag(message, hasTrees);
        for (const std::string* text : { &customRoomName, &customMusic, &customBossMusic }) {
            if (text->size() > static_cast<std::size_t>(MAX_STRING_LENGTH)) {
                LOG(L_WARNING) << "Level::serializeTileData"
                               << ": a custom-world text of " << text->size() << " characters is cut to "
                               << MAX_STRING_LENGTH;
            }
            message.writeString(*text);
        }
    }
    writeFlag(message, openTop);
    writeFlag(message, openLeft);
    writeFlag(message, openRight);
    message.writeBits(floor, 32);
    message.writeBits(levelType, 32);
    message.writeBits(levelFeel, 32);
    message.writeBits(numPlayers, 32);
    writeFlag(message, newGamePlus);
    writeFlag(message, harmfulFluid);
    message.writeBits(width, 32);
    message.writeBits(height, 32);
    message.writeBits(skyType, 8);
    message.writeBits(roomWidth, 32);
    message.writeBits(roomHeight, 32);
    message.writeBits(floatBits(hazeAlpha), 32);
    // Eight coordinates in the order readHeader expects them. The shop room is measured against
    // roomsX and roomsY because it names a room cell; the other six are tile positions.
    for (const auto& [value, size] : { std::pair { exitX, width }, std::pair { exitY, height },
             std::pair { branchExitX, width }, std::pair { branchExitY, height }, std::pair { shopRoomX, roomsX },
             std::pair { shopRoomY, roomsY }, std::pair { markerX, width }, std::pair { markerY, height } })
        message.writeBits(wireMarker(value, size), 32);

    LOG(L_DEBUG) << "Level::serializeTileData(). Dimensions:(" << width << ", " << height << ")";

    // Tiles, row by row, each field repeating the previous tile's with one bit.
    std::int64_t savedBits = 0;
    // The predecessor of the first tile is taken to be all zeros, and the reader starts from the
    // same values. A first tile of type 0 therefore already costs one bit for its type.
    std::uint8_t previousType = 0;
    std::int16_t previousWide[WIDE_FIELD_COUNT] = {};
    // Overflow is tested once per row, so a row that runs past the end is still finished. The
    // previous values carry over between rows: the first tile of a row is compared with the last
    // tile of the row above.
    for (int y = 0; y < height && !message.overflowed(); ++y) {
        for (int x = 0; x < width; ++x) {
            // Storage is indexed column first, but the wire runs along rows. The reader fills its
            // grid with the same loop order, and swapping the loops on one side would pair each
            // value with the wrong predecessor.
            const Tile& tile = tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (tile.type == previousType) {
                writeFlag(message, true);
                savedBits += 8;
            } else {
                writeFlag(message, false);
                message.writeBits(tile.type, 8);
                previousType = tile.type;
            }
            for (int f = 0; f < WIDE_FIELD_COUNT; ++f) {
                const std::int16_t value = tile.*WIDE_FIELDS[f];
                if (value == previousWide[f]) {
                    writeFlag(message, true);
                    savedBits += 16;
                } else {
                    writeFlag(message, false);
                    // Going through an unsigned 16-bit value keeps the sign from spreading into
                    // the higher bits: -1 is sent as 65535 and the reader casts it back to -1.
                    message.writeBits(static_cast<std::uint16_t>(value), 16);
                    previousWide[f] = value;
                }
            }
            writeFlag(message, tile.explored);
            writeFlag(message, tile.indestructible);
        }
    }

    // Fluid cells in storage order.
    std::uint8_t previousAmount = 0;
    // The number of cells is not sent. The reader expects exactly four per tile, so fluid has to
    // hold width * height * 4 entries, or the room grid would be read from the wrong place.
    for (std::size_t i = 0; i < fluid.size() && !message.overflowed(); ++i) {
        if (fluid[i] == previousAmount) {
            writeFlag(message, true);
            savedBits += 8;
        } else {
            writeFlag(message, false);
            message.writeBits(fluid[i], 8);
            previousAmount = fluid[i];
        }
    }

    // Everything up to the log line only reports sizes; savedBits and the byte counts have no
    // influence on what is written. The product is taken in 64 bits so that a large grid cannot
    // overflow an int.
    const std::int64_t tileCount = std::int64_t(width) * height;
    const std::int64_t cellCount = static_cast<std::int64_t>(fluid.size());
    const float plainBytes
        = static_cast<float>(PLAIN_TILE_BITS * tileCount + PLAIN_FLUID_CELL_BITS * cellCount) * 0.125f;
    const float codedBytes = static_cast<float>(PLAIN_TILE_BITS * tileCount + PLAIN_FLUID_CELL_BITS * cellCount
                                 + tileCount + cellCount - savedBits)
        * 0.125f;
    LOG(L_SERVER) << "Level::serializeData"
                  << " Normal tile data size: " << plainBytes << " bytes. After delta compression: " << codedBytes
                  << " bytes.";

    // Room grid: column by column, one record at each room's top-left cell.
    message.writeBits(roomsX, 32);
    // The reader works out the same two numbers from width / roomWidth and height / roomHeight and
    // refuses the level if they differ.
    message.writeBits(roomsY, 32);
    for (int x = 0; x < roomsX && !message.overflowed(); ++x) {
        for (int y = 0; y < roomsY; ++y) {
            const Room* room = getRoom(x, y);
            // A cell is a room's top-left one when neither its left nor its upper neighbour holds
            // the same room. For a 2 x 1 room at (0,0), the cell (1,0) finds the room on its left
            // and gets a clear flag. In the first column and row this asks getRoom for index -1.
            const bool origin = room != nullptr && getRoom(x - 1, y) != room && getRoom(x, y - 1) != room;
            if (!origin) {
                if (room == nullptr) {
                    LOG(L_WARNING) << "Level::serializeTileData"
                                   << ": room grid cell (" << x << "," << y << ") holds no room";
                }
                writeFlag(message, false);
                continue;
            }
            const int cellsWide = room->getCellsWide();
            const int cellsHigh = room->getCellsHigh();
            // The bounds come first, and the loop below runs only if they hold. In a grid of 4
            // columns, a room 2 cells wide at x = 3 needs 5 and fails here.
            bool covers = x + cellsWide <= roomsX && y + cellsHigh <= roomsY;
            for (int cx = x; covers && cx < x + cellsWide; ++cx) {
                for (int cy = y; cy < y + cellsHigh; ++cy)
                    covers = covers && getRoom(cx, cy) == room;
            }
            if (!covers) {
                // The reader refuses the whole level over a room that leaves the grid or overlaps
                // another. Sending an empty cell instead costs the client this one room only.
                LOG(L_WARNING) << "Level::serializeTileData"
                               << ": the room at cell (" << x << "," << y << ") does not cover its " << cellsWide
                               << " x " << cellsHigh << " cells; sent as an empty cell";
                writeFlag(message, false);
                continue;
            }
            writeFlag(message, true);
            message.writeBits(room->roomType, 32);
            message.writeBits(cellsWide, 32);
            message.writeBits(cellsHigh, 32);
            writeFlag(message, room->isBrightSkyRoom);
        }
    }

    // The one place where overflow becomes a result, covering all parts above. On false the caller
    // has to discard the message.
    if (message.overflowed()) {
        LOG(L_ERROR) << "Level::serializeTileData"
                     << ": the level data of " << width << " x " << height
                     << " tiles does not fit the message; it must not be sent";
        return false;
    }
    return true;
}

// Rebuilds the level from a message written by serializeTileData. All parts are read into local
// storage and checked first, and the level takes them over only once the last room record has
// passed. A refused message thus leaves the previous floor in place, apart from isClientSide; the
// message's read position has moved on in either case.
bool Level::deserializeTileData(Message& message)
{
    // Set before anything is read, so it stays true even when the message is refused.
    isClientSide = true;

    WireHeader h;
    readHeader(message, h);
    // Checked before any range, because values read past the end of the message mean nothing.
    if (message.overflowed())
        return refuse("the message ends inside the header");
    // Limits both sides before they are multiplied or used as a divisor's counterpart; zero and
    // negative sizes end here too.
    if (h.width < 1 || h.height < 1 || h.width > MAX_SIDE || h.height > MAX_SIDE) {
        LOG(L_ERROR) << "Level::setDimensions"
                     << " called with invalid w, h: " << h.width << ", " << h.height;
        return refuse("invalid dimensions");
    }
    LOG(L_DEBUG) << "Level::deserializeTileData() - Deserialized dimensions " << h.width << ", " << h.height;

    // Every tile and fluid cell costs at least a few bits, so a grid can be no larger than the bits left allow;
    // this bounds every allocation below by the message's size.
    const std::int64_t tileCount = std::int64_t(h.width) * h.height;
    // The capacity caps the figure, so a message that reports a larger size cannot raise the limit
    // on the allocations.
    const std::int64_t bitsLeft = std::min<std::int64_t>(
        std::int64_t(message.getSize()) * 8 - message.getBitCursor(), std::int64_t(LEVEL_MESSAGE_CAPACITY) * 8);
    // Each tile needs at least 9 bits plus 4 for its fluid cells. A 128 x 128 level has 16384
    // tiles and needs 212992 bits, so with fewer than 26624 bytes left it is refused before any
    // grid is allocated.
    if (tileCount * (MIN_TILE_BITS + 4 * MIN_FLUID_CELL_BITS) > bitsLeft) {
        return refuse("a level of " + std::to_string(h.width) + " x " + std::to_string(h.height)
            + " tiles cannot fit in the " + std::to_string(bitsLeft) + " bits left");
    }
    const std::string cellSize = std::to_string(h.roomWidth) + " x " + std::to_string(h.roomHeight);
    // Has to come before the modulo below, which would divide by zero for a room size of 0.
    if (h.roomWidth < 1 || h.roomHeight < 1 || h.roomWidth > Room::MAX_CELL_SIDE || h.roomHeight > Room::MAX_CELL_SIDE)
        return refuse("room cells of " + cellSize + " tiles are out of range");
    // Cells must tile the grid without a remainder: a width of 128 with room cells of 32 gives 4
    // columns, while cells of 30 would leave 8 tiles in no room.
    if (h.width % h.roomWidth != 0 || h.height % h.roomHeight != 0) {
        return refuse("room cells of " + cellSize + " tiles do not divide the " + std::to_string(h.width) + " x "
            + std::to_string(h.height) + " grid");
    }
    const int gridColumns = h.width / h.roomWidth;
    const int gridRows = h.height / h.roomHeight;
    if (h.levelType < 0 || h.levelType >= RoomDatabase::ACT_COUNT)
        return refuse("level type " + std::to_string(h.levelType) + " is no act");
    if (h.floor < 0 || h.floor > MAX_WIRE_FLOOR)
        return refuse("floor " + std::to_string(h.floor) + " is out of range");
    if (h.numPlayers < 0 || h.numPlayers > MAX_WIRE_PLAYERS)
        return refuse("a party of " + std::to_string(h.numPlayers) + " players");
    if (h.skyType >= SKY_TYPE_COUNT)
        return refuse("sky type " + std::to_string(h.skyType) + " is unknown");
    // Written as a negated range because every comparison with NaN is false: NaN is refused here,
    // whereas testing for below 0 or above 1 would let it through.
    if (!(h.hazeAlpha >= 0.f && h.hazeAlpha <= 1.f))
        return refuse("haze alpha " + std::to_string(h.hazeAlpha) + " is outside 0 to 1");
    if (!validMarker(h.exitX, h.width) || !validMarker(h.exitY, h.height) || !validMarker(h.branchExitX, h.width)
        || !validMarker(h.branchExitY, h.height) || !validMarker(h.markerX, h.width)
        || !validMarker(h.markerY, h.height)) {
        return refuse(
            "a marked tile lies outside the " + std::to_string(h.width) + " x " + std::to_string(h.height) + " grid");
    }
    // The room grid has not been read yet, so the bounds are the columns and rows derived above;
    // the grid's own size is later required to match them.
    if (!validMarker(h.shopRoomX, gridColumns) || !validMarker(h.shopRoomY, gridRows))
        return refuse("the shop room lies outside the room grid");

    // Tiles, row by row, into a grid of their own until the whole body has been read.
    std::vector<std::vector<Tile>> newTiles(
        static_cast<std::size_t>(h.width), std::vector<Tile>(static_cast<std::size_t>(h.height)));
    // Not sent separately: entrances are found by tile type while reading, and so end up ordered
    // row by row.
    std::vector<sf::Vector2i> newEntrances;
    std::uint8_t previousType = 0;
    std::int16_t previousWide[WIDE_FIELD_COUNT] = {};
    // After an overflow the current row is still filled, with values of no meaning; the check
    // behind the loops refuses the level before they can reach it.
    for (int y = 0; y < h.height && !message.overflowed(); ++y) {
        for (int x = 0; x < h.width; ++x) {
            Tile& tile = newTiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            // A set flag means the previous type holds, so a new one is read only when it is
            // clear. For types 0, 0, 5, 5 the flags are 1, 1, 0, 1, and a single 8-bit value
            // follows the third.
            if (!readFlag(message))
                previousType = static_cast<std::uint8_t>(message.readBits(8));
            tile.type = previousType;
            for (int f = 0; f < WIDE_FIELD_COUNT; ++f) {
                // Each wide field keeps a predecessor of its own, so a change in one does not end
                // the run of another.
                if (!readFlag(message))
                    previousWide[f] = static_cast<std::int16_t>(static_cast<std::uint16_t>(message.readBits(16)));
                tile.*WIDE_FIELDS[f] = previousWide[f];
            }
            tile.explored = readFlag(message);
            tile.indestructible = readFlag(message);
            if (tile.type == Tile::ENTRANCE)
                newEntrances.emplace_back(x, y);
        }
    }
    if (message.overflowed())
        return refuse("the message ends inside the tiles");

    // Four cells per tile, matching the factor in the size check above, which has already bounded
    // this allocation.
    std::vector<std::uint8_t> newFluid(static_cast<std::size_t>(tileCount) * 4, 0);
    std::uint8_t previousAmount = 0;
    for (std::size_t i = 0; i < newFluid.size() && !message.overflowed(); ++i) {
        if (!readFlag(message))
            previousAmount = static_cast<std::uint8_t>(message.readBits(8));
        newFluid[i] = previousAmount;
    }
    if (message.overflowed())
        return refuse("the message ends inside the fluid grid");

    const std::int32_t newRoomsX = message.readBits(32);
    const std::int32_t newRoomsY = message.readBits(32);
    if (message.overflowed())
        return refuse("the message ends before the room grid");
    // The size is known already; comparing it also catches a body whose earlier parts were read
    // out of step.
    if (newRoomsX != gridColumns || newRoomsY != gridRows) {
        return refuse("a room grid of " + std::to_string(newRoomsX) + " x " + std::to_string(newRoomsY)
            + " cells does not match " + std::to_string(gridColumns) + " x " + std::to_string(gridRows));
    }
    // Which cells the rooms read so far cover. Origins come column by column, so a room's cells are claimed
    // before the reader reaches them; a record in a claimed cell would overlap.
    std::vector<std::vector<bool>> covered(
        static_cast<std::size_t>(gridColumns), std::vector<bool>(static_cast<std::size_t>(gridRows), false));
    // Only records are kept at this stage. Room objects are created after the last check, so a
    // refusal has none to undo.
    std::vector<WireRoom> newRooms;
    for (int x = 0; x < gridColumns; ++x) {
        for (int y = 0; y < gridRows; ++y) {
            if (!readFlag(message))
                continue;
            WireRoom room;
            room.x = x;
            room.y = y;
            room.type = message.readBits(32);
            room.cellsWide = message.readBits(32);
            room.cellsHigh = message.readBits(32);
            room.brightSky = readFlag(message);
            if (message.overflowed())
                return refuse("the message ends inside the room grid");
            const std::string where = "the room at cell (" + std::to_string(x) + "," + std::to_string(y) + ")";
            if (room.type < 0 || room.type > RoomDatabase::MAX_ROOM_TYPE)
                return refuse(where + " has the unknown room type " + std::to_string(room.type));
            // The limits of 1 to 2 are tested first, so the sums that follow cannot overflow, and
            // the loop below indexes covered only inside the grid.
            if (room.cellsWide < 1 || room.cellsWide > 2 || room.cellsHigh < 1 || room.cellsHigh > 2
                || x + room.cellsWide > gridColumns || y + room.cellsHigh > gridRows) {
                return refuse(where + " of " + std::to_string(room.cellsWide) + " x " + std::to_string(room.cellsHigh)
                    + " cells leaves the " + std::to_string(gridColumns) + " x " + std::to_string(gridRows) + " grid");
            }
            // Claims every cell of the room. A 2 x 2 room at (0,0) takes (0,0), (0,1), (1,0) and
            // (1,1), and a set flag in any of the last three then counts as an overlap.
            for (int cx = x; cx < x + room.cellsWide; ++cx) {
                for (int cy = y; cy < y + room.cellsHigh; ++cy) {
                    if (covered[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)])
                        return refuse(where + " overlaps another room");
                    covered[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)] = true;
                }
            }
            newRooms.push_back(room);
        }
    }
    // Inside the loops overflow is tested only after a set flag, so a message that ends among
    // clear flags is caught here.
    if (message.overflowed())
        return refuse("the message ends inside the room grid");

    // The whole body is good: the level takes it.
    isIntermission = h.isIntermission;
    // No step from here on returns false, so the level does not end up with a mix of old and new
    // values through a refusal.
    isCustomWorld = h.isCustomWorld;
    hardMode = h.hardMode;
    intermissionType = static_cast<std::uint8_t>(h.intermissionType);
    hasTrees = h.hasTrees;
    customRoomName = std::move(h.customRoomName);
    customMusic = std::move(h.customMusic);
    customBossMusic = std::move(h.customBossMusic);
    openTop = h.openTop;
    openLeft = h.openLeft;
    openRight = h.openRight;
    floor = h.floor;
    levelType = h.levelType;
    levelFeel = h.levelFeel;
    numPlayers = h.numPlayers;
    // Derived, not sent: level types 4 to 7 are the branch acts.
    isBranch = levelType >= 4 && levelType <= 7;
    newGamePlus = h.newGamePlus;
    harmfulFluid = h.harmfulFluid;
    skyType = h.skyType;
    roomWidth = h.roomWidth;
    roomHeight = h.roomHeight;
    hazeAlpha = h.hazeAlpha;
    exitX = h.exitX;
    exitY = h.exitY;
    branchExitX = h.branchExitX;
    branchExitY = h.branchExitY;
    shopRoomX = h.shopRoomX;
    shopRoomY = h.shopRoomY;
    markerX = h.markerX;
    markerY = h.markerY;

    // Called before the new tiles and fluid are swapped in, so that the grids read from the
    // message are the ones that remain.
    setDimensions(h.width, h.height);
    tiles.swap(newTiles);
    entrances = std::move(newEntrances);
    fluid.swap(newFluid);
    // Covers the whole grid and works from the tiles, so it has to follow the swaps.
    generateCollisionFlags(0, 0, width - 1, height - 1);
    generateDisplayIndices();

    // The grid holds plain pointers to rooms that ownedRooms owns. They are cleared first, so none
    // is left pointing at a destroyed room.
    for (auto& column : roomGrid)
        std::fill(column.begin(), column.end(), nullptr);
    ownedRooms.clear();
    roomsX = gridColumns;
    roomsY = gridRows;
    // Sized before the loop below, since setRoom places each room into this grid.
    roomGrid.assign(static_cast<std::size_t>(roomsX), std::vector<Room*>(static_cast<std::size_t>(roomsY), nullptr));
    for (const WireRoom& record : newRooms) {
        auto room
            = std::make_unique<Room>(levelType, record.type, record.cellsWide, record.cellsHigh, roomWidth, roomHeight);
        // The shop flag is not sent on its own; it follows from a bit of the room type.
        if ((record.type & Room::BIT_SHOP) != 0)
            room->isShopRoom = true;
        room->isBrightSkyRoom = record.brightSky;
        // Hands the room over to the level. The records were checked for bounds and overlap, so
        // each has its cells to itself.
        setRoom(record.x, record.y, std::move(room));
    }
    // Comes last, when both tiles and rooms are the new ones.
    rebuildMinimap();
    return true;
}
