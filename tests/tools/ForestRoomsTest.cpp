// The room author's forest rooms: what every drawn room passes, that the plan covers every room the forest
// generator asks for, and what the checks refuse.

#include "rooms/RoomAuthor.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "levelgen/LevelGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int W = 12;
constexpr int H = 10;

bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// The first shape of a planned room that passes, as the author takes it.
Room firstPassing(int type, int variant, const roomauthor::DoorConvention& doors, int& attempts)
{
    for (attempts = 1; attempts <= 400; ++attempts) {
        Room room = roomauthor::drawForestRoom(type, variant, attempts - 1, doors);
        if (roomauthor::checkForestRoom(room, doors).empty())
            return room;
    }
    return roomauthor::drawForestRoom(type, variant, 0, doors);
}

// Every planned room passes within a few shapes and comes out the same twice; the halls of one exit
// combination are not all one shape.
TEST(ForestRoomsTest, EveryPlannedRoomPassesAndIsDrawnTheSameEachTime)
{
    const roomauthor::DoorConvention doors = roomauthor::forestDoors(W, H);
    int rooms = 0;
    for (const auto& [type, count] : roomauthor::forestRoomPlan()) {
        std::set<std::vector<int>> shapes;
        for (int variant = 0; variant < count; ++variant) {
            int attempts = 0;
            const Room room = firstPassing(type, variant, doors, attempts);
            ASSERT_LE(attempts, 400) << "type " << type << " variant " << variant << ": "
                                     << roomauthor::checkForestRoom(room, doors).front();
            const Room again = roomauthor::drawForestRoom(type, variant, attempts - 1, doors);
            std::vector<int> shape;
            for (int x = 0; x < W; ++x) {
                for (int y = 0; y < H; ++y) {
                    ASSERT_EQ(room.tiles[x][y].type, again.tiles[x][y].type) << type;
                    ASSERT_EQ(room.tiles[x][y].midground, again.tiles[x][y].midground) << type;
                    shape.push_back(room.tiles[x][y].type);
                }
            }
            shapes.insert(shape);
            ++rooms;
        }
        if ((type & Room::BIT_RUINS) != 0 && count > 1) {
            EXPECT_GT(shapes.size(), 1u) << "type " << type;
        }
    }
    EXPECT_GE(rooms, 27);
}

// Every template the forest generator lays (over many mazes, treasure chambers included) has a planned room.
TEST(ForestRoomsTest, ThePlanCoversEveryRoomTheForestAsksFor)
{
    std::set<int> planned;
    std::set<int> treasureExits;
    for (const auto& [type, count] : roomauthor::forestRoomPlan()) {
        EXPECT_GT(count, 0);
        planned.insert(type);
        if ((type & Room::BIT_TREASURE) != 0)
            treasureExits.insert(type & ~Room::BIT_TREASURE);
    }
    std::set<int> asked;
    for (uint32_t s = 1; s <= 300; ++s) {
        LevelGenerator generator;
        generator.seed(s);
        LevelGenerator::ForestMaze maze = generator.layForestMaze();
        LevelGenerator::chooseForestTreasure(maze, treasureExits);
        asked.insert(maze.types.begin(), maze.types.end());
    }
    for (const int type : asked)
        EXPECT_EQ(planned.count(type), 1u) << "type " << type;
    // Every hall's exit combination was asked for, and so was a treasure chamber.
    for (int exits = 1; exits <= 15; ++exits)
        EXPECT_EQ(asked.count(Room::BIT_RUINS | exits), 1u) << exits;
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](int t) { return (t & Room::BIT_TREASURE) != 0; }));
}

// What the checks refuse: a spoiled hall (door walled up, a chest in a dead end, no chest in a hall), a
// treasure chamber without its chest, and frame rooms with exits, entities, holes in the masonry or no air.
TEST(ForestRoomsTest, TheChecksRefuseSpoiledRooms)
{
    const roomauthor::DoorConvention doors = roomauthor::forestDoors(W, H);
    auto passing = [&](int type) {
        int attempts = 0;
        return firstPassing(type, 0, doors, attempts);
    };
    const int hall = Room::BIT_RUINS | Room::BIT_LEFT | Room::BIT_RIGHT;
    const int deadEnd = Room::BIT_RUINS | Room::BIT_LEFT;
    const int chamber = Room::BIT_RUINS | Room::BIT_TREASURE | Room::BIT_LEFT;
    const int masonry = Room::BIT_ARENA_STAGE_2;
    const int lit = Room::BIT_ARENA_STAGE_5 | Room::BIT_ARENA_STAGE_1;
    struct Case {
        const char* what;
        int type;
        void (*spoil)(Room&);
        const char* problem;
    };
    static const auto wallUpLeftDoor = [](Room& room) {
        for (int y = 0; y < H; ++y) {
            room.tiles[0][y].type = Tile::SOLID;
            room.tiles[0][y].midground = 208;
        }
    };
    const Case cases[] = {
        { "walled-up door", hall, wallUpLeftDoor, "left side is not the act's door" },
        { "hall without its chest", hall, [](Room& room) { room.entityLocations.clear(); }, "needs one chest" },
        { "chest in a dead end", deadEnd,
            [](Room& room) {
                for (int x = 2; x < 6; ++x) {
                    for (int y = 1; y + 1 < H; ++y) {
                        if (room.tiles[x][y].type == Tile::EMPTY && room.tiles[x][y + 1].type == Tile::SOLID) {
                            room.entityLocations.emplace_back("Chest", 16.f * x + 5.f, 16.f * y);
                            return;
                        }
                    }
                }
            },
            "a dead end holds a chest" },
        { "chamber without its chest", chamber, [](Room& room) { room.entityLocations.clear(); },
            "needs one treasure chest" },
        { "frame with an exit", masonry, [](Room& room) { room.roomType |= Room::BIT_RIGHT; }, "has exits" },
        { "frame with a chest", lit, [](Room& room) { room.entityLocations.emplace_back("Chest", 20.f, 0.f); },
            "holds entities" },
        { "hole in the masonry", masonry,
            [](Room& room) {
                room.tiles[3][3].type = Tile::EMPTY;
                room.tiles[3][3].midground = -1;
            },
            "masonry is not solid" },
        { "lit forest without air", lit,
            [](Room& room) {
                for (int x = 0; x < W; ++x) {
                    for (int y = 0; y < H; ++y) {
                        room.tiles[x][y].type = Tile::SOLID;
                        room.tiles[x][y].midground = 80;
                    }
                }
            },
            "no open air" },
        { "type against midground", lit, [](Room& room) { room.tiles[0][0].type = Tile::SOLID; },
            "type its midground does not give" },
    };
    for (const Case& c : cases) {
        Room room = passing(c.type);
        ASSERT_TRUE(roomauthor::checkForestRoom(room, doors).empty()) << c.what;
        c.spoil(room);
        const std::vector<std::string> problems = roomauthor::checkForestRoom(room, doors);
        EXPECT_TRUE(mentions(problems, c.problem)) << c.what << ": " << (problems.empty() ? "" : problems.front());
    }
}

} // namespace
