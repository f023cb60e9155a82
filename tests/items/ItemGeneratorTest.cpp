// The run's item generator: its looks, its loot tables and the entry points the level, monsters and shops call.

#include "base/Random.h"
#include "combat/Skill.h"
#include "entity/EntityFactory.h"
#include "items/ItemLevelTest.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/ItemKinds.h"
#include "items/LootTables.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Drives ItemGenerator from three sides: the looks it deals to potions and scrolls, the picks it
// makes from loot tables, and the items its entry points return. Generators are built from fixed
// seeds, so a result repeats from run to run, and the table tests sample pickItemType hundreds or
// thousands of times to compare the types or shares found with the expected ones. Whole items are
// compared by flattening them through describe() into Made. Tests that need a level or its log use
// the fixture; the others pass a null level. NO_ITEM is the answer pickItemType gives when nothing
// is eligible.
constexpr std::int32_t NO_ITEM = 232;

// Both ends are included: range(139, 142) gives the four types 139, 140, 141 and 142. If first is
// above last the set stays empty.
std::set<std::int32_t> range(std::int32_t first, std::int32_t last)
{
    std::set<std::int32_t> types;
    for (std::int32_t t = first; t <= last; ++t)
        types.insert(t);
    return types;
}

// The base fixture supplies the level, the generator and the log that the TEST_F cases below use.
// Plain TEST cases build their own generator instead.
class ItemGeneratorTest : public ItemLevelTest { };

