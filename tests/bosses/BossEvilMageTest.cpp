// The ice mage as the game runs it: made by its kind line in a lit hall with real knights, hidden behind the rune
// orb until a knight picks the orb up, stepped by the entity pass and the level's step. Its statistics by party
// size, its appearing, the casts a hard hit breaks and what follows the break, its death and key, and its copy on a
// client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossEvilMage.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t RUNE_ORB = 218;

class BossEvilMageTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(56);
        freshHall();
    }
    void freshHall(bool hard = false, bool secondPass = false, int party = 1)
    {
        litHall(closedHall(), hard, secondPass, party);
    }
    std::shared_ptr<BossEvilMage> mage(float px, float py)
    {
        return byKindLine<BossEvilMage>(EntityType::BOSS_EVIL_MAGE, px, py);
    }
    // A mage with no orb to guard, out at once, that has materialised and starts a cast a hit can break.
    std::shared_ptr<BossEvilMage> castingMage(std::shared_ptr<Player>& k)
    {
        k = knight(300.f);
        auto m = mage(300.f, 200.f);
        EXPECT_TRUE(stepUntil(
            [&] {
                return m->casting && m->aiPause == 0
                    && (m->action == BossEvilMage::FROST_NOVA || m->action == BossEvilMage::MAGIC_VOLLEY);
            },
            800));
        return m;
    }
    float distanceToKnight(const BossEvilMage& m, const Player& k) const
    {
        return std::hypot(m.getCenterX() - k.getCenterX(), m.getCenterY() - k.getCenterY());
    }

    BossKillCount statistics { "BossEvilMage" };
};

TEST_F(BossEvilMageTest, ItsStatisticsScaleWithThePartyAndTheSecondPass)
{
    struct Case {
        int players;
        bool secondPass;
        bool hard;
        float hp;
        int contact;
        int cold;
    };
    const Case cases[] = {
        { 1, false, false, 150.f, 3, 2 },
        { 2, false, false, 187.5f, 3, 2 },
        { 4, false, true, 262.5f, 3, 2 },
        { 1, true, false, 250.f, 10, 4 },
        { 4, true, false, 437.5f, 13, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partyTrace(c.players, c.secondPass, c.hard));
        freshHall(c.hard, c.secondPass, c.players);
        const auto m = mage(200.f, 100.f);
        ASSERT_TRUE(m);
        EXPECT_FLOAT_EQ(m->hp, c.hp);
        EXPECT_FLOAT_EQ(m->maxHp, c.hp);
        EXPECT_EQ(m->contactDamage, c.contact);
        EXPECT_EQ(m->coldResistance, c.cold);
        EXPECT_TRUE(m->isBoss);
        EXPECT_FALSE(m->removeWhenDead);
        EXPECT_FALSE(m->collidesWithTiles);
        EXPECT_TRUE(m->hitThroughWalls);
        EXPECT_FALSE(m->setChampion(1));
        EXPECT_EQ(m->getPaletteName(), c.hard ? "gold" : "");
    }
}

