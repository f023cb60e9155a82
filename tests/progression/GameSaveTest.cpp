// A saved run and its file: the record round-trips whole; the layout is fixed byte for byte; a file of another
// version, a short file or one with bytes past the save, a count past what the game holds, containers nested too
// deep and values outside their tables are all refused and leave the record as it was; a save replaces its file
// safely; and the two queries the save-file menu shows.
#include "progression/save/GameSave.h"
#include "base/FileReplace.h"
#include "resources/gfx/Sprite.h"
#include "support/TempFolderTest.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace {

using ItemData = GameSave::ItemData;

// Item type the two nesting helpers use as their container. It has to stay inside the item table,
// where the refusal cases take 232 and -1 as unknown types.
constexpr std::int32_t SACK = 230;

class GameSaveTest : public TempFolderTest {
protected:
    void TearDown() override
    {
        // The hook is process-wide, and a failed ASSERT leaves a test before its own reset runs.
        // Clearing it here keeps one test's hook from firing during the saves of the next.
        setFileReplaceHook(nullptr);
        TempFolderTest::TearDown();
    }
};

// Fields not set here keep their defaults, among them a count of 1. Column and row -1 mean the
// item has no grid cell, which is what an item inside a container must have.
ItemData item(std::int32_t type, std::int32_t column, std::int32_t row)
{
    ItemData data;
    data.type = type;
    data.column = column;
    data.row = row;
    return data;
}

// A sack holding a sack holding a potion, each with its own values.
ItemData nestedSacks(std::int32_t column, std::int32_t row)
{
    // Built from the inside out: push_back copies the item, so the potion and its values must be
    // in the inner sack before that sack goes into the outer one.
    ItemData inner = item(SACK, -1, -1);
    inner.storedItems.push_back(item(12, -1, -1));
    inner.storedItems.back().count = 3;
    inner.storedItems.back().identified = true;
    // The outermost sack alone gets a real cell, since it is the one lying in the grid.
    ItemData outer = item(SACK, column, row);
    outer.name = "Sack";
    outer.storedItems.push_back(inner);
    return outer;
}

