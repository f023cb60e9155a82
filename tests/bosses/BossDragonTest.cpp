// The baby dragon as the game runs it: made by its kind line in a lit cave with real knights, stepped by the level's
// step and the entity pass; woken by a player who lingers near it, scaled to the party, killed for one Treasure Key,
// summoned by a chaos effect as an ally, and copied onto a client through its state.

#include "../monsters/FloorCreatureWorld.h"
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossDragon.h"
#include "entity/EntityFactory.h"
#include "player/ChaosEffect.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty-four tiles wide and twelve high, closed all round; its floor's top at y = 176.
const std::vector<std::string>& dragonCave()
{
    static const std::vector<std::string> rows = closedHall(24, 12);
    return rows;
}
constexpr float FLOOR_Y = 176.f;

class BossDragonTest : public FloorCreatureWorld {
protected:
    void SetUp() override
    {
        FloorCreatureWorld::SetUp();
        seedRandom(71);
        makeFloor(dragonCave());
    }
    // A dragon made by its kind line at (px, py), added to the level.
    std::shared_ptr<BossDragon> dragon(float px, float py = FLOOR_Y - BossDragon::HEIGHT)
    {
        return makeByKindLine<BossDragon>(*level, EntityType::BOSS_DRAGON, px, py);
    }
    // A knight standing on the floor.
    std::shared_ptr<Player> knight(float px) { return addPlayer(px, FLOOR_Y - 30.f); }
    // A hit of the knight's on the dragon, as a sword blow lands.
    int strike(BossDragon& d, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(d, by, damage, DamageType::PHYSICAL);
    }
    int keys() const { return keysIn(entities); }
    int coins() const { return static_cast<int>(goldItems().size()); }
    bool engaged(const std::shared_ptr<BossDragon>& d) const { return engagedIn(*level, d); }
    // A client's copy, made the way the network factory makes one, fed the state.
    std::shared_ptr<BossDragon> clientCopy(const EntityState& state)
    {
        return fedClientCopy<BossDragon>(*level, EntityType::BOSS_DRAGON, state);
    }

    BossKillCount statistics { "BossDragon" };
};

TEST_F(BossDragonTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int players;
        bool secondCycle;
        float hp;
        int contactDamage;
        int fireballDamage;
        float speed;
    };
    const Case cases[] = {
        { 1, false, 65.f, 0, 5, 1.1f },
        { 2, false, 81.25f, 0, 5, 1.1f },
        { 4, false, 113.75f, 0, 6, 1.1f },
        { 1, true, 130.f, 5, 15, 1.32f },
        { 2, true, 162.5f, 5, 16, 1.32f },
        { 4, true, 227.5f, 6, 19, 1.32f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.secondCycle ? " players, second cycle" : " players"));
        level->numPlayers = c.players;
        level->newGamePlus = c.secondCycle;
        const auto d = dragon(100.f);
        ASSERT_TRUE(d);
        EXPECT_FLOAT_EQ(d->hp, c.hp);
        EXPECT_FLOAT_EQ(d->maxHp, c.hp);
        EXPECT_EQ(d->contactDamage, c.contactDamage);
        EXPECT_EQ(d->fireballDamage, c.fireballDamage);
        EXPECT_FLOAT_EQ(d->speed, c.speed);
        EXPECT_EQ(d->fireResistance, 3);
        EXPECT_TRUE(d->isBoss);
        EXPECT_FALSE(d->removeWhenDead);
        EXPECT_FALSE(d->setChampion(1));
        EXPECT_FALSE(d->activated);
    }
}

// A knight who keeps coming and going: the steps it spends near the sleeping dragon add up to the wake.
TEST_F(BossDragonTest, AVisitorsTimeNearTheSleepingDragonAddsUpUntilItWakes)
{
    const auto d = dragon(260.f);
    const auto k = knight(210.f);
    const float near = 210.f;
    const float far = 60.f; // in sight, but more than 128 pixels off
    for (int i = 0; i < 300 && d->wakeCountdown > 30; ++i)
        steps(1);
    ASSERT_EQ(d->wakeCountdown, 30) << "the first visit counted down";
    EXPECT_FALSE(d->activated);
    k->x = far;
    steps(120);
    EXPECT_EQ(d->wakeCountdown, 30) << "nothing counts while the knight is away, and nothing is forgotten";
    EXPECT_FALSE(d->activated);
    EXPECT_EQ(d->getCurrentSprite()->getFileName(), "monster/baby_dragon/unconscious.png");
    k->x = near;
    int stepsBack = 0;
    while (!d->activated && stepsBack < 200) {
        steps(1);
        ++stepsBack;
    }
    ASSERT_TRUE(d->activated);
    EXPECT_LE(stepsBack, 40) << "thirty more steps near it, and a few for it to see the knight again";
    EXPECT_LE(d->wakeCountdown, 0);
    EXPECT_TRUE(engaged(d)) << "the boss fight is on";
    EXPECT_TRUE(d->seesStealth);
    const float lying = d->y;
    steps(40);
    EXPECT_LT(d->y, lying - 20.f) << "it rose from the floor";
}

