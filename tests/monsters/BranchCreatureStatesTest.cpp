// What a client's copy of the tiki man and the fish man makes of the states their authority sends while they fight a
// knight: every state taken and packed again gives the same words, and a state with a number that is not finite (or,
// for the fish man, an aim that is no direction) is refused, logged once, and changes nothing.
#include "monsters/CaveFloorTest.h"

#include "base/Random.h"
#include "entity/EntityState.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs a tiki man and a fish man through the same two tests, each in a freshly built cave with dry
// ground and a pool. The creature in the level plays the authority, and a networkCopy of the same
// kind receives its EntityState. One test sends good states step by step and compares what the
// copy packs again; the other spoils one field at a time and checks that the copy stays as it was.
// The KINDS table supplies positions, log names and the words worth comparing.
class BranchCreatureStatesTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(23);
    }
    void makeWorld()
    {
        // The order matters: entities and players leave the old level before it is replaced, and
        // the water is filled from the ~ tiles of the new one.
        release();
        players.clear();
        makeLevel(POOL);
        level->initWaterFromTiles();
    }

    // Dry ground on the left (y 80), a pool on the right.
    static inline const std::vector<std::string> POOL = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "#######.....~~~~~~~~~~~~~~~~~#",
        "#############~~~~~~~~~~~~~~~~#",
        "#############~~~~~~~~~~~~~~~~#",
        "##############################",
    };
};

struct KindCase {
    EntityType type;
    // Must match the class name in the log line, as the refusal test searches for it.
    const char* name;
    float x, y;
    float knightX, knightY;
    // The words a copy rebuilds whole (the tiki man's timers are the copy's own to count).
    std::uint32_t flags2Mask;
    std::uint32_t flags3Mask;
};

// A mask of 0 turns both sides of the comparison into 0 and so skips that word, while all ones
// compares every bit. The tiki man starts above the ground on the left; the fish man and its
// knight start in the pool, in tile row 6.
const KindCase KINDS[] = {
    { EntityType::TIKI_MAN, "TikiMan", 60.f, 65.f, 130.f, 68.f, 0u, 0u },
    { EntityType::FISH_MAN, "FishMan", 220.f, 100.f, 250.f, 105.f, 0xFFFFFFFFu, 0xFFFFFFFFu },
};

TEST_F(BranchCreatureStatesTest, EveryStateTakenByACopyPacksToTheSameWords)
{
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        makeWorld();
        addPlayer(k.knightX, k.knightY);
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, k.x, k.y);
        ASSERT_TRUE(creature);
        const auto copy = networkCopy<Entity>(k.type);
        ASSERT_TRUE(copy);
        // Guards against an idle creature: 600 identical states would match without showing much.
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 600; ++i) {
            gameStep();
            const EntityState state = creature->getEntityState();
            seen.insert(state.flags);
            // Taking and packing happen back to back with no step between, so any difference comes
            // from the conversion and not from the copy's own movement.
            copy->setEntityState(state);
            const EntityState again = copy->getEntityState();
            ASSERT_EQ(again.flags, state.flags) << "step " << i;
            ASSERT_EQ(again.flags2 & k.flags2Mask, state.flags2 & k.flags2Mask) << "step " << i;
            ASSERT_EQ(again.flags3 & k.flags3Mask, state.flags3 & k.flags3Mask) << "step " << i;
            ASSERT_FLOAT_EQ(again.x, state.x);
            ASSERT_FLOAT_EQ(again.dy, state.dy);
            ASSERT_FLOAT_EQ(again.hp, state.hp);
        }
        EXPECT_GT(seen.size(), 1u) << "the words changed as it fought";
        creature->dead = true;
        copy->dead = true;
    }
}

TEST_F(BranchCreatureStatesTest, AStateWithANumberThatIsNotFiniteIsRefusedAndLoggedOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const KindCase& k : KINDS) {
        SCOPED_TRACE(k.name);
        makeWorld();
        const std::shared_ptr<Entity> creature = spawn<Entity>(k.type, k.x, k.y);
        gameSteps(2);
        const EntityState good = creature->getEntityState();
        const auto copy = networkCopy<Entity>(k.type);
        // Gives the copy known values first, so that a refused state can be told from one that was
        // partly taken.
        copy->setEntityState(good);
        struct Bad {
            const char* what;
            bool fishOnly;
            // Receives a NaN and an infinity and uses whichever the case needs. The fish man's aim
            // travels as float bits in flags2 and flags3, hence the bit_cast.
            void (*spoil)(EntityState&, float, float);
        };
        // The last case is finite: an aim of 7 passes a check for NaN and infinity and has to be
        // refused for its length.
        const Bad bads[] = {
            { "x", false, [](EntityState& s, float n, float) { s.x = n; } },
            { "y", false, [](EntityState& s, float, float i) { s.y = i; } },
            { "dx", false, [](EntityState& s, float n, float) { s.dx = n; } },
            { "dy", false, [](EntityState& s, float, float i) { s.dy = -i; } },
            { "hp", false, [](EntityState& s, float n, float) { s.hp = n; } },
            { "aim x", true, [](EntityState& s, float n, float) { s.flags2 = std::bit_cast<std::uint32_t>(n); } },
            { "aim y", true, [](EntityState& s, float, float i) { s.flags3 = std::bit_cast<std::uint32_t>(i); } },
            { "aim too long", true,
                [](EntityState& s, float, float) { s.flags2 = std::bit_cast<std::uint32_t>(7.f); } },
        };
        for (const Bad& bad : bads) {
            // The tiki man's flags2 and flags3 carry no aim, so these cases do not apply to it.
            if (bad.fishOnly && k.type != EntityType::FISH_MAN)
                continue;
            SCOPED_TRACE(bad.what);
            // A new copy of the good state each time, so only the named field and the death bit
            // are wrong.
            EntityState spoiled = good;
            // Bit 0 of flags is the dead flag. For a living creature it goes from 0 to 1, so a
            // copy that took the flags before refusing the rest would show up as dead.
            spoiled.flags ^= 1u; // it would also die
            bad.spoil(spoiled, nan, inf);
            copy->setEntityState(spoiled);
            // A NaN equals nothing, not even itself, so this also fails if the bad number got
            // through.
            EXPECT_FLOAT_EQ(copy->x, good.x);
            EXPECT_FLOAT_EQ(copy->y, good.y);
            EXPECT_FLOAT_EQ(copy->hp, good.hp);
            EXPECT_EQ(copy->dead, (good.flags & 1u) != 0);
        }
        // Five refusals for the tiki man and eight for the fish man must each leave a single line;
        // searching by name keeps the two kinds apart.
        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) {
                          return line.find(std::string(k.name) + "::setEntityState: refused") != std::string::npos;
                      }),
            1);
        creature->dead = true;
        copy->dead = true;
    }
}

} // namespace
