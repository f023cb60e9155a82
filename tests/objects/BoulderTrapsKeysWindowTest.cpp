// The plate traps in a run by keys through the real Client, on the start camp's own ground: a goblin dropping onto
// a boulder trap fires it, the boulder leaves the sky six steps later and crushes the goblin; the knight walks
// across a spike trap by the arrow key, and the spikes thrust 23 steps after he primed it, when he is past. The
// traps and the goblin are made through the kind table as a room's records make them. With TARNVEL_SCREENSHOTS
// set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "objects/Boulder.h"
#include "objects/BoulderTrap.h"
#include "objects/Spikes.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

class BoulderTrapsKeysWindowTest : public KnightKeysFixture {
protected:
    // A column of flat ground (the same ground a tile to either side) at least `away` pixels from the knight;
    // -1 when the camp has none.
    int flatColumnAwayFromKnight(float away) const
    {
        for (int column = 3; column < level().width - 3; ++column) {
            const float px = 16.f * static_cast<float>(column) + 8.f;
            const float ground = groundBelow(px, 16.f);
            if (ground > 0.f && std::fabs(px - knight()->getCenterX()) > away && groundBelow(px - 16.f, 16.f) == ground
                && groundBelow(px + 16.f, 16.f) == ground)
                return column;
        }
        return -1;
    }
};

TEST_F(BoulderTrapsKeysWindowTest, APlateDropsABoulderOnAGoblinAndSpikesThrustAfterTheKnightPrimesThem)
{
    newKnightRun();
    settled(60, "boulders-camp");
    ASSERT_NE(knight(), nullptr);

    // A plate on flat ground out of the goblin's sight of the knight, so that it stands where it lands.
    const int column = flatColumnAwayFromKnight(260.f);
    ASSERT_GE(column, 0) << "the camp has flat ground away from the knight";
    const float plateX = 16.f * static_cast<float>(column);
    const float ground = groundBelow(plateX + 8.f, 16.f);
    const auto plate = placeRecord<BoulderTrap>(EntityType::BOULDER_TRAP, "BoulderTrap", plateX, ground - 16.f);
    ASSERT_NE(plate, nullptr);
    const auto rock = std::dynamic_pointer_cast<Boulder>(plate->boulder.lock());
    ASSERT_NE(rock, nullptr) << "the plate hangs its boulder";
    step(5, "boulders-plate-armed");
    EXPECT_FALSE(plate->pressed) << "nothing stands on the plate: it came up";

    const auto goblin = placeRecord<Unit>(EntityType::GOBLIN, "Goblin", plateX + 3.f, ground - 48.f);
    ASSERT_NE(goblin, nullptr);
    ASSERT_TRUE(advanceUntil([&] { return plate->triggered; }, 120)) << "the goblin landing on the plate fires it";
    int released = 0;
    while (!rock->active && released < 20) {
        advance(1);
        ++released;
    }
    EXPECT_EQ(released, BoulderTrap::RELEASE_STEPS) << "the boulder drops six steps after the press";
    ASSERT_TRUE(advanceUntil([&] { return goblin->dead || goblin->hp <= 0.f; }, 300)) << "the boulder crushes it";
    sf::Image image = step(2, "boulders-goblin-crushed");
    EXPECT_GT(litShare(image), 0.05f);

    // A spike trap on the ground ahead of the knight: he walks across it by the arrow key and on past it.
    const float startX = knight()->getCenterX();
    const float standGround = groundBelow(startX, knight()->y);
    ASSERT_GT(standGround, 0.f);
    const float trapX = 16.f * std::floor((startX + 40.f) / 16.f);
    ASSERT_EQ(groundBelow(trapX + 8.f, knight()->y), standGround) << "flat ground for the spike trap";
    const auto spikes = placeRecord<SpikeTrap>(EntityType::SPIKE_TRAP, "SpikeTrap", trapX, standGround - 16.f);
    ASSERT_NE(spikes, nullptr);
    knight()->hp = knight()->maxHp = 200.f;
    const int right = keyOf(ACTION_RIGHT);
    keys.set(static_cast<std::size_t>(right));
    const bool primed = advanceUntil([&] { return spikes->primed; }, 120);
    int thrust = 0;
    for (int i = 0; i < 40 && !spikes->extended; ++i) {
        advance(1);
        ++thrust;
    }
    keys.reset(static_cast<std::size_t>(right));
    ASSERT_TRUE(primed) << "walking across primes the trap";
    EXPECT_EQ(thrust, SpikeTrap::PRIME_STEPS) << "the spikes thrust 23 steps later";
    image = step(1, "boulders-spikes-thrust");
    EXPECT_FLOAT_EQ(knight()->hp, 200.f) << "he walked past before they came up";
    EXPECT_GT(litShare(image), 0.05f);
    step(40, "boulders-spikes-retracted");
    EXPECT_FALSE(spikes->extended);
}

} // namespace
