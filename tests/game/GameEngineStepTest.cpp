// The engine's rule pass: chasing shopkeepers, the final victory, exits, gold, the intermission's exit line and
// deliveries, the party level and the start camp's side switch.
#include "game/GameEngine.h"

#include "base/Random.h"
#include "entity/EntityTestSupport.h"
#include "level/TileGridSupport.h"
#include "monsters/ShopKeeper.h"
#include "objects/Doodad.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Concrete shopkeeper with empty behaviour, so the engine can create one while the tests see
// nothing but the engine's own effects on it. becomeHostile just writes isMonster, which is how
// the chase test can tell that the engine called it.
struct TestShopKeeper : ShopKeeper {
    TestShopKeeper(float x, float y)
        : ShopKeeper(x, y, 16.f, 24.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    void becomeHostile(bool hostile) override { isMonster = hostile; }
    bool isChasingParty() const override { return false; }
    void setHunting() override { }
};

// Lets a test give the level an entrance doodad and then read its animating flag. With step and
// draw empty, a change of that flag comes from the engine's rules and not from the doodad itself.
struct TestDoodad : Doodad {
    TestDoodad()
        : Doodad(0.f, 0.f, 1)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// At 16 units a tile the level is 640 wide, so those two lines lie 100 and 12 short of its right
// edge. The player positions in the tests below (600, 541, 628) are chosen against them and have
// to move along if the width changes.
constexpr int LEVEL_WIDTH = 40; // tiles: the intermission's exit line is at 540, the camp's edge at 628

// Each test in its own folder: a won run writes the statistics file.
class GameEngineStepTest : public TempFolderTest {
protected:
    // Order matters: the folder comes first because statistics may be written, then the
    // progression and the seed, then the engine. The level must know the engine's entity list and
    // its entrance before it is bound.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(9);
        // The engine registers the game's kinds (once a process); the stand-in goes into that table, so that
        // the line put back afterwards is the game's and not an empty one.
        engine = std::make_unique<GameEngine>();
        makers.set(EntityType::SHOP_KEEPER, &EntityFactory::makeAtPosition<TestShopKeeper>);
        // Four empty slots: addPlayer writes by index, so the vector needs its size first, and a
        // test that adds no player runs the rules with nobody in play.
        engine->players.assign(4, nullptr);
        engine->currLevel = makeTileLevel(std::vector<std::string>(20, std::string(LEVEL_WIDTH, '.')));
        engine->currLevel->setEntities(&engine->entities);
        // Tile coordinates. Chasing shopkeepers appear here, and the chase test works out their
        // expected position from this pair.
        engine->currLevel->entrances = { { 2, 5 } };
        engine->bindLevel(*engine->currLevel);
        engine->gameRunning = true;
        engine->runStarting = false;
    }
    // Undoes SetUp in reverse: the engine goes while the statistics and the folder still exist.
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
        TempFolderTest::TearDown();
    }

    // Puts a player into a slot at a given x. The position is set after addEntity so that the
    // test's values are the ones that stand. Controls start unlocked because the intermission
    // tests read controlsLocked as the sign that the engine has taken over. The menu is attached
    // by slot number, hence after the slot is filled.
    std::shared_ptr<TestPlayer> addPlayer(int slot, float x)
    {
        auto player = std::make_shared<TestPlayer>(static_cast<std::uint8_t>(slot));
        std::shared_ptr<Entity> entity = player;
        engine->currLevel->addEntity(entity);
        player->x = x;
        player->y = 100.f;
        player->controlsLocked = false;
        engine->players[static_cast<std::size_t>(slot)] = player;
        engine->attachPlayerMenu(static_cast<unsigned>(slot));
        return player;
    }
    int shopKeepers() const
    {
        return static_cast<int>(std::count_if(engine->entities.begin(), engine->entities.end(),
            [](const std::shared_ptr<Entity>& e) { return e->type == EntityType::SHOP_KEEPER; }));
    }
    // A fresh engine and level for the next case of a table.
    void restart()
    {
        // Both calls are virtual, so a derived fixture would repeat its own set-up as well.
        // Players and doodads made before the restart belong to the old engine and must be made
        // again. The seed is set again too, so each case begins with the same random numbers.
        TearDown();
        SetUp();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->step();
    }

    // Declared before the engine and therefore destroyed after it: the replaced maker outlives any
    // engine that could use it.
    StandInMakers makers;
    std::unique_ptr<GameEngine> engine;
};

