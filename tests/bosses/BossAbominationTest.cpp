// The abomination in a lit hall of the test's own with real knights, made through the kind table and stepped the
// way the engine steps a floor: its statistics for the party, the wake, the tendrils it grows, the chant that
// shields it while it summons its gore balls, the ball count that rises as it weakens, the throw, the kill, and the
// floor stretches that tell it when its target is within walking reach.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossAbomination.h"
#include "combat/Projectile.h"
#include "entity/EntityState.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Boss = BossAbomination;

// Twenty-eight tiles wide, ten high, closed all round; the floor's top at y = 144.
const std::vector<std::string> HALL = {
    "############################",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "#..........................#",
    "############################",
};
constexpr float FLOOR = 144.f;
constexpr float BOSS_Y = FLOOR - Boss::HEIGHT;

class BossAbominationTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(58);
        hall(HALL);
    }
    void hall(const std::vector<std::string>& rows, int party = 1, bool secondCycle = false, bool hard = false)
    {
        release();
        players.clear();
        makeLevel(rows);
        level->broadPhase = tree.get();
        level->numPlayers = party;
        level->newGamePlus = secondCycle;
        level->hardMode = hard;
        level->experience = &experience;
        level->gold = &gold;
        lightEverywhere(*level);
        sounds.clear();
        hearSounds(*level, sounds);
        level->makeGlobalSoundEvent = [this](const std::string& name, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }
    std::shared_ptr<Boss> boss(float px) { return spawn<Boss>(EntityType::BOSS_ABOMINATION, px, BOSS_Y); }
    // A knight on the floor who outlasts the fight.
    std::shared_ptr<Player> knight(float px) { return sturdyKnight(px, FLOOR - 30.f); }
    // A knight's blow, as his sword lands: physical, or pure (no armour takes anything off).
    int strike(Boss& b, const std::shared_ptr<Player>& by, int damage, DamageType type = DamageType::PHYSICAL)
    {
        return landBlow(b, by, damage, type);
    }
    static int balls(const Boss& b) { return static_cast<int>(b.collectSpawnsOfKind().size()); }
    // Steps until the condition holds (at most `limit` steps); whether it came to hold.
    template <class Condition> bool stepUntil(Condition condition, int limit)
    {
        return ::stepUntil([this] { gameStep(); }, condition, limit);
    }
    int soundsOf(const std::string& name) const { return timesHeard(sounds, name); }
    bool engaged(const std::shared_ptr<Boss>& b) const { return engagedIn(*level, b); }

    std::int32_t experience = 0;
    std::int32_t gold = 0;
    std::vector<std::string> sounds;
    BossKillCount statistics { "BossAbomination" };
};

TEST_F(BossAbominationTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int party;
        bool secondCycle;
        float hp;
        int armor;
        float speed;
        float ballDamageFactor;
    };
    const Case cases[] = {
        { 1, false, 275.f, 2, 2.45f, 1.f },
        { 2, false, 343.75f, 2, 2.45f, 1.1f },
        { 4, false, 481.25f, 2, 2.45f, 1.3f },
        { 1, true, 400.f, 3, 4.9f, 2.f },
        { 4, true, 700.f, 3, 4.9f, 2.6f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.party) + (c.secondCycle ? " players, second cycle" : " players"));
        hall(HALL, c.party, c.secondCycle);
        const auto b = boss(200.f);
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->hp, c.hp);
        EXPECT_FLOAT_EQ(b->maxHp, c.hp);
        EXPECT_EQ(b->armor, c.armor);
        EXPECT_FLOAT_EQ(b->speed, c.speed);
        EXPECT_FLOAT_EQ(b->ballDamageFactor, c.ballDamageFactor);
        EXPECT_TRUE(b->isBoss);
        EXPECT_FALSE(b->removeWhenDead);
        EXPECT_FALSE(b->setChampion(1));
        EXPECT_FALSE(b->activated);
        EXPECT_EQ(b->fireResistance + b->coldResistance + b->electricResistance + b->poisonResistance, 4);
    }
}

