// The chimera and its snake tail as the game runs them: the chimera made by its kind line in a lit hall with real
// knights, its tail and fire stick made by its own entering of the level, stepped by the entity pass and the level's
// step. Its statistics by party size, its wake, its jumps, its breath, the head's salvos, both deaths and what they
// leave, and the copies on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossChimera.h"
#include "bosses/BossChimeraTail.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"
#include "objects/FireSpinner.h"
#include "player/Player.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Forty tiles wide, twenty high, closed all round; the floor's top at y = 304. `shelf` raises a block of solid
// tiles whose top lies at row 15 (y = 240) over columns 26 to 31, and lays a one-way platform over columns 8 to 13
// of row 15.
std::vector<std::string> hall(bool shelf = false)
{
    std::vector<std::string> rows = closedHall();
    if (shelf) {
        for (int r = 15; r < 19; ++r)
            rows[static_cast<std::size_t>(r)].replace(26, 6, "######");
        rows[15].replace(8, 6, "------");
    }
    return rows;
}
constexpr float FLOOR_Y = HALL_FLOOR_Y;

class BossChimeraTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(64);
        freshHall();
    }
    // A new lit hall with nobody in it (each case of a table fights in its own).
    void freshHall(bool shelf = false) { litHall(hall(shelf)); }
    // The chimera made by its kind line standing on the floor with its box's left edge at px.
    std::shared_ptr<BossChimera> chimera(float px = 100.f, float bottom = FLOOR_Y)
    {
        return byKindLine<BossChimera>(EntityType::BOSS_CHIMERA, px, bottom - BossChimera::HEIGHT);
    }
    int blow(Unit& victim, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(victim, by, damage, DamageType::PURE);
    }
    // The projectiles of a kind in the level, new or old.
    void collectShots(std::uint8_t kind, std::set<const Entity*>& seen) const
    {
        for (const auto& e : entities)
            if (e && e->type == EntityType::PROJECTILE && static_cast<const Projectile&>(*e).projectileType == kind)
                seen.insert(e.get());
    }

    BossKillCount statistics { std::vector<std::string> { "BossChimera", "BossChimeraTail" } };
};

TEST_F(BossChimeraTest, ItsStatisticsAndItsTailScaleWithTheParty)
{
    struct Case {
        int players;
        bool secondPass;
        bool hard;
        float hp;
        float tailHp;
        int shotMin;
        int shotMax;
    };
    const Case cases[] = {
        { 1, false, false, 225.f, 125.f, 4, 8 },
        { 2, false, false, 281.25f, 156.25f, 4, 8 },
        { 4, false, false, 393.75f, 218.75f, 5, 10 },
        { 1, true, true, 225.f, 125.f, 4, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partyTrace(c.players, c.secondPass, c.hard));
        litHall(hall(), c.hard, c.secondPass, c.players);
        const auto b = chimera();
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->hp, c.hp);
        EXPECT_FLOAT_EQ(b->maxHp, c.hp);
        EXPECT_FLOAT_EQ(b->speed, 2.f);
        EXPECT_TRUE(b->isBoss);
        EXPECT_FALSE(b->removeWhenDead);
        EXPECT_FALSE(b->solid);
        EXPECT_FALSE(b->setChampion(1));
        EXPECT_EQ(b->getPaletteName(), c.hard ? "black" : "");
        ASSERT_TRUE(b->getFireStick());
        EXPECT_EQ(b->getFireStick()->level, level.get());
        const auto& tail = b->getTail();
        ASSERT_EQ(tail.size(), BossChimera::TAIL_SEGMENTS);
        for (std::size_t i = 0; i < tail.size(); ++i) {
            SCOPED_TRACE(i);
            const bool tip = i + 1 == tail.size();
            EXPECT_EQ(tail[i]->level, level.get());
            EXPECT_EQ(tail[i]->isTip, tip);
            EXPECT_EQ(tail[i]->collidesWithEntities, tip) << "only the head can be hit";
            EXPECT_FLOAT_EQ(tail[i]->width, tip ? 8.f : 4.f);
            EXPECT_FLOAT_EQ(tail[i]->hp, c.tailHp);
            EXPECT_EQ(tail[i]->shotDamageMin, c.shotMin);
            EXPECT_EQ(tail[i]->shotDamageMax, c.shotMax);
            EXPECT_FALSE(tail[i]->isBoss);
            EXPECT_EQ(tail[i]->goldMax, 0);
            const std::shared_ptr<Entity> parent = tail[i]->parent.lock();
            EXPECT_EQ(parent.get(), i == 0 ? static_cast<Entity*>(b.get()) : tail[i - 1].get());
            EXPECT_NEAR(tail[i]->linkLength(), 5.657f, 1e-3f);
        }
    }
}

