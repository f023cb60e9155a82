// The harpy as a floor runs it: made through the kind table, added to a real level with a real knight, stepped by the
// entity pass and the level (targets, paths). Its stat block, the 40-80 px shooting band, the volleys of a wild, a
// champion and a summoned harpy, sight memory, hit-stuns during a wind-up, the corner rule of its neighbour search,
// its death, and its replicated state.
#include "monsters/Harpy.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "level/TileGridSupport.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"
#include "support/PathMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Twenty tiles wide, ten high; the floor's top at y = 144.
const std::vector<std::string> HALL = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};

// Each test calls makeLevel before it uses a helper that spawns or steps, because knights, harpies
// and feathers all live in that level. The helpers then put one harpy into an exact position and
// state, so a test can check what a single game step does.
class HarpyTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        // A fixed seed makes the random draws repeat from run to run, so a failing test fails
        // again the same way.
        seedRandom(5);
    }
    // The level of the picture, with the sounds it plays recorded by name.
    void makeLevel(const std::vector<std::string>& rows)
    {
        CaveFloorTest::makeLevel(rows);
        // Recording is switched on as part of building the level, so soundsPlayed can count
        // everything from the first step on.
        recordSounds();
    }
    std::shared_ptr<Harpy> harpyAt(float px, float py) { return spawn<Harpy>(EntityType::HARPY, px, py); }
    // A knight standing on the hall's floor near x.
    std::shared_ptr<Player> knightOnTheFloor(float px)
    {
        auto knight = addPlayer(px, 100.f);
        // The knight is put down above the floor's top and needs these passes to fall; its centre,
        // which the tests measure distances from, is only settled once it has landed.
        passes(30);
        EXPECT_TRUE(knight->onGround);
        return knight;
    }
    // Puts the harpy's centre at (cx, cy).
    static void centreAt(Harpy& harpy, float cx, float cy)
    {
        // x and y are the top-left corner, hence half the size is taken off. The velocity is
        // cleared so that leftover drift does not alter the distance a test has just set.
        harpy.x = cx - Harpy::SIZE / 2.f;
        harpy.y = cy - Harpy::SIZE / 2.f;
        harpy.vx = 0.f;
        harpy.vy = 0.f;
    }
    // A harpy that has held the knight through its reaction delay and is chasing it.
    static void huntingNow(Harpy& harpy, const std::shared_ptr<Player>& knight)
    {
        // The four fields belong together: with a delay left over the harpy would still hover, and
        // with no sight memory it could lose the knight too early.
        harpy.target = knight;
        harpy.reactionDelay = 0;
        harpy.sightMemory = Harpy::SIGHT_MEMORY;
        harpy.state = Harpy::CHASE;
    }
    std::vector<std::shared_ptr<Projectile>> feathers() const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        // Dead feathers are skipped, so one that has already struck does not count towards a
        // volley. The returned pointers keep the feathers alive for the caller even if the level
        // drops them.
        for (const auto& e : entities) {
            auto p = std::dynamic_pointer_cast<Projectile>(e);
            if (p && !p->dead && p->projectileType == Projectile::HARPY_FEATHER)
                found.push_back(p);
        }
        return found;
    }
    static float speedOf(const Projectile& p) { return std::hypot(p.vx, p.vy); }
};

// ---- Stat block ----

