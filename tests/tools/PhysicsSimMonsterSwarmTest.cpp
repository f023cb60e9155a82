// The headless physics tool's creature run with the final boss's floater swarm and the seasonal pumpkin monster: the
// swarm's floaters swing around it and go for a knight when ordered; the pumpkin climbs out, watches, hops at the
// knight and lands on him, shrugs off a blow while it emerges and is struck down by a later one.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads the tool's step objects to follow two kinds of fight, and checks that malformed swarm
// orders are turned down. In the swarm run the swarm itself is listed under objects and its
// floaters under monsters, so their positions are compared across the two lists. The pumpkin run
// relies on timing: one blow falls while it emerges, the other long after it began to hunt. The
// helpers read one creature's state and the knight's hit points from a step.
class PhysicsSimMonsterSwarmTest : public PhysicsSimCaveTest {
protected:
    // Returns a std::string, so == compares the text and not two pointers.
    static std::string stateOf(const rapidjson::Value& creature) { return creature["state"].GetString(); }
    float knightHp(std::size_t line) const { return lines[line]["players"][0]["hp"].GetFloat(); }
};

TEST_F(PhysicsSimMonsterSwarmTest, ASwarmsFloatersSwingAroundItAndGoForTheKnightWhenOrdered)
{
    ASSERT_TRUE(run({ "--steps", "420", "--player", "knight,60,120", "--swarm", "200,80,3" })) << output;
    const rapidjson::Value& results = lines.back()["results"];
    ASSERT_TRUE(results["made"].HasMember("Floater")) << output.substr(output.size() - 600);
    EXPECT_EQ(results["made"]["Floater"].GetInt(), 3);

    // Holds floater indexes, so one floater attacking for many steps counts once.
    std::set<int> attackers;
    int idleFar = 0;
    int alive = 0;
    bool targetedKnight = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& swarm = lines[i]["objects"][0];
        // Adding 8 here and 2.5 for a floater measures from middle to middle instead of corner to
        // corner. A floater 40 across and 30 down is 50 away, within the limit of 64.
        const float cx = swarm["x"].GetFloat() + 8.f;
        const float cy = swarm["y"].GetFloat() + 8.f;
        const rapidjson::Value& monsters = lines[i]["monsters"];
        // The index k stands for the same floater from step to step.
        for (rapidjson::SizeType k = 0; k < monsters.Size(); ++k) {
            const rapidjson::Value& f = monsters[k];
            EXPECT_STREQ(f["kind"].GetString(), "Floater");
            const std::string state = stateOf(f);
            // Before the first order every floater swings around its swarm.
            if (lines[i]["step"].GetInt() < 80
                && std::hypot(f["x"].GetFloat() + 2.5f - cx, f["y"].GetFloat() + 2.5f - cy) > 64.f)
                ++idleFar;
            // Counts once per floater and step, so it shows only that some were active, not how
            // many.
            if (state == "idle" || state.rfind("attacking", 0) == 0)
                ++alive;
            if (state.rfind("attacking", 0) == 0) {
                attackers.insert(static_cast<int>(k));
                targetedKnight
                    = targetedKnight || (f["target"].IsString() && std::string(f["target"].GetString()) == "player 0");
            }
        }
    }
    EXPECT_EQ(idleFar, 0);
    EXPECT_GT(alive, 0);
    // At least two of the three floaters attacked at some time, so the orders did not all go to
    // one.
    EXPECT_GE(attackers.size(), 2u) << "the orders go round the swarm";
    EXPECT_TRUE(targetedKnight);
    EXPECT_LT(results["players"][0]["hp"].GetFloat(), knightHp(0)) << "the floaters hurt the knight";
    EXPECT_EQ(results["experience"].GetInt(), 0);
}

TEST_F(PhysicsSimMonsterSwarmTest, APumpkinClimbsOutHopsOntoTheKnightAndIsStruckDown)
{
    // The same damage is dealt twice, at steps 100 and 850, so the different outcomes come from
    // the pumpkin's state and not from the strength of the blow.
    ASSERT_TRUE(run({ "--steps", "900", "--player", "knight,80,120", "--monster", "HalloweenMonster,130,130", "--hurt",
        "100,0,1000", "--hurt", "850,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "HalloweenMonster");
    EXPECT_EQ(stateOf(lines.front()["monsters"][0]).rfind("emerging", 0), 0u);
    // The blow at step 100 finds it still in the ground.
    ASSERT_EQ(lines[99]["hurts"].Size(), 1u);
    // Index 99 is step 100. Result 0 means the blow had no effect.
    EXPECT_EQ(lines[99]["hurts"][0]["result"].GetInt(), 0);
    EXPECT_FALSE(lines[99]["monsters"][0]["dead"].GetBool());

    int firstHunt = -1;
    float lowest = knightHp(0);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& p = lines[i]["monsters"][0];
        if (firstHunt < 0 && stateOf(p).rfind("hunting", 0) == 0)
            firstHunt = lines[i]["step"].GetInt();
        lowest = std::min(lowest, knightHp(i));
    }
    // 200 + 60 = 260, so the hunt must begin from step 261 to 299. A pumpkin that never hunted
    // leaves -1 and fails here.
    EXPECT_GT(firstHunt, 260) << "out after 200 steps, then more than 60 of watching";
    EXPECT_LT(firstHunt, 300);
    EXPECT_LT(lowest, knightHp(0)) << "it landed on the knight";

    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
    // Unlike the imp, whose body stays, the pumpkin is both dead and removed.
    EXPECT_TRUE(results["monsters"][0]["removed"].GetBool()) << "no body is left";
    ASSERT_TRUE(results["kills"].HasMember("HalloweenMonster"));
    EXPECT_EQ(results["kills"]["HalloweenMonster"].GetInt(), 1);
    EXPECT_GE(results["lootGold"].GetInt(), 1);
}

TEST_F(PhysicsSimMonsterSwarmTest, ABadSwarmIsRefused)
{
    // In turn: too few values, no floaters, too many floaters, a position that is not a number,
    // and one value too many.
    for (const char* bad : { "200", "200,80,0", "200,80,51", "x,80", "200,80,3,4" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(run({ "--steps", "5", "--swarm", bad }));
    }
}

} // namespace
