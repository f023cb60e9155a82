// What the rat, the crawler, the broodling and the chicken send to clients: a client's copy, made by the kind table,
// takes the state and sends back the same bits; a state with a number that is not finite or a place far outside the
// level is refused whole, and so is a crawler's rotation that is no number, or no crawler's.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "monsters/Broodling.h"
#include "monsters/Chicken.h"
#include "monsters/Crawler.h"
#include "monsters/Rat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts each test in the same closed cave with the same random seed, so that a creature stepped a
// given number of times reaches the same state on every run.
class CritterStatesTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        // Seeded after the base set-up, so random numbers drawn there cannot shift the ones the
        // test uses.
        seedRandom(21);
        makeCave(CLOSED_CAVE);
    }
};

TEST_F(CritterStatesTest, ACopyTakesTheStateAndSendsTheSameBitsBack)
{
    struct Case {
        const char* what;
        EntityType type;
        float x;
        int stepsBefore;
        // A landed hit first (the hurt toggle, the frightened rat, the panicking chicken, the tumbling crawler).
        bool hit;
        // The bits the copy keeps (a rat's fright and a broodling's shake are not applied on the client).
        std::uint32_t kept;
    };
    // The step counts let each creature reach the state its row names before it is sent. The masks
    // choose which flag bits are compared: all of them, all but bit 11 for the hurt rat, or all
    // but the top byte for the broodlings.
    const Case cases[] = {
        { "a rat at rest", EntityType::RAT, 100.f, 5, false, 0xFFFFFFFFu },
        { "a hurt rat", EntityType::RAT, 100.f, 5, true, ~(1u << 11) },
        { "a creeping crawler", EntityType::CRAWLER, 100.f, 40, false, 0xFFFFFFFFu },
        { "a crawler in a corner", EntityType::CRAWLER, 276.f, 70, false, 0xFFFFFFFFu },
        { "a tumbling crawler", EntityType::CRAWLER, 100.f, 40, true, 0xFFFFFFFFu },
        { "a walking broodling", EntityType::BROODLING, 100.f, 20, false, 0x00FFFFFFu },
        { "a shaken broodling", EntityType::BROODLING, 100.f, 20, true, 0x00FFFFFFu },
        { "a calm chicken", EntityType::CHICKEN, 100.f, 40, false, 0xFFFFFFFFu },
        { "a panicking chicken", EntityType::CHICKEN, 100.f, 40, true, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto made = spawn<Entity>(c.type, c.x, CLOSED_CAVE_FLOOR_Y - 16.f);
        ASSERT_TRUE(made);
        steps(c.stepsBefore);
        if (c.hit) {
            DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
            // The cast needs every kind in the table to be a Unit. The hit must land, or the row
            // would quietly test an unhurt creature.
            ASSERT_EQ(static_cast<Unit&>(*made).hurt(hit), 1);
        }
        const EntityState sent = made->getEntityState();
        auto copy = networkCopy<Entity>(c.type);
        ASSERT_TRUE(copy);
        // The copy is not stepped between taking the state and sending it back, so any difference
        // comes from the packing and unpacking and not from movement.
        copy->setEntityState(sent);
        const EntityState back = copy->getEntityState();
        // Both sides are masked, so a bit the copy does not keep counts neither way. The other two
        // words are compared whole; for a crawler they hold the bits of its rotation and rotation
        // step.
        EXPECT_EQ(back.flags & c.kept, sent.flags & c.kept);
        EXPECT_EQ(back.flags2, sent.flags2);
        EXPECT_EQ(back.flags3, sent.flags3);
        EXPECT_FLOAT_EQ(back.x, sent.x);
        EXPECT_FLOAT_EQ(back.y, sent.y);
        EXPECT_FLOAT_EQ(back.dx, sent.dx);
        EXPECT_FLOAT_EQ(back.dy, sent.dy);
        // The creature leaves before the next case spawns, usually at the same spot, so the two
        // never meet.
        leaveWorld(entities);
    }
}

TEST_F(CritterStatesTest, AStateWithANumberThatIsNotFiniteOrFarOutsideTheLevelIsRefusedAndLoggedOnce)
{
    struct Kind {
        EntityType type;
        const char* name;
    };
    const Kind kinds[] = {
        { EntityType::RAT, "Rat" },
        { EntityType::CRAWLER, "Crawler" },
        { EntityType::BROODLING, "Broodling" },
        { EntityType::CHICKEN, "Chicken" },
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Spoil = std::function<void(EntityState&)>;
    // Each entry spoils one number and leaves the rest valid, so that number alone must cause the
    // refusal. The last two are finite and test the bounds of the level instead.
    const std::pair<const char*, Spoil> spoils[] = {
        { "x", [&](EntityState& s) { s.x = nan; } },
        { "y", [&](EntityState& s) { s.y = -inf; } },
        { "dx", [&](EntityState& s) { s.dx = nan; } },
        { "dy", [&](EntityState& s) { s.dy = inf; } },
        { "hp", [&](EntityState& s) { s.hp = nan; } },
        { "far right", [&](EntityState& s) { s.x = 1e9f; } },
        { "far above", [&](EntityState& s) { s.y = -1e6f; } },
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto made = spawn<Entity>(k.type, 100.f, CLOSED_CAVE_FLOOR_Y - 16.f);
        ASSERT_TRUE(made);
        steps(5);
        const EntityState good = made->getEntityState();
        auto copy = networkCopy<Entity>(k.type);
        ASSERT_TRUE(copy);
        copy->setEntityState(good);
        // The baseline is what the copy sends after a good state, not the good state itself,
        // because a copy may drop some flag bits.
        const EntityState kept = copy->getEntityState();
        for (const auto& [what, spoil] : spoils) {
            SCOPED_TRACE(what);
            EntityState bad = good;
            // Flips one flag as well, so a state taken in part shows up. In the hp case this is
            // the one difference the checks below can see, as position and speed still equal the
            // good ones.
            bad.flags ^= 2u;
            spoil(bad);
            copy->setEntityState(bad);
            const EntityState now = copy->getEntityState();
            EXPECT_FLOAT_EQ(now.x, kept.x);
            EXPECT_FLOAT_EQ(now.y, kept.y);
            EXPECT_FLOAT_EQ(now.dx, kept.dx);
            EXPECT_FLOAT_EQ(now.dy, kept.dy);
            EXPECT_EQ(now.flags, kept.flags) << "nothing of the state is taken";
        }
        // Seven refused states must leave exactly one line for the kind. The prefix holds the
        // kind's name, so the lines of the kinds before it are not counted.
        const std::vector<std::string> lines = logLines();
        const std::string prefix = std::string(k.name) + "::setEntityState: refused a state";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.find(prefix) != std::string::npos; }),
            1);
        leaveWorld(entities);
    }
}

