// Random items as the generator makes them from a picked item type: curses, primary and secondary attributes,
// magic find, the once-per-game unique attributes, which attributes fit which item, and a run's seed deciding
// its loot.

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "items/ItemLevelTest.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemGenerator.h"
#include "items/ItemKinds.h"
#include "items/LootTables.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Item types by what they are.
constexpr std::int32_t BOMB = 100;
constexpr std::int32_t TREASURE_KEY = 1;
constexpr std::int32_t POTION = 6;
constexpr std::int32_t SCROLL = 34;
constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t FIRE_WAND = 69;
constexpr std::int32_t SHORT_BOW = 93;
constexpr std::int32_t THROWING_DAGGER = 104;
constexpr std::int32_t KERCHIEF = 107; // neck
constexpr std::int32_t CROSS_AMULET = 108; // neck
constexpr std::int32_t WOODEN_HELM = 123;
constexpr std::int32_t INCOMPLETE_RING = 139;
constexpr std::int32_t MYSTERY_RING = 151; // a plain ring without innate attributes
constexpr std::int32_t BREAST_PLATE = 155;
constexpr std::int32_t PAGE_GREAVES = 171; // feet
constexpr std::int32_t PAGE_GLOVES = 187;
constexpr std::int32_t RING_OF_OMBRAK = 206; // a fixed ring: artifact by its kind, no innate attribute

// The value a rolled primary attribute takes: a light radius of 3, jump damage of 5, a reach of 4, slaying of 1 to
// 3; every other type 1.
bool primaryValueFits(std::int32_t type, float value)
{
    switch (type) {
    case ATTRIBUTE_LIGHT_RADIUS:
        return value == 3.f;
    case ATTRIBUTE_JUMP_DAMAGE:
        return value == 5.f;
    case ATTRIBUTE_WEAPON_REACH:
        return value == 4.f;
    case ATTRIBUTE_SLAYING:
        return value == 1.f || value == 2.f || value == 3.f;
    default:
        return value == 1.f;
    }
}

class ItemGeneratorRollsTest : public ItemLevelTest {
protected:
    void SetUp() override
    {
        generator = ItemGenerator(11);
        ItemLevelTest::SetUp();
    }

    std::shared_ptr<Item> make(
        std::int32_t itemType, std::int32_t itemLevel = 0, bool allowUnique = false, std::int32_t magicFind = 0)
    {
        return generator.generateNewRandomItemOfType(
            level.get(), 16.f, 8.f, itemType, itemLevel, allowUnique, magicFind);
    }

    // A bare item of the kind, for the single rolls.
    static std::shared_ptr<Item> bare(std::int32_t itemType)
    {
        return std::make_shared<Item>(nullptr, 0.f, 0.f, itemType, 1);
    }

    static int rolledCount(const Item& item)
    {
        return static_cast<int>(std::count_if(
            item.attributes.begin(), item.attributes.end(), [](const ItemAttribute& a) { return !a.innate; }));
    }
    static bool hasType(const Item& item, std::int32_t type)
    {
        return std::any_of(
            item.attributes.begin(), item.attributes.end(), [&](const ItemAttribute& a) { return a.type == type; });
    }

};

TEST_F(ItemGeneratorRollsTest, ItemsThatAreNotWornOrWieldedGetNoCurseAndNoAttributes)
{
    for (std::int32_t type : { POTION, SCROLL, BOMB, TREASURE_KEY, THROWING_DAGGER }) {
        for (int i = 0; i < 60; ++i) {
            const auto item = make(type, 6, true, 30);
            ASSERT_EQ(item->itemType, type);
            EXPECT_FALSE(item->cursed) << type;
            EXPECT_EQ(rolledCount(*item), 0) << type;
            EXPECT_TRUE(item->prefix.empty() && item->suffix.empty()) << type;
        }
    }
}

TEST_F(ItemGeneratorRollsTest, WandsMayComeOutCursedButNeverRolledOrUnidentified)
{
    int cursed = 0;
    for (int i = 0; i < 300; ++i) {
        const auto wand = make(FIRE_WAND, 6, true, -10);
        cursed += wand->cursed ? 1 : 0;
        EXPECT_EQ(rolledCount(*wand), 0);
        EXPECT_TRUE(wand->identified);
    }
    EXPECT_GT(cursed, 20); // 16% of 300
    EXPECT_LT(cursed, 80);
}

