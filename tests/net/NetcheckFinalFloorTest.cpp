// The final fight online: netcheck plays the final floor, where the party stands on the final elevator, which sets
// off with it at once, and every client sees the floor, the lift and its force fields as the server has them.

#include "NetcheckPlay.h"

#include <gtest/gtest.h>

namespace {

using netcheck_test::expectFloorPlayedAlike;

TEST(NetcheckFinalFloorTest, TheFinalFloorAndItsElevatorArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--floor 12 --seed 1 --loss 0.1 --lag 50", "final", 12, { "Platform" });
    expectFloorPlayedAlike("--floor 12 --seed 3 --loss 0.1 --lag 50", "final", 12, { "Platform" });
}

} // namespace
