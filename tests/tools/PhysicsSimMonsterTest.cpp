// The headless physics tool's creature run: creatures made through the entity factory by their identifiers, in a
// cave of a tile picture with a player, one JSON line per step and the results line last.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PhysicsSimMonsterTest = PhysicsSimCaveTest;

// A bat hangs over a mage, drops and bites it; a ceiling bomber a little aside lets go, falls on the mage and goes
// off.
TEST_F(PhysicsSimMonsterTest, ABatSwoopsAtAPlayerAndACeilingBomberDropsAndGoesOff)
{
    ASSERT_TRUE(run(
        { "--steps", "500", "--player", "mage,60,120", "--monster", "Bat,64,16", "--monster", "divebomber,100,16" }))
        << output;
    ASSERT_EQ(lines.size(), 501u);

    const rapidjson::Value& first = lines.front()["monsters"];
    ASSERT_EQ(first.Size(), 2u);
    EXPECT_STREQ(first[0]["kind"].GetString(), "Bat");
    EXPECT_STREQ(first[1]["kind"].GetString(), "Divebomber");
    EXPECT_EQ(first[0]["team"].GetInt(), 1);
    EXPECT_EQ(std::string(first[0]["state"].GetString()).rfind("hanging", 0), 0u) << first[0]["state"].GetString();

    bool batHunted = false;
    bool bitten = false;
    bool bomberFell = false;
    int bomberGone = -1;
    float hpBefore = lines.front()["players"][0]["hp"].GetFloat();
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& bat = lines[i]["monsters"][0];
        const rapidjson::Value& bomber = lines[i]["monsters"][1];
        const rapidjson::Value& player = lines[i]["players"][0];
        if (bat["target"].IsString() && std::string(bat["target"].GetString()) == "player 0"
            && std::string(bat["state"].GetString()).rfind("hanging", 0) != 0)
            batHunted = true;
        // A bite: the mage loses hit points in the step the bat starts backing off.
        const float hp = player["hp"].GetFloat();
        if (hp < hpBefore && std::string(bat["state"].GetString()) == "recoil 30")
            bitten = true;
        hpBefore = hp;
        if (bomber["y"].GetFloat() > 40.f)
            bomberFell = true;
        if (bomber["removed"].GetBool() && bomberGone < 0)
            bomberGone = static_cast<int>(i);
    }
    EXPECT_TRUE(batHunted);
    EXPECT_TRUE(bitten) << "the bat bit the mage";
    EXPECT_TRUE(bomberFell);
    EXPECT_GT(bomberGone, 60) << "it waited before it let go";

    const rapidjson::Value& results = lines.back()["results"];
    const rapidjson::Value& monsters = results["monsters"];
    ASSERT_EQ(monsters.Size(), 2u);
    EXPECT_TRUE(monsters[1]["dead"].GetBool());
    EXPECT_TRUE(monsters[1]["removed"].GetBool());
    EXPECT_GE(results["made"]["Projectile"].GetInt(), 5) << "the burst";
    // A bomber that goes off gives no kill.
    EXPECT_EQ(results["kills"].MemberCount(), 0u);
    EXPECT_EQ(results["experience"].GetInt(), 0);
    EXPECT_EQ(results["goldTaken"].GetInt(), 0);
    EXPECT_TRUE(results["loot"].IsArray());
}

// A goblin notices a knight, walks up to it and stabs it; a thief strikes a rich knight, takes its gold and runs.
TEST_F(PhysicsSimMonsterTest, AGoblinHuntsAndStabsAndAThiefStealsAndRuns)
{
    // The creatures' weapons swing the game's attack scripts.
    const std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    ASSERT_TRUE(
        run({ "--steps", "300", "--attacks", attacks, "--player", "knight,150,120", "--monster", "Goblin,240,120" }))
        << output;
    const float goblinStart = lines.front()["monsters"][0]["x"].GetFloat();
    bool noticed = false;
    float closest = goblinStart;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& goblin = lines[i]["monsters"][0];
        noticed = noticed || (goblin["target"].IsString() && std::string(goblin["target"].GetString()) == "player 0");
        closest = std::min(closest, goblin["x"].GetFloat());
    }
    EXPECT_TRUE(noticed);
    EXPECT_LT(closest, goblinStart - 60.f) << "it walked up to the knight";
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), 100.f) << "and stabbed it";

    ASSERT_TRUE(run({ "--steps", "200", "--attacks", attacks, "--gold", "100", "--player", "knight,150,120",
        "--monster", "Thief,200,120" }))
        << output;
    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_GE(results["goldTaken"].GetInt(), 2);
    EXPECT_EQ(results["goldEnd"].GetInt(), 100 - results["goldTaken"].GetInt());
    // The last step's line, before the results.
    EXPECT_GT(lines[lines.size() - 2]["monsters"][0]["x"].GetFloat(), 250.f) << "it ran off with the gold";
}

