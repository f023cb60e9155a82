// The lurker: the pair of a visible part and its hit part, the trigger, the single bite of a snap, the
// champion's short wait and creep, death, and the state a client's copy snaps from.

#include "monsters/Lurker.h"

#include "monsters/WaterCreatureWorld.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A floor with its top at y = 64 and a wall at column 10; column 5 has no floor.
const std::vector<std::string> FLOOR = {
    "############",
    "#..........#",
    "#..........#",
    "#.........##",
    "#####.######",
    "############",
};

// Fixture that builds the FLOOR level before each test, places lurkers on it and steps the world.
// A test that needs another party size or new game plus calls makeLevel again before it places its
// lurker.
class LurkerTest : public WaterCreatureWorld {
protected:
    void SetUp() override
    {
        WaterCreatureWorld::SetUp();
        makeLevel(FLOOR);
    }

    // A placed lurker standing on the floor with its left edge at px.
    std::shared_ptr<Lurker> place(float px = 40.f, int champion = 0)
    {
        auto lurker = std::make_shared<Lurker>(px, 54.f, true);
        // Set before the lurker joins the world, so it is a champion from its first moment there;
        // the stat test then expects the same champion level on the hit part.
        if (champion > 0)
            lurker->setChampion(champion);
        add(lurker);
        return lurker;
    }

    // Steps the world and checks the rule that a lurker never rises on its own.
    void stepChecked(const std::shared_ptr<Lurker>& lurker, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            stepWorld();
            // y grows downwards, so a negative vy would mean rising. A failed ASSERT leaves only
            // this helper: the test that called it goes on, already marked as failed.
            ASSERT_GE(lurker->vy, 0.f);
        }
    }
};

TEST_F(LurkerTest, StatBlockFollowsPartyNewGamePlusAndChampion)
{
    struct Case {
        const char* name;
        int party;
        bool newGamePlus;
        int champion;
        float hp;
        int biteMin;
        int biteMax;
    };
    // The hit points fit a quarter more for each player after the first: 3 x 1.75 = 5.25 for four,
    // and 35 x 1.5 = 52.5 for the champion in a party of three. That last row has new game plus on
    // as well, yet keeps to the champion's 35.
    const Case cases[] = {
        { "alone", 1, false, 0, 3.f, 4, 16 },
        { "party of four", 4, false, 0, 5.25f, 5, 20 },
        { "new game plus", 2, true, 0, 31.25f, 22, 33 },
        { "champion", 1, false, 1, 35.f, 10, 13 },
        { "champion replaces new game plus", 3, true, 2, 52.5f, 12, 15 },
    };
    for (const Case& c : cases) {
        makeLevel(FLOOR, c.party, c.newGamePlus);
        auto lurker = place(40.f, c.champion);
        // The numbers are read from the hit part, the one that takes damage; only the retract
        // sprite's pace below belongs to the visible part.
        Lurker* hit = lurker->hitPart();
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_FLOAT_EQ(hit->hp, c.hp) << c.name;
        EXPECT_EQ(hit->biteMin, c.biteMin) << c.name;
        EXPECT_EQ(hit->biteMax, c.biteMax) << c.name;
        EXPECT_EQ(hit->championLevel, c.champion) << c.name;
        EXPECT_EQ(hit->experienceValue, 3) << c.name;
        EXPECT_EQ(lurker->retractSprite->getTicksPerFrame(), c.champion > 0 ? 5 : 11) << c.name;
    }
}

