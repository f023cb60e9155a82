/*
 * Sends levels through a Message and back, and checks both what arrives and what is turned away.
 * Whole act floors are written, read into a tiny client level and written again, and the two
 * bodies must be equal byte for byte. A small level is then read back field by field, which fixes
 * the order and width of everything in the body. Bad bodies come from a struct of field values
 * that each case changes before it is turned into a message, and from a real body cut short. A
 * refused body must leave the client's level exactly as it was built and must log the reason.
 */
#include "level/Level.h"
#include "level/Room.h"
#include "level/WireFloorSupport.h"
#include "net/wire/Message.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives the tests the 1 x 1 level that every read starts from, and the check that a failed read
// changed nothing in it. The values in that check are those of a level fresh from clientLevel().
class LevelWireTest : public TempFolderTest {
protected:
    // The level a client builds before it reads the body.
    static std::unique_ptr<Level> clientLevel() { return std::make_unique<Level>(1, 1, 1, 1, 0); }

    // A refused body leaves the client's level as it was built.
    static void expectUntouched(const Level& level)
    {
        EXPECT_EQ(level.width, 1);
        EXPECT_EQ(level.height, 1);
        EXPECT_EQ(level.roomsX, 1);
        EXPECT_EQ(level.roomsY, 1);
        EXPECT_EQ(level.levelType, 0);
        EXPECT_EQ(level.floor, 0);
        // A tile has four fluid cells, two across and two down, so a level of one tile has 4.
        // Another size here would mean the fluid grid was resized before the body was refused.
        EXPECT_EQ(level.fluid.size(), 4u);
        EXPECT_TRUE(level.entrances.empty());
        EXPECT_EQ(level.getRoom(0, 0), nullptr);
        EXPECT_EQ(level.getTile(0, 0)->type, Tile::EMPTY);
    }
};

// The float's bit pattern as an integer, the form in which the haze travels. The bytes are copied,
// not converted: 0.5f gives 0x3F000000, where a cast would give 0. NaN can be written this way
// too.
std::int32_t bitsOf(float value)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The tile positions of the entrance tiles, top row first, left to right.
std::vector<sf::Vector2i> entrancesInRowOrder(const Level& level)
{
    // The body has no list of entrances, so the client has to collect them from the tiles it
    // reads. Vectors compare element by element, so the order counts: an entrance at (5, 0) comes
    // before one at (2, 1).
    std::vector<sf::Vector2i> found;
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            if (level.getTile(x, y)->type == Tile::ENTRANCE)
                found.emplace_back(x, y);
        }
    }
    return found;
}

} // namespace

// ---- Round trip -------------------------------------------------------------------------------------------------

