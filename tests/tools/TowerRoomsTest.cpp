// The room author's tower rooms: what every drawn room passes, and what the checks refuse.

#include "rooms/RoomAuthor.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/RoomJson.h"
#include "level/Tile.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// One cell is 10 columns by 8 rows. The rooms drawn here are two cells high, so their rows run
// from 0 to 2 * H - 1 = 15, and the lower half starts at row 8.
constexpr int W = 10;
constexpr int H = 8;
constexpr int TALL = Room::BIT_TALL;

// Matches on a substring, so a case can give just the telling part of a message. An empty list
// gives false, so a spoiled room that still passes its checks fails its case.
bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// Every planned room passes its checks and is drawn the same way twice; the variants of a type differ, and the
// rooms of one role hold the same tower doors.
TEST(TowerRoomsTest, EveryPlannedRoomPassesAndIsDrawnTheSameTwice)
{
    int rooms = 0;
    for (const auto& [type, count] : roomauthor::towerRoomPlan()) {
        std::vector<Room> drawn;
        for (int variant = 0; variant < count; ++variant) {
            const Room room = roomauthor::drawTowerRoom(type, variant, W, H);
            const std::vector<std::string> problems = roomauthor::checkTowerRoom(room, W, H);
            // The streamed message is evaluated only when the expectation fails, so front() is
            // never called on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
            const Room again = roomauthor::drawTowerRoom(type, variant, W, H);
            // Compares all 2 * H rows, since stopping at H would miss differences in the lower
            // half.
            for (int x = 0; x < W; ++x)
                for (int y = 0; y < 2 * H; ++y)
                    ASSERT_EQ(room.tiles[x][y].midground, again.tiles[x][y].midground) << type;
            const auto doors = std::count_if(room.entityLocations.begin(), room.entityLocations.end(),
                [](const EntityLocation& e) { return e.type == "TowerDoor"; });
            // The upward exit decides the count: a type with BIT_UP must hold exactly two tower
            // doors, any other type none.
            EXPECT_EQ(doors, (type & Room::BIT_UP) != 0 ? 2 : 0) << type;
            drawn.push_back(room);
            ++rooms;
        }
        // Variants are compared only where a type has exactly two. One tile of another type in
        // either half is enough to count as different.
        if (drawn.size() == 2) {
            bool differ = false;
            for (int x = 0; x < W; ++x)
                for (int y = 0; y < 2 * H; ++y)
                    differ = differ || drawn[0].tiles[x][y].type != drawn[1].tiles[x][y].type;
            EXPECT_TRUE(differ) << "type " << type;
        }
    }
    // A lower bound, so the plan can gain rooms without a change here.
    EXPECT_GE(rooms, 49);
}

// Spoiled rooms: each fault is named.
TEST(TowerRoomsTest, ChecksNameTheFault)
{
    const int corridor = TALL | Room::BIT_LEFT | Room::BIT_RIGHT | Room::BIT_UP;
    const int start = TALL | Room::BIT_RUINS | Room::BIT_RIGHT_2;
    const int middle = TALL | Room::BIT_RUINS | Room::BIT_LEFT_2 | Room::BIT_RIGHT_2 | Room::BIT_UP;
    struct Case {
        const char* what;
        int type;
        // A std::function rather than a plain function pointer, because most of the spoilers
        // capture setType.
        std::function<void(Room&)> spoil;
        const char* named;
    };
    const auto setType
        = [](Room& room, int x, int y, std::int16_t midground) { room.setTileLayerIndex(x, y, midground, 2); };
    // Coordinates count from the top left: H - 3 is row 5, in the upper half, and 2 * H - 8 is row
    // 8, the first of the lower half. The missing door case relies on the corridor's last entity
    // location being a tower door.
    const Case cases[] = {
        { "a hole in the wall's shaft side", TALL | Room::BIT_ARENA_STAGE_1, [&](Room& r) { setType(r, W - 1, 5, -1); },
            "not solid on the shaft side" },
        { "a door row walled up", corridor, [&](Room& r) { setType(r, 0, H - 3, 208); }, "left side" },
        { "a tower door missing", corridor, [](Room& r) { r.entityLocations.pop_back(); }, "tower doors instead of 2" },
        { "the start's floor dug out", start, [&](Room& r) { setType(r, 2, 2 * H - 8, -1); }, "the start" },
        { "the orb's beam gone", middle,
            [&](Room& r) {
                for (int x = 3; x <= 5; ++x)
                    setType(r, x, 5, -1);
            },
            "rune orb" },
        { "a sealed pocket in the lower hall", corridor,
            [&](Room& r) {
                // Columns 2 and 4 are walled over rows 11 to 14. With the cap at (3, 11) this
                // closes column 3 at both sides and on top, and clearing (3, 14) makes sure there
                // is an open tile inside to be unreachable.
                for (int y = 2 * H - 5; y < 2 * H - 1; ++y)
                    setType(r, 2, y, 208);
                for (int y = 2 * H - 5; y < 2 * H - 1; ++y)
                    setType(r, 4, y, 208);
                setType(r, 3, 2 * H - 5, 208);
                setType(r, 3, 2 * H - 2, -1);
            },
            "cannot be reached" },
        { "a type that does not match its midground", corridor, [](Room& r) { r.tiles[3][3].type = Tile::SOLID; },
            "midground does not give" },
    };
    for (const Case& c : cases) {
        Room room = roomauthor::drawTowerRoom(c.type, 0, W, H);
        // The room must pass before it is spoiled, otherwise the problem found below could not be
        // put down to the spoiling.
        ASSERT_TRUE(roomauthor::checkTowerRoom(room, W, H).empty()) << c.what;
        c.spoil(room);
        const std::vector<std::string> problems = roomauthor::checkTowerRoom(room, W, H);
        EXPECT_TRUE(mentions(problems, c.named)) << c.what << (problems.empty() ? "" : ": " + problems.front());
    }
}

