// The demon armour as the ruins run it: made through the kind table, holding its lance, stepped by the entity pass
// and the level with a real knight; its stat block, the shield that blocks physical hits from the front, the pace of
// its stabs, and its patrol (it turns at ledges, never at walls, while it sees no target).
#include "monsters/DemonArmor.h"

#include "combat/Weapon.h"
#include "monsters/DemonFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DemonArmorTest : public DemonFloorTest {
protected:
    std::shared_ptr<DemonArmor> armourAt(float px, float py, bool left)
    {
        EntityFactory::Making making;
        making.x = px;
        making.y = py;
        making.level = level.get();
        making.argument = left ? 1 : 0;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::DEMON_ARMOR).make(making);
        level->addEntity(made);
        return std::dynamic_pointer_cast<DemonArmor>(made);
    }
};

TEST_F(DemonArmorTest, StatBlockFollowsThePartyAndNewGamePlus)
{
    makeFloor(hall());
    struct Case {
        int players;
        bool newGamePlus;
        float hp;
        float speed;
        int stab;
    };
    const Case cases[] = {
        { 1, false, 56.f, 0.3f, 5 },
        { 2, false, 70.f, 0.3f, 5 },
        { 1, true, 112.f, 0.45f, 10 },
        { 4, true, 196.f, 0.45f, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto armour = armourAt(60.f, FLOOR - 15.f, false);
        EXPECT_FLOAT_EQ(armour->hp, c.hp);
        EXPECT_FLOAT_EQ(armour->speed, c.speed);
        EXPECT_EQ(armour->stabDamage, c.stab);
        EXPECT_FLOAT_EQ(armour->forceFactor, 0.4f) << "knock-back reaches it at 40 %";
        ASSERT_TRUE(armour->getWeapon()) << "it holds its lance";
        EXPECT_EQ(armour->getWeapon()->getAttackScriptName(), DemonArmor::STAB_SCRIPT);
        EXPECT_FALSE(armour->setChampion(1));
        armour->dead = true;
        armour->removeWhenDead = true;
    }
}

// A knight's blow from either side, physical or fire, with the armour facing right.
TEST_F(DemonArmorTest, ItsShieldTurnsAPhysicalHitFromTheFrontToOneDamage)
{
    struct Case {
        const char* name;
        float knightX; // the knight's centre; the armour's is 67.5
        DamageType type;
        float lost;
        const char* sound;
    };
    const Case cases[] = {
        { "a sword from the front", 100.f, DamageType::PHYSICAL, 1.f, "enemy/branch1/demon_armor_clang.wav" },
        { "a sword from behind", 30.f, DamageType::PHYSICAL, 10.f, "enemy/branch1/demon_armor_hurt.wav" },
        { "fire from the front", 100.f, DamageType::FIRE, 10.f, "enemy/branch1/demon_armor_hurt.wav" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFloor(hall());
        const auto knight = knightOn(c.knightX);
        const auto armour = armourAt(60.f, FLOOR - 15.f, false);
        gameStep();
        const float pace = armour->vx;
        const float before = armour->hp;
        DamageInfo blow(10, static_cast<int>(c.type), false, knight, knight);
        EXPECT_EQ(armour->hurt(blow), 1);
        EXPECT_FLOAT_EQ(before - armour->hp, c.lost);
        EXPECT_EQ(soundsPlayed(c.sound), 1);
        if (c.lost == 1.f)
            EXPECT_NEAR(armour->vx, 0.1f * pace, 1e-6f) << "a blocked hit slows it";
    }
}

TEST_F(DemonArmorTest, ItStabsNoSoonerThan60StepsAfterItCameAndThenAtMostOncePer30)
{
    makeFloor(hall());
    const auto knight = knightOn(85.f);
    const auto armour = armourAt(50.f, FLOOR - 15.f, false);
    std::vector<int> stabs;
    bool was = false;
    const float knightHp = knight->hp;
    for (int i = 0; i < 400; ++i) {
        gameStep();
        if (armour->stabbing() && !was)
            stabs.push_back(i);
        was = armour->stabbing();
    }
    ASSERT_GE(stabs.size(), 2u);
    EXPECT_GE(stabs.front(), 60);
    for (std::size_t k = 1; k < stabs.size(); ++k)
        EXPECT_GE(stabs[k] - stabs[k - 1], 30);
    EXPECT_LT(knight->hp, knightHp) << "the lance struck the knight";
}

// Without a target in sight it patrols: it turns (hops round) at a ledge, but keeps pressing against a wall.
TEST_F(DemonArmorTest, UnseeingItTurnsAtALedgeButNotAtAWall)
{
    const std::vector<std::string> shelf = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "##########...................#",
        "#............................#",
        "#............................#",
        "##############################",
    };
    struct Case {
        const char* name;
        float x;
        bool left;
        bool turns;
    };
    const Case cases[] = {
        { "walking right to the ledge", 120.f, false, true },
        { "walking left into the wall", 40.f, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFloor(shelf);
        const auto armour = armourAt(c.x, 64.f - 15.f, c.left);
        int turns = 0;
        bool facing = armour->facingLeft;
        for (int i = 0; i < 300; ++i) {
            gameStep();
            if (armour->facingLeft != facing)
                ++turns;
            facing = armour->facingLeft;
        }
        EXPECT_LT(armour->y, 64.f) << "it stayed on its shelf";
        if (c.turns)
            EXPECT_GE(turns, 1);
        else
            EXPECT_EQ(turns, 0);
    }
}

} // namespace
