// The goblin as a floor runs it: made through the kind table, added to a real level with real players, stepped by
// the entity pass and the level (paths, targets); its stat block, its neighbour search, where it aims its paths,
// hard landings, the whole hunt from first sight to its death and loot, and its replicated state.
#include "monsters/Goblin.h"

#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/TileGridSupport.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"
#include "support/PathMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Passed as the second argument of countOfType, so that gold is counted apart from other ITEM
// entities.
constexpr std::int32_t GOLD = 0;

class GoblinTest : public CaveFloorTest {
protected:
    std::shared_ptr<Goblin> goblinAt(float px, float py) { return spawn<Goblin>(EntityType::GOBLIN, px, py); }
    // Alerted at once, the way the goblin king alerts its goblins.
    static void alert(Goblin& goblin)
    {
        // Both values are needed: awareness at 0 or below counts as alert, and a full chaseTimer
        // keeps the hunt going. No target is chosen here, so tests that call this also set
        // goblin.target themselves.
        goblin.chaseTimer = Goblin::CHASE_STEPS;
        goblin.awareness = 0;
    }
};

// ---- Stat block ----

struct StatCase {
    int players;
    int champion;
    bool newGamePlus;
    float hp;
    int stabMin;
    int stabMax;
    float speed;
    // Expected swingLimit: 0 for a plain goblin, 3 for a champion.
    int swings;
    const char* palette;
};

// No step runs in this test, so every value is read as spawning and setChampion left it.
TEST_F(GoblinTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    makeLevel({ "##########", "#........#", "#........#", "##########" });
    // Hit points rise by a quarter of the one-player value for each further player: 16 + 3 * 4 =
    // 28 for four, and 64 + 2 * 16 = 96 for three in new game plus. The stab rises by a tenth each
    // with the fraction cut off: for four players 5 * 1.3 = 6.5 gives 6 and 9 * 1.3 = 11.7 gives
    // 11, while for two 5.5 and 9.9 stay at 5 and 9.
    const StatCase cases[] = {
        { 1, 0, false, 16.f, 5, 9, 0.7f, 0, "" },
        { 4, 0, false, 28.f, 6, 11, 0.7f, 0, "" },
        { 2, 1, false, 80.f, 5, 9, 1.f, 3, "black" },
        // New game plus comes last: a champion keeps its speed and swings but takes the new-game-plus stab.
        { 3, 0, true, 96.f, 30, 36, 0.7f, 0, "" },
        { 1, 2, true, 64.f, 25, 30, 1.f, 3, "default" },
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        // Party size and the new-game-plus flag must be on the level before the goblin is spawned,
        // because a plain goblin gets no later call here that could apply them.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto goblin = goblinAt(40.f, 36.f);
        // Champion 0 means a plain goblin, so setChampion is skipped and the palette name stays
        // empty.
        if (c.champion != 0)
            goblin->setChampion(c.champion);
        EXPECT_FLOAT_EQ(goblin->hp, c.hp);
        EXPECT_FLOAT_EQ(goblin->maxHp, c.hp);
        EXPECT_EQ(goblin->stabMin, c.stabMin);
        EXPECT_EQ(goblin->stabMax, c.stabMax);
        EXPECT_FLOAT_EQ(goblin->speed, c.speed);
        EXPECT_EQ(goblin->swingLimit, c.swings);
        EXPECT_EQ(goblin->getPaletteName(), c.palette);
        EXPECT_EQ(goblin->experienceValue, 5);
    }
}

// ---- Neighbour search ----


struct NeighbourCase {
    const char* name;
    std::vector<std::string> rows;
    // Row and column count tiles from the top-left corner of the grid, border included, so row 4
    // of a six-row grid is the one just above the floor.
    int row;
    int column;
    // W is a walk or a drop, U a jump straight up, J a jump along an arc and R a leap onto a
    // ledge. A move found twice must be listed twice, so a change that merges duplicates fails
    // here too.
    const char* expected; // sorted: move letter, row, column
};