// What one item came out as, for comparing runs.
struct Made {
    std::int32_t type;
    std::uint32_t seed;
    bool cursed;
    // Compared exactly, without a tolerance: equal seeds must repeat the same arithmetic, not
    // merely come close.
    float cost;
    int charges;
    std::string prefix;
    std::string suffix;
    // Type and value in the order the item holds them. Since vectors compare element by element,
    // the same attributes in another order count as a difference.
    std::vector<std::pair<std::int32_t, float>> attributes;
    bool operator==(const Made&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Made. Without it a failed comparison would show raw bytes instead of the fields that differ.
void PrintTo(const Made& made, std::ostream* out)
{
    *out << "{type " << made.type << " seed " << made.seed << " cursed " << made.cursed << " cost " << made.cost
         << " charges " << made.charges << " '" << made.prefix << "' '" << made.suffix << "'";
    for (const auto& [type, value] : made.attributes)
        *out << " " << type << "=" << value;
    *out << "}";
}

// Copies just what Made lists. Position, picture and skill are left out, so items that differ in
// nothing else compare as equal.
Made describe(const Item& item)
{
    // The values are matched to the fields by position, so this list must follow the order in
    // which Made declares them. The last one starts empty and is filled by the loop.
    Made made { item.itemType, item.seed, item.cursed, item.cost, item.charges, item.prefix, item.suffix, {} };
    for (const ItemAttribute& attribute : item.attributes)
        made.attributes.emplace_back(attribute.type, attribute.value);
    return made;
}

// A run's worth of loot from every entry point, as the level, the monsters and the shops ask for it.
std::vector<Made> someLoot(std::int32_t seed)
{
    // One generator serves all the calls, so its random state and its record of unique items carry
    // over from one to the next.
    ItemGenerator generator(seed);
    std::vector<Made> made;
    for (std::int32_t floor = 0; floor < 12; ++floor) {
        // A braced list is evaluated from left to right, which fixes the order of the draws;
        // separate function arguments would not guarantee that. Moving a call changes the items
        // made after it, equally for every run that is compared.
        for (const auto& item : { generator.generateRandomItem(nullptr, 1.f, 2.f, floor),
                 generator.generateRandomEquipment(nullptr, 1.f, 2.f, floor, floor % 4),
                 generator.generateRandomWeaponOrArmor(nullptr, 1.f, 2.f, floor),
                 generator.generateRandomShopItem(nullptr, 2.f, floor), generator.generateRandomPotion(nullptr, 1.f, 2.f),
                 generator.generateRandomScroll(nullptr, 1.f, 2.f),
                 generator.generateRandomSpellBook(nullptr, 1.f, 2.f, floor) }) {
            // An entry point returns null when its table has nothing to offer, and describe()
            // needs a real item.
            if (item)
                made.push_back(describe(*item));
        }
    }
    return made;
}

TEST(ItemGeneratorLooksTest, EqualSeedsGiveEqualLooksOnAnyThreadAndLeaveTheThreadsNumbersAlone)
{
    // The number that follows seed 5 is noted, then the thread is seeded again. If the constructor
    // drew from the thread's numbers, the next draw would no longer match.
    seedRandom(5);
    const int expected = randomInt();
    seedRandom(5);
    const ItemGenerator first(11);
    EXPECT_EQ(randomInt(), expected) << "building a generator moved the thread's random numbers";

    // Held by pointer so that the generator can be built inside the other thread and outlive it.
    // The join right after the lambda makes it complete before it is read here.
    std::unique_ptr<ItemGenerator> second;
    std::thread([&] {
        randomInt(); // another thread, somewhere else in its own numbers
        second = std::make_unique<ItemGenerator>(11);
    }).join();
    const ItemGenerator other(12);
    bool differs = false;
    for (std::int32_t type = 6; type <= 41; ++type) {
        // Potions are types 6 to 31 and scrolls 34 to 41; the two types between them are neither
        // and have no look to ask for.
        if (type == 32 || type == 33)
            continue;
        const bool potion = type <= 31;
        const ItemAppearance& a = potion ? first.getPotionAppearance(type) : first.getScrollAppearance(type);
        const ItemAppearance& b = potion ? second->getPotionAppearance(type) : second->getScrollAppearance(type);
        const ItemAppearance& c = potion ? other.getPotionAppearance(type) : other.getScrollAppearance(type);
        EXPECT_EQ(a.name, b.name) << type;
        EXPECT_EQ(a.spriteIndex, b.spriteIndex) << type;
        EXPECT_EQ(potion ? first.getPotionSpriteIndex(type) : first.getScrollSpriteIndex(type), a.spriteIndex);
        // One kind with another name is enough, as two different shuffles may still leave some
        // kinds with the same look.
        differs = differs || a.name != c.name;
    }
    EXPECT_TRUE(differs) << "seeds 11 and 12 gave every kind the same look";

    // The shuffle only reorders: every bottle and scroll is there once, each with its own cell.
    std::set<std::int32_t> potionCells, scrollCells;
    // A set drops repeats, so a size of 32 proves 32 distinct cells, and its last element is the
    // highest cell. There are more bottles than the 26 potion kinds, and likewise 12 scroll looks
    // for 8 scroll kinds.
    for (const ItemAppearance& look : first.potionAppearances)
        potionCells.insert(look.spriteIndex);
    for (const ItemAppearance& look : first.scrollAppearances)
        scrollCells.insert(look.spriteIndex);
    EXPECT_EQ(potionCells.size(), 32u);
    EXPECT_EQ(*potionCells.rbegin(), 62);
    EXPECT_EQ(scrollCells.size(), 12u);
    EXPECT_EQ(*scrollCells.rbegin(), 22);
}

TEST(ItemGeneratorLooksTest, EveryKindStartsUnidentifiedUntilTheRunLearnsIt)
{
    ItemGenerator generator(3);
    // The loop runs past both ends of the potion and scroll types, down to -1 and up to NO_ITEM,
    // so a type without an entry must simply answer false.
    for (std::int32_t type = -1; type <= 232; ++type)
        EXPECT_FALSE(generator.isIdentified(type)) << type;
    // 26 potions and 8 scrolls make 34. Checked after the loop, this also shows that asking about
    // other types adds no entries.
    EXPECT_EQ(generator.identifiedKinds.size(), 34u);
    generator.setIdentified(9);
    EXPECT_TRUE(generator.isIdentified(9));
    EXPECT_FALSE(generator.isIdentified(10));
}

// A potion or scroll that enters a level shows the cell of its kind's look in this run.
TEST_F(ItemGeneratorTest, PotionsAndScrollsInALevelShowTheirRunsLook)
{
    // Takes the first and last type of each group plus one between them, where a wrong offset into
    // the looks would show.
    for (std::int32_t type : { 6, 18, 31, 34, 40, 41 }) {
        const auto item = std::dynamic_pointer_cast<Item>(level->spawnItem(type, 16.f, 8.f));
        ASSERT_NE(item, nullptr) << type;
        const std::int32_t cell
            = item->isPotion() ? generator.getPotionSpriteIndex(type) : generator.getScrollSpriteIndex(type);
        EXPECT_EQ(item->spriteIndex, cell) << type;
    }
}

// Which types a table can give at a floor: many picks must find exactly the expected ones.
TEST(LootTableTest, EachTableOffersItsTypesAtItsFloors)
{
    // spawned stands for the unique types the run has already made, and excluded for the types the
    // caller refuses. expected must match exactly, so a type too many fails as well as one too
    // few.
    struct Case {
        std::int32_t table;
        std::int32_t floor;
        std::set<std::int32_t> spawned;
        std::vector<std::int32_t> excluded;
        std::set<std::int32_t> expected;
    };
    // The same four rings are offered on floors 0 to 2, while 205 joins at floor 1 and 210 at
    // floor 2. On floor 3 the next four rings take over and both of those stay.
    const std::set<std::int32_t> tierRings = range(139, 142);
    std::set<std::int32_t> ringsFrom2 = tierRings;
    ringsFrom2.insert({ 205, 210 });
    std::set<std::int32_t> ringsAt1 = tierRings;
    ringsAt1.insert(205);
    // The last two rows ask for a floor below the first and for table id 26. pickItemType answers
    // NO_ITEM to both; counting a negative floor as 0 is left to the entry points.
    const Case cases[] = {
        { LootTables::SWORDS, 3, {}, {}, { 49, 50, 51 } },
        { LootTables::SWORDS, 4, {}, {}, { 50, 51, 52 } },
        { LootTables::FIST, 0, {}, {}, { NO_ITEM } },
        { LootTables::FIST, 5, {}, {}, { 85, 86, 87 } },
        { LootTables::SPELL_BOOKS, 0, {}, {}, { NO_ITEM } },
        { LootTables::SPELL_BOOKS, 1, {}, {}, { 216 } },
        { LootTables::THROWN, 0, {}, {}, { 100, 101 } },
        { LootTables::THROWN, 1, {}, {}, { 100, 101, 212 } },
        { LootTables::THROWN, 1, { 212 }, {}, { 100, 101 } },
        { LootTables::RINGS, 0, {}, {}, tierRings },
        { LootTables::RINGS, 1, {}, {}, ringsAt1 },
        { LootTables::RINGS, 2, {}, {}, ringsFrom2 },
        { LootTables::RINGS, 2, { 205, 210 }, {}, tierRings },
        { LootTables::RINGS, 3, {}, {}, { 205, 210, 143, 144, 145, 146 } },
        { LootTables::HELMETS, 9, {}, {}, range(135, 138) },
        { LootTables::BODY_ARMOUR, 5, {}, {}, range(159, 162) },
        { LootTables::GLOVES, 6, {}, {}, range(195, 198) },
        { LootTables::BOOTS, 2, {}, {}, range(171, 174) },
        { LootTables::AMULETS, 8, {}, {}, range(115, 118) },
        { LootTables::RODS, 5, {}, {}, { 79, 80, 81 } },
        { LootTables::RODS, 6, {}, {}, { 80, 81 } },
        { LootTables::AXES, 5, {}, {}, { 65 } },
        { LootTables::WANDS, 40, {}, {}, range(68, 75) },
        { LootTables::SCROLLS, 0, {}, {}, { 34, 35, 36, 38, 39, 40, 41 } },
        { LootTables::POTIONS, 0, {}, { 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 },
            { 7, 23, 24, 25, 26, 27, 28, 29, 30, 31 } },
        { LootTables::WEAPONS, 0, {}, {}, { 45, 49, 50, 55, 56, 93, 64, 79 } },
        { LootTables::GENERAL, -1, {}, {}, { NO_ITEM } },
        { 26, 0, {}, {}, { NO_ITEM } },
    };
    for (const Case& c : cases) {
        ItemGenerator generator(static_cast<std::int32_t>(c.table * 100 + c.floor));
        generator.spawnedUniqueItemTypes = c.spawned;
        std::set<std::int32_t> found;
        // Enough picks to make a miss unlikely: a type with a share of 1% would be absent from 600
        // picks about once in 400 tries. As the seed is fixed for each row, the outcome does not
        // vary between runs.
        for (int i = 0; i < 600; ++i)
            found.insert(generator.pickItemType(c.table, c.floor, c.excluded.empty() ? nullptr : &c.excluded));
        EXPECT_EQ(found, c.expected) << "table " << c.table << " floor " << c.floor;
    }
}

// A type's chance is its weight over the eligible weights; a linked table with nothing leaves its share to the rest.
TEST(LootTableTest, WeightsShareOutAmongWhatIsEligible)
{
    // share is the chance of all the listed types together, not of each one.
    struct Case {
        std::int32_t table;
        std::int32_t floor;
        std::set<std::int32_t> spawned;
        std::set<std::int32_t> types;
        double share;
    };
    // The weapon rows show a linked table dropping out. On floor 0 the fist table is empty, so six
    // tables share the picks and the dagger types get 1/6, or 0.167; from floor 1 there are seven
    // and each gets 1/7, or 0.143.
    const Case cases[] = {
        { LootTables::WEAPONS, 0, {}, { 45, 46, 47 }, 1.0 / 6 }, // no fist weapons yet: six tables
        { LootTables::WEAPONS, 1, {}, { 85 }, 1.0 / 7 },
        { LootTables::THROWN, 1, { 212 }, { 100 }, 8.0 / 11 },
        { LootTables::SHOP, 0, {}, range(68, 75), 1.0 / 26 }, // no spell book below floor 1
        { LootTables::POTIONS, 0, {}, { 6 }, 0.6 * 8 / 34 },
        { LootTables::SCROLLS, 0, {}, { 40 }, 20.0 / 58 },
        { LootTables::SWORDS, 4, {}, { 52 }, 1.0 / 3 },
    };
    // With 6000 picks the standard deviation of a share stays below 0.007, so the tolerance of
    // 0.02 leaves room for chance and still tells 1/6 from 1/7.
    constexpr int PICKS = 6000;
    for (const Case& c : cases) {
        ItemGenerator generator(c.table + 1000);
        generator.spawnedUniqueItemTypes = c.spawned;
        int hits = 0;
        for (int i = 0; i < PICKS; ++i)
            hits += c.types.count(generator.pickItemType(c.table, c.floor)) != 0;
        EXPECT_NEAR(static_cast<double>(hits) / PICKS, c.share, 0.02) << "table " << c.table << " floor " << c.floor;
    }
}

TEST(LootTableTest, AnEntryWrittenAsIntegersTakesThreeOrFourValues)
{
    // Three values are the first floor, the weight and the type; the last floor is then 99999. A
    // fourth value goes in second place as the last floor, as in the next entry.
    const LootTableEntry three { 2, 5, 40 };
    const LootTableEntry four { 1, 3, 2, 79 };
    // Two values fit neither form, so both are ignored and the defaults remain: every floor from
    // 0, weight 1 and NO_ITEM.
    const LootTableEntry other { 1, 2 };
    EXPECT_EQ(std::make_tuple(three.minFloor, three.maxFloor, three.weight, three.itemType),
        std::make_tuple(2, 99999, 5.f, 40));
    EXPECT_EQ(std::make_tuple(four.minFloor, four.maxFloor, four.weight, four.itemType), std::make_tuple(1, 3, 2.f, 79));
    EXPECT_EQ(std::make_tuple(other.minFloor, other.maxFloor, other.weight, other.itemType),
        std::make_tuple(0, 99999, 1.f, NO_ITEM));
    const auto tables = LootTables::build();
    EXPECT_EQ(tables.size(), 26u);
    // Comparing the two empty() results for inequality demands that exactly one of the lists is
    // filled: a table either holds types itself or points to other tables.
    for (const auto& [id, table] : tables)
        EXPECT_NE(table.entries.empty(), table.links.empty()) << "table " << id << " has both or neither";
}

// Ring of Fennet, Ring of Perodin and the Grappling Hook come at most once per run, whatever asks for loot.
TEST(ItemGeneratorEntryTest, UniqueItemsComeOncePerRun)
{
    // Floor 9 lies above the first floor of all three unique types, so each of them can be picked
    // from the start.
    for (std::int32_t seed : { 1, 2, 3 }) {
        ItemGenerator generator(seed);
        std::map<std::int32_t, int> counts;
        for (int i = 0; i < 400; ++i) {
            // Four entry points share one generator, 1600 items in all, so a unique item made by
            // one of them must be withheld by the others too.
            for (const auto& item : { generator.generateRandomEquipment(nullptr, 0.f, 0.f, 9, 0),
                     generator.generateRandomShopItem(nullptr, 0.f, 9), generator.generateRandomItem(nullptr, 0.f, 0.f, 9),
                     generator.generateRandomWeaponOrArmor(nullptr, 0.f, 0.f, 9) }) {
                ASSERT_NE(item, nullptr);
                ++counts[item->itemType];
            }
        }
        // The count must be exactly 1, so an item that does not turn up at all fails as well.
        // Indexing the map gives 0 for a type that was not seen.
        for (std::int32_t unique : { 205, 210, 212 })
            EXPECT_EQ(counts[unique], 1) << "seed " << seed << " type " << unique;
        // Compares the whole record, which also shows that no ordinary type was entered in it.
        EXPECT_EQ(generator.spawnedUniqueItemTypes, (std::set<std::int32_t> { 205, 210, 212 }));
    }
}

TEST_F(ItemGeneratorTest, ItemsByNameFollowTheWordsExactly)
{
    // What the words should lead to: one fixed type, some potion, a spell book or general loot.
    // For ANY_POTION and GENERAL the type in the row is not looked at.
    enum Expect { EXACT, ANY_POTION, SPELL_BOOK, GENERAL };
    struct Case {
        const char* category;
        const char* name;
        Expect expect;
        std::int32_t type;
    };
    // Capital letters count in both words. An unknown name under "Potion" still gives a potion,
    // whereas a category spelt differently, such as "potion" or "SpellBook", falls through to
    // general loot.
    const Case cases[] = {
        { "Potion", "Regeneration", EXACT, 6 },
        { "Potion", "Speed", EXACT, 9 },
        { "Potion", "Strength", EXACT, 11 },
        { "Potion", "speed", ANY_POTION, 0 },
        { "Potion", "", ANY_POTION, 0 },
        { "Spellbook", "Fireball", SPELL_BOOK, 216 },
        { "potion", "Speed", GENERAL, 0 },
        { "SpellBook", "", GENERAL, 0 },
        { "Sword", "Steel", GENERAL, 0 },
    };
    // generateItemByName is handed the level but no floor number, so the floor is set on the level
    // beforehand.
    level->floor = 4;
    for (const Case& c : cases) {
        // Adds the two words to any failure reported in this pass, including those from the switch
        // below.
        SCOPED_TRACE(std::string(c.category) + " / " + c.name);
        std::set<std::int32_t> types;
        bool onlyPotions = true;
        for (std::int32_t seed = 0; seed < 40; ++seed) {
            // Assigning to the fixture's generator replaces its state but keeps its address, so a
            // pointer to it stays valid.
            generator = ItemGenerator(seed);
            const auto item = generator.generateItemByName(level.get(), 12.f, c.category, c.name);
            ASSERT_NE(item, nullptr);
            // The 12 passed in does not end up in x, which is 0 for items made by name.
            EXPECT_EQ(item->x, 0.f);
            types.insert(item->itemType);
            onlyPotions = onlyPotions && item->isPotion();
        }
        // Judged over all 40 seeds: a fixed result must be the same type each time, while a
        // fallback must show variety, which a single default item would not.
        switch (c.expect) {
        case EXACT:
        case SPELL_BOOK:
            EXPECT_EQ(types, std::set<std::int32_t> { c.type });
            break;
        case ANY_POTION:
            EXPECT_TRUE(onlyPotions);
            EXPECT_GT(types.size(), 3u);
            break;
        case GENERAL:
            EXPECT_FALSE(onlyPotions);
            EXPECT_GT(types.size(), 10u);
            EXPECT_EQ(types.count(216), 0u); // no spell books in general loot
            break;
        }
    }
}

TEST(ItemGeneratorEntryTest, SpellBooksAlwaysTeachASkillOfTheBooks)
{
    ItemGenerator generator(21);
    // Includes floors on which the spell book table offers nothing; asked for directly, a book is
    // made there all the same.
    for (std::int32_t floor : { -2, 0, 3, 9 }) {
        for (int i = 0; i < 20; ++i) {
            const auto book = generator.generateRandomSpellBook(nullptr, 0.f, 0.f, floor);
            ASSERT_NE(book, nullptr);
            EXPECT_EQ(book->itemType, 216);
            ASSERT_NE(book->skill, nullptr) << "floor " << floor;
            // The book skills are numbered 0 to 15 and follow from the seed's remainder by 16: a
            // book with seed 35 teaches skill 3.
            EXPECT_GE(book->skill->type, 0);
            EXPECT_LT(book->skill->type, 16);
            // A re-rolled skill carries the book with it: seed, name and picture (a book rebuilt from its seed
            // teaches the same skill).
            EXPECT_EQ(book->seed % 16u, static_cast<std::uint32_t>(book->skill->type)) << "floor " << floor;
            EXPECT_EQ(book->baseName, book->skill->getSkillBookName()) << "floor " << floor;
            // Each tier has its own picture, two cells apart: a skill of tier 2 shows cell 4.
            EXPECT_EQ(book->spriteIndex, 2 * book->skill->tier) << "floor " << floor;
        }
    }
}

// A book rolls its skill again (up to five times) until the skill's tier fits the floor: tier 1 + floor / 3 at
// most. On the first floor only 4 of the 16 book skills fit.
TEST(ItemGeneratorEntryTest, BooksRerollTheirSkillUntilItsTierFitsTheFloor)
{
    ItemGenerator generator(33);
    // Out of 200 books: on the first floor about 164 fit (a sixth of the books gave up after five tries), on
    // the fourth 12 of the 16 skills fit and nearly every book does.
    struct Row {
        // maxTier is the highest tier that fits the floor by the rule above: 1 + 0 / 3 = 1 and 1 +
        // 3 / 3 = 2. The other two bound how many of the 200 books may fit.
        std::int32_t floor, maxTier, leastFitting, mostFitting;
    };
    // On the first floor one roll fits with chance 4/16. The first roll and five more all miss
    // with chance 0.75 to the sixth power, or 0.178, which leaves about 164 of 200. On floor 3 a
    // roll misses with chance 1/4, and six misses in a row are about 1 in 4000.
    for (const Row& row : { Row { 0, 1, 140, 190 }, Row { 3, 2, 195, 200 } }) {
        int fitting = 0;
        for (int i = 0; i < 200; ++i) {
            const auto book = generator.generateRandomSpellBook(nullptr, 0.f, 0.f, row.floor);
            ASSERT_NE(book, nullptr);
            ASSERT_NE(book->skill, nullptr);
            EXPECT_GE(book->skill->tier, 0) << "book skill " << int(book->skill->type);
            fitting += book->skill->tier <= row.maxTier ? 1 : 0;
        }
        // Without re-rolls about 50 books would fit on the first floor, far below the lower bound.
        // Re-rolling without a limit would make all 200 fit, which the upper bound of 190 catches.
        EXPECT_GE(fitting, row.leastFitting) << "floor " << row.floor;
        EXPECT_LE(fitting, row.mostFitting) << "floor " << row.floor;
    }
}

// A table with nothing for the floor gave item type 232, and the entry points made a kindless item of it; a
// negative floor did so everywhere. Now nothing is made (a WARNING says why) and a negative floor counts as 0.
TEST(ItemGeneratorEntryTest, NothingToPickMakesNoItemAndANegativeFloorCountsAsTheFirst)
{
    {
        ItemGenerator generator(4);
        // Refusing every potion type leaves the potion table with nothing eligible, although the
        // table itself is unchanged.
        std::vector<std::int32_t> allPotions;
        for (std::int32_t t = 6; t <= 31; ++t)
            allPotions.push_back(t);
        EXPECT_EQ(generator.generateRandomPotion(nullptr, 0.f, 0.f, allPotions), nullptr);
        // A default LootTable has neither entries nor links, so a pick from it finds nothing on
        // any floor.
        generator.lootTables[LootTables::GENERAL] = LootTable {};
        generator.lootTables[LootTables::SCROLLS] = LootTable {};
        EXPECT_EQ(generator.generateRandomItem(nullptr, 0.f, 0.f, 3), nullptr);
        EXPECT_EQ(generator.generateRandomScroll(nullptr, 0.f, 0.f), nullptr);
    }
    struct Entry {
        const char* name;
        // A plain function pointer, which a lambda converts to only if it captures nothing; that
        // is why the generator is passed in as an argument.
        std::shared_ptr<Item> (*make)(ItemGenerator&, std::int32_t floor);
    };
    const Entry entries[] = {
        { "item", [](ItemGenerator& g, std::int32_t f) { return g.generateRandomItem(nullptr, 0.f, 0.f, f); } },
        { "equipment",
            [](ItemGenerator& g, std::int32_t f) { return g.generateRandomEquipment(nullptr, 0.f, 0.f, f, 0); } },
        { "weapon or armour",
            [](ItemGenerator& g, std::int32_t f) { return g.generateRandomWeaponOrArmor(nullptr, 0.f, 0.f, f); } },
        { "shop", [](ItemGenerator& g, std::int32_t f) { return g.generateRandomShopItem(nullptr, 0.f, f); } },
        { "spell book",
            [](ItemGenerator& g, std::int32_t f) { return g.generateRandomSpellBook(nullptr, 0.f, 0.f, f); } },
    };
    for (const Entry& entry : entries) {
        for (std::int32_t seed = 0; seed < 20; ++seed) {
            // Two fresh generators with one seed start in the same state, so any difference
            // between the two items could come only from the floor. Sharing one generator would
            // let the first item shift the second.
            ItemGenerator deep(seed);
            ItemGenerator first(seed);
            const auto below = entry.make(deep, -5);
            const auto atFirst = entry.make(first, 0);
            ASSERT_NE(below, nullptr) << entry.name;
            ASSERT_NE(atFirst, nullptr) << entry.name;
            EXPECT_EQ(describe(*below), describe(*atFirst)) << entry.name << " seed " << seed;
        }
    }
}

TEST_F(ItemGeneratorTest, NothingToPickIsLoggedAsAWarning)
{
    // Run on the fixture because the message is looked up in its log. The text checked names the
    // entry point, the table id and the floor, so rewording the message or renumbering the tables
    // means changing it here too.
    generator.lootTables[LootTables::SHOP] = LootTable {};
    EXPECT_EQ(generator.generateRandomShopItem(level.get(), 0.f, 2), nullptr);
    EXPECT_TRUE(logContains("ItemGenerator::generateRandomShopItem: loot table 24 has nothing for floor 2"));
}

// A run's loot is a function of its seed: the same on another thread, whatever that thread drew before.
TEST(ItemGeneratorEntryTest, ASeedGivesTheSameLootOnAnyThread)
{
    const std::vector<Made> here = someLoot(99);
    std::vector<Made> there;
    std::thread([&] {
        // Puts the new thread's own random numbers in a state unlike the first thread's, so loot
        // that depended on them would come out different.
        seedRandom(12345);
        there = someLoot(99);
    }).join();
    // Keeps the comparison from passing on empty or nearly empty lists. Twelve floors with seven
    // calls each give at most 84 items.
    ASSERT_GT(here.size(), 70u);
    EXPECT_EQ(here, there);
    // Even the neighbouring seed must give other loot, which shows that the seed is really used.
    EXPECT_NE(someLoot(98), here);
}

} // namespace