// The steps a knight spends within 128 pixels add up: leaving and coming back does not start the count afresh.
// Awake, it grows three tendrils (up, up-right, up-left) one link per 6 pixels crawled, up to 30, then lets them
// hang slack; no link ever ends a step more than a link's length from the next, nor the base from the body.
TEST_F(BossAbominationTest, ALingeringKnightWakesItAndItGrowsThreeTendrils)
{
    const auto b = boss(250.f);
    const auto k = knight(160.f);
    ASSERT_TRUE(stepUntil([&] { return b->wakeCountdown <= 20; }, 200)) << "ten steps near it";
    k->x = 30.f; // in sight, far off
    gameSteps(60);
    EXPECT_EQ(b->wakeCountdown, 20) << "nothing counts while the knight is away, nothing is forgotten";
    EXPECT_FALSE(b->activated);
    k->x = 160.f;
    int stepsBack = 0;
    while (!b->activated && stepsBack < 100) {
        gameStep();
        ++stepsBack;
    }
    ASSERT_TRUE(b->activated);
    EXPECT_LE(stepsBack, 25);
    EXPECT_TRUE(engaged(b));
    EXPECT_TRUE(b->seesStealth);
    ASSERT_EQ(b->tendrils.size(), 3u);
    const sf::Vector2f directions[] = { { 0.f, -0.5f }, { 0.35355338f, -0.35355338f }, { -0.35355338f, -0.35355338f } };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(b->tendrils[i].dirX, directions[i].x);
        EXPECT_FLOAT_EQ(b->tendrils[i].dirY, directions[i].y);
    }
    std::size_t longest = 0;
    bool chained = true;
    for (int i = 0; i < 600; ++i) {
        gameStep();
        for (const Boss::Tendril& t : b->tendrils) {
            longest = std::max(longest, t.segments.size());
            // The body moves after its tendrils: its base may trail it by the step's move.
            const Boss::TendrilSegment& base = t.segments.back();
            chained = chained && std::hypot(base.x - b->getCenterX(), base.y - b->getCenterY()) <= Boss::LINK + 4.f;
            for (std::size_t s = 0; s + 1 < t.segments.size(); ++s) {
                const float gap
                    = std::hypot(t.segments[s].x - t.segments[s + 1].x, t.segments[s].y - t.segments[s + 1].y);
                chained = chained && gap <= Boss::LINK + 1e-3f;
            }
        }
    }
    EXPECT_TRUE(chained);
    EXPECT_EQ(longest, 30u);
    for (const Boss::Tendril& t : b->tendrils) {
        EXPECT_LE(t.segments.size(), 30u);
        EXPECT_NE(t.state, Boss::Tendril::GROWING) << "grown tendrils hang slack or are thrown";
    }
}

// The first blow wakes it; standing, it chants its two balls into being: the ring opens from the body meanwhile,
// the new balls hurt nobody, and the chant shields it whole (no damage, no sound). Then the balls turn harmful and
// blows land again.
TEST_F(BossAbominationTest, TheChantShieldsItWhileItsBallsAreSummoned)
{
    const auto b = boss(250.f);
    const auto k = knight(150.f);
    gameSteps(2);
    ASSERT_EQ(strike(*b, k, 10), 1);
    EXPECT_TRUE(b->activated);
    EXPECT_EQ(soundsOf(Boss::HURT_SOUND), 1);
    ASSERT_TRUE(stepUntil([&] { return b->summonTimer > 0; }, 60));
    EXPECT_EQ(balls(*b), 2);
    EXPECT_EQ(b->ballCount, 2);
    for (const auto& ball : b->collectSpawnsOfKind()) {
        EXPECT_FALSE(ball->collidesWithEntities);
        EXPECT_EQ(ball->team, b->team);
    }
    gameSteps(40);
    ASSERT_GT(b->summonTimer, 0);
    EXPECT_NEAR(b->orbitRadius, 42.f - 0.38181818f * static_cast<float>(b->summonTimer), 0.4f);
    const float hpBefore = b->hp;
    const int hurtSounds = soundsOf(Boss::HURT_SOUND);
    for (const int damage : { 5, 500 })
        EXPECT_EQ(strike(*b, k, damage), 0);
    EXPECT_FLOAT_EQ(b->hp, hpBefore);
    EXPECT_EQ(soundsOf(Boss::HURT_SOUND), hurtSounds);
    EXPECT_EQ(b->getCurrentSprite()->getFileName(), "monster/abomination/chant.png");
    ASSERT_TRUE(stepUntil([&] { return b->summonTimer == 0; }, 120));
    for (const auto& ball : b->collectSpawnsOfKind())
        EXPECT_TRUE(ball->collidesWithEntities);
    EXPECT_EQ(strike(*b, k, 5), 1);
    EXPECT_LT(b->hp, hpBefore);
}

