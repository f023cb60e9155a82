// The inventory tab of the player menu driven as the game drives it: one controller slot's presses routed by the
// engine (GameEngine::handlePlayerInput) to the menu of a real knight standing in a level, with items in its
// grid. The cursor over the 7 x 5 grid, the move press, the drop press and its held repeat, the forced close, the
// close that ends a move, and the inventory page's button hints.
#include "game/GameEngine.h"

#include "base/Random.h"
#include "game/PlayerMenus.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemWorld.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int DAGGER = 45;
constexpr int SHORT_BOW = 93;
constexpr int ARROWS = 3;
constexpr int REGENERATION_POTION = 6;
constexpr int MAGIC_MAPPING_SCROLL = 34;
constexpr int ENCHANT_SCROLL = 35;

class PlayerMenuNavigationTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(5);
        makeLevel({ "..........", "..........", "..........", "##########" });
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        player = addPlayer(64.0f, 16.0f);
        if (player->inventory.owner.expired())
            player->inventory.owner = player;
        engine->players[0] = player;
        engine->attachPlayerMenu(0);
        menu().creationMode = false; // the party has left the start camp
        emptyGrid();
    }
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
        ItemWorldTest::TearDown();
    }
    // The grid without the knight's own kit, the cursor at the top-left corner.
    void emptyGrid()
    {
        Inventory& grid = player->inventory;
        for (auto& column : grid.items)
            for (auto& cell : column)
                cell.reset();
        grid.selectedX = 0;
        grid.selectedY = 0;
        grid.movingItem = false;
        grid.usingItemOnItem = false;
    }

    // One step of slot 0 with the listed actions down.
    void step(std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, 0, 0);
    }
    void press(int action)
    {
        step({ action });
        step({});
    }
    void open()
    {
        press(ACTION_PLAYER_MENU);
        ASSERT_TRUE(menu().isOpen);
    }
    // An item of the kind in the level, held in the grid cell.
    std::shared_ptr<Item> put(int itemType, int column, int row, int count = 1)
    {
        auto item = std::make_shared<Item>(level.get(), 0.0f, 0.0f, itemType, count);
        std::shared_ptr<Entity> entity = item;
        level->addEntity(entity);
        item->owner = player;
        player->inventory.items[column][row] = item;
        return item;
    }
    // Units of the kind lying loose in the level.
    int lyingInLevel(int itemType) const
    {
        int units = 0;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (const auto item = std::dynamic_pointer_cast<Item>(entity))
                if (item->itemType == itemType && item->owner.expired() && !item->dead)
                    units += item->count;
        return units;
    }
    PlayerMenu& menu() { return *engine->playerMenus[0]; }
    Inventory& inventory() { return player->inventory; }

    Input input;
    std::unique_ptr<GameEngine> engine;
    std::shared_ptr<Player> player;
};

// A sequence of presses on the open menu, from the inventory tab with the cursor at (0, 0) and a dagger at (1, 1)
// and a potion at (2, 1): where the cursor, the tab and the move mode end up.
TEST_F(PlayerMenuNavigationTest, PressesMoveTheCursorOverTheGridAndPickUpAndPlace)
{
    struct Case {
        const char* name;
        std::vector<int> presses;
        int column;
        int row;
        int tab;
        bool moving;
    };
    const int L = ACTION_LEFT, R = ACTION_RIGHT, U = ACTION_UP, D = ACTION_DOWN, J = ACTION_JUMP;
    const Case cases[] = {
        { "left and up at the corner stay", { L, U }, 0, 0, TAB_INVENTORY, false },
        { "right stops at the last column", { R, R, R, R, R, R, R, R }, 6, 0, TAB_INVENTORY, false },
        { "down stops at the last row", { D, D, D, D, D, D }, 0, 4, TAB_INVENTORY, false },
        { "back from the far corner", { R, R, R, R, R, R, D, D, D, D, D, L, U }, 5, 3, TAB_INVENTORY, false },
        { "the move press on an empty cell", { J }, 0, 0, TAB_INVENTORY, false },
        { "the move press picks up the dagger", { R, D, J }, 1, 1, TAB_INVENTORY, true },
        { "the held item follows the cursor", { R, D, J, R, R }, 3, 1, TAB_INVENTORY, true },
        { "and is placed", { R, D, J, R, R, J }, 3, 1, TAB_INVENTORY, false },
        { "swap goes to the affinities tab", { ACTION_SWAP }, 0, 0, TAB_AFFINITIES, false },
        { "interact goes to the stats tab (no spells)", { ACTION_INTERACT }, 0, 0, TAB_STATS, false },
        { "other tabs leave the grid cursor", { ACTION_INTERACT, R, D }, 0, 0, TAB_STATS, false },
        { "no move press on other tabs", { R, D, ACTION_INTERACT, J }, 1, 1, TAB_STATS, false },
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyGrid();
        menu().currentTab = TAB_INVENTORY;
        const std::shared_ptr<Item> dagger = put(DAGGER, 1, 1);
        const std::shared_ptr<Item> potion = put(REGENERATION_POTION, 2, 1);
        for (int action : c.presses)
            press(action);
        EXPECT_EQ(inventory().selectedX, c.column);
        EXPECT_EQ(inventory().selectedY, c.row);
        EXPECT_EQ(menu().currentTab, c.tab);
        EXPECT_EQ(inventory().movingItem, c.moving);
        EXPECT_TRUE(menu().isOpen);
        if (c.presses.size() == 6 && c.presses.back() == J) {
            // Placed into the empty cell (3, 1).
            EXPECT_EQ(inventory().items[3][1], dagger);
            EXPECT_EQ(inventory().items[1][1], nullptr);
            EXPECT_EQ(inventory().items[2][1], potion);
        }
    }
}

