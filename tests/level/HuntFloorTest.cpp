#include "support/HuntFloor.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

// The hunting floor is shared by monster tests and benchmarks: a spot that is solid, floating or cut off from the
// others would turn their figures into nonsense without failing anything.
TEST(HuntFloorTest, SpotsStandOnOpenTilesWithFootingAndReachEachOtherButNotThePocket)
{
    const HuntFloor floor = makeHuntFloor(1);
    EXPECT_EQ(makeHuntFloor(1).picture, floor.picture);
    EXPECT_NE(makeHuntFloor(2).picture, floor.picture);
    ASSERT_EQ(floor.level->getWidthInTiles(), HuntFloor::WIDTH);
    ASSERT_EQ(floor.level->getHeightInTiles(), HuntFloor::HEIGHT);
    ASSERT_EQ(floor.players.size(), 4u);
    ASSERT_EQ(floor.monsters.size(), 50u);

    const Level& level = *floor.level;
    const std::vector<char> reach = huntfloor_detail::reachableFrom(floor.picture, floor.players[0]);
    auto reached = [&](sf::Vector2i t) { return reach[static_cast<size_t>(t.y * HuntFloor::WIDTH + t.x)] != 0; };
    std::vector<sf::Vector2i> spots = floor.players;
    spots.insert(spots.end(), floor.monsters.begin(), floor.monsters.end());
    std::set<std::pair<int, int>> distinct;
    for (size_t i = 0; i < spots.size(); ++i) {
        const sf::Vector2i s = spots[i];
        SCOPED_TRACE(testing::Message() << "spot " << i << " at column " << s.x << ", row " << s.y);
        EXPECT_FALSE(level.isTileSolid(s.x, s.y));
        const Tile* below = level.getTile(s.x, s.y + 1);
        ASSERT_NE(below, nullptr);
        EXPECT_TRUE(below->solid || below->platform || below->type == 3) << "nothing to stand on";
        EXPECT_TRUE(reached(s));
        distinct.emplace(s.x, s.y);
    }
    EXPECT_EQ(distinct.size(), spots.size());
    for (int k = 0; k < HuntFloor::PLAYER_COUNT; ++k)
        EXPECT_EQ(floor.players[k].x / (HuntFloor::WIDTH / HuntFloor::PLAYER_COUNT), k);

    // The pocket is open inside and sealed.
    const sf::Vector2i inside(HuntFloor::POCKET_LEFT + 1, HuntFloor::POCKET_TOP + 1);
    EXPECT_FALSE(level.isTileSolid(inside.x, inside.y));
    EXPECT_FALSE(reached(inside));
}
