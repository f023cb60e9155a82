// Who is down, when the party's fallen become skeletons, when the run is over, and how the intermission's graves
// are handed out.

#include "game/EngineTestSupport.h"
#include "input/Input.h"
#include "objects/Grave.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

struct TestGrave : Grave {
    explicit TestGrave(float px)
        : Grave(px, 100.f)
    {
    }
    void tryRevive(const std::shared_ptr<Player>&) override { }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

class GameEngineGameOverTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::resetRunAccumulators();
        ResourceManager::setSoundVolumeScale(1.f);
        giveEngineLevel(engine);
        engine.runStarting = false;
        engine.victoryCountdown = 240;
    }
    void TearDown() override
    {
        ResourceManager::setSoundVolumeScale(1.f);
        Stats::reset();
        TempFolderTest::TearDown();
    }

    std::shared_ptr<TestGrave> addGrave(float px)
    {
        auto grave = std::make_shared<TestGrave>(px);
        std::shared_ptr<Entity> entity = grave;
        engine.currLevel->addEntity(entity);
        return grave;
    }
    long countLines(const std::string& text) const
    {
        const auto lines = logLines();
        return std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    GameEngine engine;
};

TEST_F(GameEngineGameOverTest, DownMeansNoWayBackOrDowned)
{
    struct Case {
        const char* what;
        void (*set)(Player&);
        bool down;
    };
    const Case cases[] = {
        { "alive", [](Player&) {}, false },
        { "dead", [](Player& p) { fell(p); }, true },
        { "dead with an ankh", [](Player& p) { fell(p), p.reincarnateCount = 1; }, false },
        { "dead with a holy reincarnation", [](Player& p) { fell(p), p.holyReincarnations = 1; }, false },
        { "dead and reincarnating", [](Player& p) { fell(p), p.revivePending = true; }, false },
        { "downed", [](Player& p) { p.downed = true; }, true },
        { "server copy reported down", [](Player& p) { p.isServerSide = true, p.reportedDead = true; }, true },
        { "server copy dead but not reported", [](Player& p) { p.isServerSide = true, fell(p); }, false },
    };
    for (const Case& c : cases) {
        EnginePlayer player;
        c.set(player);
        EXPECT_EQ(GameEngine::isPlayerDown(player), c.down) << c.what;
    }
    // Dying on a level opened for testing does not count.
    auto player = seatPlayer(engine, 0);
    fell(*player);
    engine.currLevel->isTestLevel = true;
    EXPECT_FALSE(GameEngine::isPlayerDown(*player));
}

TEST_F(GameEngineGameOverTest, SinglePlayerWithAnAnkhLeftIsNotOver)
{
    auto player = seatPlayer(engine, 0);
    fell(*player);
    player->reincarnateCount = 1;
    player->deadTimer = 500;
    engine.updateGameOver();
    EXPECT_FALSE(engine.gameOver);
    EXPECT_FALSE(player->isSkeleton);
}

TEST_F(GameEngineGameOverTest, DownPlayerBecomesSkeletonAfter201StepsWhileOthersPlay)
{
    seatPlayer(engine, 0);
    auto fallen = seatPlayer(engine, 1);
    fell(*fallen);
    // The fallen player's own step counts its steps out of play.
    for (int i = 0; i < 200; ++i) {
        fallen->step();
        engine.updateGameOver();
    }
    EXPECT_EQ(fallen->deadTimer, 200);
    EXPECT_FALSE(fallen->isSkeleton);
    fallen->step();
    engine.updateGameOver();
    EXPECT_TRUE(fallen->isSkeleton);
    EXPECT_TRUE(logContains("Deadtimer > 200, swapping player to skeleton"));
    EXPECT_FALSE(engine.gameOver);

    // Its grave lets it go: the next check gives it its class back.
    fallen->restoreRequested = true;
    engine.updateGameOver();
    EXPECT_FALSE(fallen->isSkeleton);
    EXPECT_FALSE(fallen->restoreRequested);
}