TEST_F(PlayerMenuNavigationTest, AMoveHalvesTheHintsWaitAndADirectionForgetsTheDropHold)
{
    open();
    menu().openTicks = 40;
    menu().dropHoldTicks = 30;
    press(ACTION_RIGHT);
    EXPECT_EQ(menu().openTicks, 20);
    EXPECT_EQ(menu().dropHoldTicks, 0);
    // A refused move keeps the wait.
    inventory().selectedX = 6;
    press(ACTION_RIGHT);
    EXPECT_EQ(menu().openTicks, 20);
}

// Needs the inventory's drop (Inventory::dropSelected): one unit at the press, the whole stack once the range
// action has been held for more than 60 steps.
TEST_F(PlayerMenuNavigationTest, HoldingRangeDropsOnceThenTheWholeStackAfterSixtySteps)
{
    open();
    const std::shared_ptr<Item> arrows = put(ARROWS, 0, 0, 10);
    step({ ACTION_RANGE });
    EXPECT_EQ(arrows->count, 9);
    EXPECT_EQ(lyingInLevel(ARROWS), 1);
    for (int held = 2; held <= 60; ++held)
        step({ ACTION_RANGE });
    EXPECT_EQ(inventory().items[0][0], arrows);
    EXPECT_EQ(arrows->count, 9);
    step({ ACTION_RANGE });
    EXPECT_EQ(inventory().items[0][0], nullptr);
    EXPECT_EQ(lyingInLevel(ARROWS), 10);
    step({});
    EXPECT_EQ(menu().dropHoldTicks, 0);
    // Not on the other tabs.
    const std::shared_ptr<Item> potion = put(REGENERATION_POTION, 0, 0, 3);
    menu().currentTab = TAB_STATS;
    press(ACTION_RANGE);
    EXPECT_EQ(potion->count, 3);
}

TEST_F(PlayerMenuNavigationTest, ClosingEndsAMoveAndTheApplyModeAndARequestClosesTheMenuAtOnce)
{
    open();
    put(DAGGER, 0, 0);
    press(ACTION_JUMP);
    ASSERT_TRUE(inventory().movingItem);
    inventory().usingItemOnItem = true;
    press(ACTION_PLAYER_MENU);
    EXPECT_FALSE(menu().isOpen);
    EXPECT_FALSE(inventory().movingItem);
    EXPECT_FALSE(inventory().usingItemOnItem);
    EXPECT_NE(inventory().items[0][0], nullptr);
    // The close raised the request; the next step only clears it.
    EXPECT_TRUE(inventory().closeMenuRequested);
    stepPlayerMenu(menu());
    EXPECT_FALSE(inventory().closeMenuRequested);
    EXPECT_TRUE(menu().closing);

    // Something that ends the menu while it is open: it closes on the next step.
    for (int i = 0; i < 30; ++i)
        stepPlayerMenu(menu());
    open();
    for (int i = 0; i < 30; ++i)
        stepPlayerMenu(menu());
    ASSERT_EQ(menu().openness, 1.0f);
    inventory().closeMenuRequested = true;
    stepPlayerMenu(menu());
    EXPECT_FALSE(menu().isOpen);
    EXPECT_FALSE(menu().opening);
    EXPECT_TRUE(menu().closing);
    EXPECT_FALSE(inventory().closeMenuRequested);
}

TEST_F(PlayerMenuNavigationTest, InventoryHintsNameWhatTheButtonsDoWithTheItemUnderTheCursor)
{
    open();
    const std::shared_ptr<Item> dagger = put(DAGGER, 0, 0);
    put(SHORT_BOW, 1, 0);
    put(REGENERATION_POTION, 2, 0, 2);
    put(MAGIC_MAPPING_SCROLL, 3, 0);
    // A scroll the player has learnt to know.
    put(ENCHANT_SCROLL, 4, 0)->identified = true;
    put(ARROWS, 5, 0, 20);
    // The dagger in hand.
    inventory().currMeleeItem = dagger;
    inventory().meleeWeapons.push_back(dagger);
    struct Case {
        int column;
        std::array<std::string, 8> texts;
    };
    const std::string next = "Next Tab";
    const Case cases[] = {
        { 0, { "Unequip", "", "Move", "", "", "", "", next } },
        { 1, { "Equip", "Drop", "Move", "", "", "", "", next } },
        { 2, { "Quaff", "Drop", "Move", "", "", "", "", next } },
        { 3, { "Read", "Drop", "Move", "", "", "", "", next } },
        // Applied to other items: no use of its own.
        { 4, { "", "Drop", "Move", "Apply to", "", "", "", next } },
        { 5, { "", "Drop", "Move", "", "", "", "", next } },
        // An empty cell.
        { 6, { "", "", "", "", "", "", "", next } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        inventory().selectedX = c.column;
        EXPECT_EQ(menu().buttonHintTexts(), c.texts);
    }
    // A held item can only be placed; in apply mode only the target is chosen.
    inventory().selectedX = 2;
    inventory().movingItem = true;
    EXPECT_EQ(menu().buttonHintTexts(), (std::array<std::string, 8> { "", "", "Place", "", "", "", "", next }));
    inventory().movingItem = false;
    inventory().usingItemOnItem = true;
    EXPECT_EQ(menu().buttonHintTexts(), (std::array<std::string, 8> { "", "", "", "Apply to item", "", "", "", next }));
}

} // namespace
