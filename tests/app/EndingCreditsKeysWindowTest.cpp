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
#include "ui/ProgressionGui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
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

// The good ending left to play by itself, nobody pressing a key: every creature of every parade crosses the middle
// of its level fully lit with its name standing on the screen, clear of it; "THE END" goes on by itself, the
// run's new unlocks follow over black with their fronts turned up, and then the title screen.
TEST_F(EndingCreditsKeysWindowTest, AWonRunsCreditsShowEveryCreatureAndItsNameAndEndOnTheTitleByThemselves)
{
    playToTheFirstFloor();
    client->gameEngine->currLevel->cutscene.trigger(Cutscene::Scene::VICTORY_ENDING);
    ASSERT_TRUE(advanceUntil([&] { return client->creditsActive(); }, 400));
    keys.reset();

    // The creatures the pictures look at: those that once stood in the dark, stuck at a ledge, or under their
    // name, and the slow and the fast ones.
    const std::set<int> pictured = { 62, 41, 40, 60, 27, 32, 36, 58, 64, 19, 22 };
    struct Seen {
        std::string name;
        int stage = 0;
        int steps = 0;
        bool middle = false;
        bool pictured = false;
    };
    std::map<int, Seen> seen; // by entity type
    const Entity* current = nullptr;
    int currentType = -1;
    int steps = 0;
    int longest = 0;
    for (; steps < 40000 && credits().stage < CreditsScene::LAST_STAGE; ++steps) {
        CreditsScene& scene = credits();
        std::shared_ptr<Entity> creature = scene.parade.empty() ? nullptr : scene.parade.back().spawned.lock();
        if (creature.get() != current && creature) {
            current = creature.get();
            currentType = static_cast<int>(creature->type);
            seen[currentType] = Seen { creature->getName(), scene.stage, 0, false, false };
        }
        if (creature && scene.level) {
            Seen& entry = seen[currentType];
            longest = std::max(longest, ++entry.steps);
            const float W = 16.f * static_cast<float>(scene.level->getWidthInTiles());
            const float c = creature->x + creature->width / 2.f;
            if (!entry.pictured && c >= W / 2.f - 60.f && pictured.count(currentType) != 0) {
                // Full frames from here on while the creature walks into the middle, so that the light builds
                // up as on the screen.
                const sf::Image picture = play(40, "ending-parade-" + std::to_string(currentType), 40);
                steps += 39;
                const float x0 = std::max(0.f, 2.f * (creature->x - 16.f));
                const float y0 = std::max(0.f, 2.f * (creature->y - 16.f));
                const float x1 = std::min(1280.f, 2.f * (creature->x + creature->width + 16.f));
                const float y1 = std::min(720.f, 2.f * (creature->y + creature->height + 16.f));
                const int around = count(picture, static_cast<unsigned>(x0), static_cast<unsigned>(y0),
                    static_cast<unsigned>(x1), static_cast<unsigned>(y1),
                    [](sf::Color p) { return p.r + p.g + p.b > 150; });
                EXPECT_GT(around, static_cast<int>((x1 - x0) * (y1 - y0) / 10)) << entry.name << ": lit";
                entry.pictured = true;
                continue;
            }
            if (!entry.middle && std::fabs(c - W / 2.f) < 8.f) {
                entry.middle = true;
                EXPECT_GT(creature->brightness, 0.9f) << entry.name << " at " << c << " of " << W;
                ASSERT_FALSE(scene.creditLines.empty());
                const CreditsScene::CreditLine& caption = *scene.creditLines.back();
                EXPECT_EQ(caption.text.getString().toAnsiString(), entry.name);
                const sf::FloatRect bounds = caption.text.getLocalBounds();
                const float bottom = scene.view.getCenter().y + scene.view.getSize().y / 2.f;
                EXPECT_LE(caption.target.y + bounds.top + bounds.height, bottom) << entry.name << ": name on screen";
                EXPECT_LE(caption.position.y + bounds.top + bounds.height, bottom) << entry.name << ": name risen";
                if (currentType == 62)
                    EXPECT_LT(caption.target.y + bounds.top + bounds.height, creature->y)
                        << "the behemoth's name stands over it, not on its body";
            }
        }
        if (credits().stage >= CreditsScene::LAST_STAGE)
            break;
        advance(1);
    }
    ASSERT_EQ(credits().stage, CreditsScene::LAST_STAGE) << "the parades ended by themselves";
    EXPECT_EQ(seen.size(), 49u) << "every kind of every parade came (the piranha twice)";
    for (const auto& [type, entry] : seen)
        EXPECT_TRUE(entry.middle) << entry.name << " of stage " << entry.stage << " never reached the middle";
    EXPECT_LT(longest, 600) << "no creature holds its stage for ten seconds";

    // "THE END" stands with its line, and goes on by itself.
    advance(400);
    const sf::Image end = step(1, "ending-the-end-alone");
    EXPECT_GT(count(end, 0, 0, 1280, 720, [](sf::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 200);
    ASSERT_TRUE(advanceUntil([&] { return !client->creditsActive(); }, 70000));

    // The run's new unlocks over black, each card turned to what it unlocked at some point, then the title.
    std::set<std::string> fronts;
    bool pictureTaken = false;
    for (int i = 0; i < 3000 && !client->titleScreenOpen; ++i) {
        // A card grown to its size, lying flat with its front up.
        std::size_t up = 0;
        for (const auto& [key, card] : client->progressionGui().elements) {
            if (card->isCard && card->stepCounter > 60 && card->getFrame() < 4 && std::fabs(card->getScale().x) > 0.95f) {
                fronts.insert(key);
                ++up;
            }
        }
        if (!pictureTaken && up == Stats::getNewUnlocks().size() && up > 0) {
            step(1, "ending-unlocks");
            pictureTaken = true;
        } else {
            advance(1);
        }
    }
    EXPECT_FALSE(fronts.empty()) << "the won run unlocked something";
    EXPECT_TRUE(pictureTaken) << "every card showed its front";
    ASSERT_TRUE(client->titleScreenOpen) << "the title screen came back by itself";
    EXPECT_EQ(client->gameEngine->currLevel, nullptr) << "the run is over";
    const sf::Image title = play(60, "ending-title-alone", 1);
    EXPECT_GT(litShare(title), 0.2f);
}

} // namespace