TEST_F(CritterStatesTest, ACrawlerCopyRefusesARotationThatIsNoNumberOrNoCrawlers)
{
    auto crawler = spawn<Crawler>(EntityType::CRAWLER, 100.f, CLOSED_CAVE_FLOOR_Y - 16.f);
    steps(40);
    // The state to be spoiled must come from a crawler that holds on to a surface, which the 40
    // steps give it time to reach.
    ASSERT_TRUE(crawler->clinging);
    const EntityState good = crawler->getEntityState();
    auto copy = networkCopy<Crawler>(EntityType::CRAWLER);
    copy->setEntityState(good);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float rotation;
        float rotationStep;
    };
    // The last row is finite, 3.6e8 degrees being 360 times a million, so a check for finite
    // numbers alone would let it through.
    const Case cases[] = {
        { "a rotation that is no number", nan, 0.f },
        { "an infinite rotation step", 90.f, infinity },
        { "a rotation of a million turns", 3.6e8f, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityState bad = good;
        // A small move that is valid in itself: a copy that dropped just the bad rotation and took
        // the rest would be found 16 further right.
        bad.x += 16.f;
        // The rotation travels as the raw bits of the float, so bit_cast carries a NaN or an
        // infinity across unchanged, where a numeric conversion could not.
        bad.flags2 = std::bit_cast<std::uint32_t>(c.rotation);
        bad.flags3 = std::bit_cast<std::uint32_t>(c.rotationStep);
        const float xBefore = copy->x;
        copy->setEntityState(bad);
        EXPECT_FLOAT_EQ(copy->x, xBefore) << "nothing of the state is taken";
        EXPECT_TRUE(std::isfinite(copy->rotation));
        EXPECT_TRUE(std::isfinite(copy->rotationStep));
        // Runs the copy's interpolation once more, so that a bad step, had one been kept, could
        // show in the rotation too.
        copy->interpolate();
        EXPECT_TRUE(std::isfinite(copy->rotation));
    }
}

} // namespace
