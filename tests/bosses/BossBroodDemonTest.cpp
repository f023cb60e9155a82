// The brood demon as the game runs it: made by its kind line in a lit hall with real knights, stepped by the entity
// pass and the level's step. Its statistics by party size, its wake, what it does on arriving above its target (the
// clutches and their eggs, the dive), the dash's hits and its flight through walls, its death and key, and its copy
// on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossBroodDemon.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "objects/Doodad.h"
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

class BossBroodDemonTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(4);
        freshHall();
    }
    void freshHall(bool hard = false, bool secondPass = false, int party = 1)
    {
        seen.clear();
        litHall(closedHall(), hard, secondPass, party);
    }
    std::shared_ptr<BossBroodDemon> demon(float px, float py)
    {
        return byKindLine<BossBroodDemon>(EntityType::BOSS_BROOD_DEMON, px, py);
    }
    // One game step, noting the eggs and network events it made (an event leaves the level once sent).
    void fightStep() override
    {
        gameStep();
        note();
    }
    void watchedStep() { fightStep(); }
    void watchedSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            watchedStep();
    }
    void note()
    {
        for (const auto& e : entities)
            if (e && (e->type == EntityType::NET_EVENT || e->type == EntityType::DOODAD))
                seen.insert(e);
    }
    // A knight on the floor and the demon woken by a blow, its centre on the point it hovers at above him.
    std::shared_ptr<BossBroodDemon> arrivedAbove(std::shared_ptr<Player>& k)
    {
        k = knight(300.f);
        const float hoverX = k->getCenterX();
        const float hoverY = k->y - BossBroodDemon::HOVER_HEIGHT;
        auto d = demon(hoverX - BossBroodDemon::SIZE / 2.f, hoverY - BossBroodDemon::SIZE / 2.f);
        EXPECT_EQ(blow(*d, k, 1), 1);
        return d;
    }
    // The eggs laid since the hall was made.
    std::vector<std::shared_ptr<Doodad>> eggs() const
    {
        std::vector<std::shared_ptr<Doodad>> found;
        for (const auto& e : seen)
            if (auto egg = std::dynamic_pointer_cast<Doodad>(e); egg && egg->doodadType == BossBroodDemon::EGG_DOODAD)
                found.push_back(egg);
        return found;
    }
    int particleEvents(int kind)
    {
        note();
        int n = 0;
        for (const auto& e : seen)
            if (e->type == EntityType::NET_EVENT) {
                const auto& event = static_cast<const NetEvent&>(*e);
                n += event.kind == NetEvent::KIND_PARTICLES && event.particleKind == kind;
            }
        return n;
    }
    std::set<std::shared_ptr<Entity>> seen;
    BossKillCount statistics { "BossBroodDemon" };
};

TEST_F(BossBroodDemonTest, ItsStatisticsScaleWithThePartyAndTheSecondPass)
{
    struct Case {
        int players;
        bool secondPass;
        bool hard;
        float hp;
        float speed;
        float contact;
    };
    const Case cases[] = {
        { 1, false, false, 500.f, 1.5f, 1.f },
        { 2, false, false, 625.f, 1.5f, 1.1f },
        { 4, false, true, 875.f, 1.5f, 1.3f },
        { 1, true, false, 1500.f, 1.7f, 2.4f },
        { 4, true, false, 2625.f, 1.7f, 3.12f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partyTrace(c.players, c.secondPass, c.hard));
        freshHall(c.hard, c.secondPass, c.players);
        const auto d = demon(200.f, 100.f);
        ASSERT_TRUE(d);
        EXPECT_FLOAT_EQ(d->hp, c.hp);
        EXPECT_FLOAT_EQ(d->maxHp, c.hp);
        EXPECT_FLOAT_EQ(d->speed, c.speed);
        EXPECT_NEAR(d->contactMultiplier, c.contact, 1e-5f);
        EXPECT_EQ(d->fireResistance, 1);
        EXPECT_EQ(d->coldResistance, 1);
        EXPECT_EQ(d->electricResistance, 1);
        EXPECT_EQ(d->poisonResistance, 1);
        EXPECT_FLOAT_EQ(d->staggerThreshold, 50.f);
        EXPECT_TRUE(d->isBoss);
        EXPECT_FALSE(d->removeWhenDead);
        EXPECT_FALSE(d->solid);
        EXPECT_FALSE(d->setChampion(1));
        EXPECT_EQ(d->getPaletteName(), c.hard ? "red" : "");
        EXPECT_FLOAT_EQ(d->collisionBox.width, BossBroodDemon::WIDE_HIT_BOX);
        EXPECT_FLOAT_EQ(d->collisionBox.offsetX, -15.f);
    }
}

