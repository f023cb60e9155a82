// The headless physics tool's creature run with the forest temple's tiki man and the tower's fish man: each notices a
// knight and fights it in its own way (the tiki man climbs the wall it is backed against and shoots darts, the fish man
// swims to the knight, thrusts its spear and, carried off too far, swims back home on its leash), is struck down by a
// blow and drops its gold.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsSimMonsterBranchTest : public PhysicsSimCaveTest {
protected:
    // Whether the creature ever had the knight as its target, the first step whose state starts with each prefix,
    // and the knight's lowest hit points.
    struct Seen {
        bool targeted = false;
        std::vector<int> firstState;
        float knightHpLowest = 1e9f;
    };
    Seen watch(const std::vector<std::string>& prefixes) const
    {
        Seen seen;
        seen.firstState.assign(prefixes.size(), -1);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const rapidjson::Value& creature = lines[i]["monsters"][0];
            seen.targeted = seen.targeted
                || (creature["target"].IsString() && std::string(creature["target"].GetString()) == "player 0");
            const std::string state = creature["state"].GetString();
            for (std::size_t k = 0; k < prefixes.size(); ++k) {
                if (seen.firstState[k] < 0 && state.rfind(prefixes[k], 0) == 0)
                    seen.firstState[k] = lines[i]["step"].GetInt();
            }
            seen.knightHpLowest = std::min(seen.knightHpLowest, lines[i]["players"][0]["hp"].GetFloat());
        }
        return seen;
    }
    void expectStruckDownWithItsGold(const char* kind)
    {
        const rapidjson::Value& results = lines.back()["results"];
        EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
        ASSERT_TRUE(results["kills"].HasMember(kind)) << output.substr(output.size() - 600);
        EXPECT_EQ(results["kills"][kind].GetInt(), 1);
        EXPECT_GT(results["experience"].GetInt(), 0);
        EXPECT_GE(results["lootGold"].GetInt(), 1);
    }
    // Runs the tool on a picture of the test's own.
    bool runOn(const std::string& picture, std::vector<std::string> extra)
    {
        writeFile("cave.txt", picture);
        return run(extra);
    }
};

TEST_F(PhysicsSimMonsterBranchTest, ATikiManBackedAgainstAWallClimbsItShootsDartsAtAKnightAndDies)
{
    ASSERT_TRUE(
        run({ "--steps", "900", "--player", "knight,70,120", "--monster", "TikiMan,26,120", "--hurt", "850,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "TikiMan");
    const Seen seen = watch({ "engaged", "wall-jumping", "aiming", "shooting" });
    EXPECT_TRUE(seen.targeted);
    EXPECT_GT(seen.firstState[0], 50) << "60 steps of watching first";
    EXPECT_GT(seen.firstState[1], seen.firstState[0]) << "it climbs the wall once engaged";
    EXPECT_GT(seen.firstState[3], seen.firstState[2]) << "a dart after the aim";
    const rapidjson::Value& results = lines.back()["results"];
    ASSERT_TRUE(results["made"].HasMember("Projectile")) << output.substr(output.size() - 600);
    EXPECT_GE(results["made"]["Projectile"].GetInt(), 2) << "its darts";
    EXPECT_LT(seen.knightHpLowest, lines.front()["players"][0]["hp"].GetFloat()) << "a dart struck the knight";
    expectStruckDownWithItsGold("TikiMan");
}

TEST_F(PhysicsSimMonsterBranchTest, AFishManSwimsToAKnightThrustsIsLedHomeOnItsLeashAndDies)
{
    // A pool forty tiles wide and four deep under open air.
    std::string pool = std::string(40, '#') + "\n";
    for (int row = 1; row < 5; ++row)
        pool += "#" + std::string(38, '.') + "#\n";
    for (int row = 5; row < 9; ++row)
        pool += "#" + std::string(38, '~') + "#\n";
    pool += std::string(40, '#') + "\n";
    // Once it has fought the knight, the fish man is carried off to the far end of the pool: it swims back home.
    // The spear's thrust is the game's attack script.
    const std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    ASSERT_TRUE(runOn(pool,
        { "--attacks", attacks, "--steps", "1400", "--player", "knight,100,120", "--monster", "FishMan,140,110",
            "--move", "700,0,560,110", "--hurt", "1350,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "FishMan");
    const Seen seen = watch({ "winding up", "thrusting", "returning" });
    EXPECT_TRUE(seen.targeted);
    EXPECT_GT(seen.firstState[0], 50) << "60 steps of watching first";
    EXPECT_GT(seen.firstState[1], seen.firstState[0]) << "the thrust follows its wind-up";
    EXPECT_LT(seen.knightHpLowest, lines.front()["players"][0]["hp"].GetFloat()) << "the spear struck the knight";
    EXPECT_GE(seen.firstState[2], 700) << "led off on its leash, it swims home";
    // Home again: it is back within 250 pixels of where it started.
    float closest = 1e9f;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i]["step"].GetInt() > 700)
            closest = std::min(closest, lines[i]["monsters"][0]["x"].GetFloat());
    }
    EXPECT_LT(closest, 140.f + 250.f);
    expectStruckDownWithItsGold("FishMan");
}

} // namespace