TEST_F(GoblinTest, NeighbourSearchWalksDropsLeapsAndJumpsOnSixBySixGrids)
{
    // In the one-way platform case the goblin stands at 1,2 above the platform in row 2. Walking
    // along it gives W1,3, stepping off its left end lands at W4,1, and falling through it lands
    // at W4,2. Its own tile is in the list as well, as W1,2.
    const NeighbourCase cases[] = {
        { "open floor: walks both ways, jumps up in place and along arcs",
            { "######", "#....#", "#....#", "#....#", "#....#", "######" }, 4, 2,
            "J4,1 J4,1 J4,3 J4,3 J4,4 J4,4 U4,2 U4,2 W4,1 W4,3" },
        { "on a block: drops off both sides", { "######", "#....#", "#....#", "#....#", "#.#..#", "######" }, 3, 2,
            "J4,1 J4,1 J4,3 J4,3 J4,4 J4,4 U3,2 U3,2 W4,1 W4,3" },
        { "beside a block: leaps onto it or jumps over it, the wall on the other side stops everything",
            { "######", "#....#", "#....#", "#....#", "#.#..#", "######" }, 4, 1,
            "J3,2 J3,2 J4,3 J4,3 R3,2 U4,1 U4,1" },
        { "on a one-way platform: falls through it to every floor below, walks along it",
            { "######", "#....#", "#.--.#", "#....#", "#....#", "######" }, 1, 2, "W1,2 W1,3 W4,1 W4,2" },
        { "under a one-way platform: jumps up through it onto it and leaps onto its far end",
            { "######", "#....#", "#....#", "#.--.#", "#....#", "######" }, 4, 2,
            "J2,3 J2,3 J4,1 J4,1 J4,4 J4,4 R2,3 U2,2 U2,2 W4,1 W4,3" },
    };
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Level> grid = makeTileLevel(c.rows);
        // Only row and column of the start node are set; the search works from the grid and this
        // node, with no goblin on the level.
        PathManager::PathNode from;
        from.row = c.row;
        from.column = c.column;
        // A fresh list for each case keeps the moves of the former grid out of the comparison.
        std::vector<PathManager::PathNode> moves;
        Goblin::findLandNeighbors(*grid, from, moves);
        EXPECT_EQ(describeMoves(moves), c.expected);
    }
    // The path service asks the goblin itself, which answers with the same search on its level.
    makeLevel({ "######", "#....#", "#....#", "#....#", "#.#..#", "######" });
    // The grid and the start tile 4,1 are those of the third case above, so the same string is
    // expected. The start comes from the node, not from where the goblin was spawned.
    const auto goblin = goblinAt(18.f, 52.f);
    PathManager::PathNode from;
    from.row = 4;
    from.column = 1;
    EXPECT_EQ(describeMoves(movesOf(*goblin, from)), "J3,2 J3,2 J4,3 J4,3 R3,2 U4,1 U4,1");
}

// ---- Where the goblin aims ----

struct GoalCase {
    const char* name;
    std::vector<std::string> rows;
    // In pixels, while the goal below is in tiles of 16 pixels.
    float targetX; // the player's top-left corner
    float targetY;
    bool onGround;
    bool hanging;
    bool facingLeft;
    // The tile to stand in, not the ground under it: a goal on top of the block in row 4 is row 3.
    int goalRow;
    int goalColumn;
};

TEST_F(GoblinTest, GoalSettlesOnGroundBesideAGapOrOnTopOfTheTargetsLedge)
{
    // In the two cases with ground on both sides the gap is column 3, from x 48 to 64 with its
    // middle at 56. The player's centre left of 56 sends the goal to column 2, right of it to
    // column 4. For the hanging cases the ledge is in row 3, so the goal is row 2, in the column
    // next to the player on the side it faces.
    const GoalCase cases[] = {
        { "centre over a gap, ground only on the left", { "######", "#....#", "#....#", "#....#", "#.#..#", "######" },
            44.f, 52.f, true, false, false, 3, 2 },
        { "ground on both sides, centre in the left half: left",
            { "######", "#....#", "#....#", "#....#", "#.#.##", "######" }, 48.f, 52.f, true, false, false, 3, 2 },
        { "ground on both sides, centre in the right half: right",
            { "######", "#....#", "#....#", "#....#", "#.#.##", "######" }, 56.f, 52.f, true, false, false, 3, 4 },
        { "a target in the air: the goal drops to the floor under it",
            { "######", "#....#", "#....#", "#....#", "#....#", "######" }, 52.f, 18.f, false, false, false, 4, 3 },
        { "a player hanging from a ledge: the goal is on top of it",
            { "######", "#....#", "#....#", "#.####", "#....#", "######" }, 20.f, 50.f, false, true, false, 2, 2 },
        { "hanging facing left: the ledge lies to the left",
            { "######", "#....#", "#....#", "####.#", "#....#", "######" }, 68.f, 50.f, false, true, true, 2, 3 },
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a level of its own: a goblin or player left from the former case would
        // take part in the pass.
        release();
        players.clear();
        makeLevel(c.rows);
        // The goblin steps first, so it sees the player just as placed.
        const auto goblin = goblinAt(c.facingLeft ? 20.f : 66.f, 20.f);
        const auto player = addPlayer(c.targetX, c.targetY);
        // The flags are set by hand because the goblin reads them before the player has had a step
        // in which to work them out.
        player->onGround = c.onGround;
        player->ledgeGrab = c.hanging;
        player->facingLeft = c.facingLeft;
        // With alert and target given, a single pass is enough to set the goal, and no sight or
        // reaction time comes into it.
        alert(*goblin);
        goblin->target = player;
        pass();
        EXPECT_EQ(goblin->goal.row, c.goalRow);
        EXPECT_EQ(goblin->goal.column, c.goalColumn);
    }
}

