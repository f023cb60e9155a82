// The mushroom golem's heavier moves as a fight brings them on, through the real step: the boulder it heaves back and
// throws at a knight, and the roll that brakes after 1000 pixels and uncurls, or in hard mode turns into a homing leap
// to an apex above the knight (at most six tiles up, under any ceiling) that lands with two shards of shrapnel.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossGolem.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "level/Tile.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int TILE = 16;

// A hall thirty tiles wide with a shelf on its right, six tiles above the floor, where a knight stands out of the
// rolling golem's reach. `height` rows in all; `roof`, when not 0, closes the air this many tiles above the shelf
// over the shelf's half of the hall; `openSky` leaves the top row open.
std::vector<std::string> shelfHall(int height, int roof, bool openSky = false)
{
    std::vector<std::string> rows(static_cast<std::size_t>(height), "#" + std::string(28, '.') + "#");
    rows.front() = rows.back() = std::string(30, '#');
    if (openSky)
        rows.front() = "#" + std::string(28, '.') + "#";
    const int shelf = height - 1 - 6;
    for (int row = shelf; row <= shelf + 1; ++row)
        for (int column = 23; column < 29; ++column)
            rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = '#';
    if (roof > 0)
        for (int column = 20; column < 29; ++column)
            rows[static_cast<std::size_t>(shelf - roof)][static_cast<std::size_t>(column)] = '#';
    return rows;
}

class BossGolemMovesTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(107);
    }
    void makeHall(const std::vector<std::string>& rows, bool hard)
    {
        makeLevel(rows);
        level->hardMode = hard;
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                level->getTile(tx, ty)->light = 255;
    }
    float floorOf(const std::vector<std::string>& rows) const { return static_cast<float>((rows.size() - 1) * TILE); }
    std::shared_ptr<BossGolem> golemAt(float px, float floor)
    {
        return spawn<BossGolem>(EntityType::BOSS_GOLEM, px, floor - BossGolem::HEIGHT);
    }
    // A knight who outlasts the fight, standing where he is put.
    std::shared_ptr<Player> sturdyKnight(float px, float floor)
    {
        return BossFightTest::sturdyKnight(px, floor - 30.f);
    }
    // Steps until the golem takes up the action; false when it has not within `limit` steps.
    bool stepUntilAction(const BossGolem& g, std::int32_t action, int limit)
    {
        for (int i = 0; i < limit && g.action != action; ++i)
            gameStep();
        return g.action == action;
    }
    std::vector<std::shared_ptr<Projectile>> projectilesOf(std::uint8_t kind) const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities)
            if (auto p = std::dynamic_pointer_cast<Projectile>(e); p && !p->dead && p->projectileType == kind)
                found.push_back(p);
        return found;
    }
};

TEST_F(BossGolemMovesTest, AThrowHoldsTheBoulderBackThenHurlsItAndRests)
{
    const std::vector<std::string> rows = shelfHall(12, 0);
    const float floor = floorOf(rows);
    makeHall(rows, true);
    const auto g = golemAt(100.f, floor);
    // Clear of its body but within 30 pixels of its centre.
    sturdyKnight(126.f, floor);
    ASSERT_TRUE(stepUntilAction(*g, BossGolem::GOLEM_THROW, 3000)) << "a hard-mode golem beside a knight throws";
    EXPECT_EQ(g->throwCount, 1);
    const auto toss = g->throwWeapon.lock();
    ASSERT_TRUE(toss && toss->attacking);
    EXPECT_EQ(g->throwWindup, BossGolem::THROW_WINDUP_STEPS);
    EXPECT_TRUE(projectilesOf(Projectile::BOULDER).empty());
    int held = 0;
    while (g->throwWindup > 0 && held < 40) {
        gameStep();
        ++held;
        EXPECT_EQ(toss->currentKeyframe, 0) << "held back while it winds up, step " << held;
        EXPECT_EQ(g->getCurrentSprite()->getFileName(), "monster/golem_boss/Smash.png");
    }
    EXPECT_EQ(held, BossGolem::THROW_WINDUP_STEPS);
    EXPECT_TRUE(projectilesOf(Projectile::BOULDER).empty()) << "nothing has left its hands yet";
    std::shared_ptr<Projectile> boulder;
    for (int i = 0; i < 120 && g->action == BossGolem::GOLEM_THROW; ++i) {
        gameStep();
        if (!boulder && !projectilesOf(Projectile::BOULDER).empty())
            boulder = projectilesOf(Projectile::BOULDER).front();
    }
    ASSERT_TRUE(boulder) << "the boulder flew";
    EXPECT_EQ(boulder->team, g->team);
    EXPECT_NE(boulder->vx, 0.f);
    ASSERT_EQ(g->action, BossGolem::GOLEM_IDLE);
    EXPECT_EQ(g->actionTimer, BossGolem::THROW_REST_STEPS - 1);
}

