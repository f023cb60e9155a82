/*
 * Checks that the palette database reads palettes.json, or the same record inside data.trz, into
 * named groups, refuses malformed data, and writes back what it loaded. It also checks that a
 * palette recolours an image by position. The database is static, so the fixture clears it around
 * a test, and the tests reach it through files written in a temporary folder and through the log
 * lines a call leaves. The archive fixture adds a packed data.trz and published settings, which
 * together decide whether the record or the loose file is read. The swap tests need neither and
 * work on small images built in memory.
 */
#include "resources/PaletteDatabase.h"

#include "input/Config.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using Group = PaletteDatabase::PaletteGroup;
using Palette = PaletteDatabase::Palette;

// Two groups sharing a name, a group with two alternatives of one name, colour components beyond a byte,
// a group without palettes and keys the game does not know.
const char* const GOOD_FILE = R"({
    "_comment": "test",
    "version": 3,
    "palette-groups": [
        {
            "name": "bat",
            "texture-names": ["monster/bat/bat.png", "monster/bat/bat_dead.png"],
            "palettes": [
                { "name": "default", "colors": [[0, 0, 0, 255], [255, 255, 255, 255]] },
                { "name": "red", "colors": [[10, 10, 10, 255], [200, 0, 0, 255]], "extra": true },
                { "name": "red", "colors": [[1, 1, 1, 1], [2, 2, 2, 2]] },
                { "name": "wrapped", "colors": [[266, -1, 511, 0]] }
            ]
        },
        {
            "name": "bat",
            "texture-names": ["second.png"],
            "palettes": []
        },
        { "name": "bare", "texture-names": [], "palettes": [] }
    ]
})";

// Sorting a copy of the names keeps the comparisons independent of the order in which the database
// hands them out.
std::vector<std::string> sortedNames()
{
    auto names = PaletteDatabase::getPaletteGroupNames();
    std::sort(names.begin(), names.end());
    return names;
}

// Builds a group that a save and load can reproduce: each palette's map key equals its own name,
// since the file stores palettes as a list of named entries. The default palette is held apart
// from the map, so the group has three palettes while palettes.size() is 2.
Group sampleGroup(const std::string& name)
{
    Group group;
    group.name = name;
    group.textureNames = { "a.png", "b/c.png" };
    group.defaultPalette = { "base", { sf::Color(1, 2, 3, 4), sf::Color(5, 6, 7, 8) } };
    group.palettes["blue"] = { "blue", { sf::Color(0, 0, 255, 255) } };
    group.palettes["green"] = { "green", { sf::Color(0, 255, 0, 255), sf::Color(0, 128, 0, 255) } };
    return group;
}

// The database, the published settings and the archive are global and outlive a test, so whatever
// a test may have set is undone in TearDown, and the database is cleared once more in SetUp.
class PaletteDatabaseTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        PaletteDatabase::clear();
    }
    // True when one ERROR line of loadScripts from line number `from` on holds the text.
    bool loadErrorLogged(const std::string& text, std::size_t from = 0) const
    {
        // Several cases of the bad file table expect the same text, for example the parse failure.
        // A caller therefore passes the number of lines logged before its load, or the line of an
        // earlier case would satisfy a later one.
        const auto lines = logLines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (const std::string& line = lines[i]; line.find("ERROR") != std::string::npos
                && line.find("PaletteDatabase::loadScripts: ") != std::string::npos
                && line.find(text) != std::string::npos)
                return true;
        return false;
    }
    void TearDown() override
    {
        PaletteDatabase::clear();
        // The archive fixture publishes a pointer to its own Config member. Publishing null here
        // withdraws it while the fixture still exists, because gtest runs TearDown before it
        // destroys the test object.
        Config::publish(nullptr);
        ResourceManager::destroyArchive();
        TempFolderTest::TearDown();
    }
};

