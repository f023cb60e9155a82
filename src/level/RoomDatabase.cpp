/*
 * Loads a world of rooms from JSON, holds it by act and room type, picks rooms from it to fill a
 * level's grid, and writes edited worlds back. Loading runs from text through a parsed document
 * and WorldReader into a LoadedWorld, which takeWorld moves into the database once the checks have
 * passed, so a refused world leaves the previous rooms in place. Saving serialises the rooms and
 * runs the result through the same reader before the file is replaced. The per-act lists and
 * roomsByUid hold the same Room pointers; roomsByUid is the side that deletes them, so the two
 * must change together. The outcome of the last load stays in loadState, and a refused load blocks
 * file writes until a later load succeeds.
 */
#include "level/RoomDatabase.h"

#include "base/FileReplace.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StaticTables.h"
#include "base/Translation.h"
#include "level/Room.h"
#include "level/RoomJson.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// Besides the log lines, this prefix starts the fallback refusal text of noteLoad and the one
// getDatabaseDetails builds for an unreadable file.
const char* const LOAD = "RoomDatabase::loadRooms() - ";

constexpr int TILE_SOLID = 1;

// Entity positions in a room record are pixels relative to the room; anything beyond this many pixels lies
// outside every level the game can build.
constexpr double MAX_ENTITY_OFFSET = 16.0 * 1000000.0;

// Written under "_comment" in the world file. The reader looks members up by name and never asks
// for that one, so the text can change without affecting loading.
const char* const FILE_COMMENT = "Editing this file manually is not advised. If you'd like to change the "
                                 "dimensions of an act, consider consulting the Tarnvel world designers.";

// Iterative parsing keeps the parser's stack flat however deeply a file nests its arrays.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseIterativeFlag;

// getAct returns a reference, so an invalid act needs an empty map that outlives the call.
const std::map<int, std::vector<Room*>>& emptyAct()
{
    static const std::map<int, std::vector<Room*>> act;
    return act;
}

// The deepest nesting of arrays and objects in the document (the root counts 1), walked without recursion.
int nestingDepth(const rapidjson::Value& root, int limit)
{
    // Pending values wait here with their depth in place of recursive calls. For
    // {"acts":[{"rooms":{}}]} the root is 1, the array 2, the act object 3 and the rooms object 4,
    // so the result is 4; numbers, strings and other plain values add no level.
    std::vector<std::pair<const rapidjson::Value*, int>> stack { { &root, 1 } };
    int deepest = 0;
    while (!stack.empty()) {
        const auto [value, depth] = stack.back();
        stack.pop_back();
        if (!value->IsArray() && !value->IsObject())
            continue;
        deepest = std::max(deepest, depth);
        // The walk stops at the first container past the limit, so a result above the limit says
        // that it was exceeded, not how deep the document really goes. Callers should compare it
        // with the limit and nothing else.
        if (deepest > limit)
            return deepest;
        if (value->IsArray()) {
            for (const auto& element : value->GetArray())
                stack.emplace_back(&element, depth + 1);
        } else {
            for (const auto& member : value->GetObject())
                stack.emplace_back(&member.value, depth + 1);
        }
    }
    return deepest;
}

// A room-type key: leading blanks, at most one sign, then decimal digits up to the first other character; no
// digits read as 0. False when the value lies outside the room-type bits (or overflows).
bool parseRoomTypeKey(const char* text, int& out)
{
    // For example "  12abc" gives 12 and "-0" gives 0, while "-5" is refused. On a refusal out
    // keeps its old value.
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Testing after each digit means value is at most MAX_ROOM_TYPE before the next
        // multiplication by ten, so a key of any length is refused long before the 64-bit sum
        // could overflow.
        if (value > RoomDatabase::MAX_ROOM_TYPE)
            return false;
        ++p;
    }
    if (negative && value != 0)
        return false;
    out = static_cast<int>(value);
    return true;
}

// With cellsHigh this turns a type into its cell counts: type 8197 (BIT_WIDE + 5) is two cells
// across and one down, which in an act of 12 x 8 cells makes a grid of 24 x 8 tiles.
int cellsWide(int roomType)
{
    return (roomType & Room::BIT_WIDE) != 0 ? 2 : 1;
}
int cellsHigh(int roomType)
{
    return (roomType & Room::BIT_TALL) != 0 ? 2 : 1;
}

// The type of the room's tile at (column, row), or -1 (neither solid nor any other kind) outside its grid.
int tileTypeAt(const Room& room, int column, int row)
{
    // Negative values are tested before the casts, which would turn them into huge indices.
    // roomFitsBelow relies on the -1: it asks for row H - 3 without testing the height, and in a
    // room of two rows that is row -1, which simply reads as not solid.
    if (column < 0 || row < 0 || static_cast<std::size_t>(column) >= room.tiles.size())
        return -1;
    const auto& tiles = room.tiles[static_cast<std::size_t>(column)];
    if (static_cast<std::size_t>(row) >= tiles.size())
        return -1;
    return tiles[static_cast<std::size_t>(row)].type;
}

bool isSolid(int type)
{
    return type == TILE_SOLID;
}

// Walks the tile columns themselves rather than width and height, so it stays in bounds even if
// those members disagree with the grid.
int countTilesWithMidground(const Room& room, int index)
{
    int count = 0;
    for (const auto& column : room.tiles) {
        for (const auto& tile : column)
            count += tile.midground == index ? 1 : 0;
    }
    return count;
}

// Sums the real column sizes, because saveRoom also calls it for a given room whose width and
// height need not be relied on for the world's tile budget.
std::int64_t tilesOf(const Room& room)
{
    std::int64_t total = 0;
    for (const auto& column : room.tiles)
        total += static_cast<std::int64_t>(column.size());
    return total;
}

// A whole world read from a document, kept apart from the database until every check has passed.
struct LoadedWorld {
    // One slot per possible act, so readRoom can index acts with any act number that passed the
    // ACT_COUNT check.
    LoadedWorld() { acts.resize(RoomDatabase::ACT_COUNT); }
    // Frees whatever is still in roomsByUid, which covers the rooms built before a failing record
    // as well as the trial world of writeRoomsText. Code that takes the pointers over must empty
    // the map, as takeWorld does.
    ~LoadedWorld()
    {
        for (auto& [uid, room] : roomsByUid)
            delete room;
    }
    // A copy would hold the same raw pointers and both destructors would delete them.
    LoadedWorld(const LoadedWorld&) = delete;
    LoadedWorld& operator=(const LoadedWorld&) = delete;

    // These tell a missing member from an empty one: takeWorld leaves the database's own value
    // alone where the flag is false.
    bool hasName = false, hasAuthor = false, hasDescription = false, hasFileId = false, hasPreview = false;
    std::string worldName, worldAuthor, worldDescription, ugcImagePreviewPath;
    std::uint64_t ugcFileId = 0;
    // The cell size per act at which the records are stored, indexed by act number. The resizes
    // map below holds, for the acts that ask for it, the size the rooms get after they have been
    // read.
    std::vector<std::pair<int, int>> actDimensions;
    std::map<int, std::pair<int, int>> resizes;
    std::vector<std::map<int, std::vector<Room*>>> acts;
    std::map<std::string, Room*> roomsByUid;
};

// Reads a parsed world document. Every check happens before the value it guards is used; read() returns
// false with the problem when the document is outside what the game writes and reads.
class WorldReader {
public:
    explicit WorldReader(bool customWorld)
        : customWorld_(customWorld)
    {
    }

    bool read(const rapidjson::Value& root, LoadedWorld& world)
    {
        if (!root.IsObject())
            return fail("the top level is not an object");
        const int depth = nestingDepth(root, RoomDatabase::MAX_NESTING_DEPTH);
        if (depth > RoomDatabase::MAX_NESTING_DEPTH)
            return fail("nesting deeper than " + std::to_string(RoomDatabase::MAX_NESTING_DEPTH) + " levels");
        if (customWorld_ && !readHeader(root, world))
            return false;
        // The act sizes must be read before the acts, since readActs takes the cell sizes and
        // resizes from world both to count tiles and to build the rooms.
        if (!readActSizes(root, world))
            return false;
        return readActs(root, world);
    }

    // Meaningful after read or checkRecord has returned false; it holds the message of the latest
    // failure.
    const std::string& problem() const { return problem_; }

