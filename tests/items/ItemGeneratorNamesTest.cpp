// The names of rolled items and the artifact rewards: an artifact's own name (never given twice in a game while
// names last), an attribute's prefix or suffix, a flattering or unflattering adjective; an artifact reward's
// extra attributes by floor and new game plus.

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
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t MAGIC_STONE = 110; // carries luck by its kind
constexpr std::int32_t SHRUNKEN_HEAD = 118; // carries two attributes by its kind
constexpr std::int32_t WOODEN_HELM = 123;
constexpr std::int32_t PAGE_GREAVES = 171;
constexpr std::int32_t RING_OF_FENNET = 205; // its own unique attribute, its own name
constexpr std::int32_t HEIRLOOM_RING = 211;

class ItemGeneratorNamesTest : public ItemLevelTest {
protected:
    void SetUp() override
    {
        generator = ItemGenerator(5);
        ItemLevelTest::SetUp();
    }

    // An item of the kind carrying the given rolled attributes.
    static std::shared_ptr<Item> carrying(std::int32_t itemType, std::vector<std::int32_t> rolled, bool cursed = false)
    {
        auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, itemType, 1);
        item->cursed = cursed;
        for (std::int32_t type : rolled)
            item->addAttribute(ItemAttribute::make(1.f, type));
        return item;
    }

    static bool among(const std::string& word, const std::vector<std::string>& words)
    {
        return std::find(words.begin(), words.end(), word) != words.end();
    }

    // The head of an artifact name: an owner, alone or followed by a blank and an adjective.
    bool isArtifactHead(const std::string& head) const
    {
        if (among(head, generator.artifactOwners))
            return true;
        const size_t blank = head.find(' ');
        return blank != std::string::npos && among(head.substr(0, blank), generator.artifactOwners)
            && among(head.substr(blank + 1), generator.artifactAdjectives);
    }

};

TEST_F(ItemGeneratorNamesTest, WordListsHoldTheirWords)
{
    EXPECT_EQ(generator.goodPrefixes.size(), 26u);
    EXPECT_EQ(generator.badPrefixes.size(), 21u);
    EXPECT_EQ(generator.artifactOwners.size(), 12u);
    EXPECT_EQ(generator.artifactAdjectives.size(), 11u);
    EXPECT_EQ(generator.artifactNouns.size(), 12u);
    EXPECT_EQ(generator.goodPrefixes.front(), "Sparkling");
    EXPECT_EQ(generator.badPrefixes.back(), "Vile");
    EXPECT_EQ(generator.artifactNouns.back(), "Sorrow");
    EXPECT_TRUE(generator.usedArtifactNames.empty());
}

// Which name an item takes from what it carries.
TEST_F(ItemGeneratorNamesTest, ItemsAreNamedFromTheirRolledAttributes)
{
    struct Case {
        const char* what;
        std::int32_t itemType;
        std::vector<std::int32_t> rolled;
        bool cursed;
        const char* prefix; // nullptr: one of the good prefixes; "~": one of the bad ones
        const char* suffix;
    };
    const Case cases[] = {
        { "one rolled attribute gives its prefix", PAGE_GREAVES, { ATTRIBUTE_DOUBLE_JUMP }, false, "Raccoon", "" },
        { "cursed, its cursed prefix", PAGE_GREAVES, { ATTRIBUTE_DOUBLE_JUMP }, true, "Squirrel", "" },
        { "cursed without a cursed variant, the plain one", PAGE_GREAVES, { ATTRIBUTE_HEAVY }, true, "Metal", "" },
        { "a helm's aura", WOODEN_HELM, { ATTRIBUTE_FREEZE_AURA }, false, "Chilling", "" },
        { "a suffix", DAGGER, { ATTRIBUTE_EMITS_SPIRITS }, false, "", "of the Spirits" },
        { "the kind's attribute does not count", MAGIC_STONE, { ATTRIBUTE_TRUE_SIGHT }, false, "Unbounded", "" },
        { "two rolled, a flattering adjective", DAGGER, { ATTRIBUTE_LIFE_STEAL, ATTRIBUTE_STR }, false, nullptr, "" },
        { "two rolled and cursed, an unflattering one", DAGGER, { ATTRIBUTE_LIFE_STEAL, ATTRIBUTE_STR }, true, "~",
            "" },
        { "two by its kind, none rolled", SHRUNKEN_HEAD, {}, false, nullptr, "" },
        { "one by its kind, none rolled: unchanged", MAGIC_STONE, {}, false, "", "" },
        { "nothing at all: unchanged", DAGGER, {}, false, "", "" },
    };
    for (const Case& c : cases) {
        const auto item = carrying(c.itemType, c.rolled, c.cursed);
        generator.setRandomName(*item);
        if (c.prefix == nullptr) {
            EXPECT_TRUE(among(item->prefix, generator.goodPrefixes)) << c.what << ": " << item->prefix;
        } else if (std::string(c.prefix) == "~") {
            EXPECT_TRUE(among(item->prefix, generator.badPrefixes)) << c.what << ": " << item->prefix;
        } else {
            EXPECT_EQ(item->prefix, c.prefix) << c.what;
        }
        EXPECT_EQ(item->suffix, c.suffix) << c.what;
        EXPECT_EQ(item->artifactName, "") << c.what;
    }
    EXPECT_TRUE(generator.usedArtifactNames.empty());
}

