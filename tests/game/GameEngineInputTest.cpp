// Routing one controller slot's actions to a player, its player menu and its emote wheel.
#include "game/GameEngine.h"

#include "base/Random.h"
#include "entity/EntityTestSupport.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

class GameEngineInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(3);
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        player = std::make_shared<TestPlayer>(0);
        player->controlsLocked = false;
        engine->players[0] = player;
        engine->attachPlayerMenu(0);
    }
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
    }

    // One step of slot 0: the listed actions are down, the previous step's become the previous bits.
    void step(std::initializer_list<int> down, int playerSlot = 0)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, playerSlot, 0);
    }
    PlayerMenu& menu(int slot = 0) { return *engine->playerMenus[static_cast<std::size_t>(slot)]; }

    Input input;
    std::unique_ptr<GameEngine> engine;
    std::shared_ptr<TestPlayer> player;
};

TEST_F(GameEngineInputTest, EmptySlotFollowsItsMenuOnlyWhileTheRunStarts)
{
    for (const bool starting : { false, true }) {
        SCOPED_TRACE(starting);
        engine->runStarting = starting;
        PlayerMenu& empty = menu(1);
        empty.creationPanelOpen = true;
        empty.creationCursor = { 0, 2 };
        step({});
        step({ ACTION_DOWN }, 1);
        EXPECT_EQ(empty.creationCursor.y, starting ? 3 : 2);
        empty.creationPanelOpen = false;
    }
}

TEST_F(GameEngineInputTest, OppositeDirectionsHeldTogether)
{
    // Up wins over down; left and right both run, left first, so the player ends up facing right.
    player->facingLeft = true;
    step({ ACTION_UP, ACTION_DOWN, ACTION_LEFT, ACTION_RIGHT });
    EXPECT_TRUE(player->heldUp);
    EXPECT_FALSE(player->heldDown);
    EXPECT_TRUE(player->heldLeft);
    EXPECT_TRUE(player->heldRight);
    EXPECT_FALSE(player->facingLeft);

    // The next step copies the latches into the previous-step copies and starts clear.
    step({});
    EXPECT_TRUE(player->prevHeldUp);
    EXPECT_TRUE(player->prevHeldLeft);
    EXPECT_FALSE(player->heldUp);
    EXPECT_FALSE(player->heldLeft);
}

TEST_F(GameEngineInputTest, AFrozenPlayerKeepsWalking)
{
    step({ ACTION_WALK });
    ASSERT_TRUE(player->heldWalk);
    // A frozen player keeps the walk of the step before; thawed, the walk follows the key again.
    player->frozen = true;
    step({});
    EXPECT_TRUE(player->heldWalk);
    player->frozen = false;
    step({});
    EXPECT_FALSE(player->heldWalk);
}

TEST_F(GameEngineInputTest, SwapWithAnAttackButtonCallsTheCycleOnEveryStepOfTheHold)
{
    // The routing calls the cycle on every step the combination is held (each marks the hold); the player
    // acts on the first step of a hold only, which the previous step's mark tells it.
    for (const int button : { ACTION_MELEE, ACTION_RANGE, ACTION_SKILL }) {
        SCOPED_TRACE(button);
        step({});
        EXPECT_FALSE(player->weaponCycleLatch);
        step({ ACTION_SWAP, button });
        EXPECT_TRUE(player->weaponCycleLatch);
        EXPECT_FALSE(player->prevWeaponCycleLatch) << "the first step of the hold";
        step({ ACTION_SWAP, button });
        EXPECT_TRUE(player->weaponCycleLatch);
        EXPECT_TRUE(player->prevWeaponCycleLatch);
        // Letting go of the button starts a new hold, swap held or not.
        step({ ACTION_SWAP });
        EXPECT_FALSE(player->weaponCycleLatch);
        step({ ACTION_SWAP, button });
        EXPECT_FALSE(player->prevWeaponCycleLatch);
        EXPECT_TRUE(player->weaponCycleLatch);
    }
}

TEST_F(GameEngineInputTest, RangeHeldInTheOpenMenuCountsTowardTheLongDrop)
{
    menu().isOpen = true;
    for (int i = 1; i <= 61; ++i)
        step({ ACTION_RANGE });
    EXPECT_EQ(playerMenuRangeHoldSteps(menu()), 61);
    step({});
    EXPECT_EQ(playerMenuRangeHoldSteps(menu()), 0);
}

