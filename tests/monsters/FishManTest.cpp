// The fish man as a tower floor runs it: made through the kind table, added to a real level with pools and a real
// knight, stepped by the entity pass and the level; its stat block, how it swims and walks, rises to the surface
// under a knight on land, winds up and thrusts its spear, spits its jets, keeps to its leash and thrusts after a
// stun.
#include "monsters/FishMan.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A pool 21 tiles wide and three deep (y 80 to 128) with a shore of dry land on its left (x 16 to 128, ground at
// y 80).
const std::vector<std::string> POOL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "########~~~~~~~~~~~~~~~~~~~~~#",
    "########~~~~~~~~~~~~~~~~~~~~~#",
    "########~~~~~~~~~~~~~~~~~~~~~#",
    "##############################",
};
constexpr float SURFACE = 80.f;

// A dry hall with a gap a tile wide in its floor (x 240 to 256).
const std::vector<std::string> WALLED = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "###############.##############",
    "##############################",
};
constexpr float HALL_FLOOR = 112.f;

// A dry hall with a ledge two tiles high on its right (its top at y 80).
const std::vector<std::string> LEDGE = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#...........#################",
    "#...........#################",
    "##############################",
};

class FishManTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(5);
    }
    void makeWorld(const std::vector<std::string>& rows, int partySize = 1)
    {
        release();
        players.clear();
        makeLevel(rows);
        level->initWaterFromTiles();
        level->numPlayers = partySize;
        sounds.clear();
        recordSounds();
    }
    std::shared_ptr<FishMan> fishAt(float px, float py) { return spawn<FishMan>(EntityType::FISH_MAN, px, py); }
    // Steps until the condition holds; false when it never did within the limit.
    template <class Condition> bool stepUntil(int limit, Condition condition)
    {
        for (int i = 0; i < limit; ++i) {
            gameStep();
            if (condition())
                return true;
        }
        return false;
    }
    std::vector<std::shared_ptr<Projectile>> newJets(std::set<Entity*>& seen) const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities) {
            auto jet = std::dynamic_pointer_cast<Projectile>(e);
            if (jet && jet->projectileType == Projectile::WATER_JET && seen.insert(jet.get()).second)
                found.push_back(jet);
        }
        return found;
    }
};

TEST_F(FishManTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        int damageBonus;
        int coldResistance;
        int electricResistance;
        const char* palette;
    };
    const Case cases[] = {
        { 1, 0, false, 50.f, 0, 2, -2, "" },
        { 3, 0, false, 75.f, 0, 2, -2, "" },
        { 4, 0, false, 87.5f, -1, 2, -2, "" },
        { 4, 1, false, 250.f, -1, 4, 0, "champion" },
        { 2, 0, true, 150.f, 11, 2, -1, "" },
        // New game plus is applied after the champion's values.
        { 1, 1, true, 120.f, 10, 4, -1, "champion" },
    };
    makeWorld(POOL);
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto fish = fishAt(200.f, 100.f);
        if (c.champion != 0) {
            EXPECT_TRUE(fish->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(fish->hp, c.hp);
        EXPECT_FLOAT_EQ(fish->maxHp, c.hp);
        EXPECT_EQ(fish->strengthBonus, c.damageBonus);
        EXPECT_EQ(fish->armor, 5);
        EXPECT_EQ(fish->coldResistance, c.coldResistance);
        EXPECT_EQ(fish->electricResistance, c.electricResistance);
        EXPECT_EQ(fish->getPaletteName(), c.palette);
        EXPECT_FALSE(fish->spikeImmune);
        EXPECT_EQ(fish->experienceValue, 4);
        EXPECT_FALSE(fish->removeWhenDead) << "its body stays";
        ASSERT_TRUE(fish->getWeapon()) << "it holds its spear";
        EXPECT_EQ(fish->getWeapon()->getAttackScriptName(), FishMan::ATTACK_SCRIPT);
        fish->dead = true;
        fish->removeWhenDead = true;
        gameStep();
    }
}

