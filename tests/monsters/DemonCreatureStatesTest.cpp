// What a client's copy of the cultist, the demon armour and the demon dog makes of the states their authority sends
// while they fight a knight: every state taken and packed again gives the same words. A state the copy cannot take
// (a number that is not finite, a queued move outside the cultist's table, an awareness out of its range) is
// refused, logged once, and changes nothing; a frightened cultist's awareness (-170) arrives whole.
#include "monsters/Cultist.h"

#include "entity/EntityState.h"
#include "monsters/DemonFloorTest.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

class DemonCreatureStatesTest : public DemonFloorTest { };

struct KindCase {
    EntityType type;
    const char* name;
    float x, y;
    std::vector<std::int32_t> parameters;
};

const KindCase KINDS[] = {
    { EntityType::CULTIST, "Cultist", 170.f, 60.f, { 1 } },
    { EntityType::CULTIST, "Cultist", 170.f, 60.f, { 0 } },
    { EntityType::DEMON_ARMOR, "DemonArmor", 200.f, 97.f, {} },
    { EntityType::DEMON_DOG, "DemonDog", 200.f, 97.f, {} },
};

// Only the six flag words are gathered here; the floats travel beside them and are compared on
// their own, so a wrong bit and a wrong number fail on different lines.
std::vector<std::uint32_t> words(const EntityState& s)
{
    return { s.flags, s.flags2, s.flags3, s.flags4, s.flags5, s.flags6 };
}

TEST_F(DemonCreatureStatesTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        // Making the floor anew releases the creature and the knight of the case before, so no two
        // cases fight in one world.
        makeFloor(hall());
        knightOn(150.f);
        const auto creature = spawn<Entity>(k.type, k.x, k.y, k.parameters);
        ASSERT_TRUE(creature);
        // The copy lives on a client's level of its own, outside the authority's world.
        ClientLevel client;
        const auto copy = client.copy<Entity>(k.type);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->isClientSide);
        // Guards against an empty success: a creature that stood still would pass every comparison
        // below, so the test also demands more than five different sets of words.
        std::set<std::vector<std::uint32_t>> seen;
        for (int i = 0; i < 600; ++i) {
            gameStep();
            const EntityState state = creature->getEntityState();
            seen.insert(words(state));
            copy->setEntityState(state);
            const EntityState again = copy->getEntityState();
            // ASSERT leaves the test at the first step that differs, so one lost bit gives one
            // report with its step number rather than up to 600.
            ASSERT_EQ(words(again), words(state)) << "step " << i;
            ASSERT_FLOAT_EQ(again.x, state.x);
            ASSERT_FLOAT_EQ(again.dy, state.dy);
            ASSERT_FLOAT_EQ(again.hp, state.hp);
        }
        EXPECT_GT(seen.size(), 5u) << "the words changed as it fought";
    }
}

