// The pursuit of a hostile shopkeeper on small lit floors with real players, stepped by the entity pass and the
// level's path service: the goal's lead, the path requests under Stealth, climbing, the moves the keeper offers
// the path service, and the hunt that ends in a swing.

#include "monsters/ShopKeeper.h"

#include "FloorCreatureWorld.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/TileGridSupport.h"
#include "support/PathMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class ShopKeeperPursuitTest : public FloorCreatureWorld {
protected:
    void build(const std::vector<std::string>& rows)
    {
        makeFloor(rows);
        level->getPathManager().setGrid(level.get(), level->height, level->width);
    }
    std::shared_ptr<ShopKeeper> addKeeper(float px, float py)
    {
        auto keeper = std::make_shared<ShopKeeper>(px, py);
        add(keeper);
        return keeper;
    }
    static bool has(const std::vector<PathManager::PathNode>& nodes, int column, int row, std::int32_t move)
    {
        return std::any_of(nodes.begin(), nodes.end(),
            [&](const PathManager::PathNode& n) { return n.column == column && n.row == row && n.moveType == move; });
    }
};

// The goal leads a moving target by its velocity x 20, at most 20 pixels on each axis either way.
TEST_F(ShopKeeperPursuitTest, TheGoalLeadsTheTargetByTwentyPixelsAtMost)
{
    build(flatFloor());
    auto player = addPlayer(100.f, 40.f);
    struct Case {
        float vx;
        float vy;
        float leadX;
        float leadY;
    };
    const Case cases[] = { { 3.f, 0.f, 20.f, 0.f }, { -0.5f, 0.f, -10.f, 0.f }, { 0.f, -4.f, 0.f, -20.f },
        { 0.9f, 0.6f, 18.f, 12.f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vx) + ", " + std::to_string(c.vy));
        player->vx = c.vx;
        player->vy = c.vy;
        const sf::Vector2i goal = ShopKeeper::leadGoal(*player);
        EXPECT_EQ(goal.x, static_cast<int>(std::floor((player->getCenterX() + c.leadX) / 16.f)));
        EXPECT_EQ(goal.y, static_cast<int>(std::floor((player->getCenterY() + c.leadY) / 16.f)));
    }
}

// A target under Stealth is still followed along the path the keeper holds, but no new path is asked for while
// the effect lasts; once it ends the keeper asks again.
TEST_F(ShopKeeperPursuitTest, NoNewPathIsRequestedToATargetUnderStealth)
{
    build(flatFloor());
    auto player = addPlayer(40.f, 64.f);
    auto keeper = addKeeper(200.f, 68.f);
    steps(1);
    keeper->becomeHostile(true);
    keeper->target = player;
    player->inflictStatusEffect(STATUS_STEALTH, 600, 1.f, nullptr);
    PathManager::PathNode node;
    node.column = 5;
    node.row = 4;
    node.moveType = WALK;
    keeper->path = { node };
    keeper->runAi();
    EXPECT_EQ(level->getPathManager().getQueueLength(), 0u);
    EXPECT_TRUE(keeper->moving);
    EXPECT_FALSE(keeper->moveRight); // toward the node on its left
    player->removeStatusEffect(STATUS_STEALTH);
    player->updateStatusEffects();
    keeper->target = player;
    keeper->runAi();
    EXPECT_EQ(level->getPathManager().getQueueLength(), 1u);
}

// A jump asked for while climbing leaves the ladder at once with the full jump's speed.
TEST_F(ShopKeeperPursuitTest, AJumpWhileClimbingLeavesTheLadderAtFullSpeed)
{
    build({ "......", "..H...", "..H...", "..H...", "..H...", "######" });
    auto player = addPlayer(70.f, 64.f);
    auto keeper = addKeeper(36.5f, 40.f);
    steps(1);
    keeper->becomeHostile(true);
    keeper->target = player;
    keeper->climbing = true;
    PathManager::PathNode walk;
    walk.column = 4;
    walk.row = 4;
    walk.moveType = WALK;
    keeper->path = { walk };
    keeper->runAi();
    EXPECT_FALSE(keeper->climbing);
    EXPECT_FLOAT_EQ(keeper->vy, -3.4f);
}

