// The ghost as a floor runs it: made through the kind table, added to a real level with real players, stepped by
// the entity pass and the level (targets); its stat block, noticing and hunting, the dash through walls and
// bodies, hits it refuses, its death and its replicated state.
#include "monsters/Ghost.h"

#include "../entity/EntityTestSupport.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives ghosts through real steps in a small walled level and judges them by their fields, the
// recorded sounds, the level's kill counts and the hit points of the bodies around them. A test
// calls makeCave first, because ghostAt and addBody put their entities into the current level.
// From there it either lets steps carry a ghost from noticing to hunting to dashing, or writes
// noticeDelay, huntTimer, attacking and attackCountdown itself to start in the middle of that
// sequence. The last two tests leave stepping aside and pass a ghost's state to a client copy.
class GhostTest : public CaveFloorTest {
protected:
    void makeCave(const std::vector<std::string>& rows)
    {
        makeLevel(rows);
        recordSounds();
    }
    std::shared_ptr<Ghost> ghostAt(float px, float py) { return spawn<Ghost>(EntityType::GHOST, px, py); }
    // A unit of the players' side that stays where it is put.
    std::shared_ptr<TestUnit> addBody(float px, float py, EntityType kind = EntityType::BREAKABLE_WALL)
    {
        // The second argument puts the body on team 0, the players' side, whatever kind it is
        // given, so a ghost's dash can strike it.
        auto body = std::make_shared<TestUnit>(kind, 0);
        body->x = px;
        body->y = py;
        // With 500 hit points a body outlives the blows of these tests, so a strike shows as a
        // drop in hp and an untouched body still reads exactly 500.
        body->hp = body->maxHp = 500.f;
        std::shared_ptr<Entity> added = body;
        level->addEntity(added);
        return body;
    }
    // Hunting at once, as if it had noticed a player long ago.
    static void hunting(Ghost& ghost)
    {
        // Both fields are needed: a delay of 0 with a full timer is the same pair the noticing
        // tests expect once a ghost has begun to hunt.
        ghost.noticeDelay = 0;
        ghost.huntTimer = Ghost::HUNT_STEPS;
    }
};

// Thirty by eight tiles of 16 pixels: the open inside runs from x = 16 to 464 and from y = 16 to
// 112, which leaves room for a player more than 200 pixels from a ghost.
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

// ---- Stat block ----