TEST_F(DemonCreatureStatesTest, AFrightenedCultistsAwarenessReachesItsCopyWhole)
{
    makeFloor(hall());
    const auto knight = knightOn(150.f);
    const auto cultist = spawn<Cultist>(EntityType::CULTIST, 170.f, 60.f, { 2 });
    gameStep();
    DamageInfo blow(1, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    cultist->hurt(blow);
    // The precondition of the rest: without the fright, the copy would be compared with an
    // ordinary awareness and the negative value would never be tried.
    ASSERT_EQ(cultist->awareness, Cultist::FRIGHTENED);
    const auto copy = networkCopy<Cultist>(EntityType::CULTIST);
    copy->setEntityState(cultist->getEntityState());
    EXPECT_EQ(copy->awareness, Cultist::FRIGHTENED);
    EXPECT_EQ(copy->kind, Cultist::SUMMONS_ARMOR);
    EXPECT_EQ(copy->chaseTimer, 0) << "the chase is the authority's";
    // Each further state overwrites the awareness of the same copy, so this also shows that the
    // value follows its authority after the first state and does not merely arrive once.
    for (int i = 0; i < 50; ++i) {
        gameStep();
        copy->setEntityState(cultist->getEntityState());
        EXPECT_EQ(copy->awareness, cultist->awareness);
    }
}

TEST_F(DemonCreatureStatesTest, AStateTheCopyCannotTakeIsRefusedAndLoggedOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Bad {
        const char* what;
        EntityType type;
        // A plain function pointer takes only lambdas without captures, so the not-a-number and
        // the infinity are handed in as arguments. Each lambda uses the one it needs.
        void (*spoil)(EntityState&, float, float);
        const char* refusal;
    };
    const char* const notFinite = "refused a state with a number that is not finite";
    // One field is spoiled per row, so a refusal can be pinned to it. In the last row the low half
    // of flags4 becomes 0xFF00, which is -256 as a signed 16-bit number and lies below the
    // frightened -170.
    const Bad bads[] = {
        { "x", EntityType::DEMON_DOG, [](EntityState& s, float n, float) { s.x = n; }, notFinite },
        { "dy", EntityType::DEMON_ARMOR, [](EntityState& s, float, float i) { s.dy = -i; }, notFinite },
        { "hp", EntityType::CULTIST, [](EntityState& s, float n, float) { s.hp = n; }, notFinite },
        { "a first move outside the table", EntityType::CULTIST,
            [](EntityState& s, float, float) {
                s.flags &= ~(1u << 6);
                // Only the top byte is replaced: 0x04030201 would become 0x09030201, so the other
                // three bytes stay as the authority packed them.
                s.flags3 = (s.flags3 & 0x00FFFFFFu) | (9u << 24);
            },
            "a move outside the table" },
        { "a second move outside the table", EntityType::CULTIST,
            [](EntityState& s, float, float) {
                s.flags &= ~((1u << 6) | (1u << 7));
                // The whole word is written here, giving 0x041EC801: the bytes 4, 30, 200 and 1
                // from the top down.
                s.flags3 = (4u << 24) | (30u << 16) | (200u << 8) | 1u;
            },
            "a move outside the table" },
        { "an awareness below its range", EntityType::CULTIST,
            [](EntityState& s, float, float) { s.flags4 = (s.flags4 & 0xFFFF0000u) | 0xFF00u; }, "an awareness of" },
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        makeFloor(hall());
        knightOn(150.f);
        const auto creature = spawn<Entity>(bad.type, 170.f, 90.f,
            bad.type == EntityType::CULTIST ? std::vector<std::int32_t> { 1 } : std::vector<std::int32_t> {});
        gameSteps(3);
        const EntityState good = creature->getEntityState();
        const auto copy = networkCopy<Entity>(bad.type);
        // The copy first takes a sound state, which gives the checks below known values to find
        // unchanged.
        copy->setEntityState(good);
        // Earlier cases have left their lines in the log, so only what is added after this point
        // is counted.
        const std::size_t linesBefore = logLines().size();
        EntityState spoiled = good;
        // Flipping this bit tests that a refusal is complete: a copy that took the flags before it
        // checked the rest would be dead afterwards.
        spoiled.flags ^= 1u; // it would also die
        bad.spoil(spoiled, nan, inf);
        // Three refusals must leave one line. Two cultist cases share the same refusal text and
        // each expects a line of its own, so the limit cannot be one per kind for the whole run.
        for (int i = 0; i < 3; ++i)
            copy->setEntityState(spoiled);
        EXPECT_FLOAT_EQ(copy->x, good.x);
        EXPECT_FLOAT_EQ(copy->hp, good.hp);
        EXPECT_FALSE(copy->dead);
        const std::vector<std::string> lines = logLines();
        const std::string name = Entity::getEntityStringIdentifier(bad.type) + "::setEntityState: ";
        EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                      [&](const std::string& line) {
                          return line.find(name) != std::string::npos && line.find(bad.refusal) != std::string::npos;
                      }),
            1);
    }
}

} // namespace
