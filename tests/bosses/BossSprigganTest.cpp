// The plant boss as the game runs it: made by its kind line in a closed hall with a real knight, stepped by the entity
// pass and the level's step; scaled to the party, woken by a hit or a long look, enraged for good below a third of its
// hit points, swinging on vines that are the level's own grappling hooks, and killed for one Treasure Key. On a
// hard-mode floor it drags its weight, which hurts and poisons the players' side only.

#include "monsters/CaveFloorTest.h"
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossSpriggan.h"
#include "bosses/BossSprigganWeight.h"
#include "character/Affinity.h"
#include "combat/Grapple.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Spriggan = BossSpriggan;

// Thirty tiles wide and eleven high, closed all round; the floor's top at y = 160, the ceiling's foot at y = 16.
std::vector<std::string> hall()
{
    return closedHall(30, 11);
}
constexpr float FLOOR = 160.f;

class BossSprigganTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(1);
        makeLevel(hall());
        lightEverywhere(*level);
    }
    std::shared_ptr<Spriggan> boss(float px)
    {
        return spawn<Spriggan>(EntityType::BOSS_SPRIGGAN, px, FLOOR - Spriggan::HEIGHT);
    }
    std::shared_ptr<Player> knight(float px)
    {
        return addPlayer(px, FLOOR - 30.f);
    }
    // A sword blow of the knight's as it lands.
    int strike(Spriggan& s, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(s, by, damage, DamageType::PHYSICAL);
    }
    bool engaged(const std::shared_ptr<Spriggan>& s) const { return engagedIn(*level, s); }
    // The live entities of the class in the level.
    template <class T> std::vector<std::shared_ptr<T>> all() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& e : entities)
            if (auto t = std::dynamic_pointer_cast<T>(e); t && !t->dead)
                found.push_back(t);
        return found;
    }
    std::vector<std::shared_ptr<Grapple>> vinesOf(const std::shared_ptr<Spriggan>& s) const
    {
        std::vector<std::shared_ptr<Grapple>> found;
        for (const auto& g : all<Grapple>())
            if (g->kind == 1 && g->owner == s)
                found.push_back(g);
        return found;
    }

    BossKillCount statistics { "BossSpriggan" };
};

TEST_F(BossSprigganTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int players;
        bool secondCycle;
        float hp;
        int needleDamage;
    };
    const Case cases[] = {
        { 1, false, 220.f, 6 },
        { 2, false, 275.f, 6 },
        { 4, false, 385.f, 7 },
        { 1, true, 880.f, 20 },
        { 2, true, 1100.f, 22 },
        { 4, true, 1540.f, 26 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.secondCycle ? " players, second cycle" : " players"));
        level->numPlayers = c.players;
        level->newGamePlus = c.secondCycle;
        const auto s = boss(100.f);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->hp, c.hp);
        EXPECT_FLOAT_EQ(s->maxHp, c.hp);
        EXPECT_EQ(s->contactDamage, c.needleDamage);
        EXPECT_FLOAT_EQ(s->speed, 1.2f);
        EXPECT_TRUE(s->isBoss);
        EXPECT_FALSE(s->removeWhenDead);
        EXPECT_FALSE(s->setChampion(1));
        EXPECT_FALSE(s->activated);
        s->dead = true;
    }
}

// Asleep, it wakes once its target has been in sight for sixty steps; any blow wakes it at once, a monster's too.
TEST_F(BossSprigganTest, ALongLookOrAnyBlowWakesIt)
{
    const auto watched = boss(300.f);
    knight(220.f);
    int stepsToWake = 0;
    while (!watched->activated && stepsToWake < 200) {
        gameStep();
        ++stepsToWake;
    }
    ASSERT_TRUE(watched->activated);
    EXPECT_GE(stepsToWake, Spriggan::WAKE_STEPS);
    EXPECT_TRUE(engaged(watched));
    EXPECT_TRUE(watched->seesStealth);

    // A goblin's blow, and one that nobody dealt (a fall, a trap): neither comes from the players' side.
    const auto goblin = spawn<Monster>(EntityType::GOBLIN, 40.f, FLOOR - 20.f);
    for (const std::shared_ptr<Entity>& dealer :
        { std::static_pointer_cast<Entity>(goblin), std::shared_ptr<Entity>() }) {
        SCOPED_TRACE(dealer ? "a goblin's blow" : "nobody's blow");
        const auto s = boss(100.f);
        DamageInfo info(1, static_cast<int>(DamageType::PHYSICAL), false, dealer, nullptr);
        s->hurt(info);
        EXPECT_TRUE(s->activated);
        EXPECT_TRUE(engaged(s));
    }
}