    // The checks on a room record that the database itself relies on; the record's own members are the
    // room's to read.
    bool checkRecord(const rapidjson::Value& record, const std::string& where)
    {
        if (!record.IsObject())
            return fail(where + " is not an object");
        // Both the list and the coordinates inside it are optional here: a record without
        // "entities" passes, and so does an entity without "x" or "y".
        auto entities = record.FindMember("entities");
        if (entities == record.MemberEnd())
            return true;
        if (!entities->value.IsArray())
            return fail(where + ": \"entities\" is not an array");
        for (rapidjson::SizeType e = 0; e < entities->value.Size(); ++e) {
            const auto& entity = entities->value[e];
            const std::string at = where + ".entities[" + std::to_string(e) + "]";
            if (!entity.IsObject())
                return fail(at + " is not an object");
            for (const char* key : { "x", "y" }) {
                auto coordinate = entity.FindMember(key);
                if (coordinate == entity.MemberEnd())
                    continue;
                if (!coordinate->value.IsNumber())
                    return fail(at + ": \"" + key + "\" is not a number");
                // The limit works in both directions and includes its end: 16000000 and -16000000
                // pass, 16000001 does not. The type test above has to come first, because
                // GetDouble may be called on numbers only.
                if (std::fabs(coordinate->value.GetDouble()) > MAX_ENTITY_OFFSET)
                    return fail(at + ": \"" + key + "\" lies outside every level");
            }
        }
        return true;
    }

private:
    // Returns false so that a check can store its message and leave in one statement.
    bool fail(const std::string& problem)
    {
        problem_ = problem;
        return false;
    }

    // A missing member is fine and leaves present and out as they were; a member of another type
    // fails the whole world.
    bool readString(const rapidjson::Value& object, const char* key, bool& present, std::string& out)
    {
        auto it = object.FindMember(key);
        if (it == object.MemberEnd())
            return true;
        if (!it->value.IsString())
            return fail(std::string("\"") + key + "\" is not a string");
        present = true;
        // The length is passed along because a JSON string may contain a zero byte, at which a
        // plain C string copy would stop.
        out.assign(it->value.GetString(), it->value.GetStringLength());
        return true;
    }

    bool readHeader(const rapidjson::Value& root, LoadedWorld& world)
    {
        if (!readString(root, "world_name", world.hasName, world.worldName)
            || !readString(root, "world_author", world.hasAuthor, world.worldAuthor)
            || !readString(root, "world_description", world.hasDescription, world.worldDescription)
            || !readString(root, "ugcImagePreviewPath", world.hasPreview, world.ugcImagePreviewPath))
            return false;
        auto it = root.FindMember("ugcFileId");
        if (it != root.MemberEnd()) {
            if (!it->value.IsUint64())
                return fail("\"ugcFileId\" is not an unsigned 64-bit integer");
            world.hasFileId = true;
            world.ugcFileId = it->value.GetUint64();
        }
        return true;
    }

    // An int member in 1 to MAX_CELL_SIDE.
    bool readSide(const rapidjson::Value& object, const char* key, const std::string& where, int& out)
    {
        // Unlike readString, a missing member is an error here. out is written only after the
        // range test, so a caller never sees a bad side.
        auto it = object.FindMember(key);
        if (it == object.MemberEnd())
            return fail(where + " has no \"" + key + "\"");
        if (!it->value.IsInt())
            return fail(where + ": \"" + key + "\" is not an integer");
        const int value = it->value.GetInt();
        if (value < 1 || value > RoomDatabase::MAX_CELL_SIDE)
            return fail(where + ": \"" + key + "\" " + std::to_string(value) + " is outside 1 to "
                + std::to_string(RoomDatabase::MAX_CELL_SIDE));
        out = value;
        return true;
    }

    bool readActSizes(const rapidjson::Value& root, LoadedWorld& world)
    {
        auto it = root.FindMember("act_specifications");
        if (it == root.MemberEnd() || !it->value.IsArray())
            return fail("\"act_specifications\" is missing or not an array");
        const auto& sizes = it->value;
        if (sizes.Size() > static_cast<rapidjson::SizeType>(RoomDatabase::ACT_COUNT))
            return fail("\"act_specifications\" holds " + std::to_string(sizes.Size()) + " acts, more than "
                + std::to_string(RoomDatabase::ACT_COUNT));
        for (rapidjson::SizeType i = 0; i < sizes.Size(); ++i) {
            const std::string where = "act_specifications[" + std::to_string(i) + "]";
            const auto& size = sizes[i];
            if (!size.IsObject())
                return fail(where + " is not an object");
            int width = 0;
            int height = 0;
            if (!readSide(size, "width", where, width) || !readSide(size, "height", where, height))
                return false;
            // One entry is added for each element, in order, which is what makes the position in
            // actDimensions the act number.
            world.actDimensions.emplace_back(width, height);
            // The presence of "resize" counts, whatever its value, and makes both target sides
            // mandatory. With width 12, height 8, resize_width 16 and resize_height 10, the
            // records are read as 12 x 8 cells and the rooms are then grown to 16 x 10.
            if (size.HasMember("resize")) {
                int resizeWidth = 0;
                int resizeHeight = 0;
                if (!readSide(size, "resize_width", where, resizeWidth)
                    || !readSide(size, "resize_height", where, resizeHeight))
                    return false;
                world.resizes[static_cast<int>(i)] = { resizeWidth, resizeHeight };
            }
        }
        return true;
    }

    // Checks the whole "acts" array first (structure, act indices, room types, counts and the tiles the rooms
    // will need), then builds the rooms, so that a refused file allocates no rooms at all.
    bool readActs(const rapidjson::Value& root, LoadedWorld& world)
    {
        auto it = root.FindMember("acts");
        if (it == root.MemberEnd() || !it->value.IsArray())
            return fail("\"acts\" is missing or not an array");
        const auto& acts = it->value;
        if (acts.Size() > static_cast<rapidjson::SizeType>(RoomDatabase::ACT_COUNT))
            return fail("\"acts\" holds " + std::to_string(acts.Size()) + " acts, more than "
                + std::to_string(RoomDatabase::ACT_COUNT));

        // What the first pass found out about one room type of one act, so that the second pass
        // need not parse keys again. records points into the parsed document and is valid only
        // while that document lives.
        struct TypeList {
            int act;
            int roomType;
            const rapidjson::Value* records;
        };
        std::vector<TypeList> lists;
        int roomCount = 0;
        std::int64_t tileCount = 0;
        for (rapidjson::SizeType j = 0; j < acts.Size(); ++j) {
            const int act = static_cast<int>(j);
            const std::string where = "acts[" + std::to_string(j) + "]";
            const auto& actValue = acts[j];
            if (!actValue.IsObject())
                return fail(where + " is not an object");
            auto rooms = actValue.FindMember("rooms");
            // An act without rooms is skipped before its size is looked up, so "acts" may be
            // longer than "act_specifications" as long as the surplus acts are empty.
            // writeRoomsText produces such files when fewer than ACT_COUNT sizes exist.
            if (actValue.MemberCount() == 0 || rooms == actValue.MemberEnd())
                continue;
            if (!rooms->value.IsObject())
                return fail(where + ": \"rooms\" is not an object");
            if (rooms->value.MemberCount() == 0)
                continue;
            if (static_cast<std::size_t>(act) >= world.actDimensions.size())
                return fail(where + " has rooms but no entry in \"act_specifications\"");
            const auto [cellWidth, cellHeight] = world.actDimensions[static_cast<std::size_t>(act)];
            auto resize = world.resizes.find(act);
            for (const auto& member : rooms->value.GetObject()) {
                const std::string key(member.name.GetString(), member.name.GetStringLength());
                const std::string at = where + ".rooms[\"" + key + "\"]";
                int roomType = 0;
                // The parser stops at a zero byte, so a key with one inside would be judged by its
                // first part alone. Comparing the two lengths refuses it.
                if (std::strlen(member.name.GetString()) != member.name.GetStringLength()
                    || !parseRoomTypeKey(member.name.GetString(), roomType))
                    return fail(at + ": the room type is not a number from 0 to "
                        + std::to_string(RoomDatabase::MAX_ROOM_TYPE));
                if (!member.value.IsArray())
                    return fail(at + " is not an array");
                const std::int64_t cells = cellsWide(roomType) * cellsHigh(roomType);
                std::int64_t tilesPerRoom = cells * cellWidth * cellHeight;
                // A room exists at its stored size first and at the new size afterwards, so the
                // larger of the two is counted. A room of two by two cells takes 4 x 12 x 8 = 384
                // tiles, or 4 x 16 x 10 = 640 after a resize to 16 x 10, and 640 is used.
                if (resize != world.resizes.end())
                    tilesPerRoom = std::max(tilesPerRoom, cells * resize->second.first * resize->second.second);
                for (rapidjson::SizeType r = 0; r < member.value.Size(); ++r) {
                    if (!checkRecord(member.value[r], at + "[" + std::to_string(r) + "]"))
                        return false;
                    // Both totals run across every act and type, and are tested record by record,
                    // so the pass ends as soon as one limit is exceeded. No Room has been built at
                    // this point.
                    if (++roomCount > RoomDatabase::MAX_ROOMS)
                        return fail("more than " + std::to_string(RoomDatabase::MAX_ROOMS) + " rooms");
                    tileCount += tilesPerRoom;
                    if (tileCount > RoomDatabase::MAX_TOTAL_TILES)
                        return fail(
                            "the rooms hold more than " + std::to_string(RoomDatabase::MAX_TOTAL_TILES) + " tiles");
                }
                lists.push_back({ act, roomType, &member.value });
            }
        }

        for (const TypeList& list : lists) {
            const auto [cellWidth, cellHeight] = world.actDimensions[static_cast<std::size_t>(list.act)];
            auto resize = world.resizes.find(list.act);
            rapidjson::SizeType index = 0;
            for (const auto& record : list.records->GetArray()) {
                // Room::load can still refuse a record that passed checkRecord. The rooms built so
                // far then stay in world, whose destructor frees them.
                if (!readRoom(record, list.act, list.roomType, cellWidth, cellHeight, resize, world))
                    return fail("acts[" + std::to_string(list.act) + "].rooms[\"" + std::to_string(list.roomType)
                        + "\"][" + std::to_string(index) + "] is not a valid room record");
                ++index;
            }
        }
        return true;
    }

