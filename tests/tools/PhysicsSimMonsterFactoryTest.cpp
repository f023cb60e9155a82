// The headless physics tool's creature run with the factory's machines against a knight: the flying mech wakes, dives
// at the knight and explodes; the mech grunt spins its blade into the knight; the mini mech, woken by a graze, shoots,
// climbs a wall onto the ceiling and pounces, and burrows through a wall to reach a knight on the other side.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PhysicsSimMonsterFactoryTest : public PhysicsSimCaveTest {
protected:
    // Runs the tool on a tile picture of the test's own.
    bool runOn(const std::string& picture, std::vector<std::string> extra)
    {
        writeFile("tiles.txt", picture);
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt" };
        args.insert(args.end(), extra.begin(), extra.end());
        if (runToolToFile(args, "out.json") != 0)
            return false;
        output = readFile("out.json");
        std::istringstream text(output);
        std::string line;
        lines.clear();
        while (std::getline(text, line)) {
            lines.emplace_back();
            if (lines.back().Parse(line.c_str()).HasParseError() || !lines.back().IsObject())
                return false;
        }
        return !lines.empty() && lines.back().HasMember("results");
    }
    // The first step whose creature state starts with `prefix`, or -1.
    int firstState(const char* prefix) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            if (state.rfind(prefix, 0) == 0)
                return lines[i]["step"].GetInt();
        }
        return -1;
    }
    float knightHpLowest() const
    {
        float lowest = 1e9f;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            lowest = std::min(lowest, lines[i]["players"][0]["hp"].GetFloat());
        return lowest;
    }
    int made(const char* kind) const
    {
        const rapidjson::Value& m = lines.back()["results"]["made"];
        return m.HasMember(kind) ? m[kind].GetInt() : 0;
    }
};

TEST_F(PhysicsSimMonsterFactoryTest, AFlyingMechWakesDivesAtAKnightAndExplodes)
{
    ASSERT_TRUE(run({ "--steps", "400", "--player", "knight,80,120", "--monster", "FlyingMech,130,100" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "FlyingMech");
    const int alert = firstState("alert");
    const int chase = firstState("chasing");
    const int detonate = firstState("detonating");
    ASSERT_GE(alert, 0);
    EXPECT_EQ(chase - alert, 70) << "it flashes for 70 steps before it dives";
    EXPECT_GT(detonate, chase);
    EXPECT_GE(made("Spell"), 1) << "its explosion";
    EXPECT_TRUE(lines.back()["results"]["monsters"][0]["removed"].GetBool()) << "nothing is left of it";
    EXPECT_LT(knightHpLowest(), lines.front()["players"][0]["hp"].GetFloat()) << "the blast hurt the knight";
}

TEST_F(PhysicsSimMonsterFactoryTest, AMechGruntSpinsItsBladeIntoAKnight)
{
    ASSERT_TRUE(run({ "--steps", "500", "--player", "knight,80,120", "--monster", "MechGrunt,220,110" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "MechGrunt");
    const int windUp = firstState("winding up");
    const int spin = firstState("spinning");
    ASSERT_GE(windUp, 0);
    EXPECT_GT(spin, windUp);
    EXPECT_GT(firstState("winding down"), spin);
    EXPECT_GE(made("Spell"), 1) << "its blade";
    EXPECT_LT(knightHpLowest(), lines.front()["players"][0]["hp"].GetFloat()) << "the blade cut the knight";
}

// Woken by a graze, it charges and shoots sparks along the floor at the knight, climbs the far wall onto the ceiling,
// walks it upside down and pounces from it.
TEST_F(PhysicsSimMonsterFactoryTest, AMiniMechShootsClimbsAWallWalksTheCeilingAndPounces)
{
    ASSERT_TRUE(
        run({ "--steps", "700", "--player", "knight,80,120", "--monster", "MiniMech,250,130", "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "MiniMech");
    const int climb = firstState("climbing");
    const int ceiling = firstState("ceiling walking");
    ASSERT_GE(climb, 0) << "it climbed a wall";
    EXPECT_GT(ceiling, climb) << "and walked the ceiling";
    EXPECT_GT(firstState("pouncing"), ceiling);
    EXPECT_GE(lines.back()["results"]["made"]["Projectile"].GetInt(), 2) << "its sparks";
    EXPECT_LT(knightHpLowest(), lines.front()["players"][0]["hp"].GetFloat()) << "the sparks reached the knight";
}

// A wall down the middle of the cave, floor to ceiling, and the knight beyond it out of sight: the mech climbs its
// side of the wall, burrows through it and comes out on the knight's side.
TEST_F(PhysicsSimMonsterFactoryTest, AMiniMechBurrowsThroughAWallToAKnightBeyondIt)
{
    std::string picture = std::string(30, '#') + "\n";
    for (int row = 1; row < 9; ++row)
        picture += "#" + std::string(12, '.') + "#" + std::string(15, '.') + "#\n";
    picture += std::string(30, '#') + "\n";
    ASSERT_TRUE(runOn(
        picture, { "--steps", "500", "--player", "knight,340,120", "--monster", "MiniMech,60,130", "--hurt", "2,0,1" }))
        << output;
    const int burrow = firstState("burrowing");
    const int emerge = firstState("emerging");
    ASSERT_GE(firstState("climbing"), 0);
    ASSERT_GE(burrow, 0) << "it burrowed";
    EXPECT_GT(emerge, burrow);
    // Out of the rock it climbs the knight's side of the middle wall (whose right face is at x = 224).
    bool beyond = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& mech = lines[i]["monsters"][0];
        beyond = beyond
            || (lines[i]["step"].GetInt() > emerge && std::string(mech["state"].GetString()).rfind("climbing", 0) == 0
                && mech["x"].GetFloat() >= 224.f);
    }
    EXPECT_TRUE(beyond);
}

} // namespace
