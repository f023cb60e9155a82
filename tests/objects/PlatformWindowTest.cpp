// Platforms through the real Client, a knight on the default keyboard layout: on a factory floor he boards a lift
// of the mech's hall, and on the final floor he steps on the elevator, the force fields go up and it carries
// him up to the boss's hall, where it becomes floor. The knight is put beside each platform (walking there is the
// movement tests' business); with TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "objects/Platform.h"
#include "player/Player.h"
#include "player/PlayerClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int KEY_RIGHT = 72;
constexpr int KEY_LEFT = 71;

class PlatformWindowTest : public KnightKeysFixture {
protected:
    std::shared_ptr<Platform> findPlatform(std::int32_t kind) const
    {
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->type == EntityType::PLATFORM && !entity->dead)
                if (auto platform = std::dynamic_pointer_cast<Platform>(entity); platform && platform->platformType == kind)
                    return platform;
        return nullptr;
    }
    void startRun()
    {
        newKnightRun();
        settled(60, "platform-camp");
        ASSERT_NE(knight(), nullptr);
    }
};

TEST_F(PlatformWindowTest, AKnightBoardsAFactoryLiftOfTheMechsHall)
{
    startRun();
    // The factory, the branch below the ninth floor: the two lifts of its hall are its mech's. They rest under its
    // control until it raises one in its fight (which the mech's own tests follow); the knight boards one and keeps
    // his footing on it.
    std::shared_ptr<Platform> lift;
    for (int attempt = 0; attempt < 4 && !lift; ++attempt) {
        enterFloor(9, true);
        settled(150, "platform-factory");
        lift = findPlatform(Platform::MOVING_VERTICAL);
        if (!lift)
            lift = findPlatform(Platform::MOVING_HORIZONTAL);
    }
    ASSERT_NE(lift, nullptr) << "the factory floor has its lifts";
    standAt(lift->getCenterX(), lift->y);
    const bool boarded = advanceUntil([&] { return knight()->restingParent == lift; }, 120);
    step(1, "platform-lift-board");
    ASSERT_TRUE(boarded) << "the knight stands on the lift: knight " << knight()->x << "," << knight()->y + knight()->height
                         << " lift " << lift->x << "," << lift->y << " kind " << lift->platformType << " client "
                         << lift->isClientSide << " server " << lift->isServerSide;
    // A step to the side and back by keys: he stays aboard.
    hold(KEY_RIGHT, 3, "platform-lift-step");
    hold(KEY_LEFT, 3, "platform-lift-back");
    EXPECT_EQ(knight()->restingParent, lift) << "he keeps his footing on the lift";
    EXPECT_NEAR(knight()->y + knight()->height, lift->y, 2.f);
    // The lift rests (the mech, woken by the knight in sight, walks its hall before it raises one).
    const sf::Vector2f from(lift->x, lift->y);
    float travelled = 0.f;
    for (int i = 0; i < 240; ++i) {
        advance(1);
        travelled = std::max(travelled, std::fabs(lift->y - from.y) + std::fabs(lift->x - from.x));
    }
    const sf::Image image = settled(2, "platform-lift-ride");
    EXPECT_TRUE(lift->driven) << "the lift is the mech's";
    EXPECT_LT(travelled, 1.5f) << "the lift rests until the mech raises it";
    EXPECT_FALSE(knight()->dead);
    EXPECT_GT(litShare(image), 0.05f);
}

TEST_F(PlatformWindowTest, TheFinalElevatorCarriesTheKnightUpWithTheForceFieldsUp)
{
    startRun();
    enterFloor(12, false);
    settled(150, "platform-final");
    const std::shared_ptr<Platform> elevator = findPlatform(Platform::FINAL_ELEVATOR);
    ASSERT_NE(elevator, nullptr) << "the final floor has its elevator";
    const float start = elevator->y;
    standAt(elevator->getCenterX(), elevator->y);
    ASSERT_TRUE(advanceUntil([&] { return elevator->started; }, 120)) << "the elevator starts with the knight on it";
    const std::shared_ptr<Platform> left = elevator->leftForceField;
    ASSERT_NE(left, nullptr);
    ASSERT_NE(elevator->rightForceField, nullptr);
    sf::Image image = step(30, "platform-elevator-fields");
    EXPECT_TRUE(left->solid);
    // The knight presses against a field: it holds him on board.
    hold(KEY_LEFT, 20, "platform-elevator-push");
    EXPECT_GE(knight()->x, elevator->x - 1.f);
    ASSERT_TRUE(advanceUntil([&] { return elevator->dead; }, 3000)) << "the elevator arrives";
    image = settled(30, "platform-elevator-arrived");
    EXPECT_LT(elevator->y, start - 64.f);
    EXPECT_LT(knight()->y + knight()->height, elevator->y + 4.f) << "the knight arrived on top of it";
    EXPECT_TRUE(level().isTileSolid(static_cast<int>(elevator->getCenterX() / 16.f),
        static_cast<int>((elevator->y + elevator->height / 2.f) / 16.f)));
    EXPECT_FALSE(left->solid) << "the fields are released";
    EXPECT_GT(litShare(image), 0.05f);
}

} // namespace