// Its queue counts a wait of n down over n + 1 steps: every wait its plans hold, watched from the step it comes to
// the front until it is gone.
TEST_F(BossSprigganTest, EveryWaitOfItsPlansLastsItsCountAndOneSteps)
{
    const auto s = boss(300.f);
    const auto k = knight(120.f);
    ASSERT_EQ(strike(*s, k, 1), 1);
    std::set<std::int32_t> countsSeen;
    int waitsTimed = 0;
    for (int i = 0; i < 4000; ++i) {
        gameStep();
        // A wait that has come to the front and not yet run.
        if (s->frontAction() != Spriggan::SPRIGGAN_WAIT || s->actionSteps != 0 || s->stunTimer > 0)
            continue;
        const std::int32_t count = s->actionQueue.front().second;
        int lasted = 0;
        do {
            gameStep();
            ++lasted;
        } while (s->actionSteps != 0 && lasted < 1000);
        EXPECT_EQ(lasted, count + 1) << "a wait of " << count;
        countsSeen.insert(count);
        ++waitsTimed;
    }
    EXPECT_GE(waitsTimed, 10);
    EXPECT_EQ(countsSeen.count(30), 1u) << "the walk plan's wait";
    EXPECT_GE(countsSeen.size(), 3u);
}

// The enrage comes with the first landed hit that leaves less than a third of its hit points, and stays.
TEST_F(BossSprigganTest, TheEnrageComesBelowAThirdAndStays)
{
    const auto s = boss(300.f);
    const auto k = knight(120.f);
    strike(*s, k, 100);
    EXPECT_FALSE(s->enraged) << "more than a third left";
    strike(*s, k, 60);
    EXPECT_TRUE(s->enraged) << "less than a third left";
    s->heal(1000);
    gameSteps(5);
    EXPECT_FLOAT_EQ(s->hp, s->maxHp);
    EXPECT_TRUE(s->enraged) << "healed to full, still enraged";
}

TEST_F(BossSprigganTest, TheKillingBlowCountsOnceLeavesOneKeyAndEndsTheFight)
{
    for (const bool hard : { false, true }) {
        SCOPED_TRACE(hard ? "hard floor" : "plain floor");
        level->hardMode = hard;
        const auto s = boss(hard ? 360.f : 200.f);
        const auto k = knight(120.f);
        gameSteps(2);
        EXPECT_EQ(all<BossSprigganWeight>().size(), hard ? 1u : 0u) << "the weight comes with a hard floor only";
        ASSERT_EQ(strike(*s, k, 1), 1);
        EXPECT_TRUE(engaged(s));
        const int killsBefore = statistics.kills();
        const int keysBefore = countOfType(EntityType::ITEM, 1);
        ASSERT_EQ(strike(*s, k, 5000), 1);
        EXPECT_TRUE(s->dead);
        EXPECT_EQ(strike(*s, k, 5000), 0) << "the body takes no more hits";
        gameSteps(120);
        EXPECT_EQ(statistics.kills(), killsBefore + 1);
        EXPECT_TRUE(level->bossKilled);
        EXPECT_FALSE(engaged(s));
        EXPECT_EQ(countOfType(EntityType::ITEM, 1), keysBefore + 1) << "one Treasure Key";
        EXPECT_EQ(s->depth, 1);
        EXPECT_NE(std::find(entities.begin(), entities.end(), s), entities.end()) << "the body stays";
        EXPECT_TRUE(all<BossSprigganWeight>().empty()) << "the weight goes dead with it";
        for (const auto& vine : vinesOf(s))
            EXPECT_FALSE(vine->attached) << "no vine holds the body";
        level->bossKilled = false;
    }
}

// The swing: its vines are grappling hooks of the level that catch on the hall's walls and ceiling and lift it off
// the floor, hanging there it fires, and then it lets go and lands.
TEST_F(BossSprigganTest, ItsVinesCatchOnTheWallsAndItHangsFromThemToFire)
{
    const auto s = boss(240.f);
    const auto k = knight(120.f);
    ASSERT_EQ(strike(*s, k, 1), 1);
    bool hooked = false;
    float highest = s->y;
    int fired = 0;
    bool landedAfter = false;
    for (int i = 0; i < 3000 && !(fired > 0 && landedAfter); ++i) {
        gameStep();
        for (const auto& vine : vinesOf(s)) {
            if (!vine->attached)
                continue;
            hooked = true;
            // The hook holds on the face of a wall or of the ceiling.
            bool onWall = false;
            for (const float dx : { -2.f, 0.f, 2.f })
                for (const float dy : { -2.f, 0.f, 2.f })
                    onWall = onWall
                        || level->isTileSolid(static_cast<int>((vine->getCenterX() + dx) / 16.f),
                            static_cast<int>((vine->getCenterY() + dy) / 16.f));
            EXPECT_TRUE(onWall) << "a hook at " << vine->getCenterX() << ", " << vine->getCenterY();
        }
        if (!s->vines.empty())
            highest = std::min(highest, s->y);
        const std::int32_t front = s->frontAction();
        if (front == Spriggan::SPRIGGAN_NEEDLES || front == Spriggan::SPRIGGAN_SEEDS)
            fired = std::max(fired, s->shotsFired);
        landedAfter = fired > 0 && s->vines.empty() && s->onGround;
    }
    EXPECT_TRUE(hooked) << "a vine caught";
    EXPECT_LT(highest, FLOOR - Spriggan::HEIGHT - 32.f) << "it hung two tiles and more above the floor";
    EXPECT_GT(fired, 0) << "it fired from its vines";
    EXPECT_TRUE(landedAfter) << "it let go and landed";
}

