// The shadow knight as the game runs it: made by its kind line in a lit hall with real knights, its weapons made by
// its own entering of the level, stepped by the entity pass and the level's step. Its statistics by party size, its
// wake and opening teleport, where the teleport puts it, the plunge, the hits it refuses, its death and key, the
// buff, the dashing stabs, life steal and the server's handling of a client's report, and its copies on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossReportHooks.h"
#include "bosses/BossShadowKnight.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The level is built from 16-pixel tiles, so a floor in row 19 has its top at 19 * 16 = 304. The
// default positions below are measured up from this line.
constexpr float FLOOR_Y = HALL_FLOOR_Y;

// Forty tiles wide, twenty high, closed all round; the floor's top at y = 304. `wallAt` above 0 puts a wall from
// the floor to the ceiling in that column.
std::vector<std::string> hall(int wallAt = 0, int floorRow = 19)
{
    // The rows from `floorRow` down are refilled as solid rock, which lifts the floor: `hall(0,
    // 13)` fills rows 13 to 19 and puts the floor's top at 13 * 16 = 208. The default 19 rewrites
    // just the bottom row.
    std::vector<std::string> rows = closedHall();
    for (int row = floorRow; row < 20; ++row)
        rows[static_cast<std::size_t>(row)] = std::string(40, '#');
    // Column 0 already belongs to the closed border, so 0 can stand for "no wall". The tests that
    // need cover pass 30, a wall from x = 480 to 496, between a knight at 300 or less and a player
    // at 560.
    if (wallAt > 0)
        for (auto& row : rows)
            row[static_cast<std::size_t>(wallAt)] = '#';
    return rows;
}

// Each test gets a fresh hall and a fixed random seed, then drives the fight with `gameStep`.
// Tests with several cases build a new hall per case, so that no boss, player or engagement
// carries over from the case before.
class BossShadowKnightTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(63);
        freshHall(hall());
    }
    // A new lit level of the picture with nobody in it.
    void freshHall(const std::vector<std::string>& rows) { litHall(rows); }
    // The knight made by its kind line standing on the floor at x, added to the level.
    std::shared_ptr<BossShadowKnight> shadowKnight(float px, float py = FLOOR_Y - BossShadowKnight::SIZE)
    {
        return byKindLine<BossShadowKnight>(EntityType::BOSS_SHADOW_KNIGHT, px, py);
    }
    // A player standing on the floor whose top is at floorY, at x, who outlasts a long fight.
    std::shared_ptr<Player> knight(float px, float floorY = FLOOR_Y)
    {
        // The player is added at a rough height and then moved by its real height, so its feet
        // meet the floor exactly whatever that height is. The million hit points let the tests
        // measure damage without the player dying.
        auto k = addPlayer(px, floorY - 30.f);
        k->y = floorY - k->height;
        k->hp = k->maxHp = 1e6f;
        return k;
    }
    // Returns 1 for a hit that landed and 0 for one that was refused; the tests assert on that
    // number as well as on the hit points.
    int blow(Unit& victim, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(victim, by, damage, DamageType::PURE);
    }
    // Returns how many steps passed before the condition held: 0 if it held already, `most` if the
    // last step brought it about, -1 if it never came. Callers therefore test for `>= 0`, not for
    // truth.
    template <class Condition> int stepsUntil(Condition done, int most)
    {
        for (int i = 0; i < most; ++i) {
            if (done())
                return i;
            gameStep();
        }
        return done() ? most : -1;
    }

    BossKillCount statistics { "BossShadowKnight" };
};

