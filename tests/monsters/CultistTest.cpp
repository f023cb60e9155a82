// The cultist as the ruins run it: made through the kind table with its kind, stepped by the entity pass and the
// level with a real knight. What each kind casts within reach (a summoner makes one real demon, once a level, and
// shoots afterwards; a champion only casts ice bolts; a summoned cultist never summons) and a hit that breaks a
// cast.
#include "monsters/Cultist.h"

#include "combat/Projectile.h"
#include "monsters/DemonArmor.h"
#include "monsters/DemonDog.h"
#include "monsters/DemonFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CultistTest : public DemonFloorTest {
protected:
    std::shared_ptr<Cultist> cultistAt(float px, float py, int kind)
    {
        return spawn<Cultist>(EntityType::CULTIST, px, py, { kind });
    }
    int shotsOfKind(int kind) const
    {
        int n = 0;
        for (const auto& e : entities)
            if (const auto* shot = dynamic_cast<const Projectile*>(e.get()); shot && shot->projectileType == kind)
                ++n;
        return n;
    }
    // Runs steps until the predicate holds (true) or the steps run out (false).
    template <class F> bool stepUntil(int most, F done)
    {
        for (int i = 0; i < most; ++i) {
            gameStep();
            if (done())
                return true;
        }
        return false;
    }
};

TEST_F(CultistTest, StatBlockOfPlainChampionAndNewGamePlusCultists)
{
    makeFloor(hall());
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        float speed;
        int cold;
        int bolt;
    };
    const Case cases[] = {
        { 1, 0, false, 16.f, 0.7f, 0, 5 },
        { 2, 1, false, 100.f, 1.f, 4, 5 },
        { 1, 0, true, 48.f, 0.91f, 0, 15 },
        // New game plus comes last: a champion there keeps its cold resistance.
        { 4, 1, true, 84.f, 0.91f, 4, 19 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto cultist = cultistAt(100.f, 40.f, 1);
        if (c.champion > 0)
            EXPECT_TRUE(cultist->setChampion(c.champion));
        EXPECT_FLOAT_EQ(cultist->hp, c.hp);
        EXPECT_FLOAT_EQ(cultist->speed, c.speed);
        EXPECT_EQ(cultist->coldResistance, c.cold);
        EXPECT_EQ(cultist->boltDamage, c.bolt);
        EXPECT_EQ(cultist->experienceValue, 5);
        EXPECT_EQ(cultist->getPaletteName(), c.champion > 0 ? "champion" : "");
        cultist->dead = true;
        cultist->removeWhenDead = true;
    }
}

// Each case: a cultist of a kind meets a knight. What it made after its first casts, and once its summon (if any)
// was killed, what it cast next.
TEST_F(CultistTest, WithinReachEachKindCastsItsOwnWay)
{
    struct Case {
        const char* name;
        int kind;
        int champion;
        bool summoned; // the cultist came by a respawn (or a summoner) itself
        EntityType summon; // PLAYER: none
        int shot; // the projectile it shoots
    };
    const Case cases[] = {
        { "a dog summoner", 1, 0, false, EntityType::DEMON_DOG, Projectile::CULTIST },
        { "an armour summoner", 2, 0, false, EntityType::DEMON_ARMOR, Projectile::CULTIST },
        { "a summoner that was summoned itself", 1, 0, true, EntityType::PLAYER, Projectile::CULTIST },
        { "a champion summoner", 2, 1, false, EntityType::PLAYER, Projectile::ICEBOLT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeFloor(hall());
        knightOn(220.f);
        const auto cultist = cultistAt(170.f, 60.f, c.kind);
        cultist->fadesWhenDead = c.summoned;
        if (c.champion > 0)
            cultist->setChampion(c.champion);
        if (c.summon != EntityType::PLAYER) {
            ASSERT_TRUE(stepUntil(1500, [&] { return !cultist->summons.empty(); })) << "it summoned";
            const std::shared_ptr<Entity> made = cultist->summons.front();
            EXPECT_EQ(made->type, c.summon);
            EXPECT_EQ(countOfType(c.summon), 1);
            EXPECT_TRUE(made->fadesWhenDead) << "a summon is not of the floor's population";
            EXPECT_EQ(cultist->frontMove(), Cultist::MOVE_HOVER);
            EXPECT_EQ(cultist->moveQueue.front().second, 120);
            // Its summon dies; it never summons again on this level.
            DamageInfo kill(1000, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
            static_cast<Unit&>(*made).hurt(kill);
        }
        ASSERT_TRUE(stepUntil(1500, [&] { return shotsOfKind(c.shot) > 0; })) << "it shot";
        gameSteps(600);
        EXPECT_EQ(cultist->summons.size(), c.summon != EntityType::PLAYER ? 1u : 0u);
        EXPECT_EQ(countOfType(EntityType::DEMON_DOG) + countOfType(EntityType::DEMON_ARMOR), 0);
        if (c.champion > 0)
            EXPECT_EQ(shotsOfKind(Projectile::CULTIST), 0) << "a champion only casts ice bolts";
        EXPECT_GE(soundsPlayed("enemy/branch1/cultist_mage_casting.wav"), 1);
        EXPECT_EQ(soundsPlayed("enemy/branch1/cultist_mage_alert.wav"), 1) << "it cried out once, when it was calm";
    }
}

TEST_F(CultistTest, AHitDuringACastLosesItAndItBacksAway)
{
    makeFloor(hall());
    const auto knight = knightOn(220.f);
    const auto cultist = cultistAt(170.f, 60.f, 0);
    ASSERT_TRUE(stepUntil(1000, [&] { return cultist->castTimer > 10; })) << "it began a cast";
    const std::int32_t cast = cultist->frontMove();
    DamageInfo blow(1, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    ASSERT_EQ(cultist->hurt(blow), 1);
    EXPECT_EQ(cultist->castTimer, 0);
    EXPECT_EQ(cultist->awareness, Cultist::FRIGHTENED);
    gameStep();
    ASSERT_EQ(cultist->moveQueue.size(), 1u);
    EXPECT_EQ(cultist->frontMove(), Cultist::MOVE_RECOIL) << "instead of " << cast;
    EXPECT_EQ(cultist->moveQueue.front().second, 29) << "30 steps, one of them run";
    gameSteps(29);
    EXPECT_EQ(shotsOfKind(Projectile::CULTIST), 0) << "the cast was lost";
    EXPECT_FALSE(knight->hasStatusEffect(STATUS_CURSED));
}

} // namespace
