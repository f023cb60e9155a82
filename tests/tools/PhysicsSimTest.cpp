// The headless physics tool end to end: a small world file, a level of two rooms, falling boxes, JSON out.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Two 8 x 6 rooms of act 0 side by side. Both have a floor on row 5; the right one has a wall in its last
// column and a firefly placed at (32, 16).
std::string tileRow(const std::vector<int>& types)
{
    std::string row = "[";
    for (std::size_t i = 0; i < types.size(); ++i)
        row += (i ? ", " : "") + std::to_string(types[i]) + ", -1, -1, -1, -1, -1";
    return row + "]";
}

std::string roomRecord(const std::string& uid, bool wallOnRight, const std::string& entities)
{
    std::string rows;
    for (int y = 0; y < 6; ++y) {
        std::vector<int> types(8, y == 5 ? 1 : 0);
        if (wallOnRight)
            types[7] = 1;
        rows += (y ? ", " : "") + tileRow(types);
    }
    return "{\"uid\": \"" + uid + "\", \"tiles\": [" + rows + "]" + entities + "}";
}

std::string worldFile()
{
    std::string specs;
    std::string acts;
    for (int act = 0; act < 12; ++act) {
        specs += std::string(act ? ", " : "") + "{\"width\": 8, \"height\": 6}";
        acts += std::string(act ? ", " : "") + "{}";
    }
    const std::string firefly = ", \"entities\": [{\"type\": \"Firefly\", \"x\": 32.0, \"y\": 16.0}]";
    acts = "{\"rooms\": {\"0\": [" + roomRecord("leftrom", false, "") + ", " + roomRecord("rightrm", true, firefly)
        + "]}}" + acts.substr(2);
    return "{\"act_specifications\": [" + specs + "], \"acts\": [" + acts + "]}";
}

class PhysicsSimTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile("world.json", worldFile());
    }

    // Runs the tool in the test's folder with its output in "out.json"; the exit code, -1 when it did not exit.
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), TARNVEL_PHYSICS_SIM);
        return runToolToFile(std::move(args), "out.json");
    }

    bool parseOutput()
    {
        output = readFile("out.json");
        return !json.Parse(output.c_str()).HasParseError() && json.IsObject();
    }

    const rapidjson::Value& entity(int index) { return json["entities"][index]; }

    std::string output;
    rapidjson::Document json;
};

TEST_F(PhysicsSimTest, BoxesFallOntoTheFloorStackAndReportTheirContacts)
{
    // Two solid boxes above the floor of the left room, one over the other, and one flying right into the
    // wall of the right room.
    ASSERT_EQ(run({ "--world", "world.json", "--room", "0,0,leftrom", "--room", "1,0,rightrm", "--steps", "120",
                  "--body", "20,40,0,0,8,8,10,1", "--body", "20,10,0,0,8,8,10,1", "--body", "180,60,3,0,8,8" }),
        0);
    ASSERT_TRUE(parseOutput()) << output;

    EXPECT_EQ(json["level"]["widthInTiles"].GetInt(), 16);
    EXPECT_EQ(json["level"]["heightInTiles"].GetInt(), 6);
    ASSERT_EQ(json["entities"].Size(), 4u);
    // The room's firefly comes first, placed relative to its room (room 1 starts at x = 128); in 120 steps it
    // drifts less than three tiles from where it was placed (placed in the wrong room it would be 128 px off).
    EXPECT_STREQ(entity(0)["type"].GetString(), "Firefly");
    EXPECT_NEAR(entity(0)["x"].GetDouble(), 160.0, 48.0);

    // The lower box stands on the floor (its top at row 5 = 80 px), the upper one on the lower box.
    EXPECT_TRUE(entity(1)["onGround"].GetBool());
    EXPECT_NEAR(entity(1)["y"].GetDouble(), 72.0, 0.5);
    EXPECT_NEAR(entity(2)["y"].GetDouble(), 64.0, 0.5);
    EXPECT_NEAR(entity(2)["vy"].GetDouble(), entity(1)["vy"].GetDouble(), 0.2);

    // The fast box stops at the wall (column 15 begins at 240 px) and rests on the floor.
    EXPECT_NEAR(entity(3)["x"].GetDouble(), 232.0, 0.5);
    EXPECT_NEAR(entity(3)["y"].GetDouble(), 72.0, 0.5);
    EXPECT_DOUBLE_EQ(entity(3)["vx"].GetDouble(), 0.0);

    // The two stacked boxes touched.
    bool stacked = false;
    for (const auto& contact : json["contacts"].GetArray())
        stacked = stacked || (contact["a"].GetInt() == 2 && contact["b"].GetInt() == 1);
    EXPECT_TRUE(stacked);
}

TEST_F(PhysicsSimTest, TraceHasOnePositionPerBodyAndStep)
{
    ASSERT_EQ(
        run({ "--world", "world.json", "--room", "0,0,leftrom", "--steps", "5", "--trace", "--body", "20,10" }), 0);
    ASSERT_TRUE(parseOutput()) << output;
    ASSERT_EQ(json["trace"].Size(), 5u);
    EXPECT_EQ(json["trace"][4].Size(), 1u);
    // Falling: each traced y lower than the one before.
    EXPECT_GT(json["trace"][4][0][1].GetDouble(), json["trace"][0][0][1].GetDouble());
}

TEST_F(PhysicsSimTest, BadArgumentsAndUnknownRoomsExitWithTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        { "--world", "world.json" },
        { "--world", "world.json", "--room", "0,0,nosuchr" },
        { "--world", "world.json", "--room", "0,x,leftrom" },
        { "--world", "world.json", "--room", "0,0,leftrom", "--body", "1" },
        { "--world", "world.json", "--room", "0,0,leftrom", "--body", "1,2,0,0,0,8" },
        { "--world", "world.json", "--room", "0,0,leftrom", "--steps", "-1" },
        { "--world", "missing.json", "--room", "0,0,leftrom" },
        { "--world", "world.json", "--room", "0,0,leftrom", "--bogus", "1" },
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& arg : args)
            joined += arg + " ";
        EXPECT_EQ(run(args), 2) << joined;
    }
}

} // namespace
