// A whole run without a window: a new game from a fixed seed, driven by scripted input through the engine's own
// input, step, level change and game over, with the entity pass, the fluids and the level stepped the way the
// client steps them and the level fades run one step at a time. Two runs from the same seed give the same
// floors, the same positions and the same score.

#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "levelgen/FloorReport.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"
#include "ui/PlayerMenu.h"

#include "base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a run left behind, compared between two runs.
struct RunRecord {
    std::vector<std::uint64_t> floorHashes; // every level entered, the camp first
    std::vector<int> floorNumbers;
    std::vector<float> positions; // the player's x and y at each checkpoint of the script
    std::int32_t score = -1;
    bool gameOver = false;
    int steps = 0;

    bool operator==(const RunRecord& other) const
    {
        return floorHashes == other.floorHashes && floorNumbers == other.floorNumbers && positions == other.positions
            && score == other.score && gameOver == other.gameOver && steps == other.steps;
    }
};

class HeadlessRunTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        Stats::reset();
        TempFolderTest::TearDown();
    }

    // One run of a rogue from the seed: out of the start camp through its exit, along the first floor, through
    // its exit and the intermission that follows, onto the second floor, and a fall there ends the run.
    static RunRecord playRun(std::uint32_t seed)
    {
        RunRecord record;
        // Every run starts from the same progression (the tutorial started once, no deaths: the camp's exit
        // leads to the first floor).
        Stats::reset();
        Stats::buildUnlockTable();
        Stats::setInteger("started_tutorial", 1);
        seedRandom(seed);
        GameEngine engine;
        Input input;
        InputController& pad = input.controllers[0];
        pad.enabled = true;
        engine.newGame({ CLASS_ROGUE }, { 0 }, { false });
        EXPECT_NE(engine.currLevel, nullptr);
        if (!engine.currLevel)
            return record;
        record.floorHashes.push_back(hashFloor(*engine.currLevel));
        record.floorNumbers.push_back(engine.floorIndex);

        // One step as the client runs it: input, the engine's rules, the entity pass, fluids and level; the entry
        // fade releases the party when it ends and the exit fade ends in the level change.
        auto step = [&](std::initializer_list<int> held) {
            pad.previousActions = pad.currentActions;
            pad.currentActions.reset();
            for (const int action : held)
                pad.currentActions.set(static_cast<std::size_t>(action));
            engine.handlePlayerInput(input, 0, 0);
            engine.step();
            if (engine.currLevel) {
                EntityHandler::step(engine.entities, engine.broadPhaseTree, false);
                EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, false);
                if (!engine.inIntermission && !engine.gameOver)
                    ++engine.runSteps;
                engine.currLevel->settleFluids();
                engine.currLevel->step(nullptr);
            }
            if (engine.fadeIn) {
                engine.fadeInRecord.advance(1.0f);
                if (engine.fadeInRecord.hasEnded()) {
                    engine.fadeIn = false;
                    engine.forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) {
                        player->enteringLevel = false;
                        player->inPlay = true;
                        return true;
                    });
                }
            }
            if (engine.fadeOut && !engine.gameOver) {
                engine.fadeOutRecord.advance(1.0f);
                if (engine.fadeOutRecord.hasEnded()) {
                    engine.fadeOut = false;
                    engine.loadNextLevel(nullptr);
                    if (engine.currLevel) {
                        record.floorHashes.push_back(hashFloor(*engine.currLevel));
                        record.floorNumbers.push_back(engine.floorIndex);
                    }
                }
            }
            ++record.steps;
        };
        // Steps until the level count grows (or the limit).
        auto untilNextLevel = [&](std::initializer_list<int> held, int limit) {
            const std::size_t levels = record.floorHashes.size();
            for (int i = 0; i < limit && record.floorHashes.size() == levels; ++i)
                step(held);
            return record.floorHashes.size() > levels;
        };
        auto checkpoint = [&] {
            const std::shared_ptr<Player>& player = engine.players[0];
            record.positions.push_back(player ? player->x : NAN);
            record.positions.push_back(player ? player->y : NAN);
        };
        // The rogue is placed on the camp's exit: standing still takes it out of the camp.
        auto standOnTheExit = [&] {
            Level& level = *engine.currLevel;
            const std::shared_ptr<Player>& player = engine.players[0];
            player->x = static_cast<float>(level.exitX * 16 + 8) - player->width / 2.f;
            player->y = static_cast<float>(level.exitY * 16 + 16) - player->height - 1.f;
            player->vx = player->vy = 0.f;
        };

        // The rogue stands by the caravan; it walks right until it is over the camp's exit tile and stands
        // still there, which takes it out of the camp.
        const auto overTheExit = [&] {
            const std::shared_ptr<Player>& player = engine.players[0];
            return static_cast<int>(player->getCenterX() / 16.f) >= engine.currLevel->exitX;
        };
        for (int i = 0; i < 600 && !overTheExit(); ++i)
            step({ ACTION_RIGHT });
        EXPECT_TRUE(untilNextLevel({}, 400)) << "the camp's exit";
        EXPECT_FALSE(engine.inIntermission);
        checkpoint();
        // On the first floor: run right, jump now and then, walk back.
        for (int i = 0; i < 90; ++i)
            step({ ACTION_RIGHT });
        for (int i = 0; i < 30; ++i)
            step(i % 10 < 3 ? std::initializer_list<int> { ACTION_JUMP, ACTION_LEFT } : std::initializer_list<int> {});
        checkpoint();
        standOnTheExit();
        EXPECT_TRUE(untilNextLevel({}, 400)) << "the first floor's exit";
        EXPECT_TRUE(engine.inIntermission);
        checkpoint();
        // The intermission walks the party in; walking on to its far side, jumping over what is in the way, ends
        // it.
        bool through = false;
        for (int i = 0; i < 60 && !through; ++i)
            through = untilNextLevel({ ACTION_RIGHT, ACTION_JUMP }, 12) || untilNextLevel({ ACTION_RIGHT }, 20);
        EXPECT_TRUE(through) << "the intermission's far side";
        EXPECT_FALSE(engine.inIntermission);
        checkpoint();
        for (int i = 0; i < 60; ++i)
            step({ ACTION_LEFT });
        checkpoint();
        // A fatal fall: nobody is left in play, the run is over and its score recorded.
        engine.players[0]->hurtSelf(100000);
        for (int i = 0; i < 30; ++i)
            step({});
        record.gameOver = engine.gameOver;
        record.score = engine.score;
        return record;
    }

    std::shared_ptr<RoomDatabase> world;
};

