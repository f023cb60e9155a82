// The headless physics tool with dart traps, magic plates and the doors beside a knight: made through the kind
// table by their identifiers, listed on every step's line, and working on the knight as he stands or walks.
#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class PhysicsSimDoorsAndDartsTest : public PhysicsSimCaveTest {
protected:
    // Runs the tool with a knight at (x, y) holding the button of each step's line for its steps, then nothing.
    bool run(const std::string& knight, const std::vector<std::pair<std::string, int>>& input, int steps,
        const std::string& object)
    {
        std::string held;
        for (const auto& [button, count] : input)
            for (int i = 0; i < count; ++i)
                held += button + "\n";
        writeFile("input.txt", held);
        return PhysicsSimCaveTest::run(
                   { "--steps", std::to_string(steps), "--player", knight, "--input", "input.txt", "--object", object })
            && lines.size() == static_cast<std::size_t>(steps) + 1;
    }
    double knightAt(std::size_t step, const char* field) const { return lines[step]["players"][0][field].GetDouble(); }
};

// A dart trap in the left wall at walking height: a knight standing out of its reach is not shot; walking into
// its beam he is, once.
TEST_F(PhysicsSimDoorsAndDartsTest, ADartTrapShootsAKnightWalkingIntoItsBeam)
{
    ASSERT_TRUE(run("knight,150,112", { { "left", 120 } }, 200, "DartTrap,0,128")) << output;
    EXPECT_STREQ(lines.front()["objects"][0]["kind"].GetString(), "DartTrap");
    EXPECT_FALSE(lines.back()["results"]["objects"][0]["removed"].GetBool());
    // Still out of reach after 10 steps of walking: unhurt.
    EXPECT_DOUBLE_EQ(knightAt(10, "hp"), knightAt(0, "hp"));
    const double lost = knightAt(0, "hp") - knightAt(lines.size() - 2, "hp");
    EXPECT_GT(lost, 0.0);
    EXPECT_LE(lost, 5.0);
}

// A knight landing on a plate: a freeze plate chills him, a boost plate throws him up, a teleport plate moves him
// off the plate.
TEST_F(PhysicsSimDoorsAndDartsTest, AKnightLandingOnAMagicPlateSpringsIt)
{
    struct Case {
        const char* object;
        bool hurts;
        bool thrownUp;
        bool moved;
    };
    const Case cases[] = {
        { "MagicTrap,48,128,2", true, false, false },
        { "MagicTrap,48,128,3", false, true, false },
        { "MagicTrap,48,128,0", false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        ASSERT_TRUE(run("knight,50,100", {}, 120, c.object)) << output;
        EXPECT_STREQ(lines.front()["objects"][0]["kind"].GetString(), "MagicTrap");
        double highest = knightAt(20, "y");
        double farthest = 0.0;
        for (std::size_t i = 20; i + 1 < lines.size(); ++i) {
            highest = std::min(highest, knightAt(i, "y"));
            farthest = std::max(farthest, std::abs(knightAt(i, "x") - knightAt(0, "x")) + std::abs(knightAt(i, "y") - 112.0));
        }
        EXPECT_EQ(knightAt(lines.size() - 2, "hp") < knightAt(0, "hp"), c.hurts);
        EXPECT_EQ(highest < 90.0, c.thrownUp) << highest;
        EXPECT_EQ(farthest > 40.0, c.moved || c.thrownUp) << farthest;
    }
}

// A falling-door trap drops its door after a knight facing its centre has stood in it for ten steps; walking on,
// the knight is stopped by the door. A tower door blocks its whole run from the wall; the knight stops at its end.
TEST_F(PhysicsSimDoorsAndDartsTest, DoorsStopAKnightWalkingIntoThem)
{
    struct Case {
        const char* object;
        const char* kind;
        const char* knight;
        const char* button;
        double limit; // the knight's left edge stays left of it (walking right) or right of it (walking left)
        bool right;
    };
    const Case cases[] = {
        { "FallingDoorTrap,160,128", "FallingDoorTrap", "knight,130,112", "right", 160.0, true },
        { "TowerDoor,160,128", "TowerDoor", "knight,250,112", "left", 176.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        ASSERT_TRUE(run(c.knight, { { "", 60 }, { c.button, 240 } }, 300, c.object)) << output;
        EXPECT_STREQ(lines.front()["objects"][0]["kind"].GetString(), c.kind);
        const double x = knightAt(lines.size() - 2, "x");
        if (c.right)
            EXPECT_LT(x, c.limit) << x;
        else
            EXPECT_GE(x, c.limit - 1.0) << x;
        EXPECT_GT(std::abs(x - knightAt(0, "x")), 4.0); // he did walk
    }
}

} // namespace
