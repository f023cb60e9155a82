// The headless physics tool's creature run with the mech against a knight: woken by a blow, it lets sparks out of
// its hatch and patrols the cave; it runs enraged exactly while its hit points lie below half.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>

namespace {

class PhysicsSimBossMechTest : public PhysicsSimCaveTest { };

TEST_F(PhysicsSimBossMechTest, WokenByABlowItFightsAndIsEnragedStrictlyBelowHalfItsHitPoints)
{
    ASSERT_TRUE(run({ "--steps", "2400", "--player", "knight,40,120", "--monster", "BossMech,200,114", "--hurt",
        "2,0,120", "--hurt", "800,0,120", "--hurt", "1500,0,120" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossMech");
    const float maxHp = lines.front()["monsters"][0]["hp"].GetFloat();
    EXPECT_FLOAT_EQ(maxHp, 420.f);
    std::set<std::string> actions;
    bool calm = false;
    bool enraged = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto& m = lines[i]["monsters"][0];
        const std::string state = m["state"].GetString();
        const bool raging = state.find("enraged") != std::string::npos;
        EXPECT_EQ(raging, m["hp"].GetFloat() < maxHp / 2.f) << "step " << lines[i]["step"].GetInt() << ": " << state;
        actions.insert(state.substr(0, state.find(' ')));
        calm = calm || (!raging && state != "dormant");
        enraged = enraged || raging;
    }
    EXPECT_TRUE(calm);
    EXPECT_TRUE(enraged);
    EXPECT_EQ(actions.count("spawn"), 1u) << "it woke into its hatch action";
    EXPECT_EQ(actions.count("walk"), 1u);
    EXPECT_EQ(actions.count("turn"), 1u);
    EXPECT_TRUE(lines.back()["results"]["monsters"][0]["alive"].GetBool());
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat())
        << "its sparks, shocks or ram hurt the knight";
}

} // namespace