    bool readRoom(const rapidjson::Value& record, int act, int roomType, int cellWidth, int cellHeight,
        std::map<int, std::pair<int, int>>::const_iterator resize, LoadedWorld& world)
    {
        // The room starts as a single cell of the act's stored size, and load takes the real cell
        // counts from roomType. The record has to be read at that stored size, so the resize comes
        // after load.
        auto room = std::make_unique<Room>(act, 0, 1, 1, cellWidth, cellHeight);
        if (!room->load(record, roomType))
            return false;
        if (resize != world.resizes.end())
            room->resizeRoomTo(resize->second.first, resize->second.second);
        if (room->uid.empty())
            room->uid = Room::generateUid();
        // The first room with a uid keeps it and a later duplicate gets a new one. Storing both
        // under one key would drop the first pointer from the owning map while the act's list
        // still held it. The loop also covers a freshly generated uid that happens to be taken.
        while (world.roomsByUid.count(room->uid) != 0) {
            LOG(L_DEBUG) << "Room uid collision! Regenerating " << room->uid;
            room->uid = Room::generateUid();
        }
        // From here roomsByUid owns the room; the list in acts shares the pointer without owning
        // it.
        Room* stored = room.release();
        world.roomsByUid[stored->uid] = stored;
        world.acts[static_cast<std::size_t>(act)][roomType].push_back(stored);
        return true;
    }

    bool customWorld_;
    std::string problem_;
};

// Writes the room's record as the world file holds it and reads it back as the loader would for a room of
// that act size and type. False with the loader's reason when the loader would refuse the record.
bool recordReadsBack(const Room& room, int type, int cellWidth, int cellHeight, std::string& problem)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    room.writeRecord(writer);
    rapidjson::Document record;
    record.Parse<PARSE_FLAGS>(buffer.GetString(), buffer.GetSize());
    if (record.HasParseError()) {
        problem = "its record is not valid JSON";
        return false;
    }
    // In a world file a record sits below the root, the acts array, the act object, the rooms
    // object and the type's array, so five levels come on top of its own. A record that is 3 deep
    // here is 8 deep in the file, hence the limit reduced by 5. Change the 5 if the file gains or
    // loses a level.
    if (nestingDepth(record, RoomDatabase::MAX_NESTING_DEPTH) > RoomDatabase::MAX_NESTING_DEPTH - 5) {
        problem = "its entity properties nest too deeply";
        return false;
    }
    // The flag only decides whether read looks at the world's header, which checkRecord never
    // does.
    WorldReader reader(false);
    if (!reader.checkRecord(record, "the record")) {
        problem = reader.problem();
        return false;
    }
    // Built the same way as in readRoom, so that load meets the conditions of a real load. No
    // resize follows, because the writer stores the current cell size and never a "resize" member.
    Room loaded(room.act, 0, 1, 1, cellWidth, cellHeight);
    if (!loaded.load(record, type)) {
        problem = "the loader refuses its record";
        return false;
    }
    return true;
}

// Reads a whole file of at most MAX_FILE_SIZE bytes: CANNOT_OPEN when it cannot be opened, UNREADABLE when it
// is too large or reading it failed.
enum class ReadResult { OK, CANNOT_OPEN, UNREADABLE };

ReadResult readWholeFile(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::CANNOT_OPEN;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The limit is tested before the string is allocated, so an oversized file costs no memory.
    if (ec || size > RoomDatabase::MAX_FILE_SIZE)
        return ReadResult::UNREADABLE;
    // Read in one go into a string of the file's size (a string stream would copy the world twice more).
    // A file that changed size since it was measured is read as far as it goes.
    out.assign(static_cast<std::size_t>(size), '\0');
    in.read(out.data(), static_cast<std::streamsize>(size));
    out.resize(static_cast<std::size_t>(in.gcount()));
    // A file that turned out shorter sets the stream's end and fail bits but not bad, so it still
    // counts as read; only a real input error is reported.
    if (in.bad())
        return ReadResult::UNREADABLE;
    return ReadResult::OK;
}

// Guards worldDetailsCache. Both functions that touch the cache take this lock first, and any new
// one has to do the same.
std::mutex& detailsLock()
{
    static std::mutex lock;
    return lock;
}

// Keyed by the path text as the caller gave it, so two spellings of one path are two entries.
std::map<std::string, WorldDetails>& worldDetailsCache()
{
    static std::map<std::string, WorldDetails> cache;
    return cache;
}

} // namespace

RoomDatabase* builtInRoomDatabase()
{
    return ResourceManager::getBuiltInRoomDatabase();
}

RoomDatabase::RoomDatabase(bool isBuiltIn, std::filesystem::path path)
    : builtIn(isBuiltIn)
    , filePath(std::move(path))
{
    LOG(L_DEBUG) << "RoomDatabase::RoomDatabase"
                 << " Begin.";
    // Set before loading, so that a database whose load fails still has ACT_COUNT empty acts of 12
    // x 8 cells to edit. A successful load replaces the sizes by the file's, of which there may be
    // fewer.
    acts.resize(ACT_COUNT);
    actDimensions.assign(ACT_COUNT, { 12, 8 });
    loadRooms();
    LOG(L_DEBUG) << "RoomDatabase::RoomDatabase"
                 << " End.";
}

RoomDatabase::~RoomDatabase()
{
    clearRooms();
}

// Deletes through roomsByUid alone, since the act lists hold the same pointers. The lists and
// roomFrequencies are emptied along with it because they would otherwise keep pointers to freed
// rooms. The acts vector keeps its length, and the world's name, author and sizes are not touched.
void RoomDatabase::clearRooms()
{
    for (auto& [uid, room] : roomsByUid)
        delete room;
    for (auto& act : acts)
        act.clear();
    roomsByUid.clear();
    roomFrequencies.clear();
}

bool RoomDatabase::loadRooms()
{
    LOG(L_INFO) << "RoomDatabase::loadRooms()";
    // Has to exist before readWorld runs: its first error line becomes the reason that noteLoad
    // stores and that mayWriteFile later shows.
    LogErrorCapture capture;
    bool noFile = false;
    const bool loaded = readWorld(noFile);
    noteLoad(loaded, noFile, capture.firstError());
    return loaded;
}

void RoomDatabase::noteLoad(bool loaded, bool noFile, const std::string& firstError)
{
    // A missing file is kept apart from a refused one because mayWriteFile lets a new world be
    // written where no file exists, but not over a file that could not be read.
    loadState = loaded ? LoadState::LOADED : (noFile ? LoadState::NO_FILE : LoadState::REFUSED);
    loadRefusal.clear();
    if (loadState == LoadState::REFUSED)
        loadRefusal = !firstError.empty() ? firstError : LOAD + ("Refusing " + filePath.string());
}

