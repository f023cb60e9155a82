// The headless physics tool's creature run with the undead dragon against a knight: woken by a blow in the air above
// him, it breathes its blue fireballs and dives; the knight stands in a narrow pit in the floor, out of reach of its
// body, so a dive at him crashes into the rim, breaking the rock and stunning him. The party's size scales its hit
// points.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossZombieDragonTest : public PhysicsSimCaveTest {
protected:
    // Twenty-four tiles wide, fourteen high, rock two tiles thick all round (the inner ring breaks) and the floor's
    // top at y = 176, with a pit one tile wide and two deep at column 11.
    void SetUp() override
    {
        PhysicsSimCaveTest::SetUp();
        std::string picture;
        for (int row = 0; row < 14; ++row) {
            std::string line(24, '#');
            if (row >= 2 && row <= 10)
                line = "##" + std::string(20, '.') + "##";
            else if (row == 11 || row == 12)
                line[11] = '.';
            picture += line + "\n";
        }
        writeFile("cave.txt", picture);
    }
    int firstState(const char* prefix, int from = 0) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const int step = lines[i]["step"].GetInt();
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            if (step >= from && state.rfind(prefix, 0) == 0)
                return step;
        }
        return -1;
    }
    int fireballsMade() const
    {
        int made = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i]["projectilesMade"].HasMember("Fireball"))
                made += lines[i]["projectilesMade"]["Fireball"].GetInt();
        return made;
    }
};

TEST_F(PhysicsSimBossZombieDragonTest, WokenByABlowItBreathesFireAndItsDiveCrashesBreakingRockAndStunningTheKnight)
{
    ASSERT_TRUE(run(
        { "--steps", "800", "--player", "knight,180,176", "--monster", "BossZombieDragon,175,60", "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossZombieDragon");
    EXPECT_EQ(std::string(lines.front()["monsters"][0]["state"].GetString()).rfind("asleep", 0), 0u);
    float top = 1e9f;
    for (std::size_t i = 10; i + 1 < lines.size(); ++i)
        top = std::min(top, lines[i]["monsters"][0]["y"].GetFloat());
    EXPECT_LT(top, 60.f) << "it flew up to dive";
    EXPECT_GE(fireballsMade(), 8) << "a ring of eight at least";
    const int charge = firstState("dive charge");
    ASSERT_GE(charge, 0) << "it dived";
    // The crash: the rock broke and the knight in the pit lay stunned.
    EXPECT_GT(lines.back()["results"]["tilesBroken"].GetInt(), 0);
    bool stunned = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        stunned = stunned || lines[i]["players"][0]["stunned"].GetInt() > 0;
    EXPECT_TRUE(stunned);
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossZombieDragonTest, ItsHitPointsScaleWithTheParty)
{
    struct Case {
        std::vector<std::string> players;
        float hp;
    };
    const Case cases[] = {
        { { "knight,80,150" }, 250.f },
        { { "knight,80,150", "knight,60,150" }, 312.5f },
        { { "knight,80,150", "knight,60,150", "knight,40,150", "knight,100,150" }, 437.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players.size());
        std::vector<std::string> args = { "--steps", "3", "--monster", "BossZombieDragon,260,163" };
        for (const std::string& p : c.players) {
            args.push_back("--player");
            args.push_back(p);
        }
        ASSERT_TRUE(run(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp);
    }
}

} // namespace