// The ball count follows the hit points left: 2, then 3 below 60 % and 4 below 30 %, each missing ball summoned the
// next time it stands. An electric arc of its own lightning build-up is in its list of projectiles too, but no ball.
TEST_F(BossAbominationTest, ItsBallCountFollowsItsHitPoints)
{
    const auto b = boss(250.f);
    const auto k = knight(150.f);
    gameSteps(2);
    struct Row {
        float hpLeft; // of the maximum
        int count;
    };
    const Row rows[] = { { 0.99f, 2 }, { 0.59f, 3 }, { 0.45f, 3 }, { 0.29f, 4 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hpLeft);
        ASSERT_TRUE(stepUntil([&] { return b->summonTimer == 0; }, 200));
        const int damage = static_cast<int>(b->hp - row.hpLeft * b->maxHp);
        ASSERT_EQ(strike(*b, k, damage, DamageType::PURE), 1);
        EXPECT_EQ(b->ballCount, row.count);
        ASSERT_TRUE(stepUntil([&] { return balls(*b) == row.count && b->summonTimer == 0; }, 900))
            << balls(*b) << " balls";
        if (row.count == 3) {
            b->applyElementalBuildup(0.f, 0.f, 2.f, 1.f, false, k, k);
            ASSERT_GT(b->sourceProjectiles.size(), static_cast<std::size_t>(balls(*b))) << "the arc is listed";
            EXPECT_EQ(balls(*b), 3);
        }
    }
    EXPECT_EQ(b->getCurrentSprite()->getPaletteName(), "");
}

TEST_F(BossAbominationTest, InHardModeItKeepsFourBallsFromTheStartInTheEvilColours)
{
    hall(HALL, 1, false, true);
    const auto b = boss(250.f);
    const auto k = knight(150.f);
    gameSteps(2);
    EXPECT_EQ(b->getPaletteGroup(), "abomination");
    EXPECT_EQ(b->getPaletteName(), "evil");
    ASSERT_EQ(strike(*b, k, 1), 1);
    EXPECT_EQ(b->ballCount, 4);
    ASSERT_TRUE(stepUntil([&] { return balls(*b) == 4; }, 60));
}

// A throw closes the ring to 24 before the first ball goes; a thrown ball aims past its target, turns back and docks
// again. A ball that dies while the others are still waiting their turn ends the throw instead of being looked for
// past the end of the list, and the next chant replaces it.
TEST_F(BossAbominationTest, AThrowClosesTheRingFlingsTheBallsAndSurvivesABallThatDies)
{
    const auto b = boss(300.f);
    const auto k = knight(170.f);
    gameSteps(2);
    ASSERT_EQ(strike(*b, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return b->ballsOut || b->throwIndex > 0; }, 3000)) << b->describeState();
    ASSERT_TRUE(b->throwing) << "the first ball is out, the second waits";
    EXPECT_EQ(b->throwIndex, 1);
    EXPECT_NEAR(b->orbitRadius, Boss::THROW_RADIUS, 0.1f);
    const auto thrown = b->collectSpawnsOfKind().front();
    const Boss::BallSlot& slot = b->ballSlots.front();
    EXPECT_FALSE(slot.docked);
    const sf::Vector2f aim(slot.x, slot.y);
    EXPECT_GT(std::hypot(aim.x - k->getCenterX(), aim.y - k->getCenterY()), 80.f) << "it aims past the knight";
    // The ball waiting its turn dies.
    b->collectSpawnsOfKind().back()->destroy();
    gameSteps(Boss::THROW_INTERVAL + 2);
    EXPECT_EQ(balls(*b), 1);
    EXPECT_FALSE(b->throwing);
    float farthest = 0.f;
    const bool docked = stepUntil(
        [&] {
            farthest = std::max(farthest, std::fabs(thrown->getCenterX() - b->getCenterX()));
            return b->ballSlots.front().docked;
        },
        600);
    EXPECT_TRUE(docked) << "the thrown ball came back";
    EXPECT_GT(farthest, 100.f);
    EXPECT_TRUE(stepUntil([&] { return balls(*b) == 2; }, 1200)) << "the lost ball is summoned again";
}