// A two-player run (slots 0 and 2; the second a skeleton) where every list, set and map holds something.
GameSave fullSave()
{
    // Slots 1 and 3 stay at their defaults, so the run has a gap between its players. The refusal
    // cases below change entries by index, so reordering a list here changes what they test.
    GameSave save;
    GameSave::PlayerData& knight = save.players[0];
    knight.playerClass = 0;
    knight.background = 5;
    // The second tree, type 17, is a stat tree, so its middle value picks a stat and is checked: 4
    // loads, 7 is refused.
    knight.affinities = { { 3, 0, 2 }, { 17, 4, 1 } };
    ItemData sword = item(40, 0, 0);
    sword.equipped = true;
    sword.seed = -123456;
    // The largest charge count that loads; 256 is refused.
    sword.charges = 255;
    sword.name = "Rusty Sword";
    sword.nameB = "of Thorns";
    // The last letter is written as \x65 because a plain e after \xa9 would be read as another
    // digit of that escape. The text has four characters but six bytes, so a length counted in
    // characters would not read back.
    sword.nameC = "\xc3\xa9p\xc3\xa9\x65";
    sword.attributes = { { "ATTRIBUTE_LIFE_STEAL", 0.125f, 1, 2 }, { "ATTRIBUTE_SWIM", -3.5f, 0, 0 } };
    sword.cursed = true;
    sword.godCursed = true;
    sword.itemFlagA = 7;
    sword.itemFlagB = 200;
    sword.itemFlagC = 1;
    sword.artifact = true;
    // The second item takes column 6, row 4, the last cell of the 7 by 5 grid, so a range check
    // that is one too strict fails here.
    knight.items = { sword, nestedSacks(6, 4), item(219, 3, 2) };
    knight.meleeWeaponIndex = 1;
    knight.rangeWeaponIndex = 0;
    knight.meleeQuickslots = { { 0, 0 } };
    // Quick slots name grid cells, not list positions; these two point at the nested sack and the
    // item of type 219.
    knight.rangeQuickslots = { { 6, 4 }, { 3, 2 } };
    knight.skills = { { 4, 1, 0, 3, 7 }, { 29, 0, 1, 0, -1 } };
    knight.cycleSkills = { 4, GameSave::NO_SKILL, 29 };
    knight.controlledSkills = { GameSave::NO_SKILL, 4, GameSave::NO_SKILL, 29 };
    // 41.3 has no exact binary form, so the round trip shows that the float's bits are stored and
    // not a rounded text.
    knight.hp = 41.3f;
    knight.characterLevel = 9;
    knight.affinityPoints = 2;
    knight.intList = { 1, -2, 3 };
    knight.fireResistance = 1;
    knight.coldResistance = 2;
    knight.electricResistance = 3;
    knight.poisonResistance = 4;
    // Type 32 is the last one that loads; 33 is refused.
    knight.statusEffects = { { 5, 1, 600, 100, 0.5f }, { 32, 0, 60, 0, 1.f } };
    knight.lightRadiusBonus = 2;
    knight.palette = 1;
    knight.mortalFloors = 3;
    knight.stateByteA = 1;
    knight.stateByteB = 2;
    knight.stateByteC = 3;
    knight.stateByteD = 4;
    knight.stateByteE = 5;
    knight.petList = { 8, 9 };

    GameSave::PlayerData& skeleton = save.players[2];
    skeleton.playerClass = 4;
    skeleton.skeleton = true;
    skeleton.hp = 0.1f;
    skeleton.items = { item(218, 1, 1), nestedSacks(2, 1) };
    // A type 220 item inside a sack. The menu test relies on it staying out of the orb list, and
    // the refusal cases give this same entry a row.
    skeleton.items.back().storedItems.push_back(item(220, -1, -1));

    // The two groups of four flags stand first and last in this struct, while the file puts them
    // side by side ahead of the counter.
    save.generatorState = { { true, false, true, false }, 7, { 55, 61 }, true, false, { false, true, false, true } };
    save.sessionSets = { { { 6, true }, { 31, false } }, { "Blade of Dawn", "Aardvark" }, { 100, 101 }, { 7 } };
    save.levelAct = 2;
    save.levelFloor = 11;
    save.takeBranch = true;
    save.gold = 1234;
    save.itemSeed = -99;
    save.runTally = 4;
    save.branchSeed = 77;
    save.shopkeeperChase = true;
    save.shopkeepersChasing = 2;
    save.shopkeepersSpawned = 1;
    // Must be true for the heist case: the heist's item type is checked against the table when the
    // quest is on and ignored otherwise.
    save.thiefQuest = true;
    save.heistItemType = 50;
    save.heistValue = 300;
    save.runList = { 1, 2 };
    // The empty list in the middle must still write its count of 0, or the reader would come back
    // with two lists instead of three.
    save.runListOfLists = { { 3 }, {}, { 4, 5 } };
    // Exactly one entry, because the count test overwrites the count found eight bytes before the
    // end of the file: four for the count, four for this entry.
    save.levelList = { 6 };
    // The highest kill counter that loads; 101 is refused.
    save.killCounter = 100;
    save.bonfiresLit = true;
    save.newGamePlus = true;
    save.generatorWasResetAtSave = true;
    save.goldSpentAtShops = 500;
    return save;
}

// Little-endian bytes built by hand, to hold the writer to the layout.
struct Bytes {
    // The bytes so far. The one-letter writers append to it and return the object, so a line of
    // calls reads in file order.
    std::string out;
    Bytes& i(std::int32_t value)
    {
        // Lowest byte first: 55 becomes 37 00 00 00 and -1 becomes ff ff ff ff. Shifting and
        // masking give the same bytes on a machine of either byte order.
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>(static_cast<std::uint32_t>(value) >> shift & 0xff);
        return *this;
    }
    // Writes the float's bit pattern through the integer writer: 1.5f is 0x3fc00000 and goes out
    // as 00 00 c0 3f.
    Bytes& f(float value) { return i(std::bit_cast<std::int32_t>(value)); }
    Bytes& b(std::uint8_t value)
    {
        out += static_cast<char>(value);
        return *this;
    }
    Bytes& s(const std::string& value)
    {
        // The length counts bytes and no terminator follows, so "Wand" takes eight bytes and an
        // empty string four.
        i(static_cast<std::int32_t>(value.size()));
        out += value;
        return *this;
    }
};

