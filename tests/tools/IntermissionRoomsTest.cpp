// The room author's intermission rooms: what every drawn room passes, and what the checks refuse.

#include "rooms/RoomAuthor.h"

#include "level/Room.h"
#include "level/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws each intermission room type at 40 by 24 tiles through roomauthor and passes it to the
// checker, which answers with a list of problem sentences. The first test expects that list to be
// empty, then compares a second drawing tile by tile and measures the ground. The second test
// starts from such a passing room, damages it in one way and looks for the matching sentence. So a
// damaged case only means something while its undamaged type passes.
constexpr int W = 40;
constexpr int H = 24;

// A fragment is enough to match, so the cases below need not repeat whole sentences. An empty list
// gives false, which makes a fault the checker overlooks fail its case.
bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// Every type draws a room that passes, the same room twice, with the camp's floor at row h - 3.
TEST(IntermissionRoomsTest, EveryTypeDrawsARoomThatPassesItsChecks)
{
    for (int type = 0; type < roomauthor::INTERMISSION_TYPES; ++type) {
        const Room room = roomauthor::drawIntermissionRoom(type, W, H);
        const std::vector<std::string> problems = roomauthor::checkIntermissionRoom(room, W, H);
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(problems.empty()) << "type " << type << ": " << problems.front();
        const Room again = roomauthor::drawIntermissionRoom(type, W, H);
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                ASSERT_EQ(room.tiles[x][y].type, again.tiles[x][y].type) << type;
        // Not a box: the ground line is not one straight row in the open stops.
        if (type != 4) {
            // Both start at the opposite extreme so that the first column replaces them. Rows
            // count downwards, so highest is the smallest row: ground at row 21 throughout gives
            // 21 and 21 and fails, while one column at row 20 gives 21 > 20 and passes.
            int highest = H;
            int lowest = 0;
            for (int x = 0; x < W; ++x) {
                int y = 0;
                while (y < H && room.tiles[x][y].type != Tile::SOLID)
                    ++y;
                // Scanning down from the top would stop at the roof, so these types are scanned up
                // from the bottom row to the top of the lowest solid run.
                if (type == 0 || type == 7 || type == 12) { // caves: below the roof
                    y = H - 1;
                    while (y > 0 && room.tiles[x][y - 1].type == Tile::SOLID)
                        --y;
                }
                highest = std::min(highest, y);
                lowest = std::max(lowest, y);
            }
            EXPECT_GT(lowest, highest) << "type " << type;
        }
    }
    // Type 4 is left out of the uneven ground test above, so its floor is checked by position: row
    // 21 in two sample columns.
    const Room camp = roomauthor::drawIntermissionRoom(4, W, H);
    for (int x : { 14, 18 })
        EXPECT_EQ(camp.tiles[x][H - 3].type, Tile::SOLID) << x;
}

// Each kind of fault in a drawn room is named: the check is what fails the build.
TEST(IntermissionRoomsTest, TheChecksRefuseBrokenRooms)
{
    struct Case {
        const char* name;
        int type;
        // A plain function pointer, so the lambdas capture nothing; W and H are constants and need
        // no capture.
        void (*spoil)(Room&);
        const char* problem;
    };
    const Case cases[] = {
        { "a wall across the walk", 3,
            [](Room& r) {
                // The whole column is filled, top to bottom, so no way over or under the wall
                // remains.
                for (int y = 0; y < H; ++y)
                    r.setTileLayerIndex(30, y, 80, 2);
            },
            "does not reach column" },
        { "a grave short", 0, [](Room& r) { r.entityLocations.pop_back(); }, "fewer than four graves" },
        { "a load point instead of a save point", 5,
            [](Room& r) {
                for (EntityLocation& e : r.entityLocations)
                    if (e.type == "LoadSavePoint")
                        e.variables = { EntityVariable("mode", std::int32_t(1)) };
            },
            "not in save mode" },
        { "a save point where arrivals are walked in", 7,
            [](Room& r) {
                for (EntityLocation& e : r.entityLocations)
                    if (e.type == "LoadSavePoint")
                        e.x = 32.f;
            },
            "strip where arrivals are walked in" },
        { "a save point on a step", 10,
            [](Room& r) {
                // One tile up, at 16 units to a tile.
                for (EntityLocation& e : r.entityLocations)
                    if (e.type == "LoadSavePoint")
                        e.y -= 16.f;
            },
            "level with the way in" },
        { "a save point in the camp", 9,
            [](Room& r) {
                // Row 20, directly above the floor row 21, so that height is not what is wrong
                // with the point.
                EntityLocation point("LoadSavePoint", 80.f, 16.f * (H - 4));
                point.variables.emplace_back("mode", std::int32_t(0));
                r.entityLocations.push_back(point);
            },
            "camp cannot use" },
        { "a grave past the end of the stop", 6, [](Room& r) { r.entityLocations.back().x = 16.f * (W - 3); },
            "lies past where the stop ends" },
        { "a grave in the air", 8, [](Room& r) { r.entityLocations.back().y -= 64.f; }, "is not reachable ground" },
        { "a type that disagrees with its midground", 2, [](Room& r) { r.tiles[5][5].type = Tile::SOLID; },
            "midground does not give" },
        { "the camp's left edge walled", 4,
            [](Room& r) {
                for (int y = 0; y < H; ++y)
                    r.setTileLayerIndex(0, y, 24, 2);
            },
            "side edge at column 0" },
        { "the second exit buried", 9, [](Room& r) { r.setTileLayerIndex(15, 20, 24, 2); }, "the second exit" },
        { "the wrong size", 1, [](Room& r) { r = Room(9, 1, 1, 1, 20, 12); }, "act's size" },
    };
    for (const Case& c : cases) {
        // Drawn afresh for each case, so the damage of one never reaches the next.
        Room room = roomauthor::drawIntermissionRoom(c.type, W, H);
        c.spoil(room);
        const std::vector<std::string> problems = roomauthor::checkIntermissionRoom(room, W, H);
        // One fault may raise several problems, so the expected one may stand anywhere in the
        // list.
        EXPECT_TRUE(mentions(problems, c.problem)) << c.name << (problems.empty() ? "" : ": " + problems.front());
    }
}

} // namespace