TEST_F(LevelWireTest, EveryActsFloorCrossesTheWireWithinTheLimit)
{
    const auto cellSizes = actCellSizes(TARNVEL_SOURCE_DIR "/data/rooms.json");
    ASSERT_EQ(cellSizes.size(), 12u);
    for (const ActFloor& shape : actFloors()) {
        SCOPED_TRACE("act " + std::to_string(shape.act));
        auto source = makeActFloor(shape, cellSizes);
        // The flags depend on the act so that the floors carry different values through the same
        // fields. Act 3 is in hard mode with new game plus, act 5 in hard mode with rising water,
        // act 7 in hard mode with harmful fluid.
        source->hardMode = shape.act % 2 == 1;
        source->levelFeel = shape.act == 5 ? Level::FEEL_RISING_WATER : Level::FEEL_NONE;
        source->harmfulFluid = shape.act == 7;
        source->newGamePlus = shape.act == 3;
        // The branch exit has to lie inside the grid, because the reader refuses a marked tile
        // outside it. A third of the width and the row above the bottom one do so on a floor of
        // any usual size.
        source->branchExitX = source->width / 3;
        source->branchExitY = source->height - 2;

        auto written = writeLevelData(*source);
        ASSERT_FALSE(written->overflowed());
        EXPECT_LE(written->getSize(), Level::LEVEL_MESSAGE_CAPACITY);
        RecordProperty("act" + std::to_string(shape.act) + "_bytes", written->getSize());

        auto client = clientLevel();
        ASSERT_TRUE(client->deserializeTileData(*readerOf(*written)));
        EXPECT_TRUE(client->isClientSide);
        // No branch flag is in the body. The client works it out from the act, and acts 4 to 7 are
        // the branches.
        EXPECT_EQ(client->isBranch, shape.act >= 4 && shape.act <= 7);
        EXPECT_EQ(client->roomWidth, source->roomWidth);
        EXPECT_EQ(client->roomsY, source->roomsY);
        EXPECT_EQ(client->levelFeel, source->levelFeel);
        EXPECT_EQ(client->hazeAlpha, source->hazeAlpha);
        EXPECT_EQ(client->entrances, entrancesInRowOrder(*source));
        EXPECT_EQ(client->fluid, source->fluid);
        // Reading a floor asks for a new minimap, except in act 9 or when the grid is a single
        // tile wide or high.
        EXPECT_EQ(client->minimapRebuildRequested, shape.act != 9 && source->width > 1 && source->height > 1);

        // The tile fields that travel are the server's, and the derived data is rebuilt: display indices,
        // collision bytes and faces as the server has them.
        ASSERT_EQ(client->width, source->width);
        ASSERT_EQ(client->height, source->height);
        for (int x = 0; x < source->width; ++x) {
            for (int y = 0; y < source->height; ++y) {
                const Tile& a = *source->getTile(x, y);
                const Tile& b = *client->getTile(x, y);
                // One assertion covers all the fields and ends the test at the first bad tile, so
                // a broken reader does not print thousands of failures. The message gives the
                // server's value first, then the client's.
                ASSERT_TRUE(a.type == b.type && a.background == b.background && a.farground == b.farground
                    && a.midground == b.midground && a.foreground == b.foreground && a.closeground == b.closeground
                    && a.minLight == b.minLight && a.explored == b.explored && a.indestructible == b.indestructible)
                    << "tile " << x << "," << y << ": type " << int(a.type) << "/" << int(b.type) << " layers "
                    << a.background << "/" << b.background << " " << a.farground << "/" << b.farground << " "
                    << a.midground << "/" << b.midground << " " << a.foreground << "/" << b.foreground << " "
                    << a.closeground << "/" << b.closeground << " light " << a.minLight << "/" << b.minLight;
                // None of these fields is in the body. They match only if the client rebuilds its
                // collision data after all tiles are in, since the open faces of a tile depend on
                // its neighbours.
                ASSERT_TRUE(a.solid == b.solid && a.platform == b.platform && a.openLeft == b.openLeft
                    && a.openTop == b.openTop && a.openRight == b.openRight && a.openBottom == b.openBottom)
                    << "tile " << x << "," << y;
            }
        }
        // The room grid has the server's shape; a room of two cells is one room in both.
        for (int gx = 0; gx < source->roomsX; ++gx) {
            for (int gy = 0; gy < source->roomsY; ++gy) {
                const Room* a = source->getRoom(gx, gy);
                const Room* b = client->getRoom(gx, gy);
                // Every cell of these floors belongs to a room. Stop here if the client has none,
                // because the lines below dereference the pointer.
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->roomType, a->roomType);
                EXPECT_EQ(b->act, shape.act);
                EXPECT_EQ(b->getCellsWide(), a->getCellsWide());
                EXPECT_EQ(b->getCellsHigh(), a->getCellsHigh());
                EXPECT_EQ(b->isBrightSkyRoom, a->isBrightSkyRoom);
                EXPECT_EQ(b->isShopRoom, a->isShopRoom);
                // Compares pointers, not contents. For a room two cells wide at (1, 0), the lookup
                // at (2, 0) has to return the same object as the one at its origin (1, 0), not a
                // second room with equal fields.
                EXPECT_EQ(b, client->getRoom(a->gridX, a->gridY));
            }
        }
        // Everything that travels came back: the client's level writes the very same body.
        auto again = writeLevelData(*client);
        // The sizes must agree first, or memcmp could read past the end of the shorter body.
        ASSERT_EQ(again->getSize(), written->getSize());
        EXPECT_EQ(0, std::memcmp(again->getData(), written->getData(), static_cast<std::size_t>(written->getSize())));
    }
}