Bytes& emptySlot(Bytes& bytes)
{
    // An unused slot is still written in full, with class 7 and zero for its lists, 99 bytes
    // altogether. Skipping it would shift what follows.
    bytes.i(7).b(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0); // class .. controlled skills
    // Hit points are a float, but 0.0f is four zero bytes, so the integer writer serves here as
    // well.
    bytes.i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0); // level, hp, points, list, resistances, effects
    bytes.i(0).i(0).i(0).b(0).b(0).b(0).b(0).b(0).b(0).i(0); // light .. pet list
    return bytes;
}

// A small one-player save, every scalar distinct, and its bytes in file order.
GameSave smallSave()
{
    // Neighbouring numbers differ, so two fields swapped in the writer change the bytes. Giving
    // two of them the same value would hide such a swap.
    GameSave save;
    GameSave::PlayerData& player = save.players[0];
    player.playerClass = 2;
    player.background = 31;
    player.affinities = { { 6, 0, 3 } };
    ItemData wand = item(60, 1, 2);
    wand.count = 1;
    wand.seed = 42;
    wand.charges = 9;
    wand.name = "Wand";
    wand.attributes = { { "ATTRIBUTE_SWIM", 1.5f, 1, 2 } };
    wand.storedItems = { item(12, -1, -1) };
    wand.identified = true;
    wand.artifact = true;
    wand.itemFlagA = 0x41;
    player.items = { wand };
    player.meleeWeaponIndex = 1;
    player.rangeWeaponIndex = 2;
    player.meleeQuickslots = { { 1, 2 } };
    player.skills = { { 5, 1, 2, 3, 4 } };
    player.cycleSkills = { 5 };
    // 16 is accepted in this list although it is refused as the type of a learned skill.
    player.controlledSkills = { 16 };
    player.characterLevel = 10;
    player.hp = 2.75f;
    player.affinityPoints = 11;
    player.coldResistance = 21;
    player.electricResistance = 22;
    player.fireResistance = 20;
    player.poisonResistance = 23;
    player.statusEffects = { { 3, 1, 600, 100, 0.25f } };
    player.lightRadiusBonus = 30;
    player.palette = 3;
    player.mortalFloors = 32;
    player.stateByteA = 0xa;
    // In the file this flag sits between state byte A and the other four, which is why A and E
    // alone are set around it.
    player.skeleton = true;
    player.stateByteE = 0xe;
    player.petList = { 33 };
    save.generatorState.flagsA = { true, false, false, false };
    save.generatorState.flagsB = { false, false, false, true };
    save.generatorState.generatorCounter = 40;
    // Given as 70, 69 but expected as 69, 70 in the file: the set sorts its entries, so the order
    // of insertion does not affect the bytes. The used names below show the same with "b" and "a".
    save.generatorState.spawnedBosses = { 70, 69 };
    save.generatorState.generatorFlag = true;
    save.sessionSets.identifiedKinds = { { 9, true } };
    save.sessionSets.usedNames = { "b", "a" };
    save.sessionSets.spawnedUniques = { 101 };
    save.sessionSets.itemKindsB = { 102 };
    save.levelAct = 1;
    save.levelFloor = 5;
    save.gold = 50;
    save.itemSeed = 51;
    save.runTally = 52;
    save.branchSeed = 53;
    save.shopkeepersChasing = 54;
    save.shopkeepersSpawned = 55;
    save.killCounter = 56;
    save.goldSpentAtShops = 57;
    save.heistItemType = 58;
    save.heistValue = 59;
    save.runList = { 60 };
    save.runListOfLists = { { 61, 62 } };
    save.levelList = { 63 };
    return save;
}