TEST_F(LurkerTest, OnlyTheHitPartTakesHitsAndItsDeathLeavesThePairLying)
{
    auto lurker = place();
    // One add brings both parts into the world, and both have the type LURKER.
    ASSERT_EQ(count(EntityType::LURKER), 2);
    Lurker* hit = lurker->hitPart();
    EXPECT_FALSE(lurker->targetable);
    EXPECT_EQ(lurker->fireResistance, 999);
    EXPECT_FALSE(hit->collidesWithTiles);
    stepChecked(lurker, 5);
    EXPECT_NEAR(hit->y, lurker->y + Lurker::REST_EXTENSION, 0.5f); // waiting below the floor

    DamageInfo onPicture(50, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    // Damage of 50 would kill a lone lurker of 3 hit points, so a result of 0 shows that the
    // visible part turns hits away by itself.
    EXPECT_EQ(lurker->hurt(onPicture), 0);
    EXPECT_EQ(lurker->canBeHurt(onPicture, true), 0);

    DamageInfo scratch(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(hit->hurt(scratch), 1);
    // Compared before another step runs: the hit itself must carry the new hit points over to the
    // visible part.
    EXPECT_FLOAT_EQ(lurker->hp, hit->hp);
    EXPECT_TRUE(lurker->hurtToggle);
    EXPECT_EQ(netEvents(NetEvent::KIND_PARTICLES), 1);

    DamageInfo kill(50, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(hit->hurt(kill), 1);
    EXPECT_TRUE(lurker->dead);
    EXPECT_EQ(sounds.back(), "enemy/act1/lurker_death.wav");
    // Two entities of this type make up the pair, but its death counts as one kill.
    EXPECT_EQ(level->killCounts[EntityType::LURKER], 1);
    stepChecked(lurker, 20);
    // Twenty steps after death the body is still in the world, with neither part colliding with
    // entities any more.
    EXPECT_TRUE(inWorld(lurker));
    EXPECT_EQ(lurker->currentSprite, lurker->deadSprite.get());
    EXPECT_FALSE(lurker->collidesWithEntities);
    EXPECT_FALSE(hit->collidesWithEntities);
    EXPECT_EQ(lurker->extension, Lurker::DEAD_EXTENSION);
}

TEST_F(LurkerTest, ASnapBitesOnceCriticallyAndTheMouthRearms)
{
    auto lurker = place();
    Lurker* hit = lurker->hitPart();
    auto player = standingPlayer(lurker->getCenterX(), lurker->y);
    int bites = 0;
    float bite = 0.f;
    // Steps one at a time and compares the hit points around each step, so two bites in a row
    // count as two and are not taken for one large one.
    const auto stepCounting = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            const float before = player->hp;
            stepChecked(lurker, 1);
            if (player->hp < before) {
                ++bites;
                bite = before - player->hp;
            }
        }
    };
    stepCounting(1);
    EXPECT_TRUE(lurker->triggered);
    // The wait, then the snap: the hit part rises level with the mouth.
    stepCounting(Lurker::WAIT_STEPS - 1);
    // WAIT_STEPS steps have now run, counting the one that triggered it, and the mouth is still at
    // rest. The next step is the snap, so it falls on step WAIT_STEPS + 1.
    EXPECT_EQ(lurker->extension, Lurker::REST_EXTENSION);
    stepCounting(1);
    EXPECT_EQ(lurker->extension, 0);
    EXPECT_NEAR(hit->y, lurker->y, 0.5f);
    EXPECT_EQ(netEvents(NetEvent::KIND_SOUND), 1);
    stepCounting(10);
    // The player has stood in the open mouth for ten more steps, and the count runs from the first
    // step, so this rules out an early bite as well as a second one.
    EXPECT_EQ(bites, 1);
    // Critical: neither armour nor chance lowers it below the bite range.
    EXPECT_GE(bite, 4.f);
    EXPECT_LE(bite, 16.f);
    EXPECT_FALSE(lurker->armed);

    // The mouth sinks back and waits again.
    player->x = 150.f;
    // With the player moved away nothing sets it off again, so it can retract fully and end with a
    // full wait timer.
    stepChecked(lurker, 100);
    EXPECT_TRUE(lurker->armed);
    EXPECT_FALSE(lurker->triggered);
    EXPECT_FALSE(lurker->bitten);
    EXPECT_EQ(lurker->waitTimer, Lurker::WAIT_STEPS);
    EXPECT_NEAR(hit->y, lurker->y + Lurker::REST_EXTENSION, 0.5f);
}

TEST_F(LurkerTest, SneakyFeetPassUnnoticedButAnyOtherOpponentTriggersIt)
{
    auto lurker = place();
    auto player = standingPlayer(lurker->getCenterX(), lurker->y);
    player->sneakyCount = 1;
    stepChecked(lurker, 30);
    EXPECT_FALSE(lurker->triggered);
    EXPECT_FLOAT_EQ(player->hp, 1000.f);

    // The player leaves first, so only the chicken can be what triggers it.
    player->x = 150.f;
    auto chicken = std::make_shared<TestUnit>(EntityType::CHICKEN, 0);
    chicken->collidesWithTiles = false;
    chicken->x = lurker->x;
    chicken->y = lurker->y - 4.f;
    add(chicken);
    stepChecked(lurker, 1);
    EXPECT_TRUE(lurker->triggered);
}

TEST_F(LurkerTest, AChampionWaitsAtMostEightStepsAndCreepsOnlyAlongOpenFloor)
{
    auto lurker = place(20.f, 1);
    // The player stands beyond the gap, so the lurker has a reason to keep creeping right until
    // the missing floor stops it.
    auto player = standingPlayer(150.f, 40.f);
    float previousX = lurker->x;
    for (int i = 0; i < 400; ++i) {
        stepChecked(lurker, 1);
        ASSERT_GE(lurker->x, previousX); // only towards the player
        previousX = lurker->x;
    }
    // The gap in the floor at column 5 (x 80) stops it short.
    EXPECT_GT(lurker->x, 50.f);
    EXPECT_LT(lurker->x + lurker->width, 80.f);
    EXPECT_FLOAT_EQ(lurker->hitPart()->x, lurker->x);

    player->x = lurker->x;
    player->y = lurker->y - 4.f;
    int waited = 0;
    // The limit of 30 ends the loop if the snap never comes.
    while (lurker->extension != 0 && waited < 30) {
        stepChecked(lurker, 1);
        ++waited;
    }
    // The extra step matches the ordinary lurker's timing, where the snap comes on the step after
    // the full wait.
    EXPECT_LE(waited, Lurker::CHAMPION_WAIT_STEPS + 1);
}

TEST_F(LurkerTest, AClientCopySnapsFromTheState)
{
    auto lurker = place();
    auto player = standingPlayer(lurker->getCenterX(), lurker->y);
    // One step past the snap, so the state is packed while the mouth is up and the attack is still
    // under way.
    stepChecked(lurker, Lurker::WAIT_STEPS + 2);
    ASSERT_EQ(lurker->extension, 0);
    const EntityState state = lurker->getEntityState();
    // For a lurker dy carries the current sprite frame, not a speed.
    EXPECT_FLOAT_EQ(state.dy, static_cast<float>(lurker->currentSprite->getFrame()));

    auto copy = addCopy<Lurker>(EntityType::LURKER);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->hitPart(), nullptr);
    copy->setEntityState(state);
    EXPECT_FLOAT_EQ(copy->x, lurker->x);
    // The copy's hit part is moved by taking the state, before any interpolation has run.
    EXPECT_FLOAT_EQ(copy->hitPart()->x, lurker->x);
    EXPECT_TRUE(copy->triggered);
    EXPECT_FALSE(copy->attackSprite->isPaused());
    EXPECT_EQ(copy->extension, 0);
    EXPECT_FALSE(copy->dead);
    // No further state is sent: the copy has to finish the snap and go back to rest from this one
    // alone.
    interpolateClient(100);
    EXPECT_TRUE(copy->armed); // the snap and the retract ran on the copy
    EXPECT_EQ(copy->extension, Lurker::REST_EXTENSION);
}

TEST_F(LurkerTest, ASummonedLurkerCountsNoKill)
{
    auto lurker = std::make_shared<Lurker>(40.f, 54.f, true);
    // Set before the lurker is added. The same blow counts a kill for an ordinary lurker; with
    // this flag the count stays at 0 and no item is dropped.
    lurker->fadesWhenDead = true;
    add(lurker);
    DamageInfo kill(50, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(lurker->hitPart()->hurt(kill), 1);
    EXPECT_TRUE(lurker->dead);
    EXPECT_EQ(level->killCounts[EntityType::LURKER], 0);
    EXPECT_EQ(count(EntityType::ITEM), 0);
}

} // namespace
