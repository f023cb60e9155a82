// The room furniture in a run by keys through the real Client: in the start camp the host's knight pulls the
// hard-mode lever with a melee swing and the run turns to hard mode; a spring he walks onto throws him up and
// stuns him; a belt he stands on carries him. The spring and the belt are made through the kind table on the
// camp's own ground beside the knight, as a room's record makes them. With TARNVEL_SCREENSHOTS set the pictures
// are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "input/InputBind.h"
#include "level/EntityLocation.h"
#include "objects/Conveyor.h"
#include "objects/HoverText.h"
#include "objects/Lever.h"
#include "objects/Spring.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int KEY_MELEE = 3;

class RoomFurnitureKeysWindowTest : public KnightKeysFixture { };

TEST_F(RoomFurnitureKeysWindowTest, TheHostPullsTheHardModeLeverASpringThrowsAndABeltCarries)
{
    Stats::setInteger("started_tutorial", 1);
    Stats::unlock("hard_mode");
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    settled(60, "furniture-camp");
    ASSERT_NE(knight(), nullptr);

    // The hard-mode lever on the camp's deck: the knight stands left of it, turns to it and swings.
    const std::shared_ptr<Lever> lever = find<Lever>(EntityType::LEVER);
    ASSERT_NE(lever, nullptr) << "the camp has its hard-mode lever once hard mode is unlocked";
    EXPECT_EQ(lever->mode, Lever::LEVER_HARD_MODE);
    EXPECT_FALSE(lever->on);
    EXPECT_FALSE(level().isHardMode());
    standAt(lever->getCenterX() - 14.f, lever->y + lever->height);
    hold(keyOf(ACTION_RIGHT), 1, "furniture-lever-turn");
    standAt(lever->getCenterX() - 14.f, lever->y + lever->height);
    step(2, "furniture-lever-stand");
    hold(KEY_MELEE, 2, "furniture-lever-swing");
    ASSERT_TRUE(advanceUntil([&] { return lever->on; }, 60)) << "the swing pulled the lever";
    sf::Image image = step(20, "furniture-lever-pulled");
    EXPECT_TRUE(level().isHardMode()) << "the run turned to hard mode";
    ASSERT_TRUE(lever->label);
    EXPECT_EQ(lever->label->text, "#Hard Mode");

    // A spring on the camp ground right of the knight's spot: walking onto it, he is thrown up and stunned.
    const float startX = 120.f;
    const float ground = groundBelow(startX, 16.f);
    ASSERT_GT(ground, 0.f);
    ASSERT_EQ(groundBelow(startX + 40.f, 16.f), ground) << "flat camp ground for the spring";
    auto spring
        = placeRecord<Spring>(EntityType::SPRING, startX + 32.f, ground - 16.f, EntityLocation("Spring", 0.f, 0.f));
    ASSERT_NE(spring, nullptr);
    standAt(startX, ground);
    step(5, "furniture-spring-stand");
    const float standingY = knight()->y;
    bool thrown = false;
    float highest = standingY;
    keys.set(static_cast<std::size_t>(keyOf(ACTION_RIGHT)));
    for (int i = 0; i < 90 && !thrown; ++i) {
        advance(1);
        thrown = spring->compression > 0.f;
    }
    keys.reset(static_cast<std::size_t>(keyOf(ACTION_RIGHT)));
    ASSERT_TRUE(thrown) << "the knight walked onto the spring";
    EXPECT_TRUE(knight()->hasStatusEffect(STATUS_STUNNED));
    for (int i = 0; i < 30; ++i) {
        advance(1);
        highest = std::min(highest, knight()->y);
    }
    image = step(1, "furniture-spring-thrown");
    EXPECT_LT(highest, standingY - 8.f) << "thrown into the air";
    step(60, "furniture-spring-landed");

    // A belt of five tiles on the ground: standing on it, the knight travels half a pixel a step to the right.
    EntityLocation beltRecord("Conveyor", 0.f, 0.f);
    beltRecord.variables.emplace_back("tileW", std::int32_t { 5 });
    const float beltX = startX - 48.f;
    ASSERT_EQ(groundBelow(beltX + 72.f, 16.f), groundBelow(beltX, 16.f)) << "flat ground for the belt";
    auto belt = placeRecord<ConveyorBelt>(EntityType::CONVEYOR, beltX, groundBelow(beltX, 16.f) - 16.f, beltRecord);
    ASSERT_NE(belt, nullptr);
    spring->dead = true;
    standAt(beltX + 16.f, belt->y);
    step(10, "furniture-belt-stand");
    const float onBelt = knight()->x;
    image = step(60, "furniture-belt-carried");
    EXPECT_NEAR(knight()->x - onBelt, 30.f, 3.f) << "carried 30 pixels in a second";
    EXPECT_EQ(belt->x, beltX);
    (void)image;
}

} // namespace