// Touching a fish man never hurts, and fish men pass through each other.
TEST_F(FishManTest, ItNeverHurtsByTouchAndFishMenPassThroughEachOther)
{
    makeWorld(POOL);
    const auto a = fishAt(300.f, 100.f);
    const auto b = fishAt(300.f, 100.f);
    std::shared_ptr<Entity> other = b;
    EXPECT_TRUE(a->ignoresCollisionWith(other));
    const auto knight = addPlayer(60.f, SURFACE - 12.f);
    std::shared_ptr<Entity> player = knight;
    EXPECT_FALSE(a->ignoresCollisionWith(player));
    const float hp = knight->hp;
    a->doCollision(player);
    EXPECT_FLOAT_EQ(knight->hp, hp);
}

// After it has watched the knight within 150 pixels for 60 steps, on dry land an engaged fish man walks to it (never
// faster than 0.7) and leaps the gap between them. (In water the physics tool's run shows it swim.)
TEST_F(FishManTest, EngagedOnDryLandItWalksAndLeapsTheGapToItsTarget)
{
    makeWorld(WALLED);
    const auto fish = fishAt(200.f, HALL_FLOOR - 15.f);
    addPlayer(340.f, HALL_FLOOR - 12.f);
    ASSERT_TRUE(stepUntil(400, [&] { return fish->sightCounter >= FishMan::ENGAGED; })) << "it noticed the knight";
    float fastest = 0.f;
    bool leapt = false;
    for (int i = 0; i < 300 && fish->windUpTimer == 0; ++i) {
        gameStep();
        if (!fish->leaping && !fish->thrusting() && fish->windUpTimer == 0)
            fastest = std::max(fastest, std::fabs(fish->vx));
        leapt = leapt || fish->leaping;
    }
    // (A leap carries it 1.2 times as fast, and it lands with that speed.)
    EXPECT_LE(fastest, FishMan::TOP_SPEED * 1.2f + 1e-3f);
    EXPECT_GT(fastest, 0.5f);
    EXPECT_TRUE(leapt) << "the gap is leapt";
    EXPECT_GT(fish->getCenterX(), 16.f * 16.f) << "it is over the gap";
    EXPECT_LT(fish->y, HALL_FLOOR) << "not in it";
}

// The thrust: 50 steps of wind-up standing still, then the spear's lunge at 2 pixels a step; a thrust that hits sets
// the thrust cooldown to 240 (halved by every hit it takes), and the thrust is followed by 30 steps of recovery.
TEST_F(FishManTest, AThrustWindsUpLungesAndAHitSetsTheLongCooldown)
{
    makeWorld(WALLED);
    const auto fish = fishAt(40.f, HALL_FLOOR - 15.f);
    const auto knight = addPlayer(80.f, HALL_FLOOR - 12.f);
    ASSERT_TRUE(stepUntil(600, [&] { return fish->windUpTimer > 0; }));
    EXPECT_EQ(fish->windUpTimer, FishMan::WIND_UP_STEPS - 1) << "the wind-up counts from the step it began";
    int windUpSteps = 0;
    while (fish->windUpTimer > 0 && windUpSteps < 100) {
        gameStep();
        ++windUpSteps;
        if (fish->windUpTimer > 0) {
            EXPECT_FLOAT_EQ(fish->vx, 0.f);
        }
    }
    EXPECT_EQ(windUpSteps, FishMan::WIND_UP_STEPS - 1);
    EXPECT_TRUE(fish->thrusting());
    const float knightHp = knight->hp;
    bool lunged = false;
    bool hit = false;
    while (fish->thrusting()) {
        gameStep();
        lunged = lunged || std::fabs(fish->vx) >= 1.9f;
        hit = hit || knight->hp < knightHp;
    }
    EXPECT_TRUE(lunged);
    EXPECT_TRUE(hit) << "the spear reached the knight";
    EXPECT_GE(fish->thrustCooldown, FishMan::THRUST_HIT_COOLDOWN - 40);
    EXPECT_EQ(fish->postAttackTimer, 30);
    DamageInfo blow(1, static_cast<int>(DamageType::PURE), false, knight, nullptr);
    const std::int32_t before = fish->thrustCooldown;
    ASSERT_EQ(fish->hurt(blow), 1);
    EXPECT_EQ(fish->thrustCooldown, before / 2);
}

