// The necromancer as the game runs it: made by its kind line in a lit crypt with real knights, stepped by the level's
// step and the entity pass; woken by a player's hit or by watching, raising skeletons up to its limit, fleeing a
// corner by teleport, killed for one Treasure Key with every skeleton, rising once in hard mode without counting
// twice, and copied onto a client through its state.

#include "../monsters/FloorCreatureWorld.h"
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossNecromancer.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "level/Tile.h"
#include "monsters/SummonedBones.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty-four tiles wide and twelve high, closed all round; its floor's top at y = 176.
std::vector<std::string> cryptRows(int height = 12)
{
    return closedHall(24, height);
}
constexpr float FLOOR_Y = 176.f;

class BossNecromancerTest : public FloorCreatureWorld {
protected:
    void SetUp() override
    {
        FloorCreatureWorld::SetUp();
        seedRandom(73);
        makeFloor(cryptRows());
    }
    void remake(const std::vector<std::string>& rows, bool hard = false)
    {
        release();
        slots.clear();
        makeFloor(rows);
        level->hardMode = hard;
    }
    std::shared_ptr<BossNecromancer> necromancer(float px, float py = FLOOR_Y - BossNecromancer::HEIGHT)
    {
        return makeByKindLine<BossNecromancer>(*level, EntityType::BOSS_NECROMANCER, px, py);
    }
    std::shared_ptr<Player> knight(float px, float py = FLOOR_Y - 30.f) { return addPlayer(px, py); }
    int hit(BossNecromancer& n, const std::shared_ptr<Entity>& by, int damage)
    {
        DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, by, by);
        return n.hurt(info);
    }
    // Steps with the knights kept standing: the skeletons' blows are not what these tests are about.
    void stepHealed(int n)
    {
        for (int i = 0; i < n; ++i) {
            for (const auto& k : slots)
                k->heal(1000);
            steps(1);
        }
    }
    int keys() const { return keysIn(entities); }
    bool engaged(const std::shared_ptr<BossNecromancer>& n) const { return engagedIn(*level, n); }
    std::vector<std::shared_ptr<SummonedBones>> skeletons() const
    {
        std::vector<std::shared_ptr<SummonedBones>> found;
        for (const auto& e : entities)
            if (auto s = std::dynamic_pointer_cast<SummonedBones>(e))
                found.push_back(s);
        return found;
    }
    std::shared_ptr<BossNecromancer> clientCopy(const EntityState& state)
    {
        return fedClientCopy<BossNecromancer>(*level, EntityType::BOSS_NECROMANCER, state);
    }

    BossKillCount statistics { "BossNecromancer" };
};

TEST_F(BossNecromancerTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int players;
        bool secondCycle;
        float hp;
        float speed;
    };
    const Case cases[] = {
        { 1, false, 250.f, 1.f },
        { 2, false, 312.5f, 1.f },
        { 4, false, 437.5f, 1.f },
        { 1, true, 400.f, 2.f },
        { 4, true, 700.f, 2.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.secondCycle ? " players, second cycle" : " players"));
        level->numPlayers = c.players;
        level->newGamePlus = c.secondCycle;
        const auto n = necromancer(100.f);
        ASSERT_TRUE(n);
        EXPECT_FLOAT_EQ(n->hp, c.hp);
        EXPECT_FLOAT_EQ(n->maxHp, c.hp);
        EXPECT_FLOAT_EQ(n->speed, c.speed);
        EXPECT_TRUE(n->isBoss);
        EXPECT_TRUE(n->isCreature);
        EXPECT_FALSE(n->removeWhenDead);
        n->dead = true;
    }
}

