// The poltergeist: it takes charge of the crates in its area, lifts one for each step an opponent lingers,
// hurls the floating ones 30 steps apart, ends when it has nothing left to haunt, and cannot be hurt.

#include "monsters/Poltergeist.h"

#include "entity/EntityFactory.h"
#include "monsters/WaterCreatureWorld.h"
#include "objects/Doodad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A room with its floor top at y = 96.
const std::vector<std::string> ROOM = {
    "##############",
    "#............#",
    "#............#",
    "#............#",
    "#............#",
    "#............#",
    "##############",
};

class PoltergeistTest : public WaterCreatureWorld {
protected:
    void SetUp() override
    {
        WaterCreatureWorld::SetUp();
        makeLevel(ROOM);
    }

    // A crate from the kind table, as the level generator makes one, standing on the floor.
    std::shared_ptr<Doodad> crate(float px)
    {
        EntityFactory::Making making;
        making.argument = Doodad::DOODAD_CRATE;
        making.level = level;
        auto doodad = std::dynamic_pointer_cast<Doodad>(EntityFactory::getKind(EntityType::DOODAD).make(making));
        doodad->x = px;
        doodad->y = 96.f - doodad->height;
        return add(doodad);
    }

    // The haunt over x 40..90, y 46..96, with three crates inside it.
    std::shared_ptr<Poltergeist> hauntWithCrates()
    {
        auto haunt = add(std::make_shared<Poltergeist>(40.f, 46.f));
        for (float px : { 44.f, 60.f, 76.f })
            crates.push_back(crate(px));
        stepWorld(2);
        return haunt;
    }

    std::vector<std::shared_ptr<Doodad>> crates;
};

TEST_F(PoltergeistTest, WithNothingToHauntItEndsOnItsFourthStep)
{
    auto haunt = add(std::make_shared<Poltergeist>(40.f, 20.f));
    stepWorld(3);
    EXPECT_FALSE(haunt->dead);
    stepWorld();
    EXPECT_TRUE(haunt->dead);
    stepWorld();
    EXPECT_FALSE(inWorld(haunt));
    EXPECT_EQ(level->killCounts[EntityType::POLTERGEIST], 0);
}

TEST_F(PoltergeistTest, ItTakesTheCratesAndLiftsOneForEachStepAnOpponentLingers)
{
    auto haunt = hauntWithCrates();
    ASSERT_EQ(haunt->potTargets.size(), 3u);
    auto player = standingPlayer(65.f, 60.f);
    stepWorld(); // the first touch lifts nothing
    EXPECT_TRUE(haunt->telepathicTargets.empty());
    for (std::size_t lifted = 1; lifted <= 3; ++lifted) {
        stepWorld();
        EXPECT_EQ(haunt->telepathicTargets.size(), lifted);
        EXPECT_EQ(haunt->potTargets.size(), 3u - lifted);
    }
    EXPECT_EQ(haunt->target, player);
    stepWorld(10);
    EXPECT_FALSE(haunt->dead);
}

TEST_F(PoltergeistTest, FloatingCratesAreHurledAtTheLastOpponentThirtyStepsApart)
{
    auto haunt = hauntWithCrates();
    auto player = standingPlayer(65.f, 60.f);
    stepWorld(4);
    ASSERT_EQ(haunt->telepathicTargets.size(), 3u);
    // The player steps aside to the right; the crates follow it there.
    player->x = 170.f;
    std::vector<int> throws;
    for (int i = 0; i < 120 && !haunt->telepathicTargets.empty(); ++i) {
        const std::vector<std::shared_ptr<Unit>> before = haunt->telepathicTargets;
        stepWorld();
        if (haunt->telepathicTargets.size() < before.size()) {
            throws.push_back(i);
            EXPECT_GT(before.front()->vx, 1.f); // towards the player on the right
        }
    }
    ASSERT_EQ(throws.size(), 3u);
    EXPECT_EQ(throws[1] - throws[0], Poltergeist::THROW_INTERVAL);
    EXPECT_EQ(throws[2] - throws[1], Poltergeist::THROW_INTERVAL);
}

TEST_F(PoltergeistTest, NoWeaponSpellOrElementHurtsIt)
{
    auto haunt = add(std::make_shared<Poltergeist>(40.f, 20.f));
    for (DamageType type : { DamageType::PHYSICAL, DamageType::PURE, DamageType::FIRE, DamageType::COLD,
             DamageType::ELECTRIC, DamageType::POISON, DamageType::ACID }) {
        DamageInfo hit(500, static_cast<int>(type), true, nullptr, nullptr);
        EXPECT_EQ(haunt->hurt(hit), 0);
    }
    EXPECT_FLOAT_EQ(haunt->hp, 420.f);
    EXPECT_FALSE(haunt->dead);
    EXPECT_FALSE(haunt->targetable);
    EXPECT_FALSE(haunt->setChampion(1));
}

} // namespace