// A stun winds the spear up afresh: 30 stunned steps, then the thrust 50 steps after the stun began, even with the
// thrust cooldown freshly set.
TEST_F(FishManTest, AStunnedFishManThrustsFiftyStepsAfterTheStunBegan)
{
    makeWorld(WALLED);
    const auto fish = fishAt(40.f, HALL_FLOOR - 15.f);
    addPlayer(80.f, HALL_FLOOR - 12.f);
    ASSERT_TRUE(stepUntil(600, [&] { return fish->sightCounter >= FishMan::ENGAGED; }));
    fish->stun();
    EXPECT_EQ(fish->stunTimer, FishMan::STUN_STEPS);
    EXPECT_EQ(fish->thrustCooldown, FishMan::THRUST_COOLDOWN);
    int steps = 0;
    while (!fish->thrusting() && steps < 200) {
        gameStep();
        ++steps;
        if (steps < FishMan::STUN_STEPS) {
            EXPECT_GT(fish->stunTimer, 0);
        }
    }
    EXPECT_EQ(steps, FishMan::WIND_UP_STEPS);
}

// The jet: aimed 70 steps (50 for a champion) at a knight out of reach of the spear, it leaves the mouth at half a
// pixel a step and deals 8 to 12 with up to three players and 7 to 11 with four; a champion's jet comes with a burst
// of frost.
TEST_F(FishManTest, AJetDealsEightToTwelveOrLessWithFourPlayersAndAChampionAddsFrost)
{
    struct Case {
        int players;
        int champion;
        int low;
        int high;
        int aim;
    };
    const Case cases[] = {
        { 1, 0, 8, 12, FishMan::AIM_STEPS },
        { 4, 0, 7, 11, FishMan::AIM_STEPS },
        { 1, 1, 8, 12, FishMan::CHAMPION_AIM_STEPS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, champion " << c.champion);
        makeWorld(LEDGE, c.players);
        // The knight on a ledge above the fish man's head: too high for the spear.
        const auto fish = fishAt(160.f, HALL_FLOOR - 15.f);
        if (c.champion != 0)
            fish->setChampion(c.champion);
        addPlayer(200.f, 80.f - 12.f);
        std::set<Entity*> seen;
        std::set<Entity*> novas;
        int jets = 0;
        int shotStart = -1;
        for (int i = 0; i < 3000 && jets < 6; ++i) {
            const bool wasShooting = fish->shooting;
            gameStep();
            if (!wasShooting && fish->shooting)
                shotStart = i;
            for (const auto& e : entities) {
                const auto* spell = dynamic_cast<const SpellEntity*>(e.get());
                if (spell != nullptr && spell->spellType == SpellEntity::FROST_NOVA)
                    novas.insert(e.get());
            }
            for (const auto& jet : newJets(seen)) {
                ++jets;
                EXPECT_GE(jet->damage, c.low);
                EXPECT_LE(jet->damage, c.high);
                EXPECT_EQ(i - shotStart, c.aim - 1) << "the aim counts from the step the shot began";
            }
        }
        EXPECT_GE(jets, 2);
        EXPECT_EQ(soundsPlayed("enemy/branch3/water_jet.wav"), jets);
        EXPECT_EQ(!novas.empty(), c.champion != 0);
    }
}

// In water more than 250 pixels from home an ordinary fish man swims back (for up to 120 steps, or until within 10
// pixels of home); a champion roams freely.
TEST_F(FishManTest, AnOrdinaryFishManSwimsBackHomeAndAChampionRoams)
{
    for (const int champion : { 0, 1 }) {
        SCOPED_TRACE(champion);
        makeWorld(POOL);
        const auto fish = fishAt(160.f, 100.f);
        if (champion != 0)
            fish->setChampion(champion);
        const auto knight = addPlayer(260.f, 108.f);
        ASSERT_TRUE(stepUntil(600, [&] { return fish->sightCounter >= FishMan::ENGAGED; }));
        // The knight swims off to the far end of the pool, and the fish man follows it there.
        knight->x = 440.f;
        bool returned = false;
        float farthest = 0.f;
        for (int i = 0; i < 900 && !returned; ++i) {
            gameStep();
            farthest = std::max(farthest, fish->x - fish->homeX);
            returned = fish->returnTimer > 0;
        }
        EXPECT_EQ(returned, champion == 0);
        if (champion == 0) {
            EXPECT_GT(farthest, FishMan::LEASH);
            const float away = fish->x - fish->homeX;
            stepUntil(FishMan::RETURN_STEPS, [&] { return fish->returnTimer == 0; });
            EXPECT_LT(fish->x - fish->homeX, away - 100.f) << "it swam back";
        }
    }
}

} // namespace
