// The start camp's caravan: made by the engine through the kind table at its fixed place, never by rooms, and a
// light that shows the camp around it.

#include "objects/Caravan.h"

#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CaravanTest, StandsAtItsPlaceAndLightsTheCampAroundIt)
{
    registerGameKinds();
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::CARAVAN);
    ASSERT_NE(line.make, nullptr);
    EXPECT_FALSE(line.fromRooms);
    EntityFactory::Making making;
    making.x = 500.f; // the place is fixed
    const std::shared_ptr<Entity> made = line.make(making);
    ASSERT_NE(made, nullptr);
    auto& caravan = static_cast<Caravan&>(*made);
    EXPECT_EQ(caravan.x, 76.f);
    EXPECT_EQ(caravan.y, 285.f);
    EXPECT_EQ(caravan.width, 50.f);
    EXPECT_FALSE(caravan.collidesWithTiles);
    EXPECT_FALSE(caravan.networked);

    Level level(1, 1, 40, 24, 9);
    caravan.level = &level;
    caravan.step();
    caravan.dimmed = true;
    caravan.step();
    ASSERT_EQ(level.revealEvents.size(), 2u);
    EXPECT_EQ(level.revealEvents[0].kind, Level::RevealEvent::DISC);
    EXPECT_EQ(level.revealEvents[0].px, 91.f);
    EXPECT_EQ(level.revealEvents[0].py, 320.f);
    EXPECT_EQ(level.revealEvents[0].radius, 7.f);
    EXPECT_EQ(level.revealEvents[1].radius, 2.f);
    caravan.level = nullptr;
}

} // namespace