// Written by hand and not taken from toBytes, so a change made to writer and reader together still
// fails the test. A deliberate change of layout has to be made here too, along with the version
// number.
std::string smallSaveBytes()
{
    Bytes b;
    // The version comes first, so a file of another layout can be turned down before the rest is
    // interpreted.
    b.i(55);
    b.i(2).b(31).i(1).i(6).i(0).i(3);
    // The item list's count of 1, then the item: type, count, column, row, equipped, seed, charges
    // and three names.
    b.i(1).i(60).i(1).i(1).i(2).b(0).i(42).i(9).s("Wand").s("").s("");
    b.i(1).s("ATTRIBUTE_SWIM").f(1.5f).b(1).b(2);
    // The stored item repeats the whole item layout, including its own attribute and stored counts
    // of 0. It stands in the middle of the wand, whose remaining flag bytes follow on the next
    // line.
    b.i(1).i(12).i(1).i(-1).i(-1).b(0).i(0).i(0).s("").s("").s("").i(0).i(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0);
    b.b(1).b(0).b(0).b(0).b(0).b(1).b(0x41);
    b.i(1).i(2).i(1).i(1).i(2).i(0);
    b.i(1).b(5).b(1).b(2).i(3).i(4);
    // List counts take four bytes, but a skill type in these two lists takes one.
    b.i(1).b(5).i(1).b(16);
    // The resistances are in file order, cold, electric, fire, poison, which is why 21 and 22 come
    // before 20.
    b.i(10).f(2.75f).i(11).i(0).i(21).i(22).i(20).i(23);
    b.i(1).i(3).b(1).i(600).i(100).f(0.25f);
    b.i(30).i(3).i(32).b(0xa).b(1).b(0).b(0).b(0).b(0xe).i(1).i(33);
    for (int slot = 1; slot < 4; ++slot)
        emptySlot(b);
    b.b(1).b(0).b(0).b(0).b(0).b(0).b(0).b(1).i(40).i(2).b(69).b(70).b(0).b(1);
    b.i(1).i(9).b(1).i(2).s("a").s("b").i(1).i(101).i(1).i(102);
    b.i(1).i(5).b(0).i(50).i(51).i(52).i(53).b(0).i(54).i(55);
    b.b(0).i(56).b(0).b(0).b(0).i(57).i(58).i(59);
    // The list of lists writes its outer count, 1, then the inner count, 2, ahead of the values 61
    // and 62.
    b.i(1).i(60).i(1).i(2).i(61).i(62).i(1).i(63);
    return b.out;
}

TEST_F(GameSaveTest, TheFileHoldsTheRecordInItsLayoutAndReadsBackWhole)
{
    EXPECT_EQ(smallSave().toBytes(), smallSaveBytes());

    const GameSave save = fullSave();
    // save() stores the path in the record it is called on, so a copy is written and the original
    // stays constant for the comparisons.
    GameSave written = save;
    std::filesystem::create_directory("gamesaves");
    ASSERT_TRUE(written.save("gamesaves/000"));
    EXPECT_EQ(written.fullFileName, "gamesaves/000");
    EXPECT_EQ(readFile("gamesaves/000"), save.toBytes());

    GameSave loaded;
    loaded.fullFileName = "before";
    ASSERT_TRUE(loaded.load("gamesaves/000"));
    EXPECT_EQ(loaded.fullFileName, "gamesaves/000");
    // The name comes from the path and is not among the file's bytes, so it is cleared before the
    // comparison with a record that has none.
    loaded.fullFileName.clear();
    EXPECT_EQ(loaded, save);
    // Compared as bits because float equality would also accept values that differ in their bits,
    // such as 0.0 and -0.0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.players[0].hp), std::bit_cast<std::uint32_t>(41.3f));
    EXPECT_EQ(loaded.players[0].items[1].storedItems[0].storedItems[0].count, 3);

    // A loaded record replaces every part of the one it lands in: nothing of the old record stays.
    GameSave reused = fullSave();
    // The larger record is the target on purpose: a reader that appended to lists, or skipped
    // empty ones, would leave some of its entries behind.
    ASSERT_TRUE(reused.loadFromBytes(smallSaveBytes(), "small"));
    reused.fullFileName.clear();
    EXPECT_EQ(reused, smallSave());
}