bool RoomDatabase::readWorld(bool& noFile)
{

    const ResourceArchive* archive = ResourceManager::getArchive();
    // The archive's copy belongs to the game: read only while its settings are handed over.
    if (builtIn && ResourceManager::getSettings() && archive && archive->isLoaded()) {
        const char* text = archive->getRoomsText();
        // noFile stays false on the archive path, so a failure here counts as refused and not as a
        // missing file.
        if (text == nullptr) {
            LOG(L_ERROR) << LOAD << "No room data found!";
            return false;
        }
        LOG(L_INFO) << "Got room data!";
        rapidjson::Document document;
        document.Parse<PARSE_FLAGS>(text, std::strlen(text));
        if (document.HasParseError()) {
            LOG(L_ERROR) << LOAD << "Error parsing rooms.json in data.trz!";
            return false;
        }
        return takeWorld(document);
    }
    std::string text;
    const ReadResult result = readWholeFile(filePath, text);
    if (result == ReadResult::CANNOT_OPEN) {
        // A file that is there but cannot be opened counts as refused: it is not written over either.
        std::error_code ec;
        // True only if the lookup itself worked and found nothing. When the file system reports an
        // error, it is unknown whether a file is there, and the load counts as refused.
        noFile = !std::filesystem::exists(filePath, ec) && !ec;
        LOG(L_ERROR) << LOAD << "Failed to open " << filePath << ". Does it exist?";
        return false;
    }
    if (result != ReadResult::OK) {
        LOG(L_ERROR) << LOAD << "Error parsing " << filePath;
        return false;
    }
    return takeText(text);
}

// No file is looked at, so a failure is recorded as refused. That also stops later writes to
// filePath until some load succeeds.
bool RoomDatabase::loadRoomsFromText(std::string_view text)
{
    LogErrorCapture capture;
    const bool loaded = takeText(text);
    noteLoad(loaded, false, capture.firstError());
    return loaded;
}

bool RoomDatabase::takeText(std::string_view text)
{
    rapidjson::Document document;
    if (text.size() <= MAX_FILE_SIZE)
        document.Parse<PARSE_FLAGS>(text.data(), text.size());
    // The size is tested again first, so for an oversized text, which was never parsed, the parse
    // result is not consulted.
    if (text.size() > MAX_FILE_SIZE || document.HasParseError()) {
        LOG(L_ERROR) << LOAD << "Error parsing " << filePath;
        return false;
    }
    return takeWorld(document);
}

bool RoomDatabase::takeWorld(const rapidjson::Value& document)
{
    LoadedWorld world;
    WorldReader reader(!builtIn);
    // On a refusal the rooms read so far are freed with world, and nothing in the database has
    // changed yet.
    if (!reader.read(document, world)) {
        LOG(L_ERROR) << LOAD << "Refusing " << filePath << ": " << reader.problem();
        return false;
    }

    // Every check passed: the database takes the world as a whole.
    clearRooms();
    // A member missing from the document keeps the value from before the load, also when one
    // database loads a second world.
    if (world.hasName)
        worldName = world.worldName;
    if (world.hasAuthor)
        worldAuthor = world.worldAuthor;
    if (world.hasDescription)
        worldDescription = world.worldDescription;
    if (world.hasFileId)
        ugcFileId = world.ugcFileId;
    if (world.hasPreview)
        ugcImagePreviewPath = world.ugcImagePreviewPath;
    // From here on actDimensions is as long as the file's list and may be shorter than acts, which
    // is why saveRoom, resizeAct and createNewRoomOfType test the act against its size separately.
    actDimensions = std::move(world.actDimensions);
    acts = std::move(world.acts);
    roomsByUid = std::move(world.roomsByUid);
    // The standard does not promise that a moved-from map is empty. Anything left in it would be
    // deleted by the LoadedWorld destructor although the database now owns those rooms.
    world.roomsByUid.clear();
    // Starting every room at 0 makes rooms that are never picked show up in printRoomFrequencies
    // too.
    if (recordRoomFrequencies) {
        for (const auto& act : acts) {
            for (const auto& [type, rooms] : act) {
                for (Room* room : rooms)
                    roomFrequencies[room] = 0;
            }
        }
    }
    // The rooms already have the new size, given by readRoom; this brings the recorded size in
    // line. An act read as 12 x 8 and resized to 16 x 10 is therefore written as a plain 16 x 10
    // act by the next save.
    for (const auto& [act, size] : world.resizes) {
        LOG(L_INFO) << "RoomDatabase::loadRooms"
                    << " Resizing act: " << act;
        actDimensions[static_cast<std::size_t>(act)] = size;
    }

    LOG(L_INFO) << "Set the room dimensions for " << actDimensions.size() << " distinct acts.";
    LOG(L_INFO) << "Loaded " << filePath << " successfully.";
    LOG(L_INFO) << LOAD << "Total # of rooms: " << countAllRooms();
    return true;
}

bool RoomDatabase::writeRoomsFile()
{
    const char* const WRITE = "RoomDatabase::writeRoomsFile";
    // Tested before the text is built, because building and checking a whole world is costly. Each
    // failing path in this method leaves its reason in lastError, which saveRoom logs.
    if (!mayWriteFile())
        return false;
    std::string text;
    if (!writeRoomsText(text))
        return false;
    if (!builtIn && filePath.has_parent_path()) {
        std::error_code ec;
        // A folder that already exists leaves ec clear, so only a real failure stops the save.
        std::filesystem::create_directories(filePath.parent_path(), ec);
        if (ec) {
            LOG(L_ERROR) << WRITE << ": Failed to create the folder " << filePath.parent_path() << ": " << ec.message();
            setError(translatable("Could not write {1}"), { filePath.string() });
            return false;
        }
    }
    // The new world goes beside the old file first, so that a failed write keeps the previous world.
    if (!replaceFileContents(filePath, text, WRITE)) {
        setError(translatable("Could not write {1}"), { filePath.string() });
        return false;
    }
    return true;
}