// A unique attribute gives an artifact name: an owner, two times in three an adjective, and a noun; the item's
// suffix stays. The rings that name themselves keep their names.
TEST_F(ItemGeneratorNamesTest, UniqueAttributesGiveAnArtifactName)
{
    int withAdjective = 0;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        const auto boots = carrying(PAGE_GREAVES, { ATTRIBUTE_DOUBLE_JUMP, ATTRIBUTE_FIRE_JUMP });
        boots->suffix = "of Old";
        generator.setRandomName(*boots);
        EXPECT_TRUE(isArtifactHead(boots->prefix)) << boots->prefix;
        EXPECT_TRUE(among(boots->artifactName, generator.artifactNouns)) << boots->artifactName;
        EXPECT_EQ(boots->suffix, "of Old");
        EXPECT_EQ(generator.usedArtifactNames.count(boots->prefix + " " + boots->artifactName + " "), 1u);
        withAdjective += among(boots->prefix, generator.artifactOwners) ? 0 : 1;
    }
    EXPECT_NEAR(static_cast<double>(withAdjective) / n, 2.0 / 3.0, 0.08);

    // Named by their kind, whatever they carry.
    const size_t given = generator.usedArtifactNames.size();
    for (std::int32_t ring : { RING_OF_FENNET, 209, 210 }) {
        const auto item = carrying(ring, { ATTRIBUTE_STR, ATTRIBUTE_MAGE_HEIRLOOM });
        generator.setRandomName(*item);
        EXPECT_EQ(item->prefix, "") << ring;
        EXPECT_EQ(item->artifactName, "") << ring;
    }
    EXPECT_EQ(generator.usedArtifactNames.size(), given);
    // Another named ring is named like any artifact.
    const auto heirloom = carrying(HEIRLOOM_RING, { ATTRIBUTE_MAGE_HEIRLOOM });
    generator.setRandomName(*heirloom);
    EXPECT_TRUE(isArtifactHead(heirloom->prefix)) << heirloom->prefix;
}

// Two artifacts of one game never share a name while twenty tries find a new one; once every name is given,
// the last try's name is given again.
TEST_F(ItemGeneratorNamesTest, ArtifactNamesAreNotRepeatedWhileNamesLast)
{
    std::set<std::string> names;
    for (int i = 0; i < 600; ++i) {
        const auto item = carrying(DAGGER, { ATTRIBUTE_SPLASH_ATTACK });
        generator.setRandomName(*item);
        EXPECT_TRUE(names.insert(item->prefix + " " + item->artifactName).second)
            << "given twice: " << item->prefix << " " << item->artifactName;
    }
    EXPECT_EQ(generator.usedArtifactNames.size(), 600u);

    for (const std::string& owner : generator.artifactOwners)
        for (const std::string& noun : generator.artifactNouns) {
            generator.usedArtifactNames.insert(owner + " " + noun + " ");
            for (const std::string& adjective : generator.artifactAdjectives)
                generator.usedArtifactNames.insert(owner + " " + adjective + " " + noun + " ");
        }
    ASSERT_EQ(generator.usedArtifactNames.size(), 1728u);
    const auto late = carrying(DAGGER, { ATTRIBUTE_SPLASH_ATTACK });
    generator.setRandomName(*late);
    EXPECT_TRUE(isArtifactHead(late->prefix));
    EXPECT_TRUE(among(late->artifactName, generator.artifactNouns));
    EXPECT_EQ(generator.usedArtifactNames.size(), 1728u);
}

