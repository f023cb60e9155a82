// The headless physics tool with platforms beside a player: a horizontal platform's stand at each wall and a
// vertical platform coming down on a knight, as the tool's step lines show them.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PhysicsSimPlatformTest = PhysicsSimCaveTest;

// A horizontal platform (kind 0) runs between the cave's walls: at each wall it stands still on the step the wall
// stops it, the step it turns and the 60 steps of its pause; it never goes faster than 1.4 pixels a step and keeps
// its height.
TEST_F(PhysicsSimPlatformTest, AHorizontalPlatformPausesSixtyStepsAtEachWall)
{
    ASSERT_TRUE(run({ "--steps", "700", "--player", "knight,40,112", "--object", "Platform,120,64,0" })) << output;
    int still = 0;
    std::vector<int> pauses;
    double fastest = 0.0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& platform = lines[i]["objects"][0];
        EXPECT_STREQ(platform["kind"].GetString(), "Platform");
        EXPECT_EQ(platform["y"].GetDouble(), 64.0) << i;
        const double vx = platform["vx"].GetDouble();
        fastest = std::max(fastest, std::fabs(vx));
        if (vx == 0.0) {
            ++still;
        } else if (still > 0) {
            pauses.push_back(still);
            still = 0;
        }
    }
    EXPECT_NEAR(fastest, 1.4, 1e-5);
    // Both walls reached at least once, each stand 1 + 1 + 60 steps long.
    ASSERT_GE(pauses.size(), 2u) << output.substr(0, 2000);
    for (int pause : pauses)
        EXPECT_EQ(pause, 62);
}

// A vertical platform (kind 1) comes down on a knight standing under its middle: one crushing hit of 999 kills
// him on the step it reaches his head.
TEST_F(PhysicsSimPlatformTest, AVerticalPlatformCrushesAKnightUnderIt)
{
    ASSERT_TRUE(run({ "--steps", "200", "--player", "knight,150,112", "--object", "Platform,120,20,1" })) << output;
    int crushedAt = -1;
    double before = 0.0;
    double after = 0.0;
    for (std::size_t i = 1; i < lines.size() && crushedAt < 0; ++i) {
        if (!lines[i].HasMember("players"))
            break;
        const rapidjson::Value& knight = lines[i]["players"][0];
        if (knight["dead"].GetBool()) {
            crushedAt = static_cast<int>(i);
            before = lines[i - 1]["players"][0]["hp"].GetDouble();
            after = knight["hp"].GetDouble();
        }
    }
    ASSERT_GE(crushedAt, 0) << output.substr(0, 3000);
    EXPECT_GT(before, 0.0);
    EXPECT_NEAR(before - after, 999.0, 0.5);
    // The platform's underside had just reached his head, not passed through him.
    const auto& step = lines[static_cast<std::size_t>(crushedAt)];
    EXPECT_LT(step["objects"][0]["y"].GetDouble() + 16.0, step["players"][0]["y"].GetDouble() + 3.0);
}

} // namespace
