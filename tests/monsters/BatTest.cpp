// The bat as the game runs it: made by its factory line, added to a lit cave and stepped by the entity pass and the
// level's step, hunting a unit of the players' team.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "monsters/Bat.h"
#include "resources/gfx/Sprite.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the bat's life from perch to corpse by stepping a small cave and reading the bat's public
// counters, sprites, sounds and loot. SetUp builds a closed cave with seeded random numbers, and
// the helpers put a bat on its perch or on the wing and a victim on the floor. Tests with a case
// table share one fixture, so each case either removes its bat or rebuilds the cave before the
// next one starts. The last test adds a second, client-side level and carries an EntityState
// across to it.
constexpr const char* SCREECH = "enemy/act1/bat_screech1.wav";

class BatTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        // Seeding before the cave and its creatures are made gives the random draws of every run
        // the same start, so a failing step number can be found again.
        seedRandom(11);
        makeCave(CLOSED_CAVE);
    }
    // A bat hanging under the ceiling above x.
    std::shared_ptr<Bat> hangingBat(float px, int argument = 0)
    {
        // y 16 is the top of the second tile row, right below the ceiling row. The hangCounter
        // keeps the value it got at spawning, which is the perch time the waking test reads.
        return spawn<Bat>(EntityType::BAT, px, 16.f, argument);
    }
    // A bat on the wing at (x, y).
    std::shared_ptr<Bat> flyingBat(float px, float py)
    {
        auto bat = spawn<Bat>(EntityType::BAT, px, py);
        // A spawned bat starts out hanging. Clearing the counter takes it off its perch at once,
        // and the height is set to match, so that a test need not wait for a target to wake it.
        bat->hangCounter = 0;
        bat->height = Bat::FLYING_HEIGHT;
        return bat;
    }
    // A unit just above the floor (its centre off the boundary of the fluid cells).
    std::shared_ptr<TestUnit> victimOnTheFloor(float px) { return addVictim(px, CLOSED_CAVE_FLOOR_Y - 18.f); }
    // Goes through hurt, so the bat's own death handling runs, unlike the cases that only set
    // dead. The ASSERT leaves this helper alone, not the calling test, which carries on after a
    // failure.
    void kill(Unit& unit)
    {
        DamageInfo hit(999, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        ASSERT_EQ(unit.hurt(hit), 1);
    }
};