// ---- The body bit by bit ------------------------------------------------------------------------------------------

TEST_F(LevelWireTest, TheBodyHoldsItsFieldsInOrderAndRepeatsCostNineBits)
{
    // The two flags switch optional parts of the header on and off independently: an intermission
    // adds its 32-bit type, a custom world adds one flag and three strings. All four combinations
    // are read, so a part written in the wrong place shifts every field after it.
    for (const bool intermission : { false, true }) {
        for (const bool custom : { false, true }) {
            SCOPED_TRACE(std::string(intermission ? "intermission" : "floor") + (custom ? ", custom world" : ""));
            // Four alike tiles in one room two cells wide; one wet fluid cell.
            Level level(2, 1, 2, 1, 0);
            // The grid is two room cells of 2 x 1 tiles, so 4 x 1 tiles in all, and this one room
            // covers both cells.
            level.setRoom(0, 0, std::make_unique<Room>(0, Room::BIT_WIDE | Room::BIT_LEFT, 2, 1, 2, 1));
            level.getRoom(0, 0)->isBrightSkyRoom = true;
            for (int x = 0; x < 4; ++x) {
                // The foreground is not set and keeps its default of -1, which is why the first
                // tile below is expected to write 65535 for it although the start value is zero.
                Tile& tile = *level.getTile(x, 0);
                tile.type = Tile::SOLID;
                tile.background = 5;
                tile.farground = -1;
                tile.midground = 0;
                tile.closeground = 7;
                tile.minLight = 40;
                tile.explored = true;
            }
            level.fluid[3] = 50;
            level.isIntermission = intermission;
            level.intermissionType = 9;
            level.isCustomWorld = custom;
            level.customMusic = "ab";
            // Floor, level type, feel and player count follow each other in the body as 32-bit
            // numbers. Here they are 6, 2, 13 and 3, all different, so two of them in the wrong
            // order would be noticed.
            level.floor = 6;
            level.levelType = 2;
            level.levelFeel = 13;
            level.numPlayers = 3;
            level.skyType = 4;
            level.hazeAlpha = 0.5f;
            level.exitX = 3;
            level.exitY = 0;
            level.markerX = 1;
            Message message(256);
            ASSERT_TRUE(level.serializeTileData(message));

            // A second message over the written bytes starts reading at the front. The two 32-bit
            // reads step over what stands before the body, which begins at bit 64.
            Message r(message.getData(), message.getSize());
            r.readBits(32, true);
            r.readBits(32, true);
            // With true as the last argument the bits are plain and move the cursor by exactly
            // their number. Without it whole bytes go through the Huffman code and cost a varying
            // number of bits, so reader and writer must agree on the argument for every field.
            EXPECT_EQ(r.readBits(1, true), intermission ? 1 : 0);
            EXPECT_EQ(r.readBits(1, true), custom ? 1 : 0);
            EXPECT_EQ(r.readBits(1, true), 0); // hard mode
            if (intermission) {
                EXPECT_EQ(r.readBits(32), 9);
            }
            if (custom) {
                EXPECT_EQ(r.readBits(1, true), 0); // trees
                const int before = r.getBitCursor();
                EXPECT_EQ(r.readString(), "");
                // The 11-bit length in the message's coding: three plain bits and the code of a zero byte.
                EXPECT_EQ(r.getBitCursor() - before, 3 + Message::huffmanCodeLength(0));
                EXPECT_EQ(r.readString(), "ab");
                EXPECT_EQ(r.readString(), "");
            }
            EXPECT_EQ(r.readBits(1, true), 0); // open top, left, right (act 2 is closed)
            EXPECT_EQ(r.readBits(1, true), 0);
            EXPECT_EQ(r.readBits(1, true), 0);
            for (const std::int32_t expected : { 6, 2, 13, 3 }) // floor, level type, feel, players
                EXPECT_EQ(r.readBits(32), expected);
            EXPECT_EQ(r.readBits(1, true), 0); // new game plus
            EXPECT_EQ(r.readBits(1, true), 0); // harmful fluid
            EXPECT_EQ(r.readBits(32), 4);
            EXPECT_EQ(r.readBits(32), 1);
            EXPECT_EQ(r.readBits(8), 4);
            EXPECT_EQ(r.readBits(32), 2);
            EXPECT_EQ(r.readBits(32), 1);
            EXPECT_EQ(r.readBits(32), bitsOf(0.5f));
            for (const std::int32_t expected : { 3, 0, -1, -1, -1, -1, 1, -1 }) // exit, branch exit, shop, marker
                EXPECT_EQ(r.readBits(32), expected);

            // The first tile against the zero start values: type 1, background 5, farground -1 as 65535,
            // midground 0 repeats, foreground -1, closeground 7, light 40, explored, not indestructible.
            EXPECT_EQ(r.readBits(1, true), 0);
            EXPECT_EQ(r.readBits(8), 1);
            for (const std::int32_t expected : { 5, 65535, -2, 65535, 7, 40 }) {
                // The -2 in the list is a mark for this loop, not a value in the body: the field
                // repeats, so its flag is 1 and no 16 bits follow. A real negative value cannot be
                // confused with it, since -1 is read as 65535.
                if (expected == -2) {
                    EXPECT_EQ(r.readBits(1, true), 1);
                    continue;
                }
                EXPECT_EQ(r.readBits(1, true), 0);
                EXPECT_EQ(r.readBits(16), expected);
            }
            EXPECT_EQ(r.readBits(1, true), 1);
            EXPECT_EQ(r.readBits(1, true), 0);
            for (int x = 1; x < 4; ++x) {
                const int before = r.getBitCursor();
                // Seven repeat flags, for the type, the five layers and the light, are all 1.
                // Explored and indestructible have no repeat flag and are written every time.
                // Explored is the lower of the two bits, so true and false read as 1.
                EXPECT_EQ(r.readBits(7, true), 0x7F);
                EXPECT_EQ(r.readBits(2, true), 1);
                EXPECT_EQ(r.getBitCursor() - before, 9);
            }
            // Fluid: 8 x 2 cells, the fourth holds 50.
            for (int i = 0; i < 16; ++i) {
                // A cell is compared with the one before it, starting from zero, so a single wet
                // cell costs two changes. Cells 0 to 2 repeat 0, cell 3 changes to 50, cell 4
                // changes back to 0, and cells 5 to 15 repeat that.
                const bool changes = i == 3 || i == 4;
                EXPECT_EQ(r.readBits(1, true), changes ? 0 : 1) << "cell " << i;
                if (changes) {
                    EXPECT_EQ(r.readBits(8), i == 3 ? 50 : 0);
                }
            }
            // Rooms: one record at the origin cell of the wide room, an empty flag for its second cell.
            EXPECT_EQ(r.readBits(32), 2);
            EXPECT_EQ(r.readBits(32), 1);
            EXPECT_EQ(r.readBits(1, true), 1);
            EXPECT_EQ(r.readBits(32), Room::BIT_WIDE | Room::BIT_LEFT);
            EXPECT_EQ(r.readBits(32), 2);
            EXPECT_EQ(r.readBits(32), 1);
            EXPECT_EQ(r.readBits(1, true), 1);
            EXPECT_EQ(r.readBits(1, true), 0);
            EXPECT_FALSE(r.overflowed());
            // At most one byte may remain, which leaves room for the padding of the last byte but
            // not for another field.
            EXPECT_LE(r.getSize() * 8 - r.getBitCursor(), 8);
        }
    }
    EXPECT_TRUE(logContains("Level::serializeTileData(). Dimensions:(4, 1)"));
    EXPECT_TRUE(logContains("Level::serializeData Normal tile data size: 80.5 bytes."));
}

