// The room author: its checks on small hand-drawn rooms, and the world it writes.

#include "rooms/RoomAuthor.h"

#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "level/Trigger.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// A 10 x 8 room of act 0 drawn as text, top row first: '#' rock, '.' empty, 'H' ladder, '=' platform, '~' water,
// '$' shop counter, 'C' a chest and 'B' a book pedestal standing on an empty tile; on an empty tile too, 's' plain
// spikes, 'D' a falling-door trap, 'g' a gas spout, 'w' a saw, 'f' a horizontal moving platform (two tiles wide,
// its top on the tile's top), 'd' a door that drops again and 'L' a lever with the trigger it drives, linked to
// the door.
Room drawn(int act, int type, const std::vector<std::string>& rows)
{
    const int w = static_cast<int>(rows[0].size());
    const int h = static_cast<int>(rows.size());
    Room room(act, type, 1, 1, w, h);
    room.roomType = type;
    room.uid = "testroo";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            const std::int16_t mid = c == '#' ? 16
                : c == 'H'                    ? 32
                : c == '='                    ? 2
                : c == '~'                    ? 160
                : c == '$'                    ? 161
                                              : -1;
            room.setTileLayerIndex(x, y, mid, 2);
            if (c == 'C' || c == 'B') {
                EntityLocation location(c == 'C' ? "Chest" : "Doodad", 16.f * x + 5.f, 16.f * y);
                location.variables.emplace_back(c == 'C' ? "chestType" : "doodadType", std::int32_t(c == 'C' ? 0 : 14));
                room.entityLocations.push_back(location);
            } else if (c == 's' || c == 'D') {
                room.entityLocations.emplace_back(c == 's' ? "Spikes" : "FallingDoorTrap", 16.f * x, 16.f * y);
            } else if (c == 'w') {
                room.entityLocations.emplace_back("SawBlade", 16.f * x, 16.f * y);
            } else if (c == 'g') {
                room.entityLocations.emplace_back("GasTrapSpout", 16.f * x + 6.f, 16.f * y);
            } else if (c == 'd') {
                EntityLocation door("FallingDoor", 16.f * x, 16.f * y);
                door.uid = "door";
                door.variables.emplace_back("canRaiseAndFall", true);
                room.entityLocations.push_back(door);
            } else if (c == 'L') {
                EntityLocation trigger("Trigger", 16.f * x, 16.f * y);
                trigger.uid = "trigger";
                trigger.links.push_back("door");
                Condition input;
                input.type = Condition::INPUT_TRUE;
                trigger.variables.push_back(Trigger::writeCondition(input, "condition"));
                EntityLocation lever("Lever", 16.f * x, 16.f * y);
                lever.uid = "lever";
                lever.links.push_back("trigger");
                room.entityLocations.push_back(trigger);
                room.entityLocations.push_back(lever);
            } else if (c == 'f') {
                EntityLocation platform("Platform", 16.f * x, 16.f * y);
                platform.variables.emplace_back("platformType", std::int32_t(0));
                room.entityLocations.push_back(platform);
            }
        }
    }
    return room;
}

struct RoomCase {
    const char* name;
    int type;
    std::vector<std::string> rows;
    const char* problem; // a part of the expected complaint; empty when the room passes
};

