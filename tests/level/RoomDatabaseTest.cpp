/*
 * Exercises RoomDatabase from outside by handing it world files and rooms built on the spot. Small
 * text drawings are turned either into JSON, which is written to a temporary folder and loaded, or
 * directly into Room objects, which are saved or compared. The checks then look at three places:
 * what the getters return, which lines reached the log, and what stands in the file afterwards.
 * Many tests open a second database on the same path, because a change counts as kept when a fresh
 * load finds it. The log grows through a whole test, so tests that count lines compare with an
 * earlier count or a running total.
 */
#include "level/RoomDatabase.h"
#include "level/Room.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// specs() takes the index modulo 12, so a list of thirteen sizes can be built without reading past
// the end. acts() indexes directly and must stay at twelve.
const char* const ACT_NAMES_IN_ORDER[] = { "ACT_ONE", "ACT_TWO", "ACT_THREE", "ACT_FOUR", "BRANCH_ONE", "BRANCH_THREE",
    "BRANCH_TWO", "BRANCH_FOUR", "TUTORIAL", "INTERMISSION", "ARENA", "FINAL_FIGHT" };

// Tile rows drawn as text, top row first: '.' empty, '#' solid, '-' platform (6), '3' type 3, 'E' an
// empty tile marked as entrance (midground 0), 'X' an empty tile marked as exit (midground 1).
int typeOf(char c)
{
    // 'E', 'X' and '.' all reach the default and become type 0, so a marker stands on a tile that
    // can be walked through.
    switch (c) {
    case '#':
        return 1;
    case '-':
        return 6;
    case '3':
        return 3;
    default:
        return 0;
    }
}

int midgroundOf(char c)
{
    // -1 means that the tile carries no marker. It is also the filler tilesJson() uses for the
    // numbers these tests don't vary.
    return c == 'E' ? 0 : (c == 'X' ? 1 : -1);
}

std::string tilesJson(const std::vector<std::string>& rows)
{
    // Each row becomes one flat array with six numbers per tile: type, two fillers, midground, two
    // fillers. The row "E#" gives [0, -1, -1, 0, -1, -1, 1, -1, -1, -1, -1, -1]. A drawing four
    // tiles wide therefore yields 24 numbers per row.
    std::string text = "[";
    for (std::size_t y = 0; y < rows.size(); ++y) {
        text += y == 0 ? "[" : ", [";
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            text += (x == 0 ? "" : ", ") + std::to_string(typeOf(rows[y][x])) + ", -1, -1, "
                + std::to_string(midgroundOf(rows[y][x])) + ", -1, -1";
        }
        text += "]";
    }
    return text + "]";
}

std::string record(const std::string& uid, const std::vector<std::string>& rows, const std::string& extra = "")
{
    // An empty uid leaves the key out altogether instead of writing an empty string, which is how
    // a test gets a room without one. The extra text is pasted in front of "tiles", so it has to
    // be complete JSON members ending in a comma.
    std::string text = "{";
    if (!uid.empty())
        text += "\"uid\": \"" + uid + "\", ";
    return text + extra + "\"tiles\": " + tilesJson(rows) + "}";
}

std::string specs(int count, int width = 4, int height = 3)
{
    // The default of 4 x 3 matches OPEN_ROOM, so a test that gives no size gets cells that this
    // room fills exactly. No range is checked here: zero, negative and oversized values are passed
    // on so that the loader can refuse them.
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += std::string(i == 0 ? "" : ", ") + "{\"_comment\": \"" + ACT_NAMES_IN_ORDER[i % 12]
            + "\", \"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + "}";
    }
    return text + "]";
}

// Twelve act objects; roomsByAct holds the text inside each act's "rooms" object.
std::string acts(const std::map<int, std::string>& roomsByAct)
{
    // Acts missing from the map still get an entry with an empty "rooms" object, so the list has
    // twelve entries whatever the caller passes and act numbers stay equal to positions.
    std::string text = "[";
    for (int i = 0; i < 12; ++i) {
        auto it = roomsByAct.find(i);
        text += std::string(i == 0 ? "" : ", ") + "{\"_comment\": \"" + ACT_NAMES_IN_ORDER[i] + "\", \"rooms\": {"
            + (it == roomsByAct.end() ? "" : it->second) + "}}";
    }
    return text + "]";
}

std::string world(const std::string& specsText, const std::string& actsText, const std::string& header = "")
{
    // The header goes straight after the opening brace, ahead of "_comment", so it must end in a
    // comma and a space when it isn't empty.
    return "{" + header + "\"_comment\": \"x\", \"act_specifications\": " + specsText + ", \"acts\": " + actsText + "}";
}

// The smallest drawing that a custom world accepts: 4 x 3 tiles like the default act size, with
// one entrance and one exit. Changing its size or dropping a marker would make saves fail in tests
// that are about something else.
const std::vector<std::string> OPEN_ROOM = { "E..X", "....", "####" };

std::unique_ptr<Room> roomFromRows(const std::vector<std::string>& rows, int act = 0, int type = 0)
{
    // Rows must not be empty and must all be as long as the first, since its length is used as the
    // width for each of them. The text is indexed row first and the tiles column first, hence
    // rows[y][x] against tiles[x][y]. The room is declared as one cell by one, whatever its size
    // in tiles.
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    auto room = std::make_unique<Room>(act, type, 1, 1, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            room->tiles[x][y].type = static_cast<std::uint8_t>(typeOf(rows[y][x]));
            room->tiles[x][y].midground = static_cast<std::int16_t>(midgroundOf(rows[y][x]));
        }
    }
    return room;
}

std::vector<std::string> rowsOf(const Room& room)
{
    // The way back is coarser than roomFromRows(): anything but solid and platform is drawn as
    // '.', so markers and type 3 vanish. Two rooms that differ just in their entrance compare as
    // equal, and a test that cares about markers has to look at midground itself.
    std::vector<std::string> rows(static_cast<std::size_t>(room.height), std::string());
    for (int y = 0; y < room.height; ++y) {
        for (int x = 0; x < room.width; ++x)
            rows[y] += room.tiles[x][y].type == 1 ? '#' : (room.tiles[x][y].type == 6 ? '-' : '.');
    }
    return rows;
}

