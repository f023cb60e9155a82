// What a client's copy of the abomination makes of the states its authority sends while it fights a knight: every
// state taken and packed again gives the same words (the tendrils excepted: each peer grows and throws its own), the
// copy shows the fight on its level until the boss dies and never leaves a key of its own; a state with a number
// that is not finite or a counter the authority never sends is refused, and the refusal logged once.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossAbomination.h"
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

using Boss = BossAbomination;

// A hall with a pillar: the knight behind it is out of the boss's sight until it travels round.
const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#.............#..............#",
    "#.............#..............#",
    "#.............#..............#",
    "#.............#..............#",
    "##############################",
};
constexpr float FLOOR = 144.f;

class BossAbominationStateTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(9);
        makeLevel(HALL);
        networkClientLevel();
        level->broadPhase = tree.get();
        lightEverywhere(*level);
        boss = spawn<Boss>(EntityType::BOSS_ABOMINATION, 300.f, FLOOR - Boss::HEIGHT);
        knight = sturdyKnight(150.f, FLOOR - 30.f);
    }
    int blow(int damage) { return landBlow(*boss, knight, damage, DamageType::PURE); }

    std::shared_ptr<Boss> boss;
    std::shared_ptr<Player> knight;
};

TEST_F(BossAbominationStateTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    const auto copy = networkCopy<Boss>(EntityType::BOSS_ABOMINATION);
    ASSERT_TRUE(copy);
    std::set<std::string> seen;
    bool copyShowedFight = false;
    for (int i = 0; i < 3000; ++i) {
        // The knight wakes it, and strikes now and then; the last blow kills it.
        if (i == 5 || (i > 0 && i % 400 == 0))
            blow(i == 2800 ? 100000 : 20);
        gameStep();
        const EntityState state = boss->getEntityState();
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        if (!boss->dead) {
            ASSERT_EQ(again.flags2 >> 24, state.flags2 >> 24) << "as many tendrils, step " << i;
        }
        ASSERT_EQ(again.flags3, state.flags3) << "step " << i;
        ASSERT_FLOAT_EQ(again.x, state.x);
        ASSERT_FLOAT_EQ(again.hp, state.hp);
        EXPECT_EQ(copy->activated, boss->activated);
        if (boss->summonTimer > 0)
            seen.insert("chant");
        if (boss->hurtTimer > 0)
            seen.insert("hurt");
        if ((state.flags & (1u << 1)) == 0)
            seen.insert("path");
        if ((state.flags & (1u << 2)) != 0)
            seen.insert("floating");
        if (boss->dead)
            seen.insert("dead");
        copyShowedFight
            = copyShowedFight || networkClientLevel().activeBosses.count(std::static_pointer_cast<Entity>(copy)) != 0;
    }
    for (const char* what : { "chant", "hurt", "path", "floating", "dead" })
        EXPECT_EQ(seen.count(what), 1u) << what;
    EXPECT_EQ(copy->tendrils.size(), boss->tendrils.size()) << "the copy's tendrils died away with it";
    EXPECT_TRUE(copyShowedFight);
    EXPECT_TRUE(networkClientLevel().activeBosses.empty()) << "the dead boss left the client's fight";
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "the authority's key, none of the copy's";
}

TEST_F(BossAbominationStateTest, AStateWithANumberThatIsNotFiniteOrACounterOutOfRangeIsRefusedAndLoggedOnce)
{
    blow(1);
    gameSteps(40);
    const EntityState good = boss->getEntityState();
    const auto copy = networkCopy<Boss>(EntityType::BOSS_ABOMINATION);
    copy->setEntityState(good);
    const SpoiledState bads[] = {
        { "x not a number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "a speed that is infinite", [](EntityState& s) { s.dx = std::numeric_limits<float>::infinity(); } },
        { "a ball count of 9", [](EntityState& s) { s.flags3 = 9u; } },
        { "a ball count of 1", [](EntityState& s) { s.flags3 = 1u; } },
        { "a chant of 200 steps", [](EntityState& s) { s.flags = (s.flags & 0x00FFFFFFu) | (200u << 24); } },
        { "a hurt shake of 99 steps", [](EntityState& s) { s.flags = (s.flags & 0xFF00FFFFu) | (99u << 16); } },
    };
    feedSpoiledStates(
        *copy, good, bads, [&](const EntityState&) { EXPECT_EQ(copy->getEntityState().flags3, good.flags3); });
    EXPECT_EQ(logged("BossAbomination::setEntityState: refused a state"), 1);
}

} // namespace
