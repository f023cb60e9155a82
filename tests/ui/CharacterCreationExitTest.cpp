// The start camp of a new game with the character-creation stage open, stepped as the client steps it: a
// player who has joined and stands on the camp's exit does not take the party on while another player is still
// choosing a character, and does so once that player has confirmed; on the next level every player takes exits.

#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"
#include "ui/PlayerMenu.h"

#include "base/Random.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

class CharacterCreationExitTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        Stats::setInteger("started_tutorial", 1); // the camp's exit leads to the first floor
        ResourceManager::setBuiltInRoomDatabase(
            std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json"));
        seedRandom(7);
        engine = std::make_unique<GameEngine>();
        for (int slot = 0; slot < PADS; ++slot)
            input.controllers[static_cast<std::size_t>(slot)].enabled = true;
        // A new game from the title screen: the stage opens with its caravan parked, then the run starts in the
        // camp without players.
        engine->playerCustomizeMenu->open(false, 0, false);
        engine->playerCustomizeMenu->park();
        engine->cleanUp();
        engine->newGame({}, {}, { false });
    }
    void TearDown() override
    {
        engine.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        Stats::reset();
        TempFolderTest::TearDown();
    }

    // One client step: the first pad's actions and one other pad's, the engine's rules, the stage, the entity
    // pass and the level, and the level fades (the entry fade releases the party, the exit fade ends in the
    // level change).
    void step(std::initializer_list<int> first, int otherSlot = -1, std::initializer_list<int> other = {})
    {
        for (int slot = 0; slot < PADS; ++slot) {
            InputController& pad = input.controllers[static_cast<std::size_t>(slot)];
            pad.previousActions = pad.currentActions;
            pad.currentActions.reset();
            for (const int action : slot == 0 ? first : slot == otherSlot ? other : std::initializer_list<int> {})
                pad.currentActions.set(static_cast<std::size_t>(action));
        }
        for (int slot = 0; slot < PADS; ++slot)
            engine->handlePlayerInput(input, slot, slot);
        engine->step();
        if (engine->playerCustomizeMenu->isStageOpen())
            engine->playerCustomizeMenu->step(input);
        if (!engine->currLevel)
            return;
        EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
        EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        engine->currLevel->settleFluids();
        engine->currLevel->step(nullptr);
        if (engine->fadeIn) {
            engine->fadeInRecord.advance(1.0f);
            if (engine->fadeInRecord.hasEnded()) {
                engine->fadeIn = false;
                engine->forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) {
                    player->enteringLevel = false;
                    player->inPlay = true;
                    return true;
                });
            }
        }
        if (engine->fadeOut && !engine->gameOver) {
            engine->fadeOutRecord.advance(1.0f);
            if (engine->fadeOutRecord.hasEnded()) {
                engine->fadeOut = false;
                engine->loadNextLevel(nullptr);
            }
        }
    }
    // The slot's menu key, pressed for one step and let go for one.
    void pressMenuKey(int slot)
    {
        if (slot == 0)
            step({ ACTION_PLAYER_MENU });
        else
            step({}, slot, { ACTION_PLAYER_MENU });
        step({});
    }

    static constexpr int PADS = 3;
    std::unique_ptr<GameEngine> engine;
    Input input;
};

TEST_F(CharacterCreationExitTest, NobodyLeavesTheCampWhileAPlayerIsStillChoosing)
{
    ASSERT_NE(engine->currLevel, nullptr);
    ASSERT_TRUE(engine->runStarting);
    const PlayerMenu& secondMenu = *engine->playerMenus[1];

    // The first player opens the panel and confirms; the second opens it and keeps choosing.
    pressMenuKey(0);
    pressMenuKey(0);
    ASSERT_NE(engine->players[0], nullptr) << "the first player has joined";
    pressMenuKey(1);
    ASSERT_TRUE(secondMenu.creationPanelOpen);
    ASSERT_EQ(engine->players[1], nullptr);

    // The first player walks right onto the camp's exit tile and stands there.
    const std::shared_ptr<Player> first = engine->players[0];
    const auto overTheExit
        = [&] { return static_cast<int>(first->getCenterX() / 16.f) >= engine->currLevel->exitX; };
    for (int i = 0; i < 600 && !overTheExit(); ++i)
        step({ ACTION_RIGHT });
    ASSERT_TRUE(overTheExit());
    for (int i = 0; i < 120; ++i)
        step({});
    EXPECT_GE(first->onExitSteps, 100) << "standing on the exit";
    EXPECT_FALSE(first->canUseExits);
    EXPECT_FALSE(first->isEnteringExit);
    EXPECT_FALSE(engine->fadeOut) << "the party left while the second player was choosing";

    // The second player confirms: the first goes through the exit.
    pressMenuKey(1);
    ASSERT_NE(engine->players[1], nullptr) << "the second player has joined";
    EXPECT_TRUE(first->canUseExits);
    for (int i = 0; i < 60 && !first->isEnteringExit; ++i)
        step({});
    ASSERT_TRUE(first->isEnteringExit);
    // A third player opens the panel in the step in which the level change begins: the camp's exits stay shut in
    // its last steps, and the party takes the exits of the first floor all the same.
    step({}, 2, { ACTION_PLAYER_MENU });
    ASSERT_TRUE(engine->fadeOut) << "the level change begins";
    EXPECT_FALSE(first->canUseExits);
    for (int i = 0; i < 400 && engine->playerCustomizeMenu->isStageOpen(); ++i)
        step({});
    ASSERT_FALSE(engine->playerCustomizeMenu->isStageOpen()) << "the level change has ended";
    ASSERT_NE(engine->currLevel, nullptr);
    EXPECT_FALSE(engine->runStarting) << "on the first floor";
    EXPECT_TRUE(first->canUseExits);
    EXPECT_TRUE(engine->players[1]->canUseExits);
}

} // namespace