TEST_F(BossDragonTest, TheKillingBlowCountsOnceLeavesOneKeyAndEndsTheFight)
{
    const auto d = dragon(200.f);
    const auto k = knight(120.f);
    steps(2);
    ASSERT_EQ(strike(*d, k, 1), 1);
    EXPECT_TRUE(d->activated) << "a player's hit wakes it";
    EXPECT_TRUE(engaged(d));
    const int coinsBefore = coins();
    ASSERT_EQ(strike(*d, k, 500), 1);
    EXPECT_TRUE(d->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(d));
    EXPECT_EQ(d->depth, 1);
    EXPECT_EQ(strike(*d, k, 500), 0) << "the body takes no more hits";
    steps(120);
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_GT(coins(), coinsBefore) << "a boss drops its gold";
    EXPECT_NE(std::find(entities.begin(), entities.end(), d), entities.end()) << "the body stays as a corpse";
    EXPECT_TRUE(d->onGround);
    EXPECT_EQ(d->getCurrentSprite()->getFileName(), "monster/baby_dragon/dead.png");
}

// The chaos effect's dragon: it flies in to the caster and fights on the players' side; no boss, no key, no count.
TEST_F(BossDragonTest, AChaosSummonedDragonIsTheCastersAllyAndNoBoss)
{
    struct Case {
        bool hard;
        const char* palette;
    };
    for (const Case c : { Case { false, "summon" }, Case { true, "black" } }) {
        SCOPED_TRACE(c.palette);
        level->hardMode = c.hard;
        const auto caster = knight(120.f + (c.hard ? 100.f : 0.f));
        caster->doChaosEffect(SUMMON, 0, 1.f);
        std::shared_ptr<BossDragon> d;
        for (const auto& e : entities)
            if (auto found = std::dynamic_pointer_cast<BossDragon>(e); found && found->master == caster)
                d = found;
        ASSERT_TRUE(d) << "the caster's dragon";
        EXPECT_EQ(d->team, caster->team);
        EXPECT_FALSE(d->isBoss);
        EXPECT_EQ(d->getPaletteGroup(), "dragon");
        EXPECT_EQ(d->getPaletteName(), c.palette);
        EXPECT_TRUE(d->flyingToMaster);
        for (int i = 0; i < 300 && d->flyingToMaster; ++i)
            steps(1);
        EXPECT_FALSE(d->flyingToMaster) << "it arrived";
        EXPECT_LT(std::fabs(d->getCenterX() - caster->getCenterX()), 16.f);
        DamageInfo fromCaster(1, static_cast<int>(DamageType::PHYSICAL), false, caster, caster);
        d->hurt(fromCaster);
        EXPECT_TRUE(d->activated) << "a hit from the players' side wakes it";
        EXPECT_FALSE(engaged(d)) << "it is no boss";
        const int coinsBefore = coins();
        DamageInfo blow(1000, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        ASSERT_EQ(d->hurt(blow), 1);
        steps(30);
        EXPECT_TRUE(d->dead);
        EXPECT_EQ(keys(), 0);
        EXPECT_EQ(coins(), coinsBefore);
        EXPECT_EQ(statistics.kills(), 0);
        EXPECT_FALSE(level->bossKilled);
        EXPECT_TRUE(level->activeBosses.empty());
    }
}

// The dive combo: only onto a target whose top is at or below the dragon's bottom, and never twice in a row.
TEST_F(BossDragonTest, TheDiveComboIsPlannedOnlyOntoATargetBelowAndNeverTwiceInARow)
{
    struct Case {
        const char* what;
        float dragonY;
        bool divesAllowed;
    };
    const Case cases[] = {
        { "hovering above the knight", 60.f, true },
        { "on the floor beside the knight", FLOOR_Y - BossDragon::HEIGHT, false },
    };
    const auto k = knight(120.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = dragon(200.f, c.dragonY);
        ASSERT_EQ(strike(*d, k, 1), 1);
        for (int i = 0; i < 20 && !d->target; ++i)
            steps(1);
        ASSERT_EQ(d->target, k);
        int combos = 0;
        bool last = false;
        for (int i = 0; i < 200; ++i) {
            d->actions.clear();
            d->planActions();
            ASSERT_FALSE(d->actions.empty());
            const bool combo = d->actions.front().first == BossDragon::CLIMB;
            EXPECT_FALSE(combo && last) << "plan " << i;
            combos += combo ? 1 : 0;
            last = combo;
            if (combo) {
                EXPECT_TRUE(d->actions.size() == 7 || d->actions.size() == 9);
                EXPECT_EQ(d->actions.back(), std::make_pair(std::int32_t { BossDragon::WAIT }, std::int32_t { 10 }));
            } else {
                EXPECT_EQ(d->actions.back().first, BossDragon::FACE_TARGET);
            }
        }
        if (c.divesAllowed)
            EXPECT_GT(combos, 20);
        else
            EXPECT_EQ(combos, 0);
        d->dead = true;
    }
}

// The replicated state, for the looks the dragon takes: a client's copy made from it packs the same state again.
TEST_F(BossDragonTest, ItsStateRoundTripsOntoAClientsCopy)
{
    const auto k = knight(60.f);
    struct Case {
        const char* what;
        void (*shape)(BossDragon&);
        const char* sprite;
    };
    const Case cases[] = {
        { "asleep", [](BossDragon&) {}, "monster/baby_dragon/unconscious.png" },
        { "spitting, wounded, facing left",
            [](BossDragon& d) {
                d.activated = d.firing = d.wounded = d.facingLeft = true;
                d.volleyCount = 3;
                d.shotAnimCount = 7;
            },
            "monster/baby_dragon/launching_fireballs.png" },
        { "diving",
            [](BossDragon& d) {
                d.activated = d.diving = true;
                d.divePrepCount = 2;
                d.climbCount = 2;
                d.diveImpactCount = 1;
            },
            "monster/baby_dragon/dive.png" },
        { "lying stunned after a dive",
            [](BossDragon& d) {
                d.activated = d.bounces = true;
                d.recoverTimer = 50;
            },
            "monster/baby_dragon/hurt.png" },
        { "climbing", [](BossDragon& d) { d.activated = d.climbing = true; }, "monster/baby_dragon/launch.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = dragon(200.f, 80.f);
        c.shape(*d);
        d->updateSprite();
        const EntityState state = d->getEntityState();
        const auto copy = clientCopy(state);
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_EQ(copy->getEntityState().flags2, state.flags2);
        EXPECT_EQ(copy->getEntityState().flags4, state.flags4);
        EXPECT_EQ(static_cast<std::int32_t>(state.flags3), -1) << "no master";
        EXPECT_FLOAT_EQ(copy->x, d->x);
        EXPECT_FLOAT_EQ(copy->y, d->y);
        EXPECT_FLOAT_EQ(copy->hp, d->hp);
        copy->updateSprite();
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), c.sprite);
        EXPECT_FALSE(copy->isBoss && engaged(copy)) << "a copy never engages by itself";
        d->dead = copy->dead = true;
    }
    // A summoned dragon's copy finds its master by net id and takes the master's team.
    k->netId = 41;
    const auto ally = dragon(200.f, 80.f);
    ally->setMaster(k);
    const EntityState allyState = ally->getEntityState();
    EXPECT_EQ(static_cast<std::int32_t>(allyState.flags3), 41);
    const auto allyCopy = clientCopy(allyState);
    EXPECT_EQ(allyCopy->master, k);
    EXPECT_EQ(allyCopy->team, k->team);
    EXPECT_TRUE(allyCopy->flyingToMaster);
    EXPECT_FLOAT_EQ(allyCopy->y, ally->y) << "the received position stands";
    EXPECT_EQ(allyCopy->getPaletteName(), "summon");
}