// ---- Hard landings ----

TEST_F(GoblinTest, AHardLandingHurtsAndKnocksTheGoblinDownAboveSixPixelsPerStep)
{
    struct Case {
        float speed;
        float damage;
        bool knockedDown;
    };
    // The limit itself does no harm: 6 costs nothing, while 6.2 already costs 2 hit points and
    // knocks the goblin down.
    for (const Case c : { Case { 7.5f, 3.f, true }, Case { 6.f, 0.f, false }, Case { 6.2f, 2.f, true } }) {
        SCOPED_TRACE(c.speed);
        release();
        makeLevel({ "######", "#....#", "#....#", "#....#", "#....#", "######" });
        const auto goblin = goblinAt(40.f, 40.f);
        // A push downwards, so that the goblin has reached the floor when the twelve passes are
        // over. This slow landing comes before hit points are measured.
        goblin->vy = 2.f;
        passes(12);
        ASSERT_TRUE(goblin->onGround);
        // The goblin was in the air last step and fell at this speed when it met the floor.
        goblin->previousOnGround = false;
        // The landing is judged by the speed of the step before, since the floor has already
        // stopped the goblin by the time it is on the ground. Setting both previous values makes
        // the next pass see a fresh landing at exactly this speed.
        goblin->previousVy = c.speed;
        const float before = goblin->hp;
        pass();
        EXPECT_FLOAT_EQ(before - goblin->hp, c.damage);
        EXPECT_EQ(goblin->knockedDown, c.knockedDown);
        EXPECT_EQ(goblin->hasStatusEffect(STATUS_STUNNED), c.knockedDown);
        if (c.knockedDown) {
            // The stun still has its full length after the pass that gave it, so that pass must
            // not count it down as well.
            EXPECT_EQ(goblin->getStatusEffect(STATUS_STUNNED)->duration, Goblin::KNOCKDOWN_STUN_STEPS);
            EXPECT_EQ(goblin->awareness, 0) << "the fall alerts it";
        }
    }
}

// ---- The hunt ----