// A monster's shot does not wake it; a player's arrow does, even from out of its sight; a player in sight within 100
// pixels wakes it after a second of watching.
TEST_F(BossNecromancerTest, APlayersHitOrASecondOfWatchingWakesIt)
{
    struct Case {
        const char* what;
        float knightX;
        int shooterTeam; // -1: no shot
        bool wakesAtOnce;
        bool wakesByWatching;
    };
    const Case cases[] = {
        { "a monster's shot, the knight far off", 300.f, 1, false, false },
        { "a player's arrow, the knight far off", 300.f, 0, true, true },
        { "a knight watching from 60 pixels", 160.f, -1, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remake(cryptRows());
        const auto n = necromancer(100.f);
        const auto k = knight(c.knightX);
        steps(2);
        if (c.shooterTeam >= 0) {
            auto arrow = std::make_shared<Projectile>(n->x, n->y, 0.f, 0.f, Projectile::ARROW, c.shooterTeam, 3,
                static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE,
                c.shooterTeam == 0 ? k : nullptr, nullptr);
            std::shared_ptr<Entity> shot = arrow;
            add(shot);
            ASSERT_EQ(hit(*n, shot, 3), 1);
        }
        EXPECT_EQ(n->awake, c.wakesAtOnce);
        EXPECT_EQ(engaged(n), c.wakesAtOnce);
        int watched = 0;
        while (!n->awake && watched < 150) {
            steps(1);
            ++watched;
        }
        EXPECT_EQ(n->awake, c.wakesByWatching);
        if (c.wakesByWatching && !c.wakesAtOnce) {
            EXPECT_GE(watched, BossNecromancer::WAKE_STEPS);
        }
    }
}

// Awake, it raises skeletons in rituals of up to three (four once enraged) and begins none while it holds five
// (seven once enraged); the skeletons are its own: no gold, bound to it. Enraged, its living skeletons crumble.
TEST_F(BossNecromancerTest, ItRaisesSkeletonsUpToItsLimitCalmAndEnraged)
{
    const auto k = knight(300.f);
    const auto n = necromancer(100.f);
    ASSERT_EQ(hit(*n, k, 1), 1);
    struct Phase {
        const char* what;
        std::size_t limit;
        std::size_t most;
        int steps;
    };
    for (const Phase phase : { Phase { "calm", BossNecromancer::MINION_LIMIT, 6, 2000 },
             Phase { "enraged", BossNecromancer::ENRAGED_MINION_LIMIT, 8, 3000 } }) {
        SCOPED_TRACE(phase.what);
        if (phase.limit == BossNecromancer::ENRAGED_MINION_LIMIT) {
            // Below a third of its hit points: enraged; the skeletons standing crumble.
            const auto before = n->getMinions();
            ASSERT_EQ(hit(*n, k, static_cast<int>(n->hp - n->maxHp / 4.f)), 1);
            ASSERT_TRUE(n->enraged);
            for (const auto& s : before)
                EXPECT_TRUE(s->dead);
        }
        int summons = 0;
        std::size_t most = 0;
        for (int i = 0; i < phase.steps; ++i) {
            const std::size_t held = n->getMinions().size();
            const bool ritual = n->ritualActive;
            stepHealed(1);
            if (n->ritualActive && !ritual && n->ritualMode == BossNecromancer::SUMMON_RITUAL) {
                ++summons;
                EXPECT_LT(held, phase.limit) << "a summon began while it held " << held;
                for (std::size_t m = held; m < n->getMinions().size(); ++m) {
                    const auto& s = n->getMinions()[m];
                    EXPECT_EQ(s->necromancer.lock(), n);
                    EXPECT_EQ(s->goldMin, 0);
                    EXPECT_EQ(s->goldMax, 0);
                    EXPECT_EQ(s->empowered, n->enraged);
                    EXPECT_TRUE(s->materializing);
                }
            }
            most = std::max(most, n->getMinions().size());
            ASSERT_LE(n->getMinions().size(), phase.most);
        }
        EXPECT_GE(summons, 2);
        EXPECT_GE(most, phase.limit) << "it reached its limit";
    }
    EXPECT_GE(skeletons().size(), n->getMinions().size());
}

// Levitating in a shaft with nothing to stand on within 80 pixels, every skeleton rises in its own cell.
TEST_F(BossNecromancerTest, WithNoStandingPlaceNearEverySkeletonRisesInItsOwnCell)
{
    remake(cryptRows(20));
    const auto k = knight(300.f, 250.f);
    const auto n = necromancer(180.f, 40.f);
    ASSERT_EQ(hit(*n, k, 1), 1);
    for (int i = 0; i < 200 && !n->ritualActive; ++i)
        stepHealed(1);
    ASSERT_TRUE(n->ritualActive);
    ASSERT_EQ(n->getMinions().size(), 3u);
    const int row = static_cast<int>(n->getCenterY() / 16.f);
    const int column = static_cast<int>(n->getCenterX() / 16.f);
    for (const auto& s : n->getMinions()) {
        EXPECT_FLOAT_EQ(s->x, static_cast<float>(column * 16)) << "its own column";
        EXPECT_FLOAT_EQ(s->y, static_cast<float>((row + 1) * 16 - 14)) << "its own row";
    }
}

// Cornered against a wall after a beating in that one place, it flees 64 to 127 pixels to a cell with ground under
// it; a lighter beating keeps it in its corner. Its corner is a pocket of floor three tiles wide, walled off from the
// rest of the crypt, where a knight stands: its flight to its target's floor lands it back in the pocket.
TEST_F(BossNecromancerTest, CorneredAfterABeatingItFleesToGroundSixtyFourToAHundredAndTwentySevenPixelsAway)
{
    std::vector<std::string> rows = cryptRows();
    rows[9][4] = rows[10][4] = '#';
    struct Case {
        const char* what;
        int beating;
        bool flees;
    };
    const Case cases[] = {
        { "an eighth of its hit points", 32, true },
        { "less than an eighth", 20, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remake(rows);
        const auto n = necromancer(16.f);
        const auto k = knight(36.f);
        ASSERT_EQ(hit(*n, k, 1), 1);
        // Its first summon and its first flight to the knight's floor; then it keeps away from the knight, into a
        // wall of the pocket.
        auto cornered = [&] {
            return !n->ritualActive && !n->levitating && !n->teleporting && n->onGround && n->teleportCooldown > 0
                && (n->x < 16.5f || n->x + n->width > 63.5f) && n->actionCooldown == 0;
        };
        for (int i = 0; i < 600 && !cornered(); ++i)
            stepHealed(1);
        ASSERT_TRUE(cornered());
        ASSERT_EQ(hit(*n, k, c.beating), 1);
        const sf::Vector2f from = n->getCenter();
        int waited = 0;
        while (!n->teleporting && waited < 30) {
            stepHealed(1);
            ++waited;
        }
        EXPECT_EQ(n->teleporting, c.flees);
        if (!c.flees)
            continue;
        const int column = static_cast<int>(std::floor((n->teleportDestination.x + n->width / 2.f) / 16.f));
        const int row = static_cast<int>(std::floor(n->teleportDestination.y / 16.f));
        const float away = 16.f
            * std::hypot(static_cast<float>(column) - std::floor(from.x / 16.f),
                static_cast<float>(row) - std::floor(from.y / 16.f));
        EXPECT_GE(away, 64.f);
        EXPECT_LT(away, 128.f);
        EXPECT_TRUE(level->isTileSolid(column, row + 1)) << "ground under the cell";
        for (int i = 0; i < 200 && n->teleporting; ++i)
            stepHealed(1);
        EXPECT_FALSE(n->teleporting) << "the flight ends";
        EXPECT_LT(std::fabs(n->x - n->teleportDestination.x), 4.f);
    }
}

// On a floor open to both sides its flight to the knight's floor looks along the floor only as far as the grid
// goes, and lands on it, with the knight at either edge.
TEST_F(BossNecromancerTest, OnAFloorOpenToTheSidesItsFlightToTheTargetStaysOnTheGrid)
{
    for (const float knightX : { 40.f, 270.f }) {
        SCOPED_TRACE(knightX);
        remake(flatFloor());
        level->openLeft = level->openRight = true;
        const auto k = knight(knightX, 60.f);
        const auto n = necromancer(150.f, 68.f);
        ASSERT_EQ(hit(*n, k, 1), 1);
        for (int i = 0; i < 400 && !(n->teleporting && !n->ritualActive && n->getMinions().size() > 0); ++i)
            stepHealed(1);
        ASSERT_TRUE(n->teleporting);
        const float column = std::floor((n->teleportDestination.x + n->width / 2.f) / 16.f);
        EXPECT_GE(column, 0.f);
        EXPECT_LT(column, static_cast<float>(level->width));
        EXPECT_FLOAT_EQ(n->teleportDestination.y, 64.f) << "the row above the floor";
    }
}

// Killing it kills every skeleton and leaves one key. In hard mode it rises ten seconds later, grey, with full hit
// points and engaged again; killing it again leaves no second key and counts no second kill, coins or experience.
TEST_F(BossNecromancerTest, ItsDeathTakesItsSkeletonsAndARevivalCountsNothingTwice)
{
    for (const bool hard : { false, true }) {
        SCOPED_TRACE(hard ? "hard mode" : "normal");
        remake(cryptRows(), hard);
        statistics.reset();
        experience = 0;
        const auto k = knight(300.f);
        const auto n = necromancer(100.f);
        ASSERT_EQ(hit(*n, k, 1), 1);
        for (int i = 0; i < 400 && n->getMinions().size() < 3; ++i)
            stepHealed(1);
        stepHealed(40);
        const auto raised = n->getMinions();
        ASSERT_EQ(raised.size(), 3u);
        ASSERT_EQ(hit(*n, k, 5000), 1);
        EXPECT_TRUE(n->dead);
        EXPECT_FALSE(engaged(n));
        EXPECT_TRUE(level->bossKilled);
        EXPECT_EQ(statistics.kills(), 1);
        EXPECT_EQ(experience, Monster::BOSS_EXPERIENCE);
        EXPECT_TRUE(n->getMinions().empty());
        for (const auto& s : raised)
            EXPECT_TRUE(s->dead) << "every skeleton dies with it";
        steps(30);
        EXPECT_EQ(keys(), 1);
        const std::size_t coins = goldItems().size();
        // The party spent the run's experience meanwhile.
        experience = 0;
        steps(BossNecromancer::REVIVE_STEPS);
        EXPECT_EQ(n->dead, !hard);
        if (!hard)
            continue;
        EXPECT_FLOAT_EQ(n->hp, n->maxHp);
        EXPECT_FALSE(n->isCreature) << "risen as undead";
        EXPECT_TRUE(engaged(n));
        ASSERT_EQ(hit(*n, k, 5000), 1);
        EXPECT_TRUE(n->dead);
        EXPECT_FALSE(engaged(n));
        steps(30);
        EXPECT_EQ(keys(), 1) << "no second key";
        EXPECT_EQ(statistics.kills(), 1) << "the kill counts once";
        EXPECT_EQ(experience, 0) << "no second experience";
        EXPECT_EQ(goldItems().size(), coins) << "no second gold";
        steps(BossNecromancer::REVIVE_STEPS + 10);
        EXPECT_TRUE(n->dead) << "it rises once";
    }
}

// The replicated state for the looks it takes; a client's copy of a skeleton joins the copy's minions, and the
// copy's bone cloud flies to its own rattled piles. Calls meant for a necromancer that reach another kind are
// refused; broken states are refused whole.
TEST_F(BossNecromancerTest, ItsStateRoundTripsOntoAClientsCopyWithItsOwnSkeletons)
{
    knight(300.f);
    struct Case {
        const char* what;
        void (*shape)(BossNecromancer&);
        const char* sprite;
    };
    const Case cases[] = {
        { "watching", [](BossNecromancer&) {}, "monster/necromancer/idle.png" },
        { "summoning, enraged",
            [](BossNecromancer& n) {
                n.wake();
                n.enraged = true;
                n.levitating = true;
                n.summon();
            },
            "monster/necromancer/cast.png" },
        { "teleporting, facing left",
            [](BossNecromancer& n) {
                n.wake();
                n.facingLeft = true;
                n.teleportTo(sf::Vector2f(200.f, 100.f));
            },
            "monster/necromancer/teleport.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = necromancer(100.f);
        c.shape(*n);
        n->updateSprite();
        const EntityState state = n->getEntityState();
        const auto copy = clientCopy(state);
        copy->updateSprite();
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), c.sprite);
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_FLOAT_EQ(copy->x, n->x);
        EXPECT_FLOAT_EQ(copy->hp, n->hp);
        EXPECT_FALSE(engaged(copy));
        n->releaseMinions(false);
        n->dead = copy->dead = true;
        level->removeActiveBoss(n);
    }

    // A level of the client's: its necromancer copy and a skeleton's copy.
    remake(cryptRows());
    level->isClientSide = true;
    const auto copy = clientCopy(EntityState {});
    auto bones = std::dynamic_pointer_cast<SummonedBones>(Entity::spawnEntity(EntityType::SUMMONED_BONES, { 0 }));
    ASSERT_TRUE(bones);
    add(bones);
    bones->isClientSide = true;
    bones->networked = true;
    EntityState boneState = bones->getEntityState();
    boneState.flags |= 1u << 4; // its master lives
    bones->setEntityState(boneState);
    ASSERT_EQ(copy->getMinions().size(), 1u) << "adopted";
    bones->rattle();
    EntityState cloud = copy->getEntityState();
    cloud.flags = (1u << 1) | (1u << 3); // awake, a bone-cloud ritual
    copy->setEntityState(cloud);
    copy->interpolate();
    EXPECT_EQ(copy->boneCloud.size(), 1u);

    // The skeleton's calls with an entity that is not a necromancer: refused, nothing changes.
    const auto& hooks = SummonedBones::getNecromancerHooks();
    ASSERT_NE(hooks.detachMinion, nullptr);
    hooks.detachMinion(*bones, false, bones);
    hooks.adoptMinion(*bones, bones);
    EXPECT_FALSE(bones->dead);
    EXPECT_EQ(copy->getMinions().size(), 1u);

    EntityState bad = copy->getEntityState();
    const float y = copy->y;
    bad.y = std::numeric_limits<float>::infinity();
    copy->setEntityState(bad);
    EXPECT_FLOAT_EQ(copy->y, y);
}

} // namespace