class RoomDatabaseTest : public TempFolderTest {
protected:
    int countLines(const std::string& text) const
    {
        // Counts lines that contain the text, so a line that contains it twice still counts once.
        const auto lines = logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
            [&text](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    static void expectEmpty(const RoomDatabase& database)
    {
        // The sizes 12 x 8 are what a database holds when nothing was loaded. The worlds built
        // here use other sizes, so a load that failed halfway but kept its act sizes would show in
        // this comparison.
        EXPECT_EQ(database.getRoomCount(), 0);
        EXPECT_EQ(database.countAllRooms(), 0);
        EXPECT_EQ(database.getActDimensions(), (std::vector<std::pair<int, int>>(12, { 12, 8 })));
        EXPECT_TRUE(database.getWorldName().empty());
        EXPECT_EQ(database.getUgcFileId(), 0u);
    }
};

// ---- Reading and writing the world file ----

TEST_F(RoomDatabaseTest, AWorldSurvivesWritingAndReadingBack)
{
    // The id is the largest unsigned 64-bit number, 2 to the power 64 minus 1. Passing it through
    // a signed integer or a double on the way in or out would change it, which a small id wouldn't
    // reveal.
    const std::string header = "\"world_name\": \"Moss\", \"world_author\": \"Ana\", \"world_description\": \"Wet.\", "
                               "\"ugcFileId\": 18446744073709551615, \"ugcImagePreviewPath\": \"preview.png\", ";
    const std::string entity = "\"entities\": [{\"uid\": \"t\", \"links\": [\"d\"], \"type\": \"Trigger\", "
                               "\"x\": 16.0, \"y\": 8.0, \"w\": 32}], ";
    // The room of type 4101 has six rows in an act whose cells are three high, so this world
    // covers a room taller than one cell. The empty list under "0" checks that a type without
    // rooms is accepted.
    writeFile("custom/moss/rooms.json",
        world(specs(12),
            acts({ { 0,
                       "\"5\": ["
                           + record("bazokif", OPEN_ROOM, "\"name\": \"Start\", \"worldFirstRoom\": true, " + entity)
                           + "], \"0\": []" },
                { 2, "\"4101\": [" + record("dulamop", { "....", "#..#", "#..#", "#..#", "#..#", "####" }) + "]" } }),
            header));

    RoomDatabase first(false, "custom/moss/rooms.json");
    ASSERT_EQ(first.getRoomCount(), 2);
    EXPECT_EQ(first.getWorldName(), "Moss");
    EXPECT_EQ(first.getWorldAuthor(), "Ana");
    EXPECT_EQ(first.getWorldDescription(), "Wet.");
    EXPECT_EQ(first.getUgcFileId(), 18446744073709551615u);
    EXPECT_EQ(first.getUgcImagePreviewPath(), "preview.png");
    const Room* tall = first.getRoomByUid("dulamop");
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->act, 2);
    EXPECT_EQ(tall->roomType, 4101);
    EXPECT_EQ(tall->height, 6);
    EXPECT_TRUE(logContains("RoomDatabase::loadRooms() - Total # of rooms: 2"));
    EXPECT_TRUE(logContains("Set the room dimensions for 12 distinct acts."));

    ASSERT_TRUE(first.writeRoomsFile());
    const std::string written = readFile("custom/moss/rooms.json");
    // Writing goes through a neighbouring file with ".new" added to its name, so after a
    // successful write that file must be gone.
    EXPECT_FALSE(std::filesystem::exists(folder / "custom/moss/rooms.json.new"));
    // The header comes first, then the comment, the act sizes and the acts.
    const auto at = [&written](const char* key) { return written.find(std::string("\"") + key + "\""); };
    // The search includes the quotes around a key, so "acts" can't be found inside a longer name.
    // It returns the first hit, which for "_comment" is the one at the top level, ahead of those
    // inside the act entries.
    EXPECT_LT(at("world_name"), at("world_author"));
    EXPECT_LT(at("ugcImagePreviewPath"), at("_comment"));
    EXPECT_LT(at("_comment"), at("act_specifications"));
    EXPECT_LT(at("act_specifications"), at("acts"));
    EXPECT_NE(written.find("\n    \"act_specifications\""), std::string::npos); // four-space indentation

    RoomDatabase second(false, "custom/moss/rooms.json");
    EXPECT_EQ(second.getRoomUids(), first.getRoomUids());
    EXPECT_EQ(second.getWorldName(), "Moss");
    EXPECT_EQ(second.getUgcFileId(), 18446744073709551615u);
    for (const char* uid : { "bazokif", "dulamop" }) {
        const Room* before = first.getRoomByUid(uid);
        const Room* after = second.getRoomByUid(uid);
        ASSERT_NE(after, nullptr) << uid;
        EXPECT_EQ(after->roomType, before->roomType) << uid;
        // Read back, the rooms are compared by their drawn rows, so this covers solid tiles and
        // platforms. The byte comparison at the end covers the rest of the file.
        EXPECT_EQ(rowsOf(*after), rowsOf(*before)) << uid;
        EXPECT_EQ(after->entityLocations.size(), before->entityLocations.size()) << uid;
    }
    ASSERT_TRUE(second.writeRoomsFile());
    // Loading a written file and writing it again must give the same bytes. Any field that is
    // lost, reordered or formatted differently on the second pass shows up here, even if no getter
    // exposes it.
    EXPECT_EQ(readFile("custom/moss/rooms.json"), written);
}

TEST_F(RoomDatabaseTest, TheBuiltInWorldReadsAndWritesNoHeader)
{
    // The file carries a world name on purpose. The same header would be read for a custom world,
    // so an empty name after loading shows that the first constructor argument decides.
    writeFile("rooms.json",
        world(specs(12), acts({ { 0, "\"5\": [" + record("bazokif", OPEN_ROOM) + "]" } }),
            "\"world_name\": \"Not read\", "));
    RoomDatabase builtIn(true, "rooms.json");
    EXPECT_EQ(builtIn.getRoomCount(), 1);
    EXPECT_TRUE(builtIn.getWorldName().empty());
    ASSERT_TRUE(builtIn.writeRoomsFile());
    // The header is not just skipped when reading: the next write drops it from the file, as
    // neither the name that was there nor an id is put back.
    EXPECT_EQ(readFile("rooms.json").find("world_name"), std::string::npos);
    EXPECT_EQ(readFile("rooms.json").find("ugcFileId"), std::string::npos);
}

// The built-in world is read from the loaded archive only while the game's settings are handed to the
// resource manager; a custom world always comes from its file.
class RoomDatabaseArchiveTest : public RoomDatabaseTest {
protected:
    void TearDown() override
    {
        // The settings and the archive belong to ResourceManager itself and not to an object of
        // this test, so they would still be there for the next test in the same process and could
        // change where its database reads from.
        ResourceManager::clearSettings();
        ResourceManager::destroyArchive();
        RoomDatabaseTest::TearDown();
    }
};

TEST_F(RoomDatabaseArchiveTest, TheBuiltInWorldReadsTheArchiveOnlyWithSettings)
{
    // The archive is built while the loose file says 5 x 4, and the loose file is then rewritten
    // with 6 x 3. From there on the size of act 0 tells which of the two sources a database has
    // read.
    writeFile("rooms.json", world(specs(12, 5, 4), acts({})));
    writeFile("palettes.json", "{}");
    writeFile("attacks.json", "{}");
    ASSERT_TRUE(ResourceManager::createNewTrz());
    ASSERT_TRUE(ResourceManager::getArchive()->isLoaded());
    writeFile("rooms.json", world(specs(12, 6, 3), acts({}))); // the loose file now says something else

    struct Case {
        bool builtIn;
        bool settings;
        std::pair<int, int> actSize;
    };
    // The archive is used when both flags are true, giving 5 x 4. Taking away either one, a custom
    // world with settings or the built-in world without them, leads to the loose file and 6 x 3.
    const Case cases[] = { { true, true, { 5, 4 } }, { false, true, { 6, 3 } }, { true, false, { 6, 3 } } };
    for (const Case& c : cases) {
        if (c.settings)
            ResourceManager::setSettings({});
        else
            ResourceManager::clearSettings();
        RoomDatabase database(c.builtIn, "rooms.json");
        EXPECT_EQ(database.getActDimensions().front(), c.actSize) << c.builtIn << c.settings;
    }
    // Three databases were made and one of them read the archive, so the line appears once. This
    // checks the route itself, next to the sizes that came out of it.
    EXPECT_EQ(countLines("Got room data!"), 1);
}

TEST_F(RoomDatabaseTest, DuplicateAndMissingUidsAreGivenFreshOnes)
{
    // Three rooms of one type: the first keeps "same", the second collides with it, and the third
    // has no uid. List order is kept, so the positions below can be tied to these records.
    writeFile("rooms.json",
        world(specs(12),
            acts({ { 0,
                "\"5\": [" + record("same", OPEN_ROOM) + ", " + record("same", OPEN_ROOM) + ", " + record("", OPEN_ROOM)
                    + "]" } })));
    RoomDatabase database(false, "rooms.json");
    ASSERT_EQ(database.getRoomCount(), 3);
    EXPECT_TRUE(logContains("Room uid collision! Regenerating same"));
    const auto& rooms = database.getAct(0).at(5);
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0]->uid, "same");
    EXPECT_NE(rooms[1]->uid, "same");
    // A generated uid is seven characters long. This holds both here, where the record had none,
    // and for a new room that is saved without one.
    EXPECT_EQ(rooms[2]->uid.size(), 7u);
    // The generated uid must reach the file. Otherwise the room would get a different one at each
    // load, and anything that refers to it by uid would lose it.
    ASSERT_TRUE(database.writeRoomsFile());
    EXPECT_NE(readFile("rooms.json").find("\"" + rooms[2]->uid + "\""), std::string::npos);
}

