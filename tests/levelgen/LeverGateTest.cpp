// A lever gate of the built-in world in play: a room of the world that holds one, loaded into a level of its own
// with its entities made as a floor makes them and stepped by the engine's entity pass.
#include "levelgen/BuiltInWorld.h"

#include "entity/DamageInfo.h"
#include "level/Room.h"
#include "objects/FallingDoor.h"
#include "objects/Lever.h"
#include "player/PlayerLevelTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LeverGateTest : public PlayerLevelTest {
protected:
    void passSteps(int steps)
    {
        for (int i = 0; i < steps; ++i)
            pass();
    }
    template <class T> std::shared_ptr<T> first(EntityType type) const
    {
        for (const std::shared_ptr<Entity>& entity : entities)
            if (entity->type == type)
                return std::dynamic_pointer_cast<T>(entity);
        return nullptr;
    }
};

// The door stands shut from the first steps, so its column is rock; the lever struck opens it and gives the
// column back; struck again once its cooldown has run, the lever drops the door again.
TEST_F(LeverGateTest, TheLeverOpensAndClosesItsDoor)
{
    const Room* gated = nullptr;
    for (int act = 1; act <= 2 && gated == nullptr; ++act)
        for (const auto& [type, rooms] : builtInWorld().getAct(act))
            for (const Room* room : rooms)
                for (const EntityLocation& location : room->entityLocations)
                    if (gated == nullptr && location.type == "Lever")
                        gated = room;
    ASSERT_NE(gated, nullptr) << "the world holds a lever gate";

    level = std::make_unique<Level>(1, 1, gated->width, gated->height, gated->act);
    level->setEntities(&entities);
    ASSERT_TRUE(level->setRoom(0, 0, std::make_unique<Room>(*gated)));
    level->copyRoomTiles(0, 0);
    level->generateAllCollisionFlags();
    level->createRoomEntities();
    auto lever = first<Lever>(EntityType::LEVER);
    auto door = first<FallingDoor>(EntityType::FALLING_DOOR);
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(door, nullptr);
    const int column = static_cast<int>(door->x) / 16;
    const int floorRow = static_cast<int>(lever->y) / 16;
    EXPECT_FALSE(level->isTileSolid(column, floorRow));

    passSteps(120);
    EXPECT_TRUE(door->shut) << "the gate is shut before anyone strikes the lever";
    EXPECT_TRUE(level->isTileSolid(column, floorRow)) << "its column is a wall";

    auto knight = newPlayer(lever->x, lever->y - 16.f);
    DamageInfo blow(5, 0, false, knight, knight);
    EXPECT_EQ(lever->hurt(blow), 1);
    passSteps(240);
    EXPECT_TRUE(lever->on);
    EXPECT_FALSE(door->shut);
    EXPECT_EQ(door->height, 0.f) << "the door has risen into the roof";
    EXPECT_FALSE(level->isTileSolid(column, floorRow)) << "the way is open";

    EXPECT_EQ(lever->hurt(blow), 1);
    passSteps(120);
    EXPECT_FALSE(lever->on);
    EXPECT_TRUE(door->shut) << "struck off, the lever drops the door again";
    EXPECT_TRUE(level->isTileSolid(column, floorRow));
}

} // namespace
