// The room author's den-of-evil and final-fight rooms: what every drawn room passes, and what the checks refuse.

#include "rooms/RoomAuthor.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Cell counts handed to every den draw and check. Column 2 * AW - 1 = 23, used by a case further
// down, exists only in a room with BIT_WIDE, which spans two of these widths.
constexpr int AW = 12; // den cells
constexpr int AH = 10;
constexpr int FW = 40; // final-fight cells
constexpr int FH = 42;

// Looks for the part anywhere inside each message, so a case need not quote the whole wording. An
// empty list gives false, which makes a broken room that is accepted fail its case.
bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// The empty case matters: when a broken room is wrongly accepted, the failure text asks for the
// first of no problems, and front() on an empty vector is undefined.
std::string first(const std::vector<std::string>& problems)
{
    return problems.empty() ? std::string() : problems.front();
}

// Only size, type and midground count. Two rooms that differ just in their entities are the same
// here, so sibling variants have to differ in their tiles.
bool sameTiles(const Room& a, const Room& b)
{
    // Compared first, so that the loops below never index past the smaller room.
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int x = 0; x < a.width; ++x)
        for (int y = 0; y < a.height; ++y)
            if (a.tiles[x][y].type != b.tiles[x][y].type || a.tiles[x][y].midground != b.tiles[x][y].midground)
                return false;
    return true;
}

// A midground of -1 empties the cell. Cases that want a type at odds with its midground write the
// tile's type directly instead of calling this.
void paint(Room& room, int x, int y, std::int16_t midground)
{
    room.setTileLayerIndex(x, y, midground, 2);
}

// Every key the den asks for is planned with some variety; every variant passes, is drawn the same twice, and
// differs from its siblings.
TEST(ArenaRoomsTest, EveryDenRoomPassesAndIsDrawnTheSameTwice)
{
    std::set<int> planned;
    for (const auto& [type, count] : roomauthor::arenaRoomPlan()) {
        planned.insert(type);
        std::vector<Room> variants;
        for (int variant = 0; variant < count; ++variant) {
            // The room depends on type and variant alone: the second draw below passes the same
            // arguments and must give the same tiles, whatever was drawn in between.
            const Room room = roomauthor::drawArenaRoom(type, variant, AW, AH);
            const std::vector<std::string> problems = roomauthor::checkArenaRoom(room, AW, AH);
            EXPECT_TRUE(problems.empty()) << "type " << type << " variant " << variant << ": " << first(problems);
            EXPECT_TRUE(sameTiles(room, roomauthor::drawArenaRoom(type, variant, AW, AH))) << type;
            for (const Room& sibling : variants)
                EXPECT_FALSE(sameTiles(room, sibling)) << "type " << type << " variant " << variant;
            // Added only after the comparison, so a room never meets itself and each pair is
            // compared once: variant 2 against 0 and 1, variant 1 against 0.
            variants.push_back(room);
        }
        if ((type & Room::BIT_WIDE) != 0) {
            EXPECT_GE(count, 2) << type;
        }
    }
    // The sets must be equal, so a type missing from the plan fails as much as an extra one.
    const std::set<int> asked { 4, 516, 40965, 73733, 139269, 270341, 532485, 1056773, 4113, 4164 };
    EXPECT_EQ(planned, asked);
}

// Faults the den checks catch, each made in a room that passes.
TEST(ArenaRoomsTest, DenChecksRefuseBrokenRooms)
{
    const int stage1 = Room::BIT_ARENA_STAGE_1 | Room::BIT_WIDE | Room::BIT_LEFT | Room::BIT_RIGHT;
    const int turn = Room::BIT_TALL | Room::BIT_LEFT | Room::BIT_LEFT_2;
    struct Case {
        const char* what;
        int type;
        std::function<void(Room&)> breakIt;
        const char* expected;
    };
    // The return type is spelled out because a plain lambda would return a copy, and moving that
    // would leave the room untouched. The kind must be present in the room, as the iterator is
    // dereferenced directly.
    const auto entityOf = [](Room& room, const std::string& kind) -> EntityLocation& {
        return *std::find_if(room.entityLocations.begin(), room.entityLocations.end(),
            [&](const EntityLocation& e) { return e.type == kind; });
    };
    const Case cases[] = {
        { "a walled-up door", stage1, [](Room& r) { paint(r, 0, AH - 3, 16); }, "is not open" },
        { "a hole in the floor row", stage1, [](Room& r) { paint(r, 10, AH - 1, -1); }, "open at the top or bottom" },
        { "a rock wall across the arena", stage1,
            [](Room& r) {
                // Rows 1 to 8 are filled; the outer rows 0 and 9 stay as drawn, so the way through
                // is what breaks.
                for (int y = 1; y < AH - 1; ++y)
                    paint(r, 12, y, 16);
            },
            "does not lead" },
        { "the entrance facing the wrong way", stage1,
            [&](Room& r) {
                for (EntityLocation& e : r.entityLocations)
                    for (EntityVariable& v : e.variables)
                        if (v.name == "facingLeft")
                            v = EntityVariable("facingLeft", true);
            },
            "wrong way" },
        { "a monster outside the gate", stage1, [&](Room& r) { entityOf(r, "Goblin").x = 16.f * (2 * AW - 1); },
            "outside an arena" },
        { "no gate", stage1,
            [](Room& r) {
                // The gate is found by its variable, not by its kind, and everything carrying that
                // variable goes.
                r.entityLocations.erase(std::remove_if(r.entityLocations.begin(), r.entityLocations.end(),
                                            [](const EntityLocation& e) { return e.findVariable("arenaGate"); }),
                    r.entityLocations.end());
            },
            "one gate" },
        { "a kind rooms cannot make", stage1, [](Room& r) { r.entityLocations.emplace_back("Dragonish", 48.f, 48.f); },
            "cannot make" },
        { "the ladder of a turn gone", turn,
            [](Room& r) {
                // Runs over the room's own size because a tall room has more rows than AH.
                for (int x = 0; x < r.width; ++x)
                    for (int y = 0; y < r.height; ++y)
                        if (r.tiles[x][y].type == roomauthor::LADDER)
                            paint(r, x, y, -1);
            },
            "does not lead" },
        { "a type against its midground", turn, [](Room& r) { r.tiles[5][5].type = Tile::SOLID; }, "midground" },
        { "the treasure room without chests", Room::BIT_TREASURE | Room::BIT_RIGHT,
            [](Room& r) { r.entityLocations.clear(); }, "no chest" },
    };
    for (const Case& c : cases) {
        // Each case draws variant 0 afresh, so no damage carries over to the next.
        Room room = roomauthor::drawArenaRoom(c.type, 0, AW, AH);
        // Shows that the problem found afterwards comes from the break and was not there before.
        ASSERT_TRUE(roomauthor::checkArenaRoom(room, AW, AH).empty()) << c.what;
        c.breakIt(room);
        const std::vector<std::string> problems = roomauthor::checkArenaRoom(room, AW, AH);
        // One break may raise several problems; it is enough that one of them holds the expected
        // words.
        EXPECT_TRUE(mentions(problems, c.expected)) << c.what << ": " << first(problems);
    }
}

