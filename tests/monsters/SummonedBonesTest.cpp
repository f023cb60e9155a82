// The skeletons as a floor runs them: made through the kind table or the way the necromancer and graves make them,
// added to a real level with real players, stepped by the entity pass and the level; their stat block, the fade-in
// and the rise, what each variant throws, corpses with and without a master, the necromancer's calls, and the
// replicated state.
#include "monsters/SummonedBones.h"

#include "../entity/EntityTestSupport.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives every test a flat, walled hall to start from, with entities added to a real level and
// stepped from there. Tests that need a fresh or different floor call release() and build another.
// Skeletons come from the kind table through spawn, or from summon when a test needs a chosen
// variant, a master or the fade-in.
class SummonedBonesTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        makeHall();
    }
    void makeHall()
    {
        makeLevel({
            "####################",
            "#..................#",
            "#..................#",
            "#..................#",
            "####################",
        });
    }
    // As the necromancer raises one: in the level, linked to its master, fading in, worth nothing.
    std::shared_ptr<SummonedBones> summon(float px, float py, int variant, const std::shared_ptr<Entity>& master)
    {
        // The links and flags are written before initSprites, which also works out the stats, so a
        // field that feeds them has to be in place by then. The link to the master is weak: the
        // skeleton does not keep its necromancer alive, and passing null gives a skeleton with no
        // master.
        auto bones = std::make_shared<SummonedBones>(px, py, variant);
        std::shared_ptr<Entity> added = bones;
        level->addEntity(added);
        bones->necromancer = master;
        bones->goldMin = bones->goldMax = 0;
        bones->experienceValue = 0;
        bones->materializing = true;
        bones->initSprites();
        return bones;
    }
    // A stand-in for the necromancer: a unit of the necromancer's kind on the monsters' side.
    std::shared_ptr<TestUnit> addNecromancer(float px, float py)
    {
        auto necromancer = std::make_shared<TestUnit>(EntityType::BOSS_NECROMANCER, 1);
        necromancer->x = px;
        necromancer->y = py;
        // Plenty of health, because several tests depend on the master still living after hundreds
        // of steps.
        necromancer->hp = necromancer->maxHp = 1000.f;
        std::shared_ptr<Entity> added = necromancer;
        level->addEntity(added);
        return necromancer;
    }
    // The projectiles in the level, those that ended this step included.
    std::vector<std::shared_ptr<Projectile>> projectiles() const
    {
        // The pointers returned are shared, so a caller can go on examining a projectile after the
        // level has dropped it.
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities)
            if (auto p = std::dynamic_pointer_cast<Projectile>(e))
                found.push_back(p);
        return found;
    }
};

// ---- Stat block ----

TEST_F(SummonedBonesTest, StatBlockFollowsPartyNewGamePlusAndEmpowermentAndNeverAChampion)
{
    struct Case {
        int players;
        bool newGamePlus;
        bool empowered;
        float hp;
        int baseDamage;
        float speed;
    };
    // The rows fit 16 hp plus 4 for each player after the first, and a base damage of players
    // minus one, with 10 more in new game plus: three players give 2, or 12 there. Being empowered
    // raises the speed from 0.7 to 1.2 and leaves the three-player hp of 24 and damage of 2 as
    // they are.
    const Case cases[] = {
        { 1, false, false, 16.f, 0, 0.7f },
        { 2, false, false, 20.f, 1, 0.7f },
        { 3, false, true, 24.f, 2, 1.2f },
        { 3, true, false, 45.f, 12, 0.7f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus);
        // Party size and new game plus go into the level before the skeleton is made, since its
        // stats are worked out from them.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto bones = spawn<SummonedBones>(EntityType::SUMMONED_BONES, 40.f, 49.f);
        EXPECT_EQ(bones->variant, SummonedBones::BONE_THROWER) << "rooms place bone throwers";
        bones->empowered = c.empowered;
        // Called after empowered is set, so that the speed is worked out with the flag in place.
        bones->initSprites();
        EXPECT_FLOAT_EQ(bones->hp, c.hp);
        EXPECT_FLOAT_EQ(bones->maxHp, c.hp);
        EXPECT_EQ(bones->baseDamage, c.baseDamage);
        EXPECT_FLOAT_EQ(bones->speed, c.speed);
        EXPECT_FALSE(bones->setChampion(1));
        EXPECT_EQ(bones->championLevel, 0);
        // The lifetime is drawn in whole multiples of 60 above 420, which allows nine values: 420,
        // 480 and so on to 900. A value such as 450 is inside the range but fails the remainder
        // check.
        EXPECT_GE(bones->lifetime, 420);
        EXPECT_LE(bones->lifetime, 900);
        EXPECT_EQ((bones->lifetime - 420) % 60, 0);
        bones->dead = true;
        bones->removeWhenDead = true;
    }
}

