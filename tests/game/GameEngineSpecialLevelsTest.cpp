// The engine's level change into the special levels, headless over the built-in world the build wrote: the
// tutorial of a first-time player and its end, the arena and the final fight, and a custom world room by room.
#include "game/GameEngine.h"

#include "base/Random.h"
#include "entity/EntityTestSupport.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class GameEngineSpecialLevelsTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(11);
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
        start();
    }
    // A fresh engine of one player on its way out of the start camp: the next level is a floor-type one.
    void start()
    {
        engine = std::make_unique<GameEngine>();
        engine->levelGenerator.roomDatabase = world.get();
        player = std::make_shared<TestPlayer>(0);
        engine->players[0] = player;
        engine->entities.push_back(player);
        engine->gameRunning = true;
        engine->inIntermission = true;
    }
    void TearDown() override
    {
        engine.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        Stats::reset();
        TempFolderTest::TearDown();
    }

    std::shared_ptr<RoomDatabase> world;
    std::unique_ptr<GameEngine> engine;
    std::shared_ptr<TestPlayer> player;
};

// A first-time player of a local game gets the tutorial with 40 gold and a level-up waiting; leaving it ends
// the run and counts it as beaten.
TEST_F(GameEngineSpecialLevelsTest, AFirstTimePlayerPlaysTheTutorialAndLeavingItEndsTheRun)
{
    engine->gold = 7;
    engine->loadNextLevel(nullptr);
    ASSERT_NE(engine->currLevel, nullptr);
    EXPECT_EQ(engine->currLevel->levelType, TUTORIAL);
    EXPECT_TRUE(engine->currLevel->isTutorial);
    EXPECT_TRUE(engine->inTutorial);
    EXPECT_EQ(engine->gold, 40);
    EXPECT_EQ(engine->floorIndex, 1);
    EXPECT_EQ(player->pendingLevelUps, 1);
    EXPECT_EQ(Stats::getInteger("started_tutorial"), 1);
    EXPECT_TRUE(logContains("GameEngine::loadNextLevel: Loading tutorial..."));

    engine->loadNextLevel(nullptr);
    EXPECT_EQ(engine->currLevel, nullptr);
    EXPECT_TRUE(engine->runFinished);
    EXPECT_EQ(Stats::getInteger("beat_tutorial"), 1);
}

// The tutorial is not offered once it was started, after a death, when declined or in a networked game: the
// first main-line floor comes instead.
TEST_F(GameEngineSpecialLevelsTest, TheTutorialIsOnlyForAFirstLocalGame)
{
    struct Case {
        const char* name;
        int started;
        int deaths;
        bool declined;
    };
    for (const Case& c :
        { Case { "started", 1, 0, false }, Case { "died", 0, 1, false }, Case { "declined", 0, 0, true } }) {
        start();
        Stats::setInteger("started_tutorial", c.started);
        Stats::setInteger("deaths", c.deaths);
        engine->tutorialDeclined = c.declined;
        engine->loadNextLevel(nullptr);
        ASSERT_NE(engine->currLevel, nullptr) << c.name;
        EXPECT_EQ(engine->currLevel->levelType, ACT_ONE) << c.name;
        EXPECT_FALSE(engine->inTutorial) << c.name;
    }
}

// The arena and the final fight are built by their own generators, without a seed of the run, each once.
TEST_F(GameEngineSpecialLevelsTest, ThePendingArenaAndFinalFightAreBuiltOnce)
{
    struct Case {
        bool GameEngine::*pending;
        int levelType;
        const char* line;
    };
    for (const Case& c : { Case { &GameEngine::arenaPending, ARENA, "Loading arena..." },
             Case { &GameEngine::finalFightPending, FINAL_FIGHT, "Loading final fight..." } }) {
        start();
        engine->tutorialDeclined = true;
        engine->floorIndex = 5;
        engine->levelSeed = 1234;
        (*engine).*c.pending = true;
        engine->loadNextLevel(nullptr);
        ASSERT_NE(engine->currLevel, nullptr) << c.line;
        EXPECT_EQ(engine->currLevel->levelType, c.levelType) << c.line;
        EXPECT_FALSE((*engine).*c.pending) << c.line;
        EXPECT_EQ(engine->floorIndex, 6) << c.line;
        EXPECT_EQ(engine->levelSeed, 1234) << c.line;
        EXPECT_TRUE(logContains(c.line)) << c.line;
    }
}

// A custom world: its first room, then the room each one leads to (or the one an exit named), and a room that
// leads nowhere ends the run. The floor count does not move.
TEST_F(GameEngineSpecialLevelsTest, ACustomWorldGoesFromRoomToRoomUntilOneLeadsNowhere)
{
    auto* custom = new RoomDatabase(false, "custom.json");
    engine->setCustomRoomDatabase(custom);
    std::unique_ptr<Room> first = custom->createNewRoomOfType(ACT_ONE, 0, 1, 1);
    std::unique_ptr<Room> second = custom->createNewRoomOfType(ACT_ONE, 0, 1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each room stands on a rock floor with its entrance marker on the left and its exit marker on the right.
    for (Room* room : { first.get(), second.get() }) {
        for (int x = 0; x < room->width; ++x) {
            room->setTileLayerIndex(x, room->height - 1, 16, Level::LAYER_MIDGROUND);
        }
        room->setTileLayerIndex(2, room->height - 2, 0, Level::LAYER_MIDGROUND);
        room->setTileLayerIndex(room->width - 3, room->height - 2, 1, Level::LAYER_MIDGROUND);
    }
    first->name = "Gate";
    first->worldFirstRoom = true;
    second->name = "Hall";
    ASSERT_TRUE(custom->saveRoom(*first)) << custom->getLastError();
    ASSERT_TRUE(custom->saveRoom(*second)) << custom->getLastError();
    // A room has its uid once saved: the gate's link to the hall is saved after both.
    first->worldNextRoom = second->uid;
    ASSERT_TRUE(custom->saveRoom(*first)) << custom->getLastError();

    const auto roomName = [&] { return engine->currLevel ? engine->currLevel->customRoomName : std::string("none"); };
    engine->loadNextLevel(nullptr);
    EXPECT_EQ(roomName(), "Gate");
    ASSERT_NE(engine->currLevel, nullptr);
    EXPECT_TRUE(engine->currLevel->isCustomWorld);
    EXPECT_FALSE(engine->inIntermission);
    engine->loadNextLevel(nullptr);
    EXPECT_EQ(roomName(), "Hall");
    EXPECT_TRUE(logContains("GameEngine::loadNextLevel Loading... " + second->uid));
    engine->nextCustomRoomUid = first->uid;
    engine->loadNextLevel(nullptr);
    EXPECT_EQ(roomName(), "Gate");
    EXPECT_EQ(engine->floorIndex, 0);
    EXPECT_FALSE(engine->runFinished);

    engine->nextCustomRoomUid.clear();
    engine->loadNextLevel(nullptr); // the gate leads to the hall
    engine->loadNextLevel(nullptr); // the hall leads nowhere
    EXPECT_EQ(engine->currLevel, nullptr);
    EXPECT_TRUE(engine->runFinished);
}

} // namespace
