// The levelgen tool end to end: its help, its refusals, one floor by seed and a sweep's report line.

#include "entity/EntityType.h"
#include "level/Level.h"
#include "levelgen/FloorReport.h"
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
    // The "unmade" object of a sweep's line: each key a kind's identifier, each count above zero.
    static std::map<std::string, long long> unmadeOf(const std::string& line)
    {
        std::map<std::string, long long> counts;
        rapidjson::Document json;
        json.Parse(line.c_str());
        if (json.HasParseError() || !json.IsObject() || !json.HasMember("unmade") || !json["unmade"].IsObject()) {
            ADD_FAILURE() << "no \"unmade\" object in " << line;
            return counts;
        }
        for (const auto& member : json["unmade"].GetObject()) {
            const std::string identifier = member.name.GetString();
            bool known = false;
            for (int value = 0; value < 256; ++value) {
                known = known || (isAssignedEntityType(value) && identifier == entityTypeIdentifier(value));
            }
            EXPECT_TRUE(known) << identifier << " is no kind";
            EXPECT_TRUE(member.value.IsInt64() && member.value.GetInt64() > 0) << identifier;
            counts[identifier] = member.value.IsInt64() ? member.value.GetInt64() : -1;
        }
        return counts;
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
    for (const char* key : { "regenerations", "p50ms", "p95ms", "maxms", "floor", "firstProblem", "unmade" }) {
        EXPECT_TRUE(json.HasMember(key)) << key;
    }
    unmadeOf(lastLine());
}

// With --count-kinds and no kind, every floor kind is swept (the main line floor by floor) into one line, each
// sweep with what its floors made: plain spikes on the first two acts' floors only, gas chambers in the
// catacombs only, fireflies in the camp.
TEST_F(LevelgenToolTest, ACountOfKindsSweepsEveryFloorKindIntoOneLine)
{
    ASSERT_EQ(run({ "--sweep", "5", "--count-kinds" }), 0) << lastLine();
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(lastLine().c_str()).HasParseError()) << lastLine();
    ASSERT_TRUE(json.IsObject() && json.HasMember("sweeps") && json["sweeps"].IsArray()) << lastLine();
    EXPECT_EQ(json["seeds"].GetInt(), 5);
    std::map<std::string, std::map<std::string, long long>> made;
    for (const auto& sweep : json["sweeps"].GetArray()) {
        std::string name = sweep["kind"].GetString();
        if (name == "main")
            name += " " + std::to_string(sweep["floor"].GetInt());
        ASSERT_TRUE(sweep.HasMember("made")) << name;
        for (const auto& member : sweep["made"].GetObject())
            made[name][member.name.GetString()] = member.value.GetInt64();
    }
    EXPECT_EQ(made.size(), floorKinds().size() + 8) << "every kind, the main line's nine floors apart";
    long long earlySpikes = 0;
    long long earlyGas = 0;
    for (int floor = 0; floor <= 5; ++floor) {
        earlySpikes += made["main " + std::to_string(floor)]["Spikes"];
        earlyGas += made["main " + std::to_string(floor)]["GasTrapSpout"];
    }
    EXPECT_GT(earlySpikes, 0);
    EXPECT_EQ(earlyGas, 0);
    for (int floor = 6; floor <= 8; ++floor) {
        EXPECT_EQ(made["main " + std::to_string(floor)].count("Spikes"), 0u) << floor;
        EXPECT_GT(made["main " + std::to_string(floor)]["GasTrapSpout"], 0) << floor;
    }
    EXPECT_GT(made["camp"]["Firefly"], 0);
}

