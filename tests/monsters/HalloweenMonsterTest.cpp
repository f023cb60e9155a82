// The pumpkin monster as a floor runs it: made through the kind table or raised by the seasonal graveyard, added to a
// real level with real knights, stepped by the entity pass and the level; its stat block, its emerging, how it
// watches, hunts and searches, its hops and landings, the knock-back of a hit and the candy a graveyard pumpkin
// leaves.
#include "monsters/HalloweenMonster.h"

#include "base/Random.h"
#include "items/Item.h"
#include "monsters/CaveFloorTest.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};
constexpr float FLOOR = 112.f;
constexpr float KNIGHT_Y = FLOOR - 30.f;
constexpr std::int32_t CANDY = 229;

class HalloweenMonsterTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(17);
    }
    void makeHall(const std::vector<std::string>& rows = HALL)
    {
        makeLevel(rows);
        recordSounds();
    }
    std::shared_ptr<HalloweenMonster> pumpkinAt(float px, float py = FLOOR - HalloweenMonster::HEIGHT)
    {
        return spawn<HalloweenMonster>(EntityType::HALLOWEEN_MONSTER, px, py);
    }
    // Steps until the pumpkin is out of the ground.
    void emerge(const HalloweenMonster& p)
    {
        for (int i = 0; i < 300 && p.emergeTimer > 0; ++i)
            gameStep();
        ASSERT_EQ(p.emergeTimer, 0);
    }
    DamageInfo blowBy(const std::shared_ptr<Entity>& source, int damage) const
    {
        return DamageInfo(damage, static_cast<int>(DamageType::PHYSICAL), false, source, source);
    }
};

TEST_F(HalloweenMonsterTest, StatBlockFollowsTheParty)
{
    makeHall();
    for (const auto& [players, hp] : { std::pair { 1, 20.f }, std::pair { 2, 25.f }, std::pair { 4, 35.f } }) {
        SCOPED_TRACE(players);
        level->numPlayers = players;
        const auto p = pumpkinAt(100.f);
        EXPECT_FLOAT_EQ(p->hp, hp);
        EXPECT_FLOAT_EQ(p->maxHp, hp);
        EXPECT_EQ(p->strengthBonus, 1) << "it lands for 1 or 2 at every party size";
        EXPECT_FLOAT_EQ(p->speed, 1.4f);
        EXPECT_FALSE(p->solid);
        EXPECT_TRUE(p->removeWhenDead);
        EXPECT_FALSE(p->setChampion(2)) << "no champions";
        EXPECT_EQ(p->state, HalloweenMonster::LURK);
        EXPECT_EQ(p->emergeTimer, HalloweenMonster::EMERGE_STEPS);
        p->dead = true;
    }
}

// While it emerges it cannot be hurt or knocked back, thinks nothing and fades in from nothing to its full alpha.
TEST_F(HalloweenMonsterTest, EmergingItFadesInAndNothingReachesIt)
{
    makeHall();
    const auto knight = addPlayer(120.f, KNIGHT_Y);
    const auto p = pumpkinAt(150.f);
    gameStep();
    for (int i = 1; i < HalloweenMonster::EMERGE_STEPS; ++i) {
        DamageInfo blow = blowBy(knight, 5);
        ASSERT_EQ(p->hurt(blow), 0) << "step " << i;
        const int expected = static_cast<int>(
            (255.f - static_cast<float>(p->emergeTimer) * 1.275f) * std::clamp(p->brightness, 0.f, 1.f));
        EXPECT_NEAR(p->drawAlpha(), expected, 1);
        gameStep();
    }
    EXPECT_FLOAT_EQ(p->hp, p->maxHp);
    EXPECT_FALSE(p->stunned);
    EXPECT_NEAR(p->vx, 0.f, 1e-3f);
    EXPECT_EQ(p->state, HalloweenMonster::LURK) << "it watches only once out";
    EXPECT_EQ(p->stateCounter, 0);
    gameStep();
    EXPECT_EQ(p->emergeTimer, 0);
    EXPECT_EQ(p->drawAlpha(), static_cast<int>(255.f * std::clamp(p->brightness, 0.f, 1.f)));
}

