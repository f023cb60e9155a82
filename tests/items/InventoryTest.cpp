// Picking items up into a real player's inventory: stacking, unique kinds, the wanted slot, the scan orders,
// the contact and down-press paths, and the per-step removal of used-up items.
#include "items/InventoryFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;
constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t POTION = 6;
constexpr std::int32_t GRAPPLING_HOOK = 212;

using InventoryTest = InventoryFixture;

TEST_F(InventoryTest, PickingUpStacksOnlyEqualItemsAndKeepsUniqueKindsAndTheWantedSlot)
{
    struct Case {
        const char* name;
        std::int32_t itemType;
        std::function<void(Item&)> change;
        int wantX, wantY;
        bool taken;
        std::pair<int, int> slot; // (-1, -1): merged into the arrows at (0, 0)
        std::int32_t arrows; // the count at (0, 0) after
    };
    const auto none = [](Item&) {};
    const Case cases[] = {
        { "equal arrows stack", ARROWS, none, -1, -1, true, { -1, -1 }, 8 },
        { "the other arrow kind", EXPLOSIVE_ARROWS, none, -1, -1, true, { 2, 0 }, 5 },
        { "cursed arrows", ARROWS, [](Item& i) { i.cursed = true; }, -1, -1, true, { 2, 0 }, 5 },
        { "stolen arrows", ARROWS, [](Item& i) { i.stolen = true; }, -1, -1, true, { 2, 0 }, 5 },
        { "arrows with an attribute", ARROWS,
            [](Item& i) { i.addAttribute(ItemAttribute::make(5.f, ATTRIBUTE_CRITICAL)); }, -1, -1, true, { 2, 0 }, 5 },
        { "a second unique kind", GRAPPLING_HOOK, none, -1, -1, false, { -1, -1 }, 5 },
        { "a free wanted slot", DAGGER, none, 4, 3, true, { 4, 3 }, 5 },
        { "an occupied wanted slot", DAGGER, none, 1, 0, false, { -1, -1 }, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player = emptyPlayer();
        const auto bundle = give(ARROWS, 0, 0, 5);
        give(GRAPPLING_HOOK, 1, 0);
        const auto item = place(c.itemType, 60.f, 84.f, 3);
        c.change(*item);

        EXPECT_EQ(inv().pickUp(item, false, false, c.wantX, c.wantY), c.taken);
        EXPECT_EQ(bundle->count, c.arrows);
        EXPECT_EQ(slotOf(item), c.slot);
        const bool merged = c.taken && c.slot.first < 0;
        EXPECT_EQ(item->dead, merged);
        EXPECT_EQ(item->owner.lock() == player, c.taken);
    }
}

TEST_F(InventoryTest, PickedUpArrowsStackOnlyWhileTheSumFitsTheLargestStack)
{
    struct Case {
        std::int32_t first, second, picked; // bundles at (0, 0) and (1, 0), and the picked one
        std::int32_t firstAfter, secondAfter;
        std::pair<int, int> slot; // (-1, -1): merged
    };
    const Case cases[] = {
        // The second bundle does not fit on the first either, so it keeps the slot it was given.
        { 65530, 10, 5, 65535, 10, { -1, -1 } },
        { 65530, 10, 6, 65530, 16, { -1, -1 } }, // the first is too full: the next bundle takes them
        { 65535, 65535, 1, 65535, 65535, { 2, 0 } }, // both full: a slot of their own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second << " + " << c.picked);
        player = emptyPlayer();
        const auto first = give(ARROWS, 0, 0, c.first);
        const auto second = give(ARROWS, 1, 0, c.second);
        const auto picked = place(ARROWS, 60.f, 84.f, c.picked);
        ASSERT_TRUE(inv().pickUp(picked, false, false));
        EXPECT_EQ(first->count, c.firstAfter);
        EXPECT_EQ(second->count, c.secondAfter);
        EXPECT_EQ(slotOf(picked), c.slot);
        EXPECT_EQ(picked->dead, c.slot.first < 0);
    }
}

TEST_F(InventoryTest, AFullGridOrAMissingItemTakesNothing)
{
    for (int row = 0; row < Inventory::GRID_ROWS; ++row)
        for (int column = 0; column < Inventory::GRID_COLUMNS; ++column)
            give(DAGGER, column, row);
    EXPECT_FALSE(inv().hasFreeSlot());
    EXPECT_FALSE(inv().pickUp(place(DAGGER, 60.f, 84.f), false, false));
    EXPECT_TRUE(logContains(": could not find a place to put this item!"));
    EXPECT_FALSE(inv().pickUp(nullptr, false, false));
}

TEST_F(InventoryTest, FreeSlotsGoRowByRowAndStacksAreFoundColumnByColumn)
{
    std::vector<std::shared_ptr<Item>> daggers;
    for (int i = 0; i < 8; ++i)
        daggers.push_back(give(DAGGER, -1, -1));
    EXPECT_EQ(slotOf(daggers[6]), std::make_pair(6, 0));
    EXPECT_EQ(slotOf(daggers[7]), std::make_pair(0, 1));

    // Two bundles of arrows at (1, 2) and (2, 1) (separate: one is stolen, made plain after).
    const auto rowFirst = give(ARROWS, 2, 1, 2);
    const auto columnFirst = place(ARROWS, 60.f, 84.f, 3);
    columnFirst->stolen = true;
    ASSERT_TRUE(inv().pickUp(columnFirst, true, false, 1, 2));
    columnFirst->stolen = false;

    int row = -1, column = -1;
    EXPECT_EQ(inv().findItemOfType(ARROWS, &row, &column), rowFirst);
    EXPECT_EQ(std::make_pair(column, row), std::make_pair(2, 1));
    ASSERT_TRUE(inv().pickUp(place(ARROWS, 60.f, 84.f, 1), true, false));
    EXPECT_EQ(columnFirst->count, 4) << "the merge finds column 1 before column 2";
    EXPECT_EQ(rowFirst->count, 2);
}

TEST_F(InventoryTest, ANetIdFindsItsItemRowByRowAndNoneNamesNothing)
{
    // Two items under one id (a stale id the server reused): the one on the upper row is the one found.
    const auto lower = give(DAGGER, 0, 1);
    const auto upper = give(DAGGER, 1, 0);
    const auto other = give(POTION, 6, 4);
    lower->netId = upper->netId = 40;
    other->netId = 41;
    EXPECT_EQ(inv().getItemByNetId(40), upper);
    EXPECT_EQ(inv().getItemByNetId(41), other);
    EXPECT_EQ(inv().getItemByNetId(42), nullptr);
    other->netId = -1;
    EXPECT_EQ(inv().getItemByNetId(-1), nullptr);
}

TEST_F(InventoryTest, ThePlayerTakesItemsByContactAndByPressingDown)
{
    passes(40); // the player lands on the floor
    ASSERT_TRUE(player->onGround);
    const auto bundle = give(ARROWS, 0, 0, 5);
    // Arrows are taken on contact while the player carries arrows.
    const auto arrows = place(ARROWS, player->x, player->y, 2);
    passes(3);
    EXPECT_EQ(bundle->count, 7);
    EXPECT_TRUE(arrows->dead);

    // Anything else waits for a press of down.
    const auto potion = place(POTION, player->x, player->y, 1);
    passes(3);
    EXPECT_FALSE(inv().hasItem(potion));
    player->heldDown = true;
    passes(2);
    EXPECT_EQ(slotOf(potion), std::make_pair(1, 0));
}

TEST_F(InventoryTest, ThePlayersStepRemovesUsedUpItemsOnTheAuthoritativeSideOnly)
{
    const auto empty = give(POTION, 0, 0);
    const auto finished = give(DAGGER, 1, 0);
    const auto clientCopy = give(POTION + 1, 2, 0);
    const auto kept = give(POTION + 2, 3, 0);
    empty->count = 0;
    clientCopy->count = 0;
    clientCopy->isClientSide = true;
    finished->dead = true;
    finished->removeWhenDead = false;
    inv().selectedX = 3;

    passes(1);
    EXPECT_FALSE(inv().hasItem(empty));
    EXPECT_TRUE(empty->dead);
    EXPECT_TRUE(inv().hasItem(finished)) << "a finished item fades out first";
    EXPECT_TRUE(inv().hasItem(clientCopy)) << "a client waits for the server's state";
    EXPECT_GT(kept->selectGlow, 0) << "the item under the cursor was raised";
    passes(5);
    EXPECT_FALSE(inv().hasItem(finished));
    EXPECT_TRUE(inv().hasItem(kept));

    // The selection corners turn through half a circle and start again; the arrow texture keeps scrolling.
    Inventory fresh;
    for (int i = 0; i < 31; ++i)
        fresh.removeDepletedItems();
    EXPECT_GT(fresh.cursorPhase, 3.f);
    fresh.removeDepletedItems();
    EXPECT_EQ(fresh.cursorPhase, 0.f);
    EXPECT_NEAR(fresh.arrowScroll, 32 * 0.55f, 1e-3f);
}

TEST_F(InventoryTest, IdentifyAllRevealsEveryUnknownItem)
{
    const auto potion = give(POTION, 0, 0);
    const auto dagger = give(DAGGER, 1, 0);
    potion->identified = false;
    inv().identifyAll();
    EXPECT_TRUE(potion->identified);
    EXPECT_TRUE(potion->revealed);
    EXPECT_FALSE(dagger->revealed) << "already known";
}

} // namespace