TEST_F(PaletteDatabaseTest, LoadsGroupsPalettesAndColoursFirstOfANameWinning)
{
    writeFile("palettes.json", GOOD_FILE);
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    // The file holds three groups but two names: the second "bat", with second.png, is dropped and
    // the first is kept whole, as the texture names below show.
    EXPECT_EQ(sortedNames(), (std::vector<std::string> { "bare", "bat" }));

    const Group bat = PaletteDatabase::getPaletteGroup("bat");
    EXPECT_EQ(bat.name, "bat");
    EXPECT_EQ(bat.textureNames, (std::vector<std::string> { "monster/bat/bat.png", "monster/bat/bat_dead.png" }));
    EXPECT_EQ(bat.defaultPalette.name, "default");
    EXPECT_EQ(
        bat.defaultPalette.colors, (std::vector<sf::Color> { sf::Color(0, 0, 0, 255), sf::Color(255, 255, 255, 255) }));
    // Four palettes in the file leave two in the map: "default" comes first and becomes the
    // default palette, the second "red" is dropped because the name is taken, and "red" and
    // "wrapped" remain.
    ASSERT_EQ(bat.palettes.size(), 2u);
    EXPECT_EQ(bat.palettes.at("red").colors,
        (std::vector<sf::Color> { sf::Color(10, 10, 10, 255), sf::Color(200, 0, 0, 255) }));
    // Only the low 8 bits of a component count.
    EXPECT_EQ(bat.palettes.at("wrapped").colors, (std::vector<sf::Color> { sf::Color(10, 255, 255, 0) }));

    // A group with an empty palette list is still valid. With no first palette to take, its
    // default palette has neither name nor colours.
    const Group bare = PaletteDatabase::getPaletteGroup("bare");
    EXPECT_TRUE(bare.defaultPalette.name.empty());
    EXPECT_TRUE(bare.defaultPalette.colors.empty());
    EXPECT_TRUE(bare.palettes.empty());
}

TEST_F(PaletteDatabaseTest, LoadingAgainReplacesTheDatabase)
{
    // The group put in memory beforehand must be gone after the load, so a successful load
    // replaces the groups and does not merge into them.
    PaletteDatabase::setPaletteGroup(sampleGroup("old"));
    writeFile("palettes.json", GOOD_FILE);
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    EXPECT_EQ(sortedNames(), (std::vector<std::string> { "bare", "bat" }));
}