// The transitions: more than 60 steps of sight within 5 tiles (not necessarily in a row) start the hunt; losing the
// target (out of sight or dead) turns it to searching; a target in sight again resumes the hunt; 300 steps of
// searching in vain settle it down.
TEST_F(HalloweenMonsterTest, ItWatchesHuntsSearchesAndSettlesDown)
{
    using S = HalloweenMonster;
    makeHall();
    const auto near = addPlayer(120.f, KNIGHT_Y);
    const auto p = pumpkinAt(170.f);
    emerge(*p);
    ASSERT_EQ(p->state, S::LURK);

    // Sight within 5 tiles for 40 steps, then the knight steps back to 7 tiles, then comes back.
    gameSteps(40);
    const std::int32_t watched = p->stateCounter;
    EXPECT_GE(watched, 30) << "a target comes within a few steps";
    near->x = 60.f;
    gameSteps(40);
    EXPECT_EQ(p->state, S::LURK);
    EXPECT_EQ(p->stateCounter, watched) << "steps out of close sight do not count, nor reset the count";
    near->x = 120.f;
    int huntedAfter = -1;
    for (int i = 1; i <= 40 && huntedAfter < 0; ++i) {
        gameStep();
        if (p->state == S::HUNT)
            huntedAfter = i;
    }
    EXPECT_EQ(huntedAfter, 61 - watched) << "the 61st step of sight starts the hunt";
    EXPECT_EQ(p->stateCounter, 0);

    // Out of sight at 9 tiles: it searches; back in sight: it hunts again.
    near->x = 400.f;
    gameSteps(2);
    EXPECT_EQ(p->state, S::SEARCH);
    near->x = p->x - 60.f;
    for (int i = 0; i < 10 && p->state != S::HUNT; ++i)
        gameStep();
    EXPECT_EQ(p->state, S::HUNT);

    // The target dies: searching, then settled after more than 300 steps.
    DamageInfo fatal(100000, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    near->hurt(fatal);
    ASSERT_TRUE(near->dead);
    gameStep();
    EXPECT_EQ(p->state, S::SEARCH);
    gameSteps(299);
    EXPECT_EQ(p->state, S::SEARCH);
    gameSteps(3);
    EXPECT_EQ(p->state, S::LURK);
}

// Hunting, it hops at the knight: a low hop (vy -1.7 to -1.2), a high one (-3.0 to -2.5) when the wall it faces
// touches it; landing on the knight hurts him 1 or 2 at most once a hop; a pumpkin that only stands in him or is
// still emerging does nothing to him.
TEST_F(HalloweenMonsterTest, ItHopsAtItsTargetAndHurtsOnlyByLandingOnIt)
{
    makeHall();
    // The knight in the corner: a pumpkin that reaches him faces the wall behind him.
    const auto knight = addPlayer(17.f, KNIGHT_Y);
    knight->hp = knight->maxHp = 1000.f;
    const auto p = pumpkinAt(22.f);
    emerge(*p);
    EXPECT_FLOAT_EQ(knight->hp, 1000.f) << "emerging in the knight hurts nothing";
    // Standing in him while it watches.
    gameSteps(30);
    EXPECT_FLOAT_EQ(knight->hp, 1000.f) << "lurking in the knight hurts nothing";

    int low = 0, high = 0, landingsOnHim = 0;
    float before = knight->hp;
    bool wasOnGround = p->onGround;
    int hurtsThisHop = 0;
    for (int i = 0; i < 600; ++i) {
        const bool againstWallBefore = p->hitWallLeft;
        gameStep();
        if (wasOnGround && p->vy < -1.f && p->state == HalloweenMonster::HUNT) {
            hurtsThisHop = 0;
            const float hop = p->vy - p->getGravity();
            if (againstWallBefore && p->facingLeft) {
                ++high;
                EXPECT_GE(hop, -3.0f - 1e-4f);
                EXPECT_LE(hop, -2.5f + 1e-4f);
            } else {
                ++low;
                EXPECT_GE(hop, -1.7f - 1e-4f);
                EXPECT_LE(hop, -1.2f + 1e-4f);
            }
        }
        if (knight->hp < before) {
            ++landingsOnHim;
            ++hurtsThisHop;
            EXPECT_LE(hurtsThisHop, 1) << "once a hop";
            EXPECT_GE(before - knight->hp, 1.f);
            EXPECT_LE(before - knight->hp, 2.f);
        }
        before = knight->hp;
        wasOnGround = p->onGround;
    }
    EXPECT_EQ(p->state, HalloweenMonster::HUNT);
    EXPECT_GT(high, 0) << "high hops against the wall";
    EXPECT_GT(low, 0) << "low hops in the open";
    EXPECT_GT(landingsOnHim, 0);
}

// A hit with a source knocks it 2 pixels a step away and 1 upwards and stuns it for 30 steps; hits during the stun
// land without knock-back, and so does a hit that has no source.
TEST_F(HalloweenMonsterTest, AHitWithASourceKnocksItBackAndStunsIt)
{
    makeHall();
    const auto knight = addPlayer(100.f, KNIGHT_Y);
    const auto p = pumpkinAt(200.f);
    emerge(*p);

    DamageInfo sourceless(2, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    const float vxBefore = p->vx;
    EXPECT_EQ(p->hurt(sourceless), 1);
    EXPECT_FALSE(p->stunned) << "nothing to be knocked away from";
    EXPECT_FLOAT_EQ(p->vx, vxBefore);

    const float hpBefore = p->hp;
    DamageInfo blow = blowBy(knight, 3);
    EXPECT_EQ(p->hurt(blow), 1);
    EXPECT_FLOAT_EQ(hpBefore - p->hp, 3.f);
    EXPECT_TRUE(p->stunned);
    EXPECT_FLOAT_EQ(p->vx, 2.f) << "away from the knight on its left";
    EXPECT_FLOAT_EQ(p->vy, -1.f);
    EXPECT_TRUE(p->facingLeft) << "it faces the knight";
    gameSteps(3);
    const float vx = p->vx;
    DamageInfo again = blowBy(knight, 1);
    EXPECT_EQ(p->hurt(again), 1);
    EXPECT_FLOAT_EQ(p->vx, vx) << "no knock-back while stunned";
    gameSteps(24);
    EXPECT_TRUE(p->stunned);
    gameSteps(6);
    EXPECT_FALSE(p->stunned) << "30 steps";
    EXPECT_TRUE(sounds.empty()) << "it makes no sounds";
}

// A pumpkin the seasonal graveyard raises leaves a Candy where it dies, besides its coins; the killing hit sends two
// bursts of four particles of kind 41. One made by the kind table leaves no candy.
TEST_F(HalloweenMonsterTest, AGraveyardPumpkinLeavesACandyWhenKilled)
{
    makeHall({
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    });
    level->spawnHalloweenDoodad();
    std::shared_ptr<Entity> graveyard;
    for (const auto& e : entities)
        if (e->type == EntityType::DOODAD)
            graveyard = e;
    ASSERT_TRUE(graveyard) << "the seasonal graveyard stands in the hall";
    const auto knight = addPlayer(graveyard->getCenterX() - 5.f, KNIGHT_Y);
    knight->hp = knight->maxHp = 100000.f;
    std::shared_ptr<HalloweenMonster> raised;
    for (int i = 0; i < 8000 && !raised; ++i) {
        gameStep();
        for (const auto& e : entities)
            if (e->type == EntityType::HALLOWEEN_MONSTER && !e->dead)
                raised = std::static_pointer_cast<HalloweenMonster>(e);
    }
    ASSERT_TRUE(raised) << "the graveyard raises a pumpkin";
    const auto plain = pumpkinAt(60.f);
    emerge(*raised);
    emerge(*plain);

    for (const auto& [pumpkin, candies] : { std::pair { raised, 1 }, std::pair { plain, 0 } }) {
        SCOPED_TRACE(candies == 1 ? "raised by the graveyard" : "made by the kind table");
        const int candyBefore = countOfType(EntityType::ITEM, CANDY);
        DamageInfo fatal = blowBy(knight, 1000);
        ASSERT_EQ(pumpkin->hurt(fatal), 1);
        ASSERT_TRUE(pumpkin->dead);
        int bursts = 0;
        for (const auto& e : entities)
            if (auto event = std::dynamic_pointer_cast<NetEvent>(e);
                event && event->kind == NetEvent::KIND_PARTICLES && event->particleKind == 41 && !event->played)
                bursts += event->particleCount == 4 ? 1 : 0;
        EXPECT_EQ(bursts, 2);
        EXPECT_EQ(countOfType(EntityType::ITEM, CANDY) - candyBefore, candies);
        gameStep();
        EXPECT_EQ(pumpkin->level, nullptr) << "no body is left";
    }
    EXPECT_EQ(level->killCounts[EntityType::HALLOWEEN_MONSTER], 2);
}

} // namespace