// Everything a refusal must leave alone: a record with content and a name of its own.
void expectRefused(const std::string& bytes, const std::string& label)
{
    GameSave record = fullSave();
    record.fullFileName = "gamesaves/004";
    const GameSave before = record;
    // The path differs from the record's own name, so a load that stored the name before it had
    // checked the bytes would show up in the comparison below.
    EXPECT_FALSE(record.loadFromBytes(bytes, "gamesaves/005")) << label;
    EXPECT_EQ(record, before) << label;
}

TEST_F(GameSaveTest, AnotherVersionIsRefusedAndTheRecordStaysAsItWas)
{
    // The neighbours of 55 on both sides: an older file is refused just like a newer one.
    for (const std::int32_t version : { 54, 56 }) {
        std::string bytes = smallSaveBytes();
        // Overwrites the first four bytes in the machine's own byte order, which matches the file
        // on a little-endian machine.
        std::memcpy(bytes.data(), &version, 4);
        writeFile("gamesaves/001", bytes);
        GameSave record = fullSave();
        record.fullFileName = "gamesaves/004";
        const GameSave before = record;
        EXPECT_FALSE(record.load("gamesaves/001")) << version;
        EXPECT_EQ(record, before) << version;
    }
    EXPECT_TRUE(logContains("GameSave::load(\"gamesaves/001\"): game save version mismatch!"));

    GameSave record;
    EXPECT_FALSE(record.load("gamesaves/missing"));
    EXPECT_TRUE(logContains("GameSave::load(\"gamesaves/missing\"): could not open file!"));
}

TEST_F(GameSaveTest, AFileCutShortAnywhereIsRefused)
{
    const std::string bytes = smallSaveBytes();
    // Tries every proper prefix, from the empty file to one byte short, so a cut inside a number,
    // a string or a list is covered along with cuts between fields.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        expectRefused(bytes.substr(0, length), "cut to " + std::to_string(length) + " bytes");
    EXPECT_TRUE(logContains("GameSave::load(\"gamesaves/005\"): damaged game save: the file ends early"));
    // A save is written whole and replaces its file: bytes past its end belong to no save the game wrote.
    expectRefused(bytes + "stale", "longer");
    EXPECT_TRUE(
        logContains("damaged game save: 5 bytes after the end of the save, at byte " + std::to_string(bytes.size())));
}

// One change to a record that is still loadable and one that goes a step too far, with the fault named.
struct BoundCase {
    const char* what;
    // Sets one list, text or nesting level of the given record to the requested size and leaves
    // the rest loadable, so a refusal can come from that size alone.
    std::function<void(GameSave&, std::size_t)> fill;
    // The largest size that must still load; one more must be refused.
    std::size_t limit;
    // Part of the log line expected for limit + 1, so a record refused for some other reason fails
    // the test.
    const char* fault;
};

std::vector<ItemData> items(std::size_t count, std::int32_t type, bool inGrid)
{
    std::vector<ItemData> list;
    // Fills the grid row by row: index 34 gives column 6, row 4, and index 35 wraps to column 0,
    // row 0. The 36th item therefore shares a cell, yet the expected fault is the count, which has
    // to be checked first.
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(inGrid ? item(type, static_cast<std::int32_t>(i % 7), static_cast<std::int32_t>(i / 7 % 5))
                              : item(type, -1, -1));
    return list;
}

// A chain of sacks: the grid's sack holds depth levels of sacks below it.
ItemData sackChain(std::size_t depth)
{
    ItemData sack = item(SACK, -1, -1);
    // Each round wraps the chain so far in a new sack, so depth 4 makes five sacks in all and
    // depth 0 a single one.
    for (std::size_t level = 0; level < depth; ++level) {
        ItemData outer = item(SACK, -1, -1);
        outer.storedItems.push_back(sack);
        sack = outer;
    }
    // Set after the loop so that the outermost sack alone has a cell. A cell on an inner one would
    // be refused for that and not for the depth.
    sack.column = 0;
    sack.row = 0;
    return sack;
}

