// The levelgen tool end to end: its help, its refusals, one floor by seed and a sweep's report line.

#include "level/Level.h"
#include "levelgen/FloorReport.h"
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class LevelgenToolTest : public TempFolderTest {
protected:
    // Runs the tool with the arguments on the built-in world; its exit code, its output in `output`.
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), TARNVEL_LEVELGEN);
        args.emplace_back("--rooms");
        args.emplace_back(std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        const int code = runToolToFile(std::move(args), "out.txt");
        output = readFile("out.txt");
        return code;
    }
    // The output's last line.
    std::string lastLine() const
    {
        std::string text = output;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        const std::size_t start = text.rfind('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }

    std::string output;
};

TEST_F(LevelgenToolTest, HelpListsEveryKind)
{
    const std::vector<std::string> args { TARNVEL_LEVELGEN, "--help" };
    ASSERT_EQ(runToolToFile(args, "help.txt"), 0);
    const std::string help = readFile("help.txt");
    for (const FloorKind& kind : floorKinds()) {
        EXPECT_NE(help.find("  " + kind.name + " "), std::string::npos) << kind.name;
    }
}

TEST_F(LevelgenToolTest, BadUseExitsWithTwoAndBuildsNothing)
{
    const std::vector<std::vector<std::string>> uses { {}, { "--seed", "1" }, { "--floor", "x", "--seed", "1" },
        { "--floor", "-1", "--seed", "1" }, { "--floor", "1", "--seed", "1", "--sweep", "2" },
        { "--kind", "nowhere", "--seed", "1" }, { "--kind", "ruins", "--floor", "5", "--seed", "1" },
        { "--kind", "islands", "--floor", "12", "--seed", "1" }, { "--kind", "camp", "--floor", "2", "--seed", "1" },
        { "--kind", "main", "--sweep", "0" }, { "--floor" } };
    for (const std::vector<std::string>& use : uses) {
        std::string line;
        for (const std::string& arg : use) {
            line += arg + " ";
        }
        EXPECT_EQ(run(use), 2) << line;
        EXPECT_EQ(output, "") << line;
    }
}

// One floor by seed: the drawing, then the hash; the same seed gives the same output, another seed another floor.
TEST_F(LevelgenToolTest, ASeedGivesTheSameFloorEachTime)
{
    const std::vector<std::vector<std::string>> kinds { { "--floor", "2" }, { "--kind", "camp" },
        { "--kind", "intermission-9" } };
    for (const std::vector<std::string>& kind : kinds) {
        std::vector<std::string> args = kind;
        args.insert(args.end(), { "--seed", "5" });
        ASSERT_EQ(run(args), 0) << kind[1] << "\n" << output;
        const std::string first = output;
        EXPECT_EQ(lastLine().rfind("hash ", 0), 0u) << kind[1];
        EXPECT_EQ(lastLine().size(), 5u + 16u) << kind[1];
        EXPECT_NE(first.find("level message "), std::string::npos) << kind[1];
        ASSERT_EQ(run(args), 0);
        EXPECT_EQ(output, first) << kind[1];
    }
    ASSERT_EQ(run({ "--floor", "2", "--seed", "5" }), 0);
    const std::string five = output;
    ASSERT_EQ(run({ "--floor", "2", "--seed", "6" }), 0);
    EXPECT_NE(output, five);
}

// The drawing marks the start 'S', the floor's goal 'G' and, on the floors that have one, the branch entrance 'B'
// (which keeps its own mark once its doorway is made).
TEST_F(LevelgenToolTest, TheDrawingTellsTheBranchEntranceFromTheGoal)
{
    struct Case {
        const char* floor;
        int branchEntrances;
    };
    for (const Case c : { Case { "0", 0 }, Case { "1", 1 }, Case { "4", 1 }, Case { "10", 1 } }) {
        ASSERT_EQ(run({ "--floor", c.floor, "--seed", "5" }), 0) << c.floor << "\n" << output;
        const std::string drawing = output.substr(0, output.find("regenerations "));
        const auto count = [&drawing](char mark) { return std::count(drawing.begin(), drawing.end(), mark); };
        EXPECT_EQ(count('S'), 1) << "floor " << c.floor;
        EXPECT_EQ(count('G'), 1) << "floor " << c.floor << "\n" << drawing;
        EXPECT_EQ(count('B'), c.branchEntrances) << "floor " << c.floor << "\n" << drawing;
    }
}

TEST_F(LevelgenToolTest, ASweepEndsInOneJsonLine)
{
    ASSERT_EQ(run({ "--kind", "intermission-9", "--sweep", "3" }), 0) << output;
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(lastLine().c_str()).HasParseError()) << lastLine();
    ASSERT_TRUE(json.IsObject()) << lastLine();
    EXPECT_STREQ(json["kind"].GetString(), "intermission-9");
    EXPECT_EQ(json["seeds"].GetInt(), 3);
    EXPECT_EQ(json["failures"].GetInt(), 0);
    EXPECT_EQ(json["missingRooms"].GetInt(), 0);
    EXPECT_GT(json["largestMessageBytes"].GetInt(), 0);
    EXPECT_EQ(json["messageLimitBytes"].GetInt(), Level::LEVEL_MESSAGE_CAPACITY);
    for (const char* key : { "regenerations", "p50ms", "p95ms", "maxms", "floor", "firstProblem" }) {
        EXPECT_TRUE(json.HasMember(key)) << key;
    }
}

} // namespace
