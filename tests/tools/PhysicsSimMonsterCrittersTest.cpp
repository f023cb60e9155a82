// The headless physics tool's creature run with the first caves' small creatures and the critters, each against a
// knight in the walled cave: the crawler creeps up and bites, is torn off by a blow and dies for a coin; the rat
// runs, flees once struck and leaves its body; the broodling walks and burns what it passes; the chicken flees
// from the knight that struck it.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using PhysicsSimMonsterCrittersTest = PhysicsSimCaveTest;

// Index 0 holds step 1, so index N reads the state after step N + 1. The last element holds the
// results instead of creatures, so an index must stay below it.
std::string stateAt(const std::vector<rapidjson::Document>& lines, std::size_t step)
{
    return lines[step]["monsters"][0]["state"].GetString();
}

// Searching backwards from position 0 can only match at the very start, so "creeping" accepts
// "creeping right" but not a text with that word further in.
bool startsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

TEST_F(PhysicsSimMonsterCrittersTest, ACrawlerCreepsUpBitesIsTornOffByABlowAndDiesForACoin)
{
    // Each --hurt gives a step, a creature index and a damage: 3 at step 200 tears the crawler
    // off, 100 at step 330 kills it. A failed run must end the test here, as the checks below
    // index into its lines.
    ASSERT_TRUE(run({ "--steps", "400", "--player", "knight,150,128", "--monster", "crawler,100,136", "--hurt",
        "200,0,3", "--hurt", "330,0,100" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Crawler");
    EXPECT_TRUE(startsWith(stateAt(lines, 50), "creeping right")) << stateAt(lines, 50);
    // Index 199 is step 200, the step of the first blow, so the bite has to land before the
    // crawler is torn off.
    EXPECT_LT(lines[199]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat())
        << "it bit the knight";
    EXPECT_TRUE(startsWith(stateAt(lines, 201), "tumbling")) << stateAt(lines, 201);
    // Step 321 comes before the killing blow of step 330, which leaves about 120 steps to land and
    // creep again.
    EXPECT_TRUE(startsWith(stateAt(lines, 320), "creeping")) << "back on the floor: " << stateAt(lines, 320);

    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_TRUE(results["monsters"][0]["removed"].GetBool()) << "no body";
    EXPECT_EQ(results["kills"]["Crawler"].GetInt(), 1);
    EXPECT_EQ(results["experience"].GetInt(), 1);
    EXPECT_GE(results["lootGold"].GetInt(), 1);
}

TEST_F(PhysicsSimMonsterCrittersTest, ARatRunsFleesOnceStruckNeverBitesAndLeavesItsBody)
{
    ASSERT_TRUE(run({ "--steps", "600", "--player", "knight,60,128", "--monster", "rat,150,139", "--hurt", "100,0,1",
        "--hurt", "500,0,100" }))
        << output;
    bool ran = false;
    // These are steps 2 to 100, up to the first blow.
    for (std::size_t i = 1; i < 100; ++i)
        ran = ran || startsWith(stateAt(lines, i), "running");
    EXPECT_TRUE(ran);
    int fleeing = 0;
    // 390 samples, steps 111 to 500; more than 300 must be fleeing, so brief other states are
    // tolerated but calming down is not.
    for (std::size_t i = 110; i < 500; ++i)
        fleeing += startsWith(stateAt(lines, i), "fleeing") ? 1 : 0;
    EXPECT_GT(fleeing, 300) << "frightened for good";
    // Compared whole, 21 steps after the killing blow.
    EXPECT_EQ(stateAt(lines, 520), "body");

    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_FLOAT_EQ(results["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
    EXPECT_FALSE(results["monsters"][0]["removed"].GetBool());
    EXPECT_EQ(results["kills"]["Rat"].GetInt(), 1);
    EXPECT_EQ(results["lootCount"].GetInt(), 0) << "no coins";
}

TEST_F(PhysicsSimMonsterCrittersTest, ABroodlingWalksFromWallToWallBurningTheKnightAndDiesWithoutLoot)
{
    ASSERT_TRUE(
        run({ "--steps", "500", "--player", "knight,150,128", "--monster", "broodling,60,136", "--hurt", "450,0,100" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Broodling");
    bool walkedLeft = false;
    bool walkedRight = false;
    // Stops at step 450, when the killing blow lands. Either direction may come first, as each
    // flag stays set once seen.
    for (std::size_t i = 1; i < 450; ++i) {
        walkedLeft = walkedLeft || startsWith(stateAt(lines, i), "walking left");
        walkedRight = walkedRight || startsWith(stateAt(lines, i), "walking right");
    }
    EXPECT_TRUE(walkedLeft && walkedRight) << "it turned at a wall";
    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_LT(results["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
    EXPECT_GE(results["made"]["Spell"].GetInt(), 10) << "its trail of fire";
    EXPECT_TRUE(results["monsters"][0]["removed"].GetBool());
    EXPECT_EQ(results["lootCount"].GetInt(), 0);
    EXPECT_EQ(results["experience"].GetInt(), 0);
}

TEST_F(PhysicsSimMonsterCrittersTest, AChickenStruckByTheKnightRunsFromItAndItsBodyStays)
{
    ASSERT_TRUE(run({ "--steps", "400", "--player", "knight,170,128", "--monster", "chicken,150,134", "--hurt",
        "60,0,1", "--hurt", "350,0,100" }))
        << output;
    // Index 60 is step 61, just after the blow; the knight's place serves only the failure
    // message.
    const float knightX = lines[60]["players"][0]["x"].GetFloat();
    const float struckAt = lines[60]["monsters"][0]["x"].GetFloat();
    const float laterAt = lines[300]["monsters"][0]["x"].GetFloat();
    // Struck at 150, for example, it must be left of 118 by step 301, still ahead of the killing
    // blow of step 350.
    EXPECT_LT(laterAt, struckAt - 32.f) << "away from the knight on its right (the knight at " << knightX << ")";
    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
    EXPECT_FALSE(results["monsters"][0]["removed"].GetBool());
    EXPECT_EQ(results["lootCount"].GetInt(), 0);
}

} // namespace
