// The headless physics tool with players: a tile picture, a player driven by an input file, and what its trace
// shows of jumps, falls, water and ledges.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

class PhysicsSimPlayerTest : public TempFolderTest {
protected:
    // Runs the tool on the picture with one player at (x, y) driven by the input lines; false when it failed.
    bool simulate(const std::vector<std::string>& picture, float px, float py, const std::vector<std::string>& input,
        int steps, std::vector<std::string> extra = {})
    {
        std::string tiles;
        for (const std::string& row : picture)
            tiles += row + "\n";
        writeFile("tiles.txt", tiles);
        std::string lines;
        for (const std::string& line : input)
            lines += line + "\n";
        writeFile("input.txt", lines);
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--steps", std::to_string(steps),
            "--player", "knight," + std::to_string(px) + "," + std::to_string(py), "--input", "input.txt" };
        args.insert(args.end(), extra.begin(), extra.end());
        if (run(args) != 0)
            return false;
        output = readFile("out.json");
        return !json.Parse(output.c_str()).HasParseError() && json.IsObject() && json.HasMember("playerTrace")
            && json["playerTrace"].Size() == static_cast<rapidjson::SizeType>(steps);
    }

    int run(std::vector<std::string> args) { return runToolToFile(std::move(args), "out.json"); }

    // The first player's sample after step i (0-based).
    const rapidjson::Value& at(int i) { return json["playerTrace"][i][0]; }
    double num(int i, const char* key) { return at(i)[key].GetDouble(); }
    bool flag(int i, const char* key) { return at(i)[key].GetBool(); }
    int steps() { return static_cast<int>(json["playerTrace"].Size()); }

    std::string output;
    rapidjson::Document json;
};