TEST_F(GameSaveTest, CountsAndNestingPastWhatTheGameHoldsAreRefused)
{
    const std::vector<BoundCase> cases = {
        { "grid items", [](GameSave& s, std::size_t n) { s.players[1].playerClass = 1, s.players[1].items = items(n, 3, true); },
            GameSave::MAX_GRID_ITEMS, "item count 36 (at most 35)" },
        { "stored items",
            [](GameSave& s, std::size_t n) { s.players[0].items[0].storedItems = items(n, 225, false); },
            GameSave::MAX_STORED_ITEMS, "stored item count 257" },
        { "nesting", [](GameSave& s, std::size_t n) { s.players[3].items = { sackChain(n) }; },
            static_cast<std::size_t>(GameSave::MAX_STORED_DEPTH), "containers nested deeper than 4" },
        { "attributes",
            [](GameSave& s, std::size_t n) {
                s.players[0].items[0].attributes.assign(n, { "ATTRIBUTE_SWIM", 1.f, 0, 0 });
            },
            GameSave::MAX_ATTRIBUTES, "attribute count 256" },
        { "skill trees", [](GameSave& s, std::size_t n) { s.players[0].affinities.assign(n, { 1, 0, 1 }); },
            GameSave::MAX_AFFINITIES, "skill tree count 33" },
        { "skills", [](GameSave& s, std::size_t n) { s.players[0].skills.assign(n, { 1, 0, 0, 0, 0 }); },
            GameSave::MAX_SKILLS, "skill count 31" },
        { "cycle", [](GameSave& s, std::size_t n) { s.players[0].cycleSkills.assign(n, 1); }, GameSave::MAX_SKILLS,
            "skill cycle entry 31" },
        { "controls", [](GameSave& s, std::size_t n) { s.players[0].controlledSkills.assign(n, 1); },
            GameSave::MAX_CONTROLLED_SKILLS, "controlled skill 5" },
        { "quick slots", [](GameSave& s, std::size_t n) { s.players[0].rangeQuickslots.assign(n, { 1, 1 }); },
            GameSave::MAX_GRID_ITEMS, "ranged quick slot 36" },
        { "status effects",
            [](GameSave& s, std::size_t n) { s.players[0].statusEffects.assign(n, { 1, 0, 10, 10, 1.f }); },
            GameSave::MAX_STATUS_EFFECTS, "status effect count 65" },
        { "names", [](GameSave& s, std::size_t n) { s.players[0].items[0].name.assign(n, 'x'); },
            GameSave::MAX_TEXT_LENGTH, "item name of length 1025" },
        { "used names",
            [](GameSave& s, std::size_t n) {
                // The record already holds two names; without clearing them the set would exceed n
                // and the case at the limit would fail.
                s.sessionSets.usedNames.clear();
                // The numbers are distinct, so the set merges none of them and ends up with
                // exactly n names.
                for (std::size_t i = 0; i < n; ++i)
                    s.sessionSets.usedNames.insert(std::to_string(i));
            },
            GameSave::MAX_USED_NAMES, "used name count 513" },
        { "pet list", [](GameSave& s, std::size_t n) { s.players[0].petList.assign(n, 1); },
            GameSave::MAX_PLAIN_LIST, "pet list entry 1025" },
        { "inner run list", [](GameSave& s, std::size_t n) { s.runListOfLists.assign(2, std::vector<std::int32_t>(n, 1)); },
            GameSave::MAX_PLAIN_LIST, "run list entry 1025" },
    };
    for (const BoundCase& c : cases) {
        // A fresh record for both halves of a case, so an earlier change cannot cause the refusal.
        GameSave atLimit = fullSave();
        c.fill(atLimit, c.limit);
        GameSave loaded;
        EXPECT_TRUE(loaded.loadFromBytes(atLimit.toBytes(), "limit")) << c.what;
        GameSave pastLimit = fullSave();
        c.fill(pastLimit, c.limit + 1);
        expectRefused(pastLimit.toBytes(), c.what);
        EXPECT_TRUE(logContains(c.fault)) << c.what;
    }

    // A count that the bytes left cannot hold, or a negative one, is refused before anything is allocated.
    std::string bytes = fullSave().toBytes();
    // 1000 is under the limit of 1024 but needs 4000 bytes where four are left, so it counts as a
    // file that ends early. -1 is refused as a count, and the largest integer must not lead to a
    // huge allocation.
    for (const std::int32_t count : { 1000, -1, std::numeric_limits<std::int32_t>::max() }) {
        std::memcpy(bytes.data() + bytes.size() - 8, &count, 4);
        expectRefused(bytes, "level list count " + std::to_string(count));
    }
    EXPECT_TRUE(logContains("the file ends early: level list entry 1000"));
    EXPECT_TRUE(logContains("level list entry -1 (at most 1024)"));
}