TEST_F(BossChimeraTest, APlayersHitOrALingeringPlayerWakesItAndNothingElseDoes)
{
    struct Case {
        const char* what;
        float knightX;
        // 0 no blow, 1 a player's blow, 2 a blow credited to nobody.
        int blowFrom;
        int wokenWithin;
    };
    const Case cases[] = {
        { "a knight lingering in view", 190.f, 0, 120 },
        { "a knight far off", 560.f, 0, -1 },
        { "a player's blow from afar", 560.f, 1, 1 },
        { "a blow credited to nobody", 560.f, 2, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto b = chimera();
        const auto k = knight(c.knightX);
        gameSteps(2);
        if (c.blowFrom == 1) {
            ASSERT_EQ(blow(*b, k, 2), 1);
        } else if (c.blowFrom == 2) {
            DamageInfo info(2, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
            ASSERT_EQ(b->hurt(info), 1);
        }
        const bool woke = stepUntil(
            [&] { return b->awareness >= BossChimera::WAKE_STEPS; }, c.wokenWithin < 0 ? 300 : c.wokenWithin);
        EXPECT_EQ(woke, c.wokenWithin >= 0);
        gameStep();
        EXPECT_EQ(engaged(b), woke);
        EXPECT_EQ(level->activeBosses.empty(), !woke);
    }
}

// The jump up onto a shelf: it crouches, rises above both ends of its curve, flies along the parabola through the
// shelf's edge and lands on top.
TEST_F(BossChimeraTest, ItLeapsOntoAShelfAlongItsParabola)
{
    freshHall(true);
    const auto b = chimera(200.f);
    const auto k = knight(27.f * 16.f, 240.f);
    ASSERT_EQ(blow(*b, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return b->jumping; }, 400)) << b->describeState();
    EXPECT_EQ(b->jumpWindUp, BossChimera::JUMP_WIND_UP);
    const float startY = b->getCenterY();
    const sf::Vector2f landing = b->landingPoint;
    float highest = startY;
    float worstOffCurve = 0.f;
    int steps = 0;
    while (b->jumping && steps < 200) {
        gameStep();
        ++steps;
        highest = std::min(highest, b->getCenterY());
        if (b->jumping && b->jumpWindUp == 0)
            worstOffCurve = std::max(worstOffCurve, std::fabs(b->getCenterY() - b->curveAt(b->getCenterX())));
    }
    EXPECT_FALSE(b->jumping);
    EXPECT_GE(steps, BossChimera::JUMP_WIND_UP);
    EXPECT_LT(highest, std::min(startY, landing.y) - 4.f) << "the curve rises above both its ends";
    // The flight keeps to the curve's shape; it drifts up by no more than the gravity it leaves out each step.
    EXPECT_LT(worstOffCurve, 0.17f * static_cast<float>(steps) + 1.f) << "it flies along its parabola";
    EXPECT_EQ(b->jumpCoolDown, BossChimera::JUMP_COOL_DOWN);
    gameSteps(10);
    EXPECT_TRUE(b->onGround);
    EXPECT_NEAR(b->y + b->height, 240.f, 1.f) << "standing on the shelf at " << b->x;
}

// A hop to the next tile of its own row puts the curve's middle point in the landing column: the three points must
// still make a curve (not one through y = 0). A goal straight above (on a platform over its head) is no curve over x
// either: it lands beside it on the platform instead.
TEST_F(BossChimeraTest, AHopToTheNextColumnStillArcsAndAGoalStraightAboveLandsBesideIt)
{
    struct Case {
        const char* what;
        float startX;
        sf::Vector2i goal;
        int landingRow;
    };
    const Case cases[] = {
        { "a hop to the next column", 16.f * 20.f + 0.5f, { 21, 18 }, 18 },
        { "a platform straight above", 16.f * 10.f + 0.5f, { 10, 14 }, 14 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall(true);
        const auto b = chimera(c.startX);
        const auto k = knight(600.f);
        ASSERT_EQ(blow(*b, k, 1), 1);
        gameSteps(2);
        ASSERT_TRUE(b->onGround);
        const sf::Vector2i own(static_cast<int>(b->getCenterX()) / 16, static_cast<int>(b->getCenterY()) / 16);
        ASSERT_TRUE(b->startJump(own, c.goal));
        EXPECT_TRUE(std::isfinite(b->parabolaA) && std::isfinite(b->parabolaB) && std::isfinite(b->parabolaC));
        EXPECT_GT(b->parabolaA, 0.f) << "a curve that opens downwards on the screen";
        EXPECT_NE(static_cast<int>(b->landingPoint.x) / 16, own.x);
        EXPECT_EQ(static_cast<int>(b->landingPoint.y) / 16, c.landingRow);
        float highest = b->getCenterY();
        for (int i = 0; i < 150 && b->jumping; ++i) {
            gameStep();
            highest = std::min(highest, b->getCenterY());
            ASSERT_GT(b->y, 100.f) << "it never heads for the top of the level";
        }
        EXPECT_FALSE(b->jumping);
        EXPECT_LT(highest, std::min(b->landingPoint.y, FLOOR_Y - 8.f) - 4.f);
    }
}

// The breath: a roar on its 25th step, fireballs from the mouth every 3 steps once the sheet shows its last frames,
// 120 steps of fire and 30 of rest, then a leap away and no new breath for 600 steps.
TEST_F(BossChimeraTest, TheBreathRunsItsCourseThenItLeapsAway)
{
    const auto b = chimera(200.f);
    const auto k = knight(260.f);
    ASSERT_EQ(blow(*b, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return b->breathing; }, 600)) << b->describeState();
    std::set<const Entity*> soundsBefore;
    for (const auto& e : entities)
        if (e && e->type == EntityType::NET_EVENT)
            soundsBefore.insert(e.get());
    int roarAt = -1;
    int firstFlameAt = -1;
    std::size_t mostFlames = 0;
    int step = 0;
    while (b->breathing && step < 300) {
        gameStep();
        ++step;
        for (const auto& e : entities) {
            if (!e || e->type != EntityType::NET_EVENT || soundsBefore.count(e.get()) != 0)
                continue;
            soundsBefore.insert(e.get());
            const auto& event = static_cast<const NetEvent&>(*e);
            if (event.kind == NetEvent::KIND_SOUND && std::fabs(event.x - b->getCenterX()) < 1.f && roarAt < 0)
                roarAt = step;
        }
        const std::size_t flames = b->getFireStick()->flames.size();
        if (flames > 0 && firstFlameAt < 0)
            firstFlameAt = step;
        mostFlames = std::max(mostFlames, flames);
    }
    EXPECT_EQ(roarAt, 25);
    EXPECT_GE(firstFlameAt, 25);
    EXPECT_LE(firstFlameAt, 31);
    EXPECT_GE(mostFlames, 4u) << "a stream of fireballs";
    EXPECT_EQ(step, BossChimera::BREATH_STEPS + BossChimera::BREATH_AFTER_DELAY + 1);
    EXPECT_EQ(b->breathCoolDown, BossChimera::BREATH_COOL_DOWN);
    EXPECT_TRUE(b->jumping) << "it leaps away at once";
    EXPECT_GT(std::abs(static_cast<int>(b->landingPoint.x) / 16 - static_cast<int>(b->getCenterX()) / 16), 1);
}

// The head's salvo grows as it is hurt: one shot above a quarter of its hit points, two at a fifth, three at a
// tenth, four at a twentieth; the shots of a salvo at least 10 steps apart.
TEST_F(BossChimeraTest, TheHeadsSalvoGrowsAsItIsHurt)
{
    struct Case {
        float share;
        int shots;
    };
    const Case cases[] = { { 1.f, 1 }, { 0.2f, 2 }, { 0.1f, 3 }, { 0.05f, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        freshHall();
        const auto b = chimera(200.f);
        const auto k = knight(150.f);
        const auto head = b->getTail().back();
        const int damage = static_cast<int>(std::lround(head->maxHp * (1.f - c.share)));
        if (damage > 0) {
            ASSERT_EQ(blow(*head, k, damage), 1);
        }
        head->hurtTimer = 0;
        std::set<const Entity*> shots;
        std::vector<int> shotSteps;
        for (int i = 0; i < 115; ++i) {
            gameStep();
            const std::size_t before = shots.size();
            collectShots(Projectile::WORM_SHOT, shots);
            if (shots.size() > before)
                shotSteps.push_back(i);
        }
        EXPECT_EQ(static_cast<int>(shots.size()), c.shots);
        for (std::size_t i = 1; i < shotSteps.size(); ++i)
            EXPECT_GE(shotSteps[i] - shotSteps[i - 1], BossChimeraTail::SHOT_INTERVAL);
        EXPECT_FALSE(head->dead);
    }
}

TEST_F(BossChimeraTest, TheBodysDeathLeavesTheKeyAndTheHeadsDeathTheRuneOrbAndTheWholeTail)
{
    const auto b = chimera(200.f);
    const auto k = knight(400.f);
    ASSERT_EQ(blow(*b, k, 1), 1);
    gameSteps(2);
    EXPECT_TRUE(engaged(b));
    ASSERT_EQ(blow(*b, k, 5000), 1);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "the Treasure Key";
    EXPECT_EQ(blow(*b, k, 5000), 0) << "the corpse takes no more hits";
    gameSteps(3);
    EXPECT_FALSE(engaged(b));
    EXPECT_EQ(b->level, level.get()) << "the corpse stays";
    const auto head = b->getTail().back();
    EXPECT_FALSE(head->dead) << "the head outlives the body";

    ASSERT_EQ(blow(*head, k, 5000), 1);
    EXPECT_EQ(blow(*head, k, 5000), 0);
    gameStep();
    EXPECT_EQ(countOfType(EntityType::ITEM, BossChimeraTail::RUNE_ORB), 1);
    for (const auto& segment : b->getTail())
        EXPECT_TRUE(segment->dead);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_EQ(statistics.kills(), 1) << "the tail is no boss kill";
}

// Turning mirrors the living tail about the body; a stun does not stop a jump, but on the ground it holds the
// chimera still: no new jump while it lasts.
TEST_F(BossChimeraTest, TurningMirrorsTheTailAndAStunHoldsItOnlyOnTheGround)
{
    freshHall(true);
    const auto b = chimera(200.f);
    gameSteps(5);
    const float centre = b->getCenterX();
    const float before = b->getTail()[4]->getCenterX();
    b->setFacing(!b->facingLeft);
    EXPECT_NEAR(b->getTail()[4]->getCenterX(), 2.f * centre - before, 1e-3f);

    const auto k = knight(27.f * 16.f, 240.f);
    ASSERT_EQ(blow(*b, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return b->jumping && b->jumpWindUp == 0; }, 400)) << b->describeState();
    b->stun();
    EXPECT_FALSE(b->hasStatusEffect(STATUS_STUNNED)) << "a jump is not stopped";
    ASSERT_TRUE(stepUntil([&] { return !b->jumping; }, 200));
    gameStep();
    b->stun();
    EXPECT_TRUE(b->hasStatusEffect(STATUS_STUNNED));
    const int jumps = b->jumpsStarted;
    gameSteps(BossChimera::STUN_STEPS - 2);
    EXPECT_EQ(b->jumpsStarted, jumps);
    EXPECT_FALSE(b->breathing);
    EXPECT_LT(std::fabs(b->vx), 0.05f) << "it only brakes";
}

// The states a fight gives, taken by client copies in the client's own level and stepped by the client's pass: the
// copies pack the same flags again, the chimera's copy rebuilds its tail from the tip through the copies' parents.
TEST_F(BossChimeraTest, ClientCopiesFollowTheServersStates)
{
    const auto b = chimera(200.f);
    const auto k = knight(300.f);
    b->netId = 50;
    for (std::size_t i = 0; i < b->getTail().size(); ++i)
        b->getTail()[i]->netId = 51 + static_cast<std::int32_t>(i);
    k->netId = 7;
    ASSERT_EQ(blow(*b, k, 1), 1);
    ClientLevel client(nullptr, 40, 20);
    const auto body = client.copy<BossChimera>(EntityType::BOSS_CHIMERA);
    ASSERT_TRUE(body);
    body->netId = 50;
    EXPECT_TRUE(body->getTail().empty()) << "a copy makes no tail of its own";
    std::vector<std::shared_ptr<BossChimeraTail>> segments;
    for (std::size_t i = 0; i < b->getTail().size(); ++i) {
        segments.push_back(client.copy<BossChimeraTail>(EntityType::BOSS_CHIMERA_TAIL));
        ASSERT_TRUE(segments.back());
        segments.back()->netId = 51 + static_cast<std::int32_t>(i);
    }
    bvhTree clientTree;
    EntityHandler::NetIdMap byNetId;
    std::set<std::string> seen;
    for (int i = 0; i < 900; ++i) {
        gameStep();
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const EntityState state = b->getTail()[s]->getEntityState();
            segments[s]->setEntityState(state);
            ASSERT_EQ(segments[s]->getEntityState().flags, state.flags) << "step " << i << " segment " << s;
            ASSERT_EQ(segments[s]->getEntityState().flags2, state.flags2);
        }
        const EntityState state = b->getEntityState();
        body->setEntityState(state);
        const EntityState again = body->getEntityState();
        ASSERT_EQ(again.flags & ~(1u << 7), state.flags & ~(1u << 7)) << "step " << i;
        ASSERT_EQ(again.flags4, 60u);
        seen.insert(b->describeState().substr(0, 5));
        EntityHandler::interpolate(*client.list, clientTree, byNetId);
    }
    ASSERT_EQ(body->getTail().size(), BossChimera::TAIL_SEGMENTS);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        EXPECT_EQ(body->getTail()[s], segments[s]);
        const sf::Vector2f apart = segments[s]->getCenter() - b->getTail()[s]->getCenter();
        EXPECT_LT(std::hypot(apart.x, apart.y), 16.f) << "the copy's pose keeps segment " << s << " by the server's";
    }
    EXPECT_TRUE(segments.back()->isTip);
    EXPECT_FLOAT_EQ(segments.back()->width, 8.f);
    EXPECT_LT(std::fabs(segments.front()->getCenterX() - body->getCenterX()), 40.f) << "the copy poses its own tail";
    EXPECT_GE(seen.size(), 3u) << "the fight was seen in several states";
    EXPECT_EQ(client.level->activeBosses.count(body), 0u);
}

