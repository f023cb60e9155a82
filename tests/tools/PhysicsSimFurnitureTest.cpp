// physics_sim places the room furniture beside a player: a spring throws a knight up and stuns him, a belt carries
// him, a healing station mends him.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using PhysicsSimFurnitureTest = PhysicsSimCaveTest;

// A knight dropped onto a spring is thrown upward and stunned for 30 steps; the spring stays where it is.
TEST_F(PhysicsSimFurnitureTest, ASpringThrowsAKnightUpAndStunsHim)
{
    ASSERT_TRUE(run({ "--steps", "60", "--player", "knight,100,60", "--object", "Spring,100,128" })) << output;
    bool thrown = false;
    int stun = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& knight = lines[i]["players"][0];
        if (knight["vy"].GetDouble() < -2.0 && !thrown) {
            thrown = true;
            stun = knight["stunned"].GetInt();
        }
        EXPECT_STREQ(lines[i]["objects"][0]["kind"].GetString(), "Spring");
        EXPECT_EQ(lines[i]["objects"][0]["y"].GetDouble(), 128.0);
    }
    EXPECT_TRUE(thrown) << output;
    EXPECT_GE(stun, 28);
    EXPECT_LE(stun, 30);
}

// A knight standing on a right-running belt travels half a pixel a step while the belt stays.
TEST_F(PhysicsSimFurnitureTest, ABeltCarriesAKnight)
{
    ASSERT_TRUE(run({ "--steps", "80", "--player", "knight,66,100", "--object", "Conveyor,64,128" })) << output;
    const double at20 = lines[20]["players"][0]["x"].GetDouble();
    const double at60 = lines[60]["players"][0]["x"].GetDouble();
    EXPECT_NEAR(at60 - at20, 20.0, 1.5) << output;
    EXPECT_EQ(lines[60]["objects"][0]["x"].GetDouble(), 64.0);
}

} // namespace