// Behind its orb it cannot be hurt and is no target; a knight taking the orb brings it out centred on the orb, where
// it rises and fades in for 400 steps, taking no hits, before its first move. Without an orb it is out at once.
TEST_F(BossEvilMageTest, ItStaysHiddenUntilAKnightTakesTheOrbThenMaterialisesUntouchable)
{
    const auto k = knight(200.f);
    const auto orb = place(RUNE_ORB, 480.f, 280.f);
    const auto m = mage(100.f, 60.f);
    gameSteps(30);
    EXPECT_FALSE(m->appeared);
    EXPECT_FALSE(m->targetable);
    EXPECT_EQ(blow(*m, k, 50), 0) << "a hidden mage takes no hits";
    EXPECT_FALSE(engaged(m));
    EXPECT_EQ(orb->holder.lock(), m);

    const sf::Vector2f orbCentre(orb->getCenterX(), orb->y + orb->height / 2.f);
    ASSERT_TRUE(k->inventory.pickUp(orb, true, false));
    EXPECT_TRUE(m->appeared);
    EXPECT_TRUE(engaged(m));
    EXPECT_FLOAT_EQ(m->getCenterX(), orbCentre.x);
    EXPECT_FLOAT_EQ(m->getCenterY(), orbCentre.y);
    EXPECT_EQ(m->action, BossEvilMage::ACTIVATE);
    EXPECT_EQ(m->actionTimer, BossEvilMage::ACTIVATE_STEPS);
    EXPECT_FLOAT_EQ(m->opacity(), 0.f);
    const float y0 = m->y;
    gameSteps(200);
    EXPECT_EQ(blow(*m, k, 50), 0) << "no hits while it materialises";
    EXPECT_FLOAT_EQ(m->hp, m->maxHp);
    EXPECT_LT(m->y, y0) << "it rises slowly";
    EXPECT_GT(m->opacity(), 0.4f);
    EXPECT_LT(m->opacity(), 0.6f);
    ASSERT_TRUE(stepUntil([&] { return m->action != BossEvilMage::ACTIVATE; }, 260));
    EXPECT_EQ(blow(*m, k, 5), 1);

    freshHall();
    knight(200.f);
    const auto bare = mage(100.f, 60.f);
    EXPECT_TRUE(bare->appeared) << "with no orb to guard it is out at once";
    EXPECT_EQ(bare->action, BossEvilMage::ACTIVATE);
    EXPECT_TRUE(engaged(bare));
}

