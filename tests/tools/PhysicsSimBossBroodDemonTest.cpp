// The headless physics tool's creature run with the brood demon against a knight in a hall: woken by a blow, it
// hovers above the knight, lays clutches of eggs that hatch into its brood and dives at him through the floor; in
// hard mode it lays while it flies; the party's size scales its hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossBroodDemonTest : public PhysicsSimBossTest {
protected:
    bool fight(std::vector<std::string> extra) { return fightInHall("BossBroodDemon,300,150", std::move(extra)); }
    // Whether some step's demon state starts with the prefix.
    bool seen(const char* prefix) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (std::string(lines[i]["monsters"][0]["state"].GetString()).rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    int made(const char* kind) const
    {
        const auto& all = lines.back()["results"]["made"];
        return all.HasMember(kind) ? all[kind].GetInt() : 0;
    }
};

TEST_F(PhysicsSimBossBroodDemonTest, WokenByABlowItLaysEggsAndDivesThroughTheFloorAtTheKnight)
{
    ASSERT_TRUE(fight({ "--steps", "1500", "--player", "knight,280,290", "--hurt", "2,0,1" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossBroodDemon");
    EXPECT_TRUE(seen("dormant"));
    EXPECT_TRUE(seen("laying")) << "a clutch of eggs";
    EXPECT_TRUE(seen("aiming")) << "the dive's turn towards the knight";
    EXPECT_TRUE(seen("dashing"));
    EXPECT_GE(made("Doodad"), 3) << "its eggs";
    EXPECT_GE(made("Broodling"), 1) << "hatched from them";
    float deepest = 0.f;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        deepest = std::max(deepest, lines[i]["monsters"][0]["y"].GetFloat());
    EXPECT_GT(deepest, 304.f) << "the dash went through the floor";
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossBroodDemonTest, InHardModeItLaysWhileFlying)
{
    ASSERT_TRUE(fight({ "--hard", "--steps", "200", "--player", "knight,320,290", "--hurt", "2,0,1" })) << output;
    bool flying = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string state = lines[i]["monsters"][0]["state"].GetString();
        flying = flying || (state.rfind("laying", 0) == 0 && state.find("flying") != std::string::npos);
    }
    EXPECT_TRUE(flying);
}

TEST_F(PhysicsSimBossBroodDemonTest, ItsHitPointsScaleWithTheParty)
{
    struct Case {
        std::vector<std::string> players;
        float hp;
    };
    const Case cases[] = {
        { { "--player", "knight,100,290" }, 500.f },
        { { "--player", "knight,100,290", "--player", "knight,120,290" }, 625.f },
        { { "--player", "knight,100,290", "--player", "knight,120,290", "--player", "knight,140,290", "--player",
              "knight,160,290" },
            875.f },
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = { "--steps", "2" };
        args.insert(args.end(), c.players.begin(), c.players.end());
        ASSERT_TRUE(fight(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp);
    }
}

} // namespace