TEST_F(BossBroodDemonTest, ItWakesAtOnceWhenHitOrAfterAKnightLingersNearForTwentySteps)
{
    struct Case {
        const char* what;
        float knightX;
        bool hit;
        int wokenBy; // steps until awake, -1 never within 100
    };
    const Case cases[] = {
        { "a blow from afar", 560.f, true, 0 },
        { "a knight within 128 px", 300.f, false, 20 },
        { "a knight farther off", 560.f, false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto k = knight(c.knightX);
        const auto d = demon(300.f, 220.f);
        const float x0 = d->x;
        const float y0 = d->y;
        if (c.hit) {
            ASSERT_EQ(blow(*d, k, 1), 1);
        }
        int steps = 0;
        while (!d->isAwake() && steps < 100) {
            gameStep();
            ++steps;
            if (!d->isAwake()) {
                EXPECT_FLOAT_EQ(d->x, x0) << "a dormant demon stays where it hangs";
                EXPECT_FLOAT_EQ(d->y, y0);
                EXPECT_FALSE(d->diveWindUp || d->dashing || d->turning);
                EXPECT_FALSE(engaged(d));
            }
        }
        if (c.wokenBy < 0) {
            EXPECT_FALSE(d->isAwake());
            continue;
        }
        EXPECT_TRUE(d->isAwake());
        // The count runs once the level's retargeting has handed it its target.
        EXPECT_LE(steps, c.wokenBy + 10);
        EXPECT_GE(steps, c.wokenBy);
        EXPECT_TRUE(engaged(d));
        EXPECT_TRUE(d->seesStealth);
    }
}

// Arrived above its target the demon chooses: outside hard mode a dive, an explosive clutch of 3-4 or a plain one of
// 3-5, holding still while it lays; in hard mode a clutch of 3-5 and the dive at once. Every egg leaves as a
// Brood-Spawn Egg ignoring the demon, armed in an explosive clutch.
TEST_F(BossBroodDemonTest, ArrivedAboveItsTargetItDivesOrLaysAClutchOfEggs)
{
    for (const bool hard : { false, true }) {
        SCOPED_TRACE(hard ? "hard" : "plain");
        int dives = 0;
        int explosive = 0;
        int plain = 0;
        for (int trial = 0; trial < 24; ++trial) {
            freshHall(hard);
            std::shared_ptr<Player> k;
            const auto d = arrivedAbove(k);
            ASSERT_TRUE(stepUntil([&] { return d->eggsLeft > 0 || d->diveWindUp; }, 60));
            const int clutch = d->eggsLeft;
            const bool dove = d->diveWindUp;
            if (hard) {
                EXPECT_TRUE(dove) << "every hard arrival dives";
                EXPECT_GE(clutch, 3);
                EXPECT_LE(clutch, 5);
                EXPECT_FALSE(d->holdStill);
                continue;
            }
            if (dove) {
                ++dives;
                EXPECT_EQ(clutch, 0);
                continue;
            }
            EXPECT_TRUE(d->holdStill);
            if (d->explosiveEggs) {
                ++explosive;
                EXPECT_LE(clutch, 4);
            } else {
                ++plain;
                EXPECT_LE(clutch, 5);
            }
            EXPECT_GE(clutch, 3);
            const sf::Vector2f at = d->getCenter();
            const bool armedClutch = d->explosiveEggs;
            ASSERT_TRUE(stepUntil([&] { return !eggs().empty(); }, 60));
            EXPECT_EQ(eggs().front()->ignoreSet.count(d), 1u) << "the egg ignores the demon until it lands";
            // The clutch is over when its last egg is done (a new clutch may follow in the same step).
            ASSERT_TRUE(stepUntil([&] { return d->eggsLeft == 1; }, 400));
            ASSERT_TRUE(stepUntil([&] { return d->eggsLeft != 1; }, 100));
            EXPECT_LT(std::hypot(d->getCenterX() - at.x, d->getCenterY() - at.y), 2.f) << "it held still";
            const auto laid = eggs();
            EXPECT_EQ(static_cast<int>(laid.size()), clutch);
            for (const auto& egg : laid)
                EXPECT_EQ(egg->armed, armedClutch);
        }
        if (!hard) {
            EXPECT_GT(dives, 0);
            EXPECT_GT(explosive, 0);
            EXPECT_GT(plain, 0);
            EXPECT_GT(dives, explosive) << "half the arrivals dive";
        }
    }
}

TEST_F(BossBroodDemonTest, InHardModeItLaysWhileFlyingWhenItsTargetIsBelow)
{
    freshHall(true);
    const auto k = knight(300.f);
    const auto d = demon(100.f, 40.f);
    ASSERT_EQ(blow(*d, k, 1), 1);
    ASSERT_TRUE(stepUntil([&] { return d->eggsLeft > 0; }, 30));
    EXPECT_FALSE(d->holdStill);
    EXPECT_GE(d->eggsLeft, 2);
    EXPECT_LE(d->eggsLeft, 3);
    const sf::Vector2f at = d->getCenter();
    gameSteps(10);
    EXPECT_GT(std::hypot(d->getCenterX() - at.x, d->getCenterY() - at.y), 3.f) << "it flies on while it lays";
}

// The dive: it climbs to the dive point, turns till it points at its target and dashes through him and through the
// floor, hurting him once for 20 to 30 times its contact multiplier; the dash ends 356 px from the dive point, and
// the demon flies through walls from then on.
TEST_F(BossBroodDemonTest, TheDashHurtsOnceFliesThroughTheFloorAndEndsAtItsReach)
{
    int tried = 0;
    bool dived = false;
    while (!dived && tried++ < 20) {
        freshHall();
        std::shared_ptr<Player> k;
        const auto d = arrivedAbove(k);
        ASSERT_TRUE(stepUntil([&] { return d->eggsLeft > 0 || d->diveWindUp; }, 60));
        if (!d->diveWindUp)
            continue;
        dived = true;
        EXPECT_FALSE(d->collidesWithTiles) << "from its first dive on it flies through walls";
        ASSERT_TRUE(stepUntil([&] { return d->dashing; }, 600));
        EXPECT_FLOAT_EQ(d->collisionBox.width, BossBroodDemon::DASH_HIT_BOX);
        const sf::Vector2f from = d->divePoint;
        const float before = k->hp;
        float deepest = 0.f;
        ASSERT_TRUE(stepUntil(
            [&] {
                deepest = std::max(deepest, d->y);
                return !d->dashing;
            },
            200));
        const float lost = before - k->hp;
        EXPECT_GE(lost, 20.f);
        EXPECT_LE(lost, 30.f) << "one hit in the dash";
        EXPECT_GT(deepest, HALL_FLOOR_Y) << "it dashed through the floor";
        EXPECT_GE(std::hypot(d->getCenterX() - from.x, d->getCenterY() - from.y), BossBroodDemon::DASH_REACH - 11.f);
        EXPECT_FLOAT_EQ(d->collisionBox.width, BossBroodDemon::WIDE_HIT_BOX);
        EXPECT_FALSE(d->collidesWithTiles);
        EXPECT_FALSE(d->dead);
    }
    EXPECT_TRUE(dived);
}

TEST_F(BossBroodDemonTest, KnockBackNeverMovesItAndAFreezeLastsAtMostHalfAsLong)
{
    const auto k = knight(500.f);
    const auto d = demon(100.f, 100.f);
    d->applyForce(5.f, -5.f);
    EXPECT_FLOAT_EQ(d->vx, 0.f);
    EXPECT_FLOAT_EQ(d->vy, 0.f);
    gameStep();
    // Raised to a half every step (the unit's own decay follows in the same step).
    EXPECT_GT(d->freezeResistance, 0.49f);
    // Frozen it falls under gravity; the ice breaks when it reaches the level's bottom edge.
    d->inflictStatusEffect(STATUS_FROZEN, 6000, 1.f, k);
    ASSERT_TRUE(d->frozen);
    const float y0 = d->y;
    gameSteps(5);
    EXPECT_GT(d->y, y0);
}

TEST_F(BossBroodDemonTest, TheKillGroansAtOnceAndLeavesOneKeyAfterThreeSeconds)
{
    const auto k = knight(300.f);
    const auto d = demon(300.f, 200.f);
    ASSERT_EQ(blow(*d, k, 1), 1);
    EXPECT_TRUE(engaged(d));
    const int bursts = particleEvents(28);
    ASSERT_EQ(blow(*d, k, 5000), 1);
    EXPECT_EQ(particleEvents(28), bursts + 1);
    EXPECT_TRUE(d->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(d));
    EXPECT_EQ(blow(*d, k, 5000), 0) << "no second kill";
    watchedSteps(BossBroodDemon::DEATH_STEPS - 1);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 0) << "no key until the death sequence ends";
    EXPECT_EQ(d->level, level.get());
    EXPECT_EQ(particleEvents(10), 17) << "a puff of particles every ten steps";
    watchedStep();
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "the Treasure Key";
    EXPECT_EQ(particleEvents(10), 18);
    watchedSteps(2);
    EXPECT_EQ(d->level, nullptr) << "removed once its sequence is over";
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_EQ(statistics.kills(), 1);
}

