// The bosses online: netcheck plays a floor holding each boss, as a run that met the act's earlier bosses reaches it,
// and every client sees the boss and its parts as the server has them.

#include "NetcheckPlay.h"

#include <gtest/gtest.h>

namespace {

using netcheck_test::expectFloorPlayedAlike;

// The first act's bosses: the goblin king or the baby dragon on a run's first floor, the worm and its brood on the
// act's third floor (the run met the other two on the floors before it).
TEST(NetcheckActBossesTest, TheFirstActsBossesArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--floor 0 --seed 1 --loss 0.1 --lag 50", "main", 0, { "BossGoblin" });
    expectFloorPlayedAlike("--floor 0 --seed 4 --loss 0.1 --lag 50", "main", 0, { "BossDragon" });
    expectFloorPlayedAlike("--floor 2 --seed 1 --loss 0.1 --lag 50", "main", 2, { "BossWorm", "Crawler" });
}

// The second act's bosses, each on the act's first forest floor (the seed picks which): the golem, the plant and its
// vines, the wisp and its familiars.
TEST(NetcheckActBossesTest, TheSecondActsBossesArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--floor 3 --seed 3 --loss 0.1 --lag 50", "main", 3, { "BossGolem" });
    expectFloorPlayedAlike("--floor 3 --seed 1 --loss 0.1 --lag 50", "main", 3, { "BossSpriggan" });
    expectFloorPlayedAlike("--floor 3 --seed 2 --loss 0.1 --lag 50", "main", 3, { "BossWisp" });
}

// The third act's bosses on its first catacomb floor (the seed picks which): the abomination, the zombie dragon, the
// necromancer.
TEST(NetcheckActBossesTest, TheThirdActsBossesArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--floor 6 --seed 1 --loss 0.1 --lag 50", "main", 6, { "BossAbomination" });
    expectFloorPlayedAlike("--floor 6 --seed 5 --loss 0.1 --lag 50", "main", 6, { "BossZombieDragon" });
    expectFloorPlayedAlike("--floor 6 --seed 3 --loss 0.1 --lag 50", "main", 6, { "BossNecromancer" });
}

} // namespace