// Act 0 at 10 x 8: side doors open rows 4 to 6 over a solid row 7, the ladders use columns 4 and 5.
const std::vector<RoomCase> ROOM_CASES = {
    { "corridor with a chest passes", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C.......",
            "##########" },
        "" },
    { "ladder through a cave passes", 10,
        { "####HH####", "####HH####", "#...HH...#", "#...HH...#", "#...HH...#", "#...HH...#", "#.C.HH...#",
            "####HH####" },
        "" },
    { "a ledge two rows up and a pool pass", 5,
        { "##########", "##########", "#........#", "#........#", "..........", ".==.......", "..C..#~~#.",
            "##########" },
        "" },
    { "a wall three rows high blocks the walk although tiles connect", 5,
        { "##########", "##########", "#........#", "#...#....#", "....#.....", "....#.....", "..C.#.....",
            "##########" },
        "does not lead to every other exit" },
    { "a sealed pocket", 5,
        { "##########", "####.#####", "##########", "#........#", "..........", "..........", "..C.......",
            "##########" },
        "reach no exit" },
    { "a door on the wrong rows", 5,
        { "##########", "##########", ".........#", ".........#", "..........", "#.........", "#.C.......",
            "##########" },
        "left side is not the act's door" },
    { "an open side without an exit", 1,
        { "##########", "##########", "#........#", "#.........", ".........#", ".........#", ".........#",
            "##########" },
        "right side is not solid" },
    { "a pit the player cannot leave", 5,
        { "##########", "#........#", "#........#", "#........#", "...#..#...", ".==#..#...", "...#..#.C.",
            "##########" },
        "lead to no exit" },
    { "a shelf out of reach", 1,
        { "##########", "#.....####", "#.....####", "#...######", "....######", "....######", "....######",
            "##########" },
        "cannot be reached" },
    { "a chest in a dead end", 1,
        { "##########", "##########", "#........#", "#........#", ".........#", ".........#", "..C......#",
            "##########" },
        "dead end holds a chest" },
    { "a pedestal room without its book", 16385,
        { "##########", "##########", "#........#", "#........#", ".........#", ".........#", ".........#",
            "##########" },
        "needs one book pedestal" },
    { "a shop counter away from the exit", 257,
        { "##########", "##########", "##########", "######...#", "......#..#", "......#..#", "........$#",
            "##########" },
        "shop counter" },
    { "a shop whose goods can be reached round the door", 257,
        { "##########", "##########", "##########", "#.......##", ".....#...#", ".....#...#", "..$......#",
            "##########" },
        "not the only way to the goods" },
    { "a good shop passes", 257,
        { "##########", "##########", "##########", "######...#", ".....#...#", ".....#...#", "..$......#",
            "##########" },
        "" },
    { "filler with a hole", 0,
        { "##########", "##########", "##########", "####.#####", "##########", "##########", "##########",
            "##########" },
        "filler is not solid" },
    { "a sky room whose ledges climb out of the top", 1029,
        { "#........#", "#......==#", "#........#", "#....==..#", "..........", "...==.....", "..C.......",
            "##########" },
        "climb out of the open top" },
};

// The traps a room holds keep it passable: spikes the player jumps, a falling-door trap whose door drops onto a
// corridor's floor (and is broken to go on), a lever gate whose lever beside its door opens it, a gas chamber whose
// doors close on a flat floor; and no blade over the chest.
const std::vector<RoomCase> TRAP_CASES = {
    { "two spikes on open floor pass", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C..ss...",
            "##########" },
        "" },
    { "four spikes in a row cannot be jumped", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C.ssss..",
            "##########" },
        "cannot be jumped" },
    { "spikes under a low ceiling cannot be jumped", 5,
        { "##########", "##########", "#........#", "#........#", "..........", ".....##...", "..C..ss...",
            "##########" },
        "cannot be jumped" },
    { "a falling-door trap in a corridor passes", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C..D....",
            "##########" },
        "" },
    { "a falling-door trap beside a step", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C..D.#..",
            "##########" },
        "low corridor's floor" },
    { "a lever gate across a corridor passes", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C..d.L..",
            "##########" },
        "" },
    { "a lever gate's door beside a step", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C.Ld.#..",
            "##########" },
        "FallingDoor is not on a low corridor's floor" },
    { "a lever far from its door", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", ".LC....d..",
            "##########" },
        "works no door beside the lever" },
    { "a lever whose trigger drives nothing", 5,
        { "##########", "##########", "#........#", "#........#", "..........", "..........", "..C....L..",
            "##########" },
        "a lever works no door" },
    { "a saw over the chest", 5,
        { "##########", "##########", "#.w......#", "#........#", "..........", "..........", "..C.......",
            "##########" },
        "reaches the chest" },
    { "a gas chamber over the corridor passes", 5,
        { "##########", "##########", "#....g...#", "#........#", "..........", "..........", "..C.......",
            "##########" },
        "" },
    // A pit three rows deep between two stairs, its ladder climbing to the left side only: the platform riding
    // across it from rim to rim is the one way from the left door to the right one.
    { "a pit crossed by a moving platform passes", 5,
        { "############", "############", "#..........#", "#..........#", "#..........#", "#..........#",
            "#..........#", "...#Hf..#...", ".C##H...##..", ".###H...###.", "############" },
        "" },
    { "the same pit without its platform cannot be crossed", 5,
        { "############", "############", "#..........#", "#..........#", "#..........#", "#..........#",
            "#..........#", "...#H...#...", ".C##H...##..", ".###H...###.", "############" },
        "does not lead to every other exit" },
    { "a moving platform whose run ends at no place to step on", 5,
        { "############", "############", "#..........#", "#..........#", "#..........#", "#..........#",
            "#....f.....#", "...#H...#...", ".C##H...##..", ".###H...###.", "############" },
        "no place to step on" },
    { "a gas chamber whose door would drop outside the room", 5,
        { "##########", "##########", "#.g......#", "#........#", "..........", "..........", "..C.......",
            "##########" },
        "no flat floor for its doors" },
    { "a gas chamber with a lip in its floor", 5,
        { "##########", "##########", "#....g...#", "#........#", "..........", "..........", "..C....#..",
            "##########" },
        "no flat floor for its doors" },
};