TEST_F(BossDragonTest, AClientsCopyRefusesBrokenStatesAndKeepsItsMasterForAnIdThatNamesNoUnit)
{
    const auto k = knight(60.f);
    k->netId = 41;
    const auto ally = dragon(200.f, 80.f);
    ally->setMaster(k);
    const EntityState good = ally->getEntityState();
    const auto copy = clientCopy(good);
    ASSERT_EQ(copy->master, k);

    // A coin on the floor is an entity but no unit: the copy must not take it for its master.
    const std::shared_ptr<Entity> coin = level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    ASSERT_TRUE(coin);
    coin->netId = 77;
    const SpoiledStateCase cases[] = {
        { "a master id naming a coin", [](EntityState& s) { s.flags3 = 77u; }, true },
        { "a master id naming nothing", [](EntityState& s) { s.flags3 = 9999u; }, true },
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); },
            false },
        { "a flight point that is no number",
            [](EntityState& s) { s.flags5 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()); },
            false },
    };
    feedSpoiledStates(*copy, good, cases, [&](const SpoiledStateCase&, const EntityState&) {
        EXPECT_EQ(copy->master, k) << "the master stays";
        EXPECT_EQ(copy->team, k->team);
        EXPECT_TRUE(std::isfinite(copy->x));
        EXPECT_TRUE(std::isfinite(copy->flightTargetX));
    });
}

// A sheet that could not be had may come with no frames: the hover's bob and the spit's timing must not divide by
// it.
TEST(BossDragonSheetTest, AnAnimationCycleOfASheetWithoutFramesStandsStill)
{
    Sprite empty("monster/baby_dragon/missing.png", 48, 48, 0, 10, 0.f, 4.f, true, false);
    EXPECT_EQ(BossDragon::cycleDone(empty), 0.f);
    Sprite still("monster/baby_dragon/missing.png", 48, 48, 6, 0, 0.f, 4.f, true, false);
    EXPECT_EQ(BossDragon::cycleDone(still), 0.f);
    Sprite flying("monster/baby_dragon/missing.png", 48, 48, 6, 10, 0.f, 4.f, true, false);
    for (int i = 0; i < 35; ++i)
        flying.animate();
    const float done = BossDragon::cycleDone(flying);
    EXPECT_GT(done, 0.4f);
    EXPECT_LT(done, 0.6f);
}

} // namespace
