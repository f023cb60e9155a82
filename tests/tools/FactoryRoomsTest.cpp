// The factory's rooms: the arena's checks on spoiled copies of the drawn arena, and the rooms of the world
// the build wrote.

#include "rooms/RoomAuthor.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace roomauthor;

// The rooms drawn here and those read from the built world are checked against this same
// convention, so it has to be made from the dimensions the world uses;
// TheWorldHoldsThePlannedRooms asserts that they agree.
const DoorConvention DOORS = factoryDoors(FACTORY_WIDTH, FACTORY_HEIGHT);
constexpr std::int16_t STEEL = 208;
constexpr std::int16_t GIRDER = 41;

// Takes tile coordinates, not pixels, and changes only the midground layer. The cases pass -1 to
// take a tile's midground away.
void paint(Room& room, int x, int y, std::int16_t midground)
{
    room.setTileLayerIndex(x, y, midground, 2);
}

// The room must hold an entity of this type, because erase needs a valid position and the search
// returns end() when nothing matches. Only the first match goes, which is how the "one lift" case
// leaves the other lift in place.
void removeFirst(Room& room, const std::string& type)
{
    auto& list = room.entityLocations;
    list.erase(std::find_if(list.begin(), list.end(), [&](const EntityLocation& l) { return l.type == type; }));
}

// Takes pixels, unlike paint: with 16-pixel tiles, (48, 224) is tile (3, 14). The kind is stored
// as a 32-bit integer under the variable name the room checks and the ferry test look up.
EntityLocation lift(float x, float y, int kind)
{
    EntityLocation location("Platform", x, y);
    location.variables.emplace_back("platformType", std::int32_t(kind));
    return location;
}

struct SpoilCase {
    // Also becomes the test's name once its other characters are replaced, so two cases must still
    // differ after that.
    const char* name;
    int type; // the room spoiled: the arena or a corridor
    std::function<void(Room&)> spoil;
    const char* problem; // a part of the expected complaint; empty when the room passes
};

// The first two cases leave the room alone and show that the arena and the corridor pass
// unspoiled; without them a check that refused everything would satisfy the rest.
const std::vector<SpoilCase> SPOIL_CASES = {
    { "the arena as drawn", FACTORY_BOSS_ROOM, [](Room&) {}, "" },
    { "the corridor as drawn", 5, [](Room&) {}, "" },
    { "girders already in the opened tiles", FACTORY_BOSS_ROOM,
        [](Room& r) {
            for (const auto& [x, y] : FACTORY_OPENED_TILES)
                paint(r, x, y, GIRDER);
        },
        "the exit can be walked to before the arena opens" },
    { "steel in an opened tile", FACTORY_BOSS_ROOM, [](Room& r) { paint(r, 1, 8, STEEL); },
        "a tile the arena opens is not open" },
    { "a girder of the climb missing", FACTORY_BOSS_ROOM,
        [](Room& r) {
            // Both tiles go, so that no half of the girder is left to climb on.
            paint(r, 1, 10, -1);
            paint(r, 2, 10, -1);
        },
        "the opened arena does not lead to the exit" },
    { "no floor under the exit", FACTORY_BOSS_ROOM, [](Room& r) { paint(r, 5, 4, -1); },
        "the exit tile is not open over steel" },
    { "the chest's landing place walled up", FACTORY_BOSS_ROOM, [](Room& r) { paint(r, 2, 3, STEEL); },
        "the guardian's chest does not come down" },
    { "no guardian", FACTORY_BOSS_ROOM, [](Room& r) { removeFirst(r, "BossMech"); }, "needs one guardian" },
    { "one lift", FACTORY_BOSS_ROOM, [](Room& r) { removeFirst(r, "Platform"); }, "needs two lifts" },
    { "a lift of another kind", FACTORY_BOSS_ROOM,
        [](Room& r) {
            // One lift is taken out before the odd one goes in, so the number of lifts stays the
            // same and only the kind is at issue.
            removeFirst(r, "Platform");
            r.entityLocations.push_back(lift(48.f, 224.f, 2));
        },
        "a lift is not a vertical moving platform" },
    { "a lift hanging in the air", FACTORY_BOSS_ROOM,
        [](Room& r) {
            // Again a swap that keeps the count. At y 160 this lift hangs 64 pixels, or four
            // tiles, above the 224 used in the case before.
            removeFirst(r, "Platform");
            r.entityLocations.push_back(lift(48.f, 160.f, FACTORY_LIFT_KIND));
        },
        "a lift does not rest on the plate" },
    { "a lift in a corridor", 5, [](Room& r) { r.entityLocations.push_back(lift(48.f, 224.f, FACTORY_LIFT_KIND)); },
        "outside the arena" },
    { "fluid across a corridor's door", 5,
        [](Room& r) {
            for (int x = 0; x < 3; ++x)
                paint(r, x, DOORS.doorBottom, 160);
        },
        "a pool of fluid is wider than a leap" },
};