// The curse chance grows with bad luck; good luck does not lower it below 6%.
TEST_F(ItemGeneratorRollsTest, CurseChanceFollowsBadMagicFind)
{
    struct Case {
        std::int32_t magicFind;
        double chance;
    };
    for (const Case& c : { Case { 0, 0.06 }, Case { 9, 0.06 }, Case { -10, 0.16 }, Case { -30, 0.36 } }) {
        const int n = 1500;
        int cursed = 0;
        for (int i = 0; i < n; ++i)
            cursed += make(PAGE_GREAVES, 0, false, c.magicFind)->cursed ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(cursed) / n, c.chance, 0.03) << "magic find " << c.magicFind;
    }
}

// Magic find adds between half and all of a third of its value in secondary attributes, and says so.
TEST_F(ItemGeneratorRollsTest, MagicFindAddsSecondaryAttributesWithinItsRange)
{
    struct Case {
        std::int32_t magicFind;
        const char* range; // empty: no extra attributes, no line
        int lowest;
        int highest;
    };
    const Case cases[] = {
        { 7, "(possible: [1, 2])", 1, 2 },
        { 2, "(possible: [0, 1])", 0, 1 },
        { 30, "(possible: [5, 10])", 5, 10 },
        { 0, "", 0, 0 },
        { -6, "", 0, 0 },
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 40; ++i) {
            const size_t before = logLines().size();
            make(BREAST_PLATE, 2, false, c.magicFind);
            const std::vector<std::string> lines = logLines();
            std::vector<std::string> extra;
            for (size_t l = before; l < lines.size(); ++l)
                if (lines[l].find("extra item attributes") != std::string::npos)
                    extra.push_back(lines[l]);
            if (c.range[0] == '\0') {
                EXPECT_TRUE(extra.empty()) << c.magicFind;
                continue;
            }
            ASSERT_EQ(extra.size(), 1u) << c.magicFind;
            EXPECT_NE(extra[0].find(c.range), std::string::npos) << extra[0];
            EXPECT_NE(extra[0].find("due to a magicFindModifier of " + std::to_string(c.magicFind)), std::string::npos);
            const size_t at = extra[0].find(" Added ");
            ASSERT_NE(at, std::string::npos) << extra[0];
            const int added = std::stoi(extra[0].substr(at + 7));
            EXPECT_GE(added, c.lowest) << extra[0];
            EXPECT_LE(added, c.highest) << extra[0];
        }
    }
}

// A fixed ring gets no primary roll but leaves unidentified; being an artifact it aims at three secondary
// attributes, where an ordinary ring aims at one.
TEST_F(ItemGeneratorRollsTest, FixedRingsSkipThePrimaryRollAndGetTheArtifactMinimum)
{
    int ringsWithThree = 0;
    int plainWithThree = 0;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const auto ring = make(RING_OF_OMBRAK);
        EXPECT_TRUE(ring->artifact);
        EXPECT_FALSE(ring->identified);
        EXPECT_TRUE(std::none_of(ring->attributes.begin(), ring->attributes.end(),
            [](const ItemAttribute& a) { return ItemAttribute::isPrimary(a.type); }));
        ringsWithThree += rolledCount(*ring) >= 3 ? 1 : 0;
        const auto plain = make(MYSTERY_RING);
        EXPECT_FALSE(plain->artifact);
        plainWithThree += rolledCount(*plain) >= 3 ? 1 : 0;
    }
    // Equal secondary types merge (and a bonus and a malus of one size cancel), so not every ring shows three.
    EXPECT_GT(ringsWithThree, n * 6 / 10);
    EXPECT_LT(plainWithThree, n * 2 / 10);
}

// Once rolled, a unique attribute never comes again in the same game, even when uniques are allowed; a new
// game starts afresh. A unique attribute makes its item an artifact.
TEST_F(ItemGeneratorRollsTest, UniqueAttributesAreRolledOncePerGame)
{
    for (std::int32_t seed : { 3, 4 }) {
        ItemGenerator game(seed);
        level->itemGenerator = &game;
        int fireJumps = 0;
        for (int i = 0; i < 250; ++i) {
            const auto boots = game.generateNewRandomItemOfType(level.get(), 0.f, 0.f, PAGE_GREAVES, 5, true, 0);
            if (hasType(*boots, ATTRIBUTE_FIRE_JUMP)) {
                ++fireJumps;
                EXPECT_TRUE(boots->artifact);
            }
        }
        EXPECT_EQ(fireJumps, 1) << "seed " << seed;
        EXPECT_EQ(game.spawnedUniqueAttributes.count(ATTRIBUTE_FIRE_JUMP), 1u);
    }
    level->itemGenerator = &generator;
}