// The expected numbers fit together: each player beyond the first adds a quarter of the health,
// and a champion has six times as much. Four players give 5 * 1.75 = 8.75, and a champion among
// them 8.75 * 6 = 52.5. Dark doubles the speed, also on top of new game plus (0.8 to 1.6).
TEST_F(BatTest, StatsFollowThePartyTheVariantAndTheChampionLevel)
{
    struct Case {
        const char* what;
        int players;
        bool dark;
        bool newGamePlus;
        int champion;
        float hp;
        int damageMin;
        int damageMax;
        float speed;
        const char* palette;
    };
    const Case cases[] = {
        { "plain, one player", 1, false, false, 0, 5.f, 1, 6, 0.4f, "" },
        { "plain, four players", 4, false, false, 0, 8.75f, 1, 7, 0.4f, "" },
        { "dark", 1, true, false, 0, 5.f, 1, 6, 0.8f, "dark" },
        { "champion, four players", 4, false, false, 1, 52.5f, 3, 6, 0.4f, "champion" },
        { "dark champion keeps the champion look", 1, true, false, 2, 30.f, 3, 5, 0.8f, "champion" },
        { "new game plus", 1, false, true, 0, 24.f, 5, 12, 0.8f, "" },
        { "new game plus, dark, two players", 2, true, true, 0, 30.f, 5, 13, 1.6f, "dark" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Party size and new game plus are set on the level before the bat is spawned, because its
        // stats are read right afterwards with no step in between.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto bat = hangingBat(100.f, c.dark ? 1 : 0);
        ASSERT_TRUE(bat);
        if (c.champion > 0) {
            EXPECT_TRUE(bat->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(bat->hp, c.hp);
        EXPECT_FLOAT_EQ(bat->maxHp, c.hp);
        EXPECT_EQ(bat->damageMin, c.damageMin);
        EXPECT_EQ(bat->damageMax, c.damageMax);
        EXPECT_FLOAT_EQ(bat->speed, c.speed);
        EXPECT_EQ(bat->spikeImmune, c.champion > 0);
        EXPECT_EQ(bat->getFlyingSprite()->getPaletteName(), c.palette);
        // The wing beat follows the dark variant even where the champion palette hides it, so a
        // dark champion still flaps at the fast rate.
        EXPECT_EQ(bat->getFlyingSprite()->getTicksPerFrame(), c.dark ? Bat::FAST_FLYING_TICKS : Bat::FLYING_TICKS);
        EXPECT_EQ(bat->electricResistance, -1);
        EXPECT_TRUE(bat->isCreature);
        EXPECT_TRUE(bat->dropsStuckProjectiles);
        // Marked dead by hand instead of through hurt; the step then clears the bat away before
        // the next case changes the level's settings.
        bat->dead = true;
        bat->removeWhenDead = true;
        step();
    }
}

TEST_F(BatTest, AHangingBatWakesOnlyForATargetItCanSeeOutOfTheWater)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool wakes;
    };
    std::vector<std::string> flooded = CLOSED_CAVE;
    flooded[7] = "#~~~~~~~~~~~~~~~~~~#";
    flooded[8] = "#~~~~~~~~~~~~~~~~~~#";
    std::vector<std::string> walled = CLOSED_CAVE;
    // A full row of rock at y 64 to 79 cuts the cave in two, with the bat above it and the victim
    // below.
    walled[4] = "####################";
    const Case cases[] = {
        { "in sight on a dry floor", CLOSED_CAVE, true },
        { "standing in water", flooded, false },
        { "behind rock", walled, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entities leave the old level before makeCave replaces it, and the sounds are cleared
        // because the screech is counted per case.
        release();
        sounds.clear();
        makeCave(c.rows);
        // Has to follow makeCave, since it fills the water from the ~ tiles of the new level.
        // Without it the flooded case would have nothing to hide the victim.
        level->initWaterFromTiles();
        auto bat = hangingBat(100.f);
        auto victim = victimOnTheFloor(96.f);
        // Read before the first step, while the counter still holds the whole perch time.
        const int perch = bat->hangCounter;
        EXPECT_GE(perch, 36);
        EXPECT_LE(perch, 45);
        int droppedAt = -1;
        // 200 steps is more than four times the longest perch of 45, so a bat that is still
        // hanging at the end, with droppedAt at -1, was not merely slow.
        for (int i = 1; i <= 200 && droppedAt < 0; ++i) {
            step();
            if (!bat->isHanging())
                droppedAt = i;
            else
                EXPECT_EQ(bat->getCurrentSprite(), bat->getHangingSprite()) << "step " << i;
        }
        if (!c.wakes) {
            EXPECT_EQ(droppedAt, -1);
            EXPECT_EQ(soundsNamed(SCREECH), 0);
            EXPECT_FLOAT_EQ(bat->y, 16.f) << "a hanging bat does not move";
            continue;
        }
        // The first answer of the level's target search comes within seven steps; then the perch time runs.
        EXPECT_GE(droppedAt, perch);
        EXPECT_LE(droppedAt, perch + 7);
        EXPECT_EQ(bat->target, victim);
        EXPECT_EQ(soundsNamed(SCREECH), 1);
        // The loop stops on the very step of the drop; the flying sprite and height are looked at
        // one step later.
        step();
        EXPECT_EQ(bat->getCurrentSprite(), bat->getFlyingSprite());
        EXPECT_FLOAT_EQ(bat->height, Bat::FLYING_HEIGHT);
    }
}

// The bite's bounds lie one above the damage of 1 to 6 that the stats test expects of a plain bat
// with one player.
TEST_F(BatTest, ABatBitesForTwoToSevenAtMostEveryThirtyStepsAndBacksOff)
{
    auto bat = flyingBat(160.f, 60.f);
    auto victim = victimOnTheFloor(60.f);
    float before = victim->hp;
    std::vector<int> biteSteps;
    for (int i = 1; i <= 600; ++i) {
        step();
        // A bite is noticed as a fall in the victim's health across one step, and the recoil is
        // read on that same step, while it still has its full 30.
        if (victim->hp < before) {
            const float bite = before - victim->hp;
            EXPECT_GE(bite, 2.f) << "step " << i;
            EXPECT_LE(bite, 7.f) << "step " << i;
            EXPECT_EQ(bat->recoilCounter, 30) << "backing off from the bite";
            biteSteps.push_back(i);
            before = victim->hp;
        }
    }
    // Three bites give the loop below at least two gaps to measure; with fewer than two bites it
    // would pass without checking anything.
    ASSERT_GE(biteSteps.size(), 3u);
    for (std::size_t i = 1; i < biteSteps.size(); ++i)
        EXPECT_GE(biteSteps[i] - biteSteps[i - 1], Bat::BITE_COOLDOWN);
}

// No step runs between hurt and the checks, so waking, the toggle and the sound must all come from
// hurt itself. A refused hit returns 0 and leaves toggle and sound alone, yet it still clears
// hangCounter.
TEST_F(BatTest, AnyHurtWakesAHangingBatAndOnlyLandedHitsCount)
{
    struct Case {
        const char* what;
        int damage;
        int result;
    };
    const Case cases[] = {
        { "a hit that cannot land", 3, 0 },
        { "a scratch", 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bat = hangingBat(100.f);
        // Invulnerability is what makes the first case's hit fail; its 3 damage would otherwise
        // land.
        bat->invulnerable = c.result == 0;
        sounds.clear();
        const bool toggle = bat->hurtToggle;
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        EXPECT_EQ(bat->hurt(hit), c.result);
        EXPECT_EQ(bat->hangCounter, 0);
        EXPECT_EQ(bat->hurtToggle, c.result == 1 ? !toggle : toggle);
        EXPECT_EQ(soundsNamed("enemy/act1/bat_hurt.wav"), c.result == 1 ? 1 : 0);
        bat->dead = true;
        bat->removeWhenDead = true;
        step();
    }
}

// The throw is played in order: attach, one step held, detach, set the velocity, one step in
// flight. The first part sends the bat upwards at two speeds and counts the stun, the second sends
// it sideways into another bat.
TEST_F(BatTest, AFlungBatIsStunnedByItsSpeedAndHurtsWhatItHits)
{
    struct Case {
        float speed;
        int stunnedSteps;
    };
    for (const Case c : { Case { 5.f, 30 }, Case { 2.f, 20 } }) {
        SCOPED_TRACE(c.speed);
        auto holder = addVictim(40.f, CLOSED_CAVE_FLOOR_Y - 16.f);
        auto bat = flyingBat(60.f, 60.f);
        bat->attachTelepathicallyTo(holder, sf::Vector2f(0.f, -40.f));
        step();
        EXPECT_EQ(bat->getCurrentSprite(), bat->getHurtSprite()) << "held";
        bat->detachTelepathically();
        bat->vx = 0.f;
        bat->vy = -c.speed;
        step();
        EXPECT_TRUE(bat->thrownByHolder);
        // Starts at 1 because the step just made already counts as a stunned one. The limit of 100
        // ends the loop if the stun never wears off.
        int stunned = 1;
        while (bat->hasStatusEffect(STATUS_STUNNED) && stunned < 100) {
            step();
            ++stunned;
        }
        EXPECT_NEAR(stunned, c.stunnedSteps, 1);
        step();
        EXPECT_FALSE(bat->thrownByHolder);
        // Both are cast to Entity because a braced list in a range for needs a single type. The
        // holder goes too, since the next case adds its own.
        for (const auto& e : { std::static_pointer_cast<Entity>(bat), std::static_pointer_cast<Entity>(holder) }) {
            e->dead = true;
            e->removeWhenDead = true;
        }
        step();
    }

    // Flung into a monster: 10 to 14 to it, 1 or 2 back to the bat.
    auto holder = addVictim(20.f, CLOSED_CAVE_FLOOR_Y - 16.f);
    auto bat = flyingBat(60.f, 100.f);
    // Both bats get 100 health so that the losses can be read as 100 minus what is left; a plain
    // foe with 5 would not survive a blow of 10.
    bat->hp = bat->maxHp = 100.f;
    auto foe = spawn<Bat>(EntityType::BAT, 100.f, 100.f);
    foe->hangCounter = 0;
    foe->hp = 100.f;
    bat->attachTelepathicallyTo(holder, sf::Vector2f(40.f, -30.f));
    step();
    bat->detachTelepathically();
    bat->vx = 5.f;
    bat->vy = 0.f;
    // At 5 pixels a step, ten steps cover 50, enough for the 40 between the two. Stopping at the
    // foe's first loss keeps the measurement to one blow.
    for (int i = 0; i < 10 && foe->hp == 100.f; ++i)
        step();
    EXPECT_GE(100.f - foe->hp, 10.f);
    EXPECT_LE(100.f - foe->hp, 14.f);
    EXPECT_GE(100.f - bat->hp, 1.f);
    EXPECT_LE(100.f - bat->hp, 2.f);
    EXPECT_EQ(soundsNamed("player/stick_hit1.wav"), 1);
}

// No victim is added, so the bat has nothing to hunt from the start.
TEST_F(BatTest, ABatThatLosesItsTargetFliesHomeAndHangsAgain)
{
    auto bat = flyingBat(150.f, 90.f);
    int hungAt = -1;
    for (int i = 1; i <= 600 && hungAt < 0; ++i) {
        step();
        if (bat->isHanging())
            hungAt = i;
    }
    // Also fails if the bat never hung up, as hungAt is then still -1.
    ASSERT_GE(hungAt, Bat::LOST_SIGHT_STEPS);
    EXPECT_NEAR(bat->y, 16.f, 1.f) << "under the ceiling";
    // The middle of the home column: column 9, for example, gives 9 * 16 + 8 = 152.
    EXPECT_NEAR(bat->getCenterX(), static_cast<float>(bat->homeColumn) * 16.f + 8.f, 4.f);
    EXPECT_FLOAT_EQ(bat->height, Bat::HANGING_HEIGHT);
}

TEST_F(BatTest, ABatGivenAMasterFliesInTakesItsSideAndKeepsNearIt)
{
    auto master = victimOnTheFloor(60.f);
    auto bat = flyingBat(250.f, 60.f);
    bat->setMaster(master);
    bat->setMaster(victimOnTheFloor(200.f));
    EXPECT_EQ(bat->master, master) << "a second master is ignored";
    EXPECT_EQ(bat->team, master->team);
    // Twice the 0.4 of a plain bat.
    EXPECT_FLOAT_EQ(bat->speed, 0.8f);
    EXPECT_EQ(bat->getFlyingSprite()->getPaletteName(), "blue");
    int arrived = -1;
    for (int i = 1; i <= 600 && arrived < 0; ++i) {
        step();
        if (!bat->flyingToMaster)
            arrived = i;
    }
    ASSERT_GT(arrived, 0);
    EXPECT_NEAR(bat->getCenterX(), master->getCenterX(), 10.f);
    EXPECT_NEAR(bat->getCenterY(), master->getCenterY() - Monster::MASTER_GLIDE_ABOVE, 10.f);
    // It keeps to its master and leaves it unhurt.
    for (int i = 0; i < 300; ++i) {
        step();
        // 48 pixels is three tiles to either side.
        EXPECT_LT(std::abs(bat->getCenterX() - master->getCenterX()), 48.f) << "step " << i;
    }
    EXPECT_FLOAT_EQ(master->hp, master->maxHp);
}

TEST_F(BatTest, DeathDropsLootOnlyForTheFloorsOwnBatsAndLeavesABody)
{
    struct Case {
        const char* what;
        bool summoned;
        int champion;
    };
    const Case cases[] = {
        { "a bat of the floor", false, 0 },
        { "a summoned bat", true, 0 },
        { "a champion", false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        makeCave(CLOSED_CAVE);
        // The experience total belongs to the fixture and would otherwise carry over; the kill
        // counts start afresh with the new level.
        experience = 0;
        auto bat = flyingBat(100.f, 60.f);
        bat->fadesWhenDead = c.summoned;
        step(); // seen in the light before it dies
        if (c.champion > 0)
            bat->setChampion(c.champion);
        kill(*bat);
        EXPECT_FALSE(bat->targetable);
        // Collected straight after the kill with no step between, so the loot must be dropped
        // during hurt.
        const auto loot = items();
        if (c.summoned) {
            EXPECT_TRUE(loot.empty());
            EXPECT_TRUE(level->killCounts.empty());
            EXPECT_EQ(experience, 0);
        } else {
            EXPECT_EQ(level->killCounts[EntityType::BAT], 1);
            EXPECT_EQ(experience, 3);
            if (c.champion == 0) {
                EXPECT_GE(loot.size(), 1u);
                EXPECT_LE(loot.size(), 4u);
                for (const auto& coin : loot)
                    EXPECT_EQ(coin->itemType, Item::GOLD_ITEM_TYPE);
            } else {
                // A sack of real items, with the coins inside.
                ASSERT_FALSE(loot.empty());
                EXPECT_EQ(loot.front()->itemType, Monster::LOOT_SACK_ITEM_TYPE);
                EXPECT_GE(loot.front()->storedItems.size(), 4u);
            }
        }
        // The body falls, tumbles and stays; it can be picked up.
        steps(200);
        // These checks hold for all three cases, so the body of a bat with fadesWhenDead set is
        // also still there after 200 steps.
        EXPECT_TRUE(inLevel(bat));
        EXPECT_TRUE(bat->onGround);
        EXPECT_TRUE(bat->tumbling);
        EXPECT_TRUE(bat->isCarryable);
        EXPECT_EQ(bat->getCurrentSprite(), bat->getDeadSprite());
    }
}

// A client's copy made from the authority's state shows the same look, and gives no loot when it dies.
TEST_F(BatTest, AClientCopyTakesTheStateAndShowsTheSameLook)
{
    // Declared before the level, which keeps a pointer to the list, so that the list outlives it.
    EntityList clientEntities;
    std::unique_ptr<Level> clientLevel = makeTileLevel(CLOSED_CAVE);
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);

    struct Case {
        const char* what;
        void (*setUp)(Bat& bat);
        bool hanging;
    };
    const Case cases[] = {
        { "hanging", [](Bat&) {}, true },
        { "flying",
            [](Bat& bat) {
                bat.hangCounter = 0;
                bat.facingLeft = true;
            },
            false },
        { "stunned",
            [](Bat& bat) {
                bat.hangCounter = 0;
                bat.inflictStatusEffect(STATUS_STUNNED, 10, 1.f, nullptr);
            },
            false },
        { "a champion winding up",
            [](Bat& bat) {
                bat.hangCounter = 0;
                bat.setChampion(1);
                bat.windupCounter = 12;
            },
            false },
        { "a tumbling body",
            [](Bat& bat) {
                bat.hangCounter = 0;
                bat.dead = true;
                bat.tumbling = true;
                bat.isCarryable = true;
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bat is dark in every case while the copy is made plain, so the copy can only have
        // got its dark look from the state.
        auto bat = hangingBat(100.f, 1);
        c.setUp(*bat);
        bat->updateSprite();
        const EntityState state = bat->getEntityState();

        auto copy = std::make_shared<Bat>(0.f, 0.f);
        // The copy begins on the wing for the same reason: if it hangs afterwards, the state made
        // it hang.
        copy->hangCounter = 0;
        std::shared_ptr<Entity> added = copy;
        clientLevel->addEntity(added);
        copy->setEntityState(state);
        copy->updateSprite();
        EXPECT_EQ(copy->isHanging(), c.hanging);
        if (c.hanging) {
            EXPECT_EQ(copy->hangCounter, Bat::HANGING_ON_CLIENT) << "hangs until told otherwise";
        }
        EXPECT_TRUE(copy->dark);
        EXPECT_EQ(copy->facingLeft, bat->facingLeft);
        EXPECT_EQ(copy->dead, bat->dead);
        EXPECT_EQ(copy->tumbling, bat->tumbling);
        EXPECT_FLOAT_EQ(copy->x, bat->x);
        EXPECT_FLOAT_EQ(copy->hp, bat->hp);
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), bat->getCurrentSprite()->getFileName());
        // The wind-up rate takes precedence over the dark variant's fast one.
        EXPECT_EQ(copy->getFlyingSprite()->getTicksPerFrame(),
            bat->windupCounter > 0 ? Bat::WINDUP_TICKS : Bat::FAST_FLYING_TICKS);

        // The copy's death is the authority's business.
        DamageInfo hit(999, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        copy->hurt(hit);
        // The one entity left is the copy itself.
        EXPECT_TRUE(clientEntities.size() == 1u) << "no loot or events from a copy";
        // Empties the client list, so the next case's count starts from nothing.
        leaveWorld(clientEntities);
        bat->dead = true;
        bat->removeWhenDead = true;
        step();
    }
    clientLevel.reset();
}

} // namespace
