// The headless physics tool's creature run with the abomination against a knight hidden behind a pillar: woken by a
// blow, it chants its gore balls into being, travels over the pillar floating on tendrils anchored in the walls,
// and once it sees the knight it charges and flings its balls at him.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace {

class PhysicsSimBossAbominationTest : public PhysicsSimBossTest {
protected:
    // Thirty tiles wide and ten high, closed all round, the floor from y = 144 and a pillar four tiles high between
    // the knight and the boss.
    void SetUp() override
    {
        PhysicsSimCaveTest::SetUp();
        std::string picture = std::string(30, '#') + "\n";
        for (int row = 1; row < 9; ++row)
            picture += "#" + std::string(13, '.') + (row >= 5 ? "#" : ".") + std::string(14, '.') + "#\n";
        writeFile("cave.txt", picture + std::string(30, '#') + "\n");
    }
    int madeOf(const char* kind) const { return projectilesMadeOver(kind); }
    float boss(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
};

TEST_F(PhysicsSimBossAbominationTest, ItFloatsOverThePillarOnItsTendrilsAndFlingsItsBallsAtTheKnight)
{
    ASSERT_TRUE(run(
        { "--steps", "3000", "--player", "knight,80,120", "--monster", "BossAbomination,360,129", "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossAbomination");
    const int chant = firstState("summoning");
    ASSERT_GE(chant, 0) << "it chanted its balls into being";
    EXPECT_GE(madeOf("Gore Ball"), 2);
    const int floating = firstState("floating", chant);
    ASSERT_GT(floating, chant) << "it floated on an anchored tendril";
    // Held by its tendrils it rose over the pillar's top (y = 80) and came down on the knight's side (x < 224).
    float top = 1e9f;
    float left = 1e9f;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        top = std::min(top, boss(i, "y"));
        left = std::min(left, boss(i, "x"));
    }
    EXPECT_LT(top, 80.f);
    EXPECT_LT(left, 200.f);
    EXPECT_GE(firstState("throwing", floating), 0) << "it flung its balls";
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat())
        << "the balls hurt the knight";
}

} // namespace
