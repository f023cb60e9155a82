// The headless physics tool's creature run with the necromancer against a knight: woken by a blow, it floats up and
// raises skeletons that go for the knight; killed, it takes every skeleton with it and leaves one Treasure Key. The
// party's size scales its hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimBossNecromancerTest : public PhysicsSimBossTest {
protected:
    int firstState(const char* prefix) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            if (state.rfind(prefix, 0) == 0)
                return lines[i]["step"].GetInt();
        }
        return -1;
    }
};

TEST_F(PhysicsSimBossNecromancerTest, WokenByABlowItRaisesSkeletonsThatDieWithIt)
{
    const std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    ASSERT_TRUE(run({ "--steps", "560", "--attacks", attacks, "--player", "knight,60,120", "--monster",
        "BossNecromancer,220,132", "--hurt", "2,0,1", "--hurt", "500,0,5000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossNecromancer");
    EXPECT_EQ(std::string(lines.front()["monsters"][0]["state"].GetString()).rfind("watching", 0), 0u);
    EXPECT_GE(firstState("summoning"), 0);
    const rapidjson::Value& results = lines.back()["results"];
    ASSERT_TRUE(results["made"].HasMember("SummonedBones"));
    EXPECT_GE(results["made"]["SummonedBones"].GetInt(), 3);
    // The skeletons joined the run's creatures and fought the knight; all lie dead with their master.
    int skeletons = 0;
    for (const auto& creature : results["monsters"].GetArray()) {
        if (std::string(creature["kind"].GetString()) != "SummonedBones")
            continue;
        ++skeletons;
        EXPECT_TRUE(creature["dead"].GetBool());
    }
    EXPECT_GE(skeletons, 3);
    EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
    int keys = 0;
    for (const auto& item : results["loot"].GetArray())
        keys += item["itemType"].GetInt() == 1 ? 1 : 0;
    EXPECT_EQ(keys, 1);
    EXPECT_LT(results["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossNecromancerTest, ItsHitPointsScaleWithTheParty)
{
    const PartyHp parties[] = {
        { { "knight,60,120" }, 250.f },
        { { "knight,60,120", "knight,40,120" }, 312.5f },
        { { "knight,60,120", "knight,40,120", "knight,80,120", "knight,100,120" }, 437.5f },
    };
    expectHpByParty("BossNecromancer,220,132", parties);
}

} // namespace
