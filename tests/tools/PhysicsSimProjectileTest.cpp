// The headless physics tool with projectiles: the flight one JSON line per step, then one line of results (where
// each shot ended, the items left lying, the tiles broken).

#include "support/PhysicsSimPicture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

// Each test lays out a small tile picture, fires shots with --projectile and reads the outcome
// from two places: shotAt() for the state on a given step, and results() for what is known only
// once the run is over.
class PhysicsSimProjectileTest : public PhysicsSimPictureTest {
protected:
    // Steps count from 1, so step 1 is lines[0]; a step past the run's length would miss the
    // flight lines, as the results line follows them.
    const rapidjson::Value& shotAt(int step, int index) { return lines[step - 1]["projectiles"][index]; }
};

// With 16-pixel tiles the wall fills column 9 from x 144, between y 32 and the floor's top at y
// 64.
const std::vector<std::string> WALLED = {
    "..........",
    "..........",
    ".........#",
    ".........#",
    "##########",
};

TEST_F(PhysicsSimProjectileTest, AnArrowSticksInTheWallAndEndsAfterItsLife)
{
    ASSERT_TRUE(simulate(WALLED, 150, { "--projectile", "Arrow,60,36,8,-0.5" })) << output;
    // It flies, then stops in the wall tile for the rest of its life.
    EXPECT_FALSE(shotAt(1, 0)["stuck"].GetBool());
    // The wall is 84 pixels from the start, about 11 steps at speed 8, so by step 20 the arrow has
    // long struck.
    EXPECT_TRUE(shotAt(20, 0)["stuck"].GetBool());
    EXPECT_DOUBLE_EQ(shotAt(20, 0)["x"].GetDouble(), shotAt(100, 0)["x"].GetDouble());
    const rapidjson::Value& shot = results()["projectiles"][0];
    EXPECT_STREQ(shot["name"].GetString(), "Arrow");
    EXPECT_GT(shot["endStep"].GetInt(), 120);
    EXPECT_EQ(shot["stuckTile"][0].GetInt(), 9);
    EXPECT_EQ(shot["stuckTile"][1].GetInt(), 2);
}

TEST_F(PhysicsSimProjectileTest, AboutOneArrowInThreeLeavesArrowsBehind)
{
    // The starting heights run from y 20 to 49, one arrow for each pixel.
    std::vector<std::string> args;
    for (int i = 0; i < 30; ++i) {
        args.push_back("--projectile");
        args.push_back("0,60," + std::to_string(20 + i) + ",8,-0.5");
    }
    // 160 steps leave room for the arrows to end, since a stuck one lasts beyond step 120.
    ASSERT_TRUE(simulate(WALLED, 160, args)) << output;
    int dropped = 0;
    for (const rapidjson::Value& item : results()["items"].GetArray()) {
        EXPECT_STREQ(item["name"].GetString(), "Arrows");
        dropped += item["count"].GetInt();
    }
    // A third of 30 is 10; the range allows 5 either way because the drop is a matter of chance.
    EXPECT_GE(dropped, 5);
    EXPECT_LE(dropped, 15);
}

TEST_F(PhysicsSimProjectileTest, ABombGoesOffOnItsHundredthStepAndBreaksTiles)
{
    const std::vector<std::string> ledge = {
        "..........",
        "..........",
        "..........",
        "..........",
        "#######..#",
        "##########",
    };
    // Steps 99 and 100 pin the blast to one exact step, and the dead bomb is still listed on the
    // step it ends.
    ASSERT_TRUE(simulate(ledge, 101, { "--projectile", "bomb,40,50,0,0" })) << output;
    EXPECT_FALSE(shotAt(99, 0)["dead"].GetBool());
    EXPECT_TRUE(shotAt(100, 0)["dead"].GetBool());
    EXPECT_EQ(results()["projectiles"][0]["endStep"].GetInt(), 100);
    EXPECT_GT(results()["tilesBroken"].GetInt(), 0);
}

TEST_F(PhysicsSimProjectileTest, AFireballSetsItsTargetBurningAndAnArcsHitsSumToItsLife)
{
    const std::vector<std::string> floor = { "..........", "..........", "..........", "..........", "##########" };
    ASSERT_TRUE(simulate(floor, 60, { "--unit", "100,48,100", "--projectile", "Fireball,40,52,4,0,10" })) << output;
    EXPECT_TRUE(results()["units"][0]["burning"].GetBool());
    // The sixth field, 10, is the damage of the hit; burning may add to the loss, so this is only
    // a lower bound.
    EXPECT_GE(results()["units"][0]["hpLost"].GetDouble(), 10.0);

    // An arc standing on the unit hurts it once per 5-step interval of its 23-step life, 5 a time.
    ASSERT_TRUE(simulate(floor, 60, { "--unit", "100,48,100", "--projectile", "Elec Arc,96,52,0,0,5" })) << output;
    EXPECT_EQ(results()["projectiles"][0]["endStep"].GetInt(), 23);
    // 23 steps hold four whole intervals of 5, so 4 x 5 = 20.
    EXPECT_DOUBLE_EQ(results()["units"][0]["hpLost"].GetDouble(), 20.0);
}

TEST_F(PhysicsSimProjectileTest, BadProjectilesExitWithTwoAndTheHelpNamesTheOption)
{
    writeFile("tiles.txt", "....\n####\n");
    // In turn: a kind number out of range, a missing vy, an unknown name, a speed that is no
    // number and a negative damage.
    for (const char* bad : { "46,1,2,3,4", "Arrow,1,2,3", "Kettle,1,2,3,4", "0,1,2,3,x", "0,1,2,3,4,-5" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(runToolToFile({ TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--projectile", bad }, "out.json"), 2);
    }
    EXPECT_EQ(runToolToFile({ TARNVEL_PHYSICS_SIM, "--help" }, "out.json"), 0);
    EXPECT_NE(readFile("out.json").find("--projectile KIND,x,y,vx,vy"), std::string::npos);
}

} // namespace
