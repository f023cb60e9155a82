/*
 * Builds players through createPlayer in a small level and checks what set-up leaves on them:
 * stats, affinity trees, skills, carried items, background texts and status effect handling. Most
 * tests walk a table of rows, make a new player for each row and compare it with the expected
 * values. Helpers turn the player's trees, skills and inventory into plain lists first, so that
 * one comparison covers both content and order. The fixture owns the level, the entity list and
 * the item generator, and the level holds pointers to the other two. Several tests call
 * Player::initNewCharacter again on an existing player to show that the old character's state is
 * replaced.
 */
#include "player/PlayerSetup.h"
#include "base/Random.h"
#include "character/Affinity.h"
#include "character/CharacterBackground.h"
#include "combat/Skill.h"
#include "entity/Entity.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A player that can be made on its own: the step, drawing and contacts are not what these tests look at.
struct SetupPlayer : Player {
    SetupPlayer(Level* level, float x, float y, std::int32_t playerClass, std::int32_t paletteIndex)
        : Player(level, x, y, playerClass, paletteIndex)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// The stat trees every class but the skeleton ends with.
const std::vector<std::int32_t> STAT_TREES = { 17, 17, 17, 17, 17 };

// Keeps the order of the player's trees, so a comparison with a row fails on a wrong order as well
// as on a missing or extra tree.
std::vector<std::int32_t> treeTypes(const Player& player)
{
    std::vector<std::int32_t> types;
    for (const auto& tree : player.affinities)
        types.push_back(tree->type);
    return types;
}

// Position i of the result is skill i of the player, which is why the order of the spells matters
// in the expected lists.
std::vector<std::int32_t> skillTypes(const Player& player)
{
    std::vector<std::int32_t> types;
    for (const auto& skill : player.skills)
        types.push_back(skill->type);
    return types;
}

// The first list is taken by value and extended, so the caller's own list and the shared
// STAT_TREES stay as they were and can be used in row after row.
std::vector<std::int32_t> concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How the inventory took a kit item.
enum class Take { PICK_UP, EQUIP, WEAPON };

// A kit item in short: kind, count, how it was taken, prefix, what it adds to its kind's attributes (type and
// value, in type order), named by the run's item generator (whose prefix is then not compared).
struct Kit {
    // Left non-explicit so that a table row can write an item as a braced list. { 49, 1, WEAPON }
    // gives one item of type 49 in use as a weapon, with no prefix and no added attributes.
    Kit(std::int32_t type, std::int32_t n = 1, Take how = Take::PICK_UP, std::string name = {},
        std::vector<ItemAttribute> attrs = {}, bool anyName = false)
        : itemType(type)
        , count(n)
        , take(how)
        , prefix(std::move(name))
        , attributes(std::move(attrs))
        , randomName(anyName)
    {
    }
    std::int32_t itemType;
    std::int32_t count = 1;
    Take take = Take::PICK_UP;
    std::string prefix;
    std::vector<ItemAttribute> attributes;
    bool randomName = false;
    // A flag on either side is enough to skip the prefix, because the expected row carries it
    // while kitOf leaves it false. The attributes are compared as ordered lists, so a row has to
    // give them by ascending type.
    bool operator==(const Kit& other) const
    {
        return itemType == other.itemType && count == other.count && take == other.take
            && attributes == other.attributes && (randomName || other.randomName || prefix == other.prefix);
    }
};

// GoogleTest prints a value through this operator when a comparison fails. Without it a kit
// mismatch would show up as raw bytes. It sits in the same namespace as Kit so that the lookup
// finds it.
std::ostream& operator<<(std::ostream& out, const Kit& kit)
{
    out << "{" << kit.itemType << " x" << kit.count << " take " << int(kit.take) << " '" << kit.prefix << "'";
    for (const ItemAttribute& attribute : kit.attributes)
        out << " " << attribute.type << "=" << attribute.value;
    return out << (kit.randomName ? " named}" : "}");
}

// What the player carries, row-major over the grid: the weapons in use, the worn items, the rest.
std::vector<Kit> kitOf(const Player& player)
{
    const Inventory& inventory = player.inventory;
    std::vector<Kit> kit;
    for (int row = 0; row < Inventory::GRID_ROWS; ++row)
        for (int column = 0; column < Inventory::GRID_COLUMNS; ++column) {
            // The grid is indexed column first, while the loops run through the columns of one row
            // before moving to the next row. Expected kits are therefore listed left to right, top
            // row first.
            const std::shared_ptr<Item>& item = inventory.items[column][row];
            if (!item)
                continue;
            // An item counts as merely picked up until one of the checks below finds it. The
            // equipment check comes last, so it decides if an item is both a weapon in use and
            // worn.
            Take take = Take::PICK_UP;
            if (item == inventory.currMeleeItem || item == inventory.currRangeItem)
                take = Take::WEAPON;
            for (const std::shared_ptr<Item>& worn : inventory.equipment)
                if (worn == item)
                    take = Take::EQUIP;
            // What the kit added to the kind's own attributes, by type.
            const Item plain(nullptr, 0.f, 0.f, item->itemType, 1);
            std::vector<ItemAttribute> own;
            for (const ItemAttribute& attribute : item->attributes) {
                // These two are kept apart because a value of 0 is meaningful. An attribute that
                // the kind lacks has base 0 and must still be listed when its value is 0, as with
                // { ATTRIBUTE_BURN, 0 } on item 85.
                float base = 0.f;
                bool innate = false;
                for (const ItemAttribute& kind : plain.attributes)
                    if (kind.type == attribute.type) {
                        base = kind.value;
                        innate = true;
                    }
                // An attribute the kind already has is listed only when its value differs, and
                // then as the difference. If the kind had 2 and the item 5, the entry would be 3;
                // if both had 2, there would be no entry.
                if (!innate || attribute.value != base)
                    own.push_back({ attribute.type, attribute.value - base });
            }
            // Sorting makes the result independent of the order in which the set-up code added the
            // attributes.
            std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.type < b.type; });
            kit.push_back({ item->itemType, item->count, take, item->prefix, own });
        }
    return kit;
}

