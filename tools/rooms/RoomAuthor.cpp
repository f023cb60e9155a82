/*
 * Builds the built-in world from a rooms file that supplies only the act sizes, and returns it as
 * text with a list of problems. For each act a plan or fixed list names the room types, a draw
 * function makes a room and a check function returns its faults as sentences. Rooms with a random
 * shape are redrawn until one passes; the others are drawn once. The accepted rooms get uids, go
 * through JSON into a RoomDatabase, are checked again as stored, and are written out by that
 * database. Uids and JSON are reached only while the problem list is still empty.
 */
#include "rooms/RoomAuthor.h"

#include "base/Random.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/RoomJson.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace roomauthor {

namespace {

// Indexed by act number, so the order matters: BRANCH_THREE stands at 5 and BRANCH_TWO at 6, as
// the tower and forest acts are numbered. A name too many does not compile, but one too few leaves
// a null pointer that would reach the JSON writer.
const char* const ACT_NAMES[RoomDatabase::ACT_COUNT] = { "ACT_ONE", "ACT_TWO", "ACT_THREE", "ACT_FOUR", "BRANCH_ONE",
    "BRANCH_THREE", "BRANCH_TWO", "BRANCH_FOUR", "TUTORIAL", "INTERMISSION", "ARENA", "FINAL_FIGHT" };

const char* const FILE_COMMENT = "Editing this file manually is not advised. If you'd like to change the "
                                 "dimensions of an act, consider consulting the Tarnvel world designers.";

// How many shapes a room may take before the author gives up on it.
constexpr int MAX_ATTEMPTS = 400;

// The uids come from the game's own generator, seeded the same way on every build.
constexpr std::uint32_t UID_SEED = 0x524F4F4Du;

// Counts the exit bits and ignores every other flag in the type, so a shop with a left exit counts
// as 1. Left, up and right together are 7 and give 3.
int exitCount(int type)
{
    return int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0) + int((type & Room::BIT_RIGHT) != 0)
        + int((type & Room::BIT_DOWN) != 0);
}

} // namespace

// The order of the pairs is also the order in which the rooms are drawn and get their uids. Each
// type must appear once, since it becomes a JSON key of its act. Acts 0 and 2 come to 75 rooms (1
// filler, 62 path and side rooms, 12 special ones); act 1 adds 27 sky rooms for 102.
std::vector<std::pair<int, int>> roomPlan(int act)
{
    std::vector<std::pair<int, int>> plan;
    plan.emplace_back(0, 1); // filler: rock
    // Path and side rooms: more of the common corridors, fewer crossings. A corridor takes each of the six looks
    // once.
    for (int type = 1; type <= 15; ++type) {
        // The loop runs through every combination of the four exit bits except none. Type 8 has
        // one exit and gets 3 rooms, type 5 has two and gets 6, type 7 has three and gets 3, and
        // type 15 has four and gets 2.
        const int exits = exitCount(type);
        int count = exits == 2 ? 6 : (exits == 4 ? 2 : 3);
        if (act == 1 && type == (Room::BIT_LEFT | Room::BIT_RIGHT))
            count = 6; // the forest floors run left to right
        plan.emplace_back(type, count);
    }
    // Shops, treasure rooms and pedestal rooms are planned with a single exit, to the left or to
    // the right, so a walk can enter them only from the side. That makes 2 sides times 3 kinds
    // times 2 variants, 12 rooms.
    for (int side : { Room::BIT_LEFT, Room::BIT_RIGHT }) {
        plan.emplace_back(Room::BIT_SHOP | side, 2);
        plan.emplace_back(Room::BIT_TREASURE | side, 2);
        plan.emplace_back(Room::BIT_BOOK_PEDESTAL | side, 2);
    }
    if (act == 1) {
        // The forest's surface: the topmost room of a column lies under the open sky (never with an up exit);
        // the cells above it are air, also those beside a room.
        const int sky = Room::BIT_BRIGHT_SKY;
        // These four entries have no exits: the sky bit with neither, either one or both of the
        // two stage bits. Each is a separate type number, so each needs a room of its own.
        plan.emplace_back(sky, 1);
        plan.emplace_back(sky | Room::BIT_ARENA_STAGE_1, 1);
        plan.emplace_back(sky | Room::BIT_ARENA_STAGE_2, 1);
        plan.emplace_back(sky | Room::BIT_ARENA_STAGE_1 | Room::BIT_ARENA_STAGE_2, 1);
        // The list holds the exit sets without the up bit (2), which is why 2, 3, 6, 7, 10, 11, 14
        // and 15 are absent. Left and right together (5) gets 4 rooms, the single exits 1, 4 and 8
        // get 2 each, and 9, 12 and 13 get 3 each: 19 rooms in all.
        for (int exits : { 1, 4, 5, 8, 9, 12, 13 })
            plan.emplace_back(sky | exits, exits == 5 ? 4 : (exitCount(exits) == 1 ? 2 : 3));
        // A pedestal room made from an unlinked sky cell keeps the sky bit.
        plan.emplace_back(Room::BIT_BOOK_PEDESTAL | sky | Room::BIT_LEFT, 2);
        plan.emplace_back(Room::BIT_BOOK_PEDESTAL | sky | Room::BIT_RIGHT, 2);
    }
    return plan;
}