// The last living player falls while a partner's skeleton stands: the skeleton plays on, and the run is over only
// once it has collapsed as well.
TEST_F(GameEngineGameOverTest, ASkeletonOnItsFeetKeepsTheRunGoing)
{
    auto last = seatPlayer(engine, 0);
    auto skeleton = seatPlayer(engine, 1);
    fell(*skeleton);
    for (int i = 0; i < 201 && !skeleton->isSkeleton; ++i) {
        skeleton->step();
        engine.updateGameOver();
    }
    ASSERT_TRUE(skeleton->isSkeleton);
    skeleton->revive(false); // reassembled, on its feet
    ASSERT_FALSE(GameEngine::isPlayerDown(*skeleton));

    fell(*last);
    for (int i = 0; i < 10; ++i)
        engine.updateGameOver();
    EXPECT_FALSE(engine.gameOver);

    fell(*skeleton);
    engine.updateGameOver();
    EXPECT_TRUE(engine.gameOver);
}

TEST_F(GameEngineGameOverTest, TheServerTurnsNobodyIntoASkeleton)
{
    engine.networked = true;
    engine.clientSide = false;
    seatPlayer(engine, 0);
    auto fallen = seatPlayer(engine, 1);
    fell(*fallen);
    fallen->locallyControlled = true;
    fallen->deadTimer = 300;
    engine.updateGameOver();
    EXPECT_FALSE(fallen->isSkeleton);
}

TEST_F(GameEngineGameOverTest, EverybodyDownInTheStartCampIsNoGameOver)
{
    engine.runStarting = true;
    fell(*seatPlayer(engine, 0));
    fell(*seatPlayer(engine, 1));
    engine.updateGameOver();
    EXPECT_FALSE(engine.gameOver);
    EXPECT_FLOAT_EQ(ResourceManager::getSoundVolumeScale(), 1.f);
}

TEST_F(GameEngineGameOverTest, GameOverIsEnteredOnceAndTheRunEndsAfterTheCountdown)
{
    auto a = seatPlayer(engine, 0);
    auto b = seatPlayer(engine, 2);
    fell(*a);
    fell(*b);
    a->lastDamageSourceType = 12;
    engine.updateGameOver();
    EXPECT_TRUE(engine.gameOver);
    EXPECT_FLOAT_EQ(ResourceManager::getSoundVolumeScale(), 0.3f);
    EXPECT_EQ(Stats::getInteger("deaths"), 2);
    EXPECT_TRUE(logContains("Game Over, player #2"));
    // The killers' types are written as numbers (as characters they put control bytes into the log).
    EXPECT_TRUE(logContains("Player 1 died to 12"));
    EXPECT_TRUE(logContains("Player 3 died to 126"));

    for (int step = 1; step < 239; ++step)
        engine.updateGameOver();
    EXPECT_FALSE(a->runEnded);
    engine.updateGameOver();
    EXPECT_TRUE(a->runEnded);
    EXPECT_TRUE(b->runEnded);
    // The run was recorded once.
    EXPECT_EQ(Stats::getInteger("deaths"), 2);
    EXPECT_EQ(countLines("Saving stats..."), 1);
}

// After a game over the player's menu opens by itself; the player-menu key closes it, the game-over card rises,
// the key closes the card (the state the game-over screen waits for), and the range key steps back to the card.
TEST_F(GameEngineGameOverTest, ThePlayerMenuKeyTakesTheFallenThroughTheMenuAndTheGameOverCard)
{
    engine.gameRunning = true;
    auto player = seatPlayer(engine, 0);
    engine.attachPlayerMenu(0);
    engine.leaveCharacterCreation(); // out of the camp: the menus leave creation mode
    PlayerMenu& menu = *engine.playerMenus[0];
    Input input;
    InputController& pad = input.controllers[0];
    pad.enabled = true;
    // One engine step, with the action pressed in it (or nothing).
    auto step = [&](int action = -1) {
        pad.previousActions = pad.currentActions;
        pad.currentActions.reset();
        if (action >= 0)
            pad.currentActions.set(static_cast<std::size_t>(action));
        engine.handlePlayerInput(input, 0, 0);
        engine.step();
    };
    auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
            step();
    };

    fell(*player);
    steps(239);
    EXPECT_EQ(menu.endState, END_PLAYING);
    // The run ends with the countdown, and the menu opens in the same step.
    step();
    ASSERT_TRUE(player->runEnded);
    EXPECT_EQ(menu.endState, END_MENU_SHOWN);
    EXPECT_TRUE(menu.isOpen);
    EXPECT_TRUE(logContains("Auto opening menu;"));

    // Refused while the menu is still opening.
    step(ACTION_PLAYER_MENU);
    EXPECT_EQ(menu.endState, END_MENU_SHOWN);
    steps(20);
    EXPECT_FLOAT_EQ(menu.openness, 1.0f);
    step(ACTION_PLAYER_MENU);
    EXPECT_EQ(menu.endState, END_LEAVING_MENU);
    EXPECT_FALSE(menu.isOpen);
    // Once the menu has closed the card rises.
    steps(20);
    EXPECT_EQ(menu.endState, END_GAME_OVER);
    steps(20);
    EXPECT_FLOAT_EQ(menu.openness, 1.0f);
    EXPECT_GT(menu.endTicks, 0);
    step(ACTION_PLAYER_MENU);
    EXPECT_EQ(menu.endState, END_LEAVING_GAME_OVER);
    steps(20);
    EXPECT_FLOAT_EQ(menu.openness, -0.5f);
    EXPECT_EQ(menu.endState, END_LEAVING_GAME_OVER);

    // The range key brings the card back.
    step();
    step(ACTION_RANGE);
    steps(20);
    EXPECT_EQ(menu.endState, END_GAME_OVER);
    EXPECT_FLOAT_EQ(menu.openness, 1.0f);
}

