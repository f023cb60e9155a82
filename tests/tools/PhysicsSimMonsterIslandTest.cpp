// The headless physics tool's creature run with the islands' fleaman, swooper and juggernaut and the forest temple's
// fire tortoise: each notices a knight, goes after it, attacks in its own way, is struck down by a blow and drops its
// gold.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test pits one creature against one knight and judges the run from the tool's JSON: one
// object per step in lines, then a last object with the results. watch() boils the step objects
// down to one Seen, while expectStruckDownWithItsGold() reads only the results. Both work on
// lines, so a test has to fill it with a run before calling either. The final blow is timed near
// the end of the run, so that the attack has been seen before the creature dies.
class PhysicsSimMonsterIslandTest : public PhysicsSimCaveTest {
protected:
    // Whether the creature ever had the knight as its target, and the first step whose state starts with `prefix`.
    struct Seen {
        bool targeted = false;
        // Stays -1 when the state never occurs, so a lower bound such as EXPECT_GT(firstState, 20)
        // also fails for a creature that never attacked.
        int firstState = -1;
        // Starts above any real hit points, so the first step's value replaces it.
        float knightHpLowest = 1e9f;
    };
    Seen watch(const char* prefix) const
    {
        Seen seen;
        // Stops before the last object, which holds the results and no step. Written as i + 1 <
        // size() because size() - 1 would wrap round on an empty vector.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const rapidjson::Value& creature = lines[i]["monsters"][0];
            // Once true it stays true. IsString() has to come first, since the target need not be
            // a string and RapidJSON's GetString() requires one.
            seen.targeted = seen.targeted
                || (creature["target"].IsString() && std::string(creature["target"].GetString()) == "player 0");
            // rfind(prefix, 0) can only match at position 0, so this is a "starts with" test and
            // any text after the prefix is ignored.
            if (seen.firstState < 0 && std::string(creature["state"].GetString()).rfind(prefix, 0) == 0)
                seen.firstState = lines[i]["step"].GetInt();
            seen.knightHpLowest = std::min(seen.knightHpLowest, lines[i]["players"][0]["hp"].GetFloat());
        }
        return seen;
    }
    // The blow at `step` killed the creature, which counted as a kill and dropped coins.
    void expectStruckDownWithItsGold(const char* kind)
    {
        const rapidjson::Value& results = lines.back()["results"];
        EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
        // A failed ASSERT leaves only this helper, not the calling test. It guards the lookup
        // below, because RapidJSON's operator[] needs the member to exist.
        ASSERT_TRUE(results["kills"].HasMember(kind)) << output.substr(output.size() - 600);
        EXPECT_EQ(results["kills"][kind].GetInt(), 1);
        EXPECT_GT(results["experience"].GetInt(), 0);
        EXPECT_GE(results["lootGold"].GetInt(), 1);
    }
};

TEST_F(PhysicsSimMonsterIslandTest, AFleamanWakesHopsAtAKnightSpinsIntoItAndDies)
{
    // The blow is STEP,MONSTER_INDEX,DAMAGE: 1000 damage to creature 0 at step 850, which leaves
    // 50 steps for the death and the coins to show.
    ASSERT_TRUE(
        run({ "--steps", "900", "--player", "knight,80,120", "--monster", "Hopper,140,120", "--hurt", "850,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Hopper");
    const Seen seen = watch("spinning");
    EXPECT_TRUE(seen.targeted);
    EXPECT_GT(seen.firstState, 20) << "it woke before it leapt";
    EXPECT_LT(seen.knightHpLowest, lines.front()["players"][0]["hp"].GetFloat()) << "its ball struck the knight";
    expectStruckDownWithItsGold("Hopper");
}

TEST_F(PhysicsSimMonsterIslandTest, ASwooperHoversOverAKnightDropsItsRockAndDies)
{
    // A tall cave: the swooper needs room to hover high above the knight.
    std::string tall = std::string(20, '#') + "\n";
    // Rows 1 to 18 are open and row 19 is the floor, so with 16-pixel tiles the floor starts at y
    // = 304. The knight starts just above it at 280, the swooper 160 pixels higher at 120.
    for (int row = 1; row < 19; ++row)
        tall += "#" + std::string(18, '.') + "#\n";
    writeFile("tall.txt", tall + std::string(20, '#') + "\n");
    // This test starts the tool itself with its own picture, so it must also fill output and
    // lines, which the helpers read.
    std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "tall.txt", "--steps", "900", "--player",
        "knight,140,280", "--monster", "Swooper,200,120", "--hurt", "850,0,1000" };
    ASSERT_EQ(runToolToFile(args, "out.json"), 0);
    output = readFile("out.json");
    std::istringstream text(output);
    std::string line;
    lines.clear();
    while (std::getline(text, line)) {
        // The document is created in place and then parsed there, as a RapidJSON Document cannot
        // be copied.
        lines.emplace_back();
        ASSERT_FALSE(lines.back().Parse(line.c_str()).HasParseError());
    }
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Swooper");
    const Seen seen = watch("diving");
    EXPECT_TRUE(seen.targeted);
    EXPECT_GT(seen.firstState, 60) << "a rock younger than 60 steps is never dropped";
    const rapidjson::Value& results = lines.back()["results"];
    ASSERT_TRUE(results["made"].HasMember("Boulder"));
    EXPECT_GE(results["made"]["Boulder"].GetInt(), 2) << "its first rock, and one grown after the drop";
    expectStruckDownWithItsGold("Swooper");
}

TEST_F(PhysicsSimMonsterIslandTest, AJuggernautWakesLeapsAndCrushesAKnightAndDies)
{
    ASSERT_TRUE(run({ "--steps", "1500", "--player", "knight,110,120", "--monster", "Juggernaut,180,120", "--hurt",
        "1450,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Juggernaut");
    const Seen seen = watch("leaping");
    EXPECT_TRUE(seen.targeted);
    // Greater than 59 admits step 60 as the earliest leap.
    EXPECT_GT(seen.firstState, 59) << "60 steps of watching before it moves";
    // Stricter than the other tests: a leap that merely hurt the knight would not pass.
    EXPECT_LE(seen.knightHpLowest, 0.f) << "crushed";
    expectStruckDownWithItsGold("Juggernaut");
}

TEST_F(PhysicsSimMonsterIslandTest, AFireTortoiseSpinsWithItsFireAtAKnightAndDies)
{
    ASSERT_TRUE(run(
        { "--steps", "500", "--player", "knight,140,120", "--monster", "Tortoise,200,120", "--hurt", "450,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Tortoise");
    const Seen seen = watch("spinning");
    EXPECT_TRUE(seen.targeted);
    // 60 + 30 = 90, so step 90 is the earliest spin accepted.
    EXPECT_GT(seen.firstState, 89) << "60 steps of watching and 30 of withdrawing first";
    const rapidjson::Value& results = lines.back()["results"];
    ASSERT_TRUE(results["made"].HasMember("Spell"));
    EXPECT_GE(results["made"]["Spell"].GetInt(), 1) << "its fire";
    EXPECT_LT(seen.knightHpLowest, lines.front()["players"][0]["hp"].GetFloat()) << "the fire burnt the knight";
    expectStruckDownWithItsGold("Tortoise");
}

} // namespace
