// The headless physics tool with the room traps beside a player: made through the kind table by their identifiers,
// listed on every step's line, and hurting a knight who stands in their way.
#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using PhysicsSimTrapsTest = PhysicsSimCaveTest;

// Each trap placed on a knight standing on the floor: a saw spinning in place, an axe swinging from the ceiling,
// a wheel of fire, a saw running up and down its column. The trap moves as it should and the knight loses hit
// points; an electric trap with no spark to set it off stays still and hurts nobody.
TEST_F(PhysicsSimTrapsTest, TrapsBesideAKnightAreListedEachStepAndHurtHim)
{
    struct Case {
        std::string object;
        const char* kind;
        bool hurts;
        bool moves;
    };
    const Case cases[] = {
        { "SawBlade,44,128,0", "SawBlade", true, false },
        { "SawBlade,44,60,2", "SawBlade", true, true },
        { "PendulumAxe,44,128", "PendulumAxe", true, true },
        { "FireSpinner,36,124,4", "FireSpinner", true, false },
        { "ElecTrap,44,128,1", "ElecTrap", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        ASSERT_TRUE(run({ "--steps", "400", "--player", "knight,48,112", "--object", c.object })) << output;
        ASSERT_EQ(lines.size(), 401u);
        const auto& first = lines.front()["objects"][0];
        EXPECT_STREQ(first["kind"].GetString(), c.kind);
        const auto& last = lines.back()["results"]["objects"][0];
        EXPECT_FALSE(last["removed"].GetBool());
        const bool moved = first["x"].GetDouble() != last["x"].GetDouble() || first["y"].GetDouble() != last["y"].GetDouble();
        EXPECT_EQ(moved, c.moves);
        const double before = lines.front()["players"][0]["hp"].GetDouble();
        const double after = lines[lines.size() - 2]["players"][0]["hp"].GetDouble();
        EXPECT_EQ(after < before, c.hurts) << before << " -> " << after;
    }
}

} // namespace