TEST_F(RoomDatabaseTest, AnActSizeWithResizeResizesTheActAndIsNotWrittenBack)
{
    std::string specsText = specs(12);
    const std::string first = "\"width\": 4, \"height\": 3}";
    // Every act has the same size text, and find() stops at the first, so just act 0 gets the
    // resize members. The room in the file is still 4 x 3, as "width" and "height" say, and
    // becomes 6 x 5 after loading.
    specsText.replace(specsText.find(first), first.size(),
        "\"width\": 4, \"height\": 3, \"resize\": 1, \"resize_width\": 6, \"resize_height\": 5}");
    writeFile("rooms.json", world(specsText, acts({ { 0, "\"5\": [" + record("bazokif", OPEN_ROOM) + "]" } })));
    RoomDatabase database(false, "rooms.json");
    const Room* room = database.getRoomByUid("bazokif");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->width, 6);
    EXPECT_EQ(room->height, 5);
    EXPECT_EQ(database.getActDimensions()[0], std::make_pair(6, 5));
    EXPECT_TRUE(logContains("RoomDatabase::loadRooms Resizing act: 0"));
    ASSERT_TRUE(database.writeRoomsFile());
    const std::string written = readFile("rooms.json");
    // The new size is written as the plain size and the request to resize is dropped. The file
    // then describes 6 x 5 rooms in a 6 x 5 act, so loading it again needs no further step and
    // gives the same result.
    EXPECT_EQ(written.find("resize"), std::string::npos);
    RoomDatabase again(false, "rooms.json");
    EXPECT_EQ(again.getActDimensions()[0], std::make_pair(6, 5));
    EXPECT_EQ(again.getRoomByUid("bazokif")->width, 6);
}

TEST_F(RoomDatabaseTest, AMissingOrUnparsableFileLeavesTheDatabaseEmpty)
{
    // Neither failure throws out of the constructor: the caller gets a usable, empty database and
    // has to look at the count or the log to notice. A file that can't be opened and one that
    // breaks off in the middle are logged with different messages.
    RoomDatabase missing(false, "rooms.json");
    expectEmpty(missing);
    EXPECT_TRUE(logContains("ERROR  : RoomDatabase::loadRooms() - Failed to open \"rooms.json\". Does it exist?"));

    writeFile("rooms.json", "{\"act_specifications\": [");
    RoomDatabase broken(false, "rooms.json");
    expectEmpty(broken);
    EXPECT_TRUE(logContains("ERROR  : RoomDatabase::loadRooms() - Error parsing \"rooms.json\""));
}

struct RefusedCase {
    const char* name;
    std::string text;
};

TEST_F(RoomDatabaseTest, FilesOutsideTheLimitsAreRefusedAsAWhole)
{
    // Every case carries a valid room in act 0 before its fault, so a refusal that kept half the file shows.
    const std::string good = record("bazokif", OPEN_ROOM);
    // Used by the last case, where the world name is valid and the id after it is not. The name
    // must come back empty too, so the header can't be applied piece by piece while it is read.
    const std::string header = "\"world_name\": \"Kept?\", ";
    // Wraps the number 1 in eighty pairs of brackets. The text is well-formed JSON under a key
    // that means nothing to a room, so depth alone is what gets it refused.
    std::string deep = "1";
    for (int i = 0; i < 80; ++i)
        deep = "[" + deep + "]";
    // Sixty-five rooms with empty tile lists keep the text tiny, yet the act size given with them
    // is 128 x 128, or 16384 tiles for a single cell. The limit therefore has to be applied to the
    // size the rooms would take up, not to the tiles listed.
    std::string manyTiles = "\"12288\": [";
    for (int i = 0; i < 65; ++i)
        manyTiles += (i == 0 ? "" : ", ") + std::string("{\"tiles\": []}");
    manyTiles += "]";

    // Each entry changes one thing in a world that would otherwise load. Short lists aren't a
    // fault in themselves: with two act sizes, it is the room in act 3 that is refused. 2097152 is
    // 2 to the power 21, a value that fits an int but is refused as a type, while 99999999999
    // doesn't fit 32 bits and is refused although its room list is empty.
    const std::vector<RefusedCase> cases = {
        { "top level is an array", "[" + world(specs(12), acts({ { 0, "\"5\": [" + good + "]" } })) + "]" },
        { "no act sizes", "{\"acts\": " + acts({ { 0, "\"5\": [" + good + "]" } }) + "}" },
        { "act sizes not an array",
            "{\"act_specifications\": {}, \"acts\": " + acts({ { 0, "\"5\": [" + good + "]" } }) + "}" },
        { "thirteen act sizes", world(specs(13), acts({ { 0, "\"5\": [" + good + "]" } })) },
        { "zero width", world(specs(12, 0, 3), acts({})) },
        { "too wide", world(specs(12, 129, 3), acts({})) },
        { "negative height", world(specs(12, 4, -3), acts({})) },
        { "width as text", world("[{\"width\": \"4\", \"height\": 3}]", acts({ { 0, "\"5\": [" + good + "]" } })) },
        { "width as fraction", world("[{\"width\": 4.5, \"height\": 3}]", acts({ { 0, "\"5\": [" + good + "]" } })) },
        { "act size not an object", world("[4]", acts({})) },
        { "resize without its size",
            world("[{\"width\": 4, \"height\": 3, \"resize\": true}]", acts({ { 0, "\"5\": [" + good + "]" } })) },
        { "no acts", "{\"act_specifications\": " + specs(12) + "}" },
        { "acts not an array", world(specs(12), "{}") },
        { "thirteen acts", world(specs(12), acts({ { 0, "\"5\": [" + good + "]" } }).insert(1, "{}, ")) },
        { "act not an object", world(specs(12), "[{\"rooms\": {\"5\": [" + good + "]}}, 7]") },
        { "rooms not an object", world(specs(12), "[{\"rooms\": {\"5\": [" + good + "]}}, {\"rooms\": [1]}]") },
        { "rooms in an act without a size",
            world(specs(2), acts({ { 0, "\"5\": [" + good + "]" }, { 3, "\"5\": [" + good + "]" } })) },
        { "negative room type", world(specs(12), acts({ { 0, "\"5\": [" + good + "], \"-5\": [" + good + "]" } })) },
        { "room type beyond the type bits",
            world(specs(12), acts({ { 0, "\"5\": [" + good + "], \"2097152\": [" + good + "]" } })) },
        { "room type overflowing", world(specs(12), acts({ { 0, "\"5\": [" + good + "], \"99999999999\": []" } })) },
        { "type list not an array", world(specs(12), acts({ { 0, "\"5\": [" + good + "], \"6\": {}" } })) },
        { "room record not an object", world(specs(12), acts({ { 0, "\"5\": [" + good + ", 3]" } })) },
        { "entities not an array",
            world(specs(12),
                acts({ { 0, "\"5\": [" + good + ", " + record("", OPEN_ROOM, "\"entities\": 1, ") + "]" } })) },
        { "entity x far outside",
            world(specs(12),
                acts({ { 0,
                    "\"5\": [" + good + ", "
                        + record("", OPEN_ROOM, "\"entities\": [{\"type\": \"Firefly\", \"x\": 1e30, \"y\": 0}], ")
                        + "]" } })) },
        { "nesting too deep",
            world(specs(12),
                acts({ { 0, "\"5\": [" + good + ", " + record("", OPEN_ROOM, "\"deep\": " + deep + ", ") + "]" } })) },
        { "too many tiles", world(specs(12, 128, 128), acts({ { 0, manyTiles } })) },
        { "world name not a string",
            world(specs(12), acts({ { 0, "\"5\": [" + good + "]" } }), "\"world_name\": 5, ") },
        { "negative workshop id",
            world(specs(12), acts({ { 0, "\"5\": [" + good + "]" } }), header + "\"ugcFileId\": -1, ") },
    };
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.name);
        writeFile("rooms.json", refused.text);
        // Earlier cases have left the same message in the log, so the count is taken before the
        // load. Exactly one more line must follow, which also rules out a refusal that is reported
        // twice.
        const int refusals = countLines("ERROR  : RoomDatabase::loadRooms() - Refusing \"rooms.json\": ");
        RoomDatabase database(false, "rooms.json");
        // Some cases hold no room, so a count of zero would say little about them. For these the
        // check of the act sizes against 12 x 8 shows that nothing from the file was kept.
        expectEmpty(database);
        EXPECT_EQ(countLines("ERROR  : RoomDatabase::loadRooms() - Refusing \"rooms.json\": "), refusals + 1);
    }
}

