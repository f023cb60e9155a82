// The crawler as the game runs it: made by its factory line, added to a lit cave and stepped by the entity pass,
// creeping round a block of rock, torn off by hits, biting what it meets, and dying out of a worm's brood.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "level/Room.h"
#include "monsters/Crawler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A cave twelve tiles wide and eight high with a block of rock three tiles high standing on its floor.
const std::vector<std::string> BLOCK_CAVE = {
    "############",
    "#..........#",
    "#..........#",
    "#..........#",
    "#....##....#",
    "#....##....#",
    "#....##....#",
    "############",
};

// The worm's side of a brood, as the worm boss keeps it: it only counts how often it is woken.
struct WakeCounter : CrawlerBrood {
    int wakes = 0;
    void activate() override { ++wakes; }
};

class CrawlerTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(7);
        makeCave(BLOCK_CAVE);
    }
    std::shared_ptr<Crawler> crawler(float px, float py) { return spawn<Crawler>(EntityType::CRAWLER, px, py); }
    // Steps until it clings to rock (at most 200 steps).
    void untilClinging(const Crawler& c)
    {
        for (int i = 0; i < 200 && !c.clinging; ++i)
            step();
        ASSERT_TRUE(c.clinging);
    }
};

TEST_F(CrawlerTest, StatsFollowThePartyAndNewGamePlusAndItIsNeverAChampion)
{
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        float hp;
        int damageMin;
        int damageMax;
        int bonus;
    };
    const Case cases[] = {
        { "one player", 1, false, 10.f, 1, 3, 0 },
        { "four players", 4, false, 17.5f, 1, 3, 0 },
        { "new game plus", 1, true, 40.f, 1, 3, 5 },
        { "new game plus, four players", 4, true, 70.f, 1, 3, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto crawling = crawler(40.f, 104.f);
        EXPECT_FALSE(crawling->setChampion(1));
        EXPECT_EQ(crawling->championLevel, 0);
        EXPECT_FLOAT_EQ(crawling->hp, c.hp);
        EXPECT_FLOAT_EQ(crawling->maxHp, c.hp);
        EXPECT_EQ(crawling->damageMin, c.damageMin);
        EXPECT_EQ(crawling->damageMax, c.damageMax);
        EXPECT_EQ(crawling->strengthBonus, c.bonus);
        EXPECT_FLOAT_EQ(crawling->speed, 0.4f);
        EXPECT_FALSE(crawling->solid);
        EXPECT_TRUE(crawling->removeWhenDead);
        crawling->dead = true;
        step();
    }
}