// Two shopkeepers are due: the first on step 180, the second 120 steps later on step 300. A
// client-side level runs the same countdown but creates nobody.
TEST_F(GameEngineStepTest, AngryShopkeepersChaseAt180ThenEvery120Steps)
{
    for (const bool clientCopy : { false, true }) {
        SCOPED_TRACE(clientCopy);
        restart();
        engine->currLevel->isClientSide = clientCopy;
        auto doodad = std::make_shared<TestDoodad>();
        engine->currLevel->entranceDoodad = doodad;
        engine->shopkeepersHostile = true;
        engine->shopkeeperChaseCount = 2;
        engine->shopkeeperChaseCountdown = 180;

        steps(179);
        EXPECT_EQ(shopKeepers(), 0);
        steps(1);
        EXPECT_EQ(engine->shopkeeperChaseCount, 1);
        EXPECT_EQ(shopKeepers(), clientCopy ? 0 : 1);
        // The doodad starts to animate with the last arrival, not with the first.
        EXPECT_FALSE(doodad->animating);
        steps(119);
        EXPECT_EQ(engine->shopkeeperChaseCount, 1);
        steps(1);
        EXPECT_EQ(engine->shopkeeperChaseCount, 0);
        EXPECT_EQ(shopKeepers(), clientCopy ? 0 : 2);
        EXPECT_TRUE(doodad->animating);
        // On a client-side level this loop finds no shopkeeper, so its checks count for the other
        // case.
        for (const auto& e : engine->entities)
            if (auto keeper = std::dynamic_pointer_cast<ShopKeeper>(e)) {
                EXPECT_TRUE(keeper->arrivedChasing);
                EXPECT_TRUE(keeper->appearing) << "fades in at the entrance";
                EXPECT_TRUE(keeper->isMonster) << "made hostile";
                // Entrance tile 2, 5 gives x = 2 * 16 + 4 = 36 and y = 5 * 16 + 4 = 84.
                EXPECT_EQ(keeper->x, 2.f * 16.f + 4.f);
                EXPECT_EQ(keeper->y, 5.f * 16.f + 4.f);
            }
        // More than two further intervals with the count at 0: no third shopkeeper may come.
        steps(300);
        EXPECT_EQ(shopKeepers(), clientCopy ? 0 : 2);
    }
}

TEST_F(GameEngineStepTest, FinalVictoryIsRecordedOnceAndFreesThePlayers)
{
    for (const bool networkedClient : { false, true }) {
        SCOPED_TRACE(networkedClient);
        restart();
        auto player = addPlayer(0, 100.f);
        engine->setNetworked(networkedClient, networkedClient);
        engine->currLevel->victory = true;
        engine->victoryCountdown = 2;
        // One step more than the countdown, so a counter that ran on past zero would be noticed.
        steps(3);
        EXPECT_EQ(engine->victoryCountdown, 0);
        // A networked client frees its players like a local game but leaves the victory
        // unrecorded.
        EXPECT_EQ(engine->victoryRecorded, !networkedClient);
        EXPECT_TRUE(player->victoryMode);
    }
}

// Kind 0 sets neither flag, kind 1 declines the tutorial, and kind 2 asks for a branch, which a
// networked game does not do.
TEST_F(GameEngineStepTest, ExitKindDecidesTheNextFloor)
{
    struct Case {
        int exitKind;
        bool networked;
        bool tutorialDeclined;
        bool branchPending;
    };
    for (const Case c : { Case { 0, false, false, false }, Case { 1, false, true, false },
             Case { 2, false, false, true }, Case { 2, true, false, false } }) {
        SCOPED_TRACE(c.exitKind);
        restart();
        auto player = addPlayer(0, 100.f);
        engine->networked = c.networked;
        player->isEnteringExit = true;
        player->exitKind = c.exitKind;
        engine->step();
        EXPECT_EQ(engine->tutorialDeclined, c.tutorialDeclined);
        EXPECT_EQ(engine->branchPending, c.branchPending);
    }
}

TEST_F(GameEngineStepTest, PickedUpGoldIsCreditedOnlyInALocalGame)
{
    for (const bool networked : { false, true }) {
        SCOPED_TRACE(networked);
        restart();
        auto player = addPlayer(0, 100.f);
        engine->networked = networked;
        engine->gold = 10;
        player->coinsCollected = 7; // as picking up coins worth 7 leaves it
        engine->step();
        // The player's count is emptied in both cases, so the same 7 coins cannot be credited
        // again on the next step. Locally the purse goes from 10 to 17.
        EXPECT_EQ(player->coinsCollected, 0);
        EXPECT_EQ(engine->gold, networked ? 10 : 17);
        EXPECT_EQ(engine->goldCollected, networked ? 0 : 7);
    }
}

// The base set-up has to run first, since it creates the engine and level whose flags are set
// here. Engine and level each keep their own intermission flag, and both are set.
class IntermissionTest : public GameEngineStepTest {
protected:
    void SetUp() override
    {
        GameEngineStepTest::SetUp();
        engine->inIntermission = true;
        engine->currLevel->isIntermission = true;
    }
};

