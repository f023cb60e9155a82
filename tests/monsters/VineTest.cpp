// The vine as the game makes and runs it: a seed at rest sprouts one, it grows in harmlessly for 70 steps, crawls,
// hurts units of other teams with a cool-down, keeps its leash, grows its chain up to 20 nodes, withers, and a
// client's copy takes its state.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "monsters/Vine.h"
#include "support/LeaveWorld.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Thirty tiles wide, fourteen high: a floor from y = 208.
const std::vector<std::string> CAVE = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};
// The bottom row of CAVE is row 13 and a tile is 16 px high, so 13 * 16 = 208. A row added to or
// taken from the picture moves the floor and this number with it.
constexpr float FLOOR_Y = 208.f;

class VineTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        // The fixed seed repeats the same random draws on every run, so the step counts asserted
        // below come out the same each time.
        seedRandom(3);
        makeCave(CAVE);
    }
    // A vine of the monsters' team rooted on the floor at x.
    std::shared_ptr<Vine> vineAt(float rootX, float rootY = FLOOR_Y)
    {
        auto vine = spawn<Vine>(EntityType::VINE, 0.f, 0.f);
        // An EXPECT, because gtest's fatal ASSERT_ macros compile only in functions that return
        // void.
        EXPECT_TRUE(vine);
        vine->team = 1;
        // This places the vine for good. The (0, 0) it was spawned at is only a placeholder.
        vine->rootAt(rootX, rootY);
        return vine;
    }
    // The root is the last node and the tip is the vine's own centre, so this is the straight line
    // between them and not the length along the chain.
    static float tipDistance(const Vine& vine)
    {
        const Vine::Node& root = vine.nodes.back();
        return std::hypot(vine.getCenterX() - root.x, vine.getCenterY() - root.y);
    }
};