// The server's states through a fight, taken by a client's copy: it packs the same words again; a state with a
// heading that is no number, or a wobble of no length, leaves nothing broken.
TEST_F(BossBroodDemonTest, ACopyFollowsTheServersStatesAndRefusesBrokenOnes)
{
    freshHall(true);
    std::shared_ptr<Player> k;
    const auto d = arrivedAbove(k);
    ClientLevel client(nullptr, 40, 20);
    const auto copy = client.copy<BossBroodDemon>(EntityType::BOSS_BROOD_DEMON);
    ASSERT_TRUE(copy);
    bool sawDash = false;
    bool sawEggs = false;
    for (int i = 0; i < 600; ++i) {
        gameStep();
        const EntityState state = d->getEntityState();
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        ASSERT_EQ(again.flags2, state.flags2);
        ASSERT_EQ(again.flags3, state.flags3);
        EXPECT_EQ(copy->collisionBox.width, d->collisionBox.width);
        sawDash = sawDash || copy->dashing;
        sawEggs = sawEggs || copy->eggsLeft > 0;
    }
    EXPECT_TRUE(sawDash);
    EXPECT_TRUE(sawEggs);
    EXPECT_EQ(copy->level->activeBosses.count(copy), 0u);

    const EntityState good = d->getEntityState();
    const SpoiledStateCase cases[] = {
        { "a heading that is no number",
            [](EntityState& s) { s.flags3 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); },
            false },
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::infinity(); }, false },
        { "a wobble of no length", [](EntityState& s) { s.flags = (s.flags & 0xffffu) | 0x1e000000u; }, true },
    };
    feedSpoiledStates(*copy, good, cases, [&](const SpoiledStateCase&, const EntityState&) {
        EXPECT_TRUE(std::isfinite(copy->heading));
        copy->updateSprite();
        ASSERT_NE(copy->getCurrentSprite(), nullptr);
        EXPECT_TRUE(std::isfinite(copy->getCurrentSprite()->getScale().x));
        EXPECT_TRUE(std::isfinite(copy->getCurrentSprite()->getScale().y));
    });
}

} // namespace