// Every damaged or malformed file is refused with an ERROR line and leaves what was loaded before.
TEST_F(PaletteDatabaseTest, BadFilesAreRefusedAndLeaveTheDatabaseAsItWas)
{
    // One damaged file: a label for the failure trace, the bytes written to palettes.json, and a
    // fragment the ERROR line must contain.
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    // A hundred thousand arrays nested in each other, with every bracket closed. The syntax is
    // valid, so the expected message is the one for wrong structure and not the one for a failed
    // parse. Code that recursed once per level could run out of stack on it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Positions in the expected messages count from zero. In the last case
    // palette-groups[1].palettes[0] with "colors"[0] means the second group's first palette and
    // its first colour, which is null there instead of an array.
    const Case cases[] = {
        { "not JSON", "palette groups", "Failed to parse palettes.json!" },
        { "empty", "", "Failed to parse palettes.json!" },
        { "cut short", std::string(GOOD_FILE).substr(0, 200), "Failed to parse palettes.json!" },
        { "deep nesting", deep, "Invalid palette data" },
        { "deep nesting in colours",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"name":"p","colors":[)" + deep + "]}]}]}",
            "is not an array of four integers" },
        { "top level array", "[]", "the top level is not an object" },
        { "no groups", R"({"_comment":"x"})", "\"palette-groups\" is missing or not an array" },
        { "groups not an array", R"({"palette-groups":{}})", "\"palette-groups\" is missing or not an array" },
        { "group not an object", R"({"palette-groups":[3]})", "palette-groups[0]: not an object" },
        { "group name a number", R"({"palette-groups":[{"name":1,"texture-names":[],"palettes":[]}]})",
            "\"name\" is missing or not a string" },
        { "texture names missing", R"({"palette-groups":[{"name":"g","palettes":[]}]})",
            "\"texture-names\" is missing or not an array" },
        { "texture name a number", R"({"palette-groups":[{"name":"g","texture-names":["a",2],"palettes":[]}]})",
            "\"texture-names\"[1] is not a string" },
        { "palettes missing", R"({"palette-groups":[{"name":"g","texture-names":[]}]})",
            "\"palettes\" is missing or not an array" },
        { "palette not an object", R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[[]]}]})",
            "palettes[0]: not an object" },
        { "palette without name", R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"colors":[]}]}]})",
            "\"name\" is missing or not a string" },
        { "colours not an array",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"name":"p","colors":7}]}]})",
            "\"colors\" is missing or not an array" },
        { "three components",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"name":"p","colors":[[1,2,3]]}]}]})",
            "\"colors\"[0] is not an array of four integers" },
        { "five components",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"name":"p","colors":[[1,2,3,4,5]]}]}]})",
            "\"colors\"[0] is not an array of four integers" },
        { "component a string",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"name":"p","colors":[[1,"2",3,4]]}]}]})",
            "\"colors\"[0] is not an array of four integers" },
        { "component a fraction",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[{"name":"p","colors":[[1,2,3.5,4]]}]}]})",
            "\"colors\"[0] is not an array of four integers" },
        // A bad second group must not leave the first one loaded.
        { "bad later group",
            R"({"palette-groups":[{"name":"g","texture-names":[],"palettes":[]},{"name":"h","texture-names":[],"palettes":[{"name":"p","colors":[null]}]}]})",
            "palette-groups[1].palettes[0]: \"colors\"[0]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from exactly one group, so what is found after the load cannot be
        // left over from the case before.
        PaletteDatabase::clear();
        PaletteDatabase::setPaletteGroup(sampleGroup("kept"));
        writeFile("palettes.json", c.bytes);
        // Taken after the set-up and just before the load, so that only lines logged from here on
        // count for this case.
        const std::size_t before = logLines().size();
        EXPECT_FALSE(PaletteDatabase::loadScripts());
        EXPECT_TRUE(loadErrorLogged(c.logged, before)) << c.logged;
        EXPECT_EQ(PaletteDatabase::getPaletteGroupNames(), std::vector<std::string> { "kept" });
        // Two is the number of palettes sampleGroup puts in the map, so the kept group still has
        // its content and not just its name.
        EXPECT_EQ(PaletteDatabase::getPaletteGroup("kept").palettes.size(), 2u);
    }
}

TEST_F(PaletteDatabaseTest, MissingFileLeavesTheDatabaseAsItWas)
{
    PaletteDatabase::setPaletteGroup(sampleGroup("kept"));
    // No palettes.json was written in this test, so the load fails at opening the file, before any
    // parsing.
    EXPECT_FALSE(PaletteDatabase::loadScripts());
    EXPECT_TRUE(logContains("PaletteDatabase::loadScripts: Failed to open palettes.json! Does it exist?"));
    EXPECT_EQ(PaletteDatabase::getPaletteGroupNames(), std::vector<std::string> { "kept" });
}