// A roll brakes once it has come 1000 pixels. Outside hard mode it uncurls and rests 180 steps; in hard mode it leaps
// at the knight instead, lands with two shards of shrapnel, and brakes, uncurls and rests 30 steps.
TEST_F(BossGolemMovesTest, ARollBrakesAfterAThousandPixelsAndInHardModeEndsInALeap)
{
    struct Case {
        const char* what;
        bool hard;
        std::int32_t rest;
    };
    const Case cases[] = {
        { "normal mode", false, BossGolem::UNCURL_REST_STEPS },
        { "hard mode", true, BossGolem::HARD_UNCURL_REST_STEPS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> rows = shelfHall(14, 0);
        const float floor = floorOf(rows);
        makeHall(rows, c.hard);
        const auto g = golemAt(200.f, floor);
        sturdyKnight(24.f * TILE, floor - 6.f * TILE);
        ASSERT_TRUE(stepUntilAction(*g, BossGolem::GOLEM_ROLL, 6000)) << "it rolls before long";
        std::vector<std::int32_t> phases;
        bool leapt = false;
        int shards = 0;
        float brakingAt = -1.f;
        std::set<std::shared_ptr<Projectile>> seen;
        for (int i = 0; i < 3000 && g->action != BossGolem::GOLEM_IDLE; ++i) {
            const std::int32_t before = g->action;
            gameStep();
            if (g->action == BossGolem::GOLEM_ROLL && (phases.empty() || phases.back() != g->rollPhase)) {
                phases.push_back(g->rollPhase);
                if (g->rollPhase == BossGolem::ROLL_BRAKING && brakingAt < 0.f)
                    brakingAt = g->distanceTravelled;
            }
            if (g->action == BossGolem::GOLEM_LEAP)
                leapt = true;
            if (before == BossGolem::GOLEM_LEAP && g->action == BossGolem::GOLEM_ROLL) {
                EXPECT_EQ(g->rollPhase, BossGolem::ROLL_BRAKING) << "the landing brakes";
                EXPECT_TRUE(g->onGround) << "it lands on its feet, not in the air";
                for (const auto& p : projectilesOf(Projectile::BUG_SHRAPNEL))
                    if (seen.insert(p).second)
                        ++shards;
            }
        }
        ASSERT_EQ(g->action, BossGolem::GOLEM_IDLE);
        EXPECT_EQ(g->actionTimer, c.rest - 1);
        const std::vector<std::int32_t> expected
            = { BossGolem::ROLL_CURL, BossGolem::ROLL_ROLLING, BossGolem::ROLL_BRAKING, BossGolem::ROLL_UNCURL };
        EXPECT_EQ(phases, expected);
        EXPECT_GE(brakingAt, BossGolem::ROLL_DISTANCE);
        EXPECT_LT(brakingAt, BossGolem::ROLL_DISTANCE + 10.f);
        EXPECT_EQ(leapt, c.hard);
        EXPECT_EQ(shards, c.hard ? 2 : 0);
        EXPECT_FLOAT_EQ(g->rollAngle, 0.f) << "upright again";
        release();
        players.clear();
    }
}

// The leap's apex is the tile under the first ceiling above the knight's centre tile, never more than six tiles above
// it, and never above the level's top row.
TEST_F(BossGolemMovesTest, TheLeapsApexStaysUnderTheCeilingAndAtMostSixTilesUp)
{
    struct Case {
        const char* what;
        int height;
        int roof; // tiles above the shelf; 0: open air up to the hall's top
        bool openSky;
        int apexAboveKnight; // the apex tile's rows above the knight's centre tile
    };
    const Case cases[] = {
        { "open air", 24, 0, false, 6 },
        { "a roof over the shelf", 24, 4, false, 2 },
        // The knight's centre tile is row 3 of a hall open to the sky: the apex is the top row, not above it.
        { "open sky close above", 11, 0, true, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> rows = shelfHall(c.height, c.roof, c.openSky);
        const float floor = floorOf(rows);
        makeHall(rows, true);
        const auto g = golemAt(200.f, floor);
        const auto knight = sturdyKnight(24.f * TILE, floor - 6.f * TILE);
        ASSERT_TRUE(stepUntilAction(*g, BossGolem::GOLEM_LEAP, 9000)) << "a hard-mode roll ends in a leap";
        const int knightRow = static_cast<int>(std::floor(knight->getCenterY() / TILE));
        const int knightColumn = static_cast<int>(std::floor(knight->getCenterX() / TILE));
        float highest = g->getCenterY();
        for (int i = 0; i < 600 && !g->leapApexReached; ++i) {
            gameStep();
            highest = std::min(highest, g->getCenterY());
        }
        ASSERT_TRUE(g->leapApexReached);
        const int apexRow = knightRow - c.apexAboveKnight;
        EXPECT_GE(highest, static_cast<float>(apexRow * TILE)) << "not above the apex tile";
        EXPECT_LE(highest, static_cast<float>(apexRow * TILE + TILE)) << "it reached the apex tile";
        EXPECT_NEAR(g->getCenterX(), static_cast<float>(knightColumn * TILE + 8), 8.f) << "over the knight";
        release();
        players.clear();
    }
}

} // namespace
