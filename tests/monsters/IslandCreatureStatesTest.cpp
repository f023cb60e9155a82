// What a client's copy of the fleaman, the swooper, the juggernaut and the fire tortoise makes of the states their
// authority sends while they fight a knight: every state taken and packed again gives the same flag words, and a
// state with a number that is not finite is refused (logged once) and changes nothing.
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

// Steps four kinds of creature in a level and hands the states they pack to a second creature of
// the same kind that acts as a client's copy. One test does this for 400 steps a kind against a
// knight and compares what the copy packs back; the other spoils one number of a good state at a
// time and checks that the copy keeps what it had. Both run over the same table of kinds, so a
// kind added there goes through both.
class IslandCreatureStatesTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        // Seeded after the base set-up, so nothing drawn there can shift the random sequence a
        // test runs on.
        seedRandom(2);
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
    // Doubles as the class name in the log line the second test looks for, so it follows the class
    // and not the entity type: HOPPER logs as Fleaman.
    const char* name;
    float y;
    // Bits the copy cannot rebuild from the word alone (the tortoise's fire, found by a network id this level
    // does not hand out).
    std::uint32_t ownWordsOnly;
};

const KindCase KINDS[] = {
    { EntityType::HOPPER, "Fleaman", 94.f, 0xFFFFFFFFu },
    { EntityType::SWOOPER, "Swooper", 40.f, 0xFFFFFFFFu },
    { EntityType::JUGGERNAUT, "Juggernaut", 97.f, 0xFFFFFFFFu },
    { EntityType::TORTOISE, "Tortoise", 97.f, ~(1u << 7) },
};

TEST_F(IslandCreatureStatesTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        release();
        players.clear();
        makeLevel(HALL);
        addPlayer(150.f, 82.f);
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, 200.f, k.y);
        ASSERT_TRUE(creature);
        std::shared_ptr<Entity> copy;
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 400; ++i) {
            gameStep();
            const EntityState state = creature->getEntityState();
            seen.insert(state.flags & k.ownWordsOnly);
            // Made only once the first step's state exists, and marked as a client's before it
            // takes that state.
            if (!copy) {
                copy = Entity::spawnEntity(k.type, {});
                std::shared_ptr<Entity> added = copy;
                level->addEntity(added);
                copy->isClientSide = true;
                copy->networked = true;
            }
            copy->setEntityState(state);
            // Packed again before the next step, which could move the copy on from the state it
            // was just given.
            const EntityState again = copy->getEntityState();
            ASSERT_EQ(again.flags & k.ownWordsOnly, state.flags & k.ownWordsOnly) << "step " << i;
            ASSERT_FLOAT_EQ(again.x, state.x);
            ASSERT_FLOAT_EQ(again.dy, state.dy);
            ASSERT_FLOAT_EQ(again.hp, state.hp);
        }
        // Guards the comparisons above: with a single flag word in 400 steps they would have shown
        // very little.
        EXPECT_GT(seen.size(), 1u) << "the words changed as it fought";
        copy->dead = true;
    }
}

TEST_F(IslandCreatureStatesTest, AStateWithANumberThatIsNotFiniteIsRefusedAndLoggedOnce)
{
    makeLevel(HALL);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, 200.f, k.y);
        gameSteps(2);
        const EntityState good = creature->getEntityState();
        const auto copy = clientCopy<Entity>(k.type, good);
        struct Bad {
            const char* what;
            // Both bad numbers come in as arguments because a plain function pointer can only hold
            // a lambda that captures nothing.
            void (*spoil)(EntityState&, float, float);
        };
        const Bad bads[] = {
            { "x", [](EntityState& s, float n, float) { s.x = n; } },
            { "y", [](EntityState& s, float, float i) { s.y = i; } },
            { "dx", [](EntityState& s, float n, float) { s.dx = n; } },
            { "dy", [](EntityState& s, float, float i) { s.dy = -i; } },
            { "hp", [](EntityState& s, float n, float) { s.hp = n; } },
        };
        for (const Bad& bad : bads) {
            SCOPED_TRACE(bad.what);
            EntityState spoiled = good;
            spoiled.flags ^= 1u; // it would also die
            bad.spoil(spoiled, nan, inf);
            copy->setEntityState(spoiled);
            EXPECT_FLOAT_EQ(copy->x, good.x);
            EXPECT_FLOAT_EQ(copy->y, good.y);
            EXPECT_FLOAT_EQ(copy->hp, good.hp);
            // Bit 0 was flipped in the spoiled state, so a copy that took the flags before
            // checking the numbers would differ here.
            EXPECT_EQ(copy->dead, (good.flags & 1u) != 0);
        }
        const std::string refusal
            = std::string(k.name) + "::setEntityState: refused a state with a number that is not finite";
        const std::vector<std::string> lines = logLines();
        // This copy was given five bad states, yet one line is expected. The kind's name in the
        // text keeps the other kinds' lines out of the count.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.find(refusal) != std::string::npos; }),
            1);
        // The level is not rebuilt between kinds here, so this pair is marked dead before the next
        // one is spawned.
        creature->dead = true;
        copy->dead = true;
    }
}

} // namespace