TEST_F(PaletteDatabaseTest, SavedFileLoadsBackToTheSameGroups)
{
    PaletteDatabase::setPaletteGroup(sampleGroup("one"));
    Group two = sampleGroup("two");
    // The names run against the alphabet, so a save or load that sorted them would be noticed.
    two.textureNames = { "z.png", "y.png", "x.png" };
    // Sorted by name, "first" falls between "blue" and "green". If the save wrote the palettes
    // alphabetically, "blue" would come first and be loaded as the default. The sample's own name
    // "base" would not show that, as it sorts before both.
    two.defaultPalette.name = "first";
    PaletteDatabase::setPaletteGroup(two);
    ASSERT_TRUE(PaletteDatabase::saveScripts());
    EXPECT_TRUE(logContains("PaletteDatabase::saveScripts: saving palettes to JSON..."));
    EXPECT_TRUE(logContains("PaletteDatabase::saveScripts: DONE!"));
    // A save that succeeded may leave only palettes.json itself, with no palettes.json.new beside
    // it.
    EXPECT_FALSE(std::filesystem::exists("palettes.json.new"));

    const std::string text = readFile("palettes.json");
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text. The check also fixes the indent at four spaces per level and
    // "_comment" as the first key.
    EXPECT_EQ(text.rfind("{\n    \"_comment\": \"", 0), 0u) << text.substr(0, 40);
    EXPECT_LT(text.find("\"_comment\""), text.find("\"palette-groups\""));
    EXPECT_NE(text.find("\n        {\n            \"name\": \""), std::string::npos);

    // Without this the groups set above would still be in memory, and the comparison would say
    // nothing about what the file holds.
    PaletteDatabase::clear();
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    EXPECT_EQ(sortedNames(), (std::vector<std::string> { "one", "two" }));
    for (const Group& expected : { sampleGroup("one"), two }) {
        const Group loaded = PaletteDatabase::getPaletteGroup(expected.name);
        EXPECT_EQ(loaded.textureNames, expected.textureNames);
        // The first palette written is the default one.
        EXPECT_EQ(loaded.defaultPalette.name, expected.defaultPalette.name);
        EXPECT_EQ(loaded.defaultPalette.colors, expected.defaultPalette.colors);
        // Equal sizes together with every expected name being present mean that the two maps have
        // the same keys, with no extra palette on either side.
        ASSERT_EQ(loaded.palettes.size(), expected.palettes.size());
        for (const auto& [name, palette] : expected.palettes) {
            ASSERT_EQ(loaded.palettes.count(name), 1u) << name;
            EXPECT_EQ(loaded.palettes.at(name).colors, palette.colors) << name;
        }
    }
}

// The game's own file loaded and saved unchanged comes back byte for byte (groups and palettes where the file had
// them); one colour changed changes that colour's line and nothing else.
TEST_F(PaletteDatabaseTest, ASaveWritesBackWhatWasLoadedWhereTheFileHadIt)
{
    // Binary mode keeps the bytes as they are on disk, without line end translation, which the
    // comparison with the saved file depends on.
    std::ifstream in(std::filesystem::path(TARNVEL_RUN_DIR) / "palettes.json", std::ios::binary);
    const std::string loaded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed to open yields an empty string, so a missing run folder file stops the
    // test here.
    ASSERT_FALSE(loaded.empty());
    writeFile("palettes.json", loaded);
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    ASSERT_TRUE(PaletteDatabase::saveScripts());
    ASSERT_EQ(readFile("palettes.json"), loaded);

    // This is a separate Group object: the change below reaches the database only through
    // setPaletteGroup, which has to come before the save.
    Group skeleton = PaletteDatabase::getPaletteGroup("player_skeleton");
    ASSERT_EQ(skeleton.palettes.count("4"), 1u);
    ASSERT_FALSE(skeleton.palettes.at("4").colors.empty());
    sf::Color& changed = skeleton.palettes.at("4").colors.front();
    // Takes 7, or 8 if the component is 7 already, so the value differs from the file whatever it
    // was.
    changed.r = static_cast<sf::Uint8>(changed.r == 7 ? 8 : 7);
    PaletteDatabase::setPaletteGroup(skeleton);
    ASSERT_TRUE(PaletteDatabase::saveScripts());
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            out.push_back(line);
        return out;
    };
    const std::vector<std::string> before = lines(loaded);
    const std::vector<std::string> after = lines(readFile("palettes.json"));
    // The loop below uses one index for both lists, so a different number of lines has to end the
    // test before it.
    ASSERT_EQ(after.size(), before.size());
    // Collects the changed lines without their indent. Each colour component stands on a line of
    // its own, and red is the first of four, so a change to 7 must give exactly one entry, "7,".
    std::vector<std::string> differing;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            differing.push_back(after[i].substr(after[i].find_first_not_of(' ')));
    EXPECT_EQ(differing, (std::vector<std::string> { std::to_string(changed.r) + "," }));
}

