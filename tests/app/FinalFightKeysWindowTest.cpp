// The end of a run through the real Client, a knight on the default keyboard layout started on the final floor: he
// steps on the final elevator, which carries him up to the last boss's hall while the ride's scene follows the
// lift; on arrival the boss wakes by itself and fights the knight, casting its spells. Felled without every rune
// orb, it starts the ending that fades to black; felled with all four in the knight's pack, it takes them,
// transforms over 1,860 steps, fights on in its final form and, felled again, starts the victory that fades to
// white. Either way the credits roll, the run is recorded in "savedata.sav", and the title screen comes back.
// With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "app/CreditsScene.h"
#include "app/TitleScreenComponent.h"
#include "bosses/BossFinal.h"
#include "entity/DamageInfo.h"
#include "items/Item.h"
#include "objects/Platform.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t FIRST_RUNE_ORB = 218;
constexpr int RUNE_ORBS = 4;

class FinalFightKeysWindowTest : public KnightKeysFixture {
protected:
    std::shared_ptr<BossFinal> boss() const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == EntityType::FINAL_BOSS)
                return std::dynamic_pointer_cast<BossFinal>(entity);
        return nullptr;
    }
    std::shared_ptr<Platform> elevator() const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == EntityType::PLATFORM && !entity->dead)
                if (auto platform = std::dynamic_pointer_cast<Platform>(entity);
                    platform && platform->platformType == Platform::FINAL_ELEVATOR)
                    return platform;
        return nullptr;
    }
    // The knight stays hale through the long fight.
    void healKnight()
    {
        knight()->maxHp = 100000.f;
        knight()->hp = knight()->maxHp;
    }
    // One blow of the knight's, as his sword lands it (the boss's own hurt, the knight its source).
    int strike(BossFinal& target, int damage)
    {
        DamageInfo hit(damage, static_cast<int>(DamageType::PHYSICAL), false, knight(), knight());
        return target.hurt(hit);
    }
    // A new run's knight on the final floor, carried up by the elevator: the ride's scene plays, the lift arrives
    // and the boss wakes 120 steps later.
    void rideUpToTheBoss(const std::string& name)
    {
        newKnightRun();
        settled(60, name + "-camp");
        ASSERT_NE(knight(), nullptr);
        enterFloor(12, false);
        ASSERT_TRUE(arrived(900));
        const std::shared_ptr<Platform> lift = elevator();
        ASSERT_NE(lift, nullptr) << "the final floor has its elevator";
        ASSERT_NE(boss(), nullptr) << "the final floor has its boss";
        EXPECT_FALSE(boss()->engaged) << "it waits at the top";
        standAt(lift->getCenterX(), lift->y);
        ASSERT_TRUE(advanceUntil([&] { return level().cutscene.scene == Cutscene::Scene::FINAL_ELEVATOR; }, 120))
            << "the ride's scene starts with the lift";
        step(90, name + "-ride");
        ASSERT_TRUE(advanceUntil([&] { return lift->dead; }, 3000)) << "the elevator arrives";
        EXPECT_EQ(level().cutscene.scene, Cutscene::Scene::NONE) << "the scene ends with the lift";
        const int woke = [&] {
            for (int i = 0; i < 200; ++i) {
                if (boss()->engaged)
                    return i;
                advance(1);
            }
            return -1;
        }();
        EXPECT_GE(woke, 100) << "the boss wakes by itself some 120 steps after the arrival";
        ASSERT_TRUE(boss()->engaged);
    }
    // The first form fights until it has cast a spell and hurt the knight, then falls to his blows.
    void fightTheFirstForm(const std::string& name)
    {
        const std::shared_ptr<BossFinal> b = boss();
        bool hurtKnight = false;
        for (int i = 0; i < 3600 && !(hurtKnight && logContains("SPELL SELECTED!")); ++i) {
            const float before = knight()->hp;
            advance(1);
            hurtKnight = hurtKnight || knight()->hp < before;
            healKnight();
        }
        EXPECT_TRUE(logContains("SPELL SELECTED!")) << "the first form casts its spells";
        EXPECT_TRUE(hurtKnight) << "the first form hurts the knight";
        client->cameraCenter = b->getCenter();
        settled(45, name + "-first-form");
        for (int blow = 0; blow < 200 && !b->dead && b->phase == 0; ++blow) {
            strike(*b, 25);
            advance(3);
            healKnight();
        }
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
    // The ending's fade runs out and the credits roll; tapping melee fast-forwards them to the title screen.
    void creditsThenTitle(const std::string& name)
    {
        ASSERT_TRUE(advanceUntil([&] { return client->creditsActive(); }, 400)) << "the credits follow the ending";
        play(60, name + "-credits", 1);
        const auto melee = static_cast<std::size_t>(keyOf(ACTION_MELEE));
        for (int i = 0; i < 40000 && (client->creditsActive() || !client->titleScreen->menu.visible); ++i) {
            keys.set(melee, client->creditsActive() && i % 2 == 0);
            advance(1);
        }
        keys.reset();
        EXPECT_FALSE(client->creditsActive());
        EXPECT_TRUE(client->titleScreenOpen) << "the title screen is back";
        EXPECT_EQ(client->gameEngine->currLevel, nullptr) << "the run is over";
        EXPECT_TRUE(std::filesystem::exists("savedata.sav"));
        play(30, name + "-title", 1);
    }
};

