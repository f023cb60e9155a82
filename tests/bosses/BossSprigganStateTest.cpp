// What a client's copy of the plant boss and of its weight makes of the states their authority sends while the boss
// fights a knight on a hard floor: every state taken and packed again gives the same words; a state naming an action
// the boss does not have, or a number that is not finite, is refused and logged once; a vine's state joins the
// boss's own list of vines only when its owner's net id names the boss, and an id that names no unit is refused.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossSpriggan.h"
#include "bosses/BossSprigganWeight.h"
#include "combat/Grapple.h"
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

using Spriggan = BossSpriggan;

std::vector<std::string> hall()
{
    return closedHall(30, 11);
}
constexpr float FLOOR = 160.f;
// The tilt after a needle burst: the authority's decays in its AI step, a copy's in its own steps.
constexpr std::uint32_t RECOIL_BIT = 1u << 7;

class BossSprigganStateTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(11);
        makeLevel(hall());
        level->hardMode = true;
        // The client's level of the same hall, made before anything enters the world.
        networkClientLevel().hardMode = true;
        lightEverywhere(*level);
        boss = spawn<Spriggan>(EntityType::BOSS_SPRIGGAN, 300.f, FLOOR - Spriggan::HEIGHT);
        knight = sturdyKnight(120.f, FLOOR - 30.f);
        knight->netId = 7;
        boss->netId = 8;
    }
    int weightsIn(const Level& where) const
    {
        return static_cast<int>(std::count_if(entities.begin(), entities.end(),
            [&](const auto& e) { return e && e->type == EntityType::BOSS_SPRIGGAN_WEIGHT && e->level == &where; }));
    }

    std::shared_ptr<Spriggan> boss;
    std::shared_ptr<Player> knight;
};

TEST_F(BossSprigganStateTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    const auto copy = networkCopy<Spriggan>(EntityType::BOSS_SPRIGGAN);
    ASSERT_TRUE(copy);
    EXPECT_EQ(weightsIn(networkClientLevel()), 0) << "a copy on a hard floor makes no weight of its own";
    ASSERT_TRUE(boss->counterweight);
    const auto weightCopy = networkCopy<BossSprigganWeight>(EntityType::BOSS_SPRIGGAN_WEIGHT);
    ASSERT_TRUE(weightCopy);
    DamageInfo wake(1, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    boss->hurt(wake);
    std::set<std::int32_t> actionsSeen;
    bool hung = false;
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500) {
            // The rest of the fight enraged.
            DamageInfo blow(static_cast<int>(boss->hp - boss->maxHp / 4.f), static_cast<int>(DamageType::PHYSICAL),
                false, knight, knight);
            boss->hurt(blow);
        }
        gameStep();
        const EntityState state = boss->getEntityState();
        actionsSeen.insert(boss->frontAction());
        hung = hung || (state.flags & (1u << 6)) != 0;
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags & ~RECOIL_BIT, state.flags & ~RECOIL_BIT) << "step " << i;
        ASSERT_EQ(again.flags2, state.flags2) << "step " << i;
        ASSERT_EQ(again.flags3, state.flags3) << "step " << i;
        ASSERT_FLOAT_EQ(again.x, state.x);
        ASSERT_FLOAT_EQ(again.dy, state.dy);
        ASSERT_FLOAT_EQ(again.hp, state.hp);
        const EntityState weightState = boss->counterweight->getEntityState();
        weightCopy->setEntityState(weightState);
        const EntityState weightAgain = weightCopy->getEntityState();
        ASSERT_EQ(weightAgain.flags, weightState.flags);
        ASSERT_FLOAT_EQ(weightAgain.y, weightState.y);
    }
    EXPECT_TRUE(hung) << "the boss hung from its vines and the copy knew it";
    EXPECT_TRUE(copy->enraged);
    for (const int action : { Spriggan::SPRIGGAN_SWING, Spriggan::SPRIGGAN_REEL_IN, Spriggan::SPRIGGAN_RELEASE,
             Spriggan::SPRIGGAN_SPORES, Spriggan::SPRIGGAN_WALK, Spriggan::SPRIGGAN_CHASE })
        EXPECT_EQ(actionsSeen.count(action), 1u) << "action " << action;
    EXPECT_TRUE(actionsSeen.count(Spriggan::SPRIGGAN_NEEDLES) + actionsSeen.count(Spriggan::SPRIGGAN_SEEDS) > 0);
    EXPECT_EQ(weightsIn(networkClientLevel()), 1) << "the only weight there is the server's copy";
}