TEST_F(GameSaveTest, ValuesOutsideTheirTablesAreRefused)
{
    // A label, one change to the full record and the fault expected in the log. The changes index
    // into fullSave, for example items[2], the item at column 3, row 2.
    const std::vector<std::tuple<const char*, std::function<void(GameSave&)>, const char*>> cases = {
        { "item type", [](GameSave& s) { s.players[0].items[0].type = 232; }, "unknown item type 232" },
        { "negative item type", [](GameSave& s) { s.players[0].items[1].storedItems[0].type = -1; },
            "unknown item type -1" },
        { "attribute name",
            [](GameSave& s) { s.players[0].items[0].attributes[1].typeName = "ATTRIBUTE_NOT_A_KIND"; },
            "unknown attribute name \"ATTRIBUTE_NOT_A_KIND\"" },
        { "attribute value", [](GameSave& s) { s.players[0].items[0].attributes[0].value = NAN; },
            "attribute value that is not a number" },
        { "status effect", [](GameSave& s) { s.players[0].statusEffects[1].type = 33; },
            "unknown status effect type 33" },
        { "skill type 16", [](GameSave& s) { s.players[0].skills[0].skillType = 16; }, "unknown skill type 16" },
        { "skill type 30", [](GameSave& s) { s.players[0].skills[1].skillType = 30; }, "unknown skill type 30" },
        { "cycle entry", [](GameSave& s) { s.players[0].cycleSkills[1] = 200; },
            "skill cycle entry of unknown skill type 200" },
        { "skill levels", [](GameSave& s) { s.players[0].skills[0].levels = 100; }, "skill levels 100" },
        { "skill tree", [](GameSave& s) { s.players[0].affinities[0].type = 26; }, "unknown skill tree type 26" },
        { "stat tree", [](GameSave& s) { s.players[0].affinities[1].value = 7; }, "unknown stat of a stat tree 7" },
        { "class", [](GameSave& s) { s.players[1].playerClass = 8; }, "unknown player class 8" },
        { "background", [](GameSave& s) { s.players[0].background = 32; }, "unknown background 32" },
        { "hit points", [](GameSave& s) { s.players[2].hp = INFINITY; }, "hit points that is not a number" },
        { "cell", [](GameSave& s) { s.players[0].items[2].column = 7; }, "item outside the grid, column 7 row 2" },
        { "shared cell", [](GameSave& s) { s.players[0].items[2].row = 0, s.players[0].items[2].column = 0; },
            "second item in the cell at column 0 row 0" },
        { "stored in a cell", [](GameSave& s) { s.players[2].items[1].storedItems[1].row = 0; },
            "stored item with a grid cell, column -1 row 0" },
        { "quick slot", [](GameSave& s) { s.players[0].meleeQuickslots[0].row = 5; },
            "melee quick slot outside the grid, column 0 row 5" },
        { "charges", [](GameSave& s) { s.players[0].items[0].charges = 256; }, "item charges 256" },
        { "boss", [](GameSave& s) { s.generatorState.spawnedBosses.insert(126); },
            "spawned boss of unknown entity type 126" },
        { "identified kind", [](GameSave& s) { s.sessionSets.identifiedKinds[232] = true; },
            "identified kind of unknown item type 232" },
        { "unique", [](GameSave& s) { s.sessionSets.spawnedUniques.insert(-5); },
            "spawned unique of unknown item type -5" },
        { "act", [](GameSave& s) { s.levelAct = 12; }, "unknown act 12" },
        { "kill counter", [](GameSave& s) { s.killCounter = 101; }, "kill counter 101" },
        { "heist", [](GameSave& s) { s.heistItemType = 232; }, "heist of unknown item type 232" },
    };
    for (const auto& [what, change, fault] : cases) {
        GameSave save = fullSave();
        change(save);
        // toBytes has to write the bad value unchanged, since the expected messages name it; the
        // check under test is the reader's.
        expectRefused(save.toBytes(), what);
        EXPECT_TRUE(logContains(fault)) << what;
    }
    // Without a thief quest its item type means nothing and is kept as it is.
    GameSave noQuest = fullSave();
    noQuest.thiefQuest = false;
    // The same value the heist case above refuses while the quest is on.
    noQuest.heistItemType = 232;
    GameSave loaded;
    EXPECT_TRUE(loaded.loadFromBytes(noQuest.toBytes(), "no quest"));
}