void PrintTo(const RoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoomCheckTest : public ::testing::TestWithParam<RoomCase> { };

TEST_P(RoomCheckTest, PassesOrNamesTheFault)
{
    const RoomCase& c = GetParam();
    const int act = (c.type & Room::BIT_BRIGHT_SKY) != 0 ? 1 : 0;
    const Room room = drawn(act, c.type, c.rows);
    const roomauthor::DoorConvention doors = roomauthor::doorConvention(act, room.width, room.height);
    const std::vector<std::string> problems = roomauthor::checkRoom(room, doors);
    std::string all;
    for (const std::string& problem : problems)
        all += problem + "\n";
    if (std::string(c.problem).empty()) {
        EXPECT_TRUE(problems.empty()) << all;
    } else {
        EXPECT_NE(all.find(c.problem), std::string::npos) << all;
        EXPECT_NE(all.find("room testroo"), std::string::npos) << "the complaint names the room";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomCheckTest, ::testing::ValuesIn(ROOM_CASES),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return "case" + std::to_string(info.index); });
INSTANTIATE_TEST_SUITE_P(Traps, RoomCheckTest, ::testing::ValuesIn(TRAP_CASES),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return "case" + std::to_string(info.index); });

// A world of act 0 rooms at 10 x 8, each drawn as in ROOM_CASES, keyed by room type.
std::string worldOf(const std::vector<std::pair<int, std::vector<std::string>>>& rooms)
{
    std::string text = "{\"act_specifications\": [";
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act)
        text += std::string(act ? "," : "") + "{\"width\": 10, \"height\": 8}";
    text += "], \"acts\": [{\"rooms\": {";
    int uid = 0;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        text += std::string(i ? "," : "") + "\"" + std::to_string(rooms[i].first) + "\": [{\"uid\": \"room"
            + std::string(1, char('a' + uid++)) + "aa\", \"tiles\": [";
        for (std::size_t y = 0; y < rooms[i].second.size(); ++y) {
            text += y ? ",[" : "[";
            for (std::size_t x = 0; x < rooms[i].second[y].size(); ++x) {
                const char c = rooms[i].second[y][x];
                text += std::string(x ? "," : "")
                    + (c == '#'        ? "1,-1,-1,16"
                            : c == 'H' ? "3,-1,-1,32"
                                       : "0,-1,-1,-1")
                    + ",-1,-1";
            }
            text += "]";
        }
        text += "]}]";
    }
    return text + "}}]}";
}