TEST_F(HeadlessRunTest, TheSameSeedAndInputGiveTheSameRun)
{
    const RunRecord first = playRun(20261214);
    const RunRecord second = playRun(20261214);

    // Camp, first floor, intermission, second floor.
    ASSERT_EQ(first.floorHashes.size(), 4u);
    EXPECT_EQ(first.floorNumbers, (std::vector<int> { 0, 1, 1, 2 }));
    EXPECT_TRUE(first.gameOver);
    EXPECT_GE(first.score, 1); // two floors entered
    EXPECT_TRUE(logContains("generateFloor SEED="));
    EXPECT_TRUE(logContains("Intermission for floor: 1"));
    EXPECT_TRUE(logContains("Game Over"));
    EXPECT_TRUE(first == second) << "the second run went another way";

    // Another seed gives other floors.
    const RunRecord other = playRun(7);

    ASSERT_GE(other.floorHashes.size(), 2u);
    EXPECT_NE(other.floorHashes[1], first.floorHashes[1]);
}

// The camp hides the heads-up panels while it fades out; the party's first floor shows them again, and the log
// names the party's background as a number.
TEST_F(HeadlessRunTest, TheFirstFloorShowsThePanelsTheCampHidWhileItFadedOut)
{
    Stats::setInteger("started_tutorial", 1);
    seedRandom(11);
    GameEngine engine;
    engine.newGame({ CLASS_ROGUE }, { 0 }, { false });
    ASSERT_NE(engine.currLevel, nullptr);
    const PlayerMenu& menu = *engine.playerMenus[0];
    EXPECT_TRUE(menu.hudPanelShown());
    EXPECT_TRUE(logContains("Player background: 0"));
    EXPECT_EQ(readFile("logs/log.log").find('\0'), std::string::npos);

    // The rogue walks right from the caravan onto the camp's exit and stands there until the exit starts the
    // fade-out.
    Player& rogue = *engine.players[0];
    for (int i = 0; i < 1000 && !engine.fadeOut; ++i) {
        if (static_cast<int>(rogue.getCenterX() / 16.f) < engine.currLevel->exitX)
            rogue.moveHorizontal(false);
        engine.step();
        EntityHandler::step(engine.entities, engine.broadPhaseTree, false);
        EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, false);
        engine.currLevel->step(nullptr);
    }
    ASSERT_TRUE(engine.fadeOut);
    engine.step();
    EXPECT_FALSE(menu.hudPanelShown());

    engine.fadeOut = false;
    engine.loadNextLevel(nullptr);
    ASSERT_NE(engine.currLevel, nullptr);
    EXPECT_FALSE(engine.inIntermission);
    EXPECT_TRUE(menu.hudPanelShown());
}

// A new run with the characters chosen before (after a lost run, or leaving one for character selection) stands
// its party by the caravan, where it waits for the players: nobody stands on the camp's exit, and the camp
// neither takes the party to the first floor nor changes sides by itself.
TEST_F(HeadlessRunTest, APartyChosenBeforeWaitsInTheCamp)
{
    Stats::setInteger("started_tutorial", 1);
    Stats::setInteger("deaths", 1);
    seedRandom(5);
    GameEngine engine;
    engine.newGame({ CLASS_KNIGHT, CLASS_ROGUE, CLASS_MAGE, CLASS_RANGER }, { 0, 1, 2, 3 }, { false });
    ASSERT_NE(engine.currLevel, nullptr);
    Level* camp = engine.currLevel.get();
    for (int i = 0; i < 900; ++i) {
        engine.step();
        EntityHandler::step(engine.entities, engine.broadPhaseTree, false);
        EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, false);
        engine.currLevel->step(nullptr);
        ASSERT_FALSE(engine.fadeOut) << "the camp was left after " << i << " steps";
    }
    EXPECT_EQ(engine.currLevel.get(), camp);
    EXPECT_TRUE(engine.runStarting);
    EXPECT_TRUE(engine.startCampSide);
    for (const std::shared_ptr<Player>& player : engine.players) {
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->onGround);
        EXPECT_LT(player->x + player->width, static_cast<float>(camp->exitX * 16)) << "short of the exit tile";
    }
}

} // namespace