// Outside input: numbers that are not finite are refused, ids are taken only when they name the right kind of
// entity, and a snapshot whose parents run in a circle cannot keep the tail's rebuild going.
TEST_F(BossChimeraTest, ACopyRefusesBrokenNumbersWrongIdsAndAParentCircle)
{
    const auto b = chimera(200.f);
    b->netId = 50;
    for (std::size_t i = 0; i < b->getTail().size(); ++i)
        b->getTail()[i]->netId = 51 + static_cast<std::int32_t>(i);
    const auto k = knight(300.f);
    k->netId = 7;
    ASSERT_EQ(blow(*b, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return b->target != nullptr; }, 60));
    const std::shared_ptr<Entity> coin = level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    coin->netId = 77;

    ClientLevel client(nullptr, 40, 20);
    const auto body = client.copy<BossChimera>(EntityType::BOSS_CHIMERA);
    const auto a = client.copy<BossChimeraTail>(EntityType::BOSS_CHIMERA_TAIL);
    const auto c = client.copy<BossChimeraTail>(EntityType::BOSS_CHIMERA_TAIL);
    const std::shared_ptr<Entity> clientCoin = client.level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    body->netId = 50;
    a->netId = 61;
    c->netId = 62;
    clientCoin->netId = 77;

    // Two segments, each the other's parent.
    EntityState segmentState = b->getTail()[3]->getEntityState();
    segmentState.flags2 = 62u;
    a->setEntityState(segmentState);
    segmentState.flags2 = 61u;
    c->setEntityState(segmentState);
    EXPECT_EQ(a->parent.lock(), c);
    EXPECT_EQ(c->parent.lock(), a);
    EntityState good = b->getEntityState();
    good.flags4 = 61u;
    body->setEntityState(good);
    EXPECT_EQ(body->getTail().size(), 2u) << "each segment once";

    struct Case {
        const char* what;
        void (*spoil)(EntityState&);
        bool taken;
    };
    const SpoiledStateCase cases[] = {
        { "a target id naming a coin", [](EntityState& s) { s.flags2 = 77u; }, true },
        { "a target id naming nothing", [](EntityState& s) { s.flags2 = 9999u; }, true },
        { "a wave phase that is no number",
            [](EntityState& s) { s.flags3 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); },
            false },
        { "a speed that is no number", [](EntityState& s) { s.dx = std::numeric_limits<float>::infinity(); }, false },
        { "hit points that are no number", [](EntityState& s) { s.hp = std::numeric_limits<float>::quiet_NaN(); },
            false },
    };
    const std::shared_ptr<Unit> targetBefore = body->target;
    feedSpoiledStates(*body, good, cases, [&](const SpoiledStateCase&, const EntityState&) {
        EXPECT_EQ(body->target, targetBefore) << "the target held stays";
        EXPECT_TRUE(std::isfinite(body->tailWavePhase));
    });

    const Case tailCases[] = {
        { "a parent id naming a coin", [](EntityState& s) { s.flags2 = 77u; }, true },
        { "a parent id naming itself", [](EntityState& s) { s.flags2 = 61u; }, true },
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); },
            false },
    };
    for (const Case& cs : tailCases) {
        SCOPED_TRACE(cs.what);
        EntityState bad = b->getTail()[3]->getEntityState();
        bad.hp = 17.f;
        cs.spoil(bad);
        const float hpBefore = a->hp;
        a->setEntityState(bad);
        EXPECT_FLOAT_EQ(a->hp, cs.taken ? 17.f : hpBefore);
        EXPECT_EQ(a->parent.lock(), c) << "the parent held stays";
        EXPECT_TRUE(std::isfinite(a->x));
    }
}

} // namespace
