// The piranha: its stat block, its swimming, chasing and biting in water, its flopping on dry floor, its body,
// the lit variant of the tower and its replicated state.

#include "monsters/Piranha.h"

#include "monsters/WaterCreatureWorld.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Runs piranhas through a pool and over a dry floor, stepping the world and reading back health,
// timers, sprites, sounds and reveal events. Behaviour over time is checked by sampling state
// around each step, so a bite is a drop in the player's health and a hop follows a step begun on
// the ground. Tests of replication take a state from the fish on the authority and apply it to a
// copy in a separate client level. Champion rank is set after the fish has been added, while the
// lit variant is chosen at construction.
class PiranhaTest : public WaterCreatureWorld { };

// A pool five tiles deep under two rows of air.
const std::vector<std::string> POOL = {
    "############",
    "#..........#",
    "#..........#",
    "#~~~~~~~~~~#",
    "#~~~~~~~~~~#",
    "#~~~~~~~~~~#",
    "#~~~~~~~~~~#",
    "#~~~~~~~~~~#",
    "############",
};

const std::vector<std::string> DRY_FLOOR = {
    "##########",
    "#........#",
    "#........#",
    "#........#",
    "##########",
};

TEST_F(PiranhaTest, StatBlockFollowsPartyNewGamePlusChampionAndTheLitVariant)
{
    struct Case {
        const char* name;
        int party;
        bool newGamePlus;
        int champion;
        bool lit;
        float hp;
        int damage;
        float speed;
    };
    // Each extra player adds a quarter of the base: 1 * 1.75 for four, 5 * 1.75 = 8.75 in new game
    // plus, 35 * 1.5 = 52.5 for a champion with three. The lit fish keeps its flat 999 even with
    // two players.
    const Case cases[] = {
        { "alone", 1, false, 0, false, 1.f, 1, 0.92f },
        { "party of four", 4, false, 0, false, 1.75f, 1, 0.92f },
        { "new game plus", 1, true, 0, false, 5.f, 3, 0.92f },
        { "new game plus, four", 4, true, 0, false, 8.75f, 3, 0.92f },
        { "champion", 1, false, 1, false, 35.f, 4, 1.f },
        { "champion, three", 3, false, 1, false, 52.5f, 4, 1.f },
        { "lit", 2, false, 0, true, 999.f, 0, 1.f },
        // New game plus comes after the lit variant's block.
        { "lit, new game plus", 1, true, 0, true, 5.f, 0, 1.f },
    };
    for (const Case& c : cases) {
        makeLevel(POOL, c.party, c.newGamePlus);
        auto fish = add(std::make_shared<Piranha>(60.f, 70.f, c.lit));
        if (c.champion > 0) {
            EXPECT_TRUE(fish->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(fish->hp, c.hp) << c.name;
        EXPECT_FLOAT_EQ(fish->maxHp, c.hp) << c.name;
        EXPECT_EQ(fish->baseDamage, c.damage) << c.name;
        EXPECT_FLOAT_EQ(fish->speed, c.speed) << c.name;
        EXPECT_EQ(fish->dropThroughPlatforms, c.champion > 0) << c.name;
        EXPECT_EQ(fish->getName(), c.lit ? "Lightfish" : "Piranha") << c.name;
    }
}

TEST_F(PiranhaTest, OnDryFloorItHopsWithAFlopAtEveryLandingAndBitesNobody)
{
    makeLevel(DRY_FLOOR);
    auto fish = add(std::make_shared<Piranha>(60.f, 57.f));
    auto player = standingPlayer(fish->getCenterX(), fish->getCenterY());
    int hops = 0;
    for (int i = 0; i < 300; ++i) {
        // Sampled before the step, since a fish that starts the step on the ground hops during it
        // and has its new velocity by the end.
        const bool landed = fish->onGround;
        stepWorld();
        if (landed) {
            ++hops;
            EXPECT_GE(fish->vy, -2.f - 0.16f);
            EXPECT_LE(fish->vy, -1.f + 0.16f);
            EXPECT_LE(std::fabs(fish->vx), 1.5f);
        }
    }
    EXPECT_GT(hops, 3);
    // One sound for each hop ties the flop to the landing: a repeat while airborne or a silent
    // landing would break the match.
    EXPECT_EQ(static_cast<int>(sounds.size()), hops);
    for (const std::string& sound : sounds)
        EXPECT_EQ(sound, "enemy/misc/fish_flop.wav");
    EXPECT_FLOAT_EQ(player->hp, 1000.f);
}

TEST_F(PiranhaTest, AChasingPiranhaBitesAtAFixedPaceAndWaitsLongerAfterAChase)
{
    makeLevel(POOL);
    auto player = standingPlayer(100.f, 100.f);
    auto fish = add(std::make_shared<Piranha>(94.f, 96.f));
    std::vector<int> bites;
    float hp = player->hp;
    for (int i = 0; i < 200; ++i) {
        stepWorld();
        // Comparing with the health after the previous step turns each loss into the index of the
        // step that caused it.
        if (player->hp < hp)
            bites.push_back(i);
        hp = player->hp;
    }
    ASSERT_TRUE(fish->chasing);
    // Stops the test here if there are too few bites, because the checks below index the first two
    // directly.
    ASSERT_GE(bites.size(), 3u);
    // The first bite waits out 50, each later one 30; the timer falls in the step and on each contact.
    EXPECT_GE(bites[0], 25);
    // With the timer falling twice in a step of contact, 30 runs out in 15 steps, just as 50 takes
    // 25. A step without contact takes off less, so 15 is the shortest gap and not a fixed one.
    for (std::size_t i = 1; i < bites.size(); ++i)
        EXPECT_GE(bites[i] - bites[i - 1], 15);
    // The first two bites must be at the shortest gap exactly, which means the fish kept touching
    // the player between them.
    EXPECT_EQ(bites[1] - bites[0], 15);

    // Out of the water the target is no longer chased, and the next chase waits the long delay again.
    player->y = 20.f;
    // The limit lets a chase that never ends fail at the next check instead of hanging the test.
    // The player is moved once, to y = 20, in the air rows above the water, whose surface is at y
    // = 48.
    for (int i = 0; i < 400 && fish->chasing; ++i)
        stepWorld();
    EXPECT_FALSE(fish->chasing);
    EXPECT_EQ(fish->biteTimer, Piranha::FIRST_BITE_DELAY);
}

// They start one pixel apart and so overlap; only the end position has to be clear, but the health
// check covers whatever contact happened on the way.
TEST_F(PiranhaTest, TwoPiranhasDriftApartAndNeverHurtEachOther)
{
    makeLevel(POOL);
    auto a = add(std::make_shared<Piranha>(80.f, 80.f));
    auto b = add(std::make_shared<Piranha>(81.f, 80.f));
    stepWorld(150);
    EXPECT_FALSE(a->intersects(b));
    EXPECT_FLOAT_EQ(a->hp, a->maxHp);
    EXPECT_FLOAT_EQ(b->hp, b->maxHp);
}

TEST_F(PiranhaTest, ADeadPiranhaRisesInWaterAsItsDriftDiesAway)
{
    makeLevel(POOL);
    auto fish = add(std::make_shared<Piranha>(80.f, 110.f));
    DamageInfo hit(5, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(fish->hurt(hit), 1);
    ASSERT_TRUE(fish->dead);
    EXPECT_EQ(fish->hurt(hit), 0); // a body takes no more hits
    // Set after the kill, so the body starts from a known drift whatever the hit did to its speed.
    fish->vx = 1.f;
    const float startY = fish->y;
    stepWorld(30);
    EXPECT_LT(fish->y, startY);
    EXPECT_LT(std::fabs(fish->vx), 0.05f);
    EXPECT_TRUE(inWorld(fish)); // the body stays
    EXPECT_EQ(fish->currentSprite, fish->deadSprite.get());
}

TEST_F(PiranhaTest, TheLitVariantIsHarmlessUntouchableAndLightsTheMap)
{
    makeLevel(POOL);
    auto player = standingPlayer(100.f, 100.f);
    auto fish = add(std::make_shared<Piranha>(94.f, 96.f, true));
    // Covers a physical, an elemental and a pure hit; each must report 0, and the health is still
    // the full 999 at the end.
    for (DamageType type : { DamageType::PHYSICAL, DamageType::FIRE, DamageType::PURE }) {
        DamageInfo hit(50, static_cast<int>(type), true, player, player);
        EXPECT_EQ(fish->hurt(hit), 0);
    }
    bool lightedAtFour = false;
    for (int i = 0; i < 300; ++i) {
        stepWorld();
        EXPECT_NE(fish->currentSprite, fish->attackingSprite.get());
        EXPECT_FALSE(fish->targetable);
        // One reveal of the full radius in any of the 300 steps is enough, as the flag stays set
        // once it is true.
        for (const Level::RevealEvent& reveal : level->revealEvents)
            lightedAtFour = lightedAtFour || reveal.radius == Piranha::LIGHT_RADIUS;
    }
    EXPECT_TRUE(lightedAtFour);
    EXPECT_FALSE(fish->collidesWithEntities);
    EXPECT_FLOAT_EQ(fish->hp, 999.f);
    EXPECT_FLOAT_EQ(player->hp, 1000.f);
    EXPECT_EQ(fish->swimSprite->getFileName(), "monster/piranha_tower/piranha_swim.png");

    // A client's copy is made plain and learns the variant from its first state; it lights less.
    auto copy = addCopy<Piranha>(EntityType::PIRANHA);
    ASSERT_TRUE(copy);
    // Has to come before the client is interpolated: until this state arrives the copy is a plain
    // piranha and would not light the map.
    copy->setEntityState(fish->getEntityState());
    EXPECT_TRUE(copy->lit);
    EXPECT_EQ(copy->swimSprite->getFileName(), "monster/piranha_tower/piranha_swim.png");
    EXPECT_FLOAT_EQ(copy->hp, 999.f);
    EXPECT_FALSE(copy->targetable);
    interpolateClient();
    // Exactly one reveal is expected from a single interpolation, and the check also guards the
    // index below.
    ASSERT_EQ(clientLevel->revealEvents.size(), 1u);
    EXPECT_FLOAT_EQ(clientLevel->revealEvents[0].radius, Piranha::COPY_LIGHT_RADIUS);
}

TEST_F(PiranhaTest, AChampionSwimsThroughTheAirSlowly)
{
    makeLevel(DRY_FLOOR);
    auto player = standingPlayer(120.f, 40.f);
    auto fish = add(std::make_shared<Piranha>(40.f, 40.f));
    fish->setChampion(1);
    float furthest = 0.f;
    for (int i = 0; i < 200; ++i) {
        stepWorld();
        // Keeps the highest speed seen, not a distance, so one step above the air limit is enough
        // to fail.
        furthest = std::max(furthest, std::hypot(fish->vx, fish->vy));
    }
    EXPECT_LE(furthest, Piranha::CHAMPION_AIR_SPEED + 1e-5f);
    EXPECT_TRUE(fish->chasing);
    // It started at x = 40 with the player at 120, so it must have gained over 20 pixels.
    EXPECT_GT(fish->x, 60.f); // it made its way towards the player
    EXPECT_TRUE(sounds.empty()); // no flopping
}

TEST_F(PiranhaTest, AClientCopyShowsTheAuthoritysStateAndPutsDownAFishItThoughtCarried)
{
    makeLevel(POOL);
    auto player = standingPlayer(100.f, 100.f);
    auto fish = add(std::make_shared<Piranha>(94.f, 96.f));
    stepWorld(40);
    const EntityState state = fish->getEntityState();

    auto copy = addCopy<Piranha>(EntityType::PIRANHA);
    ASSERT_TRUE(copy);
    // The copy is made to look carried first, so that finding it not held afterwards shows the
    // state put it down.
    copy->setPickedUp(player);
    copy->setEntityState(state);
    EXPECT_FALSE(copy->isHeld());
    EXPECT_FALSE(copy->lit);
    EXPECT_EQ(copy->chasing, fish->chasing);
    EXPECT_EQ(copy->inWater, fish->inWater);
    EXPECT_EQ(copy->facingLeft, fish->facingLeft);
    EXPECT_EQ(copy->hurtToggle, fish->hurtToggle);
    EXPECT_EQ(copy->dead, fish->dead);
    // The flags are expected to match after one state; position and health are compared once the
    // same state has been applied again.
    copy->setEntityState(state);
    EXPECT_FLOAT_EQ(copy->x, fish->x);
    EXPECT_FLOAT_EQ(copy->hp, fish->hp);
}

TEST_F(PiranhaTest, OnlyAPlacedPiranhaOnTheAuthorityCountsItsKillAndDropsGold)
{
    struct Case {
        const char* name;
        bool summoned;
        bool copy;
        int kills;
    };
    for (const Case c : { Case { "placed", false, false, 1 }, Case { "summoned", true, false, 0 },
             Case { "client copy", false, true, 0 } }) {
        makeLevel(POOL);
        std::shared_ptr<Piranha> fish;
        if (c.copy) {
            fish = addCopy<Piranha>(EntityType::PIRANHA);
            ASSERT_TRUE(fish);
            fish->x = 80.f;
            fish->y = 100.f;
        } else {
            fish = add(std::make_shared<Piranha>(80.f, 100.f));
        }
        // This flag is what marks the fish as summoned here, and it must be set before the killing
        // hit, which is when the kill is counted.
        fish->fadesWhenDead = c.summoned;
        DamageInfo kill(50, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        EXPECT_EQ(fish->hurt(kill), 1) << c.name;
        EXPECT_TRUE(fish->dead) << c.name;
        // Taken from the fish because a copy lives in the client level, whose own counter and
        // entities are the ones to look at.
        Level& home = *fish->level;
        EXPECT_EQ(home.killCounts[EntityType::PIRANHA], c.kills) << c.name;
        // Items are searched for in the two cases without a counted kill; there the hit still
        // reports 1 and the fish still dies.
        if (c.kills == 0) {
            for (const auto& e : *home.getEntities())
                EXPECT_NE(e->type, EntityType::ITEM) << c.name;
        }
    }
}

} // namespace
