// The final fight online: netcheck plays the final floor, where the party starts on the final elevator, which sets
// off with it at once, and every client sees the party, the lift and its force fields as the server has them.

#include "NetcheckPlay.h"

#include <gtest/gtest.h>

namespace {

using netcheck_test::expectFloorPlayedAlike;

// Until its boss is made the floor holds the party, its weapons, the lift and the two force fields: each client
// compares a handful.
constexpr int64_t FEW_ENTITIES = 10;

// Compared during the ride, and after it: the lift has stopped at the top, turned its row into floor and gone, and
// its force fields have faded and gone.
TEST(NetcheckFinalFloorTest, TheFinalFloorAndItsElevatorArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--floor 12 --seed 3 --loss 0.1 --lag 50", "final", 12, { "Platform" }, FEW_ENTITIES);
    expectFloorPlayedAlike(
        "--floor 12 --seed 1 --seconds 32 --loss 0.1 --lag 50", "final", 12, { "Platform" }, FEW_ENTITIES);
}

} // namespace