TEST_F(GameSaveTest, ASaveReplacesItsFileOnlyOnceTheNewOneIsWhole)
{
    std::filesystem::create_directory("gamesaves");
    const std::string old = smallSaveBytes();
    writeFile("gamesaves/007", old);

    // When the new bytes are complete beside it, the file still holds the previous save.
    static std::string seenAtReplace;
    // The lambda captures nothing and reaches the static string directly. It reads the target path
    // at the moment of replacement, when the old save must still be there untouched.
    setFileReplaceHook([](const std::filesystem::path&, const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        seenAtReplace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    GameSave save = fullSave();
    ASSERT_TRUE(save.save("gamesaves/007"));
    EXPECT_EQ(seenAtReplace, old);
    EXPECT_EQ(readFile("gamesaves/007"), fullSave().toBytes());
    setFileReplaceHook(nullptr);

    // A save that cannot write keeps the file and the record's name.
    writeFile("gamesaves/007", old);
    // Creates a folder under the name the new bytes would be written to, so that file cannot be
    // opened. The file inside keeps the folder from being removed as an empty one.
    writeFile("gamesaves/007.new/blocker", "x");
    GameSave other = smallSave();
    other.fullFileName = "gamesaves/003";
    EXPECT_FALSE(other.save("gamesaves/007"));
    EXPECT_TRUE(logContains("GameSave::save(\"gamesaves/007\"): could not open file!"));
    // The name must change on success alone, or the record would claim a file it was not written
    // to.
    EXPECT_EQ(other.fullFileName, "gamesaves/003");
    EXPECT_EQ(readFile("gamesaves/007"), old);
}

TEST_F(GameSaveTest, TheMenuShowsAPortraitPerPlayerAndTheRuneOrbsInTheirGrids)
{
    GameSave save = fullSave();
    // An empty slot is never searched, whatever it holds.
    save.players[1].items = { item(221, 0, 0) };
    // The orbs come in slot order, not sorted: 219 from slot 0, then 218 from slot 2. The 220
    // inside the second player's sack is not listed.
    EXPECT_EQ(save.findRuneOrbs(), (std::vector<std::int32_t> { 219, 218 }));

    std::vector<std::string> files;
    for (const Sprite& portrait : save.findPlayerMiniPortraits())
        files.push_back(portrait.getFileName());
    // The knight's palette 1 gives folder 2. The second player's skeleton flag gives folder 3,
    // although its palette was left at the default 0.
    EXPECT_EQ(files,
        (std::vector<std::string> { "classes/knight/2/portrait_small.png", "classes/skeleton/3/portrait_small.png" }));

    // A class without a portrait folder of its own shows the skeleton's, and says so.
    save.players[2].skeleton = false;
    save.players[2].playerClass = 5;
    save.players[2].palette = 0;
    EXPECT_EQ(save.findPlayerMiniPortraits().back().getFileName(), "classes/skeleton/1/portrait_small.png");
    EXPECT_TRUE(logContains("GameSave::findPlayerMiniPortraits Unhandled class: 5"));
}

} // namespace