TEST_F(BossShadowKnightTest, ItsStatisticsScaleWithThePartyAndTheSecondPass)
{
    struct Case {
        int players;
        bool secondPass;
        bool hard;
        float hp;
        int damage;
        float speed;
    };
    // Hit points grow by a quarter of the base for each further player: 600 * 1.75 = 1050 for
    // four, and 1200 * 1.75 = 2100 on the second pass. Contact damage fits a tenth per further
    // player, cut to a whole number: 15 * 1.3 = 19.5 gives 19, 44 * 1.3 = 57.2 gives 57. Hard mode
    // alone changes the palette but none of these numbers.
    const Case cases[] = {
        { 1, false, false, 600.f, 15, 2.f },
        { 2, false, false, 750.f, 16, 2.f },
        { 4, false, false, 1050.f, 19, 2.f },
        { 1, true, false, 1200.f, 44, 2.2f },
        { 4, true, false, 2100.f, 57, 2.2f },
        { 1, false, true, 600.f, 15, 2.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partyTrace(c.players, c.secondPass, c.hard));
        litHall(hall(), c.hard, c.secondPass, c.players);
        const auto b = shadowKnight(300.f);
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->hp, c.hp);
        EXPECT_FLOAT_EQ(b->maxHp, c.hp);
        EXPECT_EQ(b->contactDamage, c.damage);
        EXPECT_FLOAT_EQ(b->speed, c.speed);
        EXPECT_FLOAT_EQ(b->staggerThreshold, 200.f);
        EXPECT_FLOAT_EQ(b->staggerDecay, 1.f / 3.f);
        EXPECT_TRUE(b->isBoss);
        EXPECT_FALSE(b->removeWhenDead);
        EXPECT_FALSE(b->isCreature) << "its death reads \"is destroyed.\"";
        // The boss must turn down promotion to a champion, which would change the statistics
        // checked above.
        EXPECT_FALSE(b->setChampion(1));
        EXPECT_EQ(b->getPaletteName(), c.hard ? "gold" : "");
        // The weapons are looked at before a single step has run, so they must exist as soon as
        // the knight has entered the level. Each has to share its level and team and name it as
        // parent.
        for (const auto& weapon : { b->swingWeaponHeld(), b->stabWeaponHeld(), b->bowWeaponHeld() }) {
            ASSERT_TRUE(weapon);
            EXPECT_EQ(weapon->level, level.get()) << "its weapons are in the level";
            EXPECT_EQ(weapon->team, b->team);
            EXPECT_EQ(weapon->parent, b);
            EXPECT_TRUE(weapon->attackScript) << weapon->getAttackScriptName();
        }
        EXPECT_FLOAT_EQ(b->bowWeaponHeld()->speedBonus, -0.5f) << "the bow draws slowly";
    }
}