// Round the block and the cave: every corner, outer and inner, in the order it meets them, on either way round.
TEST_F(CrawlerTest, ItCreepsRoundEveryCornerOfTheBlockAndTheCaveKeepingItsFacing)
{
    using S = Crawler::CrawlSurface;
    struct Case {
        const char* what;
        float x;
        float y;
        bool facingLeft;
        std::vector<std::int32_t> surfaces;
    };
    const Case cases[] = {
        { "from the top of the block, clockwise", 84.f, 48.f, false,
            { S::MOVING_RIGHT, S::MOVING_DOWN, S::MOVING_RIGHT, S::MOVING_UP, S::MOVING_LEFT, S::MOVING_DOWN,
                S::MOVING_RIGHT, S::MOVING_UP, S::MOVING_RIGHT } },
        { "from the floor by the right wall, anticlockwise", 168.f, 96.f, true,
            { S::MOVING_LEFT, S::MOVING_UP, S::MOVING_LEFT, S::MOVING_DOWN, S::MOVING_LEFT, S::MOVING_UP,
                S::MOVING_RIGHT, S::MOVING_DOWN, S::MOVING_LEFT } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto crawling = crawler(c.x, c.y);
        untilClinging(*crawling);
        std::vector<std::int32_t> seen = { crawling->surface };
        int outer = 0;
        int inner = 0;
        for (int i = 0; i < 6000 && seen.size() < c.surfaces.size(); ++i) {
            const int cornerBefore = crawling->cornerCounter;
            step();
            ASSERT_TRUE(crawling->clinging) << "it let go at step " << i << " (" << crawling->describeState() << ")";
            ASSERT_EQ(crawling->facingLeft, c.facingLeft);
            ASSERT_FALSE(level->isTileSolid(
                static_cast<int>(crawling->getCenterX() / 16.f), static_cast<int>(crawling->getCenterY() / 16.f)))
                << "its centre stays out of the rock";
            if (cornerBefore == 0 && crawling->cornerCounter > 0)
                ++(crawling->innerCorner ? inner : outer);
            if (crawling->surface != seen.back())
                seen.push_back(crawling->surface);
        }
        EXPECT_EQ(seen, c.surfaces);
        EXPECT_EQ(outer, 2) << "over the block's two top corners";
        EXPECT_EQ(inner, 6) << "into the cave's four corners and the block's two feet";
        crawling->dead = true;
        step();
    }
}

TEST_F(CrawlerTest, AHitOrAKnockTearsItOffAndItCreepsAgainAfterTumblingAndSettling)
{
    struct Case {
        const char* what;
        void (*blow)(Crawler& c);
    };
    const Case cases[] = {
        { "a landed hit",
            [](Crawler& c) {
                DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
                c.hurt(hit);
            } },
        { "a knock-back", [](Crawler& c) { c.applyForce(1.f, -2.f); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto crawling = crawler(40.f, 96.f);
        untilClinging(*crawling);
        steps(5);
        c.blow(*crawling);
        EXPECT_FALSE(crawling->clinging);
        EXPECT_EQ(crawling->cornerCounter, 0);
        EXPECT_EQ(crawling->tumbleCounter, Crawler::TUMBLE_STEPS);
        EXPECT_EQ(crawling->settleCounter, Crawler::SETTLE_STEPS);
        int stepsOff = 0;
        while (!crawling->clinging && stepsOff < 200) {
            step();
            ++stepsOff;
        }
        EXPECT_GE(stepsOff, Crawler::TUMBLE_STEPS + Crawler::SETTLE_STEPS);
        EXPECT_LT(stepsOff, 120);
        EXPECT_TRUE(crawling->clinging);
        crawling->dead = true;
        step();
    }
}

TEST_F(CrawlerTest, ItBitesAVictimAtMostOnceAMinuteAndPoisonsOnlyWhenTheBiteLands)
{
    struct Case {
        const char* what;
        bool invulnerable;
    };
    for (const Case& c : { Case { "a victim that can be hurt", false }, Case { "an invulnerable victim", true } }) {
        SCOPED_TRACE(c.what);
        auto crawling = crawler(24.f, 104.f);
        untilClinging(*crawling);
        // A long body lying along the floor the crawler creeps on.
        auto victim = addVictim(16.f, 96.f);
        victim->width = 64.f;
        victim->invulnerable = c.invulnerable;
        int bites = 0;
        for (int i = 0; i < 150; ++i) {
            step();
            const auto bitten = crawling->hitCooldowns.find(victim);
            if (bitten != crawling->hitCooldowns.end() && bitten->second == Crawler::BITE_COOLDOWN)
                ++bites;
        }
        EXPECT_GE(bites, 2);
        EXPECT_LE(bites, 3) << "once every 60 steps";
        EXPECT_EQ(victim->hasStatusEffect(STATUS_POISONED), !c.invulnerable);
        if (c.invulnerable) {
            EXPECT_FLOAT_EQ(victim->hp, victim->maxHp);
        }
        crawling->dead = true;
        victim->dead = true;
        step();
    }
}

// In a shop room the door's back faces the shop: a crawler clinging on that side is knocked off with 1 pure damage
// each time it takes hold, so it never creeps past; on the door's front side it creeps on unharmed.
TEST_F(CrawlerTest, InAShopRoomItIsKnockedOffOnTheBackSideOfTheDoor)
{
    struct Case {
        const char* what;
        float x;
        bool knocked;
    };
    const Case cases[] = {
        { "behind the door", 40.f, true },
        { "in front of the door", 120.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        makeCave(closedCave(12, 8));
        ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(0, 1 | Room::BIT_SHOP, 1, 1, 12, 8)));
        auto door = spawn<Entity>(EntityType::DOOR, 96.f, 80.f);
        ASSERT_TRUE(door);
        auto crawling = crawler(c.x, 104.f);
        int knocks = 0;
        float hpBefore = crawling->hp;
        for (int i = 0; i < 240; ++i) {
            step();
            if (crawling->hp < hpBefore)
                ++knocks;
            hpBefore = crawling->hp;
        }
        if (c.knocked) {
            EXPECT_GE(knocks, 2) << "each time it took hold";
            EXPECT_LT(crawling->getCenterX(), door->getCenterX()) << "it never crept past the door";
        } else {
            EXPECT_EQ(knocks, 0);
            EXPECT_TRUE(crawling->clinging);
        }
    }
}

// The worm boss places five crawlers as its brood through CrawlerBrood::adopt and is woken as they die.
TEST_F(CrawlerTest, KillingTheBroodDownToTwoWakesItsMother)
{
    auto mother = std::make_shared<WakeCounter>();
    std::vector<std::shared_ptr<Crawler>> brood;
    for (int i = 0; i < 5; ++i) {
        brood.push_back(crawler(24.f + 16.f * static_cast<float>(i), 104.f));
        CrawlerBrood::adopt(mother, brood.back());
    }
    CrawlerBrood::adopt(mother, brood.front());
    EXPECT_EQ(mother->broodSize(), 5u) << "a crawler joins a brood once";

    const std::vector<int> wakesAfterEachDeath = { 0, 0, 1, 2, 3 };
    for (std::size_t i = 0; i < brood.size(); ++i) {
        DamageInfo blow(100, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        ASSERT_EQ(brood[i]->hurt(blow), 1);
        EXPECT_TRUE(brood[i]->dead);
        EXPECT_FALSE(brood[i]->getMother()) << "the dead crawler lets go of its mother";
        EXPECT_EQ(mother->broodSize(), 4u - i);
        EXPECT_EQ(mother->wakes, wakesAfterEachDeath[i]) << "after death " << i + 1;
    }
    step();

    // A crawler of no brood just dies.
    auto loner = crawler(40.f, 104.f);
    DamageInfo blow(100, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(loner->hurt(blow), 1);
    EXPECT_EQ(mother->wakes, 3);
    step();
    EXPECT_FALSE(inLevel(loner)) << "a dead crawler leaves no body";
}

} // namespace