// A knight's blow kills a goblin: the step's line shows it dead and the coins it dropped, the results the kill, the
// experience and the loot by kind.
TEST_F(PhysicsSimMonsterTest, AGoblinStruckDownDiesAndDropsItsGold)
{
    const std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    ASSERT_TRUE(run({ "--steps", "40", "--attacks", attacks, "--player", "knight,60,120", "--monster", "Goblin,240,120",
        "--hurt", "5,0,1000" }))
        << output;
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_FALSE(lines[3]["monsters"][0]["dead"].GetBool());
    EXPECT_EQ(lines[3]["loot"]["count"].GetInt(), 0);
    EXPECT_EQ(lines[3]["hurts"].Size(), 0u);

    const rapidjson::Value& struck = lines[4];
    ASSERT_EQ(struck["hurts"].Size(), 1u);
    EXPECT_EQ(struck["hurts"][0]["monster"].GetInt(), 0);
    EXPECT_EQ(struck["hurts"][0]["result"].GetInt(), 1);
    EXPECT_TRUE(struck["monsters"][0]["dead"].GetBool());
    // A goblin's purse: one to four coins, lying in the level from the step it died.
    EXPECT_GE(struck["loot"]["gold"].GetInt(), 1);
    EXPECT_LE(struck["loot"]["gold"].GetInt(), 4);

    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
    EXPECT_EQ(results["kills"]["Goblin"].GetInt(), 1);
    EXPECT_GT(results["experience"].GetInt(), 0);
    EXPECT_EQ(results["lootCount"].GetInt(), static_cast<int>(results["loot"].Size()));
    EXPECT_EQ(results["lootGold"].GetInt(), struck["loot"]["gold"].GetInt());
    ASSERT_EQ(results["lootKinds"].MemberCount(), 1u) << "coins only";
    EXPECT_EQ(results["lootKinds"].MemberBegin()->value.GetInt(), results["lootCount"].GetInt());
    EXPECT_EQ(results["loot"][0]["itemType"].GetInt(), 0) << "gold";
}

// A shopkeeper tolerates 10 damage from the players: 9 warns it, a total of 10 turns it hostile at once (no
// hesitation), whether in one blow or two.
TEST_F(PhysicsSimMonsterTest, AShopKeeperTurnsHostileAtTenDamageFromThePlayers)
{
    const std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    struct Case {
        std::vector<std::string> blows;
        const char* afterFirst; // how the state ends in the line of the first blow's step
        bool hostile;
    };
    const Case cases[] = {
        { { "--hurt", "4,0,9" }, " warned buffer 1", false },
        { { "--hurt", "4,0,10" }, "hostile buffer 0", true },
        { { "--hurt", "4,0,9", "--hurt", "7,0,1" }, " warned buffer 1", true },
    };
    for (const Case& c : cases) {
        std::vector<std::string> args
            = { "--steps", "12", "--attacks", attacks, "--player", "knight,40,120", "--monster", "ShopKeeper,200,120" };
        args.insert(args.end(), c.blows.begin(), c.blows.end());
        ASSERT_TRUE(run(args)) << output;
        const std::string before = lines[2]["monsters"][0]["state"].GetString();
        EXPECT_EQ(before.rfind("hostile", 0), std::string::npos) << before;
        EXPECT_EQ(lines[2]["monsters"][0]["team"].GetInt(), 2) << "neutral before the blows";
        const std::string struck = lines[3]["monsters"][0]["state"].GetString();
        const std::string ending = c.afterFirst;
        EXPECT_TRUE(
            struck.size() >= ending.size() && struck.compare(struck.size() - ending.size(), ending.size(), ending) == 0)
            << c.blows[1] << ": " << struck;
        const rapidjson::Value& keeper = lines.back()["results"]["monsters"][0];
        const std::string state = keeper["state"].GetString();
        EXPECT_EQ(state.rfind("hostile", 0) == 0, c.hostile) << c.blows[1] << ": " << state;
        EXPECT_EQ(lines[lines.size() - 2]["monsters"][0]["team"].GetInt(), c.hostile ? 1 : 2) << c.blows[1];
        EXPECT_FALSE(keeper["dead"].GetBool());
    }
}

