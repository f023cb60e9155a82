#include "level/Level.h"
#include "level/PathManager.h"
#include "level/RetargetManager.h"
#include "support/HuntFloor.h"
#include "support/Hunter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Fifty walking monsters hunt four players on the 160 x 60 hunting floor: every step each asks for a target
// until it has one, then for paths to it, while the level serves both queues.
TEST(HuntTest, FiftyMonstersGetTargetsAtTheCadenceAndPathsWithinTheBudget)
{
    hunting::HuntParty party(true);
    Level* level = &party.level();
    const auto& hunters = party.hunters;
    const auto& players = party.players;
    constexpr int STEPS = 1500;
    int targeted = 0;
    int firstAllTargeted = 0;
    for (int step = 1; step <= STEPS; ++step) {
        // The queue as the step finds it: the requests made in this step included.
        for (const auto& hunter : hunters)
            hunter->hunt(100000.f);
        const std::size_t queued = level->retargetManager.getQueueLength();
        const int before = targeted;
        level->step(nullptr);

        // At most one target search per step, on a step that is a multiple of max(1, 8 - queue length).
        targeted = static_cast<int>(
            std::count_if(hunters.begin(), hunters.end(), [](const auto& h) { return h->target != nullptr; }));
        ASSERT_LE(targeted - before, 1) << "step " << step;
        if (targeted > before) {
            const long every = std::max(1L, 8L - static_cast<long>(queued));
            ASSERT_EQ(level->retargetManager.getStepCount() % every, 0) << "step " << step << ", queue " << queued;
        }
        if (targeted == HuntFloor::MONSTER_COUNT && firstAllTargeted == 0)
            firstAllTargeted = step;

        // Path work never exceeds the step's expansion budget.
        ASSERT_LE(level->getPathManager().getExpansions(), PathManager::EXPANSIONS_PER_STEP) << "step " << step;
    }

    // Fifty requests in the first step: steps 1 to 44 answer one each while seven or more wait; the last six
    // come on the first multiple of 2, 3, ... 7 after the one before: steps 46, 48, 52, 55, 60 and 63.
    EXPECT_EQ(firstAllTargeted, 63);
    for (const auto& hunter : hunters) {
        EXPECT_TRUE(std::find(players.begin(), players.end(), hunter->target) != players.end());
        // Every hunter has had at least one path answered.
        EXPECT_GE(hunter->readyCalls, 1);
    }
}

} // namespace