// The final fight's four rooms pass and stack into one shaft; the faults that would strand the lift or the party
// are refused.
TEST(ArenaRoomsTest, FinalRoomsFormOneShaftAndItsFaultsAreRefused)
{
    // Kept in the order of finalRoomTypes(), which the indices below rely on: top, middle, bottom,
    // then a fourth room that the shaft check does not take.
    std::vector<Room> rooms;
    for (int type : roomauthor::finalRoomTypes()) {
        rooms.push_back(roomauthor::drawFinalRoom(type, FW, FH));
        const std::vector<std::string> problems = roomauthor::checkFinalRoom(rooms.back(), FW, FH);
        EXPECT_TRUE(problems.empty()) << "type " << type << ": " << first(problems);
        EXPECT_TRUE(sameTiles(rooms.back(), roomauthor::drawFinalRoom(type, FW, FH)));
    }
    // Fatal, because the lines below index rooms 0 to 3.
    ASSERT_EQ(rooms.size(), 4u);
    EXPECT_TRUE(roomauthor::checkFinalShaft(rooms[0], rooms[1], rooms[2]).empty())
        << first(roomauthor::checkFinalShaft(rooms[0], rooms[1], rooms[2]));
    // The bottom has floor under the start, local (23, h - 3), and the lift there.
    EXPECT_EQ(rooms[2].tiles[23][FH - 2].type, Tile::SOLID);
    // With FH = 42 the start is in row 39, which must be free, and row 40 beneath it must be
    // solid.
    EXPECT_EQ(rooms[2].tiles[23][FH - 3].type, Tile::EMPTY);

    struct Case {
        const char* what;
        // Index 3, the fourth room, is used by the last case.
        int index; // 0 top, 1 middle, 2 bottom
        std::function<void(Room&)> breakIt;
        const char* expected;
        bool shaft; // refused by the shaft check rather than the room's own
    };
    // Column 23 is the one the start stands in, so the cases that touch it hit the lift's path or
    // the floor below it.
    const Case cases[] = {
        { "a one-way tile in the middle of the shaft", 1, [](Room& r) { paint(r, 23, 20, 2); }, "blocked", false },
        { "the lift stopping in the middle room", 1, [](Room& r) { r.tiles[23][20].type = Tile::PLATFORM; },
            "stops short", true },
        { "no floor under the start", 2, [](Room& r) { paint(r, 23, FH - 2, -1); }, "floor under the start", false },
        { "no lift", 2, [](Room& r) { r.entityLocations.clear(); }, "lift", false },
        { "no final boss", 0, [](Room& r) { r.entityLocations.clear(); }, "final boss", false },
        { "a ledge out of reach", 0, [](Room& r) { paint(r, 8, 5, 2); }, "cannot be reached", false },
        { "the chunks welded into one", 3,
            [](Room& r) {
                for (int x = 0; x < FW; ++x)
                    for (int y = 0; y < FH; ++y)
                        paint(r, x, y, 152);
            },
            "fewer than 8", false },
    };
    for (const Case& c : cases) {
        // A copy of all four: the shaft check needs the unbroken neighbours too, and the next case
        // needs the originals.
        std::vector<Room> broken = rooms;
        c.breakIt(broken[static_cast<std::size_t>(c.index)]);
        // Only the check named by the case runs, so the expected words must come from that one.
        const std::vector<std::string> problems = c.shaft
            ? roomauthor::checkFinalShaft(broken[0], broken[1], broken[2])
            : roomauthor::checkFinalRoom(broken[static_cast<std::size_t>(c.index)], FW, FH);
        EXPECT_TRUE(mentions(problems, c.expected)) << c.what << ": " << first(problems);
    }
}

} // namespace