TEST_F(GhostTest, StatBlockFollowsPartyChampionNewGamePlusAndRising)
{
    makeCave(HALL);
    struct Case {
        const char* name;
        int players;
        int champion;
        bool newGamePlus;
        bool rising;
        float hp;
        int damageMin;
        int damageMax;
        float speed;
        int period;
    };
    // The rows fit a quarter more hit points and a tenth more damage for each player after the
    // first, with damage cut to whole numbers. Four players give 50 * 1.75 = 87.5 hit points and 5
    // * 1.3 = 6.5, so 6, as least damage. A champion triples the hit points, so two players give
    // 50 * 1.25 * 3 = 187.5. New game plus starts from 99 hit points and 15 to 20 damage, so three
    // players give 99 * 1.5 = 148.5 and 18 to 24.
    const Case cases[] = {
        { "one player", 1, 0, false, false, 50.f, 5, 10, 0.75f, 120 },
        { "four players", 4, 0, false, false, 87.5f, 6, 13, 0.75f, 120 },
        { "a champion", 2, 1, false, false, 187.5f, 5, 11, 0.75f, 80 },
        { "new game plus", 3, 0, true, false, 148.5f, 18, 24, 1.125f, 120 },
        // New game plus comes last: a champion of it has fewer hit points than a plain champion.
        { "a new-game-plus champion", 1, 1, true, false, 99.f, 15, 20, 1.125f, 80 },
        { "a risen ghost keeps its prop's stats", 4, 0, false, true, 18.f, 2, 5, 0.75f, 120 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        // Made and added in two steps, unlike ghostAt, so that rise() can come before the ghost
        // enters the level; setChampion follows once it is in.
        auto ghost = std::dynamic_pointer_cast<Ghost>(Entity::spawnEntity(EntityType::GHOST, {}));
        ASSERT_TRUE(ghost);
        if (c.rising)
            ghost->rise();
        std::shared_ptr<Entity> added = ghost;
        level->addEntity(added);
        if (c.champion != 0)
            ghost->setChampion(c.champion);
        EXPECT_FLOAT_EQ(ghost->hp, c.hp);
        EXPECT_FLOAT_EQ(ghost->maxHp, c.hp);
        EXPECT_EQ(ghost->damageMin, c.damageMin);
        EXPECT_EQ(ghost->damageMax, c.damageMax);
        EXPECT_FLOAT_EQ(ghost->speed, c.speed);
        EXPECT_EQ(ghost->attackPeriod, c.period);
        EXPECT_FALSE(ghost->solid);
        EXPECT_FALSE(ghost->collidesWithTiles);
        EXPECT_EQ(ghost->depth, 99);
        // Ends this case's ghost, as the same level serves the next case with other party
        // settings.
        ghost->dead = true;
        ghost->removeWhenDead = true;
    }
}

// ---- Noticing ----

TEST_F(GhostTest, OnlyALivingVisiblePlayerWithin200PixelsMakesItHuntAfter60Steps)
{
    // Each row changes one condition: distance on either side of 200, hidden or not, player or
    // other unit. The dog stands at 150 pixels, well within reach, so only its not being a player
    // can keep the ghost from hunting.
    struct Case {
        const char* name;
        bool player;
        float distance;
        bool hidden;
        bool hunts;
    };
    const Case cases[] = {
        { "a player 190 px away", true, 190.f, false, true },
        { "a hidden player", true, 150.f, true, false },
        { "a player 210 px away", true, 210.f, false, false },
        { "a pet dog", false, 150.f, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs its own level, and the player list is emptied too, or a knight of an
        // earlier case would still be there for the dog's case.
        release();
        players.clear();
        makeCave(HALL);
        const auto ghost = ghostAt(100.f, 56.f);
        std::shared_ptr<Unit> other;
        if (c.player)
            other = addPlayer(0.f, 0.f);
        else
            other = addBody(0.f, 0.f, EntityType::PET_DOG);
        other->collidesWithTiles = false;
        // Kept level with the drifting ghost at the distance; the target arrives with the level's step, and the
        // delay counts 60 steps from then.
        for (int i = 0; i < 70; ++i) {
            // The distance is measured between centres, hence the half width: for a body 8 wide,
            // 190 pixels away means x = ghost centre + 190 - 4. It is set again before each step
            // because the ghost drifts.
            other->x = ghost->getCenterX() + c.distance - other->width / 2.f;
            other->y = ghost->getCenterY() - other->height / 2.f;
            other->vx = other->vy = 0.f;
            if (c.player)
                std::static_pointer_cast<Player>(other)->hidden = c.hidden;
            gameStep();
        }
        // Compared with c.hunts both ways: a ghost that should not hunt must still have some delay
        // left, and below, its timer must not be full.
        EXPECT_EQ(ghost->noticeDelay == 0, c.hunts) << ghost->describeState();
        EXPECT_EQ(ghost->huntTimer == Ghost::HUNT_STEPS, c.hunts);
    }
}

TEST_F(GhostTest, APlayerWhoComesBackBeforeTheHuntTimerRunsOutIsHuntedWithoutANewDelay)
{
    makeCave(HALL);
    const auto ghost = ghostAt(200.f, 56.f);
    const auto player = addPlayer(0.f, 0.f);
    player->collidesWithTiles = false;
    // The ghost is held where it is, so that neither it nor the player leaves the hall.
    auto keepAt = [&](float distance, int steps) {
        for (int i = 0; i < steps; ++i) {
            ghost->x = 100.f;
            ghost->y = 56.f;
            ghost->vx = ghost->vy = 0.f;
            player->x = ghost->getCenterX() + distance - player->width / 2.f;
            player->y = ghost->getCenterY() - player->height / 2.f;
            player->vx = player->vy = 0.f;
            gameStep();
        }
    };
    // Seventy steps cover the 60 of the delay and leave ten for the level to hand the ghost its
    // target.
    keepAt(100.f, 70);
    ASSERT_EQ(ghost->noticeDelay, 0);
    ASSERT_EQ(ghost->huntTimer, Ghost::HUNT_STEPS);
    // Away for 100 steps: the hunt timer runs down, and the ghost keeps hunting.
    keepAt(230.f, 100);
    // 230 pixels is out of reach, so the timer loses one for each of the 100 steps while the delay
    // stays at 0; it is the timer still running that keeps the hunt alive.
    EXPECT_EQ(ghost->noticeDelay, 0);
    EXPECT_EQ(ghost->huntTimer, Ghost::HUNT_STEPS - 100);
    // Back within reach: once the level hands the player back as its target the hunt goes on, without another 60
    // steps of noticing.
    int back = 0;
    // The limit of 30 steps is half the noticing delay, so a ghost that had to notice the player
    // afresh could not refill its timer in time and the test would fail.
    for (; back < 30 && ghost->huntTimer != Ghost::HUNT_STEPS; ++back) {
        keepAt(40.f, 1);
        EXPECT_EQ(ghost->noticeDelay, 0);
    }
    EXPECT_EQ(ghost->huntTimer, Ghost::HUNT_STEPS) << "after " << back << " steps back";
}

// ---- The dash ----

TEST_F(GhostTest, AGhostCrossesAWallToItsPostWindsUpAndDashesThroughThePlayer)
{
    // The block fills columns 12 to 15 and rows 2 to 5, that is x from 192 to 256 and y from 32 to
    // 96, between the ghost at 150 and the player at 280.
    makeCave({
        "##############################",
        "#............................#",
        "#...........####.............#",
        "#...........####.............#",
        "#...........####.............#",
        "#...........####.............#",
        "#............................#",
        "##############################",
    });
    // On the far side of the wall from the player; the wall is no obstacle to it.
    const auto ghost = ghostAt(150.f, 48.f);
    const auto player = addPlayer(280.f, 100.f);
    const float playerHp = player->hp;
    bool insideWall = false;
    bool sawWindUp = false;
    bool sawDash = false;
    int steps = 0;
    // Stops at the first loss of hit points, so the sound counts below cover a single attack; 1200
    // steps is only the limit for a ghost that does not strike.
    for (; steps < 1200 && player->hp >= playerHp; ++steps) {
        gameStep();
        // Dividing by the tile size of 16 gives the tile under the centre: a centre at (200, 56)
        // is in tile (12, 3), part of the block.
        const int tx = static_cast<int>(ghost->getCenterX()) / 16;
        const int ty = static_cast<int>(ghost->getCenterY()) / 16;
        insideWall = insideWall || level->isTileSolid(tx, ty);
        // A positive countdown during an attack is the wind-up. The flag stays set once seen, as
        // the phase is over by the time the loop ends.
        sawWindUp = sawWindUp || (ghost->attacking && ghost->attackCountdown > 0);
        sawDash = sawDash || ghost->isDashing();
    }
    EXPECT_TRUE(insideWall) << "it passed through the wall";
    EXPECT_TRUE(sawWindUp);
    EXPECT_TRUE(sawDash);
    ASSERT_LT(player->hp, playerHp) << "the dash struck within " << steps << " steps";
    EXPECT_EQ(soundsPlayed("enemy/act3/ghost_laugh_attack.wav"), 1);
    EXPECT_EQ(soundsPlayed("player/swing_weapon4.wav"), 1);
    // The struck player is remembered in the hit set, which fits the rule that one dash strikes a
    // body once.
    EXPECT_EQ(ghost->hitSet.count(player), 1u);
}

TEST_F(GhostTest, ADashStrikesEachBodyOnItsWayOnceAndASlowGhostStrikesNobody)
{
    struct Case {
        const char* name;
        float speed;
        int hitsEach;
    };
    for (const Case c : { Case { "a dash", Ghost::DASH_SPEED, 1 }, Case { "a drift at 4 px", 4.f, 0 } }) {
        SCOPED_TRACE(c.name);
        release();
        makeCave(HALL);
        const auto ghost = ghostAt(40.f, 56.f);
        const std::vector<std::shared_ptr<TestUnit>> bodies = { addBody(75.f, 56.f), addBody(100.f, 56.f) };
        gameStep();
        hunting(*ghost);
        // Attacking with the countdown at 0 skips the wind-up, so the speed set below is the only
        // thing that differs between the two cases.
        ghost->attacking = true;
        ghost->attackCountdown = 0;
        // The step above let the ghost drift, so it is put back level with both bodies, to the
        // left of them.
        ghost->x = 40.f;
        ghost->y = 56.f;
        // Divided by 0.9 to make up for one step's dash decay: 4 / 0.9 is about 4.44, and 4.44 *
        // 0.9 is the 4 pixels the case names.
        ghost->vx = c.speed / 0.9f;
        ghost->vy = 0.f;
        std::vector<int> hits(bodies.size(), 0);
        std::vector<float> last = { bodies[0]->hp, bodies[1]->hp };
        for (int i = 0; i < 60; ++i) {
            gameStep();
            for (std::size_t b = 0; b < bodies.size(); ++b) {
                // Hits are counted as steps in which hit points fell, so a body struck again while
                // the ghost is still passing through it would count 2 and fail.
                if (bodies[b]->hp < last[b])
                    ++hits[b];
                last[b] = bodies[b]->hp;
            }
        }
        EXPECT_EQ(hits[0], c.hitsEach);
        EXPECT_EQ(hits[1], c.hitsEach);
        EXPECT_FALSE(ghost->isDashing()) << "the dash ended in a new post";
    }
}

// ---- Hits and death ----

TEST_F(GhostTest, ANearlyInvisibleChampionRefusesEveryHitAPlainGhostNone)
{
    makeCave(HALL);
    const auto player = addPlayer(400.f, 56.f);
    struct Case {
        const char* name;
        int champion;
        float visibility;
        int result;
    };
    // The two champions bracket the limit: 0.05 is refused while exactly 0.1 already lands. The
    // plain ghost at 0.05 shows that low visibility alone refuses nothing.
    const Case cases[] = {
        { "a champion at 0.05", 1, 0.05f, 0 },
        { "a champion at 0.1", 1, 0.1f, 1 },
        { "a plain ghost at 0.05", 0, 0.05f, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ghost = ghostAt(40.f, 56.f);
        if (c.champion != 0)
            ghost->setChampion(c.champion);
        // Set directly before the hit with no step between, so the ghost's own fading cannot
        // change the value under test.
        ghost->visibility = c.visibility;
        ghost->hitFlash = 0;
        DamageInfo hit(5, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        EXPECT_EQ(ghost->hurt(hit), c.result);
        EXPECT_EQ(ghost->hitFlash, c.result == 1 ? Ghost::HIT_FLASH_STEPS : 0);
        ghost->dead = true;
        ghost->removeWhenDead = true;
    }
}

TEST_F(GhostTest, AGhostKilledInItsDashDriftsOnSlowingDissolvesAndLeaves)
{
    makeCave(HALL);
    // The player is 360 pixels from the ghost, beyond its noticing reach, and serves only as the
    // source of the blow.
    const auto player = addPlayer(400.f, 56.f);
    const auto ghost = ghostAt(40.f, 56.f);
    gameStep();
    hunting(*ghost);
    ghost->attacking = true;
    ghost->attackCountdown = 0;
    ghost->vx = 6.f;
    DamageInfo blow(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    ASSERT_EQ(ghost->hurt(blow), 1);
    ASSERT_TRUE(ghost->dead);
    EXPECT_EQ(soundsPlayed("enemy/act3/ghost_death.wav"), 1);
    EXPECT_EQ(level->killCounts[EntityType::GHOST], 1);
    gameStep();
    // A living dash loses a tenth of its speed a step, which would leave 5.4; the dead ghost keeps
    // 99 parts in 100, so 5.94.
    EXPECT_FLOAT_EQ(ghost->vx, 6.f * 0.99f) << "no dash decay once dead";
    // Placed 10 pixels ahead in the direction of the drift and only after the death, so any strike
    // on it would have to come from the dead ghost.
    const auto victim = addBody(ghost->x + 10.f, ghost->y);
    int steps = 1;
    // Starts at 1 for the step already made. The test's own pointer keeps the ghost readable after
    // it has left the entity list; one that stayed would run to 400 and fail the upper bound.
    for (; steps < 400 && std::count(entities.begin(), entities.end(), ghost) != 0; ++steps)
        gameStep();
    EXPECT_FLOAT_EQ(victim->hp, 500.f) << "a dead ghost strikes nobody";
    EXPECT_GT(ghost->dissolvePhase, 15.f);
    // 3 pi / 0.05 is about 189 steps of dissolving.
    EXPECT_GE(steps, 180);
    EXPECT_LE(steps, 200);
}

// ---- Rising ----

TEST_F(GhostTest, ARisenGhostClimbsOutImmuneFor120StepsThenDrifts)
{
    makeCave(HALL);
    // Four players would raise a plain ghost to 87.5 hit points; the last check shows that a risen
    // one keeps its fixed amount.
    level->numPlayers = 4;
    auto ghost = std::dynamic_pointer_cast<Ghost>(Entity::spawnEntity(EntityType::GHOST, {}));
    ghost->x = 100.f;
    ghost->y = 90.f;
    ghost->rise();
    std::shared_ptr<Entity> added = ghost;
    level->addEntity(added);
    gameStep();
    EXPECT_TRUE(ghost->invulnerable);
    EXPECT_LT(ghost->vy, -0.9f);
    const float start = ghost->y;
    // With the step before, this makes 119, the last moment at which it must still be immune; two
    // more pass the 120th.
    gameSteps(118);
    EXPECT_LT(ghost->y, start - 40.f);
    EXPECT_TRUE(ghost->invulnerable);
    gameSteps(2);
    EXPECT_FALSE(ghost->invulnerable);
    EXPECT_EQ(ghost->risingCount, Ghost::RISING_STEPS);
    EXPECT_FLOAT_EQ(ghost->maxHp, Ghost::RISING_HP);
}

// ---- Replicated state ----

TEST_F(GhostTest, AClientCopyShowsTheStateItReceives)
{
    makeCave(HALL);
    const auto ghost = ghostAt(60.f, 56.f);
    gameSteps(3);
    struct Case {
        const char* name;
        void (*set)(Ghost&);
    };
    // One ghost goes through the cases in order and each setter changes only part of it: "dashing"
    // relies on the attack begun by "winding up", and "dead" still carries the rising flag.
    // Reordering the rows changes what they test.
    const Case cases[] = {
        { "drifting", [](Ghost&) {} },
        { "winding up, facing left",
            [](Ghost& g) {
                hunting(g);
                g.attacking = true;
                g.attackCountdown = 50;
                g.facingLeft = true;
            } },
        { "dashing",
            [](Ghost& g) {
                g.attackCountdown = 0;
                g.vx = 9.f;
                g.glimmer = 1.5f;
            } },
        { "rising",
            [](Ghost& g) {
                g.attacking = false;
                g.rising = true;
                g.risingCount = 40;
            } },
        { "dead",
            [](Ghost& g) {
                g.dead = true;
                g.glimmer = 9.f;
                g.hitFlash = 4;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*ghost);
        ghost->updateSprite();
        const EntityState state = ghost->getEntityState();
        const auto copy = clientCopy<Ghost>(EntityType::GHOST, state);
        copy->updateSprite();
        // The state was taken before this second update, so the ghost and its copy have each had
        // one update since then and their visibility can be compared.
        ghost->updateSprite();
        const EntityState again = copy->getEntityState();
        EXPECT_EQ(again.flags, state.flags);
        EXPECT_EQ(again.flags3, state.flags3);
        EXPECT_EQ(again.flags4, state.flags4);
        EXPECT_FLOAT_EQ(copy->glimmer, ghost->glimmer);
        ASSERT_NE(copy->currentSprite, nullptr);
        EXPECT_EQ(copy->currentSprite->getFileName(), ghost->currentSprite->getFileName());
        EXPECT_FLOAT_EQ(copy->visibility, ghost->visibility);
        EXPECT_FLOAT_EQ(copy->x, ghost->x);
        EXPECT_FLOAT_EQ(copy->hp, ghost->hp);
        // Compared as a string because c.name is a plain pointer. The setter only raised the flag
        // and did not call rise(), so the copy can owe its rising hit points only to the state it
        // received.
        if (c.name == std::string("rising")) {
            EXPECT_FLOAT_EQ(copy->maxHp, Ghost::RISING_HP) << "the copy took the rising set-up";
        }
        copy->dead = true;
        copy->removeWhenDead = true;
    }
}

TEST_F(GhostTest, ReceivedValuesOutsideTheirRangesAreRefusedWhole)
{
    makeCave(HALL);
    const auto ghost = ghostAt(60.f, 56.f);
    gameSteps(2);
    const EntityState good = ghost->getEntityState();
    // One copy serves every case: as a refused state changes nothing, it still holds the good
    // state when the next case begins.
    const auto copy = clientCopy<Ghost>(EntityType::GHOST, good);
    struct Case {
        const char* name;
        void (*spoil)(EntityState&);
        const char* logged;
    };
    // The glimmer travels as the bits of a float in flags2, hence the bit_cast. No number compares
    // as less or greater than NaN, so a plain range test can miss it; its expected message stops
    // before the value, whose printed form varies.
    const Case cases[] = {
        { "a glimmer that is no number",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); },
            "Ghost::setEntityState: refused a glimmer of" },
        { "a negative glimmer", [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(-1.f); },
            "Ghost::setEntityState: refused a glimmer of -1" },
        { "a hit flash of 200", [](EntityState& s) { s.flags3 = 200; },
            "Ghost::setEntityState: refused a hit flash of 200" },
        { "a rising count of 500",
            [](EntityState& s) {
                // Bit 4 is the rising flag. It is set along with the count, so the last check
                // below can tell whether the flag was taken although the count was refused.
                s.flags |= 1u << 4;
                s.flags4 = 500;
            },
            "Ghost::setEntityState: refused a rising count of 500" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityState bad = good;
        // A valid but different position goes with each bad value, so a copy that took the good
        // fields before refusing the bad one would be found 40 pixels off.
        bad.x = good.x + 40.f;
        c.spoil(bad);
        copy->setEntityState(bad);
        EXPECT_TRUE(logContains(c.logged));
        EXPECT_FLOAT_EQ(copy->x, good.x) << "nothing of the state was taken";
        EXPECT_FALSE(copy->rising);
    }
}

} // namespace