TEST_F(BossSprigganStateTest, AStateWithAnUnknownActionOrANumberThatIsNotFiniteIsRefusedAndLoggedOnce)
{
    gameSteps(40);
    const EntityState good = boss->getEntityState();
    const auto copy = networkCopy<Spriggan>(EntityType::BOSS_SPRIGGAN);
    copy->setEntityState(good);
    const auto weightCopy = networkCopy<BossSprigganWeight>(EntityType::BOSS_SPRIGGAN_WEIGHT);
    const EntityState goodWeight = boss->counterweight->getEntityState();
    weightCopy->setEntityState(goodWeight);
    const SpoiledState bads[] = {
        { "a front action of 9", [](EntityState& s) { s.flags2 = 9u; } },
        { "a second action of 200", [](EntityState& s) { s.flags2 = (200u << 8) | 3u; } },
        { "x not a number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "hp infinite", [](EntityState& s) { s.hp = std::numeric_limits<float>::infinity(); } },
        { "a speed not a number", [](EntityState& s) { s.dy = std::numeric_limits<float>::quiet_NaN(); } },
    };
    feedSpoiledStates(*copy, good, bads, [&](const EntityState& spoiled) {
        EXPECT_EQ(copy->getEntityState().flags2, good.flags2);
        // The weight's state carries no action: only its numbers are looked at.
        if (spoiled.flags2 != good.flags2)
            return;
        EntityState spoiledWeight = spoiled;
        spoiledWeight.type = goodWeight.type;
        spoiledWeight.flags = goodWeight.flags;
        weightCopy->setEntityState(spoiledWeight);
        EXPECT_FLOAT_EQ(weightCopy->y, goodWeight.y);
    });
    EXPECT_EQ(logged("BossSpriggan::setEntityState: refused a state"), 1);
    EXPECT_EQ(logged("BossSprigganWeight::setEntityState: refused a state"), 1);
}

// A vine copy looks its owner up by the net id its state names: the boss's copy takes it into its vines (once), a
// knight holds it as any unit does, and an id that names no unit leaves it without owner.
TEST_F(BossSprigganStateTest, AVineJoinsTheBossesListOnlyWhenItsOwnerIdNamesTheBoss)
{
    const auto copy = networkCopy<Spriggan>(EntityType::BOSS_SPRIGGAN);
    copy->netId = 20;
    const std::shared_ptr<Entity> coin = level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    ASSERT_TRUE(coin);
    coin->netId = 21;
    struct Row {
        const char* what;
        std::int32_t ownerId;
        bool owned;
        std::size_t bossVines;
    };
    const Row rows[] = {
        { "the boss", 20, true, 1 },
        { "the knight", 7, true, 0 },
        { "a coin", 21, false, 0 },
        { "nothing", 99, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        copy->vines.clear();
        const auto vine = networkCopy<Grapple>(EntityType::GRAPPLE);
        ASSERT_TRUE(vine);
        EntityState state(EntityType::GRAPPLE, 200.f, 60.f);
        state.owner = 1;
        state.flags = 1u; // caught
        state.flags2 = static_cast<std::uint32_t>(row.ownerId);
        state.flags3 = 5u;
        vine->setEntityState(state);
        vine->setEntityState(state);
        EXPECT_EQ(vine->owner != nullptr, row.owned);
        EXPECT_EQ(copy->vines.size(), row.bossVines) << "taken once, however many states name it";
        EXPECT_EQ(vine->kind, 1);
        vine->dead = true;
    }
    EXPECT_GE(logged("Grapple has a non-unit entity designated as its unit."), 1);
}

} // namespace
