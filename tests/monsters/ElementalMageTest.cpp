// The elemental mage as a floor runs it: made through the kind table, added to a real level with a real knight and
// stepped by the entity pass and the level. Its stat block, its elements and transitions, the spell each element
// chooses by distance and ground, what each release makes, its hits, and the lightning arc's end.
#include "monsters/ElementalMage.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// The same hall with a block two tiles high at columns 5 and 6: a knight on it stands above the mage's floor.
const std::vector<std::string> LEDGE = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#....##............#",
    "#....##............#",
    "####################",
};

class ElementalMageTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(11);
    }
    // A fresh level of the rows; whatever the previous one held leaves the world with it.
    void makeLevel(const std::vector<std::string>& rows)
    {
        players.clear();
        release();
        sounds.clear();
        CaveFloorTest::makeLevel(rows);
        recordSounds();
    }
    // A mage of the element, made by the kind table's make function the way the level generator makes one (rooms,
    // Entity::spawnEntity and the network make fire mages), placed and added to the level.
    std::shared_ptr<ElementalMage> mageAt(float px, float py, int element)
    {
        EntityFactory::Making making;
        making.x = px;
        making.y = py;
        making.level = level.get();
        making.argument = element;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::ELEMENTAL_MAGE).make(making);
        EXPECT_TRUE(made);
        level->addEntity(made);
        return std::dynamic_pointer_cast<ElementalMage>(made);
    }
    // Steps until the mage charges a spell (at most `limit` steps); false when it never did.
    bool untilCasting(ElementalMage& mage, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (mage.castTimer > 0)
                return true;
            gameStep();
        }
        return false;
    }
    template <class T> std::vector<std::shared_ptr<T>> made() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& e : entities)
            if (auto t = std::dynamic_pointer_cast<T>(e))
                found.push_back(t);
        return found;
    }
};