class FactoryRoomCheckTest : public ::testing::TestWithParam<SpoilCase> { };

TEST_P(FactoryRoomCheckTest, PassesOrNamesTheFault)
{
    const SpoilCase& c = GetParam();
    // Shapes 0 to 49 are tried at most, so a drawing that never passes cannot hang the test. If
    // none passes, the last one is used, and the "as drawn" case then reports its complaints.
    Room room = drawFactoryRoom(c.type, 0, 0, DOORS);
    // The corridor's first shape may not pass; the author takes the first that does.
    for (int attempt = 1; attempt < 50 && !checkFactoryRoom(room, DOORS).empty(); ++attempt)
        room = drawFactoryRoom(c.type, 0, attempt, DOORS);
    // Spoiled only after the search for a passing shape, since the loop would otherwise reject the
    // damage and draw a new room.
    c.spoil(room);
    const std::vector<std::string> problems = checkFactoryRoom(room, DOORS);
    // This case needs its own branch: searching for an empty text succeeds in any string, so the
    // check at the end would pass even for a room with complaints.
    if (std::string(c.problem).empty()) {
        // The message is built only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    std::string all;
    for (const std::string& problem : problems)
        all += problem + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << all;
}

// Test names may hold only letters, digits and underscores, so "one lift" becomes "one_lift".
INSTANTIATE_TEST_SUITE_P(
    Rooms, FactoryRoomCheckTest, ::testing::ValuesIn(SPOIL_CASES), [](const ::testing::TestParamInfo<SpoilCase>& info) {
        std::string name = info.param.name;
        // The cast matters because isalnum is undefined for a negative char.
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// The world the build wrote holds every planned factory room, each passing its checks as stored, and the
// arena once.
TEST(FactoryRoomsTest, TheWorldHoldsThePlannedRooms)
{
    RoomDatabase world(false, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    ASSERT_EQ(world.getActDimensions()[FACTORY_ACT], std::make_pair(FACTORY_WIDTH, FACTORY_HEIGHT));
    int planned = 0;
    for (const auto& [type, count] : factoryRoomPlan()) {
        planned += count;
        // Asserted first, because at() below throws for a type the world lacks.
        ASSERT_EQ(world.getAct(FACTORY_ACT).count(type), 1u) << type;
        EXPECT_EQ(static_cast<int>(world.getAct(FACTORY_ACT).at(type).size()), count) << type;
        for (const Room* room : world.getAct(FACTORY_ACT).at(type)) {
            const std::vector<std::string> problems = checkFactoryRoom(*room, DOORS);
            EXPECT_TRUE(problems.empty()) << problems.front();
        }
    }
    // The loop looks only at planned types; the total also catches a stored room of a type outside
    // the plan.
    EXPECT_EQ(world.countRoomsInAct(FACTORY_ACT), planned);
    // Guards the loop itself: with an empty plan it would check nothing and still pass.
    EXPECT_GE(planned, 23);
    EXPECT_EQ(world.getAct(FACTORY_ACT).at(FACTORY_BOSS_ROOM).size(), 1u);
}

// A sump ferry of the world the build wrote: a horizontal platform between two blockers on girder jetties over
// the fluid. As stored it passes; without its platform the fluid is a pool no leap crosses, and a platform lifted
// off its jetties' row has no place to step on.
TEST(FactoryRoomsTest, ASumpFerryCarriesThePlayerOverThePool)
{
    RoomDatabase world(false, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    const Room* ferryRoom = nullptr;
    int ferries = 0;
    for (const auto& [type, rooms] : world.getAct(FACTORY_ACT))
        for (const Room* room : rooms) {
            const auto ferry = std::find_if(room->entityLocations.begin(), room->entityLocations.end(),
                [](const EntityLocation& l) {
                    // The variable may be absent, so the pointer is tested before getInt().
                    const EntityVariable* kind = l.findVariable("platformType");
                    return l.type == "Platform" && kind != nullptr && kind->getInt() == FACTORY_FERRY_KIND;
                });
            if (ferry == room->entityLocations.end())
                continue;
            // Counts rooms, not platforms, because the search stops at the first ferry in each.
            ++ferries;
            ferryRoom = ferryRoom != nullptr ? ferryRoom : room;
            int blockers = 0;
            for (const EntityLocation& l : room->entityLocations) {
                const EntityVariable* kind = l.findVariable("platformType");
                if (l.type == "Platform" && kind != nullptr && kind->getInt() == FACTORY_BLOCKER_KIND
                    && l.y == ferry->y) {
                    ++blockers;
                    // Entity positions are in pixels and tiles are 16 wide, so x 48 gives column
                    // 3. getTile can return null, hence the assertion before the type is read.
                    const Tile* jetty = room->getTile(static_cast<int>(l.x) / 16, static_cast<int>(l.y) / 16);
                    ASSERT_NE(jetty, nullptr);
                    EXPECT_EQ(jetty->type, Tile::PLATFORM) << "a blocker stands on a girder jetty";
                }
            }
            EXPECT_EQ(blockers, 2) << room->uid;
        }
    ASSERT_NE(ferryRoom, nullptr) << "some sump holds a ferry";
    EXPECT_GE(ferries, 1);

    // Works on a copy of the stored room, so the three calls below do not affect one another. It
    // applies the change to each ferry and returns the complaints joined, which is an empty string
    // when the room passes.
    const auto problemsWith = [&](const std::function<void(EntityLocation&)>& change) {
        Room room = *ferryRoom;
        for (EntityLocation& l : room.entityLocations) {
            const EntityVariable* kind = l.findVariable("platformType");
            if (l.type == "Platform" && kind != nullptr && kind->getInt() == FACTORY_FERRY_KIND)
                change(l);
        }
        // Erasing inside the loop would invalidate its iterators, so a change marks a ferry by
        // setting its type to "gone" and the marked ones are removed here.
        room.entityLocations.erase(std::remove_if(room.entityLocations.begin(), room.entityLocations.end(),
                                       [](const EntityLocation& l) { return l.type == "gone"; }),
            room.entityLocations.end());
        std::string all;
        for (const std::string& problem : checkFactoryRoom(room, DOORS))
            all += problem + "\n";
        return all;
    };
    EXPECT_EQ(problemsWith([](EntityLocation&) {}), "");
    EXPECT_NE(problemsWith([](EntityLocation& l) { l.type = "gone"; }).find("a pool of fluid is wider than a leap"),
        std::string::npos);
    // 32 pixels are two tiles, and y grows downwards, so subtracting raises the platform.
    EXPECT_NE(problemsWith([](EntityLocation& l) { l.y -= 32.f; }).find("no place to step on"), std::string::npos);
}

} // namespace