// Counts filled grid slots and not units, so a stack is one item: the 30 pieces of type 3 that
// class 1 carries add 1.
std::size_t itemCount(const Player& player)
{
    std::size_t n = 0;
    for (const auto& column : player.inventory.items)
        for (const auto& item : column)
            n += item != nullptr;
    return n;
}

// Short names for the scoped enumerators, so that the kit tables stay readable.
constexpr auto WEAPON = Take::WEAPON;
constexpr auto EQUIP = Take::EQUIP;
constexpr auto PICK_UP = Take::PICK_UP;

// GoogleTest makes a new fixture object for each test, so no level, entity or generator state
// carries over from one test to the next.
class PlayerSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Entity::initEntityStringIdentifiers();
        level = std::make_unique<Level>(1, 1, 20, 10, 0);
        // The level receives the addresses of the fixture's own list and generator. Both must be
        // in place before the first player is made, since the starting kit is created during that
        // call.
        level->setEntities(&entities);
        level->itemGenerator = &generator;
    }
    void TearDown() override
    {
        // Runs while the level still exists. Each entity is detached from it first and the list is
        // emptied after that, so no entity in the list is released with its level pointer still
        // set.
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
    }

    // The class number is cast without a range check, which lets a test pass a number such as 9
    // that has no entry in the class table.
    std::shared_ptr<SetupPlayer> make(std::int32_t playerClass, std::uint8_t background)
    {
        return createPlayer<SetupPlayer>(level.get(), 40.f, 30.f, static_cast<PlayerClass>(playerClass), background, 0);
    }

    // Members are destroyed in reverse order, so the level goes first and the list and generator
    // it points to outlive it. Keep the level declared after them.
    ItemGenerator generator { 7 };
    EntityList entities;
    std::unique_ptr<Level> level;
};