// A file asking for far more than the game has is cut to the limits at its load, with one line saying what was
// left out: a sheet named again (in its own group or another), palettes beyond the limit, colours beyond it.
TEST_F(PaletteDatabaseTest, AFileAskingForMoreThanTheGameHasIsCutToTheLimits)
{
    std::string colours;
    for (int i = 0; i < 1000; ++i)
        colours += std::string(i ? "," : "") + "[1,2,3,255]";
    std::string palettes;
    for (int i = 0; i < 100; ++i)
        palettes
            += std::string(i ? "," : "") + R"({"name":"p)" + std::to_string(i) + R"(","colors":[)" + colours + "]}";
    std::string sheets;
    for (int i = 0; i < 5000; ++i)
        sheets += std::string(i ? "," : "") + "\"bat.png\"";
    writeFile("palettes.json",
        R"({"palette-groups":[{"name":"a","texture-names":[)" + sheets + R"(],"palettes":[)" + palettes
            + R"(]},{"name":"b","texture-names":["bat.png","other.png"],"palettes":[]}]})");
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    const Group a = PaletteDatabase::getPaletteGroup("a");
    // Of the 5000 identical names the first stays and 4999 are left out. Group "b" names the same
    // sheet once more, which makes the 5000 in the log line below.
    EXPECT_EQ(a.textureNames, (std::vector<std::string> { "bat.png" }));
    // The default palette counts towards the limit but is not in the map, hence the one added.
    EXPECT_EQ(a.palettes.size() + 1, PaletteDatabase::MAX_PALETTES_PER_GROUP);
    EXPECT_EQ(a.defaultPalette.colors.size(), PaletteDatabase::MAX_COLORS_PER_PALETTE);
    for (const auto& [name, palette] : a.palettes)
        EXPECT_EQ(palette.colors.size(), PaletteDatabase::MAX_COLORS_PER_PALETTE) << name;
    EXPECT_EQ(PaletteDatabase::getPaletteGroup("b").textureNames, (std::vector<std::string> { "other.png" }));
    const std::size_t palettesLeft = 100 - PaletteDatabase::MAX_PALETTES_PER_GROUP;
    // Only the palettes that are kept contribute here. The colours of palettes beyond the limit go
    // with their palette and are not counted again.
    const std::size_t coloursLeft
        = PaletteDatabase::MAX_PALETTES_PER_GROUP * (1000 - PaletteDatabase::MAX_COLORS_PER_PALETTE);
    EXPECT_TRUE(logContains("left out 5000 sheet names given again (the first \"bat.png\"), "
        + std::to_string(palettesLeft) + " palettes beyond " + std::to_string(PaletteDatabase::MAX_PALETTES_PER_GROUP)
        + " a group and " + std::to_string(coloursLeft) + " colours beyond "
        + std::to_string(PaletteDatabase::MAX_COLORS_PER_PALETTE) + " a palette"));
}

TEST_F(PaletteDatabaseTest, SaveThatCannotReplaceTheFileFailsAndLeavesNoPartialFile)
{
    // A directory with something in it stands where the file should go, and a file cannot be
    // renamed over that, so the save fails at its last step.
    std::filesystem::create_directories("palettes.json/inside");
    PaletteDatabase::setPaletteGroup(sampleGroup("one"));
    EXPECT_FALSE(PaletteDatabase::saveScripts());
    EXPECT_TRUE(logContains("PaletteDatabase::saveScripts: Failed to replace palettes.json: "));
    EXPECT_FALSE(logContains("DONE!"));
    EXPECT_FALSE(std::filesystem::exists("palettes.json.new"));
}

