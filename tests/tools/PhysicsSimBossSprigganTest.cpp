// The headless physics tool's creature run with the plant boss against a knight on a hard floor: woken by a blow, it
// shoots vines at the cave's walls and ceiling and swings from them, fires needles or seeds from up there, and
// drags its weight on a chain wherever it goes; the party's size scales its hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossSprigganTest : public PhysicsSimBossTest {
protected:
    std::string state(std::size_t line) const { return lines[line]["monsters"][0]["state"].GetString(); }
    float boss(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
    int shotsMade(const char* kind) const
    {
        int made = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i]["projectilesMade"].HasMember(kind))
                made += lines[i]["projectilesMade"][kind].GetInt();
        return made;
    }
};

TEST_F(PhysicsSimBossSprigganTest, WokenByABlowItSwingsOnItsVinesFiresFromThemAndDragsItsWeight)
{
    ASSERT_TRUE(run({ "--steps", "3000", "--hard", "--player", "knight,60,120", "--monster", "BossSpriggan,220,131",
        "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossSpriggan");
    EXPECT_EQ(state(0).rfind("asleep", 0), 0u);
    ASSERT_EQ(lines.front()["objects"].Size(), 1u) << "its weight";
    EXPECT_STREQ(lines.front()["objects"][0]["kind"].GetString(), "BossSprigganWeight");
    int swinging = 0;
    float highest = 1e9f;
    float farthestWeight = 0.f;
    for (std::size_t i = 10; i + 1 < lines.size(); ++i) {
        const std::string now = state(i);
        if (now.find("hooked 0") == std::string::npos && now.find("hooked") != std::string::npos) {
            ++swinging;
            highest = std::min(highest, boss(i, "y"));
        }
        EXPECT_NE(now.find("weighted"), std::string::npos) << "step " << i;
        const float dx = lines[i]["objects"][0]["x"].GetFloat() - boss(i, "x");
        const float dy = lines[i]["objects"][0]["y"].GetFloat() - boss(i, "y");
        farthestWeight = std::max(farthestWeight, std::hypot(dx, dy));
    }
    EXPECT_GT(swinging, 60) << "it hung from caught vines a good while";
    EXPECT_LT(highest, 131.f - 24.f) << "well above the floor";
    EXPECT_LT(farthestWeight, 64.f) << "the chain keeps the weight at the boss";
    EXPECT_GT(shotsMade("Needle") + shotsMade("Seed"), 0) << "a volley from the vines";
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossSprigganTest, ItsHitPointsScaleWithTheParty)
{
    const PartyHp parties[] = {
        { { "knight,60,120" }, 220.f },
        { { "knight,60,120", "knight,40,120" }, 275.f },
        { { "knight,60,120", "knight,40,120", "knight,80,120", "knight,100,120" }, 385.f },
    };
    expectHpByParty("BossSpriggan,220,131", parties,
        [&] { EXPECT_EQ(lines.front()["objects"].Size(), 0u) << "no weight on a plain floor"; });
}

} // namespace