TEST_F(PhysicsSimMonsterTest, KindsAreTakenByNameOrNumberAndBadOnesAreRefused)
{
    // Number 10 is the bat; a dark bat by its argument, a champion by the fifth value.
    ASSERT_TRUE(run({ "--steps", "1", "--monster", "10,40,16,1,1" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Bat");

    for (const std::vector<std::string>& bad : { std::vector<std::string> { "--monster", "Nothing,1,2" },
             std::vector<std::string> { "--monster", "Bat,1" }, std::vector<std::string> { "--monster", "999,1,2" },
             std::vector<std::string> { "--monster", "Bat,1,2", "--scenario", "hurt" },
             // Blows: malformed, out of range, without a player to deal them, a creature of the index or the step.
             std::vector<std::string> { "--hurt", "1,0", "--player", "knight,60,120", "--monster", "Bat,1,2" },
             std::vector<std::string> { "--hurt", "0,0,5", "--player", "knight,60,120", "--monster", "Bat,1,2" },
             std::vector<std::string> { "--hurt", "1,0,0", "--player", "knight,60,120", "--monster", "Bat,1,2" },
             std::vector<std::string> { "--hurt", "1,-1,5", "--player", "knight,60,120", "--monster", "Bat,1,2" },
             std::vector<std::string> { "--hurt", "1,x,5", "--player", "knight,60,120", "--monster", "Bat,1,2" },
             std::vector<std::string> { "--hurt", "1,0,5", "--monster", "Bat,1,2" },
             std::vector<std::string> { "--hurt", "1,1,5", "--player", "knight,60,120", "--monster", "Bat,1,2" },
             std::vector<std::string> {
                 "--hurt", "5,0,5", "--steps", "4", "--player", "knight,60,120", "--monster", "Bat,1,2" } }) {
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "cave.txt" };
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(runToolToFile(args, "bad.json"), 2) << bad[1];
    }
    std::vector<std::string> help = { TARNVEL_PHYSICS_SIM, "--help" };
    ASSERT_EQ(runToolToFile(help, "help.txt"), 0);
    EXPECT_NE(readFile("help.txt").find("--monster KIND,x,y"), std::string::npos);
    EXPECT_NE(readFile("help.txt").find("--object KIND,x,y"), std::string::npos);
    EXPECT_NE(readFile("help.txt").find("--hurt STEP,MONSTER_INDEX,DAMAGE"), std::string::npos);
}

// World objects join the run through the same factory, with or without creatures: a chest dropped in the air lands
// on the floor and is listed on every line; an object of a kind the factory cannot make, or given a champion level, is refused.
TEST_F(PhysicsSimMonsterTest, WorldObjectsAreMadeByTheFactoryAndListedEachStep)
{
    ASSERT_TRUE(run({ "--steps", "90", "--player", "knight,20,120", "--object", "Chest,100,40" })) << output;
    ASSERT_EQ(lines.size(), 91u);
    const auto& first = lines.front()["objects"];
    ASSERT_EQ(first.Size(), 1u);
    EXPECT_STREQ(first[0]["kind"].GetString(), "Chest");
    EXPECT_FALSE(first[0]["removed"].GetBool());
    const auto& landed = lines.back()["results"]["objects"][0];
    // It rests on the floor (y = 144) with its box above it.
    EXPECT_GT(landed["y"].GetDouble(), 120.0) << output;
    EXPECT_LT(landed["y"].GetDouble(), 144.0) << output;
    EXPECT_EQ(landed["vy"].GetDouble(), 0.0);

    for (const std::vector<std::string>& bad : { std::vector<std::string> { "--object", "Chest,1,2,0,1" },
             std::vector<std::string> { "--object", "Chest,1" }, std::vector<std::string> { "--object", "Nothing,1,2" },
             std::vector<std::string> { "--object", "Chest,1,2", "--scenario", "hurt" } }) {
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "cave.txt" };
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(runToolToFile(args, "bad.json"), 2) << bad[1];
    }
}

} // namespace