TEST_F(HarpyTest, StatsFollowThePartyNewGamePlusTheChampionLevelAndTheMaster)
{
    makeLevel(HALL);
    const auto knight = addPlayer(40.f, 100.f);
    // Expected values for one harpy. Health grows by a quarter of the one-player value for each
    // further player: 13 x 1.75 = 22.75 for four, and a champion's 55 becomes 68.75 for two and
    // 82.5 for three. The fifth row shows that new game plus adds nothing to a champion's 55.
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        int champion;
        bool summoned;
        float hp;
        int baseDamage;
        int featherMin;
        int featherMax;
        const char* palette;
    };
    const Case cases[] = {
        { "one player", 1, false, 0, false, 13.f, 0, 5, 15, "" },
        { "four players", 4, false, 0, false, 22.75f, 0, 6, 19, "" },
        { "new game plus", 1, true, 0, false, 45.f, 10, 5, 15, "" },
        { "champion, two players", 2, false, 1, false, 68.75f, 11, 5, 16, "champion" },
        { "champion in new game plus", 1, true, 2, false, 55.f, 10, 5, 15, "champion" },
        { "summoned", 1, false, 0, true, 13.f, 0, 5, 15, "blue" },
        { "summoned champion still wears blue", 3, false, 1, true, 82.5f, 12, 6, 18, "blue" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No step runs between the spawn and the checks, so the stats come from the spawn,
        // setChampion and setMaster alone. The party size and new game plus therefore have to be
        // set on the level first.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto harpy = harpyAt(200.f, 40.f);
        ASSERT_TRUE(harpy);
        if (c.champion > 0) {
            EXPECT_TRUE(harpy->setChampion(c.champion));
        }
        // The master comes after the champion level, so the last row can show that blue replaces
        // the champion palette.
        if (c.summoned)
            harpy->setMaster(knight);
        EXPECT_FLOAT_EQ(harpy->hp, c.hp);
        EXPECT_FLOAT_EQ(harpy->maxHp, c.hp);
        EXPECT_EQ(harpy->strengthBonus, c.baseDamage);
        EXPECT_EQ(harpy->featherMin, c.featherMin);
        EXPECT_EQ(harpy->featherMax, c.featherMax);
        EXPECT_FLOAT_EQ(harpy->speed, 2.f);
        EXPECT_FLOAT_EQ(harpy->forceFactor, 0.6f);
        // A summoned harpy is worth no experience, while a champion is worth the same 8 as a plain
        // one.
        EXPECT_EQ(harpy->experienceValue, c.summoned ? 0 : 8);
        EXPECT_EQ(harpy->getFlapSprite()->getPaletteName(), c.palette);
        // A dead harpy's body normally stays in the level. Setting removeWhenDead and running a
        // step clears it away before the next row changes the level's settings.
        harpy->dead = true;
        harpy->removeWhenDead = true;
        gameStep();
    }
}

// ---- The hunt ----

TEST_F(HarpyTest, AWildHarpyHoldsItsTargetThroughTheDelayThenFiresThreeFeathersFromTheBand)
{
    makeLevel(HALL);
    const auto knight = knightOnTheFloor(160.f);
    const auto harpy = harpyAt(100.f, 40.f);
    // 60 px across and 10 px up is about 60.8 px, well inside the 40-80 px band, so the harpy can
    // shoot without first having to move.
    centreAt(*harpy, knight->getCenterX() - 60.f, knight->getCenterY() - 10.f);
    const float knightHp = knight->hp;

    int firstChase = -1;
    int firstVolley = -1;
    // The loop ends on the step the volley appears, so the checks below see the feathers and the
    // cooldown as that step left them. If the harpy never chases, firstChase stays -1 and fails
    // its check too.
    for (int i = 0; i < 200 && firstVolley < 0; ++i) {
        gameStep();
        if (firstChase < 0 && harpy->state == Harpy::CHASE)
            firstChase = i;
        if (!feathers().empty())
            firstVolley = i;
    }
    ASSERT_TRUE(harpy->target == knight) << "the level's retarget service gave it the knight";
    EXPECT_GE(firstChase, Harpy::REACTION_DELAY) << "it hovered through its reaction delay first";
    ASSERT_GE(firstVolley, 0) << "a volley flew";
    const auto fan = feathers();
    ASSERT_EQ(fan.size(), 3u);
    std::multiset<int> speeds;
    for (const auto& f : fan) {
        // Speeds are compared as whole hundredths, 1.5 becoming 150, to avoid float noise. A
        // multiset is used because the two side feathers share one speed and a set would merge
        // them.
        speeds.insert(static_cast<int>(std::lround(speedOf(*f) * 100.f)));
        EXPECT_EQ(f->team, harpy->team);
        EXPECT_GE(f->damage, 5);
        // One below the stat block's featherMax of 15: the upper end of the damage range is
        // exclusive.
        EXPECT_LE(f->damage, 14);
    }
    EXPECT_EQ(speeds, (std::multiset<int> { 150, 150, 210 }));
    EXPECT_EQ(harpy->state, Harpy::SHOOT);
    EXPECT_EQ(harpy->shotCooldown, Harpy::SHOT_COOLDOWN - 1) << "counted once in the volley's step";
    EXPECT_EQ(soundsPlayed("enemy/act2/harpy_shoot_feather.wav"), 1);
    // Time enough for the hit: over roughly 61 px the fast feather at 2.1 px a step needs about 29
    // steps, the slower ones at 1.5 about 41.
    gameSteps(120);
    EXPECT_LT(knight->hp, knightHp) << "a feather struck";
}

