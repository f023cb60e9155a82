// The headless physics tool with the gods' shrines beside a player: made through the kind table with the god as
// the argument and settled on the floor.
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Twenty tiles wide and ten high, a floor from y = 144.
std::string cave()
{
    std::string picture = std::string(20, '#') + "\n";
    for (int row = 1; row < 9; ++row)
        picture += "#" + std::string(18, '.') + "#\n";
    return picture + std::string(20, '#') + "\n";
}

class PhysicsSimShrineTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile("cave.txt", cave());
    }
    bool run(std::vector<std::string> extra)
    {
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

// A shrine of each god made through the kind table with the god as its argument, beside a knight: it falls and
// stands on the floor with its god's body, and is listed on every step; a god outside the six leaves the
// constructor's body and never fails the run.
TEST_F(PhysicsSimShrineTest, ShrinesOfEachGodStandOnTheFloor)
{
    struct Case {
        int god;
        float height;
    };
    const Case cases[] = { { 0, 13.f }, { 1, 20.f }, { 2, 10.f }, { 3, 10.f }, { 4, 9.f }, { 5, 13.f }, { 9, 10.f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.god);
        ASSERT_TRUE(run({ "--steps", "60", "--player", "0,40,120", "--object", "Shrine,100,100," + std::to_string(c.god) }))
            << output;
        const rapidjson::Value& objects = lines.back()["results"]["objects"];
        ASSERT_EQ(objects.Size(), 1u);
        EXPECT_STREQ(objects[0]["kind"].GetString(), "Shrine");
        EXPECT_FLOAT_EQ(objects[0]["y"].GetFloat(), 144.f - c.height);
        EXPECT_FALSE(objects[0]["dead"].GetBool());
        EXPECT_TRUE(lines.front().HasMember("objects"));
    }
}

} // namespace