TEST_F(ElementalMageTest, StatsFollowThePartyTheElementNewGamePlusAndTheChampionLevel)
{
    makeLevel(HALL);
    struct Case {
        const char* what;
        int element;
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        float factor;
        float speedLow;
        float speedHigh;
        int fire, cold, electric, poison, armor;
    };
    const Case cases[] = {
        { "fire, one player", 0, 1, false, 0, 70.f, 1.f, 0.4f, 0.6f, 4, -1, 1, 1, 3 },
        { "ice, two players", 1, 2, false, 0, 87.5f, 1.1f, 0.3f, 0.5f, -1, 4, -1, 0, 5 },
        { "lightning, three players", 2, 3, false, 0, 105.f, 1.2f, 0.5f, 0.7f, 1, 1, 4, -1, 2 },
        { "fire, four players", 0, 4, false, 0, 122.5f, 1.3f, 0.4f, 0.6f, 4, -1, 1, 1, 3 },
        { "new game plus", 1, 1, true, 0, 150.f, 2.5f, 0.42f, 0.7f, -1, 4, -1, 0, 5 },
        { "champion", 2, 1, false, 1, 150.f, 2.f, 2.f, 2.f, 1, 1, 4, -1, 2 },
        { "new game plus champion walks at the champion's pace", 0, 2, true, 2, 187.5f, 2.2f, 2.f, 2.f, 4, -1, 1, 1,
            3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto mage = mageAt(100.f, 120.f, c.element);
        ASSERT_TRUE(mage);
        if (c.champion > 0) {
            EXPECT_TRUE(mage->setChampion(c.champion));
            EXPECT_TRUE(mage->spikeImmune);
            EXPECT_EQ(mage->getSheet(c.element, ElementalMage::IDLE)->getPaletteName(), "champion");
            EXPECT_EQ(mage->getTransitionSheet((c.element + 1) % 3, c.element)->getTicksPerFrame(), 0);
        }
        EXPECT_EQ(mage->element, c.element);
        EXPECT_FLOAT_EQ(mage->hp, c.hp);
        EXPECT_FLOAT_EQ(mage->maxHp, c.hp);
        EXPECT_NEAR(mage->spellDamageFactor, c.factor, 1e-5f);
        EXPECT_GE(mage->speed, c.speedLow);
        EXPECT_LE(mage->speed, c.speedHigh);
        EXPECT_EQ(mage->fireResistance, c.fire);
        EXPECT_EQ(mage->coldResistance, c.cold);
        EXPECT_EQ(mage->electricResistance, c.electric);
        EXPECT_EQ(mage->poisonResistance, c.poison);
        EXPECT_EQ(mage->armor, c.armor);
        EXPECT_EQ(mage->experienceValue, 5);
        EXPECT_FALSE(mage->removeWhenDead);
    }
}

TEST_F(ElementalMageTest, ANewMagePlaysItsFirstTransitionBeforeItCanCast)
{
    makeLevel(HALL);
    struct Case {
        int element;
        int previous;
        const char* sheet;
        int steps; // frames x 3: a sheet of 2 ticks a frame shows each frame on three steps
    };
    const Case cases[] = {
        { 0, 1, "monster/elemental-mage/ice_to_fire.png", 63 },
        { 1, 2, "monster/elemental-mage/lightning_to_ice.png", 66 },
        { 2, 0, "monster/elemental-mage/fire_to_lightning.png", 69 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        auto mage = mageAt(60.f + 80.f * c.element, 120.f, c.element);
        EXPECT_EQ(mage->previousElement, c.previous);
        EXPECT_FALSE(mage->ready);
        gameStep();
        ASSERT_NE(mage->getCurrentSprite(), nullptr);
        EXPECT_EQ(mage->getCurrentSprite()->getFileName(), c.sheet);
        gameSteps(c.steps - 3);
        EXPECT_FALSE(mage->ready) << "still changing";
        gameSteps(4);
        EXPECT_TRUE(mage->ready) << "the sheet has played";
        gameStep();
        EXPECT_NE(mage->getCurrentSprite()->getFileName(), c.sheet);
    }
    // Rooms and Entity::spawnEntity make fire mages; the make function refuses an element that is not one.
    EXPECT_EQ(spawn<ElementalMage>(EntityType::ELEMENTAL_MAGE, 40.f, 120.f, { 2 })->element, ElementalMage::FIRE);
    EXPECT_EQ(mageAt(40.f, 120.f, 3)->element, ElementalMage::FIRE);
}

// Each element charges one of its two spells by the distance to its target (lightning: by the ground between
// them), and the release makes what the spell is made of with the damage the party scales.
TEST_F(ElementalMageTest, EachElementChoosesItsSpellAndTheReleaseMakesIt)
{
    struct Case {
        const char* what;
        const std::vector<std::string>* rows;
        int element;
        float knightX;
        float knightY;
        float mageX;
        int kind;
    };
    const Case cases[] = {
        { "fire, far: a fireball", &HALL, 0, 60.f, 120.f, 170.f, 0 },
        { "fire, near: embers", &HALL, 0, 60.f, 120.f, 100.f, 1 },
        { "ice, near: a frost nova", &HALL, 1, 60.f, 120.f, 100.f, 2 },
        { "ice, far: an icebolt", &HALL, 1, 60.f, 120.f, 170.f, 3 },
        { "lightning, knight up on a block: the lightning ball", &LEDGE, 2, 84.f, 80.f, 130.f, 4 },
        { "lightning, on the same floor: the lance", &HALL, 2, 60.f, 120.f, 100.f, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLevel(*c.rows);
        const auto knight = addPlayer(c.knightX, c.knightY);
        passes(20);
        auto mage = mageAt(c.mageX, 120.f, c.element);
        ASSERT_TRUE(untilCasting(*mage)) << mage->describeState();
        EXPECT_EQ(mage->spellKind, c.kind);
        EXPECT_GE(mage->alertCounter, ElementalMage::ENGAGED);
        EXPECT_EQ(soundsPlayed("enemy/act4/elemental_mage_casting.wav"), 1);
        const int duration = mage->castDuration;
        const int durations[] = { 100, 80, 60, 60, 110, 80 };
        EXPECT_EQ(duration, durations[c.kind]);
        if (c.kind == 4) {
            gameStep();
            ASSERT_TRUE(mage->getArc()) << "the arc crackles while the ball charges";
        }
        for (int i = 0; i < duration + 5 && mage->castTimer > 0; ++i)
            gameStep();
        EXPECT_EQ(mage->castTimer, 0);
        EXPECT_GE(mage->castCooldown, 29);
        EXPECT_FALSE(mage->getArc()) << "the arc ends with the release";

        const auto projectiles = made<Projectile>();
        const auto spells = made<SpellEntity>();
        auto ofKind = [&](int kind) {
            return static_cast<int>(std::count_if(projectiles.begin(), projectiles.end(),
                [&](const auto& p) { return p->projectileType == kind && p->team == mage->team; }));
        };
        switch (c.kind) {
        case 0: {
            ASSERT_EQ(ofKind(Projectile::FIREBALL), 1);
            const auto& ball = *std::find_if(projectiles.begin(), projectiles.end(),
                [](const auto& p) { return p->projectileType == Projectile::FIREBALL; });
            EXPECT_EQ(ball->lifetime, 300);
            EXPECT_FLOAT_EQ(ball->intensity, 0.8f);
            EXPECT_GE(ball->damage, 15);
            EXPECT_LE(ball->damage, 20);
            EXPECT_LT(ball->vx, 0.f) << "towards the knight";
            EXPECT_EQ(soundsPlayed("enemy/act1/dragon_fireball1.wav"), 1);
            break;
        }
        case 1:
            EXPECT_EQ(ofKind(Projectile::EMBER), 5);
            for (const auto& p : projectiles)
                if (p->projectileType == Projectile::EMBER) {
                    EXPECT_TRUE(p->blueFire);
                    EXPECT_EQ(p->damage, 6);
                }
            break;
        case 2: {
            ASSERT_EQ(spells.size(), 1u);
            EXPECT_EQ(spells[0]->spellType, SpellEntity::FROST_NOVA);
            EXPECT_EQ(spells[0]->minDamage, 7);
            EXPECT_EQ(spells[0]->maxDamage, 10);
            EXPECT_EQ(soundsPlayed("misc/freeze.wav"), 1);
            break;
        }
        case 3:
            ASSERT_EQ(ofKind(Projectile::ICEBOLT), 1);
            for (const auto& p : projectiles)
                if (p->projectileType == Projectile::ICEBOLT) {
                    EXPECT_EQ(p->lifetime, 300);
                    EXPECT_GE(p->damage, 10);
                    EXPECT_LE(p->damage, 15);
                }
            break;
        case 4:
            EXPECT_EQ(ofKind(Projectile::SPARK_BALL), 1);
            break;
        case 5: {
            ASSERT_EQ(spells.size(), 1u);
            EXPECT_EQ(spells[0]->spellType, SpellEntity::ELEC_LANCE);
            EXPECT_EQ(spells[0]->minDamage, 10);
            EXPECT_EQ(spells[0]->maxDamage, 20);
            EXPECT_EQ(spells[0]->timerStart, 5);
            EXPECT_LE(spells[0]->width, 90.f);
            EXPECT_FALSE(made<SpecialEffect>().empty()) << "the bolt along the lance";
            EXPECT_EQ(soundsPlayed("misc/electricity.wav"), 1);
            break;
        }
        default:
            break;
        }
        (void)knight;
    }
}

// The aim is the way to the target's centre; a target whose centre lies on the mage's own gives no way, and the
// spell goes straight ahead instead of flying off with a velocity that is not a number.
TEST_F(ElementalMageTest, ASpellReleasedAtATargetOnTheMagesOwnCentreFliesStraightAhead)
{
    makeLevel(HALL);
    const auto knight = addPlayer(60.f, 120.f);
    passes(20);
    auto mage = mageAt(170.f, 120.f, ElementalMage::ICE);
    ASSERT_TRUE(untilCasting(*mage));
    ASSERT_EQ(mage->spellKind, 3);
    while (mage->castTimer > 1)
        gameStep();
    // The knight comes to stand on the mage as the icebolt leaves.
    knight->x = mage->getCenterX() - knight->width / 2.f;
    knight->y = mage->getCenterY() - knight->height / 2.f;
    mage->step();
    const auto bolts = made<Projectile>();
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_TRUE(std::isfinite(bolts[0]->vx) && std::isfinite(bolts[0]->vy));
    EXPECT_FLOAT_EQ(std::fabs(bolts[0]->vx), 2.f);
    EXPECT_FLOAT_EQ(bolts[0]->vy, 0.f);
}

TEST_F(ElementalMageTest, ElementsChangeInTheFightAndEachChangePlaysItsTransition)
{
    makeLevel(HALL);
    addPlayer(60.f, 120.f);
    passes(20);
    auto mage = mageAt(120.f, 120.f, ElementalMage::FIRE);
    std::vector<int> elements = { mage->element };
    int switches = 0;
    for (int i = 0; i < 900; ++i) {
        gameStep();
        if (mage->element != elements.back()) {
            elements.push_back(mage->element);
            ++switches;
            EXPECT_EQ(mage->previousElement, elements[elements.size() - 2]);
            EXPECT_EQ(mage->element, (mage->previousElement + 1) % 3) << "fire, ice, lightning, fire...";
            EXPECT_FALSE(mage->ready);
        }
    }
    EXPECT_GE(switches, 2);
    EXPECT_EQ(soundsPlayed("enemy/act4/elemental_mage_switch.wav"), switches);
}

TEST_F(ElementalMageTest, HitsShakeItABlowOfMoreThanOnePlaysTheHurtSoundAndItDiesWithItsLoot)
{
    makeLevel(HALL);
    const auto knight = addPlayer(60.f, 120.f);
    auto mage = mageAt(200.f, 120.f, ElementalMage::ICE);
    auto other = mageAt(200.f, 120.f, ElementalMage::FIRE);
    // Past its first transition.
    gameSteps(80);
    ASSERT_TRUE(mage->ready);
    EXPECT_TRUE(mage->ignoresCollisionWith(other)) << "two mages pass through each other";
    EXPECT_FALSE(mage->ignoresCollisionWith(knight));

    DamageInfo scratch(1, static_cast<int>(DamageType::PURE), false, knight, knight);
    ASSERT_EQ(mage->hurt(scratch), 1);
    EXPECT_EQ(mage->shakeTimer, ElementalMage::SHAKE_STEPS);
    EXPECT_EQ(soundsPlayed("enemy/act4/elemental_mage_hurt.wav"), 0);
    DamageInfo blow(10, static_cast<int>(DamageType::PURE), false, knight, knight);
    ASSERT_EQ(mage->hurt(blow), 1);
    EXPECT_EQ(soundsPlayed("enemy/act4/elemental_mage_hurt.wav"), 1);
    gameStep();
    EXPECT_EQ(mage->getCurrentSprite(), mage->getSheet(ElementalMage::ICE, ElementalMage::HURT));

    DamageInfo kill(500, static_cast<int>(DamageType::PURE), false, knight, knight);
    ASSERT_EQ(mage->hurt(kill), 1);
    EXPECT_TRUE(mage->dead);
    EXPECT_EQ(level->killCounts[EntityType::ELEMENTAL_MAGE], 1);
    gameStep();
    EXPECT_EQ(mage->getCurrentSprite(), mage->getSheet(ElementalMage::ICE, ElementalMage::DIE));
    EXPECT_FALSE(mage->solid);
    EXPECT_EQ(mage->shakeTimer, 0);
    EXPECT_NE(std::find(entities.begin(), entities.end(), mage), entities.end()) << "the body stays";
    int coins = 0;
    for (const auto& e : entities)
        if (e->type == EntityType::ITEM && e->getItemType() == 0)
            ++coins;
    EXPECT_GE(coins, 1);
}

} // namespace