TEST_F(GoblinTest, AGoblinNoticesAPlayerPathsToItStabsItDiesAndDropsItsLoot)
{
    // The floor's top is at 7 * 16 = 112, and the open hall leaves nothing between goblin and
    // player to block sight or path.
    makeLevel({
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    });
    const auto player = addPlayer(150.f, 100.f);
    const auto goblin = goblinAt(40.f, 100.f);
    goblin->facingLeft = false;
    // gameSteps also runs the level with its path service, which this hunt needs; passes steps the
    // entities alone.
    gameSteps(5);
    ASSERT_TRUE(goblin->onGround);
    // The goblin holds its weapon by a weak pointer, so lock gives null once the weapon is gone.
    ASSERT_TRUE(goblin->weapon.lock());
    const float start = goblin->x;
    const float playerHp = player->hp;

    // Each of these conditions lasts for just a part of the hunt, so they are noted step by step
    // and checked after the loop.
    bool sawPause = false;
    bool sawPath = false;
    bool sawWindUp = false;
    int steps = 0;
    // Ends at the first loss of hit points. The limit of 900 steps turns a goblin that never
    // arrives into a failed check instead of an endless loop.
    for (; steps < 900 && player->hp >= playerHp; ++steps) {
        gameStep();
        sawPause = sawPause || goblin->alertPause > 0;
        sawPath = sawPath || !goblin->path.empty();
        sawWindUp = sawWindUp || goblin->windUp > 0;
    }
    EXPECT_TRUE(sawPause) << "it stood surprised after its grunt";
    EXPECT_TRUE(sawPath) << "the level's path service planned its route";
    EXPECT_TRUE(sawWindUp);
    ASSERT_LT(player->hp, playerHp) << "the stab landed within " << steps << " steps";
    // The two start 110 pixels apart, so more than 60 of them must have been covered on foot
    // before the stab.
    EXPECT_GT(goblin->x, start + 60.f) << "it crossed the floor";
    EXPECT_LE(goblin->awareness, 0) << "alert";
    // Still at its full value at the moment of the stab, so the timer is filled up again while the
    // target is in sight.
    EXPECT_EQ(goblin->chaseTimer, Goblin::CHASE_STEPS);

    const int goldBefore = countOfType(EntityType::ITEM, GOLD);
    // A strong pointer taken before the kill, because the goblin's weak one may be empty by the
    // time weapon->dead is read.
    const std::shared_ptr<Weapon> weapon = goblin->weapon.lock();
    // 100 is well above the goblin's hit points, so one blow kills. The player is both the source
    // of the blow and the one it is credited to.
    DamageInfo blow(100, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    EXPECT_EQ(goblin->hurt(blow), 1);
    EXPECT_TRUE(goblin->dead);
    EXPECT_EQ(goblin->depth, 1) << "the body lies behind the living";
    EXPECT_GT(countOfType(EntityType::ITEM, GOLD), goldBefore) << "gold for the kill";
    EXPECT_EQ(level->killCounts[EntityType::GOBLIN], 1);
    // Death, loot and the kill count are complete when hurt returns; removing the body and its
    // weapon takes this further step.
    gameStep();
    EXPECT_TRUE(weapon->dead) << "the spear goes with it";
    // The local pointer keeps the goblin object alive, so the check looks for it in the entity
    // list instead.
    EXPECT_EQ(std::count(entities.begin(), entities.end(), goblin), 0) << "the body left the level";
}

TEST_F(GoblinTest, AFarGoblinStaysIdleUntilHurtAndGruntsOnlyWhenItSeesItsTarget)
{
    makeLevel({
        "##############################",
        "#............................#",
        "#............................#",
        "##############################",
    });
    const auto player = addPlayer(440.f, 36.f);
    const auto goblin = goblinAt(20.f, 36.f);
    // Player and goblin are 420 pixels apart, and 200 steps leave plenty of time for a wrong
    // notice to show.
    gameSteps(200);
    EXPECT_GT(goblin->awareness, 0) << "too far to notice anyone";
    EXPECT_TRUE(goblin->path.empty());
    // An idle goblin must not ask for paths either, or distant monsters would load the path
    // service for nothing.
    EXPECT_EQ(level->getPathManager().getQueueLength(), 0u);

    DamageInfo poke(1, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    goblin->hurt(poke);
    // Read before any step: the hit itself alerts the goblin.
    EXPECT_EQ(goblin->awareness, 0);
    gameStep();
    // Being alert and having seen the target are separate: the hit clears awareness, but the pause
    // after a grunt and the chase timer wait for sight.
    EXPECT_EQ(goblin->alertPause, 0) << "no grunt without sight of the target";
    EXPECT_EQ(goblin->chaseTimer, 0);
}

// The move search in Goblin yields no climbs, so the node is put into the path by hand.
TEST_F(GoblinTest, AClimbInItsPathIsAnUnknownMoveLoggedEveryStepUntilThePathChanges)
{
    makeLevel({ "############", "#..........#", "#..........#", "############" });
    const auto player = addPlayer(150.f, 36.f);
    const auto goblin = goblinAt(20.f, 36.f);
    gameSteps(3);
    alert(*goblin);
    goblin->target = player;
    PathManager::PathNode climb;
    // The goblin stands in column 1, four tiles away, so it cannot reach the node within two
    // passes and drop it for that reason.
    climb.row = 2;
    climb.column = 5;
    climb.moveType = CLIMB;
    goblin->path = { climb };
    // Entity passes only: the level's path service would replace the path.
    passes(2);
    EXPECT_TRUE(logContains("Goblin::runAi() - Unknown move: 5"));
    // Must stop the test when the path is empty, since front() on an empty path is undefined.
    ASSERT_FALSE(goblin->path.empty());
    EXPECT_EQ(goblin->path.front().moveType, CLIMB) << "the node stays until reached or replaced";
}

// The wall is column 5, x 80 to 96. The goblin starts in column 4 and its path leads to column 8
// behind the wall, so it pushes without leaving its tile.
TEST_F(GoblinTest, AGoblinHeldOnItsTileByAWallGrowsItsStuckCounterAndJumpsPastThreeHundred)
{
    makeLevel({ "############", "#....#.....#", "#....#.....#", "############" });
    const auto player = addPlayer(120.f, 36.f);
    const auto goblin = goblinAt(70.f, 36.f);
    passes(5);
    alert(*goblin);
    goblin->target = player;
    PathManager::PathNode beyond;
    beyond.row = 2;
    beyond.column = 8;
    goblin->path = { beyond };
    goblin->facingLeft = false;
    // Entity passes only, so the level's path service leaves the path as it is.
    passes(40);
    const int tile = static_cast<int>(goblin->getCenterX()) / 16;
    // Taken after forty passes, so the goblin already rests against the wall and one more pass
    // shows the plain growth per step.
    const int before = goblin->stuckCounter;
    // The step reads the wall contact of the last tile collision.
    const bool pushing = goblin->hitWallRight;
    pass();
    ASSERT_EQ(static_cast<int>(goblin->getCenterX()) / 16, tile) << "the wall holds it on its tile";
    // 1 a step, 2 more on the ground; 6 more whenever the tile collision reports the wall it pushes into.
    EXPECT_EQ(goblin->stuckCounter, before + (pushing ? 9 : 3));
    // The pushing step adds 9 and takes the counter to 309, past the limit. The goblin then jumps
    // and keeps a third of the count, so it tries again sooner than from zero.
    goblin->stuckCounter = 300;
    pass();
    EXPECT_EQ(goblin->stuckCounter, 103) << "309 / 3";
    // y grows downwards, so a negative speed is upwards.
    EXPECT_LT(goblin->vy, 0.f) << "it jumped";
}

// ---- Replicated state and loot rules ----

TEST_F(GoblinTest, AClientCopyShowsTheStateItReceives)
{
    makeLevel({ "##########", "#........#", "#........#", "##########" });
    const auto goblin = goblinAt(60.f, 36.f);
    passes(3);
    struct Case {
        const char* name;
        // A plain function pointer; the lambdas below capture nothing and convert to it.
        void (*set)(Goblin&);
    };
    // All cases change the same goblin and nothing is undone or stepped between them, so they add
    // up: the recovering goblin still has its wind-up of 9 and faces left. Dead comes last for
    // that reason.
    const Case cases[] = {
        { "standing", [](Goblin&) {} },
        { "winding up, facing left",
            [](Goblin& g) {
                g.windUp = 9;
                g.facingLeft = true;
            } },
        { "recovering", [](Goblin& g) { g.recovery = 2; } },
        { "surprised", [](Goblin& g) { g.alertPause = 3; } },
        { "knocked down and stunned",
            [](Goblin& g) {
                g.knockedDown = true;
                // No step follows that would derive the stunned flag from the effect, so it is set
                // by hand as well.
                g.inflictStatusEffect(STATUS_STUNNED, 50, 1.f, nullptr);
                g.stunned = true;
            } },
        { "dead", [](Goblin& g) { g.dead = true; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*goblin);
        goblin->updateSprite();
        const EntityState state = goblin->getEntityState();
        const auto copy = clientCopy<Goblin>(EntityType::GOBLIN, state);
        copy->updateSprite();
        // The copy packs its own state again; equal flags show that nothing was lost between
        // packing and unpacking.
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        ASSERT_NE(copy->currentSprite, nullptr);
        EXPECT_EQ(copy->currentSprite->getFileName(), goblin->currentSprite->getFileName());
        EXPECT_EQ(copy->currentSprite->getFrame(), goblin->currentSprite->getFrame());
        EXPECT_FLOAT_EQ(copy->x, goblin->x);
        EXPECT_FLOAT_EQ(copy->hp, goblin->hp);
        copy->dead = true;
        copy->removeWhenDead = true;
    }
}

TEST_F(GoblinTest, SummonedGoblinsAndClientCopiesDropNothing)
{
    makeLevel({ "##########", "#........#", "#........#", "##########" });
    const auto player = addPlayer(20.f, 36.f);
    struct Case {
        const char* name;
        bool clientCopy;
        bool summoned;
        // Used as yes or no: 1 means that some gold must drop, not how much.
        int gold;
    };
    for (const Case c : { Case { "a goblin of the floor", false, false, 1 }, Case { "a client's copy", true, false, 0 },
             Case { "a summoned goblin", false, true, 0 } }) {
        SCOPED_TRACE(c.name);
        const auto goblin = goblinAt(100.f, 36.f);
        goblin->isClientSide = c.clientCopy;
        goblin->fadesWhenDead = c.summoned;
        // Gold from earlier cases still lies on this shared level, so each case compares with its
        // own count before the blow.
        const int before = countOfType(EntityType::ITEM, GOLD);
        DamageInfo blow(100, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        goblin->hurt(blow);
        // All three die of the blow, so missing gold cannot come from a goblin that survived.
        EXPECT_TRUE(goblin->dead);
        EXPECT_EQ(countOfType(EntityType::ITEM, GOLD) > before, c.gold != 0);
    }
}

} // namespace