// Without artifact words the item keeps its name and the fault is logged.
TEST_F(ItemGeneratorNamesTest, MissingArtifactWordsLeaveTheName)
{
    for (int emptied = 0; emptied < 3; ++emptied) {
        ItemGenerator game(9);
        (emptied == 0 ? game.artifactOwners : emptied == 1 ? game.artifactAdjectives : game.artifactNouns).clear();
        const auto item = carrying(DAGGER, { ATTRIBUTE_SPLASH_ATTACK });
        item->prefix = "Old";
        game.setRandomName(*item);
        EXPECT_EQ(item->prefix, "Old") << emptied;
        EXPECT_EQ(item->artifactName, "") << emptied;
        EXPECT_TRUE(game.usedArtifactNames.empty());
    }
    EXPECT_TRUE(logContains("ItemGenerator::setRandomName artifact prefix/noun/suffixes empty."));

    // Without adjectives for several attributes the item keeps its prefix too.
    ItemGenerator game(9);
    game.goodPrefixes.clear();
    const auto item = carrying(DAGGER, { ATTRIBUTE_LIFE_STEAL, ATTRIBUTE_STR });
    game.setRandomName(*item);
    EXPECT_EQ(item->prefix, "");
}

// A weapon-or-armour table with nothing to offer makes no reward rather than an item of no kind.
TEST_F(ItemGeneratorNamesTest, NoArtifactWhenTheTableOffersNothing)
{
    generator.lootTables.erase(LootTables::WEAPON_OR_ARMOUR);
    EXPECT_EQ(generator.generateArtifact(level.get(), 0.f, 0.f, 0), nullptr);
    EXPECT_TRUE(logContains("ItemGenerator::generateArtifact: loot table 16 has nothing for floor 3"));
}

// An artifact reward: a weapon or armour piece, never cursed (even for the unluckiest finder), identified with a
// flash, glowing, with one extra good attribute for every step of the square root of its floor (new game plus
// counting twelve floors more).
TEST_F(ItemGeneratorNamesTest, ArtifactRewardsGrowWithTheFloorAndNewGamePlus)
{
    struct Case {
        std::int32_t floor;
        bool newGamePlus;
        const char* line;
    };
    const Case cases[] = {
        { 0, false, "Floor: 0 Num Extra Attributes: 1" },
        { 2, false, "Floor: 2 Num Extra Attributes: 1" },
        { 3, false, "Floor: 3 Num Extra Attributes: 2" },
        { 8, false, "Floor: 8 Num Extra Attributes: 3" },
        { 0, true, "Floor: 12 Num Extra Attributes: 3" },
        { 3, true, "Floor: 15 Num Extra Attributes: 4" },
    };
    for (const Case& c : cases) {
        level->floor = c.floor;
        level->newGamePlus = c.newGamePlus;
        for (int i = 0; i < 15; ++i) {
            const std::shared_ptr<Item> reward = generator.generateArtifact(level.get(), 16.f, 8.f, -50);
            ASSERT_NE(reward, nullptr) << c.line;
            EXPECT_TRUE(reward->isWeapon() || reward->isArmor()) << reward->itemType;
            EXPECT_FALSE(reward->cursed) << c.line;
            EXPECT_TRUE(reward->identified);
            EXPECT_TRUE(reward->glowing);
            EXPECT_EQ(reward->whiteFlash, 20) << c.line; // it always had something to hide
            if (reward->artifact && !reward->artifactName.empty()) {
                EXPECT_TRUE(among(reward->artifactName, generator.artifactNouns));
            }
        }
        EXPECT_TRUE(logContains(c.line)) << c.line;
    }
}

} // namespace