bool RoomDatabase::writeRoomsText(std::string& out, TextLayout layout)
{
    // setError runs first because the log line prints the lastError it has just built. Every
    // refusal happens before out is assigned, so the caller's string is then unchanged.
    const auto refuse = [this](const char* pattern, std::initializer_list<std::string> arguments) {
        setError(pattern, arguments);
        LOG(L_ERROR) << "RoomDatabase::writeRoomsFile - Not writing " << filePath << ": " << lastError;
        return false;
    };
    // The reader refuses a whole world for one act size outside its limits; such a size is never written.
    const std::size_t specified = std::min(actDimensions.size(), static_cast<std::size_t>(ACT_COUNT));
    for (std::size_t i = 0; i < specified; ++i) {
        const auto [width, height] = actDimensions[i];
        if (width < 1 || height < 1 || width > MAX_CELL_SIDE || height > MAX_CELL_SIDE)
            return refuse(translatable("Act {1} is {2} x {3} tiles per cell; each side must be 1 to {4}"),
                { std::to_string(i), std::to_string(width), std::to_string(height), std::to_string(MAX_CELL_SIDE) });
    }

    // One generic writer for both layouts, so that they cannot drift apart.
    const auto writeWorld = [this, specified](auto& writer) {
        writer.StartObject();
        // Must agree with the flag given to WorldReader, here and in takeWorld: the header is
        // written for the same worlds for which it is read.
        if (!builtIn) {
            writer.Key("world_name");
            writer.String(worldName.c_str(), static_cast<rapidjson::SizeType>(worldName.size()));
            writer.Key("world_author");
            writer.String(worldAuthor.c_str(), static_cast<rapidjson::SizeType>(worldAuthor.size()));
            writer.Key("world_description");
            writer.String(worldDescription.c_str(), static_cast<rapidjson::SizeType>(worldDescription.size()));
            writer.Key("ugcFileId");
            writer.Uint64(ugcFileId);
            writer.Key("ugcImagePreviewPath");
            writer.String(ugcImagePreviewPath.c_str(), static_cast<rapidjson::SizeType>(ugcImagePreviewPath.size()));
        }
        writer.Key("_comment");
        writer.String(FILE_COMMENT);

        writer.Key("act_specifications");
        writer.StartArray();
        for (std::size_t i = 0; i < specified; ++i) {
            writer.StartObject();
            writer.Key("_comment");
            writer.String(ACT_NAMES[i]);
            writer.Key("width");
            writer.Int(actDimensions[i].first);
            writer.Key("height");
            writer.Int(actDimensions[i].second);
            writer.EndObject();
        }
        writer.EndArray();

        writer.Key("acts");
        writer.StartArray();
        // Runs over every act, unlike the sizes above. An act without a size becomes an object
        // holding just its comment, which the reader skips; with a "rooms" list of real rooms
        // there it would refuse the world. saveRoom accepts no room for such an act.
        for (std::size_t i = 0; i < static_cast<std::size_t>(ACT_COUNT); ++i) {
            writer.StartObject();
            writer.Key("_comment");
            writer.String(ACT_NAMES[i]);
            if (i < specified) {
                writer.Key("rooms");
                writer.StartObject();
                for (const auto& [type, rooms] : acts[i]) {
                    writer.Key(std::to_string(type).c_str());
                    writer.StartArray();
                    for (Room* room : rooms) {
                        // The list a room stands in decides its type, since the reader takes the
                        // type from the key. Setting the member here keeps the record and the
                        // stored room in step with that key.
                        room->roomType = type;
                        room->writeRecord(writer);
                    }
                    writer.EndArray();
                }
                writer.EndObject();
            }
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
    };
    rapidjson::StringBuffer buffer;
    if (layout == TextLayout::COMPACT) {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writeWorld(writer);
    } else {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        writeWorld(writer);
    }

    // The world is read back exactly as the next load will read it: a world the game would refuse to open
    // is never written, since the next save would then rewrite it without the rooms it lost.
    if (buffer.GetSize() > MAX_FILE_SIZE)
        return refuse(translatable("The world would be larger than {1} bytes"), { std::to_string(MAX_FILE_SIZE) });
    rapidjson::Document document;
    document.Parse<PARSE_FLAGS>(buffer.GetString(), buffer.GetSize());
    if (document.HasParseError())
        return refuse(translatable("The world would not be valid JSON"), {});
    // Builds a second set of all the rooms, freed when the method returns, so a save briefly holds
    // the world twice as well as its text and parsed document.
    LoadedWorld readBack;
    WorldReader reader(!builtIn);
    if (!reader.read(document, readBack))
        return refuse(translatable("The world would not load again: {1}"), { reader.problem() });
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

// Picks a random room among the least used ones of the template's act and type. The result still
// belongs to the database, so a caller that wants to place or change it makes a copy, as
// fillRoomGrid does. Null means that the act is invalid or has no room of that type. The use
// counts are only read here; raising them is the caller's task.
Room* RoomDatabase::getRandomRoom(Room& templateRoom, std::map<std::string, int>& roomUseCounts)
{
    const int act = templateRoom.act;
    if (act < 0 || act >= static_cast<int>(acts.size())) {
        LOG(L_ERROR) << "RoomDatabase::getRandomRoom - Invalid act " << act << ", type: " << templateRoom.roomType;
        return nullptr;
    }
    // The lookup adds an empty list for a type the act does not have, so the single test below
    // covers both an unknown type and one whose rooms were deleted.
    std::vector<Room*>& rooms = acts[static_cast<std::size_t>(act)][templateRoom.roomType];
    if (rooms.empty()) {
        ++missingRoomLookups; // kinds: missing rooms
        LOG(L_ERROR) << "RoomDatabase::getRandomRoom - Found no rooms for Act " << act
                     << ", type: " << templateRoom.roomType;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return nullptr;
    }

    // The least count among the rooms is the first level L = 0, 1, 2, ... that has candidates.
    auto countOf = [&roomUseCounts](const Room* room) {
        // A room absent from the counts has not been used and counts as 0, so callers may start
        // with an empty map.
        auto it = roomUseCounts.find(room->uid);
        return it == roomUseCounts.end() ? 0 : it->second;
    };
    // With counts A = 2, B = 0 and C = 0 the least is 0 and the choice falls on B or C. Once both
    // have been used the counts are 2, 1, 1, and B and C are again preferred until they draw level
    // with A.
    int least = std::numeric_limits<int>::max();
    for (const Room* room : rooms) {
        const int count = countOf(room);
        if (count >= 0)
            least = std::min(least, count);
    }
    std::vector<Room*> candidates;
    for (Room* room : rooms) {
        if (countOf(room) == least)
            candidates.push_back(room);
    }
    if (candidates.empty())
        candidates = rooms; // only negative counts, which no caller keeps: treat the rooms alike

    // The divisor cannot be zero: rooms was found not empty, and candidates falls back to it.
    Room* chosen = candidates[static_cast<std::size_t>(randomInt()) % candidates.size()];
    auto stored = roomsByUid.find(chosen->uid);
    if (stored != roomsByUid.end() && stored->second != nullptr)
        chosen = stored->second;
    // The template's wishes are written onto the stored room itself, so that a copy made from the
    // result carries them. They stay there until the next pick of the same room overwrites them.
    chosen->isShopRoom = templateRoom.isShopRoom;
    chosen->isTreasureRoom = templateRoom.isTreasureRoom;
    chosen->isBrightSkyRoom = templateRoom.isBrightSkyRoom;
    chosen->isBookPedestalRoom = templateRoom.isBookPedestalRoom;
    chosen->act = templateRoom.act;
    if (recordRoomFrequencies)
        ++roomFrequencies[chosen];
    return chosen;
}

// Puts a room into each empty cell of the grid, chosen to match the template at the same position;
// cells that are already filled are kept. With fit set, a room is rerolled until the exits it
// shares with its left and upper neighbours are passable or the attempts run out.
void RoomDatabase::fillRoomGrid(std::vector<std::vector<Room*>>& grid, const std::vector<std::vector<Room*>>& templates,
    int width, int height, bool fit)
{
    // Both grids are measured before anything is indexed. They may be larger than width x height;
    // a zero width or height passes and leaves nothing to fill.
    const auto covers = [width, height](const std::vector<std::vector<Room*>>& cells) {
        if (width < 0 || height < 0 || cells.size() < static_cast<std::size_t>(width))
            return false;
        for (int x = 0; x < width; ++x) {
            if (cells[static_cast<std::size_t>(x)].size() < static_cast<std::size_t>(height))
                return false;
        }
        return true;
    };
    if (!covers(grid) || !covers(templates)) {
        LOG(L_ERROR) << "RoomDatabase::fillRoomGrid"
                     << ": the grids do not cover " << width << " x " << height << " cells";
        return;
    }

    // Fresh for each call, so the evening out of repeated rooms works within one grid and not from
    // one level to the next.
    std::map<std::string, int> roomUseCounts;
    // Columns go left to right and rows top to bottom, so the left and upper neighbours have been
    // dealt with when a cell's turn comes. That is why the fit test looks in those two directions
    // alone; another order would need other tests.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            Room*& cell = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (cell != nullptr)
                continue;
            Room* templateRoom = templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (templateRoom == nullptr) {
                LOG(L_ERROR) << "RoomDatabase::fillRoomGrid"
                             << ": no template room at " << x << ", " << y;
                continue;
            }
            // getRandomRoom searches by roomType, while the template's wishes are in its link bits
            // and flags, so the number is rebuilt from them just before the search.
            templateRoom->roomType = templateRoom->getRoomType();

            for (int attempt = 0;; ++attempt) {
                Room* stored = getRandomRoom(*templateRoom, roomUseCounts);
                if (stored == nullptr) {
                    // With no stored room to use, a copy of the template itself fills the cell and
                    // is accepted without a fit test, since another roll would find nothing
                    // either.
                    cell = new Room(*templateRoom);
                    cell->gridX = x;
                    cell->gridY = y;
                    break;
                }
                cell = new Room(*stored);
                cell->gridX = x;
                cell->gridY = y;
                // Counted even if the room is rejected below. That steers the next roll: of three
                // rooms at 0, a rejected one moves to 1 and the second attempt chooses between the
                // other two.
                ++roomUseCounts[stored->uid];
                if (!fit)
                    break;

                bool fits = true;
                if (x > 0 && (templateRoom->roomType & Room::BIT_LEFT) != 0) {
                    const Room* left = grid[static_cast<std::size_t>(x - 1)][static_cast<std::size_t>(y)];
                    if (left != nullptr) {
                        // One shared open row is enough. If the left room's last column is solid
                        // in rows 0 to 5 and this room's first column is open from row 4 down, the
                        // loop passes over rows 0 to 5 and stops at row 6 if the left room is open
                        // there.
                        fits = false;
                        const int rows = std::min(left->height, cell->height);
                        for (int k = 0; k < rows && !fits; ++k) {
                            fits = !isSolid(tileTypeAt(*left, left->width - 1, k)) && !isSolid(tileTypeAt(*cell, 0, k));
                        }
                    }
                }
                // Looked at only when the left side passed, because a room that already failed is
                // rerolled anyway.
                if (fits && y > 0 && (templateRoom->roomType & Room::BIT_UP) != 0) {
                    const Room* above = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y - 1)];
                    if (above != nullptr)
                        fits = roomFitsBelow(*above, *cell);
                }
                if (fits)
                    break;
                // Attempts are numbered from 0, so up to MAX_REROLLS + 1 rooms are tried. After
                // the last one the room is kept although it does not fit, which guarantees that
                // the loop ends and the cell is filled.
                if (attempt < MAX_REROLLS) {
                    LOG(L_DEBUG) << "Rerolling a room that doesn't fit(try " << attempt << ") at " << x << ", " << y
                                 << ". Room Type: " << templateRoom->roomType;
                    // The rejected copy is freed and the cell emptied before the next roll
                    // overwrites the pointer.
                    delete cell;
                    cell = nullptr;
                    continue;
                }
                LOG(L_ERROR) << "Tried more than 20 times to fit a room at " << x << ", " << y
                             << ". Using non-fitting room now.";
                break;
            }

            // A room of two cells stands in every empty cell it covers.
            for (int dx = 0; dx < cell->gridWidth; ++dx) {
                for (int dy = 0; dy < cell->gridHeight; ++dy) {
                    // Parts beyond the grid are dropped: a wide room chosen for the last column
                    // occupies just that column.
                    if ((dx == 0 && dy == 0) || x + dx >= width || y + dy >= height)
                        continue;
                    // The same pointer is stored again, not a second copy. Whoever frees the grid
                    // must therefore delete each distinct room once, not once per cell. Later
                    // turns of the outer loops find these cells filled and skip them.
                    Room*& covered = grid[static_cast<std::size_t>(x + dx)][static_cast<std::size_t>(y + dy)];
                    if (covered == nullptr)
                        covered = cell;
                }
            }
        }
    }
}