// The line is at 540: a player at 600 is marked as waiting while the other is at 300, and nobody
// is locked until both are past it.
TEST_F(IntermissionTest, PartyLeavesTogetherPastTheExitLine)
{
    auto first = addPlayer(0, 600.f);
    auto second = addPlayer(1, 300.f);
    engine->step();
    EXPECT_TRUE(first->waitingMark);
    EXPECT_FALSE(second->waitingMark);
    EXPECT_FALSE(first->controlsLocked) << "left before the other arrived";

    second->x = 541.f;
    engine->step();
    EXPECT_TRUE(first->controlsLocked);
    EXPECT_TRUE(second->controlsLocked);
    EXPECT_GT(second->vx, 0.f) << "walks out to the right";
}

// A player past the exit line with a unit in his arms is not let out. The engine takes the unit
// from him, throws it to the right and slightly up (y grows downwards), and turns him back until
// the unit has arrived.
TEST_F(IntermissionTest, CarriedUnitIsDeliveredAndMustArriveBeforeLeaving)
{
    auto player = addPlayer(0, 600.f);
    auto unit = std::make_shared<TestUnit>();
    std::shared_ptr<Entity> entity = unit;
    engine->currLevel->addEntity(entity);
    player->carriedUnit = unit;

    engine->step();
    EXPECT_EQ(player->carriedUnit, nullptr);
    EXPECT_TRUE(unit->thrown);
    EXPECT_EQ(unit->vx, 1.f);
    EXPECT_EQ(unit->vy, -0.5f);
    EXPECT_FALSE(player->controlsLocked);
    EXPECT_LT(player->vx, 0.f) << "walked back from the exit";

    // The unit arrives when it lands.
    unit->onGround = true;
    // The qualified call runs Unit's own step whatever TestUnit overrides; landing there is what
    // marks the thrown unit as arrived.
    unit->Unit::step();
    EXPECT_TRUE(unit->arrived);
    player->vx = 0.f;
    engine->step();
    EXPECT_TRUE(player->controlsLocked);
}

// The raise uses up the experience, so the second step finds 0 and adds no further level. Slots 0
// and 2 are taken, which leaves an empty slot between them that the rule must pass over.
TEST_F(IntermissionTest, ExperienceOf100RaisesThePartyLevelOnce)
{
    auto first = addPlayer(0, 300.f);
    auto second = addPlayer(2, 300.f);
    engine->partyLevel = 3;
    engine->experience = 100;
    steps(2);
    EXPECT_EQ(engine->partyLevel, 4);
    EXPECT_EQ(engine->experience, 0);
    EXPECT_EQ(first->pendingLevelUps, 1);
    EXPECT_EQ(second->pendingLevelUps, 1);
}

// Above the top edge, y goes to 0 and the upward speed is cleared. On the right, x = 690 comes
// back to 640 less the player's width, so the whole body is inside.
TEST_F(IntermissionTest, PlayersStayInsideTheLevel)
{
    auto player = addPlayer(0, 300.f);
    player->y = -30.f;
    player->vy = -2.f;
    engine->step();
    EXPECT_EQ(player->y, 0.f);
    EXPECT_EQ(player->vy, 0.f);
    player->x = LEVEL_WIDTH * 16.f + 50.f;
    engine->step();
    EXPECT_EQ(player->x, LEVEL_WIDTH * 16.f - player->width);
}

TEST_F(GameEngineStepTest, StartCampSidesChangeOnlyAfterTheTutorialWasSeen)
{
    engine->inIntermission = true;
    engine->runStarting = true;
    engine->startCampSide = true;
    // Exactly on the camp's edge at 640 - 12 = 628, facing outwards.
    auto player = addPlayer(0, LEVEL_WIDTH * 16.f - 12.f);
    player->facingLeft = false;

    // A first-time player: nothing happens at the edge.
    engine->step();
    EXPECT_TRUE(engine->startCampSide);
    EXPECT_TRUE(player->waitingMark);

    // Set while the engine is running: the rule reads the statistic at the step, so the waiting
    // player crosses on the next one.
    Stats::setInteger("started_tutorial", 1);
    engine->step();
    EXPECT_FALSE(engine->startCampSide);
    // Leaving on the right brings the player in on the left, half his width outside the level and
    // already moving right.
    EXPECT_EQ(player->x, -player->width / 2.f);
    EXPECT_GE(player->vx, 1.f);
    EXPECT_FALSE(player->facingLeft);
    // The far side is played like a rest stop: the panel stays, and the menu key serves the tabs, not the
    // character panel.
    EXPECT_FALSE(engine->playerMenus[0]->hudHidden);
    EXPECT_FALSE(engine->playerMenus[0]->creationMode);
}

} // namespace
