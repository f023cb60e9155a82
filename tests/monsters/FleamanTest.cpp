// The fleaman as an island floor runs it: made through the kind table, added to a real level with a real knight,
// stepped by the entity pass and the level; its stat block, how it wakes and hops, its spinning ball, its landings.
#include "monsters/Fleaman.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class FleamanTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(7);
    }
    void makeCave(const std::vector<std::string>& rows)
    {
        makeLevel(rows);
        recordSounds();
    }
    std::shared_ptr<Fleaman> fleamanAt(float px, float py) { return spawn<Fleaman>(EntityType::HOPPER, px, py); }
};

const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};
constexpr float FLOOR = 112.f;

TEST_F(FleamanTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    makeCave(HALL);
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        int damage;
        const char* palette;
    };
    const Case cases[] = {
        { 1, 0, false, 30.f, 8, "" },
        { 4, 0, false, 52.5f, 10, "" },
        { 2, 1, false, 125.f, 16, "champion" },
        { 3, 0, true, 150.f, 36, "" },
        // The champion's values come last: in new game plus it hits for less than an ordinary fleaman there.
        { 1, 1, true, 100.f, 15, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto flea = fleamanAt(40.f, FLOOR - 18.f);
        if (c.champion != 0) {
            EXPECT_TRUE(flea->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(flea->hp, c.hp);
        EXPECT_FLOAT_EQ(flea->maxHp, c.hp);
        EXPECT_EQ(flea->strengthBonus, c.damage);
        EXPECT_EQ(flea->getPaletteName(), c.palette);
        EXPECT_EQ(flea->spikeImmune, c.champion > 0);
        EXPECT_EQ(flea->experienceValue, 5);
        EXPECT_FALSE(flea->removeWhenDead) << "its body stays";
        flea->dead = true;
        flea->removeWhenDead = true;
    }
}

// Alone it rests or hops straight up; a knight within 128 pixels in sight wakes it after 20 steps, and from then
// on it jumps again on every landing; each landing taps once.
TEST_F(FleamanTest, AKnightNearbyWakesItAndItJumpsOnEveryLandingTappingOnce)
{
    makeCave(HALL);
    const auto flea = fleamanAt(200.f, FLOOR - 18.f);
    gameSteps(200);
    EXPECT_LT(flea->alertCounter, Fleaman::ENGAGED) << "nobody to see";
    EXPECT_NEAR(flea->getCenterX(), 204.5f, 2.f) << "idle hops go straight up";

    addPlayer(120.f, FLOOR - 30.f);
    int firstEngaged = -1;
    int landings = 0;
    int jumpsFromTheGround = 0;
    bool wasOnGround = flea->onGround;
    sounds.clear();
    for (int i = 0; i < 240; ++i) {
        gameStep();
        if (firstEngaged < 0 && flea->alertCounter >= Fleaman::ENGAGED)
            firstEngaged = i;
        if (flea->onGround && !wasOnGround)
            ++landings;
        if (firstEngaged >= 0 && wasOnGround && flea->vy < -2.f)
            ++jumpsFromTheGround;
        wasOnGround = flea->onGround;
    }
    ASSERT_GE(firstEngaged, 19);
    EXPECT_LE(firstEngaged, 80);
    EXPECT_GT(jumpsFromTheGround, 3) << "a jump on every landing";
    EXPECT_GT(landings, 3);
    EXPECT_NEAR(soundsPlayed("enemy/act4/fleaman_tap.wav"), landings, 1) << "one tap a landing";
}

// Close by it sometimes leaps curled into a ball: only the ball hurts, at most once per 30 steps, and a champion's
// landed blow is followed at once by a FIRE one of the same size. The ball lands as a 9 x 18 body again.
TEST_F(FleamanTest, OnlyTheSpinningBallHurtsOncePerThirtyStepsAndAChampionsAlsoBurns)
{
    for (const int champion : { 0, 1 }) {
        SCOPED_TRACE(champion);
        release();
        players.clear();
        makeCave(HALL);
        const auto knight = addPlayer(150.f, FLOOR - 30.f);
        const auto flea = fleamanAt(180.f, FLOOR - 18.f);
        if (champion)
            flea->setChampion(champion);
        std::vector<int> hitSteps;
        bool spun = false;
        bool sawSpinLanding = false;
        int embers = 0;
        for (int i = 0; i < 1500 && (hitSteps.size() < 3 || !sawSpinLanding) && !knight->dead; ++i) {
            // The knight is kept on his feet between blows (as a regeneration would keep him): a champion's blows,
            // with the stagger and the embers between them, would soon kill a fresh one.
            if (knight->hp < knight->maxHp)
                knight->heal(static_cast<int>(knight->maxHp - knight->hp));
            const bool spinningBefore = flea->spinning;
            const bool spared = flea->hitCooldowns.count(knight) != 0;
            const float hpBefore = knight->hp;
            gameStep();
            spun = spun || flea->spinning;
            embers = std::max(embers, countOfType(EntityType::PROJECTILE));
            if (spinningBefore && !flea->spinning) {
                sawSpinLanding = true;
                EXPECT_FLOAT_EQ(flea->width, Fleaman::WIDTH);
                EXPECT_FLOAT_EQ(flea->height, Fleaman::HEIGHT);
                EXPECT_TRUE(flea->solid);
            }
            if (flea->spinning) {
                EXPECT_FLOAT_EQ(flea->width, Fleaman::SPIN_SIZE);
                EXPECT_FALSE(flea->solid);
            }
            // A blow of the fleaman's own: the knight joins its hit cool-downs.
            if (!spared && flea->hitCooldowns.count(knight) != 0) {
                EXPECT_TRUE(spinningBefore || flea->spinning) << "only the ball hurts";
                hitSteps.push_back(i);
                const float lost = hpBefore - knight->hp;
                if (champion) {
                    EXPECT_GT(lost, 15.f) << "the blow and its burn";
                } else {
                    EXPECT_GT(lost, 0.f);
                    EXPECT_LE(lost, 8.f);
                }
            }
        }
        EXPECT_TRUE(spun);
        EXPECT_TRUE(sawSpinLanding);
        ASSERT_GE(hitSteps.size(), 2u);
        for (std::size_t k = 1; k < hitSteps.size(); ++k)
            EXPECT_GE(hitSteps[k] - hitSteps[k - 1], 30);
        EXPECT_EQ(embers > 0, champion != 0) << "a champion sheds embers at take-off";
    }
}

} // namespace
