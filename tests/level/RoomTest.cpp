/*
 * Checks the room itself: construction and copying, reading and writing its JSON record, resizing,
 * shifting and painting tiles, the packing of its type bits, the monster budget and the making of
 * uids. The fixture's loadText and write form a round trip, and many checks compare the written
 * text exactly, so they depend on member order and number format. A room's type is passed to load
 * separately and is not part of the record. Tables of cases drive the refused records, the painted
 * tiles and the budgets. Clamped or refused input is confirmed through the log as well as through
 * the room's state.
 */
#include "level/Room.h"
#include "base/Random.h"
#include "level/RoomJson.h"
#include "support/TempFolderTest.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class RoomTest : public TempFolderTest {
protected:
    // Parses the text and loads it into the room with the type.
    static bool loadText(Room& room, const std::string& text, int type)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        // An EXPECT, because the fatal ASSERT macros can only be used in functions that return
        // void.
        EXPECT_FALSE(document.HasParseError()) << text;
        // The document is destroyed on return, so the room has to hold its own copies of all
        // strings it read.
        return room.load(document, type);
    }

    static std::string write(const Room& room)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // This writer adds no white space, so the result can be compared with a record written as
        // one line.
        room.writeRecord(writer);
        return buffer.GetString();
    }

    // A one-cell room of 2 x 2 tiles (12 numbers a row).
    static Room smallRoom() { return Room(0, 0, 1, 1, 2, 2); }

    int countLines(const std::string& text) const
    {
        const auto lines = logLines();
        // Counts lines, not occurrences: a line that holds the text twice counts once.
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

// Two rows of two tiles, six numbers a tile. The first is the type, the second the background, the
// fourth the midground and the last the closeground; -1 is an empty layer. Records go row by row,
// while room.tiles is indexed column first.
const std::string EMPTY_TILES = R"("tiles":[[0,-1,-1,-1,-1,-1,0,-1,-1,-1,-1,-1],[0,-1,-1,-1,-1,-1,0,-1,-1,-1,-1,-1]])";

// ---- Construction and copies ------------------------------------------------------------------------------------

TEST_F(RoomTest, ConstructionSizesTheGridAndTakesTheExitsButNotTheFlags)
{
    // The two exits end up in linkBits 0 and 7. The shop bit is ignored until setRoomTypeFlags
    // runs, and the width of two cells comes from the grid argument, giving 2 * 12 = 24 columns.
    const Room room(3, Room::BIT_LEFT | Room::BIT_DOWN_2 | Room::BIT_SHOP | Room::BIT_WIDE, 2, 1, 12, 8);
    EXPECT_EQ(room.width, 24);
    EXPECT_EQ(room.height, 8);
    ASSERT_EQ(room.tiles.size(), 24u);
    ASSERT_EQ(room.tiles[0].size(), 8u);
    EXPECT_EQ(room.tiles[23][7].exitKind, Tile::EXIT_NONE);
    EXPECT_EQ(room.tiles[23][7].midground, -1);
    EXPECT_EQ(room.tiles[23][7].revealDelay, 20);
    EXPECT_TRUE(room.linkBits[0]);
    EXPECT_TRUE(room.linkBits[7]);
    // Only the exits are counted, not the shop or wide bits.
    EXPECT_EQ(room.countTypeBits(), 2);
    EXPECT_FALSE(room.isShopRoom);
    EXPECT_EQ(room.gridX, -1);
    EXPECT_EQ(room.worldGravity, 0.16f);
    EXPECT_EQ(room.getCellsWide(), 2);
    EXPECT_EQ(room.getCellsHigh(), 1);
}

TEST_F(RoomTest, SizesOutOfRangeAreClampedWithAnError)
{
    // Each of the four sizes is out of range and logs its own error. The clamped values are then
    // multiplied: 2 cells of 1 tile give a width of 2.
    const Room room(0, 0, 3, 0, -5, Room::MAX_CELL_SIDE + 1);
    EXPECT_EQ(room.gridWidth, 2);
    EXPECT_EQ(room.gridHeight, 1);
    EXPECT_EQ(room.width, 2);
    EXPECT_EQ(room.height, Room::MAX_CELL_SIDE);
    EXPECT_EQ(countLines("ERROR  : Room::Room"), 4);
}

TEST_F(RoomTest, CopiesShareNothing)
{
    // The variable holds a list inside a vector inside a record, so a copy that shared anything at
    // a deeper level would show in the last check.
    Room stored = smallRoom();
    stored.entityLocations.emplace_back("Sign", 1.f, 2.f);
    EntityVariable list(EntityVariable::KIND_LIST, 0);
    list.name = "lines";
    list.list.emplace_back("", "hello");
    stored.entityLocations[0].variables.push_back(list);

    Room placed(stored);
    placed.tiles[1][1].type = Tile::SOLID;
    placed.linkBits[3] = true;
    placed.entityLocations[0].x = 99.f;
    placed.entityLocations[0].variables[0].list[0].text = "changed";
    placed.entityLocations.emplace_back("Chest", 0.f, 0.f);

    EXPECT_EQ(stored.tiles[1][1].type, Tile::EMPTY);
    EXPECT_FALSE(stored.linkBits[3]);
    ASSERT_EQ(stored.entityLocations.size(), 1u);
    EXPECT_EQ(stored.entityLocations[0].x, 1.f);
    EXPECT_EQ(stored.entityLocations[0].variables[0].list[0].text, "hello");
}

// ---- Reading and writing records --------------------------------------------------------------------------------

TEST_F(RoomTest, RecordRoundTripKeepsEveryMemberAndKind)
{
    // Written exactly as writeRecord does it, with the same member order, 176.0 for a whole float
    // and no white space, because the test compares complete strings.
    const std::string record
        = R"({"uid":"bakemon","name":"The Hall","worldNextRoom":"dofuzip",)"
          R"("worldFirstRoom":true,"worldBrightSkyRoom":true,"worldBrightSidesRoom":true,)"
          R"("worldHasTrees":true,"worldSkyType":3,"worldGravity":-250,"worldMusic":"m1",)"
          R"("worldBossMusic":"m2",)"
          R"("tiles":[[1,-1,2,-3,4,-32768,-128,32767,0,1,2,3],[9,-1,-1,160,-1,-1,0,-1,-1,-1,-1,-1]],)"
          R"("entities":[{"uid":"e1","links":["e2","e2"],"type":"Lever","x":176.0,"y":-8.5,)"
          R"("count":3,"scale":0.25,"open":true,"label":"hi","none":[],"empty":{},)"
          R"("attributes":[["ATTRIBUTE_LIFE_STEAL",2],[]],)"
          R"("condition":{"and":{"left":1,"right":[false]},"kind":"x"}},)"
          R"({"type":"Chest","x":0.0,"y":0.0}]})";
    Room room = smallRoom();
    // The exits come from this argument, so they do not appear in the text written back.
    ASSERT_TRUE(loadText(room, record, Room::BIT_LEFT | Room::BIT_UP_2));
    EXPECT_EQ(room.worldGravity, -0.25f);
    // The type is held in an unsigned byte, so -128 is stored as 128, yet the comparison below
    // shows that it is written as -128 again.
    EXPECT_EQ(room.tiles[1][0].type, static_cast<std::uint8_t>(-128));
    EXPECT_EQ(room.tiles[0][0].closeground, -32768);
    EXPECT_EQ(room.tiles[1][0].background, 32767);
    ASSERT_EQ(room.entityLocations.size(), 2u);
    const EntityLocation& lever = room.entityLocations[0];
    // A repeated link is kept, not merged.
    EXPECT_EQ(lever.links, (std::vector<std::string> { "e2", "e2" }));
    EXPECT_EQ(lever.y, -8.5f);
    // All members except uid, links, type, x and y become variables: count, scale, open, label,
    // none, empty, attributes and condition.
    ASSERT_EQ(lever.variables.size(), 8u);
    EXPECT_EQ(lever.findVariable("scale")->kind, EntityVariable::KIND_FLOAT);
    EXPECT_EQ(lever.findVariable("scale")->getFloat(), 0.25f);
    EXPECT_EQ(lever.findVariable("attributes")->list[0].list[0].text, "ATTRIBUTE_LIFE_STEAL");
    EXPECT_EQ(lever.findVariable("condition")->map.at("and").map.at("right").list[0].kind, EntityVariable::KIND_BOOL);
    // An entry of a map carries its name itself too, not only as the key.
    EXPECT_EQ(lever.findVariable("condition")->map.at("and").name, "and");

    EXPECT_EQ(write(room), record);
    // The written record reads back into the same record again.
    Room again = smallRoom();
    ASSERT_TRUE(loadText(again, write(room), Room::BIT_LEFT | Room::BIT_UP_2));
    EXPECT_EQ(write(again), record);
}

TEST_F(RoomTest, DefaultsAreOmittedAndReadBack)
{
    Room room = smallRoom();
    // worldHasTrees is a number here. A flag that is not a bool reads as false and does not refuse
    // the record, unlike a name or gravity of the wrong kind.
    ASSERT_TRUE(loadText(room, R"({"uid":"abc","worldFirstRoom":false,"worldHasTrees":1,)" + EMPTY_TILES + "}", 0));
    EXPECT_FALSE(room.worldFirstRoom);
    EXPECT_FALSE(room.worldHasTrees);
    EXPECT_EQ(room.worldGravity, 0.16f);
    EXPECT_EQ(write(room), R"({"uid":"abc",)" + EMPTY_TILES + "}");

    // 160 reads back as exactly the default and is then omitted.
    ASSERT_TRUE(loadText(room, R"({"uid":"abc","worldGravity":160,)" + EMPTY_TILES + "}", 0));
    EXPECT_EQ(room.worldGravity, 0.16f);
    EXPECT_EQ(write(room).find("worldGravity"), std::string::npos);
}

TEST_F(RoomTest, GravityIsStoredTimesAThousandTruncated)
{
    Room room = smallRoom();
    // The float nearest to 0.2 lies slightly above it, so truncating after the multiplication
    // still gives 200.
    ASSERT_TRUE(loadText(room, R"({"uid":"a","worldGravity":200,)" + EMPTY_TILES + "}", 0));
    EXPECT_FLOAT_EQ(room.worldGravity, 0.2f);
    EXPECT_NE(write(room).find(R"("worldGravity":200,)"), std::string::npos);
    // Truncated, not rounded: the float just below 0.155 times 1000 is 154.99998.
    room.worldGravity = std::nextafter(0.155f, 0.f);
    EXPECT_NE(write(room).find(R"("worldGravity":154,)"), std::string::npos);
    // 0.155 as a float lies just above 0.155, so a stored 155 reads and writes back unchanged.
    ASSERT_TRUE(loadText(room, R"({"uid":"a","worldGravity":155,)" + EMPTY_TILES + "}", 0));
    EXPECT_EQ(room.worldGravity, 0.155f);
    EXPECT_NE(write(room).find(R"("worldGravity":155,)"), std::string::npos);
    // Times 1000 this is far beyond an int. The result is held at the largest int, since
    // converting an out-of-range float is undefined.
    room.worldGravity = 1e30f;
    EXPECT_NE(write(room).find(R"("worldGravity":2147483647,)"), std::string::npos);
}

TEST_F(RoomTest, MissingUidStaysEmptyAndIsWrittenEmpty)
{
    Room room = smallRoom();
    // A room uid that is not a string counts as missing, whereas the same mistake in an entity
    // refuses the whole record.
    ASSERT_TRUE(loadText(room, R"({"uid":7,)" + EMPTY_TILES + "}", 0));
    EXPECT_EQ(room.uid, "");
    EXPECT_EQ(write(room), R"({"uid":"",)" + EMPTY_TILES + "}");
}

TEST_F(RoomTest, LegacyTileTypesBecomeEntitiesBeforeTheListedOnes)
{
    Room room(0, 0, 1, 1, 4, 3);
    std::string rows = "[";
    // Puts type 4 at column 1 of row 0, type 7 at column 0 of row 1 and type 5 at column 3 of row
    // 2. A scan by columns would meet the 7 first, so the expected order proves that the rows are
    // read one after another.
    for (int y = 0; y < 3; ++y) {
        rows += y > 0 ? ",[" : "[";
        for (int x = 0; x < 4; ++x) {
            int type = 0;
            if (x == 3 && y == 2) {
                type = 5;
            } else if (x == 1 && y == 0) {
                type = 4;
            } else if (x == 0 && y == 1) {
                type = 7;
            }
            rows += (x > 0 ? "," : "") + std::to_string(type) + ",-1,-1,-1,-1,-1";
        }
        rows += "]";
    }
    rows += "]";
    ASSERT_TRUE(loadText(room, R"({"uid":"a","tiles":)" + rows + R"(,"entities":[{"type":"Goblin"}]})", 0));
    ASSERT_EQ(room.entityLocations.size(), 4u);
    EXPECT_EQ(room.entityLocations[0].type, "Spikes");
    EXPECT_EQ(room.entityLocations[0].x, 16.f);
    EXPECT_EQ(room.entityLocations[1].type, "DartTrap");
    EXPECT_EQ(room.entityLocations[1].y, 16.f);
    EXPECT_EQ(room.entityLocations[2].type, "Chest");
    // The chest is set 5 pixels into its tile: 3 * 16 + 5 = 53.
    EXPECT_EQ(room.entityLocations[2].x, 53.f);
    EXPECT_EQ(room.entityLocations[2].y, 32.f);
    EXPECT_TRUE(room.entityLocations[2].variables.empty());
    // A missing position reads as 0.
    EXPECT_EQ(room.entityLocations[3].type, "Goblin");
    EXPECT_EQ(room.entityLocations[3].x, 0.f);
    // Types 5 and 4 leave an empty tile behind, but the tile under the dart trap turns solid.
    EXPECT_EQ(room.tiles[3][2].type, Tile::EMPTY);
    EXPECT_EQ(room.tiles[1][0].type, Tile::EMPTY);
    EXPECT_EQ(room.tiles[0][1].type, Tile::SOLID);
}

TEST_F(RoomTest, TallTypeLoadsIntoAGridTwiceAsHigh)
{
    Room room = smallRoom();
    // The tall bit alone makes load double the grid height, so the record must be allowed 2 * 2 =
    // 4 rows although the room was built with 2.
    const int type = Room::BIT_TALL | Room::BIT_RIGHT | Room::BIT_LEFT; // 4101
    const std::string row = "[0,-1,-1,-1,-1,-1,1,-1,-1,5,-1,-1]";
    ASSERT_TRUE(loadText(room, R"({"uid":"a","tiles":[)" + row + "," + row + "," + row + "," + row + "]}", type));
    EXPECT_EQ(room.gridHeight, 2);
    EXPECT_EQ(room.height, 4);
    EXPECT_EQ(room.roomType, 4101);
    EXPECT_EQ(room.tiles[1][3].midground, 5);
    EXPECT_EQ(room.countTypeBits(), 2);
    // Put together again from the exits and the grid height, and equal to the type that was
    // loaded.
    EXPECT_EQ(room.getRoomType(), 4101);
}

TEST_F(RoomTest, EmptyAndMissingRowsKeepDefaultTiles)
{
    Room room = smallRoom();
    room.tiles[0][1].type = Tile::SOLID; // loaded over: rows that the record leaves out stay as they were
    // An empty row is accepted and so is a missing one; a row with only part of its numbers is
    // refused, as the table further down shows.
    ASSERT_TRUE(loadText(room, R"({"uid":"a","tiles":[[]]})", 0));
    EXPECT_EQ(room.tiles[0][0].type, Tile::EMPTY);
    EXPECT_EQ(room.tiles[0][1].type, Tile::SOLID);
}

TEST_F(RoomTest, LinksThatAreNotAnArrayAreLoggedAndDropped)
{
    Room room = smallRoom();
    // Bad links cost the entity its links but not the room its record: load still returns true.
    ASSERT_TRUE(loadText(room, R"({"uid":"a",)" + EMPTY_TILES + R"(,"entities":[{"type":"Door","links":"b"}]})", 0));
    ASSERT_EQ(room.entityLocations.size(), 1u);
    EXPECT_TRUE(room.entityLocations[0].links.empty());
    EXPECT_TRUE(logContains("ERROR  : Room::load Found 'links' member in EntityLocation, but not a valid array."));
}

TEST_F(RoomTest, VariableKindsFollowTheJsonValue)
{
    Room room = smallRoom();
    // The way a number is written decides its kind: 3 is an int, while 3.0 and 1e2 are floats.
    // Null, and integers that do not fit 32 bits such as 3000000000, become an int of 0.
    ASSERT_TRUE(loadText(room,
        R"({"uid":"a",)" + EMPTY_TILES
            + R"(,"entities":[{"type":"T","i":3,"f":3.0,"e":1e2,"s":"3","l":[],"n":null,"big":3000000000,)"
              R"("low":-2147483648,"m":{"k":1,"k":2}}]})",
        0));
    const EntityLocation& location = room.entityLocations[0];
    struct Expected {
        const char* name;
        std::int32_t kind;
        // Stays 0 for text, lists and maps; the text "3" is not turned into a number.
        std::int32_t value;
    };
    for (const Expected& e : { Expected { "i", EntityVariable::KIND_INT, 3 },
             Expected { "n", EntityVariable::KIND_INT, 0 }, Expected { "big", EntityVariable::KIND_INT, 0 },
             Expected { "low", EntityVariable::KIND_INT, INT32_MIN }, Expected { "s", EntityVariable::KIND_TEXT, 0 },
             Expected { "l", EntityVariable::KIND_LIST, 0 }, Expected { "m", EntityVariable::KIND_MAP, 0 } }) {
        const EntityVariable* variable = location.findVariable(e.name);
        ASSERT_NE(variable, nullptr) << e.name;
        EXPECT_EQ(variable->kind, e.kind) << e.name;
        EXPECT_EQ(variable->value, e.value) << e.name;
    }
    EXPECT_EQ(location.findVariable("f")->kind, EntityVariable::KIND_FLOAT);
    EXPECT_EQ(location.findVariable("e")->getFloat(), 100.f);
    EXPECT_EQ(location.findVariable("m")->map.at("k").getInt(), 1); // the first of equal names wins
    // Writing does not restore what reading changed: null and the too large integer come out as 0,
    // 1e2 as 100.0, and the second "k" is gone.
    const std::string written = write(room);
    EXPECT_NE(written.find(R"("i":3,"f":3.0,"e":100.0,"s":"3","l":[],"n":0,"big":0,"low":-2147483648,"m":{"k":1}})"),
        std::string::npos)
        << written;
}

TEST_F(RoomTest, VariablesMadeInCodeAreWrittenByTheirContents)
{
    Room room = smallRoom();
    EntityLocation location("Sign", 16.f, 32.f);
    location.variables.emplace_back("lit", true);
    location.variables.emplace_back("spriteIndex", 3);
    EntityVariable speed(EntityVariable::KIND_FLOAT, 0);
    speed.name = "speed";
    speed.setFloat(1.5f);
    location.variables.push_back(speed);
    // With no entries, only the kind tells the writer to put {} here.
    EntityVariable emptyMap(EntityVariable::KIND_MAP, 0);
    emptyMap.name = "condition";
    location.variables.push_back(emptyMap);
    // An int variable with list elements is written as an array.
    EntityVariable filled("odd", 5);
    // The element outweighs the kind, so the 5 is not written and the variable comes back as a
    // list.
    filled.list.emplace_back("", false);
    location.variables.push_back(filled);
    room.entityLocations.push_back(location);

    const std::string written = write(room);
    // The entity has neither uid nor links, and both members are left out, so the object starts
    // with its type.
    EXPECT_NE(written.find(R"({"type":"Sign","x":16.0,"y":32.0,"lit":true,"spriteIndex":3,"speed":1.5,)"
                           R"("condition":{},"odd":[false]})"),
        std::string::npos)
        << written;
    Room back = smallRoom();
    ASSERT_TRUE(loadText(back, written, 0));
    const EntityLocation& read = back.entityLocations[0];
    EXPECT_EQ(read.findVariable("lit")->kind, EntityVariable::KIND_BOOL);
    EXPECT_TRUE(read.findVariable("lit")->getBool());
    EXPECT_EQ(read.findVariable("spriteIndex")->kind, EntityVariable::KIND_INT);
    EXPECT_EQ(read.findVariable("spriteIndex")->getInt(), 3);
    EXPECT_EQ(read.findVariable("speed")->getFloat(), 1.5f);
    EXPECT_EQ(read.findVariable("condition")->kind, EntityVariable::KIND_MAP);
    EXPECT_EQ(read.findVariable("odd")->kind, EntityVariable::KIND_LIST);
}

// Wraps the number 1 in depth arrays: nested(2) is "[[1]]".
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "[";
    }
    text += "1";
    for (int i = 0; i < depth; ++i) {
        text += "]";
    }
    return text;
}