// ---- Bodies that must be refused ----------------------------------------------------------------------------------

namespace {

// A body written field by field, so that a test can put any value anywhere. The defaults are a good body: a
// 4 x 2 level of two room cells of 2 x 2 tiles, every tile and fluid cell repeating the zero start values.
struct Body {
    bool custom = false;
    // 2047 is the largest length that 11 bits can declare.
    int nameLength = -1; // with custom: >= 0 declares 2047 characters, writes this many and ends the body
    std::int32_t floor = 2;
    std::int32_t levelType = 0;
    std::int32_t players = 1;
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::int32_t skyType = 0;
    std::int32_t roomWidth = 2;
    std::int32_t roomHeight = 2;
    float hazeAlpha = 0.5f;
    // The last column and last row of the 4 x 2 grid, so one more in either direction is already
    // outside.
    std::int32_t exitX = 3;
    std::int32_t exitY = 1;
    std::int32_t shopX = -1;
    std::int32_t markerY = -1;
    bool fatTiles = false; // every tile field written out instead of repeated
    std::int64_t tiles = -1; // tiles written, and then the body ends; -1: width x height
    std::int64_t fluidCells = -1; // fluid cells written, and then the body ends; -1: four per tile
    std::int32_t roomsX = 2;
    std::int32_t roomsY = 1;
    // One cell of the room grid. Type and size are written only for an origin; for any other cell
    // the body has a single 0 bit, whether a wide room covers the cell or no room does.
    struct Cell {
        bool origin;
        std::int32_t type;
        std::int32_t wide;
        std::int32_t high;
    };
    std::vector<Cell> cells = { { true, 1, 1, 1 }, { true, 4, 1, 1 } };
};

// Writes the fields in the order the reader expects, without checking any of them. It has to
// follow every change to the body's layout, or the good bodies in the table below will be refused.
std::unique_ptr<Message> write(const Body& b)
{
    auto m = std::make_unique<Message>(Level::LEVEL_MESSAGE_CAPACITY);
    auto flag = [&](bool v) { m->writeBits(v ? 1 : 0, 1, true); };
    flag(false);
    flag(b.custom);
    flag(false);
    if (b.custom) {
        flag(false);
        // Returns straight after the characters, so the message ends while the reader still
        // expects over two thousand more and none of the later header fields exist.
        if (b.nameLength >= 0) {
            m->writeBits(2047, 11);
            for (int i = 0; i < b.nameLength; ++i)
                m->writeBits('x', 8);
            return m;
        }
        for (int i = 0; i < 3; ++i)
            m->writeString("");
    }
    flag(false);
    flag(false);
    flag(false);
    for (const std::int32_t v : { b.floor, b.levelType, 0, b.players })
        m->writeBits(v, 32);
    flag(false);
    flag(false);
    m->writeBits(b.width, 32);
    m->writeBits(b.height, 32);
    m->writeBits(b.skyType, 8);
    m->writeBits(b.roomWidth, 32);
    m->writeBits(b.roomHeight, 32);
    m->writeBits(bitsOf(b.hazeAlpha), 32);
    for (const std::int32_t v : { b.exitX, b.exitY, -1, -1, b.shopX, -1, -1, b.markerY })
        m->writeBits(v, 32);
    // Multiplied in 64 bits, so that large sizes do not overflow. A zero or negative size gives a
    // count of zero or less, for example 4 x -2 = -8, and the loops below then write nothing.
    const std::int64_t tiles = b.tiles >= 0 ? b.tiles : std::int64_t(b.width) * b.height;
    for (std::int64_t i = 0; i < tiles && !m->overflowed(); ++i) {
        if (!b.fatTiles) {
            // The low seven bits are the repeat flags. The two high bits of the nine are zero: not
            // explored and not indestructible.
            m->writeBits(0x7F, 9, true);
            continue;
        }
        // Every field differs from the previous tile's.
        flag(false);
        // The values alternate 1, 2, 1, 2. Starting at 1 makes even the first tile differ from the
        // zero start values, so no field can be left out.
        m->writeBits(static_cast<std::int32_t>(1 + i % 2), 8);
        for (int f = 0; f < 6; ++f) {
            flag(false);
            m->writeBits(static_cast<std::int32_t>(1 + i % 2), 16);
        }
        flag(false);
        flag(false);
    }
    // An explicit tile count without a fluid count means that the body ends inside or right after
    // the tiles, so no fluid is written. Otherwise it is four cells per tile, 32 for the default
    // grid.
    const std::int64_t cells = b.fluidCells >= 0 ? b.fluidCells : (b.tiles >= 0 ? 0 : 4 * tiles);
    for (std::int64_t i = 0; i < cells && !m->overflowed(); ++i)
        flag(true);
    // Setting either count ends the body here, even when the count is complete. With fluidCells at
    // 32 the whole fluid grid is present and the first thing missing is the room grid.
    if (b.tiles >= 0 || b.fluidCells >= 0)
        return m;
    m->writeBits(b.roomsX, 32);
    m->writeBits(b.roomsY, 32);
    for (const Body::Cell& cell : b.cells) {
        flag(cell.origin);
        if (!cell.origin)
            continue;
        m->writeBits(cell.type, 32);
        m->writeBits(cell.wide, 32);
        m->writeBits(cell.high, 32);
        flag(false);
    }
    return m;
}

} // namespace

