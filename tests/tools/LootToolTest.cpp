// The loot tool end to end: its refusals, a run's items by seed (the same from two threads at once) and a sweep.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the loot tool as a separate process, with its output sent to a file in the test's temporary
// folder, and judges it by exit code and text. withTool puts the program's path before the
// arguments, and linesOf splits the captured text so that items, the closing hash and the sweep
// report can be read line by line. The tests cover refused arguments, repeatable seeds and a short
// sweep.
std::vector<std::string> withTool(std::vector<std::string> args)
{
    args.insert(args.begin(), TARNVEL_LOOT);
    return args;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using LootToolTest = TempFolderTest;

TEST_F(LootToolTest, HelpAndBadUse)
{
    ASSERT_EQ(runToolToFile(withTool({ "--help" }), "help.txt"), 0);
    EXPECT_NE(readFile("help.txt").find("--sweep N"), std::string::npos);
    // Covers no arguments, a missing count, a negative and a non-numeric floor, a single run mixed
    // with a sweep, a zero sweep, an option without its value and an unknown option.
    const std::vector<std::vector<std::string>> uses { {}, { "--floor", "1", "--seed", "2" },
        { "--floor", "-1", "--seed", "2", "--count", "3" }, { "--floor", "x", "--seed", "2", "--count", "3" },
        { "--floor", "1", "--seed", "2", "--count", "3", "--sweep", "2" }, { "--sweep", "0" }, { "--sweep" },
        { "--colour", "1" } };
    for (const std::vector<std::string>& use : uses) {
        std::string line;
        for (const std::string& arg : use)
            line += arg + " ";
        EXPECT_EQ(runToolToFile(withTool(use), "bad.txt"), 2) << line;
        EXPECT_EQ(readFile("bad.txt"), "") << line;
    }
}

// Two runs of one seed at the same time, from two threads, print the same items; another seed other items.
TEST_F(LootToolTest, ASeedGivesTheSameItemsFromAnyThread)
{
    const std::vector<std::string> args = withTool({ "--floor", "4", "--seed", "77", "--count", "40" });
    // Each thread writes its own element and its own file and only reads args, so no lock is
    // needed; the codes are read after both joins.
    int codes[2] = { -1, -1 };
    std::thread first([&] { codes[0] = runToolToFile(args, "a.txt"); });
    std::thread second([&] { codes[1] = runToolToFile(args, "b.txt"); });
    first.join();
    second.join();
    ASSERT_EQ(codes[0], 0);
    ASSERT_EQ(codes[1], 0);
    const std::string a = readFile("a.txt");
    EXPECT_EQ(a, readFile("b.txt"));

    const std::vector<std::string> lines = linesOf(a);
    // Forty items and the closing hash line.
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines.back().rfind("hash ", 0), 0u);
    EXPECT_EQ(lines.back().size(), 5u + 16u);
    // Stops before the last line, which is the hash and not JSON.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        rapidjson::Document item;
        item.Parse(lines[i].c_str());
        ASSERT_FALSE(item.HasParseError()) << lines[i];
        for (const char* key : { "kind", "name", "attributes", "cursed", "price", "charges" })
            EXPECT_TRUE(item.HasMember(key)) << key << " in " << lines[i];
    }

    ASSERT_EQ(runToolToFile(withTool({ "--floor", "4", "--seed", "78", "--count", "40" }), "c.txt"), 0);
    // Comparing the hash lines is enough to tell the two runs apart.
    EXPECT_NE(linesOf(readFile("c.txt")).back(), lines.back());
}

TEST_F(LootToolTest, ASmallSweepFindsNoFailure)
{
    EXPECT_EQ(runToolToFile(withTool({ "--sweep", "2" }), "sweep.txt"), 0);
    const std::vector<std::string> lines = linesOf(readFile("sweep.txt"));
    // Must hold before lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u);
    rapidjson::Document report;
    report.Parse(lines[0].c_str());
    ASSERT_FALSE(report.HasParseError()) << lines[0];
    EXPECT_EQ(report["failures"].GetInt(), 0) << lines[0];
    // 780 items in all, where the leading 2 is the sweep count passed above.
    EXPECT_EQ(report["items"].GetInt(), 2 * 13 * 30);
    EXPECT_GT(report["p95Microseconds"].GetDouble(), 0.0);
    EXPECT_GE(report["p95Microseconds"].GetDouble(), report["p50Microseconds"].GetDouble());
}

} // namespace