TEST_F(FinalFightKeysWindowTest, WithoutEveryRuneOrbTheFirstFormsFallEndsTheRunInBlack)
{
    rideUpToTheBoss("final-plain");
    if (HasFatalFailure())
        return;
    const std::int32_t wonBefore = Stats::getInteger("victory_count");
    const std::int32_t goodBefore = Stats::getInteger("good_victory_count");
    fightTheFirstForm("final-plain");
    const std::shared_ptr<BossFinal> b = boss();
    ASSERT_TRUE(b->dead) << "the first form falls";
    EXPECT_EQ(b->phase, 0) << "no transformation without every orb";
    ASSERT_EQ(level().cutscene.scene, Cutscene::Scene::ENDING);
    EXPECT_TRUE(knight()->controlsLocked);
    // Blows on the fallen body change nothing.
    EXPECT_EQ(strike(*b, 25), 0);
    const sf::Image black = step(200, "final-plain-fading");
    EXPECT_GT(count(black, 0, 0, 1280, 720, [](sf::Color c) { return c.r + c.g + c.b < 60; }), 1280 * 720 / 2)
        << "the screen fades to black";
    creditsThenTitle("final-plain");
    EXPECT_EQ(Stats::getInteger("good_victory_count"), 0) << "not the good ending";
    // The file holds the run as won, and not as the good ending.
    ASSERT_NO_FATAL_FAILURE(readBackSavedStats());
    EXPECT_EQ(Stats::getInteger("victory_count"), wonBefore + 1) << "the won run is in savedata.sav";
    EXPECT_EQ(Stats::getInteger("good_victory_count"), goodBefore) << "no good ending in savedata.sav";
}

TEST_F(FinalFightKeysWindowTest, WithEveryRuneOrbTheBossTransformsAndItsFinalFormsFallWinsTheRun)
{
    rideUpToTheBoss("final-orbs");
    if (HasFatalFailure())
        return;
    // The knight comes with all four rune orbs in his pack.
    for (int orb = 0; orb < RUNE_ORBS; ++orb) {
        auto item = std::make_shared<Item>(&level(), knight()->x, knight()->y, FIRST_RUNE_ORB + orb, 1);
        std::shared_ptr<Entity> lying = item;
        level().addEntity(lying);
        ASSERT_TRUE(knight()->inventory.pickUp(item, true, false));
    }
    ASSERT_TRUE(level().playersHoldAllRuneOrbs());
    fightTheFirstForm("final-orbs");
    const std::shared_ptr<BossFinal> b = boss();
    ASSERT_EQ(b->phase, 1) << "the felled first form transforms";
    EXPECT_FALSE(b->dead);
    EXPECT_EQ(b->aiMode, BossFinal::MODE_TRANSFORM);
    EXPECT_EQ(level().cutscene.scene, Cutscene::Scene::NONE) << "no ending while it transforms";

    // The transformation: the orbs leave the pack, the boss cannot be hurt, and 1,860 steps after the fall the
    // final form rises.
    int steps = 0;
    bool refused = false;
    for (; steps < 2200 && b->aiMode == BossFinal::MODE_TRANSFORM; ++steps) {
        if (steps == 400)
            step(1, "final-orbs-transforming");
        if (b->transformationStep >= 1 && b->transformationStep <= 8 && !refused)
            refused = strike(*b, 25) == 0;
        advance(1);
        healKnight();
    }
    EXPECT_TRUE(refused) << "no hit lands while it transforms";
    EXPECT_NEAR(steps, 1860, 4);
    EXPECT_FALSE(level().playersHoldAllRuneOrbs()) << "the boss took the orbs";
    client->cameraCenter = b->getCenter();
    step(120, "final-orbs-final-form");

    // The final form fights, then falls to the knight's blows.
    for (int blow = 0; blow < 400 && !b->dead; ++blow) {
        strike(*b, 25);
        advance(3);
        healKnight();
    }
    ASSERT_TRUE(b->dead) << "the final form falls";
    ASSERT_EQ(level().cutscene.scene, Cutscene::Scene::VICTORY_ENDING);
    const std::int32_t wonBefore = Stats::getInteger("victory_count");
    const std::int32_t goodBefore = Stats::getInteger("good_victory_count");
    const sf::Image white = step(200, "final-orbs-fading");
    EXPECT_GT(
        count(white, 0, 0, 1280, 720, [](sf::Color c) { return c.r > 150 && c.g > 150 && c.b > 150; }), 1280 * 720 / 2)
        << "the screen fades to white";
    creditsThenTitle("final-orbs");
    EXPECT_EQ(Stats::getInteger("good_victory_count"), goodBefore + 1) << "the good ending is recorded";
    // The file holds the run as won, with the good ending.
    ASSERT_NO_FATAL_FAILURE(readBackSavedStats());
    EXPECT_EQ(Stats::getInteger("victory_count"), wonBefore + 1) << "the won run is in savedata.sav";
    EXPECT_EQ(Stats::getInteger("good_victory_count"), goodBefore + 1) << "the good ending is in savedata.sav";
}

} // namespace