// A hit that lands during a cast breaks it when its damage exceeds 2 plus a random 0 to 2: never at 2, a third of
// the time at 3, always from 5; never while the pause after a shot runs.
TEST_F(BossEvilMageTest, AHardHitBreaksACastByItsDamage)
{
    struct Case {
        int damage;
        int low; // interrupts expected out of 12, inclusive range
        int high;
    };
    const Case cases[] = { { 2, 0, 0 }, { 3, 1, 8 }, { 4, 4, 11 }, { 5, 12, 12 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        int broken = 0;
        for (int trial = 0; trial < 12; ++trial) {
            freshHall();
            std::shared_ptr<Player> k;
            const auto m = castingMage(k);
            ASSERT_EQ(blow(*m, k, c.damage), 1);
            broken += m->interruptCast ? 1 : 0;
        }
        EXPECT_GE(broken, c.low);
        EXPECT_LE(broken, c.high);
    }
    // The pause after a volley's shot.
    freshHall();
    std::shared_ptr<Player> k;
    const auto m = castingMage(k);
    ASSERT_TRUE(stepUntil([&] { return m->casting && m->aiPause > 0; }, 800));
    ASSERT_EQ(blow(*m, k, 9), 1);
    EXPECT_FALSE(m->interruptCast);
}

// What a broken cast leads to: ten bolts burst out, then a teleport away and a rest; below a third of its hit points
// the ice ambush; in hard mode or the second pass only a short teleport beside its target, the action going on.
TEST_F(BossEvilMageTest, ABrokenCastLeadsToARestOrAnAmbushByItsHitPoints)
{
    struct Case {
        const char* what;
        bool hard;
        bool secondPass;
        float hpLeft; // share of its hit points after the blow
        std::int32_t action; // -1: the action it was casting
        float nearest;
        float farthest;
    };
    const Case cases[] = {
        { "plain, above a third", false, false, 0.8f, BossEvilMage::IDLE, 60.f, 100.f },
        { "plain, below a third", false, false, 0.3f, BossEvilMage::ICE_AMBUSH, 40.f, 50.f },
        { "hard mode", true, false, 0.3f, -1, 10.f, 40.f },
        { "second pass", false, true, 0.3f, -1, 10.f, 40.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall(c.hard, c.secondPass);
        std::shared_ptr<Player> k;
        const auto m = castingMage(k);
        const std::int32_t casting = m->action;
        const int damage = static_cast<int>(m->maxHp * (1.f - c.hpLeft));
        ASSERT_EQ(blow(*m, k, damage), 1);
        ASSERT_TRUE(m->interruptCast);
        const int boltsBefore = countOfType(EntityType::PROJECTILE);
        gameStep();
        EXPECT_FALSE(m->interruptCast);
        EXPECT_EQ(m->action, c.action < 0 ? casting : c.action);
        if (c.action == BossEvilMage::ICE_AMBUSH) {
            EXPECT_EQ(m->actionTimer, 80);
            EXPECT_TRUE(m->casting);
        }
        if (c.action == BossEvilMage::IDLE) {
            EXPECT_EQ(m->actionTimer, 200);
        }
        if (c.action >= 0) {
            EXPECT_TRUE(m->actionQueue.empty());
        }
        EXPECT_EQ(countOfType(EntityType::PROJECTILE) - boltsBefore, 10) << "the burst of bolts";
        const float away = distanceToKnight(*m, *k);
        EXPECT_GE(away, c.nearest - 0.5f);
        EXPECT_LE(away, c.farthest + 0.5f);
        EXPECT_EQ(m->fadeTimer, BossEvilMage::FADE_STEPS);
    }
}

TEST_F(BossEvilMageTest, TheKillCountsOnceAndLeavesOneKeyOnAFreeTile)
{
    const auto k = knight(300.f);
    const auto m = mage(300.f, 200.f);
    ASSERT_TRUE(stepUntil([&] { return m->action != BossEvilMage::ACTIVATE; }, 800));
    ASSERT_EQ(blow(*m, k, 5000), 1);
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(m));
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "the Treasure Key";
    EXPECT_TRUE(m->collidesWithTiles) << "it falls";
    EXPECT_EQ(blow(*m, k, 5000), 0);
    gameSteps(200);
    EXPECT_EQ(m->level, level.get()) << "the body stays";
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_EQ(statistics.kills(), 1);
}

// The server's states through a fight, taken by a client's copy: it packs the same words again (the event marks
// are cleared once sent); an action outside the table, a number that is not finite, or a materialising of no
// length leave nothing broken.
TEST_F(BossEvilMageTest, ACopyFollowsTheServersStatesAndRefusesBrokenOnes)
{
    const auto k = knight(300.f);
    const auto m = mage(300.f, 200.f);
    ClientLevel client(nullptr, 40, 20);
    const auto copy = client.copy<BossEvilMage>(EntityType::BOSS_EVIL_MAGE);
    ASSERT_TRUE(copy);
    std::set<std::int32_t> actions;
    for (int i = 0; i < 1200; ++i) {
        gameStep();
        const EntityState state = m->getEntityState();
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        ASSERT_EQ(again.flags2, state.flags2);
        ASSERT_EQ(again.flags3, state.flags3);
        actions.insert(copy->action);
    }
    EXPECT_GE(actions.size(), 3u) << "it was seen appearing, idling and casting";
    EXPECT_TRUE(copy->appeared);
    EXPECT_EQ(copy->level->activeBosses.count(copy), 0u);

    const EntityState good = m->getEntityState();
    const SpoiledStateCase cases[] = {
        { "action 6", [](EntityState& s) { s.flags = (s.flags & ~(7u << 13)) | 6u << 13; }, false },
        { "action 7", [](EntityState& s) { s.flags |= 7u << 13; }, false },
        { "a speed that is no number", [](EntityState& s) { s.dy = std::numeric_limits<float>::quiet_NaN(); }, false },
        { "a materialising of no length",
            [](EntityState& s) {
                s.flags = (s.flags & ~(7u << 13)) | 3u << 13;
                s.flags2 = 200u << 12;
            },
            true },
    };
    feedSpoiledStates(*copy, good, cases, [&](const SpoiledStateCase&, const EntityState&) {
        EXPECT_GE(copy->action, 0);
        EXPECT_LT(copy->action, BossEvilMage::ACTION_COUNT);
        EXPECT_TRUE(std::isfinite(copy->opacity()));
        EXPECT_GE(copy->volleyInterval, 1);
    });
}

} // namespace