// Bad luck takes the unique roll away: with magic find -10 and no permission, no unique ever comes.
TEST_F(ItemGeneratorRollsTest, NoUniqueAttributeWithoutPermissionOrLuck)
{
    for (int i = 0; i < 400; ++i) {
        const auto boots = make(PAGE_GREAVES, 5, false, -10);
        EXPECT_FALSE(hasType(*boots, ATTRIBUTE_FIRE_JUMP));
        EXPECT_FALSE(boots->artifact);
    }
    EXPECT_TRUE(generator.spawnedUniqueAttributes.empty());
}

// Which attribute fits which item.
TEST_F(ItemGeneratorRollsTest, AttributesFitTheItemsKindAndSlot)
{
    struct Case {
        std::int32_t attribute;
        std::int32_t itemType;
        bool allowed;
    };
    const Case cases[] = {
        { ATTRIBUTE_STR, BREAST_PLATE, true }, // any item
        { ATTRIBUTE_STR, POTION, true },
        { ATTRIBUTE_STA, BREAST_PLATE, false }, // never rolled
        { ATTRIBUTE_STA, DAGGER, false },
        { ATTRIBUTE_VIT, DAGGER, false }, // not on weapons
        { ATTRIBUTE_VIT, WOODEN_HELM, true },
        { ATTRIBUTE_RESIST_FIRE, SHORT_BOW, false },
        { ATTRIBUTE_RESIST_FIRE, POTION, true },
        { ATTRIBUTE_DEFENSE, PAGE_GLOVES, true }, // worn only
        { ATTRIBUTE_DEFENSE, DAGGER, false },
        { ATTRIBUTE_RESIST_ALL, KERCHIEF, true }, // two kinds only
        { ATTRIBUTE_RESIST_ALL, INCOMPLETE_RING, true },
        { ATTRIBUTE_RESIST_ALL, CROSS_AMULET, false },
        { ATTRIBUTE_CHEST_HEAL, INCOMPLETE_RING, true },
        { ATTRIBUTE_CHEST_HEAL, MYSTERY_RING, false },
        { ATTRIBUTE_LIFE_STEAL, DAGGER, true }, // melee
        { ATTRIBUTE_LIFE_STEAL, SHORT_BOW, false },
        { ATTRIBUTE_WEAPON_POISON, THROWING_DAGGER, false },
        { ATTRIBUTE_KNOCKBACK, THROWING_DAGGER, true }, // any weapon
        { ATTRIBUTE_KNOCKBACK, PAGE_GLOVES, false },
        { ATTRIBUTE_HOMING_ARROW, SHORT_BOW, true }, // ranged
        { ATTRIBUTE_HOMING_ARROW, DAGGER, false },
        { ATTRIBUTE_FLAME_AURA, WOODEN_HELM, true }, // by slot
        { ATTRIBUTE_FLAME_AURA, BREAST_PLATE, false },
        { ATTRIBUTE_REINCARNATE, CROSS_AMULET, true },
        { ATTRIBUTE_MAGIC_SHIELD, BREAST_PLATE, true },
        { ATTRIBUTE_WEAPON_REACH, PAGE_GLOVES, true },
        { ATTRIBUTE_MAGIC_FIND, MYSTERY_RING, true },
        { ATTRIBUTE_MAGIC_FIND, CROSS_AMULET, false },
        { ATTRIBUTE_FIRE_JUMP, PAGE_GREAVES, true },
        { ATTRIBUTE_FIRE_JUMP, PAGE_GLOVES, false },
        { ATTRIBUTE_FENNET, MYSTERY_RING, false }, // kinds' own
        { ATTRIBUTE_CRITICAL, DAGGER, false },
        { ATTRIBUTE_PRIMARY_END, DAGGER, false },
        { NUM_ATTRIBUTE_TYPES, DAGGER, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(generator.canHaveAttribute(c.attribute, *bare(c.itemType)), c.allowed)
            << ItemAttribute::getStringFromType(c.attribute) << " on " << c.itemType;
}

// Resistances stop once the item's resistances add up to more than nothing; the all-round one counts four times.
TEST_F(ItemGeneratorRollsTest, ResistancesStopAtTheLimit)
{
    struct Case {
        std::vector<std::pair<std::int32_t, float>> held;
        std::int32_t asked;
        bool allowed;
    };
    const Case cases[] = {
        { {}, ATTRIBUTE_RESIST_FIRE, true },
        { { { ATTRIBUTE_RESIST_FIRE, 1.f } }, ATTRIBUTE_RESIST_COLD, false },
        { { { ATTRIBUTE_RESIST_FIRE, 1.f } }, ATTRIBUTE_RESIST_ALL, false },
        { { { ATTRIBUTE_RESIST_FIRE, 1.f } }, ATTRIBUTE_STR, true },
        { { { ATTRIBUTE_RESIST_COLD, -2.f }, { ATTRIBUTE_RESIST_FIRE, 1.f } }, ATTRIBUTE_RESIST_ELEC, true },
        { { { ATTRIBUTE_RESIST_ALL, 1.f }, { ATTRIBUTE_RESIST_COLD, -3.f } }, ATTRIBUTE_RESIST_FIRE, false },
        { { { ATTRIBUTE_RESIST_ALL, 1.f }, { ATTRIBUTE_RESIST_COLD, -4.f } }, ATTRIBUTE_RESIST_FIRE, true },
        { { { ATTRIBUTE_DEFENSE, 5.f } }, ATTRIBUTE_RESIST_POISON, true },
    };
    for (const Case& c : cases) {
        const auto ring = bare(INCOMPLETE_RING);
        for (const auto& [type, value] : c.held)
            ring->addAttribute(ItemAttribute::make(value, type));
        EXPECT_EQ(generator.withinResistanceLimit(*ring, c.asked), c.allowed)
            << ItemAttribute::getStringFromType(c.asked) << " after " << c.held.size() << " held";
    }
}

// Through the real rolls: every rolled attribute fits its item and its item level, every primary value is the
// one its type takes, and resistances never climb above the limit.
TEST_F(ItemGeneratorRollsTest, RolledAttributesFitTheirItemAndLevel)
{
    const std::int32_t types[] = { DAGGER, SHORT_BOW, KERCHIEF, CROSS_AMULET, WOODEN_HELM, INCOMPLETE_RING,
        MYSTERY_RING, BREAST_PLATE, PAGE_GREAVES, PAGE_GLOVES, RING_OF_OMBRAK };
    for (std::int32_t itemLevel : { 0, 1, 2, 3, 6 }) {
        for (std::int32_t type : types) {
            for (int i = 0; i < 25; ++i) {
                const auto item = make(type, itemLevel, true, 9);
                int resistances = 0;
                for (const ItemAttribute& a : item->attributes) {
                    if (a.type >= ATTRIBUTE_RESIST_FIRE && a.type <= ATTRIBUTE_RESIST_ELEC)
                        resistances += static_cast<int>(a.value);
                    if (a.type == ATTRIBUTE_RESIST_ALL)
                        resistances += 4 * static_cast<int>(a.value);
                    if (a.innate)
                        continue;
                    const std::string what = ItemAttribute::getStringFromType(a.type) + " on " + std::to_string(type)
                        + " at level " + std::to_string(itemLevel);
                    EXPECT_TRUE(generator.canHaveAttribute(a.type, *item)) << what;
                    EXPECT_LE(ItemAttribute::getMinimumItemLevel(a.type), itemLevel) << what;
                    EXPECT_NE(a.type, ATTRIBUTE_STA) << what;
                    if (a.type == ATTRIBUTE_RESIST_ALL) {
                        EXPECT_TRUE(type == KERCHIEF || type == INCOMPLETE_RING) << what;
                    }
                    if (ItemAttribute::isPrimary(a.type)) {
                        EXPECT_TRUE(primaryValueFits(a.type, a.value)) << what << " = " << a.value;
                    }
                }
                // One resistance may take the sum from 0 to at most 4 (the all-round one): never beyond.
                EXPECT_LE(resistances, 4) << type;
            }
        }
    }
}

// Forcing the sign of a secondary attribute: a bonus, a malus (forcing both gives a malus), and a blessing
// marks it. Weapon poison has no malus: a forced bad roll of it adds nothing.
TEST_F(ItemGeneratorRollsTest, ForcedSecondaryAttributesTakeTheirSign)
{
    struct Case {
        std::int32_t itemType;
        bool forceGood;
        bool forceBad;
        bool blessed;
        int sign;
    };
    const Case cases[] = {
        { BREAST_PLATE, true, false, false, 1 },
        { BREAST_PLATE, false, true, false, -1 },
        { BREAST_PLATE, true, true, true, -1 },
        { DAGGER, true, false, true, 1 },
        { DAGGER, false, true, false, -1 },
    };
    for (const Case& c : cases) {
        int refused = 0;
        for (int i = 0; i < 200; ++i) {
            const auto item = bare(c.itemType);
            if (!generator.addSecondaryAttribute(*item, 0, c.forceGood, c.forceBad, c.blessed)) {
                ++refused;
                EXPECT_TRUE(item->attributes.empty());
                continue;
            }
            const ItemAttribute& added = item->attributes.back();
            EXPECT_GE(added.type, ATTRIBUTE_STR);
            EXPECT_LE(added.type, ATTRIBUTE_WEAPON_POISON);
            EXPECT_EQ(added.value > 0.f ? 1 : -1, c.sign) << ItemAttribute::getStringFromType(added.type);
            EXPECT_EQ(added.blessed, c.blessed);
            if (added.type == ATTRIBUTE_WEAPON_POISON) {
                EXPECT_EQ(added.value, 25.f);
            }
        }
        // Only a dagger's bad weapon poison is refused: one of its six secondaries.
        if (c.itemType == DAGGER && c.forceBad) {
            EXPECT_GT(refused, 10);
        } else {
            EXPECT_EQ(refused, 0) << c.itemType;
        }
    }
}

// An item no primary attribute fits: the roll says so and adds nothing.
TEST_F(ItemGeneratorRollsTest, APrimaryRollWithNothingToPickAddsNothing)
{
    for (std::int32_t type : { TREASURE_KEY, POTION, SCROLL }) {
        const auto item = bare(type);
        EXPECT_FALSE(generator.addPrimaryAttribute(6, true, *item)) << type;
        EXPECT_TRUE(item->attributes.empty()) << type;
    }
    EXPECT_TRUE(logContains("No possible attributes for item: "));
}

// Making one of the game's unique item types records it, so that no later pick offers it again; other types
// leave no record.
TEST_F(ItemGeneratorRollsTest, UniqueItemTypesAreRecordedWhenMade)
{
    for (std::int32_t type : { DAGGER, RING_OF_OMBRAK, POTION })
        make(type);
    EXPECT_TRUE(generator.spawnedUniqueItemTypes.empty());
    for (std::int32_t type : { 205, 210, 212 }) {
        make(type);
        EXPECT_EQ(generator.spawnedUniqueItemTypes.count(type), 1u) << type;
    }
    for (int i = 0; i < 200; ++i) {
        const std::int32_t ring = generator.pickItemType(LootTables::RINGS, 6);
        EXPECT_TRUE(ring != 205 && ring != 210) << ring;
        EXPECT_NE(generator.pickItemType(LootTables::THROWN, 6), 212);
    }
}

// A run's seed decides its loot, whatever else draws random numbers in between.
TEST_F(ItemGeneratorRollsTest, TheSameSeedMakesTheSameItems)
{
    const auto run = [&](std::int32_t seed, bool disturb) {
        ItemGenerator game(seed);
        level->itemGenerator = &game;
        std::vector<std::string> made;
        for (int i = 0; i < 60; ++i) {
            if (disturb) {
                seedRandom(static_cast<std::uint32_t>(1000 + i));
                randomInt();
            }
            const std::int32_t types[] = { DAGGER, BREAST_PLATE, PAGE_GREAVES, MYSTERY_RING, SHORT_BOW };
            const auto item
                = game.generateNewRandomItemOfType(level.get(), 0.f, 0.f, types[i % 5], i % 7, i % 3 == 0, i % 11 - 3);
            std::string record = std::to_string(item->itemType) + (item->cursed ? "c" : "") + "/"
                + std::to_string(item->seed) + "/" + item->prefix + "|" + item->suffix + "|" + item->artifactName;
            for (const ItemAttribute& a : item->attributes)
                record += " " + std::to_string(a.type) + ":" + std::to_string(a.value);
            made.push_back(record);
        }
        level->itemGenerator = &generator;
        return made;
    };
    const std::vector<std::string> first = run(42, false);
    EXPECT_EQ(run(42, true), first);
    EXPECT_NE(run(43, false), first);
}

} // namespace