TEST_F(PaletteDatabaseTest, UnknownGroupGivesAnEmptyGroupAndAnError)
{
    PaletteDatabase::setPaletteGroup(sampleGroup("one"));
    const Group group = PaletteDatabase::getPaletteGroup("nobody");
    EXPECT_TRUE(group.name.empty());
    EXPECT_TRUE(group.textureNames.empty());
    EXPECT_TRUE(group.defaultPalette.name.empty());
    EXPECT_TRUE(group.defaultPalette.colors.empty());
    EXPECT_TRUE(group.palettes.empty());
    EXPECT_TRUE(logContains("PaletteDatabase::getPaletteGroup: palette group doesn't exist! \"nobody\""));
}

TEST_F(PaletteDatabaseTest, SetPaletteGroupReplacesEveryPartOfTheStoredGroup)
{
    PaletteDatabase::setPaletteGroup(sampleGroup("one"));
    // The replacement has no palettes besides the default, while the stored group has "blue" and
    // "green". An empty map afterwards shows that nothing of the old group was merged in.
    Group replacement;
    replacement.name = "one";
    replacement.textureNames = { "new.png" };
    replacement.defaultPalette = { "plain", { sf::Color::Black } };
    PaletteDatabase::setPaletteGroup(replacement);
    const Group stored = PaletteDatabase::getPaletteGroup("one");
    EXPECT_EQ(stored.textureNames, replacement.textureNames);
    EXPECT_EQ(stored.defaultPalette.name, "plain");
    EXPECT_TRUE(stored.palettes.empty());
    EXPECT_EQ(PaletteDatabase::getPaletteGroupNames().size(), 1u);
}

TEST_F(PaletteDatabaseTest, InitializeLoadsOnceAndWarnsWhenCalledAgain)
{
    writeFile("palettes.json", GOOD_FILE);
    EXPECT_TRUE(PaletteDatabase::initialize());
    EXPECT_TRUE(PaletteDatabase::isInitialized());
    EXPECT_EQ(PaletteDatabase::getPaletteGroupNames().size(), 2u);
    // The file is still there and valid, so false comes from the repeated call and not from a
    // failed load.
    EXPECT_FALSE(PaletteDatabase::initialize());
    EXPECT_TRUE(logContains("PaletteDatabase::initialize: called more than once!"));
}

// With settings and a loaded archive the palettes come from the archive's record, not the loose file.
class PaletteDatabaseArchiveTest : public PaletteDatabaseTest {
protected:
    // Packs the given palettes into data.trz and then makes the loose file differ, so that a test
    // can tell from the group names which source was read: "loose" comes only from the file. The
    // order matters, since the archive takes its record from the palettes.json present when it is
    // created. The helper returns void because the ASSERT macros require it.
    void buildArchive(const std::string& palettes)
    {
        writeFile("rooms.json", "{}");
        writeFile("attacks.json", "{}");
        writeFile("palettes.json", palettes);
        ASSERT_TRUE(ResourceManager::createNewTrz());
        ASSERT_TRUE(ResourceManager::getArchive()->isLoaded());
        // The loose file now says something else, and is older than the archive.
        writeFile("palettes.json", R"({"palette-groups":[{"name":"loose","texture-names":[],"palettes":[]}]})");
        std::filesystem::last_write_time(
            "palettes.json", std::filesystem::last_write_time("data.trz") - std::chrono::seconds(10));
        // The archive is consulted only while settings are published, as the test without settings
        // shows.
        Config::publish(&config);
    }
    // Published by address, so it has to live until the base fixture's TearDown withdraws it.
    Config config;
};

TEST_F(PaletteDatabaseArchiveTest, ReadsTheArchiveRecord)
{
    buildArchive(GOOD_FILE);
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    EXPECT_TRUE(logContains("PaletteDatabase::loadScripts: Got palette data!"));
    EXPECT_EQ(sortedNames(), (std::vector<std::string> { "bare", "bat" }));
}

