// The imp as a floor runs it: made through the kind table, added to a real level with a real knight, stepped by the
// entity pass and the level. Its stat block, waking, the lunge that poisons and bounces, drowning, the player's
// summon, and the direction it takes towards a point that lies on its own centre.
#include "monsters/Imp.h"

#include "base/Random.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty tiles wide, ten high; the floor's top at y = 144.
const std::vector<std::string> HALL = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};
// A flooded chamber closed on every side: an imp in it cannot surface.
const std::vector<std::string> SUNKEN = {
    "##########",
    "#........#",
    "#........#",
    "##########",
    "####~~~###",
    "####~~~###",
    "####~~~###",
    "##########",
};

class ImpTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(3);
    }
    void makeLevel(const std::vector<std::string>& rows)
    {
        CaveFloorTest::makeLevel(rows);
        level->initWaterFromTiles();
        recordSounds();
    }
    std::shared_ptr<Imp> impAt(float px, float py) { return spawn<Imp>(EntityType::IMP, px, py); }
};

TEST_F(ImpTest, StatsFollowThePartyAndNewGamePlusAndItIsNeverAChampion)
{
    makeLevel(HALL);
    struct Case {
        int players;
        bool newGamePlus;
        float hp;
        int armor;
        int damage;
    };
    const Case cases[] = {
        { 1, false, 30.f, 3, 10 },
        { 2, false, 37.5f, 3, 11 },
        { 4, false, 52.5f, 3, 13 },
        { 1, true, 80.f, 4, 33 },
        { 3, true, 120.f, 4, 39 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto imp = impAt(100.f, 60.f);
        ASSERT_TRUE(imp);
        EXPECT_FLOAT_EQ(imp->hp, c.hp);
        EXPECT_FLOAT_EQ(imp->maxHp, c.hp);
        EXPECT_EQ(imp->armor, c.armor);
        EXPECT_EQ(imp->baseDamage, c.damage);
        EXPECT_EQ(imp->coldResistance, -2);
        EXPECT_EQ(imp->poisonResistance, 2);
        EXPECT_FLOAT_EQ(imp->speed, 2.f);
        EXPECT_EQ(imp->experienceValue, 3);
        EXPECT_FALSE(imp->setChampion(1));
        EXPECT_EQ(imp->championLevel, 0);
    }
}

// A hit wakes an idle imp at once; alert, it closes in, cackles, rises, lunges, poisons the knight for two minutes,
// bounces off and waits out its cool-down.
TEST_F(ImpTest, AWokenImpLungesAtTheKnightPoisonsItAndBouncesOff)
{
    makeLevel(HALL);
    const auto knight = addPlayer(60.f, 120.f);
    passes(20);
    auto imp = impAt(110.f, 100.f);
    gameStep();
    EXPECT_LT(imp->alertCounter, Imp::ALERT);
    DamageInfo poke(1, static_cast<int>(DamageType::PURE), false, knight, knight);
    ASSERT_EQ(imp->hurt(poke), 1);
    EXPECT_EQ(imp->alertCounter, Imp::ALERT_HELD);
    EXPECT_EQ(imp->staggerTimer, Imp::STAGGER_STEPS);

    const float hpBefore = knight->hp;
    bool woundUp = false;
    int struckAt = -1;
    for (int i = 0; i < 900 && struckAt < 0; ++i) {
        gameStep();
        woundUp = woundUp || imp->windUp > 0;
        if (knight->hasStatusEffect(STATUS_POISONED))
            struckAt = i;
    }
    ASSERT_GE(struckAt, 0) << imp->describeState();
    EXPECT_TRUE(woundUp);
    EXPECT_EQ(soundsPlayed("enemy/branch3/imp_cackling.wav"), 1);
    EXPECT_EQ(soundsPlayed("player/swing_weapon1.wav"), 1);
    EXPECT_LT(knight->hp, hpBefore);
    const StatusEffect* poison = knight->getStatusEffect(STATUS_POISONED);
    ASSERT_NE(poison, nullptr);
    EXPECT_EQ(poison->duration, Imp::POISON_STEPS);
    EXPECT_FALSE(imp->lunging);
    EXPECT_GE(imp->lungeCooldown, Imp::LUNGE_COOLDOWN - 2);
    EXPECT_EQ(imp->hitCooldowns.count(knight), 1u);
}

TEST_F(ImpTest, UnderWaterItDrownsFromTheFifthSecondAPointMoreEachSecond)
{
    makeLevel(SUNKEN);
    auto imp = impAt(72.f, 80.f);
    ASSERT_TRUE(imp);
    std::vector<std::pair<int, float>> losses;
    float last = imp->hp;
    for (int step = 1; step <= 340; ++step) {
        gameStep();
        if (imp->hp < last) {
            losses.emplace_back(step, last - imp->hp);
            last = imp->hp;
        }
    }
    EXPECT_TRUE(imp->inWater);
    ASSERT_EQ(losses.size(), 2u);
    EXPECT_EQ(losses[0].second, 4.f);
    EXPECT_EQ(losses[1].second, 5.f);
    EXPECT_EQ(losses[1].first - losses[0].first, 60);
    EXPECT_EQ(losses[0].first, 241) << "the 241st step under water";
}

TEST_F(ImpTest, ThePlayersSummonAtLevelOneIsAnImpThatServesThem)
{
    makeLevel(HALL);
    const auto knight = addPlayer(60.f, 120.f);
    passes(10);
    knight->addSkill(std::make_unique<Skill>(Skill::SUMMON_MONSTER), false);
    Skill& summon = *knight->skills.back();
    summon.level = 1;
    summon.charges = summon.maxCharges = 3;
    knight->useSkill(1.f, false);
    ASSERT_EQ(knight->summons.size(), 1u);
    auto imp = std::dynamic_pointer_cast<Imp>(knight->summons.front());
    ASSERT_TRUE(imp);
    EXPECT_TRUE(imp->master == knight);
    EXPECT_EQ(imp->team, knight->team);
    EXPECT_TRUE(imp->flyingToMaster);
    EXPECT_FLOAT_EQ(imp->maxHp, 30.f + std::trunc(knight->getStat(5) * 1.5f));
    ASSERT_NE(imp->getCurrentSprite(), nullptr);
    EXPECT_EQ(imp->getCurrentSprite()->getPaletteName(), "blue");
    gameSteps(400);
    EXPECT_FALSE(imp->flyingToMaster) << "it arrived";
    EXPECT_EQ(imp->alertCounter, Imp::ALERT);
}

// Every level of the summoning skill: what it makes keeps the hit points its summoner's INT adds on top of its
// stat block, through joining the level and taking its master (two bats, an imp, a harpy).
TEST_F(ImpTest, EverySummonKeepsTheHitPointsItsSummonerAdds)
{
    struct Case {
        int level;
        EntityType kind;
        std::size_t count;
        float block;
        float perInt;
    };
    const Case cases[] = { { 0, EntityType::BAT, 2, 5.f, 1.f }, { 1, EntityType::IMP, 1, 30.f, 1.5f },
        { 2, EntityType::HARPY, 1, 13.f, 2.f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        makeLevel(HALL);
        const auto caster = addPlayer(60.f, 120.f);
        passes(10);
        caster->addSkill(std::make_unique<Skill>(Skill::SUMMON_MONSTER), false);
        Skill& summon = *caster->skills.back();
        summon.level = c.level;
        summon.charges = summon.maxCharges = 3;
        caster->useSkill(1.f, false);
        ASSERT_EQ(caster->summons.size(), c.count);
        for (const auto& made : caster->summons) {
            EXPECT_EQ(made->type, c.kind);
            EXPECT_TRUE(made->master == caster);
            EXPECT_FLOAT_EQ(made->maxHp, c.block + std::trunc(static_cast<float>(caster->getStat(5)) * c.perInt));
            EXPECT_FLOAT_EQ(made->hp, made->maxHp);
        }
    }
}

TEST_F(ImpTest, APointOnItsOwnCentreGivesNoDirectionToDivideBy)
{
    makeLevel(HALL);
    auto imp = impAt(100.f, 60.f);
    sf::Vector2f direction;
    float distance = 0.f;
    imp->directionTo(imp->getCenter(), direction, distance);
    EXPECT_EQ(direction, sf::Vector2f(0.f, 1.f));
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
    imp->directionTo(imp->getCenter() + sf::Vector2f(3.f, 4.f), direction, distance);
    EXPECT_FLOAT_EQ(direction.x, 0.6f);
    EXPECT_FLOAT_EQ(direction.y, 0.8f);
    EXPECT_FLOAT_EQ(distance, 5.f);
}

} // namespace
