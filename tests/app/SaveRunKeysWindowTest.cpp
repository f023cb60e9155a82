// A knight's run is put down at a rest stop's save point and taken up again at the start camp's load point, by keys
// on the default keyboard layout, through the real Client, as a player does it: the knight walks out of the camp
// through its exit, and at the rest stop walks from where the stop sets it down to the save point, stands beside
// it and presses interact; melee answers the question. The game then quits to the camp, the program is started
// again (a new Client over the same folder), the title's New Game opens the camp, a knight is made by the caravan
// and walks to the load point, where interact and melee take the save up again. The saved file is the game's own
// ("gamesaves/000" in the run folder); the resumed run stands in a rest stop of the same area with the same
// knight, pack, skills and gold. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "combat/Skill.h"
#include "input/InputBind.h"
#include "items/Item.h"
#include "objects/LoadSavePoint.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/save/GameSave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class SaveRunKeysWindowTest : public KnightKeysFixture {
protected:
    // The level's save point (loadMode false) or load point (true).
    std::shared_ptr<LoadSavePoint> savePoint(bool loadMode) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == EntityType::LOAD_SAVE_POINT && !entity->dead)
                if (auto point = std::dynamic_pointer_cast<LoadSavePoint>(entity); point && point->loadMode == loadMode)
                    return point;
        return nullptr;
    }
    // What the knight carries, cell by cell: the kind of each item or -1.
    std::vector<std::int32_t> pack() const
    {
        std::vector<std::int32_t> kinds;
        for (const auto& column : knight()->inventory.items)
            for (const std::shared_ptr<Item>& item : column)
                kinds.push_back(item ? item->itemType : -1);
        return kinds;
    }
    // The knight's learned skills by kind, in order.
    std::vector<std::int32_t> skills() const
    {
        std::vector<std::int32_t> kinds;
        for (const std::unique_ptr<Skill>& skill : knight()->skills)
            kinds.push_back(skill ? static_cast<std::int32_t>(skill->type) : -1);
        return kinds;
    }
};