// The palette editor's save writes the loose file after the archive was packed: the next load reads the save,
// which the archive's older record would otherwise hide.
TEST_F(PaletteDatabaseArchiveTest, ALooseFileSavedAfterTheArchiveIsReadInsteadOfItsRecord)
{
    buildArchive(GOOD_FILE);
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    Group bat = PaletteDatabase::getPaletteGroup("bat");
    ASSERT_EQ(bat.palettes.count("red"), 1u);
    // Position 1 of "red" was (200,0,0). The new value appears in neither the archive's record nor
    // the loose file written by buildArchive, so finding it after the load proves that the save
    // was read.
    bat.palettes["red"].colors[1] = sf::Color(1, 2, 3, 255);
    PaletteDatabase::setPaletteGroup(bat);
    ASSERT_TRUE(PaletteDatabase::saveScripts());
    // A file system with coarse times could give both the same time: the save is put a second later.
    std::filesystem::last_write_time(
        "palettes.json", std::filesystem::last_write_time("data.trz") + std::chrono::seconds(1));

    PaletteDatabase::clear();
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    EXPECT_TRUE(logContains("PaletteDatabase::loadScripts: palettes.json is newer than data.trz, reading palettes.json"));
    EXPECT_EQ(sortedNames(), (std::vector<std::string> { "bare", "bat" }));
    EXPECT_EQ(PaletteDatabase::getPaletteGroup("bat").palettes.at("red").colors[1], sf::Color(1, 2, 3, 255));
}

TEST_F(PaletteDatabaseArchiveTest, WithoutSettingsTheLooseFileIsRead)
{
    buildArchive(GOOD_FILE);
    // The archive stays loaded and newer than the loose file. Only the settings are withdrawn, and
    // that alone switches the load to the file.
    Config::publish(nullptr);
    ASSERT_TRUE(PaletteDatabase::loadScripts());
    EXPECT_EQ(sortedNames(), std::vector<std::string> { "loose" });
}

