// What a client's copy of the goblin king makes of the states its authority sends while it fights a knight: every
// state taken and packed again gives the same words, the grab included; a state naming an action the king does not
// have, or a number that is not finite, is refused (logged once); a held net id that names no player shows no grab.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossGoblinKing.h"
#include "entity/EntityState.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using King = BossGoblinKing;

const std::vector<std::string> HALL = {
    "######################",
    "#....................#",
    "#....................#",
    "#....................#",
    "#....................#",
    "######################",
};
constexpr float FLOOR = 80.f;

class BossGoblinKingStateTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(5);
        makeLevel(HALL);
        // The client's level of the same hall, made before anything enters the world.
        networkClientLevel();
        lightEverywhere(*level);
        king = spawn<King>(EntityType::BOSS_GOBLIN, 200.f, FLOOR - King::HEIGHT);
        knight = sturdyKnight(120.f, FLOOR - 30.f);
        // The server's number for the knight, which the king's state names while it holds him.
        knight->netId = 7;
    }

    std::shared_ptr<King> king;
    std::shared_ptr<Player> knight;
};

TEST_F(BossGoblinKingStateTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    const auto copy = networkCopy<King>(EntityType::BOSS_GOBLIN);
    ASSERT_TRUE(copy);
    std::set<int> actionsSeen;
    bool held = false;
    for (int i = 0; i < 2500; ++i) {
        gameStep();
        const EntityState state = king->getEntityState();
        actionsSeen.insert(king->frontAction());
        held = held || (state.flags & (1u << 3)) != 0;
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        ASSERT_EQ(again.flags2, state.flags2) << "step " << i;
        ASSERT_EQ(again.flags3, state.flags3) << "step " << i;
        ASSERT_EQ(again.flags4, state.flags4) << "step " << i;
        ASSERT_EQ(again.flags5, state.flags5) << "step " << i;
        ASSERT_FLOAT_EQ(again.x, state.x);
        ASSERT_FLOAT_EQ(again.dy, state.dy);
        ASSERT_FLOAT_EQ(again.hp, state.hp);
    }
    EXPECT_TRUE(held) << "the king grabbed the knight and the copy held him too";
    for (const int action : { King::AIM, King::THROW, King::CHASE, King::ROAR })
        EXPECT_EQ(actionsSeen.count(action), 1u) << "action " << action;
    EXPECT_TRUE(copy->activated);
    EXPECT_EQ(networkClientLevel().activeBosses.count(std::static_pointer_cast<Entity>(copy)), 1u)
        << "the client's level knows the fight is on";
}

TEST_F(BossGoblinKingStateTest, AStateWithAnUnknownActionOrANumberThatIsNotFiniteIsRefusedAndLoggedOnce)
{
    gameSteps(40);
    const EntityState good = king->getEntityState();
    const auto copy = networkCopy<King>(EntityType::BOSS_GOBLIN);
    copy->setEntityState(good);
    const SpoiledState bads[] = {
        { "a front action of 9",
            [](EntityState& s) {
                s.flags &= ~(1u << 5);
                s.flags3 = (9u << 24) | (4u << 16);
            } },
        { "a second action of 200",
            [](EntityState& s) {
                s.flags &= ~((1u << 5) | (1u << 23));
                s.flags3 = (0u << 24) | (4u << 16) | (200u << 8) | 1u;
            } },
        { "x not a number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "hp infinite", [](EntityState& s) { s.hp = std::numeric_limits<float>::infinity(); } },
    };
    feedSpoiledStates(
        *copy, good, bads, [&](const EntityState&) { EXPECT_EQ(copy->getEntityState().flags3, good.flags3); });
    EXPECT_EQ(logged("BossGoblinKing::setEntityState: refused a state"), 1);
}

TEST_F(BossGoblinKingStateTest, AHeldNetIdIsTakenOnlyWhenItNamesAPlayer)
{
    gameSteps(40);
    const auto copy = networkCopy<King>(EntityType::BOSS_GOBLIN);
    struct Row {
        const char* what;
        std::int32_t id;
        bool held;
    };
    // The king's own number: a net id that names a king, not a player.
    king->netId = 8;
    const Row rows[] = {
        { "the knight", 7, true },
        { "the king itself", 8, false },
        { "nobody", 99, false },
        { "the king again", 8, false },
        { "the knight again", 7, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EntityState state = king->getEntityState();
        state.flags |= 1u << 3;
        state.flags2 = static_cast<std::uint32_t>(row.id);
        copy->setEntityState(state);
        EXPECT_EQ(copy->getHeldPlayer() == knight, row.held);
        EXPECT_EQ(knight->isGrabbed, row.held);
    }
    EXPECT_EQ(logged("the held net id 8 names a BossGoblin, not a player"), 1);
    EXPECT_GE(logged("BossGoblinKing::setEntityState: could not find player netId!"), 1);
    EntityState letGo = king->getEntityState();
    letGo.flags &= ~(1u << 3);
    copy->setEntityState(letGo);
    EXPECT_FALSE(copy->getHeldPlayer());
    EXPECT_FALSE(knight->isGrabbed);
}

} // namespace