// The problem list doubles as the status. Unusable input or a cell size too small for an act
// returns at once, because drawing could not go on, while a room that fails its check is only
// recorded, so that one run reports as many failing rooms as it can. The same input gives the same
// world, since drawing is deterministic and the uids come from a fixed seed.
AuthoredWorld authorWorld(const std::string& inputText)
{
    AuthoredWorld world;
    rapidjson::Document input;
    input.Parse(inputText.c_str());
    // The order of the tests matters: rapidjson's operator[] must not be used for a member that is
    // not there, so HasMember comes first and the short circuit protects the rest. The exact count
    // matters too, because sizes is indexed by act number further down without a bounds check.
    if (input.HasParseError() || !input.IsObject() || !input.HasMember("act_specifications")
        || !input["act_specifications"].IsArray()
        || input["act_specifications"].Size() != static_cast<rapidjson::SizeType>(RoomDatabase::ACT_COUNT)) {
        world.problems.push_back("the input is not a rooms file with 12 act sizes");
        return world;
    }
    std::vector<std::pair<int, int>> sizes;
    for (const rapidjson::Value& act : input["act_specifications"].GetArray()) {
        // IsInt turns away a fraction such as 10.5, a quoted number and a value outside the range
        // of int, so the GetInt calls below are valid.
        if (!act.IsObject() || !act.HasMember("width") || !act.HasMember("height") || !act["width"].IsInt()
            || !act["height"].IsInt()) {
            world.problems.push_back("an act size entry has no width and height");
            return world;
        }
        sizes.emplace_back(act["width"].GetInt(), act["height"].GetInt());
    }

    // Draw every planned room: each variant takes the first shape that passes the checks.
    std::vector<std::vector<std::pair<int, std::vector<Room>>>> acts(RoomDatabase::ACT_COUNT);
    // Only the three main-line acts share this loop. The later acts have their own blocks because
    // their draw and check functions, smallest cell sizes and door layouts differ.
    for (int act = 0; act < AUTHORED_ACTS; ++act) {
        const auto [w, h] = sizes[static_cast<std::size_t>(act)];
        if (w < 10 || h < 8) {
            world.problems.push_back("act " + std::to_string(act) + " is smaller than 10 x 8 tiles per room");
            return world;
        }
        // Worked out once per act and handed to both the draw and the check function. All rooms of
        // the act must be drawn with the same doors, or neighbouring exits would not line up.
        const DoorConvention doors = doorConvention(act, w, h);
        for (const auto& [type, count] : roomPlan(act)) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                // Lives outside the attempt loop so that it still holds the findings of the final
                // attempt when none passed. Those are the sentences reported below; the findings
                // of earlier attempts are overwritten.
                std::vector<std::string> last;
                bool drawn = false;
                for (int attempt = 0; attempt < MAX_ATTEMPTS && !drawn; ++attempt) {
                    // The attempt number is what changes the shape: the same act, type, variant
                    // and attempt give the same room again. A variant that passes at attempt 3
                    // therefore does so on every run, until the drawing or the checks change.
                    Room room = drawRoom(act, type, variant, attempt, doors);
                    last = checkRoom(room, doors);
                    if (last.empty()) {
                        rooms.push_back(std::move(room));
                        drawn = true;
                    }
                }
                // The loop goes on with the next variant after a failure. The type then holds
                // fewer rooms than planned, but that never reaches the output, because the
                // recorded problem ends the run before the uids are given out.
                if (!drawn) {
                    world.problems.push_back("act " + std::to_string(act) + ", type " + std::to_string(type)
                        + ", variant " + std::to_string(variant) + ": no shape passed");
                    world.problems.insert(world.problems.end(), last.begin(), last.end());
                }
            }
            acts[static_cast<std::size_t>(act)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- Intermission rooms ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(INTERMISSION_ACT)];
        if (w < 34 || h < 24) {
            world.problems.push_back("the intermission act is smaller than 34 x 24 tiles per room");
            return world;
        }
        for (int type = 0; type < INTERMISSION_TYPES; ++type) {
            // There is no attempt number here, so a second try would draw the same room. One draw
            // is enough, and any fault found is a fault of the drawing code or of the cell size.
            Room room = drawIntermissionRoom(type, w, h);
            const std::vector<std::string> problems = checkIntermissionRoom(room, w, h);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            std::vector<Room> rooms;
            // The check has to come before this move, which leaves room without usable contents.
            // The list has one element because each intermission type has a single room.
            rooms.push_back(std::move(room));
            acts[static_cast<std::size_t>(INTERMISSION_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- end of intermission rooms ----
    // ---- Island rooms (act 3): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(ISLAND_ACT)];
        // The island act asks for 12 columns where most other acts are content with 10.
        if (w < 12 || h < 8) {
            world.problems.push_back("the island act is smaller than 12 x 8 tiles per room");
            return world;
        }
        for (const auto& [type, count] : islandRoomPlan()) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                std::vector<std::string> last;
                bool drawn = false;
                for (int attempt = 0; attempt < MAX_ATTEMPTS && !drawn; ++attempt) {
                    Room room = drawIslandRoom(type, variant, attempt, w, h);
                    last = checkIslandRoom(room, w, h);
                    if (last.empty()) {
                        rooms.push_back(std::move(room));
                        drawn = true;
                    }
                }
                if (!drawn) {
                    world.problems.push_back("island type " + std::to_string(type) + ", variant "
                        + std::to_string(variant) + ": no shape passed");
                    world.problems.insert(world.problems.end(), last.begin(), last.end());
                }
            }
            acts[static_cast<std::size_t>(ISLAND_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- end of island rooms (act 3): drawing ----
    // ---- Ruins rooms (act 4): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(RUINS_ACT)];
        if (w < 10 || h < 8) {
            world.problems.push_back("the ruins act is smaller than 10 x 8 tiles per room");
            return world;
        }
        const DoorConvention doors = ruinsDoorConvention(w, h);
        for (const auto& [type, count] : ruinsRoomPlan()) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                std::vector<std::string> last;
                // Same search as for the main-line acts, but without a drawn flag: an empty last
                // after the loop means that the final room checked was accepted. This relies on
                // MAX_ATTEMPTS being at least 1, since with no attempt at all last would be empty
                // too.
                for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
                    Room room = drawRuinsRoom(type, variant, attempt, doors);
                    last = checkRuinsRoom(room, doors);
                    if (last.empty()) {
                        rooms.push_back(std::move(room));
                        break;
                    }
                }
                if (!last.empty()) {
                    world.problems.push_back("act 4, type " + std::to_string(type) + ", variant "
                        + std::to_string(variant) + ": no shape passed");
                    world.problems.insert(world.problems.end(), last.begin(), last.end());
                }
            }
            acts[static_cast<std::size_t>(RUINS_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- end of ruins rooms (act 4): drawing ----
    // ---- Tower rooms (act 5): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(TOWER_ACT)];
        if (w < 10 || h < 8) {
            world.problems.push_back("the tower act is smaller than 10 x 8 tiles per cell");
            return world;
        }
        for (const auto& [type, count] : towerRoomPlan()) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                Room room = drawTowerRoom(type, variant, w, h);
                // Tower rooms are fixed by type and variant, so they are checked once and kept
                // even when faulty. The faults go into the problem list, which keeps such a room
                // out of the written world.
                const std::vector<std::string> problems = checkTowerRoom(room, w, h);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
                rooms.push_back(std::move(room));
            }
            acts[static_cast<std::size_t>(TOWER_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- end of tower rooms (act 5): drawing ----
    // ---- Forest rooms (act 6): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(FOREST_ACT)];
        if (w < 10 || h < 8) {
            world.problems.push_back("the forest act is smaller than 10 x 8 tiles per room");
            return world;
        }
        const DoorConvention doors = forestDoors(w, h);
        for (const auto& [type, count] : forestRoomPlan()) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                std::vector<std::string> last;
                for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
                    Room room = drawForestRoom(type, variant, attempt, doors);
                    last = checkForestRoom(room, doors);
                    if (last.empty()) {
                        rooms.push_back(std::move(room));
                        break;
                    }
                }
                if (!last.empty()) {
                    world.problems.push_back("act 6, type " + std::to_string(type) + ", variant "
                        + std::to_string(variant) + ": no shape passed");
                    world.problems.insert(world.problems.end(), last.begin(), last.end());
                }
            }
            acts[static_cast<std::size_t>(FOREST_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- end of forest rooms (act 6): drawing ----
    // ---- Factory rooms (act 7): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(FACTORY_ACT)];
        // An exact size is needed here, not a minimum, because the arena's special tiles are fixed
        // in level coordinates. With cells of 14 x 16 the arena's corner lies at (28, 64), two
        // cells across and four down, so the exit at (33, 67) falls on the room's own tile (5, 3).
        // Any other cell size would move the corner and separate the drawn exit from the level's.
        if (w != FACTORY_WIDTH || h != FACTORY_HEIGHT) {
            world.problems.push_back("the factory act is not 14 x 16 tiles per room, which its fixed exit needs");
            return world;
        }
        const DoorConvention doors = factoryDoors(w, h);
        for (const auto& [type, count] : factoryRoomPlan()) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                std::vector<std::string> last;
                for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
                    Room room = drawFactoryRoom(type, variant, attempt, doors);
                    last = checkFactoryRoom(room, doors);
                    if (last.empty()) {
                        rooms.push_back(std::move(room));
                        break;
                    }
                }
                if (!last.empty()) {
                    world.problems.push_back("factory type " + std::to_string(type) + ", variant "
                        + std::to_string(variant) + ": no shape passed");
                    world.problems.insert(world.problems.end(), last.begin(), last.end());
                }
            }
            acts[static_cast<std::size_t>(FACTORY_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    // ---- end of factory rooms (act 7): drawing ----
    // ---- Tutorial room (act 8): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(TUTORIAL_ACT)];
        Room room = drawTutorialRoom(w, h);
        const std::vector<std::string> problems = checkTutorialRoom(room, w, h);
        world.problems.insert(world.problems.end(), problems.begin(), problems.end());
        std::vector<Room> rooms;
        rooms.push_back(std::move(room));
        // The tutorial act has one room, stored under type 0.
        acts[static_cast<std::size_t>(TUTORIAL_ACT)].emplace_back(0, std::move(rooms));
    }
    // ---- end of tutorial room (act 8): drawing ----
    // ---- Arena and final-fight rooms (acts 10 and 11): drawing ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(ARENA_ACT)];
        if (w < 10 || h < 8) {
            world.problems.push_back("the den of evil is smaller than 10 x 8 tiles per room");
            return world;
        }
        for (const auto& [type, count] : arenaRoomPlan()) {
            std::vector<Room> rooms;
            for (int variant = 0; variant < count; ++variant) {
                Room room = drawArenaRoom(type, variant, w, h);
                const std::vector<std::string> problems = checkArenaRoom(room, w, h);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
                rooms.push_back(std::move(room));
            }
            acts[static_cast<std::size_t>(ARENA_ACT)].emplace_back(type, std::move(rooms));
        }
    }
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(FINAL_ACT)];
        // Keeps copies of the rooms in the order of finalRoomTypes, from the top of the shaft to
        // the bottom and then the chunk room. The copy is taken before the room is moved into its
        // act, because the shaft check needs three rooms side by side.
        std::vector<Room> drawn;
        for (int type : finalRoomTypes()) {
            Room room = drawFinalRoom(type, w, h);
            const std::vector<std::string> problems = checkFinalRoom(room, w, h);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            drawn.push_back(room);
            std::vector<Room> rooms;
            rooms.push_back(std::move(room));
            acts[static_cast<std::size_t>(FINAL_ACT)].emplace_back(type, std::move(rooms));
        }
        // Runs only while no act has recorded a problem, so a fault in another act also puts this
        // check off to a later run. The indices 0, 1 and 2 are the top, middle and bottom rooms
        // and depend on the order of finalRoomTypes.
        if (world.problems.empty()) {
            const std::vector<std::string> problems = checkFinalShaft(drawn[0], drawn[1], drawn[2]);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
        }
    }
    // ---- end of arena and final-fight rooms (acts 10 and 11): drawing ----
    if (!world.problems.empty())
        return world;

    // Seeding after all the drawing makes the uids depend only on the number and order of the
    // rooms, not on how many attempts the shapes took. Adding a room to a plan still shifts the
    // uids of the rooms that come after it.
    seedRandom(UID_SEED);
    std::set<std::string> uids;
    for (auto& act : acts) {
        for (auto& [type, rooms] : act) {
            for (Room& room : rooms) {
                // The set spans all acts, so a uid is unique in the whole world. insert reports
                // false in second for a uid already given out, and the room then draws another.
                do {
                    room.uid = Room::generateUid();
                } while (!uids.insert(room.uid).second);
            }
        }
    }

    // This text is only the way into the database and is not what the caller gets; world.text is
    // filled at the end from the loaded rooms. Its indentation therefore has no effect on the size
    // of the result.
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("_comment");
    writer.String(FILE_COMMENT);
    writer.Key("act_specifications");
    writer.StartArray();
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act) {
        writer.StartObject();
        writer.Key("_comment");
        writer.String(ACT_NAMES[act]);
        writer.Key("width");
        writer.Int(sizes[static_cast<std::size_t>(act)].first);
        writer.Key("height");
        writer.Int(sizes[static_cast<std::size_t>(act)].second);
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("acts");
    writer.StartArray();
    // Acts are written in index order because an act is known by its place in the array, here as
    // in act_specifications above.
    for (int act = 0; act < RoomDatabase::ACT_COUNT; ++act) {
        writer.StartObject();
        writer.Key("_comment");
        writer.String(ACT_NAMES[act]);
        writer.Key("rooms");
        writer.StartObject();
        for (const auto& [type, rooms] : acts[static_cast<std::size_t>(act)]) {
            // JSON object keys are strings, so the type is written in decimal: left, up and right
            // exits become "7".
            const std::string key = std::to_string(type);
            writer.Key(key.c_str());
            writer.StartArray();
            for (const Room& room : rooms)
                room.writeRecord(writer);
            writer.EndArray();
        }
        writer.EndObject();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();

    // Read it back as the game does, check the stored rooms and every exit pairing, and write what the game
    // would write.
    RoomDatabase database(true, std::filesystem::path());
    if (!database.loadRoomsFromText(buffer.GetString())) {
        world.problems.push_back("the game refuses the drawn world: " + database.getLastError());
        return world;
    }
    // The drawn rooms have passed these checks already. Repeating them on the loaded rooms catches
    // whatever the way through the text changed or dropped, such as a tile or an entity field.
    for (int act = 0; act < AUTHORED_ACTS; ++act) {
        const auto [w, h] = sizes[static_cast<std::size_t>(act)];
        // Computed from the same sizes as during drawing, so the stored rooms are held to the same
        // doors.
        const DoorConvention doors = doorConvention(act, w, h);
        for (const auto& [type, rooms] : database.getAct(act)) {
            for (const Room* room : rooms) {
                const std::vector<std::string> problems = checkRoom(*room, doors);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
        }
        // The pairings can be tested only now, because checkPairings takes a loaded database and
        // not the lists of drawn rooms. A room can pass on its own and still fail beside a
        // neighbour. The intermission, island and tutorial acts have no such step here and are
        // checked room by room.
        const std::vector<std::string> pairings = checkPairings(database, act);
        world.problems.insert(world.problems.end(), pairings.begin(), pairings.end());
    }
    // ---- Intermission rooms, as stored ----
    for (const auto& [type, rooms] : database.getAct(INTERMISSION_ACT)) {
        for (const Room* room : rooms) {
            const auto [w, h] = sizes[static_cast<std::size_t>(INTERMISSION_ACT)];
            const std::vector<std::string> problems = checkIntermissionRoom(*room, w, h);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
        }
    }
    // ---- end of intermission rooms ----
    // ---- Island rooms (act 3): as stored ----
    for (const auto& [type, rooms] : database.getAct(ISLAND_ACT)) {
        for (const Room* room : rooms) {
            const auto [w, h] = sizes[static_cast<std::size_t>(ISLAND_ACT)];
            const std::vector<std::string> problems = checkIslandRoom(*room, w, h);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
        }
    }
    // ---- end of island rooms (act 3): as stored ----
    // ---- Ruins rooms (act 4): as stored ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(RUINS_ACT)];
        const DoorConvention doors = ruinsDoorConvention(w, h);
        for (const auto& [type, rooms] : database.getAct(RUINS_ACT)) {
            for (const Room* room : rooms) {
                const std::vector<std::string> problems = checkRuinsRoom(*room, doors);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
        }
        const std::vector<std::string> pairings = checkPairings(database, RUINS_ACT);
        world.problems.insert(world.problems.end(), pairings.begin(), pairings.end());
    }
    // ---- end of ruins rooms (act 4): as stored ----
    // ---- Tower rooms (act 5): as stored ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(TOWER_ACT)];
        for (const auto& [type, rooms] : database.getAct(TOWER_ACT)) {
            for (const Room* room : rooms) {
                const std::vector<std::string> problems = checkTowerRoom(*room, w, h);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
        }
        // The tower needs its own pairing test because its rooms are two cells high: a right exit
        // of the upper half may meet only a left exit of the upper half, and likewise for the
        // lower half.
        const std::vector<std::string> pairings = checkTowerPairings(database);
        world.problems.insert(world.problems.end(), pairings.begin(), pairings.end());
    }
    // ---- end of tower rooms (act 5): as stored ----
    // ---- Forest rooms (act 6): as stored ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(FOREST_ACT)];
        const DoorConvention doors = forestDoors(w, h);
        for (const auto& [type, rooms] : database.getAct(FOREST_ACT)) {
            for (const Room* room : rooms) {
                const std::vector<std::string> problems = checkForestRoom(*room, doors);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
        }
        const std::vector<std::string> pairings = checkPairings(database, FOREST_ACT);
        world.problems.insert(world.problems.end(), pairings.begin(), pairings.end());
    }
    // ---- end of forest rooms (act 6): as stored ----
    // ---- Factory rooms (act 7): as stored ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(FACTORY_ACT)];
        const DoorConvention doors = factoryDoors(w, h);
        for (const auto& [type, rooms] : database.getAct(FACTORY_ACT)) {
            for (const Room* room : rooms) {
                const std::vector<std::string> problems = checkFactoryRoom(*room, doors);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
        }
        const std::vector<std::string> pairings = checkPairings(database, FACTORY_ACT);
        world.problems.insert(world.problems.end(), pairings.begin(), pairings.end());
    }
    // ---- end of factory rooms (act 7): as stored ----
    // ---- Tutorial room (act 8): as stored ----
    for (const auto& [type, rooms] : database.getAct(TUTORIAL_ACT)) {
        for (const Room* room : rooms) {
            const auto [w, h] = sizes[static_cast<std::size_t>(TUTORIAL_ACT)];
            const std::vector<std::string> problems = checkTutorialRoom(*room, w, h);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
        }
    }
    // ---- end of tutorial room (act 8): as stored ----
    // ---- Arena and final-fight rooms (acts 10 and 11): as stored ----
    {
        const auto [w, h] = sizes[static_cast<std::size_t>(ARENA_ACT)];
        for (const auto& [type, rooms] : database.getAct(ARENA_ACT)) {
            for (const Room* room : rooms) {
                const std::vector<std::string> problems = checkArenaRoom(*room, w, h);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
        }
        for (int act : { ARENA_ACT, FINAL_ACT }) {
            const std::vector<std::string> pairings = checkPairings(database, act);
            world.problems.insert(world.problems.end(), pairings.begin(), pairings.end());
        }
        // Named apart from w and h, which hold the den's cell size in this block.
        const auto [fw, fh] = sizes[static_cast<std::size_t>(FINAL_ACT)];
        std::vector<const Room*> shaft;
        for (int type : finalRoomTypes()) {
            const auto found = database.getAct(FINAL_ACT).find(type);
            // A type that is absent or has an empty list is reported and skipped, which also keeps
            // front() below from being called on an empty list.
            if (found == database.getAct(FINAL_ACT).end() || found->second.empty()) {
                world.problems.push_back("the final fight has no stored room of type " + std::to_string(type));
                continue;
            }
            for (const Room* room : found->second) {
                const std::vector<std::string> problems = checkFinalRoom(*room, fw, fh);
                world.problems.insert(world.problems.end(), problems.begin(), problems.end());
            }
            shaft.push_back(found->second.front());
        }
        // Four entries mean that no type was skipped, so the indices still match top, middle and
        // bottom. Without the middle room, shaft[1] would be the bottom one and the wrong rooms
        // would be compared. The fourth entry, the chunk room, is not part of the shaft.
        if (shaft.size() == 4) {
            const std::vector<std::string> problems = checkFinalShaft(*shaft[0], *shaft[1], *shaft[2]);
            world.problems.insert(world.problems.end(), problems.begin(), problems.end());
        }
    }
    // ---- end of arena and final-fight rooms (acts 10 and 11): as stored ----
    if (!world.problems.empty())
        return world;
    // Compact: the game reads this file at every start, and without the indentation it is several times
    // smaller and that much quicker to read. The editor still saves the world indented.
    if (!database.writeRoomsText(world.text, RoomDatabase::TextLayout::COMPACT))
        world.problems.push_back("the game would not write the world: " + database.getLastError());
    return world;
}

} // namespace roomauthor