// A CLIMB node followed by another above it is reached only within 3.2 pixels of the top of its row, with no
// jump: the keeper climbs tile by tile.
TEST_F(ShopKeeperPursuitTest, AClimbNodeIsReachedOnlyAtTheTopOfItsRow)
{
    build({ "......", "..H...", "..H...", "..H...", "..H...", "######" });
    auto player = addPlayer(70.f, 64.f);
    auto keeper = addKeeper(36.5f, 50.f);
    steps(1);
    keeper->becomeHostile(true);
    PathManager::PathNode lower;
    lower.column = 2;
    lower.row = 3;
    lower.moveType = CLIMB;
    PathManager::PathNode upper = lower;
    upper.row = 2;
    for (const float intoRow : { 8.f, 3.f }) {
        SCOPED_TRACE(intoRow);
        keeper->target = player;
        keeper->path = { lower, upper };
        keeper->y = 3.f * 16.f + intoRow - keeper->height / 2.f;
        keeper->vy = 0.f;
        keeper->climbing = true;
        keeper->hitCeiling = false;
        keeper->runAi();
        EXPECT_EQ(keeper->path.size(), intoRow <= 3.2f ? 1u : 2u);
        EXPECT_FLOAT_EQ(keeper->vy, -0.86f); // still climbing, no jump
        EXPECT_TRUE(keeper->climbing);
    }
}

// The moves offered to the path service: walks beside, a fall to the ground below a ledge, a drop through a
// one-way platform, a climb up a ladder, leaps straight up and jumps two across, never into solid tiles or out
// of the level.
TEST_F(ShopKeeperPursuitTest, TheKeeperOffersWalksFallsClimbsAndJumps)
{
    build({ "......", "......", "##..=.", "......", "..H...", "..H...", "######" });
    auto keeper = addKeeper(0.f, 0.f);
    auto from = [&](int column, int row) {
        PathManager::PathNode cell;
        cell.column = column;
        cell.row = row;
        return movesOf(*keeper, cell);
    };
    const auto ledge = from(1, 1);
    EXPECT_TRUE(has(ledge, 0, 1, WALK));
    EXPECT_TRUE(has(ledge, 2, 5, WALK)); // off the ledge, down past the ladder to the floor
    EXPECT_TRUE(has(ledge, 1, 0, LEAP_UP));
    EXPECT_TRUE(has(ledge, 3, 0, JUMP));
    EXPECT_FALSE(has(ledge, 1, 2, WALK));
    for (const auto& n : ledge)
        EXPECT_TRUE(n.column >= 0 && n.row >= 0) << n.column << ", " << n.row;

    const auto platform = from(4, 1);
    EXPECT_TRUE(has(platform, 4, 5, WALK)); // through the platform to the floor
    EXPECT_FALSE(has(platform, 4, 1, WALK));

    const auto ladder = from(2, 5);
    EXPECT_TRUE(has(ladder, 2, 4, CLIMB));
    EXPECT_TRUE(has(ladder, 1, 5, WALK));
    EXPECT_TRUE(has(ladder, 3, 5, WALK));
    EXPECT_TRUE(has(ladder, 4, 4, JUMP));
}

// A hostile keeper plans its way across the floor to the player and ends within its melee range.
TEST_F(ShopKeeperPursuitTest, AHostileKeeperHuntsThePlayerDownToMeleeRange)
{
    build(flatFloor());
    auto player = addPlayer(40.f, 64.f);
    auto keeper = addKeeper(250.f, 68.f);
    steps(2);
    keeper->becomeHostile(true);
    bool requested = false;
    for (int i = 0; i < 300 && !keeper->inMeleeRange; ++i) {
        steps(1);
        requested = requested || !keeper->path.empty();
    }
    EXPECT_TRUE(requested);
    EXPECT_TRUE(keeper->inMeleeRange);
    EXPECT_EQ(keeper->target, player);
}

} // namespace
