// A knight's run is put down at a rest stop's save point and taken up again at the start camp's load point, by keys
// on the default keyboard layout, through the real Client: interact opens each point's panel, melee answers it.
// The saved file is the game's own ("gamesaves/000" in the run folder); the resumed run stands in a rest stop of
// the same area with the same knight, pack, skills and gold. With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "combat/Skill.h"
#include "input/InputBind.h"
#include "items/Item.h"
#include "level/Room.h"
#include "objects/LoadSavePoint.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/save/GameSave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keys of the default layout (the key codes of the multimedia library).
constexpr int KEY_MELEE = 3;
constexpr int KEY_INTERACT = 4;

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
    // Steps (the GUI pass only) until done, at most limit steps.
    bool advanceUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i)
            advance(1);
        return done();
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
    // Walks the knight to the level's save point and opens its panel.
    std::shared_ptr<LoadSavePoint> openSavePoint(const std::string& name, bool loadMode)
    {
        const std::shared_ptr<LoadSavePoint> point = savePoint(loadMode);
        if (!point)
            return nullptr;
        standAt(point->getCenterX(), point->y + point->height);
        step(5, name + "-stand");
        hold(KEY_INTERACT, 2, name + "-interact");
        return point;
    }
};

TEST_F(SaveRunKeysWindowTest, ARunSavedAtARestStopResumesFromTheCampsLoadPoint)
{
    Stats::setInteger("started_tutorial", 1);
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    settled(60, "save-camp");
    ASSERT_NE(knight(), nullptr);

    // The first floor, then the rest stop after it.
    enterFloor(1, false);
    settled(150, "save-floor");
    client->gameEngine->inIntermission = false;
    client->loadNextLevel();
    ASSERT_TRUE(client->gameEngine->inIntermission);
    settled(150, "save-rest-stop");
    client->gameEngine->gold = 1234;
    const std::vector<std::int32_t> packBefore = pack();
    const std::vector<std::int32_t> skillsBefore = skills();
    const std::int32_t levelBefore = knight()->experienceLevel;
    const std::int32_t actBefore = client->gameEngine->currLevel->levelType;

    // The rest stop's save point asks "Save game and quit to character select?"; melee answers "YES".
    const std::shared_ptr<LoadSavePoint> quitPoint = openSavePoint("save-quit", false);
    ASSERT_NE(quitPoint, nullptr) << "the rest stop has its save point: " << [&] {
        std::string kinds;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity)
                kinds += std::to_string(static_cast<int>(entity->type)) + (entity->dead ? "d " : " ");
        return kinds + " room type " + std::to_string(level().getRoom(0, 0) ? level().getRoom(0, 0)->roomType : -1);
    }();
    ASSERT_TRUE(quitPoint->activated()) << "interact opens the save point's panel";
    settled(20, "save-quit-question");
    hold(KEY_MELEE, 2, "save-quit-yes");
    ASSERT_TRUE(advanceUntil([&] { return logContains("successfully saved file"); }, 900)) << "the run was never saved";
    EXPECT_TRUE(logContains("successfully saved file \"./gamesaves/000\""));
    const std::string bytes = readFile("gamesaves/000");
    ASSERT_GE(bytes.size(), 4u);
    std::int32_t version = 0;
    std::memcpy(&version, bytes.data(), sizeof version);
    EXPECT_EQ(version, 55);

    // The party is back in the start camp, where a character is made anew (the menu key opens the panel and
    // confirms it) and the load point offers the save.
    ASSERT_TRUE(advanceUntil(
        [&] { return client->gameEngine->runStarting && client->gameEngine->currLevel && savePoint(true); }, 600));
    settled(60, "save-camp-again");
    const int menuKey = input.controllers[0].keyboardBinds[ACTION_PLAYER_MENU].key;
    hold(menuKey, 2, "save-camp-panel");
    step(30, "save-camp-panel-open");
    hold(menuKey, 2, "save-camp-character");
    ASSERT_TRUE(advanceUntil([&] { return knight() != nullptr; }, 120)) << "no character was made in the camp";
    settled(90, "save-camp-character-out");
    const std::shared_ptr<LoadSavePoint> loadPoint = openSavePoint("save-load", true);
    ASSERT_NE(loadPoint, nullptr);
    ASSERT_TRUE(loadPoint->activated()) << "the camp's load point opens with a save to offer";
    ASSERT_NE(loadPoint->m_gameSaveData, nullptr);
    ASSERT_EQ(loadPoint->m_gameSaveData->size(), 1u);
    settled(20, "save-chooser");
    // Melee chooses the highlighted save, then "LOAD".
    hold(KEY_MELEE, 2, "save-chooser-chosen");
    step(10, "save-chooser-buttons");
    hold(KEY_MELEE, 2, "save-chooser-load");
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