TEST_F(RoomDatabaseTest, ARoomTypeKeyReadsLikeADecimalNumber)
{
    // In " 7abc" the leading space is skipped and reading stops at the first letter, which gives
    // 7. "x" has no digits at all and gives 0 instead of a refusal.
    writeFile("rooms.json",
        world(specs(12),
            acts({ { 0, "\" 7abc\": [" + record("a", OPEN_ROOM) + "], \"x\": [" + record("b", OPEN_ROOM) + "]" } })));
    RoomDatabase database(false, "rooms.json");
    EXPECT_EQ(database.getRoomByUid("a")->roomType, 7);
    EXPECT_EQ(database.getRoomByUid("b")->roomType, 0);
}

// ---- Choosing rooms ----

class RoomChoiceTest : public RoomDatabaseTest {
protected:
    // A world whose act 0 has three rooms of type 5 and nothing else.
    void SetUp() override
    {
        // The base class comes first because the world file is written into the folder it
        // prepares. The assertion on the count stops a test from drawing rooms out of a world that
        // didn't load.
        RoomDatabaseTest::SetUp();
        writeFile("rooms.json",
            world(specs(12),
                acts({ { 0,
                    "\"5\": [" + record("aaa", OPEN_ROOM) + ", " + record("bbb", OPEN_ROOM) + ", "
                        + record("ccc", OPEN_ROOM) + "]" } })));
        database = std::make_unique<RoomDatabase>(false, "rooms.json");
        ASSERT_EQ(database->getRoomCount(), 3);
    }

    void TearDown() override
    {
        // The rooms placed in grids are copies that the database doesn't free, so they are deleted
        // here, one delete for each pointer in the list.
        for (Room* room : owned)
            delete room;
        database.reset();
        RoomDatabaseTest::TearDown();
    }

    // Fills a grid of width x 1 cells of type 5 and remembers the new rooms to free them.
    std::vector<std::vector<Room*>> fillRow(int width, int type, bool fit, std::vector<std::vector<Room*>> grid = {})
    {
        // Drops the templates of the previous call, so their pointers die here. Grids returned
        // earlier stay valid, because the cells hold rooms of their own and not the templates.
        templateRooms.clear();
        std::vector<std::vector<Room*>> templates;
        for (int x = 0; x < width; ++x) {
            templateRooms.push_back(std::make_unique<Room>(0, type, 1, 1, 4, 3));
            templates.push_back({ templateRooms.back().get() });
        }
        // Without a grid from the caller all cells start as null. A grid that is passed in keeps
        // what it already contains.
        if (grid.empty())
            grid.assign(static_cast<std::size_t>(width), std::vector<Room*>(1, nullptr));
        database->fillRoomGrid(grid, templates, width, 1, fit);
        // A room can stand in more than one cell, and a grid passed in may hold rooms that are
        // already listed. The search keeps each pointer in the list once; a second entry would be
        // deleted twice in TearDown().
        for (const auto& column : grid) {
            for (Room* room : column) {
                if (room != nullptr && std::find(owned.begin(), owned.end(), room) == owned.end())
                    owned.push_back(room);
            }
        }
        return grid;
    }

    std::unique_ptr<RoomDatabase> database;
    std::vector<std::unique_ptr<Room>> templateRooms;
    // Raw pointers that TearDown() deletes. Rooms that come from getRoomByUid() or getRandomRoom()
    // belong to the database and must not be put in here.
    std::vector<Room*> owned;
};

TEST_F(RoomChoiceTest, TheLeastUsedRoomsComeFirstWithinOneGrid)
{
    // The choice is random, so one round could pass by luck; twenty make that unlikely. With three
    // rooms for four cells, the first three cells must use each room once, and the fourth has to
    // repeat one of them. Each round starts with an empty grid, and usage counts start afresh with
    // it.
    for (int round = 0; round < 20; ++round) {
        const auto grid = fillRow(4, 5, false);
        std::set<std::string> firstThree;
        for (int x = 0; x < 3; ++x) {
            ASSERT_NE(grid[x][0], nullptr);
            EXPECT_EQ(grid[x][0]->gridX, x);
            firstThree.insert(grid[x][0]->uid);
        }
        EXPECT_EQ(firstThree, (std::set<std::string> { "aaa", "bbb", "ccc" }));
        EXPECT_EQ(firstThree.count(grid[3][0]->uid), 1u);
        // Every cell holds a copy, never the stored room itself.
        for (int x = 0; x < 4; ++x)
            EXPECT_NE(grid[x][0], database->getRoomByUid(grid[x][0]->uid));
    }
}

TEST_F(RoomChoiceTest, GetRandomRoomTakesTheLeastCountAndCopiesTheTemplateFlags)
{
    Room wanted(0, 5, 1, 1, 4, 3);
    wanted.isShopRoom = true;
    // "bbb" has been used once and the others twice, so it must win each draw. A plain random pick
    // among three rooms would pass ten times in a row with a chance of 1 in 59049.
    std::map<std::string, int> counts = { { "aaa", 2 }, { "bbb", 1 }, { "ccc", 2 } };
    for (int i = 0; i < 10; ++i) {
        Room* room = database->getRandomRoom(wanted, counts);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->uid, "bbb");
        // Unlike the grid, this call returns the stored room itself, so the caller must not delete
        // it. The template's shop flag is therefore set on the room in the database and stays
        // there after the call.
        EXPECT_EQ(room, database->getRoomByUid("bbb"));
        EXPECT_TRUE(room->isShopRoom);
    }
    // The count is still 1 after ten draws. Had getRandomRoom() raised it, "bbb" would have drawn
    // level with the others after the first call and the loop above could fail.
    EXPECT_EQ(counts["bbb"], 1); // the caller counts
}

