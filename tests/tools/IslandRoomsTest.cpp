// The room author's island rooms: every planned room passes its checks, and the checks refuse the faults that
// would break an island floor.

#include "rooms/RoomAuthor.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int W = 14;
constexpr int H = 10;
constexpr int PLAIN = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT;
constexpr int WIDE = PLAIN | Room::BIT_UP_2 | Room::BIT_WIDE;

bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// The first shape of a type and variant that passes, as the author takes it.
Room firstPassing(int type, int variant)
{
    for (int attempt = 0; attempt < 400; ++attempt) {
        Room room = roomauthor::drawIslandRoom(type, variant, attempt, W, H);
        if (roomauthor::checkIslandRoom(room, W, H).empty())
            return room;
    }
    ADD_FAILURE() << "no shape of type " << type << " variant " << variant << " passes";
    return roomauthor::drawIslandRoom(type, variant, 0, W, H);
}

// The plan covers every key the island floors ask for (the pedestal keys only on islands) with the variety the
// floors pick from; each planned room is found, the same twice, and is no flat slab.
TEST(IslandRoomsTest, ThePlanCoversEveryKeyAndEachRoomIsDrawnTheSameTwice)
{
    std::vector<std::pair<int, int>> plan = roomauthor::islandRoomPlan();
    std::vector<int> keys;
    for (const auto& [type, count] : plan)
        keys.push_back(type);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int> { 0, 7, 263, 519, 8231, 8743, 16391, 24615 }));
    const auto count = [&](int type) {
        return std::find_if(plan.begin(), plan.end(), [&](const auto& entry) { return entry.first == type; })->second;
    };
    EXPECT_GE(count(PLAIN), 6);
    EXPECT_GE(count(WIDE), 4);
    EXPECT_EQ(count(0), 1); // the sky is empty: one is all it takes

    for (const auto& [type, variants] : plan) {
        for (int variant = 0; variant < variants; ++variant) {
            const Room room = firstPassing(type, variant);
            const Room again = firstPassing(type, variant);
            int highest = H;
            int lowest = 0;
            for (int x = 0; x < room.width; ++x) {
                for (int y = 0; y < H; ++y)
                    ASSERT_EQ(room.tiles[x][y].type, again.tiles[x][y].type) << type;
                int y = 0;
                while (y < H && room.tiles[x][y].type != Tile::SOLID)
                    ++y;
                if (y < H) {
                    highest = std::min(highest, y);
                    lowest = std::max(lowest, y);
                }
            }
            if ((type & PLAIN) != 0 && (type & Room::BIT_SHOP) == 0) {
                EXPECT_GT(lowest, highest) << "type " << type << " variant " << variant << " is flat";
            }
        }
    }
}

// Each fault is refused with its own sentence.
TEST(IslandRoomsTest, TheChecksRefuseBrokenRooms)
{
    struct Case {
        int type;
        const char* expected;
        std::function<void(Room&)> breakIt;
    };
    const auto solidColumn = [](Room& room, int x) {
        for (int y = 0; y < H; ++y)
            room.setTileLayerIndex(x, y, 152, 2);
    };
    const Case cases[] = {
        { 0, "sky cell holds a tile", [](Room& room) { room.setTileLayerIndex(5, 5, 152, 2); } },
        { PLAIN, "side column", [&](Room& room) { solidColumn(room, 0); } },
        { PLAIN, "bottom row", [](Room& room) { room.setTileLayerIndex(6, H - 1, 152, 2); } },
        { PLAIN, "needs one chest", [](Room& room) { room.entityLocations.clear(); } },
        { WIDE, "two chests", [](Room& room) { room.entityLocations.pop_back(); } },
        { PLAIN | Room::BIT_TREASURE, "treasure chest",
            [](Room& room) {
                for (EntityLocation& location : room.entityLocations)
                    location.variables.clear();
            } },
        { PLAIN, "not on reachable ground", [](Room& room) { room.entityLocations.front().y -= 48.f; } },
        { PLAIN, "midground does not give", [](Room& room) { room.tiles[0][0].type = Tile::SOLID; } },
        { PLAIN | Room::BIT_SHOP, "only way to the goods",
            [](Room& room) {
                // A gap in the hut's right wall.
                for (int y = 0; y < H; ++y) {
                    if (room.tiles[W - 2][y].type == Tile::SOLID && room.tiles[W - 3][y].type == Tile::EMPTY) {
                        room.setTileLayerIndex(W - 2, y, -1, 2);
                        break;
                    }
                }
            } },
        { PLAIN, "cannot be reached",
            [](Room& room) {
                // A ledge in the top rows where the turf below lies lowest, beyond a jump from it.
                const auto surface = [&](int x) {
                    int y = 0;
                    while (y < H && room.tiles[x][y].type != Tile::SOLID)
                        ++y;
                    return y;
                };
                int best = 1;
                int bestDepth = 0;
                for (int x = 1; x + 2 < W; ++x) {
                    const int depth = std::min({ surface(x - 1), surface(x), surface(x + 1), surface(x + 2) });
                    if (depth > bestDepth) {
                        best = x;
                        bestDepth = depth;
                    }
                }
                ASSERT_GE(bestDepth, 4);
                room.setTileLayerIndex(best, 1, 152, 2);
                room.setTileLayerIndex(best + 1, 1, 152, 2);
            } },
        { PLAIN, "lead nowhere back",
            [](Room& room) {
                // A well one column wide, three rows deeper than the lower of its rims: the player falls in and
                // cannot jump out.
                const auto surface = [&](int x) {
                    int y = 0;
                    while (y < H && room.tiles[x][y].type != Tile::SOLID)
                        ++y;
                    return y;
                };
                const int x = W / 2;
                const int rim = std::max(surface(x - 1), surface(x + 1));
                ASSERT_LT(rim + 3, H);
                for (int y = 0; y < rim + 3; ++y)
                    room.setTileLayerIndex(x, y, -1, 2);
                room.setTileLayerIndex(x, rim + 3, 152, 2);
            } },
    };
    for (const Case& c : cases) {
        Room room = firstPassing(c.type, 0);
        c.breakIt(room);
        const std::vector<std::string> problems = roomauthor::checkIslandRoom(room, W, H);
        EXPECT_TRUE(mentions(problems, c.expected)) << c.expected << ": " << (problems.empty() ? "" : problems.front());
    }
}

} // namespace
