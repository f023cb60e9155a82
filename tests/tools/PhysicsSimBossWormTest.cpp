// The headless physics tool's creature run with the worm boss against a knight in a chamber cut into thick rock:
// the head and its twenty segments are listed, the segments follow the head a link apart on every step, the woken
// worm bursts out and spits acid at the knight, and its hit points scale with the party of 1, 2 and 4 knights.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossWormTest : public PhysicsSimBossTest {
protected:
    // Forty tiles by twenty-four of rock with a chamber in the middle (columns 10 to 29, rows 8 to 15).
    static std::string rock()
    {
        std::string picture;
        for (int y = 0; y < 24; ++y) {
            std::string row(40, '#');
            if (y >= 8 && y <= 15)
                for (int x = 10; x <= 29; ++x)
                    row[static_cast<std::size_t>(x)] = '.';
            picture += row + "\n";
        }
        return picture;
    }
    bool runInRock(std::vector<std::string> extra)
    {
        writeFile("cave.txt", rock());
        return run(std::move(extra));
    }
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

TEST_F(PhysicsSimBossWormTest, AWokenWormTunnelsWithItsChainBurstsOutAndSpitsAcidAtAKnight)
{
    ASSERT_TRUE(runInRock(
        { "--steps", "2500", "--player", "knight,300,220", "--monster", "BossWorm,48,160,1", "--hurt", "1,0,1" }))
        << output;
    const rapidjson::Value& first = lines.front()["monsters"];
    ASSERT_EQ(first.Size(), 21u) << "the head and its twenty segments";
    for (rapidjson::SizeType i = 0; i < first.Size(); ++i)
        EXPECT_STREQ(first[i]["kind"].GetString(), "BossWorm");
    // Once the chain has unrolled behind the head, no link stretches past 11 pixels; while the worm tunnels along
    // its loop each segment keeps a link behind the one in front of it.
    float widest = 0.f;
    float tunnelWidest = 0.f;
    float tunnelNarrowest = 1e9f;
    for (std::size_t s = 0; s + 1 < lines.size(); ++s) {
        const rapidjson::Value& m = lines[s]["monsters"];
        if (lines[s]["step"].GetInt() <= 300)
            continue;
        const bool tunnelling = std::string(m[0]["state"].GetString()).rfind("following path", 0) == 0;
        for (rapidjson::SizeType i = 1; i < 21; ++i) {
            const float dx = m[i]["x"].GetFloat() - m[i - 1]["x"].GetFloat();
            const float dy = m[i]["y"].GetFloat() - m[i - 1]["y"].GetFloat();
            const float d = std::sqrt(dx * dx + dy * dy);
            widest = std::max(widest, d);
            if (tunnelling) {
                tunnelWidest = std::max(tunnelWidest, d);
                tunnelNarrowest = std::min(tunnelNarrowest, d);
            }
        }
    }
    EXPECT_LE(widest, 11.f);
    EXPECT_LE(tunnelWidest, 10.25f);
    EXPECT_GE(tunnelNarrowest, 7.f);
    const int follow = firstState("following path");
    const int strike = firstState("moving to target");
    const int spit = firstState("spitting acid");
    ASSERT_GE(follow, 0) << "the graze woke it";
    ASSERT_GT(strike, follow);
    ASSERT_GT(spit, strike) << "it burst out of the rock and spat";
    const rapidjson::Value& made = lines.back()["results"]["made"];
    EXPECT_TRUE(made.HasMember("Projectile")) << "its acid";
}

TEST_F(PhysicsSimBossWormTest, TheWormsHitPointsScaleWithTheParty)
{
    struct Case {
        int knights;
        float hp;
    };
    const Case cases[] = { { 1, 100.f }, { 2, 125.f }, { 4, 175.f } };
    for (const Case& c : cases) {
        std::vector<std::string> args = { "--steps", "2", "--monster", "BossWorm,48,160,1" };
        withPlayers(args, knightsInARow(c.knights, 200, 16, 220));
        ASSERT_TRUE(runInRock(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp) << c.knights << " knights";
        EXPECT_FLOAT_EQ(lines.front()["monsters"][20]["hp"].GetFloat(), c.hp) << c.knights << " knights";
    }
}

} // namespace
