// The room author's ruins rooms (act 4): the world written by the build holds every room type the ruins floors
// ask for, each room passes its checks, the doors meet, and the checks refuse what a ruins room must not be.

#include "levelgen/BuiltInWorld.h"
#include "rooms/RoomAuthor.h"

#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int L = Room::BIT_LEFT;
constexpr int U = Room::BIT_UP;
constexpr int R = Room::BIT_RIGHT;
constexpr int D = Room::BIT_DOWN;
constexpr int RUINS = Room::BIT_RUINS;

roomauthor::DoorConvention doors()
{
    const auto [w, h] = builtInWorld().getActDimensions()[roomauthor::RUINS_ACT];
    return roomauthor::ruinsDoorConvention(w, h);
}

bool mentions(const std::vector<std::string>& problems, const std::string& part)
{
    return std::any_of(
        problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// Every key the ruins floors can ask for: rock and unvisited ruins, the exit sets of the caves (the row below
// the ruins, the ring, and the ring's right side widened by a treasure room) and of the ruins, the treasure
// rooms, and the pedestal rooms the pedestal rule gives (plain and with the ruins flag).
TEST(RuinsRoomsTest, TheWorldHoldsEveryRoomTheRuinsAskFor)
{
    std::vector<int> keys { 0, RUINS, 513, 516, 2561, 2564, 16385, 16388, 18433, 18436 };
    for (int exits : { 1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15 })
        keys.push_back(exits);
    for (int exits = 1; exits <= 15; ++exits)
        keys.push_back(RUINS | exits);
    const auto& act = builtInWorld().getAct(roomauthor::RUINS_ACT);
    for (int key : keys) {
        const auto found = act.find(key);
        EXPECT_TRUE(found != act.end() && !found->second.empty()) << "no room of type " << key;
    }
    // The pedestal rule only finds the keys it can ask for.
    EXPECT_EQ(builtInWorld().getRoomsWithTypeBits(roomauthor::RUINS_ACT, Room::BIT_BOOK_PEDESTAL),
        (std::set<int> { L, R, RUINS | L, RUINS | R }));
    // About three of each (the floors take the least used room of a type, so a row of one type shows each
    // look in turn), and the act stays a modest part of the world.
    const int count = builtInWorld().countRoomsInAct(roomauthor::RUINS_ACT);
    EXPECT_GE(count, 90);
    EXPECT_LE(count, 110);
}

// Every stored room passes, as the author checked it; the rooms around an unvisited ruin open into it wherever
// the ring's doors and ladders may lead there; the ruins are not boxes.
TEST(RuinsRoomsTest, StoredRoomsPassAndOpenIntoTheUnvisitedRuins)
{
    const roomauthor::DoorConvention d = doors();
    std::vector<const Room*> unvisited;
    for (const auto& [type, rooms] : builtInWorld().getAct(roomauthor::RUINS_ACT)) {
        for (const Room* room : rooms) {
            const std::vector<std::string> problems = roomauthor::checkRuinsRoom(*room, d);
            EXPECT_TRUE(problems.empty()) << problems.front();
            if (type == RUINS)
                unvisited.push_back(room);
            // Not a box: a room with exits has more than one floor row or more than one vault row.
            if ((type & 15) != 0 && (type & (U | D)) == 0) {
                std::set<int> floors;
                for (int x = 1; x < room->width - 1; ++x) {
                    int y = room->height - 1;
                    while (y > 0 && room->tiles[x][y - 1].type == Tile::SOLID)
                        --y;
                    int top = 0;
                    while (top < room->height && room->tiles[x][top].type == Tile::SOLID)
                        ++top;
                    floors.insert(y * 100 + top);
                }
                EXPECT_GT(floors.size(), 2u) << room->uid;
            }
        }
    }
    ASSERT_EQ(unvisited.size(), 4u);
    EXPECT_TRUE(roomauthor::checkPairings(builtInWorld(), roomauthor::RUINS_ACT).empty());
    for (const auto& [type, rooms] : builtInWorld().getAct(roomauthor::RUINS_ACT)) {
        for (const Room* room : rooms) {
            for (const Room* ruin : unvisited) {
                if ((type & R) != 0) {
                    bool open = false;
                    for (int k = 0; k < room->height && !open; ++k)
                        open = room->tiles[room->width - 1][k].type != Tile::SOLID
                            && ruin->tiles[0][k].type != Tile::SOLID;
                    EXPECT_TRUE(open) << room->uid << " into " << ruin->uid;
                }
                if ((type & D) != 0) {
                    EXPECT_TRUE(RoomDatabase::roomFitsBelow(*room, *ruin)) << room->uid << " over " << ruin->uid;
                }
            }
        }
    }
}

// The author draws the same room from the same arguments, and its checks name each fault of a ruins room.
TEST(RuinsRoomsTest, TheChecksRefuseBrokenRuins)
{
    const roomauthor::DoorConvention d = doors();
    const auto drawn = [&](int type) {
        for (int attempt = 0; attempt < 400; ++attempt) {
            Room room = roomauthor::drawRuinsRoom(type, 0, attempt, d);
            if (roomauthor::checkRuinsRoom(room, d).empty())
                return room;
        }
        ADD_FAILURE() << "no shape of type " << type << " passed";
        return Room(roomauthor::RUINS_ACT, type, 1, 1, d.width, d.height);
    };
    const Room a = drawn(RUINS | L | R);
    const Room b = drawn(RUINS | L | R);
    for (int x = 0; x < d.width; ++x)
        for (int y = 0; y < d.height; ++y)
            ASSERT_EQ(a.tiles[x][y].type, b.tiles[x][y].type);

    const auto withoutGuard = [](Room& room) {
        room.entityLocations.erase(std::remove_if(room.entityLocations.begin(), room.entityLocations.end(),
                                       [](const EntityLocation& e) { return e.type != "Chest"; }),
            room.entityLocations.end());
    };
    struct Case {
        const char* name;
        int type;
        void (*spoil)(Room&);
        const char* problem;
    };
    const Case cases[] = {
        { "a hall without its guard", RUINS | L | R, withoutGuard, "no guard" },
        { "a guard beside the start", U | R,
            [](Room& room) {
                EntityLocation chest = room.entityLocations.front();
                chest.type = "DemonDog";
                room.entityLocations.push_back(chest);
            },
            "a guard where none belongs" },
        { "an unvisited ruin walled on its left", RUINS,
            [](Room& room) {
                for (int y = 0; y < room.height; ++y)
                    room.setTileLayerIndex(0, y, 208, 2);
            },
            "left side is not the act's door" },
        { "an unvisited ruin without its chest", RUINS, [](Room& room) { room.entityLocations.clear(); },
            "needs one chest" },
    };
    for (const Case& c : cases) {
        Room room = drawn(c.type);
        c.spoil(room);
        const std::vector<std::string> problems = roomauthor::checkRuinsRoom(room, d);
        EXPECT_TRUE(mentions(problems, c.problem)) << c.name;
    }
}

} // namespace