TEST_F(LevelWireTest, BadBodiesAreRefusedAndLeaveTheLevelAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(Body&)> change;
        const char* error; // empty: the body is good
    };
    const std::vector<Case> cases = {
        { "a good body", [](Body&) {}, "" },
        { "a good body with a cell no room covers",
            [](Body& b) {
                // Room 0 is one cell wide and does not reach cell 1, so that cell stays without a
                // room. This is allowed.
                b.cells[1] = { false, 0, 0, 0 };
            },
            "" },
        { "zero width", [](Body& b) { b.width = 0; }, "called with invalid w, h: 0, 2" },
        { "negative height", [](Body& b) { b.height = -2; }, "called with invalid w, h: 4, -2" },
        { "huge width",
            [](Body& b) {
                b.width = 2000000;
                // No tiles are written, and the level must be refused on its size alone, before
                // anything is read or allocated for four million tiles.
                b.tiles = 0;
            },
            "called with invalid w, h: 2000000, 2" },
        { "a grid the message cannot hold",
            [](Body& b) {
                b.width = 1000;
                b.height = 1000;
                b.tiles = 10;
            },
            "tiles cannot fit" },
        { "a grid larger than the rest of the body",
            [](Body& b) {
                // 200 x 100 is 20000 tiles. Even if everything repeats, a tile takes 9 bits and
                // its four fluid cells 4 more, 32500 bytes in all, while this body ends right
                // after the header.
                b.width = 200;
                b.height = 100;
                b.tiles = 0;
            },
            "tiles cannot fit" },
        { "zero room width", [](Body& b) { b.roomWidth = 0; }, "out of range" },
        { "a room width that does not divide the grid", [](Body& b) { b.roomWidth = 3; }, "do not divide" },
        { "a room cell wider than a room can be",
            [](Body& b) {
                b.width = 300;
                b.height = 1;
                b.roomWidth = 300;
                b.roomHeight = 1;
                // The default exit is in row 1, which a grid one tile high does not have. Without
                // this line the body would also have a marked tile outside the grid.
                b.exitY = 0;
            },
            "out of range" },
        { "an act that does not exist", [](Body& b) { b.levelType = 12; }, "is no act" },
        { "a negative act", [](Body& b) { b.levelType = -1; }, "is no act" },
        { "a negative floor", [](Body& b) { b.floor = -1; }, "floor -1" },
        { "too many players", [](Body& b) { b.players = 5; }, "a party of 5" },
        { "an unknown sky", [](Body& b) { b.skyType = 6; }, "sky type 6" },
        { "a haze that is no number", [](Body& b) { b.hazeAlpha = std::numeric_limits<float>::quiet_NaN(); },
            "haze alpha" },
        { "a haze above 1", [](Body& b) { b.hazeAlpha = 2.f; }, "haze alpha" },
        { "an exit right of the grid", [](Body& b) { b.exitX = 4; }, "marked tile" },
        { "a marker above -1", [](Body& b) { b.markerY = -2; }, "marked tile" },
        { "a shop room outside the room grid", [](Body& b) { b.shopX = 2; }, "shop room" },
        { "a room grid that does not match the tiles", [](Body& b) { b.roomsX = 3; }, "does not match" },
        { "a zero room grid", [](Body& b) { b.roomsX = b.roomsY = 0; }, "does not match" },
        { "a room three cells wide",
            [](Body& b) {
                b.cells = { { true, 1, 3, 1 } };
            },
            "leaves the" },
        { "a room of no cells",
            [](Body& b) {
                b.cells = { { true, 1, 0, 1 } };
            },
            "leaves the" },
        { "a room reaching past the grid",
            [](Body& b) {
                // The room starts in column 1 and is two cells wide, so it would need column 2,
                // but the grid ends at column 1.
                b.cells[1] = { true, 1, 2, 1 };
            },
            "leaves the" },
        { "a room taller than the grid",
            [](Body& b) {
                b.cells[0] = { true, 1, 1, 2 };
            },
            "leaves the" },
        { "overlapping rooms",
            [](Body& b) {
                // The first room now covers columns 0 and 1, while cell 1 still declares an origin
                // of its own.
                b.cells[0] = { true, 1, 2, 1 };
            },
            "overlaps another room" },
        { "a negative room type",
            [](Body& b) {
                b.cells[1] = { true, -1, 1, 1 };
            },
            "unknown room type" },
        { "a string longer than the body",
            [](Body& b) {
                b.custom = true;
                b.nameLength = 30;
            },
            "ends inside the header" },
        { "tiles cut short",
            [](Body& b) {
                // Seven of the eight tiles. Written out in full they take far more than 9 bits
                // each, so the body is long enough to pass the check that the tiles can fit, and
                // the reader runs out in the middle of the grid instead.
                b.fatTiles = true;
                b.tiles = 7;
            },
            "ends inside the tiles" },
        { "fluid cut short",
            [](Body& b) {
                b.fatTiles = true;
                // 20 of the 32 fluid cells, after a complete set of tiles.
                b.fluidCells = 20;
            },
            "ends inside the fluid grid" },
        { "no room grid", [](Body& b) { b.fluidCells = 32; }, "ends before the room grid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body body;
        c.change(body);
        auto written = write(body);
        // The message itself has to be intact, so that a refusal comes from the values in the body
        // and not from a write that ran out of room.
        ASSERT_FALSE(written->overflowed());
        auto level = clientLevel();
        const bool good = std::string(c.error).empty();
        EXPECT_EQ(level->deserializeTileData(*readerOf(*written)), good);
        if (good) {
            EXPECT_EQ(level->width, 4);
            EXPECT_NE(level->getRoom(0, 0), nullptr);
        } else {
            expectUntouched(*level);
            EXPECT_TRUE(logContains(c.error));
        }
    }
}