TEST_F(GameEngineInputTest, SwapHeldInTheOpenMenuSortsOnceAt120Steps)
{
    menu().isOpen = true;
    // Two potions: the sort puts the larger stack first in the top row.
    const auto first = std::make_shared<TestItem>();
    const auto second = std::make_shared<TestItem>();
    first->itemType = 6;
    first->count = 3;
    second->itemType = 7;
    Inventory& inv = player->inventory;
    const auto scatter = [&] {
        for (auto& column : inv.items)
            for (auto& cell : column)
                cell.reset();
        inv.items[3][2] = first;
        inv.items[0][4] = second;
    };
    scatter();
    for (int i = 0; i < 119; ++i)
        step({ ACTION_SWAP });
    EXPECT_EQ(inv.items[3][2], first) << "sorted before 120 steps";
    step({ ACTION_SWAP });
    EXPECT_EQ(inv.items[0][0], first);
    EXPECT_EQ(inv.items[1][0], second);

    scatter();
    for (int i = 0; i < 200; ++i)
        step({ ACTION_SWAP });
    EXPECT_EQ(inv.items[3][2], first) << "sorted twice in one hold";

    step({});
    for (int i = 0; i < 120; ++i)
        step({ ACTION_SWAP });
    EXPECT_EQ(inv.items[0][0], first) << "a new hold counts again";

    // A player who died does not sort.
    scatter();
    player->dead = true;
    step({});
    for (int i = 0; i < 130; ++i)
        step({ ACTION_SWAP });
    EXPECT_EQ(inv.items[3][2], first);
}

TEST_F(GameEngineInputTest, RestrictedPlayerKeepsOnlyTheEmoteWheelAndTheSkeletonPresses)
{
    // Exiting, entering and input-disabled players cannot move; the emote wheel and a fallen skeleton's
    // reassembly presses still work, and an open menu closes.
    struct Case {
        bool Player::*flag;
    };
    for (const Case c :
        { Case { &Player::isEnteringExit }, Case { &Player::isArrivalPending }, Case { &Player::controlsLocked } }) {
        player->isEnteringExit = player->isArrivalPending = player->controlsLocked = false;
        player->emoteWheelOpen = false;
        (*player).*c.flag = true;
        menu().creationPanelOpen = true;
        player->vx = 0.f;
        step({});
        step({ ACTION_LEFT });
        EXPECT_EQ(player->vx, 0.f);
        EXPECT_FALSE(player->heldLeft);
        EXPECT_FALSE(menu().creationPanelOpen);
        step({ ACTION_EMOTE });
        EXPECT_TRUE(player->emoteWheelOpen);
    }

    player->emoteWheelOpen = false;
    player->isSkeleton = true;
    player->dead = true;
    player->skeletonDeathTimer = 0;
    player->downedPressCount = 0;
    step({ ACTION_MELEE });
    EXPECT_TRUE(player->reassembleRequested);
    step({ ACTION_JUMP });
    EXPECT_EQ(player->downedPressCount, 1); // the press reached the skeleton; only the first one counts

    // In victory mode the restriction is lifted.
    player->isSkeleton = false;
    player->dead = false;
    player->victoryMode = true;
    step({});
    step({ ACTION_LEFT });
    EXPECT_TRUE(player->heldLeft);
}

TEST_F(GameEngineInputTest, PlayerMenuKey)
{
    struct Case {
        const char* name;
        bool fadeOut;
        bool runStarting;
        bool startCampSide;
        bool died;
        bool networkedClient;
        bool opens;
    };
    const Case cases[] = {
        { "plain", false, false, true, false, false, true },
        { "networked client", false, false, true, false, true, true },
        { "fade-out", true, false, true, false, false, false },
        { "camp, start side", false, true, true, false, false, true },
        { "camp, far side (played like a rest stop)", false, true, false, false, false, true },
        { "died", false, false, true, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu().creationPanelOpen = menu().isOpen = false;
        engine->menuOpenedNotice = false;
        engine->fadeOut = c.fadeOut;
        engine->runStarting = c.runStarting;
        engine->startCampSide = c.startCampSide;
        engine->networked = engine->clientSide = c.networkedClient;
        player->dead = c.died;
        step({});
        step({ ACTION_PLAYER_MENU });
        EXPECT_EQ(isPlayerMenuOpen(menu()), c.opens);
        if (!c.networkedClient) {
            EXPECT_FALSE(engine->menuOpenedNotice);
        }
    }
}

} // namespace