TEST_F(VineTest, ASeedAtRestSproutsOneVineAtItsBottomCentreWithItsTeam)
{
    auto seed = std::make_shared<Projectile>(200.f, FLOOR_Y - 40.f, 0.f, 0.f, Projectile::SEED, 0, 0,
        7 /* no damage type: a seed hurts nothing */, nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = seed;
    level->addEntity(added);
    std::shared_ptr<Vine> vine;
    // The search ends on the step the vine appears, so the checks below see it before it has
    // crawled. The bound of 200 lets a seed that never sprouts fail the test instead of hanging
    // it.
    for (int i = 0; i < 200 && !vine; ++i) {
        step();
        for (const auto& e : entities)
            if (e && e->type == EntityType::VINE)
                vine = std::dynamic_pointer_cast<Vine>(e);
    }
    ASSERT_TRUE(vine);
    // vineAt sets team 1 by hand. Team 0 here shows that the team did not come from that helper.
    EXPECT_EQ(vine->team, 0);
    ASSERT_GE(vine->nodes.size(), 2u);
    EXPECT_NEAR(vine->nodes.back().x, seed->getCenterX(), 0.01f);
    EXPECT_NEAR(vine->nodes.back().y, FLOOR_Y, 0.5f);
    EXPECT_NEAR(vine->getCenterX(), vine->nodes.back().x, 0.01f) << "the tip starts straight above the root";
    EXPECT_LT(vine->getCenterY(), vine->nodes.back().y);
    // Thirty more steps give a seed that was not used up the time to sprout a second vine.
    steps(30);
    int vines = 0;
    for (const auto& e : entities)
        vines += (e && e->type == EntityType::VINE) ? 1 : 0;
    EXPECT_EQ(vines, 1) << "one seed, one vine";
}

TEST_F(VineTest, StatsFollowThePartyOnly)
{
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int damage;
    };
    // Health is 11 plus a quarter of it for each player after the first: four players give 11 *
    // 1.75 = 19.25 and two give 11 * 1.25 = 13.75. The last row expects that same 13.75 with both
    // extras switched on.
    const Case cases[] = {
        { "alone", 1, false, 0, 11.f, 2 },
        { "party of four", 4, false, 0, 19.25f, 2 },
        { "party of three", 3, false, 0, 16.5f, 2 },
        { "new game plus and champion change nothing", 2, true, 2, 13.75f, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The party size has to be set before the vine is made, as its health is read without a
        // step in between.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto vine = vineAt(100.f);
        vine->setChampion(c.champion);
        EXPECT_FLOAT_EQ(vine->hp, c.hp);
        EXPECT_EQ(vine->baseDamage, c.damage);
        EXPECT_EQ(vine->fireResistance, -3);
        EXPECT_EQ(vine->electricResistance, 1);
        EXPECT_EQ(vine->goldMax, 0);
        EXPECT_EQ(vine->experienceValue, 0);
        leaveWorld(entities);
    }
}

// The leash draws an over-long vine back: 0.75 of its length plus 40.25, only beyond 161 px.
TEST_F(VineTest, TheLeashPutsATipBeyond161PxBackTowardsIt)
{
    struct Case {
        float from;
        float to;
    };
    // For 200 the rule gives 0.75 * 200 + 40.25 = 190.25. At 161 it gives 161 again, so there is
    // no jump at the limit. Applied to 120 it would give 130.25 and push the tip outwards, which
    // is why shorter vines are left alone.
    const Case cases[] = { { 200.f, 190.25f }, { 161.f, 161.f }, { 120.f, 120.f }, { 300.f, 265.25f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        auto vine = vineAt(60.f, 120.f);
        // The tip is moved after rootAt, which places it too. Root and tip share one height, so
        // the distance is purely horizontal, and the longest case ends at 60 + 300 = 360, inside
        // the 480 px wide cave.
        vine->centerAt(60.f + c.from, 120.f);
        step(); // still growing: nothing but the leash moves the tip
        EXPECT_NEAR(tipDistance(*vine), c.to, 0.01f);
        EXPECT_NEAR(vine->getCenterY(), 120.f, 0.01f) << "along the line from the root";
        leaveWorld(entities);
    }
}

TEST_F(VineTest, AVineIsHarmlessWhileItGrowsThenHitsOncePerCoolDownAndSlows)
{
    auto vine = vineAt(200.f, 120.f);
    auto victim = addVictim(vine->getCenterX() - 8.f, vine->getCenterY() - 8.f);
    // Tiles must not push the victim off the vine, or a missed hit would say nothing about the
    // vine.
    victim->collidesWithTiles = false;
    const float full = victim->hp;
    const float startX = vine->x;
    const float startY = vine->y;
    // One step short of the full growth: the last growing step is the first pass of the next loop,
    // which is why the first hit is expected at index 0.
    for (int i = 0; i < Vine::GROW_STEPS - 1; ++i) {
        step();
        victim->centerAt(vine->getCenterX(), vine->getCenterY());
        ASSERT_FLOAT_EQ(victim->hp, full) << "step " << i + 1;
        ASSERT_FLOAT_EQ(vine->x, startX) << "it grows in place";
        ASSERT_FLOAT_EQ(vine->y, startY);
    }
    std::vector<int> hits;
    for (int i = 0; i < 60; ++i) {
        const float before = victim->hp;
        step();
        victim->centerAt(vine->getCenterX(), vine->getCenterY());
        if (victim->hp < before) {
            hits.push_back(i);
            EXPECT_FLOAT_EQ(before - victim->hp, 2.f);
            EXPECT_LE(vine->speed, Vine::HIT_SPEED + 0.01f);
        }
    }
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits[0], 0) << "the first active step";
    // A lower bound only: the second hit may come later than the cool-down allows, but not sooner.
    EXPECT_GE(hits[1] - hits[0], Vine::HIT_COOLDOWN);
    auto friendOfVine = addVictim(vine->getCenterX() - 8.f, vine->getCenterY() - 8.f);
    friendOfVine->team = 1;
    const float friendHp = friendOfVine->hp;
    steps(30);
    EXPECT_FLOAT_EQ(friendOfVine->hp, friendHp) << "its own team is spared";
}

TEST_F(VineTest, AHurtVineStandsStillThenTheChainGrowsToTwentyAndItWithers)
{
    auto vine = vineAt(240.f, FLOOR_Y - 1.f);
    steps(Vine::GROW_STEPS + 20);
    ASSERT_GT(vine->speed, 0.f);
    // One point out of 11, so the vine survives and the pause can be watched.
    DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    ASSERT_EQ(vine->hurt(hit), 1);
    EXPECT_EQ(vine->speed, 0.f);
    EXPECT_EQ(vine->pauseTimer, Vine::PAUSE_STEPS);
    const float heldX = vine->x;
    const float heldY = vine->y;
    // The loop stops one step short of the pause, so nothing is claimed about the step on which
    // the timer runs out.
    for (int i = 0; i < Vine::PAUSE_STEPS - 1; ++i) {
        step();
        ASSERT_FLOAT_EQ(vine->x, heldX);
        ASSERT_FLOAT_EQ(vine->y, heldY);
    }
    std::size_t most = 0;
    while (!vine->dead && vine->tick < 600) {
        step();
        most = std::max(most, vine->nodes.size());
        // Each step the leash takes back only a quarter of what exceeds 161 px, so a crawling tip
        // can be beyond it for a while. The bound leaves room for that.
        ASSERT_LE(tipDistance(*vine), 1.3f * Vine::LEASH);
    }
    EXPECT_EQ(most, Vine::MAX_NODES);
    EXPECT_EQ(vine->activeTicks, Vine::ACTIVE_STEPS);
    // Death only starts the fading. The vine has to stay in the level until FADE_STEPS have
    // passed, with two more steps allowed for its removal.
    EXPECT_TRUE(inLevel(vine));
    steps(Vine::FADE_STEPS + 2);
    EXPECT_FALSE(inLevel(vine)) << "gone once it has faded";
}

TEST_F(VineTest, AClientsCopyTakesTheStateAndRefusesATeamOutsideTheTable)
{
    auto vine = vineAt(200.f, 120.f);
    vine->team = 0;
    steps(Vine::GROW_STEPS + 10);
    vine->pauseTimer = 9;
    const EntityState state = vine->getEntityState();

    EntityList clientEntities;
    std::unique_ptr<Level> clientLevel = makeTileLevel(CAVE);
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);
    const auto copy = makeClientCopy<Vine>(EntityType::VINE, *clientLevel);
    ASSERT_TRUE(copy);
    copy->setEntityState(state);
    EXPECT_EQ(copy->team, 0);
    EXPECT_FALSE(copy->dead);
    EXPECT_FLOAT_EQ(copy->x, vine->x);
    EXPECT_FLOAT_EQ(copy->vy, vine->vy);
    EXPECT_FLOAT_EQ(copy->hp, vine->hp);
    EXPECT_EQ(copy->pauseTimer, 9);
    ASSERT_EQ(copy->nodes.size(), 2u);
    EXPECT_FLOAT_EQ(copy->nodes[0].x, vine->nodes[0].x);
    EXPECT_FLOAT_EQ(copy->nodes[0].y, vine->nodes[0].y);
    // The second node is expected half a vine's size below the first, worked out from the first
    // node's position.
    EXPECT_FLOAT_EQ(copy->nodes[1].y, vine->nodes[0].y + Vine::SIZE / 2.f);

    EntityState lower = state;
    // The pause travels from bit 16 of the flags upwards. This state carries 3, less than the 9
    // the copy already has.
    lower.flags = 3u << 16;
    copy->setEntityState(lower);
    EXPECT_EQ(copy->pauseTimer, 9) << "the pause only ever rises";

    EntityState foreign = state;
    // The owner field carries the team. A team out of range must discard the whole state, so the
    // changed position and the dead bit set below must not arrive either.
    foreign.owner = 7;
    foreign.x = 5.f;
    foreign.flags |= 1u;
    copy->setEntityState(foreign);
    EXPECT_EQ(copy->team, 0);
    EXPECT_FALSE(copy->dead);
    EXPECT_FLOAT_EQ(copy->x, vine->x);

    // Between states the copy steps itself: it grows in, and once its pause is over crawls on at the speed sent.
    const sf::Vector2f before(copy->x, copy->y);
    // No state arrives during this loop, so whatever movement is found afterwards is the copy's
    // own.
    for (int i = 0; i <= Vine::GROW_STEPS; ++i)
        copy->interpolate();
    EXPECT_TRUE(copy->isActive());
    EXPECT_FALSE(copy->dead);
    EXPECT_NE(sf::Vector2f(copy->x, copy->y), before);

    EntityState dead = state;
    // The same bit as in the refused state, now with a valid team, and this time it counts.
    dead.flags |= 1u;
    copy->setEntityState(dead);
    EXPECT_TRUE(copy->dead);
    // clientLevel is declared after clientEntities and so is destroyed before it. The entities
    // have to leave the level while it still exists.
    leaveWorld(clientEntities);
}

} // namespace