TEST_F(RoomChoiceTest, ATypeWithoutRoomsPlacesACopyOfTheTemplateAndIsWrittenAsAnEmptyList)
{
    // The world has rooms of type 5 and none of type 9. The cell is filled all the same, with a
    // room that has the template's type but no uid, so callers don't find null there.
    const auto grid = fillRow(1, 9, true);
    ASSERT_NE(grid[0][0], nullptr);
    EXPECT_EQ(grid[0][0]->roomType, 9);
    EXPECT_TRUE(grid[0][0]->uid.empty());
    EXPECT_TRUE(logContains("ERROR  : RoomDatabase::getRandomRoom - Found no rooms for Act 0, type: 9"));
    // The failed lookup leaves a trace in the database: an empty list for type 9 now exists and is
    // written out. The loader accepts such a list, as the first test shows with type 0.
    ASSERT_TRUE(database->writeRoomsFile());
    EXPECT_NE(readFile("rooms.json").find("\"9\": []"), std::string::npos);
}

TEST_F(RoomChoiceTest, ACellThatNeverFitsKeepsItsTwentyFirstDraw)
{
    // The left neighbour's right column is solid all the way down, so no room of type 5 (which has a left
    // exit) can meet it.
    Room* wall = roomFromRows({ "###", "###", "###" }).release();
    // release() gives up the smart pointer's ownership, and the list takes it over. The wall is
    // put into the grid as well, and the test relies on fillRoomGrid() leaving that filled cell
    // alone.
    owned.push_back(wall);
    std::vector<std::vector<Room*>> grid = { { wall }, { nullptr } };
    std::vector<std::vector<Room*>> templates = { { wall }, { nullptr } };
    auto wanted = std::make_unique<Room>(0, 5, 1, 1, 4, 3);
    templates[1][0] = wanted.get();
    database->fillRoomGrid(grid, templates, 2, 1, true);
    ASSERT_NE(grid[1][0], nullptr);
    owned.push_back(grid[1][0]);
    // The first draw isn't logged as a reroll. Twenty rerolls follow, the last with number 19
    // since counting starts at 0, and the room from the twenty-first draw stays in the cell even
    // though it doesn't fit.
    EXPECT_EQ(countLines("Rerolling a room that doesn't fit(try "), 20);
    EXPECT_TRUE(logContains("Rerolling a room that doesn't fit(try 19) at 1, 0. Room Type: 5"));
    EXPECT_EQ(countLines("ERROR  : Tried more than 20 times to fit a room at 1, 0. Using non-fitting room now."), 1);

    // With an open neighbour the first draw fits.
    Room* open = roomFromRows({ "...", "...", "###" }).release();
    owned.push_back(open);
    // The templates still name the wall for the first cell, while the grid now holds the open
    // room. The fit is judged against the grid, so the first draw is taken and the number of
    // reroll lines stays at 20.
    grid = { { open }, { nullptr } };
    database->fillRoomGrid(grid, templates, 2, 1, true);
    owned.push_back(grid[1][0]);
    EXPECT_EQ(countLines("Rerolling a room that doesn't fit(try "), 20);
}

TEST_F(RoomChoiceTest, AWideRoomStandsInBothOfItsCells)
{
    // The drawing is eight tiles wide in an act with cells of four, so the room spans two cells.
    // The database built in SetUp() is replaced by one that knows just this world.
    writeFile("rooms.json",
        world(
            specs(12), acts({ { 0, "\"8197\": [" + record("wide", { "E......X", "........", "########" }) + "]" } })));
    database = std::make_unique<RoomDatabase>(false, "rooms.json");
    auto wanted = std::make_unique<Room>(0, 8197, 2, 1, 4, 3);
    // Both cells point to the same template, which marks them as two halves of one room and not as
    // two rooms side by side.
    std::vector<std::vector<Room*>> templates = { { wanted.get() }, { wanted.get() } };
    std::vector<std::vector<Room*>> grid(2, std::vector<Room*>(1, nullptr));
    database->fillRoomGrid(grid, templates, 2, 1, false);
    ASSERT_NE(grid[0][0], nullptr);
    // One entry in the list is enough although two cells show the room: both hold the same
    // pointer, so it must be freed once.
    owned.push_back(grid[0][0]);
    EXPECT_EQ(grid[1][0], grid[0][0]);
    EXPECT_EQ(grid[0][0]->uid, "wide");
}

struct PassageCase {
    const char* name;
    std::vector<std::string> above;
    std::vector<std::string> below;
    bool fits;
};

TEST(RoomFitsBelowTest, TheVerticalPassageTest)
{
    // Most of these keep the opening of "#.##" in column 1 and vary what lies under or beside it.
    // A solid tile in column 2 of the lower room is still a landing, so the neighbouring column
    // counts. In the last case the opening is column 4 of a room six wide, while the lower room
    // ends at column 3, so the passage leads nowhere.
    const std::vector<PassageCase> cases = {
        { "closed floor", { "....", "....", "####" }, { "....", "####", "####" }, false },
        { "closed ceiling below", { "....", "....", "#.##" }, { "####", "####", "####" }, false },
        { "open column beside a floor, ground below", { "....", "....", "#.##" }, { "....", "####", "####" }, true },
        { "open column with nothing to land on", { "....", "....", "#.##" }, { "....", "....", "...." }, false },
        { "landing beside the opening", { "....", "....", "#.##" }, { "....", "..#.", "...." }, true },
        { "landing on a platform", { "....", "....", "#.##" }, { "....", ".-..", "...." }, true },
        { "platform in the bottom row above", { "....", "....", "#-##" }, { "....", ".#..", "...." }, true },
        { "all open, nothing to stand on above", { "....", "....", "...." }, { "....", "####", "####" }, false },
        { "ledge beside the opening", { "....", "..#.", "...." }, { "....", "####", "####" }, true },
        { "ledge under a low ceiling", { "..#.", "..#.", "...." }, { "....", "####", "####" }, false },
        { "opening only beyond the lower room's width", { "......", "......", "####.#" }, { "....", "####", "####" },
            false },
    };
    for (const PassageCase& passage : cases) {
        SCOPED_TRACE(passage.name);
        const auto above = roomFromRows(passage.above);
        const auto below = roomFromRows(passage.below);
        // The order of the arguments matters: the upper room first, the lower one second. The
        // method is static and needs no loaded world.
        EXPECT_EQ(RoomDatabase::roomFitsBelow(*above, *below), passage.fits);
    }
}

TEST(RoomFitsBelowTest, RoomsTooLowForTheLedgeRowsAreReadSafely)
{
    // Rooms of a single row have nothing above their bottom row and nothing below their top row,
    // so any look at a neighbouring row has to stay inside the grid.
    const auto above = roomFromRows({ "#.##" });
    const auto below = roomFromRows({ "...." });
    EXPECT_FALSE(RoomDatabase::roomFitsBelow(*above, *below));
    const auto ground = roomFromRows({ "#-##" });
    EXPECT_FALSE(RoomDatabase::roomFitsBelow(*ground, *below));
    // The upper room is the same as in the line before. Adding one solid row to the lower room
    // turns the answer to true, so a single row above doesn't rule out a passage.
    EXPECT_TRUE(RoomDatabase::roomFitsBelow(*ground, *roomFromRows({ "....", "####" })));
}

// ---- Editing the world ----