TEST_F(GameEngineGameOverTest, ANetworkedClientWaitsForTheServersGameOver)
{
    engine.networked = true;
    engine.clientSide = true;
    fell(*seatPlayer(engine, 0));
    engine.updateGameOver();
    EXPECT_FALSE(engine.gameOver);
    EXPECT_EQ(engine.victoryCountdown, 239);
}

TEST_F(GameEngineGameOverTest, GravesGoRightToLeftToTheSlotsThatNeedThem)
{
    auto g100 = addGrave(100.f);
    auto g300 = addGrave(300.f);
    auto g200 = addGrave(200.f);
    auto g400 = addGrave(400.f);
    auto p0 = seatPlayer(engine, 0);
    seatPlayer(engine, 1);
    auto p2 = seatPlayer(engine, 2);
    fell(*p0);
    fell(*p2);

    engine.updateGraves();

    ASSERT_EQ(engine.graves.size(), 4u);
    EXPECT_EQ(g400->getPlayer(), p0);
    EXPECT_EQ(g300->getPlayer(), p2);
    EXPECT_TRUE(g400->occupied && g400->collidesWithEntities);
    EXPECT_TRUE(g300->occupied && g300->collidesWithEntities);
    EXPECT_FALSE(g200->occupied || g200->collidesWithEntities);
    EXPECT_FALSE(g100->occupied || g100->collidesWithEntities);
    // The fallen came back as skeletons.
    EXPECT_TRUE(p0->isSkeleton);
    EXPECT_TRUE(p2->isSkeleton);

    // A player hurt at the intermission takes the first free grave; one who owns a grave keeps it.
    auto p1 = engine.players[1];
    p1->downed = true;
    engine.updateGrave(p1);
    EXPECT_EQ(g200->getPlayer(), p1);
    EXPECT_TRUE(g200->occupied);
    engine.updateGrave(p1);
    EXPECT_FALSE(g100->occupied);
}

TEST_F(GameEngineGameOverTest, FewerThanFourGravesNeitherOverflowNorPause)
{
    auto only = addGrave(50.f);
    fell(*seatPlayer(engine, 0));
    fell(*seatPlayer(engine, 1));
    engine.updateGraves();
    EXPECT_TRUE(only->occupied);
    EXPECT_EQ(only->getPlayer(), engine.players[0]);

    // No graves at all: reported loudly, and the game thread does not wait. (The graves leave the world; the
    // players stay in it, so that the engine's clean-up takes them and their weapons out.)
    std::erase_if(engine.entities, [](const std::shared_ptr<Entity>& e) {
        if (!e || e->type != EntityType::GRAVE)
            return false;
        e->setLevel(nullptr);
        e->clearEntityListMark();
        return true;
    });
    const auto start = std::chrono::steady_clock::now();
    engine.updateGraves();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(engine.graves.empty());
    EXPECT_EQ(countLines("No graves defined for this intermission!"), 40);
}

} // namespace