TEST_F(RoomTest, NestingUpToTheLimitIsRead)
{
    Room room = smallRoom();
    // One array fewer than MAX_VARIABLE_DEPTH. The "nesting too deep" case uses exactly that many
    // and is refused, so the two tests fix the limit from both sides.
    ASSERT_TRUE(loadText(room,
        R"({"uid":"a",)" + EMPTY_TILES + R"(,"entities":[{"type":"T","v":)" + nested(Room::MAX_VARIABLE_DEPTH - 1)
            + "}]}",
        0));
}

struct RefusedCase {
    // Becomes part of the test's name, so it must be unique and may hold only letters, digits and
    // spaces.
    const char* what;
    std::string record;
};

class RoomRefusedTest : public RoomTest, public ::testing::WithParamInterface<RefusedCase> { };

// Everything set here differs from what a successful load would leave: the name, the wide grid,
// the exit, the solid tile and the old entity. A load that changed the room before it had checked
// the whole record would therefore be caught.
TEST_P(RoomRefusedTest, BadRecordIsRefusedAndTheRoomStaysAsItWas)
{
    Room room = smallRoom();
    room.name = "before";
    room.tiles[0][0].type = Tile::SOLID;
    room.entityLocations.emplace_back("Old", 1.f, 1.f);
    rapidjson::Document document;
    document.Parse(GetParam().record.c_str());
    // Each record has to be valid JSON, so that load itself does the refusing and not the parser.
    ASSERT_FALSE(document.HasParseError()) << GetParam().record;

    EXPECT_FALSE(room.load(document, Room::BIT_WIDE | Room::BIT_LEFT));
    // Exactly one line: the first problem ends the load.
    EXPECT_EQ(countLines("ERROR  : Room::load"), 1);
    EXPECT_EQ(room.name, "before");
    EXPECT_EQ(room.gridWidth, 1);
    EXPECT_EQ(room.roomType, 0);
    EXPECT_FALSE(room.linkBits[0]);
    EXPECT_EQ(room.tiles[0][0].type, Tile::SOLID);
    EXPECT_EQ(room.entityLocations.size(), 1u);
}

