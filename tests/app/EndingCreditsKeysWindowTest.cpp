// A run's good ending through the real Client: the knight plays from the title screen to the first floor by keys,
// where the level's victory ending starts as the final form's fall starts it. The screen fades to white with the
// party locked, the credits open with the caravan at dusk while the knight walks up to it, a parade crosses its
// intermission level, the run is recorded as won in "savedata.sav", and after "THE END" the title screen is back.
// With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "app/CreditsScene.h"
#include "app/TitleScreenComponent.h"
#include "input/InputBind.h"
#include "player/Player.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class EndingCreditsKeysWindowTest : public KnightKeysFixture {
protected:
    // From the title screen by keys: melee chooses "New Game"; the menu key makes a knight by the caravan, who
    // walks out through the camp's exit onto the first floor.
    void playToTheFirstFloor()
    {
        for (int i = 0; i < 20 && client->titleScreenOpen; ++i) {
            hold(keyOf(ACTION_MELEE), 2, "ending-title");
            advanceUntil([&] { return !client->titleScreenOpen; }, 60);
        }
        ASSERT_FALSE(client->titleScreenOpen) << "New Game never started";
        ASSERT_TRUE(advanceUntil(
            [&] { return client->gameEngine && client->gameEngine->runStarting && client->gameEngine->currLevel; },
            600));
        settled(120, "ending-camp");
        if (knight() == nullptr)
            ASSERT_TRUE(makeCharacter("ending"));
        ASSERT_TRUE(arrived(600));
        ASSERT_TRUE(walkOntoExit("ending-exit"));
        ASSERT_TRUE(advanceUntil([&] { return !client->gameEngine->runStarting; }, 900)) << "the camp's exit";
        ASSERT_TRUE(arrived(900));
        settled(30, "ending-floor");
    }
    // "savedata.sav" read back by the game's own reader, as its next start reads it: the statistics held in
    // memory give way to what the file holds.
    void readBackSavedStats()
    {
        Stats::reset();
        Stats::buildUnlockTable();
        ASSERT_TRUE(Stats::load()) << "savedata.sav opens and parses";
    }
    CreditsScene& credits() { return *client->credits; }
    // Steps with melee tapped (the fast-forward) until the credits reach the stage.
    bool fastForwardTo(int stage, int limit)
    {
        const auto key = static_cast<std::size_t>(keyOf(ACTION_MELEE));
        for (int i = 0; i < limit; ++i) {
            if (credits().stage >= stage || !client->creditsActive()) {
                keys.reset(key);
                return credits().stage >= stage;
            }
            keys.set(key, i % 2 == 0);
            advance(1);
        }
        keys.reset(key);
        return false;
    }
};

TEST_F(EndingCreditsKeysWindowTest, TheGoodEndingRollsEveryStageAndLeadsBackToTheTitle)
{
    playToTheFirstFloor();
    Level& level = *client->gameEngine->currLevel;
    const std::int32_t wonBefore = Stats::getInteger("victory_count");
    const std::int32_t goodBefore = Stats::getInteger("good_victory_count");

    level.cutscene.trigger(Cutscene::Scene::VICTORY_ENDING);
    ASSERT_EQ(level.cutscene.scene, Cutscene::Scene::VICTORY_ENDING);
    EXPECT_TRUE(knight()->controlsLocked);
    const sf::Image white = step(200, "ending-fading-to-white");
    EXPECT_GT(
        count(white, 0, 0, 1280, 720, [](sf::Color c) { return c.r > 150 && c.g > 150 && c.b > 150; }), 1280 * 720 / 2)
        << "the screen fades to white";

    ASSERT_TRUE(advanceUntil([&] { return client->creditsActive(); }, 200));
    EXPECT_EQ(credits().stage, 0) << "the good ending opens with the caravan";
    ASSERT_EQ(credits().walkers.size(), 1u) << "the knight walks up to it";
    const sf::Image intro = play(150, "ending-intro", 1);
    EXPECT_GT(colours(intro), 40) << "the dusk scene, not a flat cover";
    ASSERT_TRUE(advanceUntil([&] { return credits().walkers.empty(); }, 1200)) << "the knight boards the caravan";

    // The run is recorded as won, with the good ending.
    EXPECT_EQ(Stats::getInteger("victory_count"), wonBefore + 1);
    EXPECT_GE(Stats::getInteger("good_victory_count"), 1);
    EXPECT_TRUE(std::filesystem::exists("savedata.sav"));

    // The first parade: its creatures cross an intermission level one at a time.
    ASSERT_TRUE(fastForwardTo(2, 3000));
    ASSERT_EQ(credits().stage, 2);
    ASSERT_NE(credits().level, nullptr);
    const std::size_t paradeLength = credits().parade.size();
    EXPECT_EQ(paradeLength, 4u);
    // Each creature brightens as it nears the middle of the level, lighting its way; the parade ends by itself
    // and the next stage follows.
    bool pictured = false;
    for (int i = 0; i < 8000 && credits().stage == 2; ++i) {
        bool bright = false;
        for (const auto& entity : credits().levelEntities)
            bright = bright || (entity && entity->creditsMode && entity->brightness > 0.6f);
        if (bright && !pictured) {
            const sf::Image parade = play(40, "ending-parade", 40);
            EXPECT_GT(litShare(parade), 0.02f) << "the level around the creature is shown";
            pictured = true;
        } else {
            advance(1);
        }
    }
    EXPECT_TRUE(pictured) << "no creature came near the middle";
    EXPECT_EQ(credits().stage, 3) << "the parade ended by itself";

    // Fast-forward to the end: "THE END", then the title screen.
    ASSERT_TRUE(fastForwardTo(CreditsScene::LAST_STAGE, 20000));
    play(200, "ending-the-end", 1);
    EXPECT_FALSE(client->gameEngine->runStarting) << "no new run starts behind the credits";
    const auto melee = static_cast<std::size_t>(keyOf(ACTION_MELEE));
    for (int i = 0; i < 2000 && (client->creditsActive() || !client->titleScreen->menu.visible); ++i) {
        keys.set(melee, client->creditsActive() && i % 2 == 0);
        advance(1);
    }
    keys.reset();
    EXPECT_TRUE(client->titleScreenOpen);
    EXPECT_EQ(client->gameEngine->currLevel, nullptr) << "the run is over";
    const sf::Image title = play(60, "ending-back-to-title", 1);
    EXPECT_GT(litShare(title), 0.2f);

    // The file holds the run as won, with the good ending.
    ASSERT_NO_FATAL_FAILURE(readBackSavedStats());
    EXPECT_EQ(Stats::getInteger("victory_count"), wonBefore + 1) << "the won run is in savedata.sav";
    EXPECT_EQ(Stats::getInteger("good_victory_count"), goodBefore + 1) << "the good ending is in savedata.sav";
}

} // namespace
