// The session's events played by netcheck through a lossy line: a host and two joiners on the first floor, where
// a joiner closes its game and joins again, or the whole party falls; and the host leaving. Each run plays on
// as it should, with no desync.

#include "NetcheckPlay.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace {

using netcheck_test::runNetcheck;

// Runs a played floor of three clients with the arguments and returns the event's object of the JSON line (the
// run itself checked: everybody connected, nothing out of place, the exit code 0).
void expectEvent(const std::string& arguments, const char* event, rapidjson::Document& json)
{
    std::string last;
    const int code = runNetcheck("--play --clients 3 --loss 0.05 --lag 30 " + arguments, last);
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    ASSERT_TRUE(json.HasMember(event) && json[event].IsObject()) << event << " in " << last;
    EXPECT_EQ(json["connected"].GetInt64(), 3) << last;
    EXPECT_TRUE(json["stayedConnected"].GetBool()) << last;
    EXPECT_EQ(json["desyncs"].GetInt64(), 0) << last;
    EXPECT_EQ(json["clientsBehind"].GetInt64(), 0) << last;
    EXPECT_TRUE(json[event]["ok"].GetBool()) << last;
    EXPECT_EQ(code, 0) << last;
}

TEST(NetcheckSessionTest, AJoinerWhoClosesItsGameComesBackToItsCharacterAndWalksOn)
{
    rapidjson::Document json;
    // The server spaces the full updates of a client that has acknowledged none 30 frames apart, so on the lossy
    // line a rejoiner whose first full updates lose a piece takes some seconds to come back: the run leaves it
    // time to walk on after that.
    expectEvent("--seconds 20 --rejoin 2", "rejoin", json);
    if (HasFatalFailure())
        return;
    const auto& rejoin = json["rejoin"];
    for (const char* key : { "characterKept", "rejoined", "sameSlot", "notAtOrigin", "timerKept" })
        EXPECT_TRUE(rejoin[key].GetBool()) << key;
    EXPECT_GT(rejoin["walkedOn"].GetInt64(), 16);
}

TEST(NetcheckSessionTest, ThePartyThatFallsEndsTheRunOnEveryScreenAndStartsAgainInTheCamp)
{
    rapidjson::Document json;
    expectEvent("--seconds 4 --game-over", "gameOver", json);
    if (HasFatalFailure())
        return;
    const auto& over = json["gameOver"];
    EXPECT_TRUE(over["partyFell"].GetBool());
    EXPECT_EQ(over["everyScreen"].GetInt64(), 3);
    EXPECT_TRUE(over["causesAgree"].GetBool());
    EXPECT_EQ(over["backInCamp"].GetInt64(), 3);
    EXPECT_TRUE(over["restarted"].GetBool());
}

TEST(NetcheckSessionTest, TheJoinersLearnThatTheHostLeft)
{
    rapidjson::Document json;
    expectEvent("--seconds 10 --host-leaves 4", "hostLeaves", json);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(json["hostLeaves"]["told"].GetInt64(), 2);
    EXPECT_LT(json["hostLeaves"]["slowestMs"].GetInt64(), 10000);
}

} // namespace