// The wide type makes rows of 4 tiles: 24 numbers.
const std::string ROW = "[0,-1,-1,-1,-1,-1,0,-1,-1,-1,-1,-1,0,-1,-1,-1,-1,-1,0,-1,-1,-1,-1,-1]";
// Two complete rows. It is built from ROW at start-up, so it has to stay below it in this file.
const std::string GOOD_TILES = R"("tiles":[)" + ROW + "," + ROW + "]";
std::string withTiles(const std::string& tiles)
{
    return R"({"uid":"x","name":"after","tiles":)" + tiles + "}";
}
// The tiles are valid, which leaves the entity as the only reason for a refusal.
std::string withEntity(const std::string& entity)
{
    return R"({"uid":"x","name":"after",)" + GOOD_TILES + R"(,"entities":[)" + entity + "]}";
}
std::string withMember(const std::string& member)
{
    return R"({"uid":"x",)" + member + "," + GOOD_TILES + "}";
}

// The substr calls cut the front off ROW so that another value can take its place: substr(2) drops
// "[0" and substr(5) drops "[0,-1". The long row loses its closing bracket and gains a 25th
// number.
INSTANTIATE_TEST_SUITE_P(Room, RoomRefusedTest,
    ::testing::Values(RefusedCase { "not an object", "[]" }, RefusedCase { "no tiles", R"({"uid":"x"})" },
        RefusedCase { "tiles not an array", withTiles("{}") },
        RefusedCase { "short row", withTiles("[[0,-1,-1,-1,-1,-1]]") },
        RefusedCase { "long row", withTiles("[" + ROW.substr(0, ROW.size() - 1) + ",0]]") },
        RefusedCase { "row not an array", withTiles("[5]") },
        RefusedCase { "too many rows", withTiles("[" + ROW + "," + ROW + "," + ROW + "]") },
        RefusedCase { "type above a byte", withTiles("[[256" + ROW.substr(2) + "]") },
        RefusedCase { "layer beyond 16 bits", withTiles("[[0,70000" + ROW.substr(5) + "]") },
        RefusedCase { "fractional tile value", withTiles("[[0.5" + ROW.substr(2) + "]") },
        RefusedCase { "text tile value", withTiles(R"([["0")" + ROW.substr(2) + "]") },
        RefusedCase { "name not a string", withMember(R"("name":5)") },
        RefusedCase { "music not a string", withMember(R"("worldMusic":[])") },
        RefusedCase { "gravity not an integer", withMember(R"("worldGravity":0.16)") },
        RefusedCase { "gravity beyond 32 bits", withMember(R"("worldGravity":4294967296)") },
        RefusedCase { "sky out of range", withMember(R"("worldSkyType":6)") },
        RefusedCase { "entities not an array", withMember(R"("entities":{})") },
        RefusedCase { "entity not an object", withEntity("3") },
        RefusedCase { "entity without type", withEntity(R"({"x":1})") },
        RefusedCase { "type not a string", withEntity(R"({"type":4})") },
        RefusedCase { "uid not a string", withEntity(R"({"type":"T","uid":1})") },
        RefusedCase { "x not a number", withEntity(R"({"type":"T","x":"1"})") },
        RefusedCase { "y beyond a float", withEntity(R"({"type":"T","y":1e300})") },
        RefusedCase { "float variable beyond a float", withEntity(R"({"type":"T","v":[1e39]})") },
        RefusedCase { "nesting too deep", withEntity(R"({"type":"T","v":)" + nested(Room::MAX_VARIABLE_DEPTH) + "}") }),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        std::string name = info.param.what;
        // GoogleTest allows only letters, digits and underscores in the names of parameterized
        // tests.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// ---- Tile operations --------------------------------------------------------------------------------------------

Room markedRoom(int cellWidth, int cellHeight)
{
    Room room(0, 0, 1, 1, cellWidth, cellHeight);
    for (int x = 0; x < room.width; ++x) {
        for (int y = 0; y < room.height; ++y) {
            // Each tile records where it came from: 1107 is column 11, row 7. The default of -1
            // then marks a tile that was not moved there.
            room.tiles[x][y].background = static_cast<std::int16_t>(100 * x + y);
        }
    }
    room.entityLocations.emplace_back("Goblin", 20.f, 30.f);
    return room;
}

TEST_F(RoomTest, GrowingKeepsTheContentsCentredWithTheOddColumnRight)
{
    Room room = markedRoom(12, 8);
    // Two more columns put one on each side: old column 0 moves to 1 and old column 11 to 12. The
    // returned offset is in tiles, and entities move by 16 pixels for each, here from 20 to 36.
    EXPECT_EQ(room.resizeRoomTo(14, 8), sf::Vector2i(1, 0));
    EXPECT_EQ(room.width, 14);
    // Does not follow the resize.
    EXPECT_EQ(room.widthOfSingleRoom, 12);
    EXPECT_EQ(room.tiles[1][0].background, 0);
    EXPECT_EQ(room.tiles[12][7].background, 1107);
    EXPECT_EQ(room.tiles[0][0].background, -1);
    EXPECT_EQ(room.tiles[13][0].background, -1);
    EXPECT_EQ(room.entityLocations[0].x, 36.f);
    EXPECT_TRUE(logContains("DEBUG  : Room::resizeRoomTo 14, 8"));

    Room odd = markedRoom(12, 8);
    // Three more columns and rows are halved downwards to 1, so one is added on the left and at
    // the top, and two on the right and at the bottom.
    EXPECT_EQ(odd.resizeRoomTo(15, 11), sf::Vector2i(1, 1));
    EXPECT_EQ(odd.tiles[12][8].background, 1107);
    EXPECT_EQ(odd.tiles[14][10].background, -1);
    EXPECT_EQ(odd.entityLocations[0].y, 46.f);
}

TEST_F(RoomTest, ShrinkingDropsTheRightColumnsAndMovesNothing)
{
    Room room = markedRoom(12, 8);
    // The offset is 0 when shrinking: columns 0 to 9 stay in place and 10 and 11 are dropped.
    EXPECT_EQ(room.resizeRoomTo(10, 8), sf::Vector2i(0, 0));
    EXPECT_EQ(room.width, 10);
    ASSERT_EQ(room.tiles.size(), 10u);
    EXPECT_EQ(room.tiles[9][7].background, 907);
    EXPECT_EQ(room.entityLocations[0].x, 20.f);
}

TEST_F(RoomTest, ResizingAWideRoomScalesBothCellsAndBadSizesAreRefused)
{
    Room room(0, Room::BIT_WIDE, 2, 1, 4, 4);
    // The arguments are the size of one cell, so the width goes from 2 * 4 to 2 * 5. The two extra
    // columns are centred over the whole room, not cell by cell, hence the offset of 1.
    EXPECT_EQ(room.resizeRoomTo(5, 4), sf::Vector2i(1, 0));
    EXPECT_EQ(room.width, 10);
    // A refusal also returns 0, 0, just like a shrink; the unchanged width and the logged error
    // tell them apart.
    EXPECT_EQ(room.resizeRoomTo(0, 4), sf::Vector2i(0, 0));
    EXPECT_EQ(room.resizeRoomTo(4, Room::MAX_CELL_SIDE + 1), sf::Vector2i(0, 0));
    EXPECT_EQ(room.width, 10);
    EXPECT_EQ(countLines("ERROR  : Room::resizeRoomTo"), 2);
}

TEST_F(RoomTest, ShiftingLosesTilesPastTheEdgeAndMovesEntities)
{
    Room room = markedRoom(4, 3);
    // One tile right and one up. New (1, 0) is old (0, 1), marked 1, and new (3, 1) is old (2, 2),
    // marked 202. Column 0 and the bottom row have no source and are emptied.
    room.shiftTiles(1, -1);
    EXPECT_EQ(room.tiles[1][0].background, 1);
    EXPECT_EQ(room.tiles[3][1].background, 202);
    EXPECT_EQ(room.tiles[0][0].background, -1);
    EXPECT_EQ(room.tiles[2][2].background, -1);
    EXPECT_EQ(room.entityLocations[0].x, 36.f);
    EXPECT_EQ(room.entityLocations[0].y, 14.f);

    // The largest and smallest int. Subtracting such a shift from a coordinate can overflow, for
    // instance 0 minus the smallest int, so the range has to be dealt with before the source tile
    // is worked out.
    room.shiftTiles(2147483647, -2147483647 - 1);
    for (const auto& column : room.tiles) {
        for (const Tile& tile : column) {
            EXPECT_EQ(tile.background, -1);
        }
    }
}

struct PaintCase {
    std::int16_t index;
    std::uint8_t type;
};

class RoomPaintTest : public RoomTest, public ::testing::WithParamInterface<PaintCase> { };

TEST_P(RoomPaintTest, MidgroundDecidesTheTileType)
{
    Room room = smallRoom();
    // A value that no case expects, so a type that was merely left alone is noticed, even where 0
    // is expected.
    room.tiles[1][1].type = 77;
    room.setTileLayerIndex(1, 1, GetParam().index, 2);
    if (GetParam().index % 32 < 16) { // auto-tile cells are re-derived (tested below)
        EXPECT_EQ(room.tiles[1][1].midground, GetParam().index);
    }
    EXPECT_EQ(room.tiles[1][1].type, GetParam().type) << GetParam().index;
}

// Neighbouring values mark where a range ends: 160 gives 9, 161 and 163 give 8, and 164 gives 0
// again. Negative indices give 0, and the auto-tile cells 16 and 48 both give 1, which is solid.
INSTANTIATE_TEST_SUITE_P(Room, RoomPaintTest,
    ::testing::Values(PaintCase { 40, 6 }, PaintCase { 48, 1 }, PaintCase { -1, 0 }, PaintCase { 2, 6 },
        PaintCase { 13, 6 }, PaintCase { 14, 6 }, PaintCase { 1, 0 }, PaintCase { 32, 3 }, PaintCase { 65, 3 },
        PaintCase { 160, 9 }, PaintCase { 161, 8 }, PaintCase { 163, 8 }, PaintCase { 164, 0 }, PaintCase { -20, 0 },
        PaintCase { 16, 1 }));

TEST_F(RoomTest, PaintingReTilesThePaintedTileAndItsNeighbours)
{
    Room room(0, 0, 1, 1, 3, 3);
    // A lone solid auto-tile cell shows edges on every side inside the grid: 16 + 24 + 15.
    room.setTileLayerIndex(1, 1, 16, 2);
    EXPECT_EQ(room.tiles[1][1].type, Tile::SOLID);
    EXPECT_EQ(room.tiles[1][1].midground, 55);
    // A solid neighbour on the right takes that edge away (mask 11), and the new tile has no right edge at
    // the grid's border (mask 10).
    room.setTileLayerIndex(2, 1, 16, 2);
    // 16 + 24 = 40 is the base, and the edges are added as bits: 40 + 11 = 51 without the right
    // edge, which is worth 4. The new tile also loses its left edge, worth 1, to the first one: 40
    // + 10 = 50.
    EXPECT_EQ(room.tiles[1][1].midground, 51);
    EXPECT_EQ(room.tiles[2][1].midground, 50);
}

TEST_F(RoomTest, PaintingOtherLayersAndOutsideTheGrid)
{
    Room room = smallRoom();
    // Layers 0, 1, 3 and 4 are plain writes; only layer 2, the midground, also sets the type.
    room.setTileLayerIndex(0, 1, 7, 0);
    room.setTileLayerIndex(0, 1, 8, 1);
    room.setTileLayerIndex(0, 1, 9, 3);
    room.setTileLayerIndex(0, 1, 10, 4);
    const Tile& tile = room.tiles[0][1];
    EXPECT_EQ(tile.background, 7);
    EXPECT_EQ(tile.farground, 8);
    EXPECT_EQ(tile.foreground, 9);
    EXPECT_EQ(tile.closeground, 10);
    EXPECT_EQ(tile.type, Tile::EMPTY);

    const Room before = room;
    // A column past the right side, a row above the top and a layer that does not exist: each call
    // must leave the room unchanged, which the written records confirm.
    room.setTileLayerIndex(2, 0, 48, 2);
    room.setTileLayerIndex(0, -1, 48, 2);
    room.setTileLayerIndex(0, 0, 48, 5);
    EXPECT_EQ(write(room), write(before));
    room.setTileLayerIndex(0, 0, 162, 2);
    EXPECT_TRUE(logContains("DEBUG  : Left or Right facing Shop detected."));
}

// ---- Room types, counts and budgets -----------------------------------------------------------------------------

TEST_F(RoomTest, TypeFlagsUnpackAndRebuild)
{
    Room room(0, 0, 2, 2, 4, 4);
    room.roomType = Room::BIT_UP | Room::BIT_TREASURE | Room::BIT_RUINS | Room::BIT_ARENA_STAGE_6
        | Room::BIT_BOOK_PEDESTAL | Room::BIT_DOWN_2;
    // Set by hand because setRoomTypeFlags does not unpack this exit. Without it, getRoomType
    // would come back without the down bit that is in roomType.
    room.linkBits[7] = true; // the second exits are left as they are
    room.setRoomTypeFlags();
    EXPECT_TRUE(room.linkBits[1]);
    EXPECT_TRUE(room.linkBits[7]);
    EXPECT_TRUE(room.isTreasureRoom);
    EXPECT_TRUE(room.isRuinsRoom);
    EXPECT_TRUE(room.isArenaStage6);
    EXPECT_FALSE(room.isArenaStage1);
    EXPECT_TRUE(room.isBookPedestalRoom);
    EXPECT_FALSE(room.isShopRoom);
    // The wide and tall bits were not in roomType; they are added because the grid is 2 x 2.
    EXPECT_EQ(room.getRoomType(), room.roomType | Room::BIT_WIDE | Room::BIT_TALL);
    EXPECT_TRUE(room.hasAnyTypeBit());

    // The constructor does not take over the shop flag, so nothing is left to rebuild, and without
    // an exit no type bit counts as set.
    const Room closed(0, Room::BIT_SHOP, 1, 1, 2, 2);
    EXPECT_FALSE(closed.hasAnyTypeBit());
    EXPECT_EQ(closed.getRoomType(), 0);
}

TEST_F(RoomTest, TileCounts)
{
    Room room = smallRoom();
    room.tiles[0][0].type = Tile::SOLID;
    room.tiles[1][0].type = Tile::SOLID_ALT;
    room.tiles[1][1].midground = 0;
    room.tiles[0][1].midground = 1;
    // Only Tile::SOLID counts as solid, so the SOLID_ALT tile is one of the three.
    EXPECT_EQ(room.countNonSolidTiles(), 3);
    // Midground 0 marks an entrance; 1 and the empty -1 do not.
    EXPECT_EQ(room.countEntranceTiles(), 1);
}

struct BudgetCase {
    int act;
    unsigned floor;
    bool newGamePlus;
    bool respawning;
    float budget;
};

class RoomBudgetTest : public RoomTest, public ::testing::WithParamInterface<BudgetCase> { };

TEST_P(RoomBudgetTest, BudgetFollowsActAndFloor)
{
    const BudgetCase& c = GetParam();
    const Room room(c.act, 0, 1, 1, 2, 2);
    EXPECT_FLOAT_EQ(room.getMonsterBudget(c.floor, c.newGamePlus, c.respawning), c.budget);
}

// Pairs that differ in one value show each rule. New game plus adds 0.5 in act 0, from 1.5 to 2.0,
// and in act 10, from 0 to 0.5. In act 1 two more floors add 1.0, from 1.75 to 2.75. Respawning
// gives 0.5 in act 2 even on floor 40.
INSTANTIATE_TEST_SUITE_P(Room, RoomBudgetTest,
    ::testing::Values(BudgetCase { 0, 3, false, false, 1.5f }, BudgetCase { 0, 3, true, false, 2.0f },
        BudgetCase { 1, 3, false, false, 1.75f }, BudgetCase { 1, 5, false, false, 2.75f },
        BudgetCase { 2, 40, false, true, 0.5f }, BudgetCase { 2, 8, false, false, 2.0f },
        BudgetCase { 3, 12, false, false, 3.0f }, BudgetCase { 3, 2, false, false, 2.0f },
        BudgetCase { 4, 0, false, false, 1.5f }, BudgetCase { 7, 0, true, false, 2.0f },
        BudgetCase { 5, 0, false, false, 1.0f }, BudgetCase { 6, 0, false, false, 1.0f },
        BudgetCase { 10, 5, false, false, 0.f }, BudgetCase { 10, 5, true, false, 0.5f }));

// ---- Uids -------------------------------------------------------------------------------------------------------

TEST_F(RoomTest, UidsAreSevenLettersFromTheSuccessorListsAndFollowTheSeed)
{
    const std::string vowels = "aeiou";
    seedRandom(99);
    std::vector<std::string> first;
    for (int i = 0; i < 200; ++i) {
        const std::string uid = Room::generateUid();
        ASSERT_EQ(uid.size(), 7u);
        for (std::size_t c = 1; c < uid.size(); ++c) {
            const char before = uid[c - 1];
            const char letter = uid[c];
            ASSERT_GE(letter, 'a');
            ASSERT_LE(letter, 'z');
            // After a, e, i or o no vowel may follow. The letter u is not in this set, so its
            // successor is only checked to be a lower-case letter.
            if (std::string("aeio").find(before) != std::string::npos) {
                EXPECT_EQ(vowels.find(letter), std::string::npos) << uid;
            } else if (before == 'q') {
                EXPECT_NE(std::string("iouy").find(letter), std::string::npos) << uid;
            } else if (before == 'y') {
                EXPECT_NE(std::string("aeoul").find(letter), std::string::npos) << uid;
            }
        }
        first.push_back(uid);
    }
    // The same seed must give the same 200 uids in the same order, which holds only if generateUid
    // draws from the seeded generator and keeps no state of its own between calls.
    seedRandom(99);
    for (const std::string& uid : first) {
        EXPECT_EQ(Room::generateUid(), uid);
    }
}

} // namespace