// Decides whether one column leads from the bottom of the upper room into the top of the lower
// one. Such a column is open on both sides of the border, can be reached from the upper room, and
// has something to arrive on in the lower room. The first column that meets all three conditions
// settles it; if none does, the rooms do not fit.
bool RoomDatabase::roomFitsBelow(const Room& above, const Room& below)
{
    const int W = above.width;
    const int H = above.height;
    // Rooms may differ in width; columns that exist in just one of them cannot connect anything.
    const int columns = std::min(W, below.width);
    const auto a = [&above](int c, int r) { return tileTypeAt(above, c, r); };
    const auto b = [&below](int c, int r) { return tileTypeAt(below, c, r); };
    const auto solidOr6 = [](int type) { return isSolid(type) || type == 6; };
    const auto is3or6 = [](int type) { return type == 3 || type == 6; };

    for (int i = 0; i < columns; ++i) {
        if (isSolid(a(i, H - 1)) || isSolid(b(i, 0)))
            continue;
        // A tile of type 3 or 6 in the upper room's last row makes the column reachable by itself,
        // and the neighbouring columns need not be looked at.
        bool reachable = is3or6(a(i, H - 1));
        // The bound is the upper room's width. Where the lower room is narrower, b(side, 0) falls
        // outside its grid and reads as not solid.
        for (int side : { i + 1, i - 1 }) {
            if (reachable || side < 0 || side > W - 1)
                continue;
            // For column 4 of an upper room 8 rows high and side 5, a ledge needs tile (5, 6)
            // solid, with (5, 5), (4, 6) and (4, 5) not solid: something to stand on next to the
            // opening, with two free rows above it in the opening's column.
            const bool ledge
                = isSolid(a(side, H - 2)) && !isSolid(a(side, H - 3)) && !isSolid(a(i, H - 2)) && !isSolid(a(i, H - 3));
            // The same column counts as reached over the floor when (5, 7), or the lower room's
            // (5, 0), is solid while (4, 6) and (5, 6) are not: one can walk along row 6 up to the
            // opening in row 7.
            const bool onFloor
                = (isSolid(a(side, H - 1)) || isSolid(b(side, 0))) && !isSolid(a(i, H - 2)) && !isSolid(a(side, H - 2));
            reachable = ledge || onFloor;
        }
        if (!reachable)
            continue;
        // Arrival directly below: a solid or type 6 tile in the lower room's second row, or type 3
        // or 6 in its first. The two tests that follow accept a foothold one column to the right
        // or left, provided the first row is not solid there.
        if (solidOr6(b(i, 1)) || is3or6(b(i, 0)))
            return true;
        if (i < W - 1 && !isSolid(b(i + 1, 0)) && solidOr6(b(i + 1, 1)))
            return true;
        if (i > 0 && !isSolid(b(i - 1, 0)) && solidOr6(b(i - 1, 1)))
            return true;
    }
    return false;
}

bool RoomDatabase::mayWriteFile()
{
    // A world without a file passes as well, which is how a new world gets its first file.
    if (loadState != LoadState::REFUSED)
        return true;
    // What the database holds is not what the file holds: writing it would lose the file's world.
    setError(translatable("The world file {1} was refused when it was opened, so it is not written over: {2}"),
        { filePath.string(), loadRefusal });
    LOG(L_ERROR) << "RoomDatabase::writeRoomsFile - Not writing over " << filePath
                 << ", which was refused when it was loaded: " << loadRefusal;
    return false;
}

// Builds one message twice from the same pattern: lastError, which the log lines print, and
// shownError, which goes through the translation.
void RoomDatabase::setError(const char* pattern, std::initializer_list<std::string> arguments)
{
    lastError = formatText(pattern, arguments);
    shownError = translateFormat(pattern, arguments);
}