TEST_F(RoomDatabaseTest, CustomWorldSavesAreCheckedAndRefusalsChangeNothing)
{
    // The stored room already carries the first-room flag. That is what makes the flagged room
    // further down the second one and gives the count of 2 in its message.
    writeFile("custom/w/rooms.json",
        world(specs(12), acts({ { 0, "\"5\": [" + record("first", OPEN_ROOM, "\"worldFirstRoom\": true, ") + "]" } })));
    RoomDatabase database(false, "custom/w/rooms.json");
    const std::string before = readFile("custom/w/rooms.json");

    auto noEntrance = roomFromRows({ "...X", "....", "####" }, 0, 5);
    noEntrance->uid = "kotimal";
    EXPECT_FALSE(database.saveRoom(*noEntrance));
    EXPECT_EQ(database.getLastError(), "Room kotimal needs an entrance!");

    auto noExit = roomFromRows({ "E...", "....", "####" }, 0, 5);
    noExit->uid = "kotimal";
    EXPECT_FALSE(database.saveRoom(*noExit));
    EXPECT_EQ(database.getLastError(), "Room kotimal needs an exit!");

    auto second = roomFromRows(OPEN_ROOM, 0, 5);
    second->uid = "kotimal";
    second->worldFirstRoom = true;
    EXPECT_FALSE(database.saveRoom(*second));
    EXPECT_EQ(database.getLastError(), "Too many rooms with worldFirstRoomFlag set! Counted 2");

    // Acts run from 0 to 11, so 12 is the first number past the end. The text of getLastError()
    // and the logged line differ slightly and are checked separately.
    auto badAct = roomFromRows(OPEN_ROOM, 12, 5);
    EXPECT_FALSE(database.saveRoom(*badAct));
    EXPECT_EQ(database.getLastError(), "Invalid act defined 12");
    EXPECT_TRUE(logContains("RoomDatabase::saveRoom(...) - Invalid act defined: 12"));

    auto badType = roomFromRows(OPEN_ROOM, 0, -1);
    EXPECT_FALSE(database.saveRoom(*badType));

    EXPECT_EQ(database.getRoomCount(), 1);
    // Five refusals have gone by. The count shows that no refused room stayed in memory, and the
    // unchanged text shows that none of them reached the file.
    EXPECT_EQ(readFile("custom/w/rooms.json"), before);

    auto good = roomFromRows(OPEN_ROOM, 0, 5);
    EXPECT_TRUE(database.saveRoom(*good));
    // saveRoom() writes the generated uid into the caller's room, so the caller can look the room
    // up afterwards. What the database stores is a copy, as the next check but one shows: the
    // pointers differ and the caller keeps its own object.
    EXPECT_EQ(good->uid.size(), 7u);
    EXPECT_EQ(database.getRoomCount(), 2);
    EXPECT_NE(database.getRoomByUid(good->uid), good.get());
    // No call to writeRoomsFile() stands before this load, so a successful saveRoom() has to write
    // the file itself.
    RoomDatabase reread(false, "custom/w/rooms.json");
    EXPECT_EQ(reread.getRoomUids(), database.getRoomUids());
}

// A custom world whose act 0 holds three open rooms of type 5, "aaa" (the first room), "bbb" and "ccc".
std::string threeRoomWorld()
{
    return world(specs(12),
        acts({ { 0,
            "\"5\": [" + record("aaa", OPEN_ROOM, "\"worldFirstRoom\": true, ") + ", " + record("bbb", OPEN_ROOM) + ", "
                + record("ccc", OPEN_ROOM) + "]" } }));
}

// A room the loader would refuse is never stored or written: the next load would refuse the whole world, and
// the save after that would write it back without its other rooms.
struct UnreadableRoomCase {
    // Becomes the last part of the test's name through the function at the end of the suite below.
    // GoogleTest needs these to be unique, with no spaces or punctuation.
    const char* name;
    // Applied to an open 4 x 3 room of type 5 that would be accepted as it is, so the refusal
    // comes from this one change.
    std::function<void(Room&)> spoil;
    // Just a part of the expected message; it is searched for inside getLastError(), so the
    // wording around it may change.
    const char* error;
};

// RoomDatabaseTest already derives from a GoogleTest fixture, so the parameter is added through
// the bare interface. TestWithParam would bring in a second Test base.
class UnreadableRoomTest : public RoomDatabaseTest, public ::testing::WithParamInterface<UnreadableRoomCase> { };

TEST_P(UnreadableRoomTest, IsRefusedAndTheWorldStillLoadsWithEveryRoom)
{
    writeFile("custom/w/rooms.json", threeRoomWorld());
    RoomDatabase database(false, "custom/w/rooms.json");
    ASSERT_EQ(database.getRoomCount(), 3);
    const std::string before = readFile("custom/w/rooms.json");

    // Both a new room and a changed copy of a stored one.
    for (const char* uid : { "", "bbb" }) {
        auto room = roomFromRows(OPEN_ROOM, 0, 5);
        room->uid = uid;
        // Runs after the uid is set, in both passes. An empty uid takes the path that adds a room,
        // and "bbb" the path that replaces one, where a check made too late would already have
        // overwritten the stored room.
        GetParam().spoil(*room);
        EXPECT_FALSE(database.saveRoom(*room)) << uid;
        EXPECT_NE(database.getLastError().find(GetParam().error), std::string::npos) << database.getLastError();
        EXPECT_EQ(database.getRoomCount(), 3);
        EXPECT_EQ(readFile("custom/w/rooms.json"), before);
    }
    // A fresh load must still find three rooms. Writing afterwards checks the copy in memory too,
    // since a spoiled room left there would surface at that point and not before.
    RoomDatabase reopened(false, "custom/w/rooms.json");
    EXPECT_EQ(reopened.getRoomCount(), 3);
    // The stored rooms are unchanged, so the world still writes.
    ASSERT_TRUE(database.writeRoomsFile());
    RoomDatabase rewritten(false, "custom/w/rooms.json");
    EXPECT_EQ(rewritten.getRoomUids(), database.getRoomUids());
}

// The expected texts follow from cells of 4 x 3: a type with the wide bit needs 8 x 3, twice the
// width. For the sky, 6 and -1 are refused here, while 5 is saved and read back in a later test,
// so the upper edge is covered from both sides.
INSTANTIATE_TEST_SUITE_P(RoomDatabaseTest, UnreadableRoomTest,
    ::testing::Values(
        // Resized on its own in the editor: one column wider than the act's cells.
        UnreadableRoomCase { "Wider", [](Room& room) { room.resizeRoomTo(5, 3); }, "is 5 x 3 tiles, but" },
        UnreadableRoomCase { "Lower", [](Room& room) { room.resizeRoomTo(4, 2); }, "must be 4 x 3" },
        // A type two cells wide holding a one-cell grid.
        UnreadableRoomCase { "WideTypeOneCell", [](Room& room) { room.roomType |= Room::BIT_WIDE; }, "must be 8 x 3" },
        UnreadableRoomCase {
            "ColumnShorterThanTheRoom", [](Room& room) { room.tiles[1].pop_back(); }, "resize the room" },
        UnreadableRoomCase { "SkyTooHigh", [](Room& room) { room.worldSkyType = 6; }, "has sky type 6" },
        UnreadableRoomCase { "SkyNegative", [](Room& room) { room.worldSkyType = -1; }, "has sky type -1" },
        UnreadableRoomCase { "EntityFarAway",
            [](Room& room) { room.entityLocations.emplace_back("Chest", 1.0e8f, 0.f); }, "lies outside every level" },
        // A property named like a member the loader reads as the entity's kind.
        UnreadableRoomCase { "PropertyNamedType",
            [](Room& room) {
                // An entity's kind is stored under "type" in its record, like "Trigger" in the
                // first test. A number property with the same name would compete for that key,
                // with 3 where the text "Chest" belongs.
                EntityLocation location("Chest", 0.f, 0.f);
                location.variables.emplace_back("type", std::int32_t(3));
                room.entityLocations.push_back(location);
            },
            "would not load again" }),
    [](const ::testing::TestParamInfo<UnreadableRoomCase>& info) { return std::string(info.param.name); });