// A bad record is treated differently from a bad loose file: the groups loaded earlier are dropped
// instead of kept.
TEST_F(PaletteDatabaseArchiveTest, UnreadableRecordEmptiesTheDatabase)
{
    struct Case {
        const char* what;
        const char* record;
        const char* logged;
    };
    const Case cases[] = {
        { "parse error", "{ not json", "PaletteDatabase::loadScripts: Error parsing palettes.json in data.trz!" },
        { "wrong structure", R"({"palette-groups":[{"name":1}]})",
            "PaletteDatabase::loadScripts: Invalid palette data" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs for each case, so data.trz is packed anew with that case's record.
        buildArchive(c.record);
        // Set after the archive is built and just before the load, so an empty list afterwards
        // means that the failed load removed it.
        PaletteDatabase::setPaletteGroup(sampleGroup("earlier"));
        EXPECT_FALSE(PaletteDatabase::loadScripts());
        EXPECT_TRUE(logContains(c.logged));
        EXPECT_TRUE(PaletteDatabase::getPaletteGroupNames().empty());
    }
}

// The default palette black, white and a palette mapping them to (10,10,10) and (200,0,0).
class PaletteSwapTest : public TempFolderTest {
protected:
    // The two palettes are linked by position: a pixel equal to colour i here becomes colour i of
    // the other palette, so white at position 1 turns into (200,0,0).
    Palette defaults { "default", { sf::Color(0, 0, 0, 255), sf::Color(255, 255, 255, 255) } };
    Palette red { "red", { sf::Color(10, 10, 10, 255), sf::Color(200, 0, 0, 255) } };
};

TEST_F(PaletteSwapTest, RecoloursKeepingAlphaAndSkippingTransparentPixels)
{
    // With highlight -1 the swap is the plain one. With 1, pixels matching position 1 of the
    // default palette, white here, come out as (255,0,255) instead of the palette's colour, while
    // black at position 0 is still swapped normally.
    struct Case {
        int highlight;
        sf::Color white;
    };
    for (const Case& c : { Case { -1, sf::Color(200, 0, 0, 128) }, Case { 1, sf::Color(255, 0, 255, 128) } }) {
        SCOPED_TRACE(c.highlight);
        sf::Image image;
        image.create(2, 2, sf::Color(0, 0, 0, 255));
        // Its alpha is 128 while the default palette's white has 255. It must match all the same
        // and keep 128, so the lookup goes by red, green and blue alone.
        image.setPixel(1, 0, sf::Color(255, 255, 255, 128));
        image.setPixel(0, 1, sf::Color(1, 2, 3, 0)); // transparent: not looked up
        ASSERT_TRUE(red.generatePaletteSwap(image, defaults, c.highlight));
        EXPECT_EQ(image.getPixel(0, 0), sf::Color(10, 10, 10, 255));
        EXPECT_EQ(image.getPixel(1, 0), c.white);
        EXPECT_EQ(image.getPixel(0, 1), sf::Color(1, 2, 3, 0));
    }
}

TEST_F(PaletteSwapTest, UnknownColourStopsTheSwapNamingThePixel)
{
    sf::Image image;
    image.create(3, 2, sf::Color(255, 255, 255, 255));
    image.setPixel(1, 1, sf::Color(1, 2, 3, 255));
    image.setPixel(2, 0, sf::Color(4, 5, 6, 255)); // first row by row; the pixel named is the first column by column
    EXPECT_FALSE(red.generatePaletteSwap(image, defaults, -1));
    EXPECT_TRUE(
        logContains("PaletteDatabase::Palette::generatePaletteSwap: Could not find pixel in default palette! x=1 y=1"));
    // The image is left untouched.
    EXPECT_EQ(image.getPixel(0, 1), sf::Color(255, 255, 255, 255));
    // This pixel and the one below the origin come before (1,1) in the column order and have a
    // valid match. Had the swap written as it went, they would now be (200,0,0).
    EXPECT_EQ(image.getPixel(1, 0), sf::Color(255, 255, 255, 255));
    EXPECT_EQ(image.getPixel(2, 0), sf::Color(4, 5, 6, 255));
}

TEST_F(PaletteSwapTest, ShorterPaletteWarnsAndLeavesMissingPositions)
{
    // One colour against the default's two: black maps to (9,9,9), and white has no counterpart,
    // so its pixel keeps both colour and alpha. The call still returns true and only logs a
    // warning.
    const Palette shorter { "short", { sf::Color(9, 9, 9, 255) } };
    sf::Image image;
    image.create(2, 1, sf::Color(0, 0, 0, 255));
    image.setPixel(1, 0, sf::Color(255, 255, 255, 7));
    EXPECT_TRUE(shorter.generatePaletteSwap(image, defaults, -1));
    EXPECT_TRUE(logContains("WARNING! palette doesn't fully map to all default palette colors!"));
    EXPECT_EQ(image.getPixel(0, 0), sf::Color(9, 9, 9, 255));
    EXPECT_EQ(image.getPixel(1, 0), sf::Color(255, 255, 255, 7));
}

TEST_F(PaletteSwapTest, LongerPaletteIsRefusedWithTheImageUntouched)
{
    // Three colours against two. The single black pixel would have a valid mapping, yet the swap
    // is refused for the size alone, before any pixel is changed.
    Palette longer = red;
    longer.colors.push_back(sf::Color::Green);
    sf::Image image;
    image.create(1, 1, sf::Color(0, 0, 0, 255));
    EXPECT_FALSE(longer.generatePaletteSwap(image, defaults, -1));
    EXPECT_TRUE(logContains("Could not generate palette swap, palette size mismatch!"));
    EXPECT_EQ(image.getPixel(0, 0), sf::Color(0, 0, 0, 255));
}

} // namespace