TEST_F(PlayerSetupTest, EachClassStartsWithItsStatsTreesSpellsAndKit)
{
    // The kit is in grid order and the trees and skills are in the player's own order. Every row
    // is run with background 0, so the values are those of the class alone.
    struct Row {
        std::int32_t playerClass;
        std::vector<std::int32_t> baseStats;
        std::vector<std::int32_t> trees;
        std::vector<std::int32_t> skills;
        std::vector<Kit> kit;
    };
    // Two weapons in one row are no contradiction: class 1 has 45 and 93 in use together, one as
    // the melee and one as the ranged item. Class 5 has no trees at all, while classes 6 and 9
    // still get the common stat trees.
    const Row rows[] = {
        { 0, { 3, 2, 5, 1, 0, 3, 0 }, concat({ 13, 15, 16 }, STAT_TREES), {}, { { 49, 1, WEAPON } } },
        { 1, { 1, 4, 3, 1, 0, 3, 1 }, concat({ 0, 2, 12, 11 }, STAT_TREES), {},
            { { 45, 1, WEAPON }, { 93, 1, WEAPON, "", {}, true }, { 3, 30, PICK_UP } } },
        { 2, { 0, 2, 1, 1, 0, 10, 0 }, concat({ 1, 3, 5, 21 }, STAT_TREES), { 11, 10 }, { { 79, 1, WEAPON } } },
        { 3, { 3, 4, 5, 1, 3, 4, 1 }, concat({ 18, 19, 20 }, STAT_TREES), {}, {} },
        { 4, { 3, 2, 2, 1, 1, 1, 1 }, concat({ 22, 23, 24, 25 }, STAT_TREES), {},
            { { 55, 1, WEAPON }, { 213, 1, PICK_UP } } },
        { 5, { 0, 0, 0, 0, 0, 0, 0 }, {}, {}, {} },
        { 6, { 0, 0, 0, 0, 0, 0, 0 }, STAT_TREES, {}, {} },
        // A class beyond the table keeps the stats it had and starts with a club.
        { 9, { 0, 0, 0, 0, 0, 0, 0 }, STAT_TREES, {}, { { 55, 1, WEAPON } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("class " + std::to_string(row.playerClass));
        auto player = make(row.playerClass, 0);
        EXPECT_EQ(player->level, level.get());
        EXPECT_EQ(player->baseStats, row.baseStats);
        EXPECT_EQ(player->isSkeleton, row.playerClass == 5);
        EXPECT_EQ(player->affinityPoints, 0);
        EXPECT_EQ(treeTypes(*player), row.trees);
        EXPECT_EQ(skillTypes(*player), row.skills);
        EXPECT_EQ(kitOf(*player), row.kit);
        // The expected kit is complete, so one extra item from the random draw would raise the
        // count above the size of the row's list.
        EXPECT_EQ(itemCount(*player), row.kit.size()) << "no random consumable";
        // Full health for the new stats.
        EXPECT_EQ(player->hp, player->maxHp);
    }
}

TEST_F(PlayerSetupTest, BackgroundsAdjustTheClassValues)
{
    // The defaults are the values a background leaves alone, so a row names a field only up to the
    // last one that changes. Farsighted, for example, has to spell out two zeros to reach the
    // light radius of 7.
    struct Row {
        std::int32_t playerClass;
        std::uint8_t background;
        std::vector<std::int32_t> baseStats;
        std::int32_t affinityPoints = 0;
        std::int32_t merchantCount = 0;
        std::int32_t lightRadius = 6;
        bool rangedDamageBonus = false;
        std::int32_t mortalCount = 0;
        std::int32_t poisonResistance = 0;
    };
    // The first row is the yardstick for the other class 0 rows. Strong moves stat 0 from 3 to 5
    // and stat 5 from 3 to 1. Faithless Heathen ends at -13 both for class 0, whose last stat
    // starts at 0, and for class 3, where it starts at 1, so the stat is set there and not lowered
    // by a fixed amount.
    const Row rows[] = {
        { 0, 0, { 3, 2, 5, 1, 0, 3, 0 } }, { 0, 1, { 5, 2, 5, 1, 0, 1, 0 } }, // Strong
        { 0, 3, { 2, 1, 5, 1, 0, 3, 0 } }, // Bookworm
        { 0, 6, { 3, 2, 5, 1, 0, 3, 0 }, 0, 1 }, // Raised by Merchant
        { 0, 8, { 3, 2, 5, 1, 0, 3, 0 }, 0, 0, 7, true }, // Farsighted
        { 0, 11, { 3, 2, 5, 3, 0, 3, 0 } }, // Nimble
        { 0, 14, { 3, 2, 5, 1, 0, 3, 0 }, 0, 0, 6, false, 1 }, // Death's Acolyte
        { 0, 10, { 3, 2, 5, 1, 0, 3, 0 }, 0, 0, 6, false, 0, 1 }, // Snake Eater
        { 1, 2, { 1, 4, 3, 1, 0, 3, -2 }, 1 }, // Experienced
        { 0, 22, { 3, 2, 5, 0, 0, 3, 0 } }, // Tinkerer
        { 0, 31, { 3, 2, 5, 1, 0, 3, -13 } }, // Faithless Heathen
        { 3, 31, { 3, 4, 5, 1, 3, 4, -13 } }, { 2, 9, { 0, 2, 1, 1, 0, 10, 0 } }, // a background without set-up effects
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("class " + std::to_string(row.playerClass) + ", background " + std::to_string(row.background));
        auto player = make(row.playerClass, row.background);
        EXPECT_TRUE(player->hasBackground(row.background));
        EXPECT_EQ(player->baseStats, row.baseStats);
        EXPECT_EQ(player->affinityPoints, row.affinityPoints);
        EXPECT_EQ(player->merchantCount, row.merchantCount);
        EXPECT_EQ(player->lightRadius, row.lightRadius);
        EXPECT_EQ(player->rangedDamageBonus, row.rangedDamageBonus);
        EXPECT_EQ(player->mortalCount, row.mortalCount);
        EXPECT_EQ(player->poisonResistance, row.poisonResistance);
    }
}

TEST_F(PlayerSetupTest, StartingKitFollowsClassAndBackground)
{
    // A row lists the whole kit, so a background that swaps a class item shows up as a
    // replacement. Class 4 with background 19 has 62 where its club 55 would be, yet keeps item
    // 213.
    struct Row {
        std::int32_t playerClass;
        std::uint8_t background;
        std::vector<Kit> kit;
    };
    const Row rows[] = {
        { 0, 17,
            { { 49, 1, WEAPON },
                { 163, 1, EQUIP, "Weathered", { { ATTRIBUTE_DEX, -2 }, { ATTRIBUTE_DEFENSE, 4 } } } } },
        // Exactly one bow: the crossbow takes the short bow's place.
        { 1, 16,
            { { 45, 1, WEAPON },
                { 95, 1, WEAPON, "Enchanted",
                    { { ATTRIBUTE_ARROW_NO_GRAVITY, 0 }, { ATTRIBUTE_ARROW_TRAJECTORY, 0 } } },
                { 3, 30, PICK_UP } } },
        { 2, 15,
            { { 79, 1, WEAPON }, { 211, 1, EQUIP, "", { { ATTRIBUTE_MAGE_HEIRLOOM, 0 }, { ATTRIBUTE_INT, 3 } } } } },
        { 3, 18,
            { { 85, 1, WEAPON, "Elemental",
                { { ATTRIBUTE_BURN, 0 }, { ATTRIBUTE_FREEZE, 0 }, { ATTRIBUTE_SHOCK, 0 } } } } },
        { 4, 19, { { 62, 1, WEAPON, "Heavy", { { ATTRIBUTE_SLOW_ON_STRIKE, 0 } } }, { 213, 1, PICK_UP } } },
        { 0, 5,
            { { 49, 1, WEAPON }, { 100, 5, PICK_UP },
                { 128, 1, EQUIP, "Charred", { { ATTRIBUTE_FLAME_AURA, 1 }, { ATTRIBUTE_LUK, 1 } } } } },
        { 0, 7, { { 49, 1, WEAPON }, { 208, 1, EQUIP, "", { { ATTRIBUTE_CRITICAL, 10 } } } } },
        { 0, 10, { { 49, 1, WEAPON }, { 7, 3, PICK_UP } } },
        { 0, 22, { { 49, 1, WEAPON }, { 212, 1, PICK_UP } } },
        // Two boomerangs; the first is equipped only while no ranged weapon is in use.
        { 0, 23, { { 49, 1, WEAPON }, { 101, 1, WEAPON }, { 101, 1, PICK_UP } } },
        { 1, 23,
            { { 45, 1, WEAPON }, { 93, 1, WEAPON, "", {}, true }, { 3, 30, PICK_UP }, { 101, 1, PICK_UP },
                { 101, 1, PICK_UP } } },
        // Class 6 gets the background's items only, the skeleton nothing at all.
        { 6, 7, { { 208, 1, EQUIP, "", { { ATTRIBUTE_CRITICAL, 10 } } } } },
        { 5, 5, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("class " + std::to_string(row.playerClass) + ", background " + std::to_string(row.background));
        auto player = make(row.playerClass, row.background);
        // The comparison covers order, count, use, prefix and added attributes in one step, so an
        // item that is present but not equipped fails as well.
        EXPECT_EQ(kitOf(*player), row.kit);
        // Every kit item was made in the player's level.
        for (const auto& column : player->inventory.items)
            for (const auto& item : column)
                EXPECT_TRUE(!item || item->level == level.get());
    }
}

TEST_F(PlayerSetupTest, EveryBackgroundComesWithItsNameAndLines)
{
    // The lines themselves are not compared, just how many there are, so rewording a pro or con
    // leaves this test alone while adding or dropping one does not.
    struct Row {
        const char* name;
        std::size_t pros;
        std::size_t cons;
    };
    // By type, 0 to 31.
    const Row rows[] = { { "No Background", 0, 0 }, { "Strong", 2, 1 }, { "Experienced", 1, 1 }, { "Bookworm", 1, 2 },
        { "Survivor", 1, 0 }, { "Illiterate", 2, 1 }, { "Raised by Merchant", 2, 0 }, { "Wanted", 1, 1 },
        { "Farsighted", 2, 0 }, { "Ascetic", 1, 1 }, { "Snake Eater", 3, 1 }, { "Nimble", 2, 0 },
        { "Wisp Curse", 0, 0 }, { "Synchronized", 0, 0 }, { "Death's Acolyte", 1, 1 }, { "Heirloom", 1, 0 },
        { "Crossbow", 1, 1 }, { "Armored", 1, 0 }, { "Will of the Elements", 1, 0 }, { "Flail Wielder", 1, 1 },
        { "Potion Addict", 1, 0 }, { "Stoic", 2, 0 }, { "Tinkerer", 1, 1 }, { "Boomerang", 1, 0 },
        { "Mimic Whisperer", 0, 0 }, { "Bloody Adherent", 1, 0 }, { "Disciple of the Smith", 1, 0 },
        { "Disciple of the Scholar", 1, 0 }, { "Cursed Adherent", 1, 0 }, { "Acolyte of Light", 1, 0 },
        { "Acolyte of Chaos", 1, 1 }, { "Faithless Heathen", 1, 1 } };
    // The loop below indexes the table by type. A background added without a row, or a row without
    // a background, stops the build here instead of reading past the end.
    static_assert(std::size(rows) == CharacterBackground::TYPE_COUNT);
    for (std::uint8_t type = 0; type < CharacterBackground::TYPE_COUNT; ++type) {
        // Cast to int because a std::uint8_t would be written to the trace as a character.
        SCOPED_TRACE(static_cast<int>(type));
        // The remainder spreads the backgrounds over classes 0 to 4 and keeps the skeleton, class
        // 5, out: type 31 is made with class 1.
        auto player = make(type % 5, type);
        EXPECT_EQ(player->background.type, type);
        EXPECT_EQ(player->background.name, rows[type].name);
        EXPECT_FALSE(player->background.description.empty());
        EXPECT_EQ(player->background.pros.size(), rows[type].pros);
        EXPECT_EQ(player->background.cons.size(), rows[type].cons);
    }
    // A new character takes the new background's texts, and none of the old lines.
    auto player = make(0, 10);
    // The player was made with background 10, which has three pros and one con. If the new lines
    // were added to the old ones, the lists would not be empty afterwards.
    Player::initNewCharacter(12, player, {}, true);
    EXPECT_EQ(player->background.name, "Wisp Curse");
    EXPECT_TRUE(player->background.pros.empty() && player->background.cons.empty());
}

TEST_F(PlayerSetupTest, AStoicShortensHarmfulStatusEffectsOnly)
{
    // Remaining steps expected for two effects that are both inflicted for 300. The second one is
    // helpful and must keep its full time even for the Stoic.
    struct Row {
        std::uint8_t background;
        std::int32_t poisoned;
        std::int32_t speedy;
    };
    const Row rows[] = { { 21, 199, 300 }, { 0, 300, 300 }, { 11, 300, 300 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.background));
        auto player = make(0, row.background);
        player->inflictStatusEffect(STATUS_POISONED, 300, 0.01f, nullptr);
        player->inflictStatusEffect(STATUS_SPEEDY, 300, 1.f, nullptr);
        // An assertion and not an expectation, since the next lines dereference the effects and
        // must not run if one is absent.
        ASSERT_TRUE(player->hasStatusEffect(STATUS_POISONED) && player->hasStatusEffect(STATUS_SPEEDY));
        EXPECT_EQ(player->getStatusEffect(STATUS_POISONED)->remaining, row.poisoned);
        EXPECT_EQ(player->getStatusEffect(STATUS_SPEEDY)->remaining, row.speedy);
    }
}

TEST_F(PlayerSetupTest, AMageStartsWithItsSpellsAndAnAcolyteOfLightWithCircleOfLightThird)
{
    auto mage = make(2, 0);
    EXPECT_EQ(skillTypes(*mage), (std::vector<std::int32_t> { 11, 10 }));
    auto acolyte = make(2, 29);
    // The background's spell comes after the two of the class, and the index checks below depend
    // on that order.
    EXPECT_EQ(skillTypes(*acolyte), (std::vector<std::int32_t> { 11, 10, 18 }));
    // Every new skill went on the quick list; the last one is selected.
    EXPECT_EQ(acolyte->quickSkills.size(), 3u);
    // An index into the skills counted from 0, so 2 is the third and last one added.
    EXPECT_EQ(acolyte->currentSkill, 2);
    EXPECT_TRUE(acolyte->skills[2]->selected);
    // Their charges come from their kinds: Frost Nova holds at least its tier's 3, Eleclance has no limit and
    // Circle of Light always 4.
    EXPECT_GE(acolyte->skills[0]->charges, 3);
    // A count of -1 stands for no limit.
    EXPECT_EQ(acolyte->skills[1]->charges, -1);
    EXPECT_EQ(acolyte->skills[2]->charges, 4);
}

TEST_F(PlayerSetupTest, OnlyASetUpWithAnAffinityListGivesARandomConsumable)
{
    auto player = make(0, 0);
    for (std::uint32_t seed : { 1u, 2u, 3u, 4u }) {
        SCOPED_TRACE(seed);
        // Several seeds make the random pick vary while each run stays repeatable. The same player
        // is set up again in every pass, so leftovers from the pass before would push the item
        // count above 2.
        seedRandom(seed);
        // The given list takes the place of the class's own trees, so 15 is absent from the result
        // although class 0 normally has it. The common stat trees are still added.
        Player::initNewCharacter(0, player, { 13, 16 }, false);
        EXPECT_EQ(treeTypes(*player), concat({ 13, 16 }, STAT_TREES));
        // Must hold before the grid is read. With two items the sword is in column 0 and the
        // consumable beside it in column 1, both in row 0.
        ASSERT_EQ(itemCount(*player), 2u) << "the sword and one consumable";
        EXPECT_EQ(player->inventory.items[0][0]->itemType, 49);
        const std::shared_ptr<Item>& consumable = player->inventory.items[1][0];
        ASSERT_TRUE(consumable);
        EXPECT_TRUE(consumable->isScroll() || consumable->isPotion());
    }
    // The last argument skips the items. Even with an affinity list, which gave a consumable
    // above, the inventory ends up empty.
    Player::initNewCharacter(0, player, { 13 }, true);
    EXPECT_EQ(itemCount(*player), 0u) << "skipped items, and nothing of the last set-up kept";
}

TEST_F(PlayerSetupTest, ANewCharacterReplacesEverythingTheOldOneHad)
{
    // A mage with background 29 has three skills, which gives the second set-up something to
    // remove in each of the lists checked below.
    auto player = make(2, 29);
    player->quickCastOption = true;
    player->controlSkill(0, 4);
    // Makes sure that a pointer to an old skill is really stored, as the check after the new
    // set-up would otherwise prove nothing.
    ASSERT_NE(player->controlledSkills[0], nullptr);

    // The call below takes a background but no class, so the class has to be changed on the player
    // beforehand.
    player->playerClass = CLASS_KNIGHT;
    Player::initNewCharacter(0, player, {}, false);
    EXPECT_TRUE(player->skills.empty());
    // No pointer into the old skills survives.
    EXPECT_TRUE(player->quickSkills.empty());
    // The list keeps its four places and each is null; it is not merely shortened.
    EXPECT_EQ(player->controlledSkills, (std::vector<Skill*>(4, nullptr)));
    EXPECT_EQ(treeTypes(*player), concat({ 13, 15, 16 }, STAT_TREES));
    EXPECT_EQ(kitOf(*player), (std::vector<Kit> { { 49, 1, WEAPON } }));
}

TEST_F(PlayerSetupTest, SnowballsOnlyOnASnowyCampLevel)
{
    // The snow and the camp are needed together, so each is also tried without the other.
    struct Row {
        std::int32_t feel;
        bool camp;
        bool snowballs;
    };
    const Row rows[]
        = { { Level::FEEL_SNOW, true, true }, { Level::FEEL_SNOW, false, false }, { Level::FEEL_NONE, true, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.feel) + (row.camp ? " camp" : ""));
        // Both level fields are set before the player is made, because the snowballs are handed
        // out during set-up.
        level->levelFeel = row.feel;
        level->isIntermission = row.camp;
        // Class 3 has no items of its own, so the snowballs are the whole kit or the kit is empty.
        auto player = make(3, 0);
        const std::vector<Kit> snowballs = { { 103, 20, PICK_UP } };
        EXPECT_EQ(kitOf(*player), row.snowballs ? snowballs : std::vector<Kit> {});
    }
}

TEST_F(PlayerSetupTest, BaseStatsForEveryPlayerOfTheList)
{
    auto knight = make(0, 0);
    auto ranger = make(4, 0);
    // Seven nines match no class in any position, so a value the call failed to write would stand
    // out.
    knight->baseStats.assign(7, 9);
    ranger->baseStats.assign(7, 9);
    // The null entry in the middle must be skipped without stopping the walk, which the ranger
    // after it shows.
    initAllPlayersBaseStats({ knight, nullptr, ranger });
    EXPECT_EQ(knight->baseStats, (std::vector<std::int32_t> { 3, 2, 5, 1, 0, 3, 0 }));
    EXPECT_EQ(ranger->baseStats, (std::vector<std::int32_t> { 3, 2, 2, 1, 1, 1, 1 }));
}

} // namespace
