// The headless physics tool's creature run with the stone golem and the ghost: a golem falling on a knight crushes
// it, and a ghost crosses a wall that parts it from a knight and dashes through the knight.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Twenty tiles wide and ten high, a floor from y = 144; with a wall, column 10 (x 160 to 176) is solid from the
// ceiling to the floor.
std::string cave(bool wall)
{
    std::string picture = std::string(20, '#') + "\n";
    for (int row = 1; row < 9; ++row)
        picture += "#" + std::string(9, '.') + (wall ? "#" : ".") + std::string(8, '.') + "#\n";
    return picture + std::string(20, '#') + "\n";
}

class PhysicsSimMonsterGolemGhostTest : public TempFolderTest {
protected:
    // Runs the tool on the cave; false when it failed. Every line of the output is parsed into lines.
    bool run(bool wall, std::vector<std::string> extra)
    {
        writeFile("cave.txt", cave(wall));
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "cave.txt" };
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

    std::string output;
    std::vector<rapidjson::Document> lines;
};

TEST_F(PhysicsSimMonsterGolemGhostTest, AGolemFallingOnAStandingKnightCrushesIt)
{
    ASSERT_TRUE(run(false, { "--steps", "60", "--player", "knight,100,132", "--monster", "golem,97,40" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Golem");
    const rapidjson::Value& last = lines[lines.size() - 2];
    EXPECT_TRUE(last["players"][0]["dead"].GetBool()) << "999 for a knight standing on the floor";
    EXPECT_GT(last["monsters"][0]["y"].GetFloat(), 100.f) << "the golem came down";
}

TEST_F(PhysicsSimMonsterGolemGhostTest, AGhostCrossesAWallAndDashesThroughAKnight)
{
    ASSERT_TRUE(run(true, { "--steps", "1500", "--player", "knight,230,132", "--monster", "ghost,100,90" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Ghost");
    bool inWall = false;
    bool struck = false;
    float hp = lines.front()["players"][0]["hp"].GetFloat();
    for (std::size_t i = 1; i + 1 < lines.size() && !struck; ++i) {
        const rapidjson::Value& ghost = lines[i]["monsters"][0];
        const float centre = ghost["x"].GetFloat() + 8.f;
        inWall = inWall || (centre >= 160.f && centre < 176.f);
        const float now = lines[i]["players"][0]["hp"].GetFloat();
        struck = now < hp && std::string(ghost["state"].GetString()).rfind("dash", 0) == 0;
        hp = now;
    }
    EXPECT_TRUE(inWall) << "the ghost passed through the wall";
    EXPECT_TRUE(struck) << "its dash struck the knight";
}

} // namespace