// ---- Fading in, rising, hits ----

TEST_F(SummonedBonesTest, ASummonedSkeletonTakesNoHitsWhileItFadesInAndACorpseTakesNone)
{
    const auto player = addPlayer(250.f, 52.f);
    const auto master = addNecromancer(20.f, 48.f);
    const auto bones = summon(120.f, 49.f, SummonedBones::SWORD, master);
    DamageInfo blow(3, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    gameSteps(10);
    EXPECT_TRUE(bones->materializing);
    EXPECT_FALSE(bones->collidesWithEntities);
    EXPECT_EQ(bones->hurt(blow), 0);
    EXPECT_FLOAT_EQ(bones->hp, bones->maxHp);
    // With the 10 steps before, this makes 31, just past the 30 of the fade-in.
    gameSteps(21);
    EXPECT_FALSE(bones->materializing) << "30 steps of fade-in";
    EXPECT_TRUE(bones->collidesWithEntities);
    // hurt returns 1 for a hit that lands and 0 for one refused, not the damage dealt: the blow of
    // 3 and the one of 500 both give 1. The first has to leave the skeleton alive for the second
    // to count.
    EXPECT_EQ(bones->hurt(blow), 1);
    DamageInfo kill(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    EXPECT_EQ(bones->hurt(kill), 1);
    EXPECT_TRUE(bones->dead);
    EXPECT_EQ(bones->hurt(kill), 0);
    EXPECT_EQ(countOfType(EntityType::ITEM, 0), 0) << "the necromancer's skeletons leave no gold";
}

TEST_F(SummonedBonesTest, ASkeletonOutOfAGraveRisesForTwoSecondsUntouchableThenFightsWithSlowerAttacks)
{
    const auto player = addPlayer(140.f, 52.f);
    // Placed 9 higher than the 49 used in the other tests, so that a fall during the rise would
    // show as a change of y.
    const auto bones = spawn<SummonedBones>(EntityType::SUMMONED_BONES, 120.f, 40.f);
    bones->riseFromGrave();
    const float y0 = bones->y;
    gameSteps(60);
    EXPECT_EQ(bones->riseCounter, 60);
    EXPECT_TRUE(bones->spikeImmune) << "hazards spare a rising skeleton";
    EXPECT_FALSE(bones->collidesWithEntities);
    EXPECT_FLOAT_EQ(bones->y, y0) << "no gravity, no AI while it climbs out";
    EXPECT_EQ(bones->attackCooldown, 0);
    // 121 steps in all. The counter advances by one a step and then rests at RISE_STEPS instead of
    // counting on.
    gameSteps(61);
    EXPECT_EQ(bones->riseCounter, SummonedBones::RISE_STEPS);
    EXPECT_FALSE(bones->spikeImmune);
    bool attacked = false;
    for (int i = 0; i < 600 && !attacked; ++i) {
        gameStep();
        // The loop stops at the first attack that leaves a cool-down above 60; a shorter one does
        // not count as the slower attack of a risen skeleton.
        attacked = bones->attackCooldown > 60;
    }
    EXPECT_TRUE(attacked) << "a risen skeleton's cool-down is three times as long";
}

// ---- What each variant throws ----

TEST_F(SummonedBonesTest, EachVariantReleasesItsProjectileAtTheEndOfItsCast)
{
    struct Case {
        const char* name;
        int variant;
        int players;
        bool newGamePlus;
        int kind;
        int damageMin;
        int damageMax;
    };
    const Case cases[] = {
        { "bone thrower, base damage 0: bones of 1", SummonedBones::BONE_THROWER, 1, false, Projectile::BONE, 1, 1 },
        { "bone thrower, base damage 1: bones of 1", SummonedBones::BONE_THROWER, 2, false, Projectile::BONE, 1, 1 },
        { "bone thrower, base damage 13: 1 to 13", SummonedBones::BONE_THROWER, 4, true, Projectile::BONE, 1, 13 },
        { "lightning mage", SummonedBones::LIGHTNING_MAGE, 1, false, Projectile::SPARK_BALL, 15, 15 },
        { "poison mage", SummonedBones::POISON_MAGE, 1, false, Projectile::PESTILENCE, 3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own level and player, so projectiles from the row before cannot be
        // counted in this one.
        release();
        players.clear();
        makeHall();
        // The party size is set by hand because just one player is really added. Four players in
        // new game plus give the base damage of 13 in the third row: 3 for the extra players and
        // 10 for the mode.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto player = addPlayer(150.f, 52.f);
        const auto bones = std::make_shared<SummonedBones>(120.f, 49.f, c.variant);
        std::shared_ptr<Entity> added = bones;
        level->addEntity(added);
        // Keeping shared pointers stops a finished projectile's address from being reused, so
        // comparing pointers tells a new shot from one already seen in an earlier step.
        std::vector<std::shared_ptr<Projectile>> shots;
        for (int i = 0; i < 900 && shots.size() < 3; ++i) {
            gameStep();
            // Renewed each step, as the loop may run for 900 steps and a lifetime can be as short
            // as 420; otherwise the skeleton could crumble before it has thrown.
            bones->lifetime = 500;
            // The lightning mage's spark throws arcs of its own as it flies: only the skeleton's own shots count.
            for (const auto& p : projectiles())
                if (static_cast<int>(p->projectileType) == c.kind
                    && std::find(shots.begin(), shots.end(), p) == shots.end())
                    shots.push_back(p);
        }
        ASSERT_FALSE(shots.empty());
        for (const auto& shot : shots) {
            EXPECT_GE(shot->damage, c.damageMin);
            EXPECT_LE(shot->damage, c.damageMax);
            EXPECT_EQ(shot->team, bones->team);
        }
    }
}

// ---- Corpses and crumbling ----

TEST_F(SummonedBonesTest, ACorpseWithALivingMasterStaysAndOneWithoutFadesOutInSixtySteps)
{
    struct Case {
        const char* name;
        bool master;
        bool removed;
    };
    for (const Case c : { Case { "with a living master", true, false }, Case { "without a master", false, true } }) {
        SCOPED_TRACE(c.name);
        release();
        makeHall();
        // The necromancer stands in the level in both rows. Only the link differs, so it is the
        // link that decides whether the corpse stays.
        const auto master = addNecromancer(20.f, 48.f);
        const auto bones
            = summon(120.f, 49.f, SummonedBones::SWORD, c.master ? std::shared_ptr<Entity>(master) : nullptr);
        gameSteps(40);
        bones->crumble();
        EXPECT_TRUE(bones->dead);
        EXPECT_FLOAT_EQ(bones->hp, 0.f);
        // Far beyond the 60 steps of the fade-out, so a corpse still here is being kept, not just
        // slow to go.
        gameSteps(200);
        EXPECT_EQ(inLevel(bones), !c.removed);
    }
}

TEST_F(SummonedBonesTest, ASkeletonCrumblesAtTheEndOfItsLifeAndAfterLosingSightOfItsMaster)
{
    const auto master = addNecromancer(20.f, 48.f);
    const auto shortLived = summon(60.f, 49.f, SummonedBones::SWORD, master);
    shortLived->lifetime = 40;
    // The lifetime runs during the fade-in too: of these 40 steps the first 30 are spent fading
    // in, and the skeleton still dies on the 40th.
    gameSteps(39);
    EXPECT_FALSE(shortLived->dead);
    gameStep();
    EXPECT_TRUE(shortLived->dead);

    // Behind a wall from its master: after 240 steps unseen, one chance in ten a step.
    release();
    makeLevel({
        "####################",
        "#........#.........#",
        "#........#.........#",
        "#........#.........#",
        "####################",
    });
    const auto walledOff = addNecromancer(20.f, 48.f);
    const auto lost = summon(250.f, 49.f, SummonedBones::SWORD, walledOff);
    // Long enough that old age cannot be the cause of death within the 450 steps that follow.
    lost->lifetime = 5000;
    gameSteps(200);
    EXPECT_FALSE(lost->dead);
    // The first 200 steps end before the limit of 240, so the skeleton must still be alive there.
    // By 450 it has had around 200 chances of one in ten, and the odds of surviving them all are
    // below one in a million.
    gameSteps(250);
    EXPECT_TRUE(lost->dead);
}

TEST_F(SummonedBonesTest, TheNecromancerRattlesACorpseOnceAndBurstsItIntoABoneCloud)
{
    const auto player = addPlayer(250.f, 52.f);
    const auto master = addNecromancer(20.f, 48.f);
    const auto bones = summon(120.f, 49.f, SummonedBones::BONE_THROWER, master);
    gameSteps(40);
    bones->crumble();
    bones->rattle();
    bones->rattle();
    gameSteps(50);
    EXPECT_TRUE(bones->rattled);
    EXPECT_EQ(bones->rattleCounter, 50);
    // The call without a target comes first because a successful burst marks the corpse for
    // removal.
    bones->explode(nullptr);
    EXPECT_FALSE(bones->removeWhenDead) << "no target, no burst";
    bones->explode(player);
    EXPECT_TRUE(bones->removeWhenDead);
    // The cloud is in the level as soon as explode returns, while the corpse itself leaves on the
    // next step.
    const auto shots = projectiles();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(static_cast<int>(shots.front()->projectileType), static_cast<int>(Projectile::BONE_CLOUD));
    gameStep();
    EXPECT_FALSE(inLevel(bones));
}

// ---- Replicated state ----

TEST_F(SummonedBonesTest, AClientCopyShowsTheVariantAndStateItReceivesAndAdoptsTheNecromancer)
{
    const auto master = addNecromancer(20.f, 48.f);
    for (int variant = 0; variant < SummonedBones::VARIANT_COUNT; ++variant) {
        SCOPED_TRACE(variant);
        const auto bones = summon(120.f, 49.f, variant, master);
        bones->empowered = variant == 1;
        // Five steps leave the skeleton in the middle of its fade-in, so the copy has a running
        // timer to reproduce. The stun is set afterwards, so no step can change the 12 before the
        // state is packed.
        gameSteps(5);
        bones->stunTimer = 12;
        const EntityState state = bones->getEntityState();
        const auto copy = clientCopy<SummonedBones>(EntityType::SUMMONED_BONES, state);
        EXPECT_EQ(copy->variant, variant);
        EXPECT_EQ(copy->materializing, bones->materializing);
        EXPECT_EQ(copy->fadeInTimer, bones->fadeInTimer);
        EXPECT_EQ(copy->stunTimer, 12);
        EXPECT_EQ(copy->necromancer.lock(), master) << "the level's only necromancer";
        ASSERT_TRUE(copy->weapon.lock());
        EXPECT_EQ(copy->weapon.lock()->getAttackScriptName(),
            variant == 0 ? "summonedbones-melee" : "summonedbones-mage-cast");
        // Both sides choose their sprite from their own fields, so equal file names show that the
        // state carried what the choice needs.
        copy->updateSprite();
        bones->updateSprite();
        ASSERT_NE(copy->currentSprite, nullptr);
        EXPECT_EQ(copy->currentSprite->getFileName(), bones->currentSprite->getFileName());
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        // Without this mark the corpses would stay for their living master and still be there when
        // the next variant is tried.
        copy->removeWhenDead = true;
        copy->crumble();
        bones->removeWhenDead = true;
        bones->crumble();
    }
}

TEST_F(SummonedBonesTest, ReceivedStatesOutsideTheirTablesAreRefusedAndLogged)
{
    const auto bones = spawn<SummonedBones>(EntityType::SUMMONED_BONES, 120.f, 49.f);
    gameSteps(2);
    const EntityState good = bones->getEntityState();
    const auto copy = clientCopy<SummonedBones>(EntityType::SUMMONED_BONES, good);
    struct Case {
        const char* name;
        void (*spoil)(EntityState&);
        const char* logged;
    };
    // The variant takes bits 13 to 15 of flags and the stun the bits from 16 up; the fade-in is in
    // the upper half of flags2 and the rise in flags3. Three bits can hold 0 to 7 but the variants
    // end at 3, so 4 is the first value refused. The unsigned literals matter: 40000 shifted by 16
    // is 2621440000, too large for a signed 32-bit integer.
    const Case cases[] = {
        { "variant 4", [](EntityState& s) { s.flags = (s.flags & ~(7u << 13)) | (4u << 13); },
            "refused a state of variant 4" },
        { "variant 7", [](EntityState& s) { s.flags |= 7u << 13; }, "refused a state of variant 7" },
        { "a stun of 40000 steps", [](EntityState& s) { s.flags |= 40000u << 16; }, "refused a stun" },
        { "a fade-in of 900 steps", [](EntityState& s) { s.flags2 = 900u * 65536u; }, "refused a stun" },
        { "a rise of 5000 steps", [](EntityState& s) { s.flags3 = 5000u; }, "refused a stun" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityState bad = good;
        // The new position and the dead bit are valid in themselves. They are there to show if
        // part of a refused state gets through.
        bad.x += 30.f;
        bad.flags |= 2u; // dead
        c.spoil(bad);
        // One copy serves all the rows, which works because a refused state leaves it as the good
        // one made it. No step runs in the loop, so x cannot drift either.
        copy->setEntityState(bad);
        EXPECT_TRUE(logContains(std::string("SummonedBones::setEntityState: ") + c.logged));
        EXPECT_FALSE(copy->dead) << "nothing of the state is taken";
        EXPECT_FLOAT_EQ(copy->x, good.x);
        EXPECT_EQ(copy->variant, SummonedBones::BONE_THROWER);
    }
}

} // namespace
