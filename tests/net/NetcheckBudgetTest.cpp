// The weight of the game updates online: four clients on the floors that send the most (the worm digging round its
// floor, the den of evil with its stages and their doors) and in the fight that sends the most (the tower's serpent,
// thirteen objects swimming round the party) stay within 6,000 bytes a second each, with every client holding what
// the server holds.

#include "NetcheckPlay.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace {

using netcheck_test::runNetcheck;

constexpr int64_t BUDGET_BYTES_PER_SECOND = 6000;

void expectWithinBudget(const std::string& arguments)
{
    std::string last;
    const int code = runNetcheck("--play --clients 4 --seconds 20 " + arguments, last);
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    for (const char* key : { "connected", "snapshotBytesPerSecondPerClient", "desyncs", "clientsBehind" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsInt64()) << key << " in " << last;
    ASSERT_TRUE(json.HasMember("floorMade") && json["floorMade"].IsBool() && json["floorMade"].GetBool()) << last;
    EXPECT_EQ(json["connected"].GetInt64(), 4) << last;
    EXPECT_GT(json["snapshotBytesPerSecondPerClient"].GetInt64(), 0) << last;
    EXPECT_LE(json["snapshotBytesPerSecondPerClient"].GetInt64(), BUDGET_BYTES_PER_SECOND) << last;
    EXPECT_EQ(json["desyncs"].GetInt64(), 0) << last;
    EXPECT_EQ(json["clientsBehind"].GetInt64(), 0) << last;
    EXPECT_EQ(code, 0) << last;
    if (arguments.find("--boss") != std::string::npos) {
        ASSERT_TRUE(json.HasMember("boss") && json["boss"].IsObject()) << last;
        const auto& boss = json["boss"];
        ASSERT_TRUE(boss.HasMember("ok") && boss["ok"].IsBool()) << last;
        EXPECT_TRUE(boss["ok"].GetBool()) << "the whole party came to the boss: " << last;
    }
}

TEST(NetcheckBudgetTest, TheWormsFloorStaysWithinTheBudgetForFourClients)
{
    expectWithinBudget("--floor 2 --seed 1");
}

TEST(NetcheckBudgetTest, TheDenOfEvilStaysWithinTheBudgetForFourClients)
{
    expectWithinBudget("--kind arena --seed 1");
}

TEST(NetcheckBudgetTest, TheTowerSerpentsFightStaysWithinTheBudgetForFourClients)
{
    expectWithinBudget("--boss --kind tower --floor 6 --seed 1");
}

} // namespace
