// Reading scrolls: what each one does to the reader, the level and the item it is applied to, through
// Item::use on a scroll in a real player's inventory grid.
#include "items/Inventory.h"
#include "items/ItemWorld.h"
#include "level/Tile.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t MAGIC_MAPPING_SCROLL = 34;
constexpr std::int32_t ENCHANT_SCROLL = 35;
constexpr std::int32_t TELEPORT_SCROLL = 36;
constexpr std::int32_t RECHARGE_SCROLL = 38;
constexpr std::int32_t UNCURSE_SCROLL = 39;
constexpr std::int32_t IDENTIFY_SCROLL = 40;
constexpr std::int32_t JUMP_SCROLL = 41;

// 12 x 5 tiles: open air over a solid floor, no side walls.
const std::vector<std::string> ROOM
    = { "............", "............", "............", "............", "############" };

class ItemScrollTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        makeLevel(ROOM);
        // The statistics are static and shared by all tests in the process. Without a reset,
        // counts such as "scrolls_read" would include reads from earlier tests.
        Stats::reset();
    }
    void TearDown() override
    {
        Stats::reset();
        ItemWorldTest::TearDown();
    }
    // The background decides whether the player can read: 5 is the illiterate one, and the default
    // 0 reads normally.
    std::shared_ptr<Player> reader(std::uint8_t background = 0) { return addPlayerWithEmptyGrid(48.f, 16.f, background); }
};