std::vector<std::string> repeat(const std::string& line, int count)
{
    return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> flatFloor = {
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "##########",
};

TEST_F(PhysicsSimPlayerTest, AHeldJumpPeaksAtThirtySixPixelsAndAReleaseCutsTheRiseByAThird)
{
    // Settle on the floor, then hold jump.
    ASSERT_TRUE(simulate(flatFloor, 40.f, 68.f, concat(repeat("", 5), repeat("jump", 40)), 60)) << output;
    double top = 1e9;
    for (int i = 5; i < steps(); ++i)
        top = std::min(top, num(i, "y"));
    EXPECT_NEAR(68.0 - top, 36.5, 0.5);
    EXPECT_TRUE(flag(steps() - 1, "onGround"));

    // Hold for three steps (vy -3.5 + 3 x 0.16 = -3.02), then let go: the next step starts at two thirds of it.
    ASSERT_TRUE(simulate(flatFloor, 40.f, 68.f, concat(repeat("", 5), repeat("jump", 3)), 30)) << output;
    const double before = num(7, "vy");
    EXPECT_NEAR(before, -3.02, 1e-4);
    EXPECT_NEAR(num(8, "vy"), before * 0.6666667 + 0.16, 1e-4);
    double cutTop = 1e9;
    for (int i = 5; i < steps(); ++i)
        cutTop = std::min(cutTop, num(i, "y"));
    EXPECT_LT(68.0 - cutTop, 20.0);
}

TEST_F(PhysicsSimPlayerTest, ALandingAtEightDealsSixteenAndStunsFor110Steps)
{
    // After 50 steps of fall from rest (vy 8) the next step takes the feet past the floor's top at y 240.
    std::vector<std::string> shaft = repeat("..........", 15);
    shaft.push_back("##########");
    ASSERT_TRUE(simulate(shaft, 40.f, 20.f, {}, 200)) << output;
    int landed = -1;
    for (int i = 0; i < steps() && landed < 0; ++i)
        if (flag(i, "onGround"))
            landed = i;
    ASSERT_GT(landed, 0);
    EXPECT_NEAR(num(landed - 1, "vy"), 8.0, 0.01);
    EXPECT_NEAR(num(landed, "y"), 240.0 - 12.0, 1e-4);
    // The landing is taken in the step after the tile pass stopped the fall.
    EXPECT_DOUBLE_EQ(num(landed, "hp") - num(landed + 1, "hp"), 16.0);
    int stunnedSteps = 0;
    for (int i = landed + 1; i < steps(); ++i)
        stunnedSteps += flag(i, "stunned") ? 1 : 0;
    EXPECT_EQ(stunnedSteps, 110);
}

TEST_F(PhysicsSimPlayerTest, UnderWaterTheBreathRunsOutThenHitsGrowEveryFiftyOneSteps)
{
    const std::vector<std::string> tank = {
        "######",
        "#~~~~#",
        "#~~~~#",
        "#~~~~#",
        "######",
    };
    ASSERT_TRUE(simulate(tank, 36.f, 30.f, {}, 720)) << output;
    std::vector<int> hitSteps;
    std::vector<double> hits;
    for (int i = 1; i < steps(); ++i) {
        EXPECT_TRUE(flag(i, "headInFluid")) << i;
        const double drop = num(i - 1, "hp") - num(i, "hp");
        if (drop > 0.0) {
            hitSteps.push_back(i);
            hits.push_back(drop);
        }
    }
    // Breath falls by 0.2 a step to 0, then on to -10.
    const double breath = num(0, "breath") + 0.2;
    ASSERT_GE(hits.size(), 3u);
    EXPECT_NEAR(hitSteps[0], breath / 0.2 + 50.0, 2.0);
    for (std::size_t k = 0; k < hits.size(); ++k) {
        EXPECT_DOUBLE_EQ(hits[k], static_cast<double>(k + 1));
        if (k > 0) {
            EXPECT_NEAR(hitSteps[k] - hitSteps[k - 1], 51, 1);
        }
    }
}

TEST_F(PhysicsSimPlayerTest, FallingBesideALedgeWhileHoldingTowardItSnapsOntoItsTop)
{
    const std::vector<std::string> cliff = {
        "........",
        "........",
        "........",
        "##......",
        "##......",
        "##......",
        "##......",
        "########",
    };
    // Start in the air right of the wall with the feet below its top, walk left into it and fall past the ledge
    // at row 3 (y 48).
    ASSERT_TRUE(simulate(cliff, 34.f, 36.f, repeat("left", 80), 80)) << output;
    int hung = -1;
    for (int i = 0; i < steps() && hung < 0; ++i)
        if (flag(i, "hanging"))
            hung = i;
    ASSERT_GE(hung, 0);
    for (int i = hung; i < steps(); ++i) {
        EXPECT_TRUE(flag(i, "hanging")) << i;
        EXPECT_DOUBLE_EQ(num(i, "y"), 48.0) << i;
        EXPECT_DOUBLE_EQ(num(i, "x"), 32.0) << i;
        EXPECT_DOUBLE_EQ(num(i, "vy"), 0.0) << i;
    }
}

TEST_F(PhysicsSimPlayerTest, ARollRunsForItsWholeSheetAtItsOwnSpeed)
{
    ASSERT_TRUE(simulate(flatFloor, 20.f, 68.f, concat(repeat("", 5), { "right roll" }), 60)) << output;
    int rolling = 0;
    for (int i = 0; i < steps(); ++i) {
        if (!flag(i, "rolling"))
            continue;
        ++rolling;
        EXPECT_NEAR(num(i, "vx"), 2.6, 1e-6) << i;
    }
    // 8 frames of 3 steps each.
    EXPECT_EQ(rolling, 24);
}

// Each class is set up as the game sets up a new character of it: its vitality gives its health and breath.
TEST_F(PhysicsSimPlayerTest, EachClassStartsWithItsOwnStatBlock)
{
    writeFile("tiles.txt", "..........\n..........\n..........\n..........\n..........\n##########\n");
    struct Case {
        const char* name;
        double hp;
        double breath;
    } cases[] = {
        { "knight", 100.0, 100.0 },
        { "rogue", 80.0, 92.0 },
        { "mage", 60.0, 84.0 },
        { "wildling", 100.0, 100.0 },
        { "ranger", 70.0, 88.0 },
        { "skeleton", 100.0, 9999999.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run({ TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--steps", "1", "--player",
                      std::string(c.name) + ",40,68" }),
            0);
        output = readFile("out.json");
        ASSERT_FALSE(json.Parse(output.c_str()).HasParseError()) << output;
        EXPECT_DOUBLE_EQ(num(0, "hp"), c.hp);
        EXPECT_DOUBLE_EQ(num(0, "breath"), c.breath);
    }
}

// A knight on a floor with a goblin beside it: the blows of the hurt scenario follow the damage rules in order.
TEST_F(PhysicsSimPlayerTest, TheHurtScenarioBlocksReflectsAndWoundsInTheRulesOrder)
{
    writeFile("tiles.txt", "..........\n..........\n..........\n..........\n..........\n##########\n");
    ASSERT_EQ(run({ TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--steps", "5", "--player", "knight,40,68",
                  "--unit", "80,64,50", "--scenario", "hurt" }),
        0);
    output = readFile("out.json");
    ASSERT_FALSE(json.Parse(output.c_str()).HasParseError()) << output;
    const rapidjson::Value& cases = json["cases"];
    ASSERT_EQ(cases.Size(), 8u) << output;
    struct Row {
        const char* name;
        int result;
        double blockMeter; // below 0: not looked at
        double hpLost; // below 0: not looked at
        int combatEvents;
    } rows[] = {
        { "block", 2, 37.0, 0.0, 0 },
        { "block", 2, 4.0, 0.0, 0 },
        { "block", 1, 0.0, 40.0, 0 },
        { "reflect", 2, 60.0, 0.0, 1 },
        { "reflect", 2, 60.0, 0.0, 0 },
        { "mortal", 1, -1.0, 100.0, 0 },
        { "bulwark", 1, -1.0, -1.0, 0 },
        { "bulwark", 1, -1.0, 10.0, 0 },
    };
    for (rapidjson::SizeType i = 0; i < cases.Size(); ++i) {
        const Row& row = rows[i];
        const rapidjson::Value& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(c["name"].GetString(), row.name);
        EXPECT_EQ(c["result"].GetInt(), row.result);
        if (row.blockMeter >= 0.0) {
            EXPECT_DOUBLE_EQ(c["blockMeter"].GetDouble(), row.blockMeter);
        }
        if (row.hpLost >= 0.0) {
            EXPECT_DOUBLE_EQ(c["hpLost"].GetDouble(), row.hpLost);
        }
        EXPECT_EQ(c["combatEvents"].GetInt(), row.combatEvents);
    }
    // A block pushes the attacker away (to the right of the knight) and up.
    EXPECT_GT(cases[0]["attackerVx"].GetDouble(), 0.0);
    EXPECT_LT(cases[0]["attackerVy"].GetDouble(), 0.0);
    EXPECT_TRUE(cases[5]["dead"].GetBool());
    // Bulwark takes 1 to 4 off the first blow and then cools down.
    EXPECT_GE(cases[6]["hpLost"].GetDouble(), 6.0);
    EXPECT_LE(cases[6]["hpLost"].GetDouble(), 9.0);
    EXPECT_EQ(cases[6]["bulwarkCooldown"].GetInt(), 120);

    EXPECT_EQ(run({ TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--player", "knight,40,68", "--scenario", "hurt" }),
        2);
    EXPECT_EQ(run({ TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--scenario", "heal" }), 2);
}

TEST_F(PhysicsSimPlayerTest, HelpPrintsTheUsageAndSucceeds)
{
    EXPECT_EQ(run({ TARNVEL_PHYSICS_SIM, "--help" }), 0);
    EXPECT_NE(readFile("out.json").find("usage: physics_sim --world"), std::string::npos);
    EXPECT_EQ(run({ TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--bogus" }), 2);
}

TEST_F(PhysicsSimPlayerTest, BadPlayersAndInputsExitWithTwo)
{
    writeFile("tiles.txt", "....\n####\n");
    writeFile("bad.txt", "left fly\n");
    const std::vector<std::vector<std::string>> cases = {
        { "--tiles", "tiles.txt", "--player", "bard,1,2" },
        { "--tiles", "tiles.txt", "--player", "knight,1" },
        { "--tiles", "tiles.txt", "--player", "7,1,2" },
        { "--tiles", "tiles.txt", "--player", "knight,1,2", "--input", "bad.txt" },
        { "--tiles", "tiles.txt", "--player", "knight,1,2", "--input", "missing.txt" },
        { "--tiles", "tiles.txt", "--input", "bad.txt" },
        { "--tiles", "missing.txt" },
    };
    for (auto args : cases) {
        args.insert(args.begin(), TARNVEL_PHYSICS_SIM);
        std::string joined;
        for (const auto& arg : args)
            joined += arg + " ";
        EXPECT_EQ(run(args), 2) << joined;
    }
}

} // namespace