TEST_F(RoomDatabaseTest, ARoomFromAnActOfAnotherSizeIsRefused)
{
    // Act 3 holds rooms of 6 x 3 tiles: a 4 x 3 room moved there keeps its old size.
    std::string sizes = "[";
    // Gives act 3 cells of 6 x 3 and all the others 4 x 3, so the same room fits in act 0 and not
    // in act 3.
    for (int i = 0; i < 12; ++i)
        sizes += std::string(i == 0 ? "" : ", ") + "{\"width\": " + (i == 3 ? "6" : "4") + ", \"height\": 3}";
    writeFile("rooms.json", world(sizes + "]", acts({ { 0, "\"5\": [" + record("aaa", OPEN_ROOM) + "]" } })));
    RoomDatabase database(true, "rooms.json");
    ASSERT_EQ(database.getRoomCount(), 1);
    // The copy keeps the uid "aaa", so saving it means moving the stored room and not adding
    // another.
    auto moved = std::make_unique<Room>(*database.getRoomByUid("aaa"));
    moved->act = 3;
    EXPECT_FALSE(database.saveRoom(*moved));
    EXPECT_EQ(database.getLastError(),
        "Room aaa is 4 x 3 tiles, but a room of type 5 in act 3 must be 6 x 3: resize the room or the act");
    // The refusal comes before the room is taken out of its old act. If the order were reversed, a
    // failed move would lose the room.
    EXPECT_EQ(database.countRoomsInAct(0), 1);
    // Resized to the act's cells it is taken, and leaves act 0.
    moved->resizeRoomTo(6, 3);
    ASSERT_TRUE(database.saveRoom(*moved));
    RoomDatabase reopened(true, "rooms.json");
    // The move is checked in a freshly loaded file: act 0 is empty and act 3 holds the one room,
    // so it was neither copied nor dropped.
    EXPECT_EQ(reopened.countRoomsInAct(0), 0);
    ASSERT_EQ(reopened.countRoomsInAct(3), 1);
    EXPECT_EQ(reopened.getRoomByUid("aaa")->width, 6);
}

// Every way the editor changes and writes a world gives a file that loads back to the same rooms; an act size
// the loader refuses is not written.
TEST_F(RoomDatabaseTest, EverySavePathWritesAWorldThatLoadsBack)
{
    writeFile("custom/w/rooms.json", threeRoomWorld());
    RoomDatabase database(false, "custom/w/rooms.json");
    const auto expectReloads = [&database](const char* step) {
        // Reloads the file and compares it with the database in memory. It must run right after
        // each step, once the file is written, because it sees nothing but the difference between
        // these two.
        RoomDatabase reopened(false, "custom/w/rooms.json");
        EXPECT_EQ(reopened.getRoomUids(), database.getRoomUids()) << step;
        const auto& sizes = database.getActDimensions();
        // The sizes in memory can grow beyond twelve entries while the file holds twelve, so just
        // the first twelve are compared. The list must have at least that many for this to work.
        const std::vector<std::pair<int, int>> written(sizes.begin(), sizes.begin() + 12);
        EXPECT_EQ(reopened.getActDimensions(), written) << step;
        for (const auto& [uid, name] : database.getRoomUids()) {
            const Room* stored = database.getRoomByUid(uid);
            const Room* loaded = reopened.getRoomByUid(uid);
            // A failed ASSERT leaves the lambda and not the test, so the steps after it still run.
            // The step name in the message tells which of them went wrong.
            ASSERT_NE(loaded, nullptr) << step << " " << uid;
            EXPECT_EQ(loaded->act, stored->act) << step << " " << uid;
            EXPECT_EQ(loaded->roomType, stored->roomType) << step << " " << uid;
            EXPECT_EQ(rowsOf(*loaded), rowsOf(*stored)) << step << " " << uid;
            EXPECT_EQ(loaded->worldSkyType, stored->worldSkyType) << step << " " << uid;
        }
    };

    auto added = roomFromRows(OPEN_ROOM, 0, 7);
    added->worldSkyType = 5;
    ASSERT_TRUE(database.saveRoom(*added));
    expectReloads("a new room");

    auto changed = roomFromRows({ "E..X", "#..#", "####" }, 0, 5);
    changed->uid = "bbb";
    ASSERT_TRUE(database.saveRoom(*changed));
    expectReloads("a changed room");

    auto wide = database.createNewRoomOfType(0, 5 | Room::BIT_WIDE, 2, 1);
    // A new room has no markers, and a custom world refuses one without an entrance and an exit.
    // Two cells of four tiles make it eight wide, so column 7 is its last.
    wide->tiles[0][0].midground = 0;
    wide->tiles[7][0].midground = 1;
    ASSERT_TRUE(database.saveRoom(*wide));
    expectReloads("a wide room");

    ASSERT_TRUE(database.deleteRoom("ccc"));
    // Saving a room writes the file by itself; after deleting a room or resizing an act the test
    // asks for the write, so that the reload sees the change.
    ASSERT_TRUE(database.writeRoomsFile());
    expectReloads("a deleted room");

    ASSERT_TRUE(database.resizeAct(0, 6, 5));
    ASSERT_TRUE(database.writeRoomsFile());
    expectReloads("a resized act");

    // A room made for an act beyond the twelve gives the act sizes a thirteenth entry that is not written.
    ASSERT_NE(database.createNewRoomOfType(12, 5, 1, 1), nullptr);
    ASSERT_TRUE(database.writeRoomsFile());
    expectReloads("an act beyond the twelve");

    const std::string before = readFile("custom/w/rooms.json");
    // One size lies below the range and one just above the largest side allowed. Each pass sets
    // act 1 anew, so the second isn't refused because of what the first left behind.
    for (const auto& size : { std::pair { 0, 3 }, std::pair { 4, RoomDatabase::MAX_CELL_SIDE + 1 } }) {
        auto sizes = database.getActDimensions();
        sizes[1] = size;
        // setActDimensions() takes the sizes without complaint, and the check comes when the world
        // is written. Until then the bad size is held in memory.
        database.setActDimensions(sizes);
        EXPECT_FALSE(database.writeRoomsFile());
        EXPECT_NE(database.getLastError().find("Act 1 is "), std::string::npos) << database.getLastError();
        auto room = roomFromRows(OPEN_ROOM, 2, 5);
        // The room belongs to act 2, whose size is fine, and is still refused because act 1 is
        // not. The sizes of the whole world are checked on a save, since the file is written as a
        // whole.
        EXPECT_FALSE(database.saveRoom(*room));
        EXPECT_EQ(readFile("custom/w/rooms.json"), before);
    }
}

TEST_F(RoomDatabaseTest, SavingAnExistingUidReplacesItInPlaceOrMovesItToItsNewType)
{
    writeFile("rooms.json",
        world(specs(12),
            acts({ { 0,
                "\"5\": [" + record("aaa", OPEN_ROOM) + ", " + record("bbb", OPEN_ROOM) + ", "
                    + record("ccc", OPEN_ROOM) + "]" } })));
    RoomDatabase database(true, "rooms.json");

    // This drawing has neither entrance nor exit and is accepted, because the database was opened
    // as the built-in world. The same room would be refused in a custom one.
    auto changed = roomFromRows({ "....", "....", "#..#" }, 0, 5);
    changed->uid = "bbb";
    ASSERT_TRUE(database.saveRoom(*changed));
    EXPECT_TRUE(logContains("RoomDatabase::saveRoom(...) - Overwriting old room 5[bbb]"));
    const auto& list = database.getAct(0).at(5);
    ASSERT_EQ(list.size(), 3u);
    // The changed room is still in the middle, between "aaa" and "ccc". Removing it and adding it
    // at the end would give the same count but another order.
    EXPECT_EQ(list[1]->uid, "bbb");
    EXPECT_EQ(rowsOf(*list[1]).back(), "#..#");

    auto moved = roomFromRows(OPEN_ROOM, 0, 7);
    moved->uid = "aaa";
    ASSERT_TRUE(database.saveRoom(*moved));
    EXPECT_TRUE(logContains("RoomDatabase::saveRoom(...) - Room type '7' undefined, adding to database..."));
    EXPECT_EQ(database.getAct(0).at(5).size(), 2u);
    ASSERT_EQ(database.getAct(0).at(7).size(), 1u);
    // The list and the lookup by uid must point to the same object. After a move, a stale pointer
    // in either would leave two versions of the room.
    EXPECT_EQ(database.getAct(0).at(7)[0], database.getRoomByUid("aaa"));
    EXPECT_EQ(database.getRoomCount(), 3);
    EXPECT_EQ(database.countAllRooms(), 3);
}