TEST_F(BossShadowKnightTest, ItWakesAtOnceWhenHitOrAfterBeingWatchedFromCloseThenOpensWithTheTeleport)
{
    struct Case {
        const char* what;
        float playerX;
        bool hit;
        bool wakes;
    };
    // The distances in the names run from the knight's x of 300 to `playerX`. The pair at 100 and
    // 160 pixels brackets the range within which watching wakes it.
    const Case cases[] = {
        { "a blow from afar", 560.f, true, true },
        { "watched from 100 pixels", 400.f, false, true },
        { "watched from 160 pixels", 460.f, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall(hall());
        const auto b = shadowKnight(300.f);
        const auto k = knight(c.playerX - 6.f);
        // A hit fills the wake counter in one go, before any step. Engagement is read two steps
        // later because it comes from the knight's own update, and the case ends there.
        if (c.hit) {
            ASSERT_EQ(blow(*b, k, 1), 1);
            EXPECT_EQ(b->wakeCounter, BossShadowKnight::WAKE_STEPS) << "awake at once";
            gameSteps(2);
            EXPECT_TRUE(engaged(b));
            continue;
        }
        // The start of a cast is the sign of waking here. If it never comes within 150 steps the
        // result is -1, which is what the far watcher expects and what fails the minimum of forty
        // steps for the near one.
        const int steps = stepsUntil([&] { return b->casting; }, 150);
        if (!c.wakes) {
            EXPECT_EQ(steps, -1);
            EXPECT_LT(b->wakeCounter, BossShadowKnight::WAKE_STEPS);
            EXPECT_FALSE(engaged(b));
            continue;
        }
        ASSERT_GE(steps, 40) << "forty steps of watching";
        EXPECT_EQ(b->castMode, BossShadowKnight::CAST_TELEPORT);
        EXPECT_EQ(b->wakeCounter, BossShadowKnight::WAKE_STEPS);
    }
}

// A hit hurries the cast on; a party that keeps hitting the knight after its cast has run to its end holds the cast's
// progress at that end instead of doubling it past every number.
TEST_F(BossShadowKnightTest, HitsAfterACastKeepItsProgressWithinTheCastsSteps)
{
    const auto b = shadowKnight(300.f);
    const auto k = knight(394.f);
    ASSERT_GE(stepsUntil([&] { return b->casting; }, 150), 0) << "watched from close by, it wakes and casts";
    // Forty blows must not kill the knight or bring it low, so its hit points are raised once it
    // is awake.
    b->hp = b->maxHp = 1e6f;
    // The blows start only when the cast has made some progress, since doubling a progress of 0
    // would show nothing.
    ASSERT_GE(stepsUntil([&] { return b->castProgress > 0; }, 60), 0);
    int landed = 0;
    // One blow is tried per step. Some are refused, for instance while the knight travels as a
    // shadow, so up to 300 tries are allowed for 40 landed hits. Forty unchecked doublings from 1
    // would reach 2^40, far beyond a 32-bit int; the lower bound catches a count that wrapped to a
    // negative.
    for (int i = 0; i < 300 && landed < 40; ++i) {
        landed += blow(*b, k, 1) == 1 ? 1 : 0;
        EXPECT_GE(b->castProgress, 0);
        EXPECT_LE(b->castProgress, BossShadowKnight::BUFF_CAST_STEPS) << "after " << landed << " blows";
        gameStep();
    }
    EXPECT_EQ(landed, 40) << "the blows landed";
}

TEST_F(BossShadowKnightTest, TheTeleportLandsUnderALowCeilingOrSixRowsUpAnOpenShaftThenPlungesOnTheTarget)
{
    struct Case {
        const char* what;
        int ceilingAbove; // rows above the player's centre row; 0 for none
        int rowsUp; // rows above the player's centre row where the knight arrives
    };
    // Under a ceiling the knight arrives in the row just beneath it, so `rowsUp` is `ceilingAbove`
    // less one. With nothing overhead it stops at six rows.
    const Case cases[] = {
        { "a ceiling two rows up", 2, 1 },
        { "a ceiling three rows up", 3, 2 },
        { "an open shaft", 0, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The floor at row 13 (y = 208), well above the bottom, which a teleport stays 64 pixels above.
        freshHall(hall(0, 13));
        const auto b = shadowKnight(300.f, 208.f - BossShadowKnight::SIZE);
        const auto k = knight(394.f, 208.f);
        // The tile is taken from the player's centre while it stands still. For a player 30 pixels
        // high the centre is at 208 - 15 = 193, which is row 12: a ceiling two rows up is row 10,
        // and the knight arrives in row 11, at y = 176. In the open shaft it arrives in row 6, at
        // y = 96.
        const int column = static_cast<int>(std::floor(k->getCenterX() / 16.f));
        const int row = static_cast<int>(std::floor(k->getCenterY() / 16.f));
        if (c.ceilingAbove > 0)
            level->setTileSolid(column, row - c.ceilingAbove, true, true);
        // Nobody strikes the knight first: the player stands 94 pixels away, near enough to wake
        // it by watching, and the 200 steps cover the watching and the cast.
        ASSERT_GE(stepsUntil([&] { return b->shadowTravel; }, 200), 0);
        EXPECT_FLOAT_EQ(b->destination.x, static_cast<float>(column) * 16.f);
        EXPECT_FLOAT_EQ(b->destination.y, static_cast<float>(row - c.rowsUp) * 16.f);
        EXPECT_EQ(blow(*b, k, 50), 0) << "no hit lands on a shadow";
        // Taken after the teleport has begun and before the landing, so the loss measured is that
        // of the plunge.
        const float hpBefore = k->hp;
        ASSERT_GE(stepsUntil([&] { return b->landing; }, 200), 0);
        const float lost = hpBefore - k->hp;
        EXPECT_GT(lost, 0.f) << "the plunge stabs the target below";
        EXPECT_LE(lost, 25.f);
    }
}

TEST_F(BossShadowKnightTest, ABackDashRefusesHitsAndASecondBackDash)
{
    const auto b = shadowKnight(300.f);
    const auto k = knight(560.f);
    // The blow wakes the knight, and the player stays far off so that its own attacks do not get
    // in the way of the dash started by hand.
    ASSERT_EQ(blow(*b, k, 1), 1);
    gameStep();
    b->backDash();
    ASSERT_TRUE(b->backDashing);
    EXPECT_EQ(b->backDashCooldown, BossShadowKnight::BACK_DASH_COOLDOWN);
    const float hp = b->hp;
    EXPECT_EQ(blow(*b, k, 50), 0);
    EXPECT_FLOAT_EQ(b->hp, hp);
    // The dash is let run a step first, so that a restart would show as a change in
    // `backDashStep`.
    gameStep();
    const std::uint32_t dashStep = b->backDashStep;
    b->backDash();
    EXPECT_EQ(b->backDashStep, dashStep) << "a second back dash changes nothing";
    // The refusal of hits must end with the dash: the same blow of 50 that returned 0 above lands
    // once the closing stab has begun.
    ASSERT_GE(stepsUntil([&] { return !b->backDashing; }, 40), 0);
    EXPECT_TRUE(b->stabWeaponHeld()->attacking) << "a back dash ends in a stab";
    EXPECT_EQ(blow(*b, k, 50), 1);
}

TEST_F(BossShadowKnightTest, TheKillingBlowCountsOnceLeavesOneKeyAndTheBodyFadesToNothing)
{
    const auto b = shadowKnight(300.f);
    const auto k = knight(560.f);
    ASSERT_EQ(blow(*b, k, 1), 1);
    gameSteps(2);
    EXPECT_TRUE(engaged(b));
    // 5000 is far more than the 600 hit points of a single player's knight, so one blow kills. The
    // kill, the engagement and the key are all checked before another step runs.
    ASSERT_EQ(blow(*b, k, 5000), 1);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(b));
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "the Treasure Key";
    // A blow on the body is refused, so it cannot run the death again; the key and the kill count
    // are read once more at the end to prove it.
    EXPECT_EQ(blow(*b, k, 5000), 0);
    gameSteps(185);
    EXPECT_FLOAT_EQ(b->shadowAlpha, 0.f) << "the silhouette has faded out";
    EXPECT_EQ(b->level, level.get()) << "the body stays";
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_EQ(statistics.kills(), 1);
}

TEST_F(BossShadowKnightTest, TheBuffIsCastOncePerLifeBelowThreeQuartersOfItsHitPoints)
{
    struct Case {
        const char* what;
        bool hard;
        float damageShare;
        bool casts;
    };
    // Of 600 hit points, a share of 0.26 is about 156 and leaves 444, under the three-quarter mark
    // of 450; 0.2 is 120 and leaves 480, above it. In hard mode a wound of 6 is enough.
    const Case cases[] = {
        { "below three quarters", false, 0.26f, true },
        { "above three quarters", false, 0.2f, false },
        { "hard mode, any wound", true, 0.01f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player stands behind a wall: the knight does not fight while it casts.
        freshHall(hall(30));
        level->hardMode = c.hard;
        const auto b = shadowKnight(300.f);
        const auto k = knight(560.f);
        gameSteps(3);
        // The share is rounded up to a whole number of damage, so the wound is not smaller than
        // the case asks for.
        ASSERT_EQ(blow(*b, k, static_cast<int>(std::ceil(b->maxHp * c.damageShare))), 1);
        const int steps = stepsUntil([&] { return b->casting && b->castMode == BossShadowKnight::CAST_BUFF; }, 5);
        EXPECT_EQ(steps >= 0, c.casts);
        if (!c.casts)
            continue;
        ASSERT_GE(stepsUntil([&] { return b->isBuffed(); }, 200), 0);
        EXPECT_TRUE(b->buffCastDone);
        // The knight is still below the mark and is hurt again, so the wound alone would call for
        // another cast; `buffCastDone` is what records that this life has had its own.
        ASSERT_EQ(blow(*b, k, 10), 1);
        EXPECT_EQ(stepsUntil([&] { return b->casting && b->castMode == BossShadowKnight::CAST_BUFF; }, 80), -1)
            << "once per life";
    }
}

TEST_F(BossShadowKnightTest, DashingStabsFlyFasterEachDashAndAWallEndsOne)
{
    struct Case {
        const char* what;
        bool hard;
        float knightX;
        bool facingLeft;
        std::vector<float> speeds; // the top speed of each dash
    };
    // In normal mode the top speed rises by 2 with each of four dashes, 6 + 2 * d; in hard mode
    // there are two, both at 20. At x = 20, facing left, the border wall ends at 16, which leaves
    // four pixels of room.
    const Case cases[] = {
        { "normal", false, 200.f, false, { 6.f, 8.f, 10.f, 12.f } },
        { "hard", true, 200.f, false, { 20.f, 20.f } },
        { "into a wall", false, 20.f, true, { 6.f, 8.f, 10.f, 12.f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player stands behind a wall, out of its sight and reach.
        freshHall(hall(30));
        level->hardMode = c.hard;
        const auto b = shadowKnight(c.knightX);
        const auto k = knight(560.f);
        gameSteps(20);
        ASSERT_EQ(blow(*b, k, 1), 1);
        // Set after the blow and right before the dash, so that nothing in between can turn the
        // knight away from the direction the case needs.
        b->facingLeft = c.facingLeft;
        b->startDashStab(true);
        std::map<std::uint32_t, float> top;
        std::map<std::uint32_t, int> flying;
        for (int i = 0; i < 1200 && b->dashStabCombo; ++i) {
            // The dash's number is read before the step. A step that moves on to the next dash is
            // dropped, since its speed could be credited to the wrong one.
            const std::uint32_t dash = b->dashCount;
            gameStep();
            if (b->dashCount != dash)
                continue;
            top[dash] = std::max(top[dash], std::fabs(b->vx));
            flying[dash] += std::fabs(b->vx) > 1.f ? 1 : 0;
        }
        EXPECT_FALSE(b->dashStabCombo);
        // An assertion that stops the test, because the loop below reads `top` by index and a
        // missing dash would be created there with a speed of 0.
        ASSERT_EQ(top.size(), c.speeds.size());
        for (std::size_t d = 0; d < c.speeds.size(); ++d) {
            if (c.knightX < 100.f && d == 0)
                EXPECT_LE(top[0], c.speeds[0] + 0.5f) << "the wall stops the first dash";
            else
                EXPECT_NEAR(top[static_cast<std::uint32_t>(d)], c.speeds[d], 0.6f) << "dash " << d;
        }
        // A full dash at speed 6 needs about `DASH_REACH` / 6 steps, and two are allowed for
        // starting and stopping. Against the wall no more than three steps may be faster than one
        // pixel.
        if (c.knightX < 100.f)
            EXPECT_LE(flying[0], 3) << "the wall ended the first dash at once";
        else
            EXPECT_GE(flying[0], static_cast<int>(BossShadowKnight::DASH_REACH / c.speeds[0]) - 2) << "a full dash";
    }
}

TEST_F(BossShadowKnightTest, LifeStealGathersFractionsAndAClientsReportIsHeldToWhatTheServerSawLand)
{
    struct Case {
        const char* what;
        bool hard;
        std::vector<float> steals;
        std::vector<int> healed; // after each steal
        float store;
    };
    // The store holds points stolen but not yet paid, counted before the hard mode rate. One point
    // in hard mode is worth 2.5, of which 2 are healed, and the 0.5 left goes back as 0.5 / 2.5 =
    // 0.2. Without hard mode a single point waits in the store until a second makes a heal of 2.
    // `healed` is a running total, not the gain of each steal.
    const Case cases[] = {
        { "a steal of 1 heals nothing yet", false, { 1.f }, { 0 }, 1.f },
        { "a second steal of 1 heals 2", false, { 1.f, 1.f }, { 0, 2 }, 0.f },
        { "hard mode heals 2.5 a point", true, { 1.f }, { 2 }, 0.2f },
        { "no number heals nothing", false, { std::numeric_limits<float>::quiet_NaN(), -4.f, 2.5f }, { 0, 0, 2 },
            0.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall(hall());
        level->hardMode = c.hard;
        const auto b = shadowKnight(300.f);
        const auto k = knight(560.f);
        // The wound of 100 makes room to heal; at full hit points the heals could not show. No
        // step follows it, so nothing but `lifeSteal` changes the hit points.
        ASSERT_EQ(blow(*b, k, 100), 1);
        const float wounded = b->hp;
        for (std::size_t i = 0; i < c.steals.size(); ++i) {
            b->lifeSteal(c.steals[i]);
            EXPECT_FLOAT_EQ(b->hp - wounded, static_cast<float>(c.healed[i])) << "steal " << i;
        }
        EXPECT_NEAR(b->lifeStealStore, c.store, 1e-5f);
    }

    // The server's knight, buffed, plunges on a client's player: the player loses its hit points on its client, and
    // the client's report of them is all it may heal by.
    freshHall(hall());
    const auto b = shadowKnight(300.f);
    const auto remote = knight(394.f);
    remote->isServerSide = true;
    // The buff is put on directly, so the plunge steals life without waiting for the cast.
    b->inflictStatusEffect(BossShadowKnight::BUFF_EFFECT, BossShadowKnight::BUFF_STEPS, 1.f, nullptr);
    const auto report = BossReportHooks::get().shadowKnightHeal;
    ASSERT_NE(report, nullptr);
    ASSERT_GE(stepsUntil([&] { return b->landing; }, 300), 0);
    // Read at the landing, this is the most that a client's report may still claim.
    const float allowed = b->reportableSteal;
    EXPECT_GE(allowed, 15.f) << "the plunge landed for 15 to 25";
    EXPECT_LE(allowed, 25.f);
    const auto local = knight(100.f);
    // The knight must be hurt by more than the claim could heal, or its maximum would hide a
    // report that paid too much.
    ASSERT_EQ(blow(*b, local, 200), 1);
    const float wounded = b->hp;
    // These claims must also leave the allowance untouched, since the next report is expected to
    // be paid in full.
    for (float claim : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -50.f })
        report(*b, claim);
    EXPECT_FLOAT_EQ(b->hp, wounded) << "no number, no heal";
    report(*b, 1000.f);
    // The tolerance of 1 is for the fraction that stays in the store, as heals are paid in whole
    // hit points.
    EXPECT_NEAR(b->hp, wounded + allowed, 1.f) << "held to the plunge's damage";
    // No step runs between the two reports, so no new damage can renew the allowance, and the
    // second must find it spent.
    report(*b, 1000.f);
    EXPECT_NEAR(b->hp, wounded + allowed, 1.f) << "a claim is paid once";
}

TEST_F(BossShadowKnightTest, AClientsCopyTakesTheServersStatesAndRefusesBrokenOnes)
{
    const auto b = shadowKnight(300.f);
    const auto k = knight(394.f);
    b->netId = 60;
    k->netId = 7;
    // A coin is an entity, but no unit.
    const std::shared_ptr<Entity> coin = level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    coin->netId = 77;
    // The client's level, whose network side keeps the replicated entities by their ids.
    ClientLevel client(nullptr, 40, 20);
    // Id 7 leads to a unit and 77 to a coin, while 9999, used further down, is not in the map.
    // These are the three outcomes of looking up a target.
    const std::unordered_map<std::int32_t, std::shared_ptr<Entity>> byId = { { 7, k }, { 77, coin } };
    client.level->entitiesByNetId = &byId;
    const auto copy = client.copy<BossShadowKnight>(EntityType::BOSS_SHADOW_KNIGHT);
    ASSERT_TRUE(copy);
    bvhTree clientTree;
    EntityHandler::NetIdMap byNetId;
    std::map<std::string, int> seen;
    bool targetSeen = false;
    // The copy's state is read back straight after it is set and compared bit for bit.
    // `interpolate` comes last, because it moves the copy on and would spoil the comparison.
    for (int i = 0; i < 900; ++i) {
        gameStep();
        const EntityState state = b->getEntityState();
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i << " " << b->describeState();
        ASSERT_EQ(again.flags2, state.flags2) << "step " << i;
        ASSERT_EQ(again.flags3, state.flags3) << "step " << i;
        ASSERT_FLOAT_EQ(copy->x, b->x);
        targetSeen = targetSeen || copy->target == k;
        // The first five characters of the description serve as a rough key for the action. The
        // count checked below makes sure the fight ran through at least four, so the loop did not
        // just compare an idle knight 900 times.
        ++seen[copy->describeState().substr(0, 5)];
        EntityHandler::interpolate(*client.list, clientTree, byNetId);
    }
    EXPECT_TRUE(targetSeen) << "the target found by its id";
    EXPECT_GE(seen.size(), 4u) << "the copy went through several actions";
    EXPECT_TRUE(client.level->activeBosses.empty()) << "a copy never engages by itself";

    const EntityState good = b->getEntityState();
    struct Case {
        const char* what;
        void (*spoil)(EntityState&);
        bool taken;
    };
    const Case cases[] = {
        { "a target id naming a coin",
            [](EntityState& s) {
                // Bit 10 says that a target is given, and `flags3` carries its id. Such a state is
                // well formed, so the copy takes the rest of it and is left without a target.
                s.flags |= 1u << 10;
                s.flags3 = 77u;
            },
            true },
        { "a target id naming nothing",
            [](EntityState& s) {
                s.flags |= 1u << 10;
                s.flags3 = 9999u;
            },
            true },
        { "a cast mode of 2", [](EntityState& s) { s.flags2 |= 2u << 22; }, false },
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); },
            false },
        { "hit points that are no number", [](EntityState& s) { s.hp = std::numeric_limits<float>::infinity(); },
            false },
    };
    // The copy is first put back to the good state, and the spoiled one is shifted by 5 in y. The
    // y afterwards tells whether the state was taken or refused as a whole. A cast mode with the
    // bit for 2 set becomes 2 or 3, both past the highest valid mode of 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copy->setEntityState(good);
        EntityState bad = good;
        bad.y = good.y + 5.f;
        c.spoil(bad);
        copy->setEntityState(bad);
        EXPECT_FLOAT_EQ(copy->y, c.taken ? bad.y : good.y);
        EXPECT_TRUE(std::isfinite(copy->x));
        EXPECT_TRUE(std::isfinite(copy->hp));
        EXPECT_LE(copy->castMode, 1);
        if (c.taken) {
            EXPECT_EQ(copy->target, nullptr) << "no target but a unit";
        }
    }
}

} // namespace
