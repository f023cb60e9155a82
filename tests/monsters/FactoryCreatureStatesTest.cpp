// What a client's copy of the flying mech, the mech grunt and the mini mech makes of the states their authority sends
// while they fight a knight: every state taken and packed again gives the same words; a state naming a state the
// kind does not have, or with a number that is not finite, is refused (logged once) and changes nothing.
#include "monsters/CaveFloorTest.h"

#include "base/Random.h"
#include "entity/EntityState.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

class FactoryCreatureStatesTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(41);
    }
};

const std::vector<std::string> HALL = {
    "##############################",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "#............................#",
    "##############################",
};

struct KindCase {
    EntityType type;
    const char* name;
    float y;
    std::uint32_t stateCount;
    // The mini mech's heading goes over in whole degrees and comes back through radians, which may lose one.
    std::uint32_t flags3Exact;
};

const KindCase KINDS[] = {
    { EntityType::FLYING_MECH, "FlyingMech", 40.f, 5, 0xFFFFFFFFu },
    { EntityType::MECH_GRUNT, "MechGrunt", 87.f, 8, 0xFFFFFFFFu },
    { EntityType::MINI_MECH, "MiniMech", 102.f, 20, 0xFFFF0000u },
};

TEST_F(FactoryCreatureStatesTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        release();
        players.clear();
        makeLevel(HALL);
        const auto knight = addPlayer(150.f, 82.f);
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, 230.f, k.y);
        ASSERT_TRUE(creature);
        // A mini mech wakes when it is hit, as it would in a fight.
        DamageInfo graze(1, static_cast<int>(DamageType::PURE), false, knight, nullptr);
        static_cast<Unit&>(*creature).hurt(graze);
        std::shared_ptr<Entity> copy;
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 400 && !creature->dead; ++i) {
            gameStep();
            const EntityState state = creature->getEntityState();
            seen.insert(state.flags);
            if (!copy)
                copy = clientCopy<Entity>(k.type, state);
            copy->setEntityState(state);
            const EntityState again = copy->getEntityState();
            ASSERT_EQ(again.flags, state.flags) << "step " << i;
            ASSERT_EQ(again.flags2, state.flags2) << "step " << i;
            ASSERT_EQ(again.flags3 & k.flags3Exact, state.flags3 & k.flags3Exact) << "step " << i;
            ASSERT_LE(std::abs(static_cast<int>(again.flags3 & 0xFFFFu) - static_cast<int>(state.flags3 & 0xFFFFu)), 1);
            ASSERT_FLOAT_EQ(again.x, state.x);
            ASSERT_FLOAT_EQ(again.dy, state.dy);
            ASSERT_FLOAT_EQ(again.hp, state.hp);
        }
        EXPECT_GT(seen.size(), 1u) << "its state changed as it fought";
        if (copy)
            copy->dead = true;
        creature->dead = true;
    }
}

TEST_F(FactoryCreatureStatesTest, AStateNamingAnUnknownStateOrANumberThatIsNotFiniteIsRefusedAndLoggedOnce)
{
    makeLevel(HALL);
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, 200.f, k.y);
        gameSteps(2);
        const EntityState good = creature->getEntityState();
        const auto copy = clientCopy<Entity>(k.type, good);
        struct Bad {
            const char* what;
            void (*spoil)(EntityState&, std::uint32_t);
        };
        const Bad bads[] = {
            { "the state one past the last", [](EntityState& s, std::uint32_t n) { s.flags = n; } },
            { "a state far out", [](EntityState& s, std::uint32_t) { s.flags = 0xFFFFFFF0u; } },
            { "x", [](EntityState& s, std::uint32_t) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        };
        for (const Bad& bad : bads) {
            SCOPED_TRACE(bad.what);
            EntityState spoiled = good;
            spoiled.y += 40.f;
            spoiled.hp = 1.f;
            bad.spoil(spoiled, k.stateCount);
            copy->setEntityState(spoiled);
            EXPECT_FLOAT_EQ(copy->y, good.y);
            EXPECT_FLOAT_EQ(copy->hp, good.hp);
            EXPECT_EQ(copy->getEntityState().flags, good.flags);
        }
        const std::vector<std::string> lines = logLines();
        const auto count = [&](const std::string& text) {
            return std::count_if(lines.begin(), lines.end(),
                [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        EXPECT_EQ(count(std::string(k.name) + "::setEntityState: refused a state with the state "), 1);
        EXPECT_EQ(count(std::string(k.name) + "::setEntityState: refused a state with a number that is not finite"), 1);
        creature->dead = true;
        copy->dead = true;
    }
}

} // namespace
