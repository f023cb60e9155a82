// The headless physics tool with an attacker: a player swinging its current weapon on "attack" and target units
// taking the hits, with the swing's frames and the targets' hit points, stagger and death in the trace.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One script of three keyframes of 5 steps (no weapon properties: the keyframes' own lengths), a square hit 4 to
// 20 pixels in front of the wielder's centre that always deals 2.
constexpr const char* FIXTURE_ATTACKS = R"({"attack-scripts": [
 {"name": "swing555", "weilder-anchor-x": 0.5, "weilder-anchor-y": 0.5, "keyframes": [
  {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "shapes": [{"enabled": true, "damage-min": 2,
   "damage-max": 2, "vertices": [{"x": 4, "y": -6}, {"x": 20, "y": -6}, {"x": 20, "y": 6}, {"x": 4, "y": 6}]}]},
  {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "shapes": [{"enabled": true, "damage-min": 2,
   "damage-max": 2, "vertices": [{"x": 4, "y": -6}, {"x": 20, "y": -6}, {"x": 20, "y": 6}, {"x": 4, "y": 6}]}]},
  {"weapon-duration-factor": 1, "frames": 5, "enabled": true, "shapes": [{"enabled": true, "damage-min": 2,
   "damage-max": 2, "vertices": [{"x": 4, "y": -6}, {"x": 20, "y": -6}, {"x": 20, "y": 6}, {"x": 4, "y": 6}]}]}]}
], "weapon-properties": []})";

const char* const FLOOR = "..........\n..........\n..........\n..........\n..........\n##########\n";

std::string builtInAttacks()
{
    return std::string(TARNVEL_RUN_DIR) + "/attacks.json";
}

class PhysicsSimAttackTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile("tiles.txt", FLOOR);
        writeFile("fixture.json", FIXTURE_ATTACKS);
    }

    // A knight standing on the floor at x 40 (its feet at y 80), facing right, pressing attack as the input says,
    // with the weapon and one unit; false when the run failed.
    bool simulate(const std::vector<std::string>& input, const std::string& attacks, const std::string& weapon,
        const std::string& unit, int steps)
    {
        std::string lines;
        for (const std::string& line : input)
            lines += line + "\n";
        writeFile("input.txt", lines);
        const std::vector<std::string> args
            = { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--steps", std::to_string(steps), "--player",
                  "knight,40,68", "--input", "input.txt", "--weapon", weapon, "--attacks", attacks, "--unit", unit };
        if (runToolToFile(args, "out.json") != 0)
            return false;
        output = readFile("out.json");
        return !json.Parse(output.c_str()).HasParseError() && json.IsObject() && json.HasMember("playerTrace")
            && json.HasMember("unitTrace") && json["unitTrace"].Size() == static_cast<rapidjson::SizeType>(steps);
    }

    // The knight's and the unit's samples after step i (0-based).
    const rapidjson::Value& knight(int i) { return json["playerTrace"][i][0]; }
    const rapidjson::Value& unit(int i) { return json["unitTrace"][i][0]; }
    int steps() { return static_cast<int>(json["unitTrace"].Size()); }

    std::string output;
    rapidjson::Document json;
};

// The damage range of the weapon's shapes in an attack file.
std::pair<int, int> shapeDamage(const std::string& path, const std::string& weapon)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::pair<int, int> range { 1 << 30, -(1 << 30) };
    if (doc.HasParseError() || !doc.IsObject())
        return range;
    for (const auto& record : doc["weapon-properties"].GetArray()) {
        if (record["name"].GetString() != weapon)
            continue;
        for (const auto& shape : record["shapes"].GetArray()) {
            range.first = std::min(range.first, shape["damage-min"].GetInt());
            range.second = std::max(range.second, shape["damage-max"].GetInt());
        }
    }
    return range;
}

// A press starts one swing however long attack is held; the swing's three keyframes of 5 steps run from the
// pressed step and the weapon stops swinging on the 15th step, its swing frame counting the steps.
TEST_F(PhysicsSimAttackTest, AFiveFiveFiveSwingEndsOnStepFifteen)
{
    ASSERT_TRUE(simulate(std::vector<std::string>(30, "attack"), "fixture.json", "swing555", "200,64,10", 30))
        << output;
    for (int i = 0; i < steps(); ++i) {
        const int step = i + 1;
        SCOPED_TRACE(step);
        EXPECT_EQ(knight(i)["swinging"].GetBool(), step < 15);
        EXPECT_EQ(knight(i)["keyframe"].GetInt(), step < 15 ? step / 5 : 0);
        EXPECT_EQ(knight(i)["swingFrame"].GetInt(), std::min(step, 15));
    }

    // Let go and press again once the first swing is over: a second swing of the same length.
    std::vector<std::string> twice(20, "attack");
    twice.push_back("");
    twice.push_back("attack");
    ASSERT_TRUE(simulate(twice, "fixture.json", "swing555", "200,64,10", 40)) << output;
    int swinging = 0;
    for (int i = 0; i < steps(); ++i)
        swinging += knight(i)["swinging"].GetBool() ? 1 : 0;
    EXPECT_EQ(swinging, 28);
    EXPECT_TRUE(knight(21)["swinging"].GetBool());
    EXPECT_FALSE(knight(35)["swinging"].GetBool());
}