TEST_F(RoomDatabaseTest, AFailedWriteKeepsTheOldFileAndIsReported)
{
    writeFile("rooms.json", world(specs(12), acts({ { 0, "\"5\": [" + record("aaa", OPEN_ROOM) + "]" } })));
    const std::string before = readFile("rooms.json");
    RoomDatabase database(true, "rooms.json");
    // A folder with the name of the temporary file makes it impossible to open that file for
    // writing. The step that would replace rooms.json is never reached, so the old text must still
    // be there.
    std::filesystem::create_directory(folder / "rooms.json.new"); // the new file cannot be made
    auto room = roomFromRows(OPEN_ROOM, 0, 5);
    EXPECT_FALSE(database.saveRoom(*room));
    EXPECT_EQ(database.getLastError(), "Could not write rooms.json");
    EXPECT_EQ(readFile("rooms.json"), before);
}

TEST_F(RoomDatabaseTest, DeletingAndResizingRooms)
{
    writeFile("rooms.json",
        world(
            specs(12), acts({ { 0, "\"5\": [" + record("aaa", OPEN_ROOM) + ", " + record("bbb", OPEN_ROOM) + "]" } })));
    RoomDatabase database(false, "rooms.json");
    // An unknown uid gives false and nothing else happens, so callers can tell it from a real
    // deletion.
    EXPECT_FALSE(database.deleteRoom("zzz"));
    EXPECT_TRUE(database.deleteRoom("aaa"));
    EXPECT_EQ(database.getRoomByUid("aaa"), nullptr);
    ASSERT_EQ(database.getAct(0).at(5).size(), 1u);
    EXPECT_EQ(database.getAct(0).at(5)[0]->uid, "bbb");

    // Act 12 is one past the last, a side of 0 is below the range and MAX_CELL_SIDE + 1 is above
    // it. All three are refused before anything is resized, and the valid call that follows
    // changes the rooms and the stored size together.
    EXPECT_FALSE(database.resizeAct(12, 5, 5));
    EXPECT_TRUE(logContains("RoomDatabase::resizeAct Invalid act specified: 12"));
    EXPECT_FALSE(database.resizeAct(0, 0, 5));
    EXPECT_TRUE(logContains("RoomDatabase::resizeAct Invalid width or height: 0, 5"));
    EXPECT_FALSE(database.resizeAct(0, RoomDatabase::MAX_CELL_SIDE + 1, 5));
    ASSERT_TRUE(database.resizeAct(0, 6, 3));
    EXPECT_EQ(database.getRoomByUid("bbb")->width, 6);
    EXPECT_EQ(database.getActDimensions()[0], std::make_pair(6, 3));
}

TEST_F(RoomDatabaseTest, NewRoomsForActsWithoutDimensionsGetTenByEight)
{
    // No file exists, so the database starts with its twelve default sizes. Asking for act 13
    // extends the list to fourteen entries: 12 and 13 are both filled with 10 x 8, not with the 12
    // x 8 of the first twelve.
    RoomDatabase database(false, "rooms.json");
    auto room = database.createNewRoomOfType(13, 5, 1, 1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(database.getActDimensions().size(), 14u);
    EXPECT_EQ(database.getActDimensions()[12], std::make_pair(10, 8));
    EXPECT_EQ(room->width, 10);
    EXPECT_EQ(room->height, 8);
    EXPECT_TRUE(logContains("adding default actDimensions!"));
    // A negative act has no place that the list could grow to, so the result is null and the
    // caller has to check for it.
    EXPECT_EQ(database.createNewRoomOfType(-1, 5, 1, 1), nullptr);
}

TEST_F(RoomDatabaseTest, BrowsingTypesAndTypeBits)
{
    writeFile("rooms.json",
        world(specs(12),
            acts({ { 1,
                "\"0\": [" + record("a", OPEN_ROOM) + "], \"5\": [" + record("b", OPEN_ROOM) + "], \"261\": ["
                    + record("c", OPEN_ROOM) + "]" } })));
    RoomDatabase database(false, "rooms.json");
    // The act has the types 0, 5 and 261, and stepping wraps at both ends: forward from 261 leads
    // to 0, back from 0 leads to 261. A direction of 0, a type the act doesn't have and an act
    // without rooms all give -1.
    EXPECT_EQ(database.getNextRoomType(1, 261, 1), 0);
    EXPECT_EQ(database.getNextRoomType(1, 0, -1), 261);
    EXPECT_EQ(database.getNextRoomType(1, 0, 1), 5);
    EXPECT_EQ(database.getNextRoomType(1, 5, 0), -1);
    EXPECT_EQ(database.getNextRoomType(1, 6, 1), -1);
    EXPECT_EQ(database.getNextRoomType(0, 0, 1), -1);
    EXPECT_TRUE(logContains("Unable to get next type. Act 1, type 5, dir: 0"));
    // 261 is 256 + 5. The room is found by its 256 bit and reported with that bit taken off, so
    // the set holds 5. The plain type 5 lacks the bit and isn't what puts it there.
    EXPECT_EQ(database.getRoomsWithTypeBits(1, 256), (std::set<int> { 5 }));
    EXPECT_TRUE(database.getRoomsWithTypeBits(12, 256).empty());
    EXPECT_EQ(database.countRoomsInAct(1), 3);
    EXPECT_EQ(database.countRoomsInAct(-1), 0);
    // No room in this world carries the first-room flag, so a room has to be chosen without it;
    // here it is the one of type 0.
    EXPECT_EQ(database.getFirstRoom()->uid, "a");
}

TEST_F(RoomDatabaseTest, WorldDetailsAreReadOnceAndRemembered)
{
    // There are no act sizes in this text, so loading it as a world would be refused. Reading the
    // details needs just the header members.
    writeFile("custom/d/rooms.json", "{\"world_name\": \"Dunes\", \"world_author\": \"Bo\", \"acts\": []}");
    const std::string path = (folder / "custom/d/rooms.json").string();
    const WorldDetails first = RoomDatabase::getDatabaseDetails(path);
    EXPECT_EQ(first.name, "Dunes");
    EXPECT_EQ(first.author, "Bo");
    writeFile("custom/d/rooms.json", "{\"world_name\": \"Changed\"}");
    // The file now says "Changed", yet the same path still gives "Dunes": after one successful
    // read the answer comes from memory, and later edits to the file aren't seen.
    EXPECT_EQ(RoomDatabase::getDatabaseDetails(path).name, "Dunes");

    const std::string missing = (folder / "custom/none/rooms.json").string();
    EXPECT_EQ(RoomDatabase::getDatabaseDetails(missing).name, "");
    EXPECT_TRUE(logContains("RoomDatabase::getDatabaseDetails - Failed to open"));
    writeFile("custom/none/rooms.json", "{\"world_name\": \"Late\"}");
    // A failed read isn't remembered. The path gave empty details while the file was missing and
    // is read again once it exists; remembering the failure would hide a world that was added
    // later.
    EXPECT_EQ(RoomDatabase::getDatabaseDetails(missing).name, "Late");
}

} // namespace