// Stores a copy of the room, replacing a stored room with the same uid, and writes the whole
// world. All checks come before the first change to the lists, so a room refused by them leaves
// the stored world as it was. The given room stays the caller's; an empty uid in it is filled in,
// so that saving it again overwrites the same entry.
bool RoomDatabase::saveRoom(Room& room)
{
    const auto refuse = [this](const char* pattern, std::initializer_list<std::string> arguments) {
        setError(pattern, arguments);
        LOG(L_ERROR) << "RoomDatabase::saveRoom(...) - " << lastError;
        return false;
    };
    if (!mayWriteFile())
        return false;
    if (!builtIn) {
        if (room.countEntranceTiles() == 0)
            return refuse(translatable("Room {1} needs an entrance!"), { room.uid });
        if (countTilesWithMidground(room, 1) == 0)
            return refuse(translatable("Room {1} needs an exit!"), { room.uid });
        // The given room counts with its new flag, and its stored version is left out by uid.
        // Saving the flagged first room again therefore gives 1 and passes, while saving a second
        // flagged room beside it gives 2 and is refused.
        int firstRooms = room.worldFirstRoom ? 1 : 0;
        for (const auto& [uid, stored] : roomsByUid) {
            if (uid != room.uid && stored != nullptr && stored->worldFirstRoom)
                ++firstRooms;
        }
        if (firstRooms == 0)
            return refuse(translatable("Needs one Room with worldFirstRoom flag set!"), {});
        if (firstRooms >= 2)
            return refuse(translatable("Too many rooms with worldFirstRoomFlag set! Counted {1}"),
                { std::to_string(firstRooms) });
    }
    if (room.act < 0 || room.act >= ACT_COUNT) {
        setError(translatable("Invalid act defined {1}"), { std::to_string(room.act) });
        LOG(L_ERROR) << "RoomDatabase::saveRoom(...) - Invalid act defined: " << room.act;
        return false;
    }
    // The file must stay readable: a type, act or size the reader would refuse is not stored.
    const int type = room.roomType;
    if (type < 0 || type > MAX_ROOM_TYPE)
        return refuse(translatable("Invalid room type {1}"), { std::to_string(type) });
    if (static_cast<std::size_t>(room.act) >= actDimensions.size())
        return refuse(translatable("Act {1} has no dimensions"), { std::to_string(room.act) });
    // Every room of an act is read back at the act's cell size, so a room of another size (resized on its
    // own, or moved from another act) would make the next load refuse the whole world.
    const auto [cellWidth, cellHeight] = actDimensions[static_cast<std::size_t>(room.act)];
    if (cellWidth < 1 || cellHeight < 1 || cellWidth > MAX_CELL_SIDE || cellHeight > MAX_CELL_SIDE)
        return refuse(translatable("Act {1} is {2} x {3} tiles per cell; each side must be 1 to {4}"),
            { std::to_string(room.act), std::to_string(cellWidth), std::to_string(cellHeight),
                std::to_string(MAX_CELL_SIDE) });
    // For a tall room (type bit 4096) in an act of 12 x 8 cells this wants 1 x 12 by 2 x 8, a grid
    // of 12 x 16 tiles.
    const int wantedWidth = cellsWide(type) * cellWidth;
    const int wantedHeight = cellsHigh(type) * cellHeight;
    // The size members and the real columns are both compared, since either could differ from the
    // wanted size on its own.
    bool gridMatches = room.width == wantedWidth && room.height == wantedHeight
        && room.tiles.size() == static_cast<std::size_t>(wantedWidth);
    for (const auto& column : room.tiles)
        gridMatches = gridMatches && column.size() == static_cast<std::size_t>(wantedHeight);
    if (!gridMatches)
        return refuse(translatable("Room {1} is {2} x {3} tiles, but a room of type {4} in act {5} must be {6} x {7}: "
                                   "resize the room or the act"),
            { room.uid, std::to_string(room.width), std::to_string(room.height), std::to_string(type),
                std::to_string(room.act), std::to_string(wantedWidth), std::to_string(wantedHeight) });
    if (room.worldSkyType < 0 || room.worldSkyType > 5)
        return refuse(translatable("Room {1} has sky type {2}; a sky is 0 to 5"),
            { room.uid, std::to_string(room.worldSkyType) });
    std::string problem;
    if (!recordReadsBack(room, type, cellWidth, cellHeight, problem))
        return refuse(translatable("Room {1} would not load again: {2}"), { room.uid, problem });
    auto previous = roomsByUid.find(room.uid);
    const Room* old = (!room.uid.empty() && previous != roomsByUid.end()) ? previous->second : nullptr;
    // The old version is taken off before the new one is added, so a nearly full world can still
    // be edited. In a world of 1000 tiles, replacing a room of 96 by one of 192 is judged as 1096.
    if (countStoredTiles() - (old != nullptr ? tilesOf(*old) : 0) + tilesOf(room) > MAX_TOTAL_TILES)
        return refuse(translatable("The world would hold more than {1} tiles"), { std::to_string(MAX_TOTAL_TILES) });

    auto& act = acts[static_cast<std::size_t>(room.act)];
    if (act.find(type) == act.end()) {
        LOG(L_INFO) << "RoomDatabase::saveRoom(...) - Room type '" << type << "' undefined, adding to database...";
        act[type];
    }
    // The reference stays good through the steps below: the old room's list already exists, so
    // looking it up inserts nothing, and map elements do not move in any case.
    std::vector<Room*>& list = act[type];

    // The stored copy is made (and the given room given its uid) before an old stored room is freed, so the
    // given room may even be the stored one.
    if (room.uid.empty()) {
        do {
            room.uid = Room::generateUid();
        } while (roomsByUid.count(room.uid) != 0);
    }
    Room* copy = new Room(room);
    copy->uid = room.uid;
    // A copy of the text is needed because room may be the stored room itself. After the delete
    // below neither room nor its uid may be touched, and a caller who passed the stored room must
    // not use that reference again.
    const std::string uid = room.uid;

    // The copy takes the old room's place in its list; an old room stored under another act or type (the
    // editor changed its exits or flags) leaves that list, and the copy joins the end of the new one.
    std::size_t index = list.size();
    if (old != nullptr) {
        int oldAct = 0;
        int oldType = 0;
        std::size_t oldIndex = 0;
        if (findStored(old, oldAct, oldType, oldIndex)) {
            auto& oldList = acts[static_cast<std::size_t>(oldAct)][oldType];
            if (&oldList == &list)
                index = oldIndex;
            else
                oldList.erase(oldList.begin() + static_cast<std::ptrdiff_t>(oldIndex));
        }
        LOG(L_INFO) << "RoomDatabase::saveRoom(...) - Overwriting old room " << type << "[" << uid << "]";
        // Taken out while the pointer is still valid, since printRoomFrequencies follows the keys.
        // The cast is there only to match the key type.
        roomFrequencies.erase(const_cast<Room*>(old));
        delete old;
    } else {
        LOG(L_INFO) << "RoomDatabase::saveRoom(...) -  " << type << "[" << uid
                    << "] does not currently exist, creating new room in database...";
    }
    if (index < list.size())
        list[index] = copy;
    else
        list.push_back(copy);
    // Replaces the pointer to the room that was just deleted, before writeRoomsFile walks the
    // database.
    roomsByUid[uid] = copy;

    if (!writeRoomsFile()) {
        // The room stays stored, so that the editor may save again once the file can be written.
        LOG(L_ERROR) << "RoomDatabase::saveRoom(...) - " << lastError;
        return false;
    }
    return true;
}

// Makes a blank room with the act's cell size and hands it to the caller. It is not part of the
// database until saveRoom stores a copy. The cell counts are taken from the arguments and not from
// the bits of roomType.
std::unique_ptr<Room> RoomDatabase::createNewRoomOfType(int act, int roomType, int gridWidth, int gridHeight)
{
    LOG(L_INFO) << "RoomDatabase::createNewRoomOfType(" << act << "," << roomType << ")...";
    if (act < 0 || act >= MAX_ACT_INDEX) {
        LOG(L_ERROR) << "RoomDatabase::createNewRoomOfType(...) - Invalid act " << act;
        return nullptr;
    }
    if (static_cast<std::size_t>(act) >= actDimensions.size()) {
        LOG(L_WARNING) << "RoomDatabase::createNewRoomOfType(...) - Warning: no rooms currently exist for act[" << act
                       << "], adding default actDimensions!";
        // The gap up to act is filled as well: with sizes for acts 0 to 2, asking for act 5 gives
        // acts 3, 4 and 5 the size 10 x 8. Existing sizes are kept, and the new ones are written
        // with the next save.
        actDimensions.resize(static_cast<std::size_t>(act) + 1, { 10, 8 });
    }
    const auto [cellWidth, cellHeight] = actDimensions[static_cast<std::size_t>(act)];
    auto room = std::make_unique<Room>(act, roomType, gridWidth, gridHeight, cellWidth, cellHeight);
    LOG(L_INFO) << "RoomDatabase::createNewRoomOfType(" << act << "," << roomType << ") - room: " << room->act << "|"
                << room->roomType << "|" << room->uid;
    return room;
}