TEST_F(SaveRunKeysWindowTest, ARunSavedAtARestStopResumesFromTheCampsLoadPoint)
{
    newKnightRun();
    settled(60, "save-camp");
    ASSERT_NE(knight(), nullptr);
    ASSERT_TRUE(arrived(600));

    // Out of the camp: the knight walks right onto the exit tile and stands there.
    ASSERT_TRUE(walkOntoExit("save-camp-exit")) << "the knight at " << knight()->x;
    ASSERT_TRUE(advanceUntil([&] { return !client->gameEngine->runStarting; }, 900)) << "the camp's exit";
    ASSERT_TRUE(arrived(900));
    settled(60, "save-floor");
    ASSERT_FALSE(client->gameEngine->inIntermission);

    // The floor's exit leads to the rest stop after it (the level change the exit's fade ends in).
    client->loadNextLevel();
    ASSERT_TRUE(client->gameEngine->inIntermission);
    ASSERT_TRUE(arrived(900));
    settled(60, "save-rest-stop");
    client->gameEngine->gold = 1234;
    const std::vector<std::int32_t> packBefore = pack();
    const std::vector<std::int32_t> skillsBefore = skills();
    const std::int32_t levelBefore = knight()->experienceLevel;
    const std::int32_t actBefore = client->gameEngine->currLevel->levelType;

    // The rest stop's save point: the knight walks there from where the stop set it down and stays beside it
    // (the stop walks arrivals in from its left edge, but not that far), and interact opens its question, "Save
    // game and quit to character select?".
    const std::shared_ptr<LoadSavePoint> quitPoint = savePoint(false);
    ASSERT_NE(quitPoint, nullptr);
    ASSERT_TRUE(walkTo(*quitPoint, "save-walk-to-point")) << "the knight at " << knight()->x << ", the point at "
                                                           << quitPoint->x;
    advance(60);
    ASSERT_TRUE(standsAt(*quitPoint)) << "the stop walked the knight away from the save point";
    hold(keyOf(ACTION_INTERACT), 2, "save-quit-interact");
    ASSERT_TRUE(quitPoint->activated()) << "interact beside the save point opens its question";
    step(20, "save-quit-question");
    // Melee answers "YES": the run is written and the party goes back to the camp.
    hold(keyOf(ACTION_MELEE), 2, "save-quit-yes");
    ASSERT_TRUE(advanceUntil([&] { return logContains("successfully saved file"); }, 900)) << "the run was never saved";
    EXPECT_TRUE(logContains("successfully saved file \"./gamesaves/000\""));
    const std::string bytes = readFile("gamesaves/000");
    ASSERT_GE(bytes.size(), 4u);
    std::int32_t version = 0;
    std::memcpy(&version, bytes.data(), sizeof version);
    EXPECT_EQ(version, 55);
    ASSERT_TRUE(advanceUntil(
        [&] { return client->gameEngine->runStarting && client->gameEngine->currLevel && savePoint(true); }, 600));
    settled(60, "save-camp-after-quit");

    // The player quits and starts the game again: a new Client over the same folder, its title screen's "New
    // Game" (melee skips the intro, then chooses the selected button) opens the camp.
    client.reset();
    makeClient();
    client->resized();
    ASSERT_TRUE(client->titleScreenOpen);
    for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
        hold(keyOf(ACTION_MELEE), 2, "save-title");
        advanceUntil([&] { return !client->titleScreenOpen; }, 60);
    }
    ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
    ASSERT_TRUE(advanceUntil([&] { return client->gameEngine && client->gameEngine->runStarting; }, 600));
    ASSERT_TRUE(advanceUntil([&] { return client->gameEngine->currLevel && savePoint(true); }, 600));
    settled(120, "save-camp-again"); // the caravan rolls in
    ASSERT_TRUE(makeCharacter("save-camp"));

    // The camp's load point offers the save: the knight walks over to it, interact opens the chooser, melee
    // chooses the highlighted save, then "LOAD".
    const std::shared_ptr<LoadSavePoint> loadPoint = savePoint(true);
    ASSERT_NE(loadPoint, nullptr);
    ASSERT_TRUE(advanceUntil([&] { return loadPoint->isAvailable(); }, 120)) << "the load point never got the save";
    ASSERT_TRUE(walkTo(*loadPoint, "save-walk-to-load-point")) << "the knight at " << knight()->x;
    ASSERT_TRUE(client->gameEngine->runStarting) << "the walk took the knight out of the camp";
    hold(keyOf(ACTION_INTERACT), 2, "save-load-interact");
    ASSERT_TRUE(loadPoint->activated()) << "the camp's load point opens with a save to offer";
    ASSERT_NE(loadPoint->m_gameSaveData, nullptr);
    ASSERT_EQ(loadPoint->m_gameSaveData->size(), 1u);
    step(20, "save-chooser");
    hold(keyOf(ACTION_MELEE), 2, "save-chooser-chosen");
    step(10, "save-chooser-buttons");
    hold(keyOf(ACTION_MELEE), 2, "save-chooser-load");
    ASSERT_TRUE(
        advanceUntil([&] { return logContains("Client::drawGui: gameSave.fullFileName=./gamesaves/000"); }, 900))
        << "the chosen save was never loaded";
    ASSERT_TRUE(advanceUntil([&] { return client->gameEngine->currLevel != nullptr && knight() != nullptr; }, 60));

    // The same knight in a rest stop of the same act, with its pack and the party's gold.
    GameEngine& engine = *client->gameEngine;
    EXPECT_TRUE(engine.inIntermission);
    EXPECT_FALSE(engine.runStarting);
    EXPECT_EQ(engine.currLevel->levelType, actBefore);
    EXPECT_EQ(knight()->playerClass, CLASS_KNIGHT);
    EXPECT_EQ(knight()->experienceLevel, levelBefore);
    EXPECT_EQ(pack(), packBefore);
    EXPECT_EQ(skills(), skillsBefore);
    EXPECT_EQ(engine.gold, 1234);
    EXPECT_TRUE(std::filesystem::exists(folder / "gamesaves" / "000")) << "a loaded save is kept";
    settled(150, "save-resumed");
}

} // namespace
