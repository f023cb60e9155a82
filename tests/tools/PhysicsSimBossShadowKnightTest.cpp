// The headless physics tool's creature run with the shadow knight against a knight: watched from close by it wakes,
// casts, travels as a shadow to a point above the knight and plunges onto it, then fights on the floor.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimBossShadowKnightTest : public PhysicsSimBossTest {
protected:
    float monster(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
    float player(std::size_t line, const char* key) const { return lines[line]["players"][0][key].GetFloat(); }
};

TEST_F(PhysicsSimBossShadowKnightTest, WatchedItCastsTravelsAsAShadowAboveTheKnightAndPlungesOntoIt)
{
    ASSERT_TRUE(run({ "--steps", "1200", "--attacks", std::string(TARNVEL_RUN_DIR) + "/attacks.json", "--player",
        "knight,100,120", "--monster", "BossShadowKnight,190,129" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossShadowKnight");
    EXPECT_EQ(std::string(lines.front()["monsters"][0]["state"].GetString()).rfind("dormant", 0), 0u);
    const int cast = firstState("teleport cast");
    ASSERT_GE(cast, 40) << "forty steps of being watched wake it";
    const int travel = firstState("shadow travel", cast);
    ASSERT_GT(travel, cast);
    const int plunge = firstState("plunge", travel);
    ASSERT_GT(plunge, travel) << "the shadow ends in a plunge";
    const int landing = firstState("landing", plunge);
    ASSERT_GT(landing, plunge);
    // It flew to a point above the knight: the highest point of its flight lies well above the floor, near the
    // knight's column.
    float top = 1e9f;
    std::size_t topLine = 0;
    for (std::size_t i = static_cast<std::size_t>(travel); i < static_cast<std::size_t>(plunge); ++i) {
        if (monster(i, "y") < top) {
            top = monster(i, "y");
            topLine = i;
        }
    }
    EXPECT_LT(top, 100.f) << "it rose above the knight";
    EXPECT_NEAR(monster(topLine, "x"), 96.f, 16.f) << "over the knight's column";
    // The plunge stabs the knight below it.
    const float before = player(static_cast<std::size_t>(plunge), "hp");
    const float after = player(static_cast<std::size_t>(landing), "hp");
    EXPECT_LT(after, before) << "the plunge hurt the knight";
    EXPECT_GE(after, before - 25.f);
    // Then it fights on: an attack of its sword or bow follows the landing.
    const int stab = firstState("stab", landing);
    const int swing = firstState("swing", landing);
    const int bow = firstState("bow", landing);
    const int dash = firstState("dash stab", landing);
    EXPECT_TRUE(stab > 0 || swing > 0 || bow > 0 || dash > 0) << "it attacked after landing";
}

} // namespace