// A world of act 5 holding the rooms, written as the author writes it.
std::string worldWith(const std::vector<Room>& rooms)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("act_specifications");
    writer.StartArray();
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act) {
        writer.StartObject();
        writer.Key("width");
        writer.Int(W);
        writer.Key("height");
        writer.Int(H);
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("acts");
    writer.StartArray();
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act) {
        writer.StartObject();
        writer.Key("rooms");
        writer.StartObject();
        // The act test sits in the loop condition, so every other act still gets its entry with an
        // empty rooms object and the array positions keep matching the act numbers.
        for (std::size_t i = 0; act == roomauthor::TOWER_ACT && i < rooms.size(); ++i) {
            // Each room writes its own type key with a one-element array, so two rooms of the same
            // type would repeat the key. Callers pass rooms of different types.
            writer.Key(std::to_string(rooms[i].roomType).c_str());
            writer.StartArray();
            rooms[i].writeRecord(writer);
            writer.EndArray();
        }
        writer.EndObject();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

// The stored world's pairings: rooms as drawn meet on both halves and through the ladder; a door moved off the
// tower's rows, in either half, is named.
TEST(TowerRoomsTest, PairingsNameADoorThatDoesNotMeet)
{
    struct Case {
        int rightType;
        int leftType;
        int movedRow; // a row of the left room's door walled up; -1: as drawn
        // The exact number of problems expected, so a surplus report fails the case just as a
        // missing one does.
        std::size_t problems;
    };
    const int first = TALL | Room::BIT_RIGHT | Room::BIT_DOWN;
    const int second = TALL | Room::BIT_LEFT_2 | Room::BIT_UP;
    // Row H - 2 = 6 spoils a door in the upper half and 2 * H - 2 = 14 one in the lower. In the
    // last case the side doors lie in different halves, which must not be reported as a mismatch.
    const Case cases[] = {
        { TALL | Room::BIT_RIGHT | Room::BIT_DOWN, TALL | Room::BIT_LEFT | Room::BIT_UP, -1, 0 },
        { TALL | Room::BIT_RIGHT | Room::BIT_DOWN, TALL | Room::BIT_LEFT | Room::BIT_UP, H - 2, 1 },
        { TALL | Room::BIT_RIGHT_2, second, 2 * H - 2, 1 },
        { first, second, -1, 0 },
    };
    for (const Case& c : cases) {
        Room right = roomauthor::drawTowerRoom(c.rightType, 0, W, H);
        Room left = roomauthor::drawTowerRoom(c.leftType, 1, W, H);
        right.uid = "towerra";
        left.uid = "towerla";
        // Column 0 is the edge of the left room that meets the right room's last column. The test
        // skips -1, which is no row of the room.
        if (c.movedRow >= 0)
            left.setTileLayerIndex(0, c.movedRow, 208, 2);
        RoomDatabase database(true, std::filesystem::path());
        ASSERT_TRUE(database.loadRoomsFromText(worldWith({ right, left })));
        const std::vector<std::string> problems = roomauthor::checkTowerPairings(database);
        EXPECT_EQ(problems.size(), c.problems) << c.rightType << " beside " << c.leftType;
    }
}

} // namespace