TEST_F(ItemScrollTest, RechargeKeepsChargesWithinTheWandsLimit)
{
    struct Case {
        const char* what;
        std::int32_t itemType;
        int most;
        int charges;
        bool perk;
        int low; // the new charges seen over many reads
        int high;
    };
    // An empty wand with room for 8 gains 2 or 3 charges, and 3 to 5 with the perk. Near the limit
    // the gain is cut: 7 charges plus at least 2 end at 8. In the byte case 250 plus 6 would wrap
    // round to 0 if the sum were stored before it was limited.
    const Case cases[] = {
        { "empty wand", 68, 8, 0, false, 2, 3 },
        { "empty wand, scroll perk", 68, 8, 0, true, 3, 5 },
        { "rod", 79, 8, 0, false, 2, 3 },
        { "full wand", 68, 8, 8, false, 8, 8 },
        { "nearly full wand", 75, 8, 7, false, 8, 8 },
        { "a small wand gains one at least", 68, 2, 0, false, 1, 1 },
        { "the largest charge byte", 68, 255, 250, true, 255, 255 },
        { "a wand without capacity", 68, 0, 0, false, 0, 0 },
        { "broken wand", 76, 8, 0, false, 0, 0 },
        { "a sword", 45, 8, 0, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Player> player = reader();
        player->perks.wandScrollBonus = c.perk ? 1 : 0;
        // The stack of 200 outlasts the 100 reads below, so the scroll does not run out halfway
        // and the remaining count can be checked.
        std::shared_ptr<Item> scroll = carried(player, RECHARGE_SCROLL, 200, 0);
        std::shared_ptr<Item> target = carried(player, c.itemType, 1, 1);
        target->maxCharges = static_cast<std::uint8_t>(c.most);
        // Both starting values lie outside the range of a charge byte, so the first read replaces
        // them.
        int lowest = 1000;
        int highest = -1;
        // The gain is random, so one read proves little. Over 100 reads both ends of the expected
        // range have to turn up, and nothing beyond them.
        for (int i = 0; i < 100; ++i) {
            // Charges go back to the starting value before each read. Otherwise the gains would
            // add up and the wand would soon be full.
            target->charges = static_cast<std::uint8_t>(c.charges);
            ASSERT_TRUE(scroll->use(target)) << "a read scroll is used up, whatever its effect";
            lowest = std::min<int>(lowest, target->charges);
            highest = std::max<int>(highest, target->charges);
        }
        EXPECT_EQ(lowest, c.low);
        EXPECT_EQ(highest, c.high);
        EXPECT_EQ(scroll->count, 100);
    }
}

TEST_F(ItemScrollTest, IdentifyFizzlesWhenThereIsNothingToIdentify)
{
    std::shared_ptr<Player> player = reader();
    std::shared_ptr<Item> scroll = carried(player, IDENTIFY_SCROLL, 5, 0);
    std::shared_ptr<Item> known = carried(player, 45, 1, 1);
    std::shared_ptr<Item> unknown = carried(player, 46, 1, 2);
    // The two swords differ in this flag: one has nothing left to identify, the other does.
    unknown->identified = false;
    ASSERT_TRUE(known->identified);
    // The first read below depends on this, because a scroll whose kind is already known would
    // fizzle on the identified item.
    ASSERT_FALSE(generator.isIdentified(IDENTIFY_SCROLL));

    // While the scroll's kind is unknown it is read even on an identified item, and teaches its kind.
    EXPECT_TRUE(scroll->use(known));
    EXPECT_EQ(scroll->count, 4);
    EXPECT_TRUE(generator.isIdentified(IDENTIFY_SCROLL));
    // The read used up a scroll without identifying the target, so no line about an identified
    // item may appear.
    EXPECT_FALSE(logContains(" uses Scroll of Identify to identify "));

    // Now known, it fizzles on an identified item and stays.
    EXPECT_FALSE(scroll->use(known));
    // A fizzled read returns false and takes nothing from the stack, which still holds the 4
    // scrolls left by the first read.
    EXPECT_EQ(scroll->count, 4);
    EXPECT_FALSE(scroll->dead);

    // An unidentified item is identified.
    const std::string before = unknown->getBaseName();
    // The name is fetched before the scroll is used because the message gives both names: the old
    // base name and the display name the item has once identified.
    EXPECT_TRUE(scroll->use(unknown));
    EXPECT_EQ(scroll->count, 3);
    EXPECT_TRUE(unknown->identified);
    EXPECT_TRUE(logContains(
        player->getName() + " uses Scroll of Identify to identify " + before + " to be " + unknown->getDisplayName()));
    // The scroll was used three times but counts as read twice, since the fizzled attempt is not a
    // read.
    EXPECT_EQ(Stats::getInteger("scrolls_read"), 2);
}

TEST_F(ItemScrollTest, MagicMappingStartsFromTheReadersTileHeldInsideTheLevel)
{
    const int width = static_cast<int>(ROOM[0].size());
    const int height = static_cast<int>(ROOM.size());
    struct Case {
        const char* what;
        float centreX;
        float centreY;
        int column;
        int row;
    };
    // A tile is 16 wide, so a centre at 40, 24 lies at 2.5, 1.5 and gives column 2, row 1. The
    // right edge is at 192, and 192 / 16 = 12 is one past the last column, so it is held at 11. A
    // centre of -30 is held at 0 in both directions.
    const Case cases[] = {
        { "inside", 40.f, 24.f, 2, 1 },
        { "past the right edge", 16.f * width + 5.f, 24.f, width - 1, 1 },
        { "past the bottom", 72.f, 16.f * height + 20.f, 4, height - 1 },
        { "past the left and the top", -30.f, -30.f, 0, 0 },
        { "on the right edge itself", 16.f * width, 56.f, width - 1, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Player> player = reader();
        // The player's position is the top left corner of its box, so half the size is taken off
        // to put the centre on the wanted point.
        player->x = c.centreX - player->width / 2.f;
        player->y = c.centreY - player->height / 2.f;
        std::shared_ptr<Item> scroll = carried(player, MAGIC_MAPPING_SCROLL, 1, 0);
        Tile* start = level->getTile(c.column, c.row);
        ASSERT_NE(start, nullptr);
        // The cases share one level, and an earlier spread may already have explored this tile.
        // Clearing the flag makes the check below speak for the current read.
        start->explored = false;
        start->revealDelay = 0; // revealed on the spread's first step

        ASSERT_TRUE(scroll->use(nullptr));
        EXPECT_TRUE(level->isMagicMappingActive());
        // A single step is taken on purpose: after more steps the spread could have reached the
        // tile from a wrong start.
        level->stepMagicMapping();
        EXPECT_TRUE(start->explored) << "the spread starts on the tile";
    }
}

TEST_F(ItemScrollTest, UncurseLiftsOnlyTheOrdinaryCursesOfEquippedItems)
{
    std::shared_ptr<Player> player = reader();
    std::shared_ptr<Item> scroll = carried(player, UNCURSE_SCROLL, 1, 0);
    std::shared_ptr<Item> worn = carried(player, 123, 1, 1);
    std::shared_ptr<Item> godCursed = carried(player, 123, 1, 2);
    std::shared_ptr<Item> loose = carried(player, 123, 1, 3);
    // The three items are of the same kind. They differ in the curse, ordinary or god-given, and
    // in whether they are worn.
    worn->setCursed(true, false);
    godCursed->setCursed(true, true);
    loose->setCursed(true, false);
    // The worn items are put straight into equipment slots and also stay in the grid, while the
    // loose one lies in the grid alone.
    player->inventory.equipment[0] = worn;
    player->inventory.equipment[1] = godCursed;

    ASSERT_TRUE(scroll->use(nullptr));
    EXPECT_FALSE(worn->cursed);
    EXPECT_TRUE(godCursed->cursed);
    EXPECT_TRUE(godCursed->godCursed);
    EXPECT_TRUE(loose->cursed) << "an item lying in the grid keeps its curse";
}

TEST_F(ItemScrollTest, TeleportLeavesTheMenuModesAndTheBonfire)
{
    std::shared_ptr<Player> player = reader();
    std::shared_ptr<Item> scroll = carried(player, TELEPORT_SCROLL, 1, 0);
    // Both menu modes and the bonfire flag are switched on first, so finding them off afterwards
    // shows that reading the scroll cleared them.
    player->inventory.movingItem = true;
    player->inventory.usingItemOnItem = true;
    player->atBonfire = true;

    ASSERT_TRUE(scroll->use(nullptr));
    EXPECT_TRUE(player->isSlowTeleporting);
    EXPECT_FALSE(player->inventory.movingItem);
    EXPECT_FALSE(player->inventory.usingItemOnItem);
    EXPECT_FALSE(player->atBonfire);
    // It was a stack of one, so the read that uses it up also finishes the item.
    EXPECT_TRUE(scroll->dead);
}

TEST_F(ItemScrollTest, EnchantActsOnlyOnEquipmentThatIsNotThrown)
{
    struct Case {
        std::int32_t itemType;
        bool takes;
    };
    // Types 100 to 104 are refused as thrown weapons and the potion because it is not equipment. A
    // refusal shows in the target alone, since the scroll reports success and is spent in these
    // cases too.
    const Case cases[] = {
        { 45, true }, // sword
        { 123, true }, // worn equipment
        { 100, false }, // bomb
        { 101, false }, // boomerang
        { 102, false }, // enchanted boomerang
        { 103, false }, // snowball
        { 104, false }, // throwing dagger
        { 9, false }, // a potion is not equipment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        std::shared_ptr<Player> player = reader();
        // With two scrolls in the stack, using one up shows as a count of 1.
        std::shared_ptr<Item> scroll = carried(player, ENCHANT_SCROLL, 2, 0);
        std::shared_ptr<Item> target = carried(player, c.itemType, 1, 1);
        const std::uint8_t before = target->attributeVersion;

        ASSERT_TRUE(scroll->use(target));
        // Comparing for a difference, not for a rise, keeps the check right even if the version
        // byte wraps from 255 to 0.
        EXPECT_EQ(target->attributeVersion != before, c.takes) << "a new attribute was rolled";
        EXPECT_EQ(scroll->count, 1) << "used up either way";
    }
}

TEST_F(ItemScrollTest, TheJumpScrollArmsTheHighJumpAndTheIlliterateCannotRead)
{
    std::shared_ptr<Player> illiterate = reader(5);
    std::shared_ptr<Item> unread = carried(illiterate, JUMP_SCROLL, 1, 0);
    // The refusal comes before anything is spent: the scroll stays in the grid and the jump is not
    // armed.
    EXPECT_FALSE(unread->use(nullptr));
    EXPECT_EQ(unread->count, 1);
    EXPECT_FALSE(illiterate->superJumpPending);

    std::shared_ptr<Player> player = reader();
    std::shared_ptr<Item> scroll = carried(player, JUMP_SCROLL, 1, 0);
    ASSERT_TRUE(scroll->use(nullptr));
    // Reading does not make the player jump at once. It sets a pending flag that waits for a later
    // jump.
    EXPECT_TRUE(player->superJumpPending);
    EXPECT_TRUE(scroll->dead);
    EXPECT_TRUE(logContains(player->getName() + " uses a " + scroll->getDisplayName()));
}

} // namespace
