#include "level/RetargetManager.h"

#include "entity/EntityTestSupport.h"
#include "entity/Monster.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// An open floor with one player-side unit at (100, 100) and monsters that ask for targets.
class RetargetManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        level = std::make_unique<Level>(1, 1, 20, 20, 0);
        level->setEntities(&list);
        opponent = add(std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 0), 100.f, 100.f);
    }
    void TearDown() override
    {
        for (auto& e : list)
            e->setLevel(nullptr);
    }

    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> e, float x, float y)
    {
        e->x = x;
        e->y = y;
        std::shared_ptr<Entity> asEntity = e;
        level->addEntity(asEntity);
        return e;
    }
    std::shared_ptr<TestMonster> addMonster() { return add(std::make_shared<TestMonster>(), 120.f, 100.f); }

    EntityList list;
    std::unique_ptr<Level> level;
    std::shared_ptr<TestUnit> opponent;
};

TEST_F(RetargetManagerTest, OneRequestIsAnsweredOnAMultipleOfSevenAndCoolsDownTwentySteps)
{
    level->step(nullptr); // step 1
    auto m = addMonster();
    m->requestRetarget(500.f, true, {});
    EXPECT_TRUE(m->retargetPending);
    EXPECT_EQ(level->retargetManager.getQueueLength(), 1u);
    int answeredAt = 0;
    int clearedAt = 0;
    for (int step = 2; step <= 40; ++step) {
        level->step(nullptr);
        if (answeredAt == 0 && m->target)
            answeredAt = step;
        if (clearedAt == 0 && !m->retargetPending)
            clearedAt = step;
        // A second request while one is pending is refused.
        m->requestRetarget(500.f, true, {});
    }
    EXPECT_EQ(answeredAt, 7);
    EXPECT_EQ(clearedAt, 27);
    EXPECT_TRUE(m->isTarget(opponent));
    EXPECT_FALSE(m->isTarget(nullptr));
}

TEST_F(RetargetManagerTest, EightRequestsAreServedFasterWhileTheQueueIsLong)
{
    level->step(nullptr); // step 1 builds the target lists
    std::vector<std::shared_ptr<TestMonster>> monsters;
    for (int i = 0; i < 8; ++i) {
        monsters.push_back(addMonster());
        monsters.back()->requestRetarget(500.f, true, {});
    }
    // Queue of 8 and 7: every step; then 6: every 2nd, 5: every 3rd, ... 1: every 7th.
    const std::vector<int> expected = { 2, 3, 4, 6, 8, 10, 12, 14 };
    std::vector<int> answered(8, 0);
    for (int step = 2; step <= 20; ++step) {
        level->step(nullptr);
        for (std::size_t i = 0; i < monsters.size(); ++i) {
            if (answered[i] == 0 && monsters[i]->target)
                answered[i] = step;
        }
    }
    EXPECT_EQ(answered, expected);
}

// Requests made while others wait, past the queue's longest length so far, are answered in the order they came,
// each with its own ignored list.
TEST_F(RetargetManagerTest, LaterRequestsKeepTheirOrderAndTheirIgnoredLists)
{
    const auto farther = add(std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 0), 160.f, 100.f);
    level->step(nullptr); // step 1 builds the target lists
    std::vector<std::shared_ptr<TestMonster>> monsters;
    std::vector<std::shared_ptr<Entity>> expected; // the nearest opponent each may take
    auto ask = [&](bool ignoresNearest) {
        monsters.push_back(addMonster());
        monsters.back()->requestRetarget(500.f, true,
            ignoresNearest ? std::vector<std::weak_ptr<Entity>> { opponent } : std::vector<std::weak_ptr<Entity>> {});
        expected.push_back(ignoresNearest ? std::shared_ptr<Entity>(farther) : std::shared_ptr<Entity>(opponent));
    };
    ask(true);
    ask(false);
    ask(true);
    auto stepUntilAnswered = [&](std::size_t count, std::vector<std::size_t>& order) {
        for (int step = 0; step < 60 && order.size() < count; ++step) {
            level->step(nullptr);
            for (std::size_t i = 0; i < monsters.size(); ++i)
                if (monsters[i]->target && std::find(order.begin(), order.end(), i) == order.end())
                    order.push_back(i);
        }
    };
    std::vector<std::size_t> order;
    stepUntilAnswered(1, order);
    ask(false);
    ask(true);
    ask(false);
    stepUntilAnswered(monsters.size(), order);
    ASSERT_EQ(order.size(), monsters.size());
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(monsters[i]->target, expected[i]);
    }
}

TEST_F(RetargetManagerTest, NoOpponentKeepsTheOldTargetAndStillCoolsDown)
{
    auto m = addMonster();
    auto previous = std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 0);
    m->target = previous;
    // The only opponent is ignored.
    m->requestRetarget(500.f, true, { opponent });
    for (int step = 1; step <= 7; ++step)
        level->step(nullptr);
    EXPECT_EQ(m->target, previous);
    EXPECT_EQ(level->retargetManager.getQueueLength(), 0u);
    EXPECT_EQ(level->retargetManager.getCoolDownCount(), 1u);
    EXPECT_TRUE(m->retargetPending);
    for (int step = 8; step <= 27; ++step)
        level->step(nullptr);
    EXPECT_FALSE(m->retargetPending);
}

TEST_F(RetargetManagerTest, NeutralOrLevelessMonstersDoNotAskAndLeaversAreNotAnswered)
{
    auto neutral = addMonster();
    neutral->team = 2;
    neutral->requestRetarget(500.f, true, {});
    auto loose = std::make_shared<TestMonster>();
    loose->requestRetarget(500.f, true, {});
    EXPECT_FALSE(neutral->retargetPending);
    EXPECT_FALSE(loose->retargetPending);
    EXPECT_EQ(level->retargetManager.getQueueLength(), 0u);

    // A monster that leaves the level while queued gets no target from it.
    auto leaver = addMonster();
    leaver->requestRetarget(500.f, true, {});
    leaver->setLevel(nullptr);
    for (int step = 1; step <= 7; ++step)
        level->step(nullptr);
    EXPECT_EQ(leaver->target, nullptr);
    EXPECT_EQ(level->retargetManager.getQueueLength(), 0u);
    EXPECT_EQ(level->retargetManager.getCoolDownCount(), 0u);
}

TEST_F(RetargetManagerTest, DestroyingTheLevelClearsTheFlagsOfCoolingMonsters)
{
    auto cooling = addMonster();
    cooling->requestRetarget(500.f, true, {});
    for (int step = 1; step <= 7; ++step)
        level->step(nullptr);
    auto queued = addMonster();
    queued->requestRetarget(500.f, true, {});
    ASSERT_TRUE(cooling->retargetPending);
    for (auto& e : list)
        e->setLevel(nullptr);
    // Leaving the level clears a monster's own flags; set them again to see what the manager does.
    cooling->retargetPending = true;
    queued->retargetPending = true;
    list.clear();
    level.reset();
    EXPECT_FALSE(cooling->retargetPending);
    EXPECT_TRUE(queued->retargetPending);
}

} // namespace