// Every right exit must open into every left exit, every down exit into every up exit.
TEST(RoomPairingTest, EveryExitMeetsEveryMatchingExit)
{
    const std::vector<std::string> right = { "##########", "##########", "##########", "#........#", "#.........",
        "#.........", "#.........", "##########" };
    const std::vector<std::string> leftLow = { "##########", "##########", "##########", "#........#", ".........#",
        ".........#", ".........#", "##########" };
    const std::vector<std::string> leftHigh = { "##########", ".........#", ".........#", "#........#", "#........#",
        "#........#", "#........#", "##########" };
    const std::vector<std::string> down = { "##########", "##########", "#........#", "#...HH...#", "#...HH...#",
        "#...HH...#", "#...HH...#", "####HH####" };
    const std::vector<std::string> upSame = { "####HH####", "####HH####", "#...HH...#", "#...HH...#", "#...HH...#",
        "#...HH...#", "#........#", "##########" };
    const std::vector<std::string> upElsewhere = { "#######HH#", "#######HH#", "#......HH#", "#......HH#", "#......HH#",
        "#......HH#", "#........#", "##########" };
    struct Case {
        std::vector<std::pair<int, std::vector<std::string>>> rooms;
        std::size_t problems;
    };
    const Case cases[] = {
        { { { 1, leftLow }, { 2, upSame }, { 4, right }, { 8, down } }, 0 },
        { { { 1, leftHigh }, { 2, upSame }, { 4, right }, { 8, down } }, 1 },
        { { { 1, leftLow }, { 2, upElsewhere }, { 4, right }, { 8, down } }, 1 },
    };
    for (const Case& c : cases) {
        RoomDatabase database(true, std::filesystem::path());
        ASSERT_TRUE(database.loadRoomsFromText(worldOf(c.rooms)));
        ASSERT_EQ(database.countRoomsInAct(0), 4);
        const std::vector<std::string> problems = roomauthor::checkPairings(database, 0);
        EXPECT_EQ(problems.size(), c.problems);
        for (const std::string& problem : problems)
            EXPECT_NE(problem.find("does not open into room "), std::string::npos) << problem;
    }
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The rooms of one type are not one stamp repeated: in every act the author draws with several looks per type,
// each room of a type has an outline, the set of its solid tiles, of its own, and many types have three looks or
// more (the islands have seven types besides the empty sky).
TEST(RoomAuthorLooksTest, EachRoomOfATypeHasAnOutlineOfItsOwn)
{
    struct Kind {
        const char* name;
        int act;
        int typesWithThreeLooks; // at least
    };
    const Kind kinds[] = {
        { "main line, act 0", 0, 11 },
        { "main line, act 1", 1, 11 },
        { "main line, act 2", 2, 11 },
        { "islands", roomauthor::ISLAND_ACT, 7 },
        { "ruins", roomauthor::RUINS_ACT, 11 },
        { "tower", roomauthor::TOWER_ACT, 11 },
        { "forest temple", roomauthor::FOREST_ACT, 11 },
        { "factory", roomauthor::FACTORY_ACT, 11 },
    };
    RoomDatabase database(false, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    for (const Kind& kind : kinds) {
        int types = 0;
        for (const auto& [type, rooms] : database.getAct(kind.act)) {
            std::set<std::vector<bool>> outlines;
            for (const Room* room : rooms) {
                std::vector<bool> solid;
                for (int x = 0; x < room->width; ++x) {
                    for (int y = 0; y < room->height; ++y)
                        solid.push_back(room->tiles[x][y].type == Tile::SOLID);
                }
                outlines.insert(std::move(solid));
            }
            EXPECT_EQ(outlines.size(), rooms.size()) << kind.name << ", type " << type;
            types += rooms.size() >= 3 ? 1 : 0;
        }
        EXPECT_GE(types, kind.typesWithThreeLooks) << kind.name << ": few types with three looks";
    }
}

using RoomAuthorWorldTest = TempFolderTest;

// The world the build wrote is the one the author writes now (two runs, same bytes), the game loads it without
// a warning, and every room type the main line asks for has rooms.
TEST_F(RoomAuthorWorldTest, WritesTheSameLoadableWorldEveryRun)
{
    const roomauthor::AuthoredWorld world
        = roomauthor::authorWorld(readWhole(std::string(TARNVEL_SOURCE_DIR) + "/data/rooms.json"));
    ASSERT_TRUE(world.problems.empty()) << world.problems.front();
    EXPECT_EQ(world.text, readWhole(std::string(TARNVEL_RUN_DIR) + "/rooms.json"));

    writeFile("rooms.json", world.text);
    const std::size_t linesBefore = logLines().size();
    RoomDatabase database(true, "rooms.json");
    const std::vector<std::string> lines = logLines();
    for (std::size_t i = linesBefore; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("WARNING"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("ERROR"), std::string::npos) << lines[i];
    }
    EXPECT_TRUE(logContains("Total # of rooms: 683"));
    std::string written;
    ASSERT_TRUE(database.writeRoomsText(written, RoomDatabase::TextLayout::COMPACT));
    EXPECT_EQ(written, world.text);
    // The file is compact (the game reads it at every start): no line breaks, no indentation.
    EXPECT_EQ(world.text.find('\n'), std::string::npos);
    EXPECT_EQ(world.text.find("  "), std::string::npos);

    // The room editor saves the same world indented; that file loads the same rooms and leads back to the same
    // compact bytes.
    std::string indented;
    ASSERT_TRUE(database.writeRoomsText(indented));
    EXPECT_NE(indented.find("\n    \"act_specifications\""), std::string::npos);
    EXPECT_GT(indented.size(), 3 * world.text.size());
    writeFile("edited/rooms.json", indented);
    RoomDatabase edited(true, "edited/rooms.json");
    EXPECT_EQ(edited.getRoomUids(), database.getRoomUids());
    std::string again;
    ASSERT_TRUE(edited.writeRoomsText(again, RoomDatabase::TextLayout::COMPACT));
    EXPECT_EQ(again, world.text);

    std::vector<int> common;
    for (int type = 0; type <= 15; ++type)
        common.push_back(type);
    for (int type : { 257, 260, 513, 516, 16385, 16388 })
        common.push_back(type);
    for (int act = 0; act < roomauthor::AUTHORED_ACTS; ++act) {
        std::vector<int> wanted = common;
        std::set<int> pedestals = { 1, 4 };
        if (act == 1) {
            for (int type : { 1024, 33792, 66560, 99328, 1025, 1028, 1029, 1032, 1033, 1036, 1037, 17409, 17412 })
                wanted.push_back(type);
            pedestals = { 1, 4, 1025, 1028 };
        }
        const auto& rooms = database.getAct(act);
        for (int type : wanted) {
            const auto found = rooms.find(type);
            EXPECT_TRUE(found != rooms.end() && !found->second.empty()) << "act " << act << " type " << type;
        }
        // A pedestal room made from an unlinked cell needs exactly one-exit keys in the pedestal set.
        EXPECT_EQ(database.getRoomsWithTypeBits(act, Room::BIT_BOOK_PEDESTAL), pedestals) << "act " << act;
        // Fillers are rock, so an exit-less cell never wins the boss cell.
        for (const Room* filler : rooms.at(0))
            EXPECT_EQ(filler->countNonSolidTiles(), 0);
    }
}

} // namespace

// Every kind a room record may make (the kind table's room maker) is placed by some room of the built-in world,
// or is listed here with the reason no room of ours holds it. A kind that a room starts placing leaves the list.
TEST(RoomAuthorKindsTest, EveryKindRoomsMayPlaceIsPlacedOrSaysWhyNot)
{
    const std::map<std::string, std::string> notPlaced = {
        { "Shop", "the floor generator makes the shop where a shop room's counter stands" },
        { "Shrine", "the floor generator puts the shrines on the rooms' shrine spots" },
        { "FairyCage", "the floor generator's treasure puts it beside a chest" },
        { "BreakableWall", "the floor generator walls the secret rooms off with it" },
        { "Boulder", "a boulder trap drops its own rock; the rooms place the trap" },
        { "BoulderBlocker", "it stops a rolling boulder; the built-in rooms' rocks drop in place and never roll" },
        { "Checkpoint", "a marker with no behaviour of its own, for the custom worlds" },
        { "ExitDestination", "a custom world's marker naming the room an exit leads to; the built-in floors are "
                             "generated" },
        { "PlayerMod", "a custom world's zone that strips, heals, levels or moves its players" },
    };
    // Creatures and bosses come from the floor generator, their summoners or the engine, not from the rooms.
    const auto isCreature = [](const EntityFactory::KindLine& line) {
        return line.spawnRule != EntityFactory::SpawnRule::NOT_SPAWNED;
    };
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    RoomDatabase database(false, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    std::set<std::string> placed;
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act)
        for (const auto& [type, rooms] : database.getAct(act))
            for (const Room* room : rooms)
                for (const EntityLocation& location : room->entityLocations)
                    placed.insert(location.type);
    std::string unexplained;
    for (int type = 0; type < ENTITY_TYPE_COUNT; ++type) {
        const EntityFactory::KindLine& line = EntityFactory::getKind(static_cast<EntityType>(type));
        if (!line.fromRooms || line.make == nullptr)
            continue;
        const std::string kind = Entity::getEntityStringIdentifier(static_cast<EntityType>(type));
        const auto reason = notPlaced.find(kind);
        if (placed.count(kind) != 0)
            EXPECT_EQ(reason, notPlaced.end()) << kind << " is placed now: take it off the list";
        else if (reason == notPlaced.end() && !isCreature(line))
            unexplained += " " + kind;
    }
    EXPECT_EQ(unexplained, "") << "no built-in room places these kinds, and none says why";
    for (const auto& [kind, why] : notPlaced)
        EXPECT_FALSE(why.empty()) << kind;
}
