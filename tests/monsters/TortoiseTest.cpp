// The fire tortoise as a forest floor runs it: made through the kind table, added to a lit level with a real knight,
// stepped by the entity pass and the level; its stat block, its walks, its spin with the fire, a stun, a target
// whose centre is its own.
#include "monsters/Tortoise.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "level/Tile.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class TortoiseTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(17);
    }
    // The hall, lit everywhere when `lit`, as the players' lights leave it.
    void makeHall(bool lit)
    {
        makeLevel(HALL);
        recordSounds();
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y)
                level->getTile(x, y)->light = lit ? 255 : 0;
    }
    std::shared_ptr<Tortoise> tortoiseAt(float px, float py) { return spawn<Tortoise>(EntityType::TORTOISE, px, py); }

    static inline const std::vector<std::string> HALL = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "##############################",
    };
    static constexpr float FLOOR = 112.f;
};

TEST_F(TortoiseTest, StatBlockFollowsThePartyAndHasNoChampionNorNewGamePlusForm)
{
    makeHall(true);
    struct Case {
        int players;
        bool newGamePlus;
        float hp;
        int damage;
    };
    const Case cases[] = { { 1, false, 50.f, 2 }, { 4, false, 87.5f, 2 }, { 3, true, 75.f, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto tortoise = tortoiseAt(40.f, FLOOR - 15.f);
        EXPECT_FALSE(tortoise->setChampion(1));
        EXPECT_FLOAT_EQ(tortoise->hp, c.hp);
        EXPECT_FLOAT_EQ(tortoise->maxHp, c.hp);
        EXPECT_EQ(tortoise->baseDamage, c.damage);
        EXPECT_EQ(tortoise->armor, 4);
        EXPECT_EQ(tortoise->fireResistance, 3);
        EXPECT_FLOAT_EQ(tortoise->speed, 1.f);
        EXPECT_TRUE(tortoise->clientSimulated);
        EXPECT_FALSE(tortoise->removeWhenDead) << "its body stays";
        tortoise->dead = true;
        tortoise->removeWhenDead = true;
    }
}

// In the dark it has never been seen and does not walk; in the light it walks and pauses, turning at the walls.
TEST_F(TortoiseTest, ItWalksOnlyOnceItHasBeenSeen)
{
    for (const bool lit : { false, true }) {
        SCOPED_TRACE(lit ? "lit" : "dark");
        release();
        makeHall(lit);
        const auto tortoise = tortoiseAt(200.f, FLOOR - 15.f);
        float farthest = 0.f;
        for (int i = 0; i < 600; ++i) {
            gameStep();
            farthest = std::max(farthest, std::fabs(tortoise->x - 200.f));
        }
        EXPECT_EQ(tortoise->noticed, lit);
        if (lit) {
            EXPECT_GT(farthest, 16.f);
        } else {
            EXPECT_LT(farthest, 1.f);
        }
    }
}

// Calm on a block, it walks to an edge, turns about there and never steps off.
TEST_F(TortoiseTest, ACalmTortoiseTurnsAtTheLedgesOfItsBlock)
{
    makeHall(true);
    for (int x = 11; x <= 16; ++x)
        level->getTile(x, 4)->type = Tile::SOLID;
    level->generateAllCollisionFlags();
    const auto tortoise = tortoiseAt(200.f, 40.f);
    int turns = 0;
    bool facedLeft = tortoise->facingLeft;
    for (int i = 0; i < 900; ++i) {
        gameStep();
        if (i > 20) {
            ASSERT_LE(tortoise->y + tortoise->height, 64.5f) << "still on the block at step " << i;
            ASSERT_GE(tortoise->getCenterX(), 176.f);
            ASSERT_LE(tortoise->getCenterX(), 272.f);
        }
        turns += tortoise->facingLeft != facedLeft ? 1 : 0;
        facedLeft = tortoise->facingLeft;
    }
    EXPECT_GE(turns, 2) << "it walked from edge to edge";
}

// A knight within 125 for 60 steps alerts it; it withdraws for 30 steps, then spins 180 with the fire swinging round
// it (the whoosh once a turn of the spin), the fire goes out, it comes out after 30 more and waits 180 before the
// next spin.
TEST_F(TortoiseTest, AnAlertTortoiseSpinsWithItsFireOnItsTimers)
{
    makeHall(true);
    addPlayer(260.f, FLOOR - 30.f);
    const auto tortoise = tortoiseAt(200.f, FLOOR - 15.f);
    int spinStart = -1;
    int fireMade = -1;
    int fireOut = -1;
    int spinEnd = -1;
    int nextSpin = -1;
    std::shared_ptr<SpellEntity> fire;
    int whooshes = 0;
    for (int i = 0; i < 800 && (spinEnd < 0 || i <= spinEnd + Tortoise::SPIN_COOLDOWN_STEPS); ++i) {
        const bool wasSpinning = tortoise->spinning;
        const std::size_t soundsBefore = sounds.size();
        gameStep();
        if (!wasSpinning && tortoise->spinning) {
            if (spinStart < 0)
                spinStart = i;
            else
                nextSpin = i;
        }
        if (!fire && tortoise->getFire()) {
            fire = tortoise->getFire();
            fireMade = i;
            EXPECT_EQ(fire->spellType, SpellEntity::TORTOISE_FIRE);
            EXPECT_EQ(fire->minDamage, tortoise->baseDamage);
            EXPECT_EQ(fire->maxDamage, tortoise->baseDamage + 1);
        }
        if (fire && fireOut < 0 && !tortoise->getFire()) {
            fireOut = i;
            EXPECT_TRUE(fire->dead);
        }
        if (wasSpinning && !tortoise->spinning && spinEnd < 0) {
            spinEnd = i;
            EXPECT_EQ(tortoise->spinCooldown, Tortoise::SPIN_COOLDOWN_STEPS);
        }
        if (fire && fireOut < 0)
            whooshes += static_cast<int>(std::count(sounds.begin() + static_cast<long>(soundsBefore), sounds.end(),
                std::string("enemy/branch2/fire_tortoise_fire_whoosh.wav")));
    }
    ASSERT_GE(spinStart, 59) << "60 steps of watching first";
    EXPECT_EQ(fireMade - spinStart, 30);
    EXPECT_EQ(fireOut - fireMade, 180);
    EXPECT_EQ(spinEnd - fireOut, 30);
    EXPECT_TRUE(nextSpin < 0 || nextSpin - spinEnd >= Tortoise::SPIN_COOLDOWN_STEPS) << "not before the cool-down";
    // Once a turn of the six-frame spin sheet (a turn of 12 to 18 steps), neither once a spin nor once a step.
    EXPECT_GE(whooshes, 9);
    EXPECT_LE(whooshes, 16);
}

// A stun during the wind-up takes no fire away (there is none yet) but ends the spin and starts the cool-down.
TEST_F(TortoiseTest, AStunDuringTheWindUpStartsTheCoolDown)
{
    makeHall(true);
    addPlayer(260.f, FLOOR - 30.f);
    const auto tortoise = tortoiseAt(200.f, FLOOR - 15.f);
    for (int i = 0; i < 200 && tortoise->windUpTimer == 0; ++i)
        gameStep();
    ASSERT_GT(tortoise->windUpTimer, 0);
    tortoise->stun();
    EXPECT_FALSE(tortoise->spinning);
    EXPECT_FALSE(tortoise->getFire());
    EXPECT_EQ(tortoise->spinCooldown, Tortoise::SPIN_COOLDOWN_STEPS);
    EXPECT_TRUE(tortoise->hasStatusEffect(STATUS_STUNNED));
    gameSteps(40);
    EXPECT_FALSE(tortoise->getFire()) << "no fire before the next spin";
}

// Its target's centre on its own: the direction it steers by is no division by zero.
TEST_F(TortoiseTest, ATargetCentredOnItGivesNoNotANumber)
{
    makeHall(true);
    const auto knight = addPlayer(200.f, FLOOR - 30.f);
    const auto tortoise = tortoiseAt(knight->getCenterX() - 7.5f, knight->getCenterY() - 7.5f);
    for (int i = 0; i < 300; ++i) {
        gameStep();
        for (const float v : { tortoise->x, tortoise->y, tortoise->vx, tortoise->vy })
            ASSERT_TRUE(std::isfinite(v)) << "step " << i;
    }
}

} // namespace