TEST_F(LevelWireTest, ARealBodyCutAnywhereIsRefused)
{
    auto source = makeWireFloor(0, 3, 2, 20, 12);
    auto written = writeLevelData(*source);
    const int size = written->getSize();
    // Keeping 8 bytes leaves only the 64 bits before the body, 12 leaves four bytes of header, and
    // the larger cuts fall further on. Cutting just two bytes takes away the end of the room
    // records, so the reader has to notice the end even at its last fields.
    for (const int keep : { 8, 12, size / 4, size / 2, (size * 9) / 10, size - 2 }) {
        SCOPED_TRACE("bytes kept: " + std::to_string(keep));
        Message cut(written->getData(), keep);
        // Moves the cursor to the start of the body, where deserializeTileData begins to read.
        // Even the shortest cut has these 64 bits.
        cut.readBits(32, true);
        cut.readBits(32, true);
        auto level = clientLevel();
        EXPECT_FALSE(level->deserializeTileData(cut));
        expectUntouched(*level);
    }
    EXPECT_TRUE(logContains("the level data is refused"));
}

TEST_F(LevelWireTest, ALevelTooLargeForTheMessageIsNotWritten)
{
    auto source = makeWireFloor(5, 5, 14, 20, 12);
    // 4096 bytes are too few for this floor. The writer reports it in three ways: it returns
    // false, the message stays marked as overflowed, and the log says so. A caller has to look at
    // one of the first two before sending.
    Message small(4096);
    EXPECT_FALSE(source->serializeTileData(small));
    EXPECT_TRUE(small.overflowed());
    EXPECT_TRUE(logContains("does not fit the message; it must not be sent"));
}