// Removes the room from memory and leaves the file as it is; the caller writes it when wanted.
// Pointers obtained earlier from getRoomByUid or the act lists are dead afterwards. False means
// that the uid is unknown.
bool RoomDatabase::deleteRoom(const std::string& uid)
{
    auto it = roomsByUid.find(uid);
    if (it == roomsByUid.end())
        return false;
    Room* room = it->second;
    roomsByUid.erase(it);
    int act = 0;
    int type = 0;
    std::size_t index = 0;
    // The position is searched for while the room still exists, and every container lets go of the
    // pointer before the delete.
    if (room != nullptr && findStored(room, act, type, index)) {
        auto& list = acts[static_cast<std::size_t>(act)][type];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
    roomFrequencies.erase(room);
    delete room;
    return true;
}

// Changes the cell size of an act together with all its stored rooms, in memory only. The two have
// to move together, because a room is read back at its act's size and any other size would be
// refused.
bool RoomDatabase::resizeAct(int act, int width, int height)
{
    if (act < 0 || act >= static_cast<int>(acts.size())) {
        LOG(L_ERROR) << "RoomDatabase::resizeAct"
                     << " Invalid act specified: " << act;
        return false;
    }
    if (width <= 0 || height <= 0 || width > MAX_CELL_SIDE || height > MAX_CELL_SIDE) {
        LOG(L_ERROR) << "RoomDatabase::resizeAct"
                     << " Invalid width or height: " << width << ", " << height;
        return false;
    }
    // The new total is worked out before any room is touched, so a refused resize changes nothing.
    // Each room adds its difference: one cell going from 12 x 8 to 16 x 10 adds 160 - 96 = 64
    // tiles. The first factor is widened so that the whole product is computed in 64 bits.
    std::int64_t total = countStoredTiles();
    for (const auto& [type, rooms] : acts[static_cast<std::size_t>(act)]) {
        for (const Room* room : rooms)
            total += std::int64_t(room->gridWidth) * room->gridHeight * width * height - tilesOf(*room);
    }
    if (total > MAX_TOTAL_TILES) {
        LOG(L_ERROR) << "RoomDatabase::resizeAct"
                     << " The world would hold more than " << MAX_TOTAL_TILES << " tiles";
        return false;
    }
    for (auto& [type, rooms] : acts[static_cast<std::size_t>(act)]) {
        for (Room* room : rooms)
            room->resizeRoomTo(width, height);
    }
    if (static_cast<std::size_t>(act) >= actDimensions.size())
        actDimensions.resize(static_cast<std::size_t>(act) + 1, { 10, 8 });
    actDimensions[static_cast<std::size_t>(act)] = { width, height };
    return true;
}

int RoomDatabase::countRoomsInAct(int act) const
{
    if (act < 0 || act >= static_cast<int>(acts.size()))
        return 0;
    int count = 0;
    for (const auto& [type, rooms] : acts[static_cast<std::size_t>(act)])
        count += static_cast<int>(rooms.size());
    return count;
}

int RoomDatabase::countAllRooms() const
{
    int count = 0;
    for (int act = 0; act < static_cast<int>(acts.size()); ++act)
        count += countRoomsInAct(act);
    return count;
}

// Gives the types of the act that have at least one bit of the mask, with the mask's bits removed.
// With types 5, 261 and 773 and mask 256 (BIT_SHOP) the result is 5 and 517. Types that differ
// only in the mask's bits fall together into one entry, and an invalid act gives an empty set.
std::set<int> RoomDatabase::getRoomsWithTypeBits(int act, int mask) const
{
    std::set<int> types;
    if (act < 0 || act >= static_cast<int>(acts.size()))
        return types;
    for (const auto& [type, rooms] : acts[static_cast<std::size_t>(act)]) {
        if ((type & mask) != 0)
            types.insert(type & ~mask);
    }
    return types;
}

// The room stays the database's own. The pointer is good until that uid is saved over or deleted,
// or another world is loaded.
Room* RoomDatabase::getRoomByUid(const std::string& uid) const
{
    auto it = roomsByUid.find(uid);
    return it == roomsByUid.end() ? nullptr : it->second;
}

// Pairs of uid and room name, in the order of the uids.
std::vector<std::pair<std::string, std::string>> RoomDatabase::getRoomUids() const
{
    std::vector<std::pair<std::string, std::string>> uids;
    uids.reserve(roomsByUid.size());
    for (const auto& [uid, room] : roomsByUid)
        uids.emplace_back(uid, room != nullptr ? room->name : std::string());
    return uids;
}

// Steps through the act's types in rising order and wraps at both ends: with types 1, 5 and 9,
// going forward from 9 gives 1 and going back from 1 gives 9. Only the sign of direction matters.
// The result is -1 for an invalid act, an absent type or a direction of 0.
int RoomDatabase::getNextRoomType(int act, int roomType, int direction) const
{
    if (act >= 0 && act < static_cast<int>(acts.size()) && direction != 0) {
        const auto& types = acts[static_cast<std::size_t>(act)];
        auto it = types.find(roomType);
        if (it != types.end()) {
            if (direction > 0) {
                ++it;
                return it == types.end() ? types.begin()->first : it->first;
            }
            return it == types.begin() ? types.rbegin()->first : std::prev(it)->first;
        }
    }
    LOG(L_ERROR) << "Unable to get next type. Act " << act << ", type " << roomType << ", dir: " << direction;
    return -1;
}

// The lowest act with rooms and its lowest type decide. Empty lists are passed over, since a type
// keeps its list after its last room has been deleted.
Room* RoomDatabase::getFirstRoom() const
{
    for (const auto& act : acts) {
        for (const auto& [type, rooms] : act) {
            if (!rooms.empty())
                return rooms.front();
        }
    }
    return nullptr;
}

// Gives the folder that holds the world file, without the file name.
std::filesystem::path RoomDatabase::getFilePath() const
{
    return filePath.parent_path();
}

// Follows the Room pointers used as keys, so a room has to leave roomFrequencies before it is
// deleted. Nothing is listed unless recordRoomFrequencies was on when rooms were loaded or picked.
void RoomDatabase::printRoomFrequencies() const
{
    LOG(L_INFO) << "Printing out room frequencies...";
    for (const auto& [room, count] : roomFrequencies)
        LOG(L_INFO) << room->act << "." << room->roomType << "[" << room->uid << "] :" << count;
}

WorldDetails RoomDatabase::getDatabaseDetails(const std::string& path)
{
    const char* const DETAILS = "RoomDatabase::getDatabaseDetails";
    // Held during the whole load, so a second caller asking for the same world waits and then
    // finds it in the cache. The lock is not recursive: nothing called from here may ask for world
    // details again.
    std::lock_guard<std::mutex> guard(detailsLock());
    auto cached = worldDetailsCache().find(path);
    if (cached != worldDetailsCache().end())
        return cached->second;

    std::string text;
    const ReadResult result = readWholeFile(path, text);
    if (result == ReadResult::CANNOT_OPEN) {
        LOG(L_ERROR) << DETAILS << " - Failed to open " << path << ". Does it exist?";
        // Returned without being cached, so a file that appears later is found by the next call.
        return WorldDetails();
    }
    WorldDetails details;
    rapidjson::Document document;
    // An unreadable file leaves the document unparsed; the test below looks at the result first
    // and reports it as an error.
    if (result == ReadResult::OK)
        document.Parse<PARSE_FLAGS>(text.data(), text.size());
    if (result != ReadResult::OK || document.HasParseError() || !document.IsObject()) {
        LOG(L_ERROR) << DETAILS << " - Error parsing " << path;
    } else {
        // More forgiving than WorldReader: a missing member or one of another type just leaves the
        // text empty, so a world that is refused can still be listed by the names it does have.
        const auto take = [&document](const char* key, std::string& out) {
            auto it = document.FindMember(key);
            if (it != document.MemberEnd() && it->value.IsString())
                out.assign(it->value.GetString(), it->value.GetStringLength());
        };
        take("world_name", details.name);
        take("world_author", details.author);
        take("world_description", details.description);
    }
    // Whether the world loads is part of its details: the browser shows a refused world's reason and offers
    // nothing to do with it. The file is loaded as the editor and the game would load it, once.
    if (result == ReadResult::OK) {
        // The constructor reads the file a second time and builds all its rooms, which are freed
        // at the end of this block; only the load state and reason are kept. That cost is why the
        // details are cached.
        RoomDatabase probe(false, path);
        details.refused = probe.getLoadState() == LoadState::REFUSED;
        details.refusal = probe.getLoadRefusal();
    } else {
        details.refused = true;
        details.refusal = std::string(LOAD) + "Error parsing \"" + path + "\"";
    }
    // Failures to parse are cached too, so a repaired file keeps its old details until
    // clearDatabaseDetails is called.
    worldDetailsCache()[path] = details;
    return details;
}

// Needed after a world file has changed on disk, since cached details are handed out without
// looking at the file again.
void RoomDatabase::clearDatabaseDetails()
{
    std::lock_guard<std::mutex> guard(detailsLock());
    worldDetailsCache().clear();
}

// The reference leads into the database itself and changes with it, so do not save, delete or load
// rooms while iterating over it.
const std::map<int, std::vector<Room*>>& RoomDatabase::getAct(int act) const
{
    if (act < 0 || act >= static_cast<int>(acts.size()))
        return emptyAct();
    return acts[static_cast<std::size_t>(act)];
}

// Searches every list for the pointer instead of trusting the room's own act and type, because
// those members can differ from the place where it is stored: getRandomRoom writes act, and an
// editor may change the type. On false the three results are left unset.
bool RoomDatabase::findStored(const Room* room, int& act, int& type, std::size_t& index) const
{
    for (std::size_t a = 0; a < acts.size(); ++a) {
        for (const auto& [key, rooms] : acts[a]) {
            auto it = std::find(rooms.begin(), rooms.end(), room);
            if (it != rooms.end()) {
                act = static_cast<int>(a);
                type = key;
                index = static_cast<std::size_t>(it - rooms.begin());
                return true;
            }
        }
    }
    return false;
}

// Counts through roomsByUid, where each stored room appears once.
std::int64_t RoomDatabase::countStoredTiles() const
{
    std::int64_t total = 0;
    for (const auto& [uid, room] : roomsByUid) {
        if (room != nullptr)
            total += tilesOf(*room);
    }
    return total;
}