// The knight's sword from the built-in attack file: a unit in front takes one hit of the sword's damage roll
// (lo to hi, hi itself never rolled) that also fills its stagger meter by the damage; a unit behind the knight
// is never touched; a hit for more than the unit's hit points kills it, and it stays dead.
TEST_F(PhysicsSimAttackTest, TheKnightsSwordHitsWhatStandsInFront)
{
    const auto [lo, hi] = shapeDamage(builtInAttacks(), "sword");
    ASSERT_GT(lo, 0);
    ASSERT_GE(hi, lo);
    struct Case {
        const char* what;
        std::string unit;
        bool hit;
        bool killed;
    };
    const std::vector<Case> cases = {
        { "in front", "52,64,100", true, false },
        { "behind", "16,64,100", false, false },
        { "in front, weaker than one hit", "52,64," + std::to_string(lo), true, true },
    };
    std::vector<std::string> input(5, "");
    input.push_back("attack");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(simulate(input, builtInAttacks(), "player-stab,sword", c.unit, 40)) << output;
        const double start = unit(0)["hp"].GetDouble();
        int hits = 0;
        int hitStep = -1;
        for (int i = 1; i < steps(); ++i) {
            if (unit(i)["hp"].GetDouble() < unit(i - 1)["hp"].GetDouble()) {
                ++hits;
                hitStep = i;
            }
        }
        EXPECT_FALSE(knight(steps() - 1)["swinging"].GetBool()) << "the swing is over";
        if (!c.hit) {
            EXPECT_EQ(hits, 0);
            EXPECT_EQ(unit(steps() - 1)["hp"].GetDouble(), start);
            EXPECT_EQ(unit(steps() - 1)["stagger"].GetDouble(), 0.0);
            continue;
        }
        ASSERT_EQ(hits, 1) << "one hit a swing";
        EXPECT_TRUE(knight(hitStep)["swinging"].GetBool());
        const double damage = start - unit(hitStep)["hp"].GetDouble();
        EXPECT_GE(damage, lo);
        EXPECT_TRUE(damage < hi || damage == lo) << damage;
        for (int i = hitStep; i < steps(); ++i)
            EXPECT_EQ(unit(i)["dead"].GetBool(), c.killed) << i;
        if (c.killed) {
            EXPECT_LE(unit(hitStep)["hp"].GetDouble(), 0.0) << "an overkill stays below 0";
        } else {
            EXPECT_DOUBLE_EQ(unit(hitStep)["stagger"].GetDouble(), damage);
            EXPECT_EQ(unit(hitStep)["staggerCooldown"].GetInt(), 0) << "below the stagger threshold of 6";
        }
    }
}

TEST_F(PhysicsSimAttackTest, BadUnitsWeaponsAndAttackFilesExitWithTwo)
{
    writeFile("broken.json", "{\"attack-scripts\": 3}");
    const std::vector<std::vector<std::string>> cases = {
        { "--unit", "1,2" },
        { "--unit", "1,2,0" },
        { "--unit", "1,2,x" },
        { "--weapon", "swing555" },
        { "--player", "knight,1,2", "--attacks", "fixture.json", "--weapon", "no-such-script" },
        { "--player", "knight,1,2", "--attacks", "fixture.json", "--weapon", "swing555,no-such-weapon" },
        { "--player", "knight,1,2", "--attacks", "broken.json" },
        { "--player", "knight,1,2", "--attacks", "missing.json" },
    };
    for (auto args : cases) {
        std::string joined;
        for (const auto& arg : args)
            joined += arg + " ";
        args.insert(args.begin(), { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt" });
        EXPECT_EQ(runToolToFile(args, "out.json"), 2) << joined;
    }
    EXPECT_EQ(runToolToFile({ TARNVEL_PHYSICS_SIM, "--help" }, "out.json"), 0);
    EXPECT_NE(readFile("out.json").find("Weapon::startSwing"), std::string::npos);
}

} // namespace