TEST_F(HarpyTest, TheBandDecidesBetweenFleeingHoldingShootingAndChasing)
{
    makeLevel(HALL);
    const auto knight = knightOnTheFloor(200.f);
    struct Case {
        float distance;
        int state; // after one step
        bool holds; // the velocity only decays
    };
    // The near edge is exclusive for shooting and the far edge inclusive: at 40 px the harpy only
    // holds, at 41 and 80 it shoots, and at 81 it chases again.
    const Case cases[] = {
        { 30.f, Harpy::CHASE, false }, // too close: a flee path
        { 40.f, Harpy::CHASE, true }, // the band's edge: holds its place but does not shoot
        { 41.f, Harpy::SHOOT, true },
        { 80.f, Harpy::SHOOT, true },
        { 81.f, Harpy::CHASE, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto harpy = harpyAt(100.f, 40.f);
        gameStep();
        centreAt(*harpy, knight->getCenterX() - c.distance, knight->getCenterY());
        huntingNow(*harpy, knight);
        PathManager::PathNode node;
        // A waypoint three rows above the knight's centre, in the harpy's own column, gives the
        // rows that do not hold a path to steer along.
        node.row = static_cast<int>(knight->getCenterY()) / 16 - 3;
        node.column = static_cast<int>(harpy->getCenterX()) / 16;
        harpy->path = { node };
        // A known starting speed makes holding visible: with no steering, one step of decay turns
        // 1 into exactly 0.95.
        harpy->vx = 1.f;
        gameStep();
        EXPECT_EQ(harpy->state, c.state);
        if (c.holds) {
            EXPECT_FLOAT_EQ(harpy->vx, 0.95f);
        } else {
            EXPECT_NE(harpy->vx, 0.95f) << "steered along its path";
        }
        harpy->dead = true;
        harpy->removeWhenDead = true;
        gameStep();
    }

    // Too close, the path service sends it away from the knight.
    auto harpy = harpyAt(100.f, 40.f);
    gameStep();
    centreAt(*harpy, knight->getCenterX() - 24.f, knight->getCenterY() - 8.f);
    huntingNow(*harpy, knight);
    // The start is hypot(24, 8), about 25.3 px, clearly inside the near edge.
    const float before
        = std::hypot(harpy->getCenterX() - knight->getCenterX(), harpy->getCenterY() - knight->getCenterY());
    bool shoots = false;
    // Stops at the first step in the shooting state, so the distance taken afterwards is the one
    // at which it decided to shoot. That is why it must satisfy the same edges as the table above.
    for (int i = 0; i < 240 && !shoots; ++i) {
        gameStep();
        shoots = harpy->state == Harpy::SHOOT;
    }
    const float after
        = std::hypot(harpy->getCenterX() - knight->getCenterX(), harpy->getCenterY() - knight->getCenterY());
    EXPECT_GT(after, before + 10.f) << "it backed off";
    EXPECT_GT(after, Harpy::BAND_NEAR);
    EXPECT_LE(after, Harpy::BAND_FAR);
    EXPECT_TRUE(shoots) << "and shoots again from the band";
}

TEST_F(HarpyTest, VolleysOfAWildAChampionAndASummonedHarpy)
{
    makeLevel(HALL);
    const auto knight = knightOnTheFloor(200.f);
    struct Case {
        const char* what;
        int champion;
        bool summoned;
        std::vector<float> speeds; // px per step, slowest first
        int cooldown;
    };
    // A champion fires four feathers. Its fastest flies at 2.1 x 1.45 = 3.045, and the second
    // straight one at 0.65 of that, 1.97925. In each row the slowest speed belongs to the two side
    // feathers, which the angle check below relies on.
    const Case cases[] = {
        { "wild", 0, false, { 1.5f, 1.5f, 2.1f }, Harpy::SHOT_COOLDOWN },
        { "champion: the straight feather twice, the fan narrower", 1, false, { 1.63125f, 1.63125f, 1.97925f, 3.045f },
            Harpy::SHOT_COOLDOWN },
        { "summoned, no target: at the point above its master", 0, true, { 1.5f, 1.5f, 2.1f },
            Harpy::SUMMONED_SHOT_COOLDOWN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto harpy = harpyAt(100.f, 40.f);
        if (c.champion > 0)
            harpy->setChampion(c.champion);
        if (c.summoned) {
            harpy->setMaster(knight);
            // setMaster starts the harpy on its flight to the master. Clearing the flag lets it
            // act from the place the test gives it.
            harpy->flyingToMaster = false;
        }
        gameStep();
        // hypot(60, 40) is about 72 px, still within the band for the rows that have a target.
        centreAt(*harpy, knight->getCenterX() - 60.f, knight->getCenterY() - 40.f);
        if (!c.summoned)
            huntingNow(*harpy, knight);
        harpy->state = Harpy::SHOOT;
        // One step of wind-up is left, so the very next step releases the volley.
        harpy->windUp = 1;
        harpy->shotCooldown = 0;
        // Taken before the step, because the harpy may move during it and the aim is worked out
        // from where it was.
        const float cx = harpy->getCenterX();
        const float cy = harpy->getCenterY();
        gameStep();
        const auto fan = feathers();
        std::vector<float> speeds;
        for (const auto& f : fan)
            speeds.push_back(speedOf(*f));
        // The table lists speeds slowest first, so sorting makes the comparison independent of the
        // order in which the feathers were spawned.
        std::sort(speeds.begin(), speeds.end());
        ASSERT_EQ(speeds.size(), c.speeds.size());
        for (std::size_t i = 0; i < speeds.size(); ++i)
            EXPECT_NEAR(speeds[i], c.speeds[i], 0.001f);
        // The fastest feather flies straight at the aim; the side ones 45 degrees (a champion's 36) off it.
        const auto fastest = *std::max_element(
            fan.begin(), fan.end(), [](const auto& a, const auto& b) { return speedOf(*a) < speedOf(*b); });
        const float sideAngle = c.champion > 0 ? 0.6283185f : 0.7853982f;
        for (const auto& f : fan) {
            // Picks out the side feathers by their speed. A champion's second straight feather is
            // faster than these and so is not held to the side angle.
            if (std::fabs(speedOf(*f) - c.speeds.front()) < 0.001f) {
                // The remainder wraps the difference into -pi to pi: directions of 3.0 and -3.0
                // differ by 6.0, which becomes about -0.28. Without it a fan across the left-hand
                // direction would seem almost a full turn wide.
                const float off
                    = std::remainder(std::atan2(f->vy, f->vx) - std::atan2(fastest->vy, fastest->vx), 6.2831853f);
                EXPECT_NEAR(std::fabs(off), sideAngle, 0.001f);
            }
        }
        const float aimX = knight->getCenterX() - cx;
        // A wild harpy or a champion aims at the knight's centre; a summoned one without a target
        // aims MASTER_GLIDE_ABOVE higher.
        const float aimY = knight->getCenterY() - (c.summoned ? Monster::MASTER_GLIDE_ABOVE : 0.f) - cy;
        EXPECT_NEAR(std::atan2(fastest->vy, fastest->vx), std::atan2(aimY, aimX), 0.02f);
        EXPECT_EQ(harpy->shotCooldown, c.cooldown - 1);
        // Packing the state clears the volley bit, so these two calls are not interchangeable: the
        // first must see the bit and the second must not.
        EXPECT_EQ(harpy->getEntityState().flags & 16u, 16u) << "the volley event is packed once";
        EXPECT_EQ(harpy->getEntityState().flags & 16u, 0u);
        // Feathers still in flight would be counted into the next row's volley.
        for (const auto& f : fan)
            f->dead = true;
        harpy->dead = true;
        harpy->removeWhenDead = true;
        gameStep();
    }
}

TEST_F(HarpyTest, TheWindUpStartsAtTheEndOfAWingBeatAndAHitStunPausesIt)
{
    makeLevel(HALL);
    const auto knight = knightOnTheFloor(200.f);
    const auto harpy = harpyAt(100.f, 40.f);
    gameStep();
    centreAt(*harpy, knight->getCenterX() - 60.f, knight->getCenterY() - 20.f);
    huntingNow(*harpy, knight);
    harpy->state = Harpy::SHOOT;
    Sprite* flap = harpy->getFlapSprite();
    ASSERT_NE(flap, nullptr);
    int steps = 0;
    int lastFrameBefore = -1;
    // The frame is read before each step, so when the loop ends it is the frame from which the
    // wind-up began. The limit of 100 keeps a harpy that never winds up from hanging the test.
    while (harpy->windUp == 0 && steps < 100) {
        lastFrameBefore = flap->getFrame();
        gameStep();
        ++steps;
    }
    ASSERT_EQ(harpy->windUp, Harpy::WIND_UP_STEPS);
    EXPECT_EQ(lastFrameBefore, flap->getFrameCount() - 1) << "the wing beat had just reached its last frame";
    EXPECT_TRUE(harpy->isFlashing());

    gameSteps(5);
    ASSERT_EQ(harpy->windUp, Harpy::WIND_UP_STEPS - 5);
    harpy->stun();
    // The last step of the recoil already decides again.
    gameSteps(Harpy::RECOIL_STEPS - 1);
    EXPECT_EQ(harpy->windUp, Harpy::WIND_UP_STEPS - 5) << "paused, not cancelled";
    EXPECT_EQ(harpy->getCurrentSprite(), harpy->getHurtSprite());
    EXPECT_TRUE(feathers().empty());
    // The recoil's last step already counts the wind-up down and is the first of these, so the
    // wind-up reaches zero on the last one. A stun that blocked its final step as well would make
    // the volley one step late.
    gameSteps(Harpy::WIND_UP_STEPS - 5);
    EXPECT_EQ(feathers().size(), 3u) << "the volley flew once the stun had passed";
}

TEST_F(HarpyTest, ALostTargetIsKeptForItsSightMemoryThenTheDelayStartsAgain)
{
    // The knight stands behind a wall that reaches the ceiling.
    makeLevel({
        "####################",
        "#..........#.......#",
        "#..........#.......#",
        "#..........#.......#",
        "#..........#.......#",
        "#..........#.......#",
        "####################",
    });
    const auto knight = addPlayer(240.f, 60.f);
    passes(30);
    const auto harpy = harpyAt(100.f, 40.f);
    gameStep();
    huntingNow(*harpy, knight);
    // The memory drops by one on each step without sight. The target survives SIGHT_MEMORY - 1
    // steps and is lost on the next.
    for (int i = 1; i < Harpy::SIGHT_MEMORY; ++i) {
        gameStep();
        ASSERT_TRUE(harpy->target == knight) << "kept at step " << i;
    }
    gameStep();
    EXPECT_FALSE(harpy->target);
    // With the delay refilled, a knight seen again must be held through the whole reaction delay
    // before the harpy chases.
    EXPECT_EQ(harpy->reactionDelay, Harpy::REACTION_DELAY);
    EXPECT_EQ(harpy->sightMemory, 0);
}

TEST_F(HarpyTest, DuringTheDelayATargetFarAwayHorizontallyIsDropped)
{
    makeLevel({
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "##############################",
    });
    const auto knight = addPlayer(420.f, 30.f);
    passes(20);
    struct Case {
        float harpyX;
        bool kept;
    };
    // The two starts lie one pixel either side of a 300 px horizontal limit, at about x = 121 and
    // x = 119, both within the hall.
    for (const Case& c : { Case { knight->x - 299.f, true }, Case { knight->x - 301.f, false } }) {
        SCOPED_TRACE(c.harpyX);
        auto harpy = harpyAt(c.harpyX, 24.f);
        gameStep();
        // The step after the spawn may have moved the harpy, and even a pixel of drift would blur
        // the limit. The full sight memory set below leaves distance as the only reason to drop
        // the knight.
        harpy->x = c.harpyX;
        harpy->target = knight;
        harpy->sightMemory = Harpy::SIGHT_MEMORY;
        ASSERT_GT(harpy->reactionDelay, 0);
        gameStep();
        EXPECT_EQ(harpy->target == knight, c.kept);
        harpy->dead = true;
        harpy->removeWhenDead = true;
        gameStep();
    }
}

// ---- Paths ----

TEST_F(HarpyTest, NeighboursAreTheFreeTilesAroundWithoutCuttingCorners)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::pair<int, int>> offered; // (row, column), in the order given
    };
    // Seen from the middle tile, a diagonal is offered only if both straight neighbours beside it
    // are free. A block at (0, 1) thus removes (0, 0) and (0, 2) as well as itself, while a solid
    // corner tile removes only itself.
    const Case cases[] = {
        { "open air: all eight", { "...", "...", "..." },
            { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 }, { 2, 2 } } },
        { "a block above: no diagonal past it upwards", { ".#.", "...", "..." },
            { { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 }, { 2, 2 } } },
        { "a block to the left: no diagonal past it", { "...", "#..", "..." },
            { { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 1 }, { 2, 2 } } },
        { "the corner tile itself solid", { "#..", "...", "..#" },
            { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel(c.rows);
        auto harpy = harpyAt(16.f, 16.f);
        PathManager::PathNode centre;
        centre.row = 1;
        centre.column = 1;
        std::vector<std::pair<int, int>> got;
        // The results are compared as a list, so the order counts too: row by row from the top,
        // each from left to right.
        for (const auto& n : movesOf(*harpy, centre)) {
            got.emplace_back(n.row, n.column);
            EXPECT_EQ(n.moveType, WALK);
            EXPECT_FALSE(n.hasParent());
        }
        EXPECT_EQ(got, c.offered);
        harpy->dead = true;
        release();
    }
    // At the grid's corner the search stays inside.
    makeLevel({ "..", ".." });
    auto harpy = harpyAt(0.f, 0.f);
    PathManager::PathNode corner;
    corner.row = 0;
    corner.column = 0;
    // From (0, 0) only (0, 1), (1, 0) and (1, 1) remain; a row or column of -1 must never be
    // offered.
    EXPECT_EQ(movesOf(*harpy, corner).size(), 3u);
}

// ---- Death ----

TEST_F(HarpyTest, AKilledHarpyFallsShowsItsBodyAndCountsTheKill)
{
    makeLevel(HALL);
    const auto knight = knightOnTheFloor(40.f);
    const auto harpy = harpyAt(200.f, 40.f);
    gameStep();
    // 100 damage against 13 health kills in one blow, so the death checks need no further step.
    DamageInfo blow(100, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    ASSERT_EQ(harpy->hurt(blow), 1);
    EXPECT_TRUE(harpy->dead);
    // A dead harpy is drawn at depth 1 instead of the living one's 3.
    EXPECT_EQ(harpy->depth, 1);
    EXPECT_EQ(level->killCounts[EntityType::HARPY], 1);
    EXPECT_EQ(soundsPlayed("enemy/act2/harpy_death.wav"), 1);
    // Past any hit-stun of the killing blow, it falls.
    gameSteps(Harpy::RECOIL_STEPS + 1);
    ASSERT_FALSE(harpy->onGround);
    EXPECT_EQ(harpy->getCurrentSprite(), harpy->getFallSprite());
    EXPECT_FALSE(harpy->solid);
    for (int i = 0; i < 200 && !harpy->onGround; ++i)
        gameStep();
    EXPECT_TRUE(harpy->onGround) << "it fell to the floor";
    gameStep();
    EXPECT_EQ(harpy->getCurrentSprite(), harpy->getDeadSprite());
    // removeWhenDead was not set here, unlike in the tests that clear their harpies away.
    EXPECT_TRUE(inLevel(harpy)) << "the body stays";
}

// ---- Replicated state ----

TEST_F(HarpyTest, AClientCopyShowsTheStateItReceives)
{
    makeLevel(HALL);
    const auto knight = knightOnTheFloor(40.f);
    // The knight gets a known network id so that a copy built from packed state can find its
    // master again, as checked at the end.
    knight->netId = 77;
    const auto harpy = harpyAt(200.f, 40.f);
    gameStep();
    struct Case {
        const char* what;
        void (*set)(Harpy&);
    };
    // The rows change one and the same harpy in turn, so their order matters: the shooting state
    // set for the wind-up stays on in later rows, and each row has to undo what would hide its own
    // case, such as the recoil before death.
    const Case cases[] = {
        { "hovering", [](Harpy&) {} },
        { "chasing", [](Harpy& h) { h.state = Harpy::CHASE; } },
        { "winding up",
            [](Harpy& h) {
                h.state = Harpy::SHOOT;
                h.windUp = 7;
            } },
        { "cooling down after a volley",
            [](Harpy& h) {
                h.windUp = 0;
                h.shotCooldown = 44;
            } },
        { "stunned", [](Harpy& h) { h.recoil = 12; } },
        { "dead on the floor",
            [](Harpy& h) {
                h.recoil = 0;
                h.dead = true;
                h.onGround = true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*harpy);
        // The sprite follows the fields only once it is updated, and the copy's sprite is compared
        // with it below.
        harpy->updateSprite();
        const EntityState state = harpy->getEntityState();
        const auto copy = clientCopy<Harpy>(EntityType::HARPY, state);
        // Packing the copy again and comparing the flags also covers packed fields that are not
        // checked one by one.
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_EQ(copy->getEntityState().flags2, state.flags2);
        EXPECT_EQ(copy->state, harpy->state);
        EXPECT_EQ(copy->windUp, harpy->windUp);
        EXPECT_EQ(copy->recoil, harpy->recoil);
        EXPECT_FLOAT_EQ(copy->x, harpy->x);
        EXPECT_FLOAT_EQ(copy->hp, harpy->hp);
        copy->updateSprite();
        ASSERT_NE(copy->getCurrentSprite(), nullptr);
        // The two harpies are separate objects, so their sprites are matched by file name and not
        // by pointer.
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), harpy->getCurrentSprite()->getFileName());
        EXPECT_EQ(copy->depth, harpy->dead ? 1 : 3);
        copy->dead = true;
        copy->removeWhenDead = true;
    }

    // A summoned harpy turns blue on the client too.
    auto summoned = harpyAt(100.f, 40.f);
    summoned->setMaster(knight);
    const auto copy = clientCopy<Harpy>(EntityType::HARPY, summoned->getEntityState());
    EXPECT_TRUE(copy->master == knight);
    EXPECT_EQ(copy->getFlapSprite()->getPaletteName(), "blue");
    EXPECT_TRUE(copy->flyingToMaster);
}

TEST_F(HarpyTest, AReceivedStateOutsideTheTableIsRefused)
{
    makeLevel(HALL);
    const auto harpy = harpyAt(100.f, 40.f);
    // The copy starts out chasing, so a refused value shows up as a state that has not changed.
    harpy->state = Harpy::CHASE;
    EntityState good = harpy->getEntityState();
    const auto copy = clientCopy<Harpy>(EntityType::HARPY, good);
    ASSERT_EQ(copy->state, Harpy::CHASE);
    for (std::uint32_t bad : { 2u, 4u, 7u }) {
        SCOPED_TRACE(bad);
        EntityState state = good;
        // The state number sits in the top three bits, 29 to 31. Those bits are cleared and
        // replaced with a number that is no harpy state, while the other flags stay as validly
        // packed.
        state.flags = (state.flags & ~(7u << 29)) | (bad << 29);
        copy->setEntityState(state);
        EXPECT_EQ(copy->state, Harpy::CHASE) << "kept";
    }
}

} // namespace
