// The islands' and the branches' bosses online: netcheck plays a floor holding each (the seed picks which), and
// every client sees the boss and its parts as the server has them.

#include "NetcheckPlay.h"

#include <gtest/gtest.h>

namespace {

using netcheck_test::expectFloorPlayedAlike;

// The islands' bosses on the first island floor: the brood demon, the shadow knight, the behemoth and its fists.
TEST(NetcheckIslandBossesTest, TheIslandsBossesArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--floor 9 --seed 1 --loss 0.1 --lag 50", "islands", 9, { "BossBroodDemon" });
    expectFloorPlayedAlike("--floor 9 --seed 2 --loss 0.1 --lag 50", "islands", 9, { "BossShadowKnight" });
    expectFloorPlayedAlike("--floor 9 --seed 4 --loss 0.1 --lag 50", "islands", 9, { "BossBehemoth", "BehemothHand" });
}

// Each branch's boss on the branch's first floor: the ice mage hidden behind the ruins' rune orb, the chimera and
// its tail, the tower serpent and its segments, the mech.
TEST(NetcheckBranchBossesTest, TheBranchesBossesArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--kind ruins --floor 0 --seed 1 --loss 0.1 --lag 50", "ruins", 0, { "BossEvilMage" });
    expectFloorPlayedAlike(
        "--kind forest --floor 3 --seed 1 --loss 0.1 --lag 50", "forest", 3, { "BossChimera", "BossChimeraTail" });
    expectFloorPlayedAlike("--kind tower --floor 6 --seed 1 --loss 0.1 --lag 50", "tower", 6, { "BossTowerSerpent" });
    expectFloorPlayedAlike("--kind factory --floor 9 --seed 1 --loss 0.1 --lag 50", "factory", 9, { "BossMech" });
}

} // namespace