TEST_F(BossAbominationTest, TheKillingBlowCountsOnceLeavesOneKeyAndTakesItsBallsWithIt)
{
    const auto b = boss(250.f);
    const auto k = knight(150.f);
    gameSteps(2);
    ASSERT_EQ(strike(*b, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return balls(*b) == 2 && b->summonTimer == 0; }, 200));
    const auto ballsBefore = b->collectSpawnsOfKind();
    ASSERT_EQ(strike(*b, k, 100000, DamageType::PURE), 1);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_EQ(experience, 100);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(b));
    EXPECT_EQ(soundsOf(Boss::DEATH_SOUND), 1);
    EXPECT_EQ(soundsOf(Boss::HURT_SOUND), 0) << "a blow of 1 and the killing blow play no hurt sound";
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "one Treasure Key";
    EXPECT_EQ(balls(*b), 0);
    for (const auto& ball : ballsBefore) {
        EXPECT_TRUE(ball->dead);
        EXPECT_FALSE(ball->collidesWithEntities);
    }
    EXPECT_EQ(strike(*b, k, 100000, DamageType::PURE), 0) << "the body takes no more hits";
    gameSteps(200);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_TRUE(b->tendrils.empty()) << "the tendrils fell away";
    EXPECT_EQ(b->depth, 0);
    EXPECT_EQ(b->getCurrentSprite()->getFileName(), "monster/abomination/dead.png");
    EXPECT_NE(std::find(entities.begin(), entities.end(), b), entities.end()) << "the body stays as a corpse";
}

// The floor under a point and the stretch of it a walker reaches: on a level open at both sides the search stops at
// the grid's edge, and a point beyond an open side has no floor at all (a search there would never end).
TEST_F(BossAbominationTest, FloorStretchesEndAtWallsDropsAndTheGridsOpenSides)
{
    const std::vector<std::string> rows = {
        "................",
        "................",
        "......#.........",
        "......#.........",
        "######-#-##..###",
        "................",
        "################",
    };
    hall(rows);
    level->openLeft = true;
    level->openRight = true;
    level->openTop = true;
    const auto b = spawn<Boss>(EntityType::BOSS_ABOMINATION, 40.f, 40.f);
    struct Case {
        const char* what;
        sf::Vector2f point;
        bool found;
        int row;
        int first;
        int last;
    };
    const Case cases[] = {
        { "left of the wall, to the open edge", { 40.f, 56.f }, true, 4, 0, 5 },
        { "right of the wall, a platform in its floor", { 150.f, 10.f }, true, 4, 7, 10 },
        { "down the gap, a corridor to both open edges", { 184.f, 56.f }, true, 6, 0, 15 },
        { "right of the gap, to the open edge", { 240.f, 56.f }, true, 4, 13, 15 },
        { "beyond the open left side", { -40.f, 56.f }, false, 0, 0, 0 },
        { "beyond the open right side", { 300.f, 56.f }, false, 0, 0, 0 },
        { "above the open top", { 40.f, -100.f }, true, 4, 0, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boss::FloorStretch stretch;
        ASSERT_EQ(b->findFloorStretch(c.point, stretch), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(stretch.row, c.row);
        EXPECT_EQ(stretch.first, c.first);
        EXPECT_EQ(stretch.last, c.last);
    }
}

} // namespace
