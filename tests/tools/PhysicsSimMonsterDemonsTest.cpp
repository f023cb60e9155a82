// The headless physics tool's creature run with the ruins' demons against a knight: the demon armour's shield
// blocks a blow from the front but not one from behind, the hound crouches and leaps at the knight, and a cultist
// summons its demon once, then shoots.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsSimMonsterDemonsTest : public PhysicsSimCaveTest {
protected:
    // The first step whose state of creature `index` starts with `prefix`; -1 when none does.
    int firstState(std::size_t index, const char* prefix) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const rapidjson::Value& creatures = lines[i]["monsters"];
            if (index < creatures.Size() && std::string(creatures[index]["state"].GetString()).rfind(prefix, 0) == 0)
                return lines[i]["step"].GetInt();
        }
        return -1;
    }
    float knightHpLowest() const
    {
        float lowest = 1e9f;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            lowest = std::min(lowest, lines[i]["players"][0]["hp"].GetFloat());
        return lowest;
    }
    // The answer and the hit points the creature lost to the blow of that step.
    float lostAt(int step) const
    {
        const rapidjson::Value& before = lines[static_cast<std::size_t>(step) - 2]["monsters"][0];
        const rapidjson::Value& after = lines[static_cast<std::size_t>(step) - 1]["monsters"][0];
        return before["hp"].GetFloat() - after["hp"].GetFloat();
    }
};

// The armour faces the knight it walks at; at step 100 a blow from the knight's side is turned to 1 damage. At 101
// it is put beyond the knight, its back to it, and the blow of 102 lands in full.
TEST_F(PhysicsSimMonsterDemonsTest, TheDemonArmorBlocksABlowFromTheFrontButNotFromBehind)
{
    ASSERT_TRUE(run({ "--steps", "110", "--player", "knight,150,120", "--monster", "DemonArmor,60,129,0", "--hurt",
        "100,0,10", "--move", "101,0,200,129", "--hurt", "102,0,10" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "DemonArmor");
    EXPECT_NE(std::string(lines[98]["monsters"][0]["state"].GetString()).find("facing right"), std::string::npos)
        << "it faces the knight";
    EXPECT_FLOAT_EQ(lostAt(100), 1.f) << "blocked by its shield";
    EXPECT_FLOAT_EQ(lostAt(102), 10.f) << "struck from behind";
}

TEST_F(PhysicsSimMonsterDemonsTest, TheDemonDogCrouchesThenLeapsAtTheKnightAndBitesIt)
{
    ASSERT_TRUE(run(
        { "--steps", "600", "--player", "knight,180,120", "--monster", "DemonDog,100,129,0", "--hurt", "550,0,1000" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "DemonDog");
    const int crouch = firstState(0, "crouching");
    const int leap = firstState(0, "leaping");
    ASSERT_GT(crouch, 0);
    EXPECT_EQ(leap - crouch, 89) << "a crouch of 90 steps (the first one counted) before the leap";
    EXPECT_LT(knightHpLowest(), lines.front()["players"][0]["hp"].GetFloat()) << "the leap bit the knight";
    EXPECT_TRUE(lines.back()["results"]["monsters"][0]["dead"].GetBool());
}

TEST_F(PhysicsSimMonsterDemonsTest, ACultistSummonsItsDemonOnceThenShoots)
{
    struct Case {
        int kind;
        const char* demon;
    };
    for (const Case& c : { Case { 1, "DemonDog" }, Case { 2, "DemonArmor" } }) {
        SCOPED_TRACE(c.demon);
        ASSERT_TRUE(run({ "--steps", "1500", "--player", "knight,200,120", "--monster",
            "Cultist,150,60," + std::to_string(c.kind) }))
            << output;
        const rapidjson::Value& results = lines.back()["results"];
        ASSERT_TRUE(results["made"].HasMember(c.demon)) << output.substr(output.size() - 600);
        EXPECT_EQ(results["made"][c.demon].GetInt(), 1) << "one summon, once";
        EXPECT_GE(firstState(0, "summoning"), 1);
        int bolts = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i]["projectilesMade"].HasMember("Cultist"))
                bolts += lines[i]["projectilesMade"]["Cultist"].GetInt();
        EXPECT_GE(bolts, 1) << "and shoots afterwards";
    }
}

} // namespace