// Its spores: one every thirty steps on a plain floor, one a step on a hard floor, there twice as fast.
TEST_F(BossSprigganTest, OnAHardFloorItsSporesPourOutOneAStepAndTwiceAsFast)
{
    struct Case {
        bool hard;
        int gap;
        float slowest;
        float fastest;
    };
    for (const Case c : { Case { false, 30, 2.f, 4.2f }, Case { true, 1, 4.f, 8.4f } }) {
        SCOPED_TRACE(c.hard ? "hard" : "plain");
        level->hardMode = c.hard;
        const auto s = boss(c.hard ? 360.f : 200.f);
        const auto k = knight(120.f);
        ASSERT_EQ(strike(*s, k, 1), 1);
        std::vector<int> madeAt;
        std::vector<float> rises;
        std::set<std::shared_ptr<Entity>> seen(entities.begin(), entities.end());
        for (int i = 0; i < 12000 && madeAt.size() < 3; ++i) {
            // The knight stands the fight through (as a regeneration would keep him).
            if (k->hp < k->maxHp)
                k->heal(static_cast<int>(k->maxHp - k->hp));
            gameStep();
            for (const auto& e : entities) {
                auto spore = std::dynamic_pointer_cast<SpellEntity>(e);
                if (spore && spore->spellType == SpellEntity::POISON_SPORE && seen.insert(e).second) {
                    madeAt.push_back(i);
                    rises.push_back(-spore->vy);
                }
            }
        }
        ASSERT_EQ(madeAt.size(), 3u);
        EXPECT_EQ(madeAt[1] - madeAt[0], c.gap);
        EXPECT_EQ(madeAt[2] - madeAt[1], c.gap);
        for (const float rise : rises) {
            EXPECT_GE(rise, c.slowest - 0.5f);
            EXPECT_LE(rise, c.fastest);
        }
        s->dead = true;
    }
}

// The weight hurts and poisons a unit of the players' side it touches, at most once a second, and never one of its
// own side (the boss it starts inside).
TEST_F(BossSprigganTest, TheWeightHurtsAndPoisonsTheOtherSideOnceASecond)
{
    level->hardMode = true;
    const auto s = boss(200.f);
    gameSteps(30);
    const auto weights = all<BossSprigganWeight>();
    ASSERT_EQ(weights.size(), 1u);
    const auto weight = weights.front();
    EXPECT_EQ(weight->team, s->team);
    EXPECT_FLOAT_EQ(s->hp, s->maxHp) << "its own side is spared";
    EXPECT_GT(weight->y, s->y) << "it hangs from the boss";
    // A knight walks up to where the weight lies: one that stands its ground under blows (the Defense tree's Aspect
    // of Rock), so that the weight's blow, which may stagger him, does not throw him out from under it.
    const auto k = knight(weight->x - 2.f);
    Affinity* defense = nullptr;
    for (const std::unique_ptr<Affinity>& tree : k->affinities)
        if (tree && tree->type == AFFINITY_DEFENSE)
            defense = tree.get();
    ASSERT_NE(defense, nullptr) << "a knight has the defense tree";
    k->levelUpAffinity(*defense);
    k->levelUpAffinity(*defense);
    ASSERT_TRUE(k->perks.knockbackImmunity);
    const float full = k->hp;
    int firstTouch = -1;
    for (int i = 0; i < 60 && firstTouch < 0; ++i) {
        gameStep();
        if (k->hp < full)
            firstTouch = i;
    }
    ASSERT_GE(firstTouch, 0) << "the weight touched the knight";
    EXPECT_TRUE(k->hasStatusEffect(STATUS_POISONED));
    // Cured at once, as a potion would: the next loss is the weight's next blow.
    k->removeStatusEffect(STATUS_POISONED);
    const float afterFirst = k->hp;
    int secondTouch = 0;
    while (k->hp >= afterFirst && secondTouch < 120) {
        gameStep();
        ++secondTouch;
    }
    EXPECT_GE(secondTouch, BossSprigganWeight::TOUCH_COOLDOWN);
    EXPECT_LE(secondTouch, BossSprigganWeight::TOUCH_COOLDOWN + 2);
}

} // namespace