// What the floors asked for and could not make, counted by kind. The same tutorial is swept on the built-in world
// and on a copy whose tutorial room holds three records more: two of a kind rooms never make and one of a kind
// that is made. Only the two that give nothing add to the count, once per floor; every other kind keeps its count.
TEST_F(LevelgenToolTest, ASweepCountsWhatTheFloorsCouldNotMakeByKind)
{
    const std::string builtIn = std::string(TARNVEL_RUN_DIR) + "/rooms.json";
    writeFile("built-in.json", readFile(builtIn));
    rapidjson::Document world;
    ASSERT_FALSE(world.Parse(readFile("built-in.json").c_str()).HasParseError());
    rapidjson::Value* tutorialRoom = nullptr;
    for (rapidjson::Value& act : world["acts"].GetArray()) {
        if (act.HasMember("_comment") && std::string(act["_comment"].GetString()) == "TUTORIAL") {
            rapidjson::Value& rooms = act["rooms"];
            ASSERT_TRUE(rooms.IsObject() && rooms.MemberCount() == 1);
            tutorialRoom = &rooms.MemberBegin()->value[0];
        }
    }
    ASSERT_NE(tutorialRoom, nullptr);
    const char* player = entityTypeIdentifier(static_cast<int>(EntityType::PLAYER));
    const char* firefly = entityTypeIdentifier(static_cast<int>(EntityType::FIREFLY));
    struct Record {
        const char* type;
        double x;
    };
    auto& allocator = world.GetAllocator();
    for (const Record record : { Record { player, 48.0 }, Record { player, 64.0 }, Record { firefly, 48.0 } }) {
        rapidjson::Value entity(rapidjson::kObjectType);
        entity.AddMember("type", rapidjson::StringRef(record.type), allocator);
        entity.AddMember("x", record.x, allocator);
        entity.AddMember("y", 48.0, allocator);
        (*tutorialRoom)["entities"].PushBack(entity, allocator);
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    world.Accept(writer);
    writeFile("more.json", text.GetString());

    const int seeds = 2;
    std::map<std::string, long long> counts[2];
    const std::string worlds[2] = { (folder / "built-in.json").string(), (folder / "more.json").string() };
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(runToolToFile({ TARNVEL_LEVELGEN, "--kind", "tutorial", "--sweep", std::to_string(seeds), "--rooms",
                                    worlds[i] },
                      "out.txt"),
            0);
        output = readFile("out.txt");
        counts[i] = unmadeOf(lastLine());
    }
    std::map<std::string, long long> expected = counts[0];
    expected[player] += 2 * seeds;
    EXPECT_EQ(counts[1], expected);
}

// Every hostile world the tests hold (the rooms fuzz corpus: cut short, too deep, links to themselves and round
// a circle, ...) is walked or refused, and the tool ends as it should: a leak (a link keeping its entities alive
// past their level) would end it with the leak checker's own code. A refused world prints the loader's reason as
// the last line and exits 2.
TEST_F(LevelgenToolTest, EveryHostileWorldIsWalkedOrRefusedAndLeavesNothingBehind)
{
    const std::filesystem::path corpus = std::filesystem::path(TARNVEL_SOURCE_DIR) / "fuzz/corpus/rooms_json";
    int walked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::vector<std::string> args { TARNVEL_LEVELGEN, "--rooms", entry.path().string() };
        const int code = runToolToFile(args, "walk.txt");
        output = readFile("walk.txt");
        EXPECT_TRUE(code == 0 || code == 1 || code == 2) << code;
        rapidjson::Document json;
        json.Parse(lastLine().c_str());
        const bool line = !json.HasParseError() && json.IsObject();
        if (name.rfind("bad_", 0) == 0) {
            EXPECT_EQ(code, 2);
            ASSERT_TRUE(line && json.HasMember("refused") && json["refused"].IsString()) << lastLine();
            EXPECT_NE(std::string(json["refused"].GetString()), "");
        } else if (line && json.HasMember("walked")) {
            ++walked;
        } else {
            EXPECT_EQ(code, 2) << "neither walked nor refused"; // a world without a first room: no custom world
        }
    }
    EXPECT_GE(walked, 2); // the self-linked and the looping worlds at least
}

} // namespace
