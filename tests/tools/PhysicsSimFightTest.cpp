// The headless physics tool's attacker scenarios: a player fighting through its own controls and step with the
// build's attack scripts (read from the working folder, as the game reads them), and the figures each shows.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const FLOOR = "..........\n..........\n..........\n..........\n..........\n##########\n";

// A room 30 tiles wide and 20 high with a floor; ceiling adds a solid row 12, within a hook's reach of a player
// standing on the floor.
std::string openRoom(bool ceiling)
{
    std::string picture;
    for (int row = 0; row < 19; ++row)
        picture += std::string(30, row == 12 && ceiling ? '#' : '.') + "\n";
    return picture + std::string(30, '#') + "\n";
}

class PhysicsSimFightTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile("tiles.txt", FLOOR);
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
    }

    // Runs the scenario after 5 settling steps with the extra arguments; false when the tool failed or wrote
    // something other than one JSON object of the scenario.
    bool scenario(const std::string& name, std::vector<std::string> extra)
    {
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--steps", "5" };
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), { "--scenario", name });
        if (runToolToFile(args, "out.json") != 0)
            return false;
        output = readFile("out.json");
        return !json.Parse(output.c_str()).HasParseError() && json.IsObject() && json.HasMember("scenario")
            && json["scenario"].GetString() == name;
    }

    std::string output;
    rapidjson::Document json;
};

std::vector<int> ints(const rapidjson::Value& array)
{
    std::vector<int> values;
    for (const auto& value : array.GetArray())
        values.push_back(value.GetInt());
    return values;
}

// A mage casts each skill until it is empty: one charge a cast, the next cast exactly when the cool-down has run
// out, nothing from a press on the empty skill; a rest refills it and more INT gives more charges, except to
// Circle of Light, which always has 4. The mage's Eleclance has no limit and casts on.
TEST_F(PhysicsSimFightTest, SkillsCastUntilEmptyOnePerCoolDownAndCircleOfLightAlwaysHasFour)
{
    ASSERT_TRUE(scenario("charges", { "--player", "mage,40,68" })) << output;
    EXPECT_GT(json["raisedIntelligence"].GetInt(), json["intelligence"].GetInt());
    const rapidjson::Value& skills = json["skills"];
    ASSERT_EQ(skills.Size(), 3u) << output;
    for (const auto& skill : skills.GetArray()) {
        const std::string name = skill["name"].GetString();
        SCOPED_TRACE(name);
        const int start = skill["startCharges"].GetInt();
        const std::vector<int> after = ints(skill["chargesAfter"]);
        for (const int ready : ints(skill["readySteps"]))
            EXPECT_GE(ready, skill["cooldown"].GetInt());
        if (skill["unlimited"].GetBool()) {
            EXPECT_EQ(name, "Eleclance");
            EXPECT_EQ(after, std::vector<int>(3, -1));
            EXPECT_TRUE(skill["lastPressCast"].GetBool());
            continue;
        }
        ASSERT_GT(start, 0);
        ASSERT_EQ(skill["casts"].GetInt(), start);
        for (int i = 0; i < start; ++i)
            EXPECT_EQ(after[static_cast<std::size_t>(i)], start - 1 - i);
        // Both are instant: the next cast goes off the very step the cool-down has run out.
        EXPECT_EQ(ints(skill["readySteps"]),
            std::vector<int>(static_cast<std::size_t>(start - 1), skill["cooldown"].GetInt()));
        EXPECT_FALSE(skill["lastPressCast"].GetBool());
        EXPECT_EQ(skill["restedCharges"].GetInt(), start);
        if (name == "Circle of Light") {
            EXPECT_EQ(start, 4);
            EXPECT_EQ(skill["raisedCharges"].GetInt(), 4);
        } else {
            EXPECT_EQ(name, "Frost Nova");
            EXPECT_GT(skill["raisedCharges"].GetInt(), start);
        }
    }
}

// A knight puts its sword away and punches a goblin: the fist combo's bonus to the third punch's maximum damage
// is half of it plus a random share of the rest, so over the tries it spans bonus / 2 to bonus.
TEST_F(PhysicsSimFightTest, FistCombosGiveTheirBonusToTheThirdPunch)
{
    ASSERT_TRUE(scenario("combo", { "--player", "knight,40,68", "--unit", "60,64,1000" })) << output;
    EXPECT_TRUE(json["bareHands"].GetBool());
    const struct {
        const char* scripts[3];
        int bonus;
    } rows[] = {
        { { "player-cqc-up", "player-cqc-down", "player-cqc-up" }, 2 }, // the repeat counts one place less
        { { "player-cqc-up", "player-cqc-down", "player-stab" }, 4 },
        { { "player-stab", "player-stab", "player-stab" }, 4 }, // a pummel level counts every punch
        { { "player-stab", "player-stab", "player-stab" }, 0 }, // without Brawler every punch is a stab
    };
    const rapidjson::Value& cases = json["cases"];
    ASSERT_EQ(cases.Size(), std::size(rows)) << output;
    for (rapidjson::SizeType i = 0; i < cases.Size(); ++i) {
        const rapidjson::Value& c = cases[i];
        SCOPED_TRACE(c["name"].GetString());
        for (rapidjson::SizeType k = 0; k < 3; ++k)
            EXPECT_STREQ(c["scripts"][k].GetString(), rows[i].scripts[k]);
        EXPECT_EQ(c["hits"].GetInt(), 3) << "every punch lands, so the combo is kept";
        EXPECT_EQ(c["combo"].GetInt(), 3);
        EXPECT_EQ(c["bonusLow"].GetInt(), rows[i].bonus / 2);
        EXPECT_EQ(c["bonusHigh"].GetInt(), rows[i].bonus);
    }
}

// A channelled wand casts as it is let go: a Lightning Wand charged 108 steps (exactly 0.9) gives 2 arcs and 109
// give 3; a Fire Wand at its full charge of 120 fans out 10 fireballs. Each cast costs the wand one charge.
TEST_F(PhysicsSimFightTest, AChannelledWandCastsByItsCharge)
{
    ASSERT_TRUE(scenario("wand", { "--player", "mage,40,68" })) << output;
    const std::pair<const char*, int> rows[] = { { "Elec Arc", 2 }, { "Elec Arc", 3 }, { "Fireball", 10 } };
    const rapidjson::Value& cases = json["cases"];
    ASSERT_EQ(cases.Size(), std::size(rows)) << output;
    for (rapidjson::SizeType i = 0; i < cases.Size(); ++i) {
        const rapidjson::Value& c = cases[i];
        SCOPED_TRACE(c["heldSteps"].GetInt());
        ASSERT_TRUE(c["taken"].GetBool());
        EXPECT_EQ(c["chargeSteps"].GetInt(), c["heldSteps"].GetInt());
        ASSERT_TRUE(c["made"].HasMember(rows[i].first)) << output;
        EXPECT_EQ(c["made"][rows[i].first].GetInt(), rows[i].second);
        EXPECT_EQ(c["chargesAfter"].GetInt(), c["chargesBefore"].GetInt() - 1);
    }
}

// The player's hook thrown into open air flies while its chain has fewer than 30 links of 6 pixels (180 pixels)
// and gives up on the first step it starts with 30 or more (the chain grows about two links a step, so it may
// hold one more), then pulls back and is gone. Under a ceiling the same throw catches instead.
TEST_F(PhysicsSimFightTest, AHookThatHitsNothingGivesUpAtThirtyLinks)
{
    writeFile("tiles.txt", openRoom(false));
    ASSERT_TRUE(scenario("hook", { "--player", "ranger,40,280" })) << output;
    ASSERT_TRUE(json["carried"].GetBool());
    ASSERT_TRUE(json["thrown"].GetBool());
    EXPECT_DOUBLE_EQ(json["maxLength"].GetDouble(), 180.0);
    EXPECT_DOUBLE_EQ(json["linkSpacing"].GetDouble(), 6.0);
    EXPECT_FALSE(json["attached"].GetBool());
    const std::vector<int> flight = ints(json["flightLinks"]);
    ASSERT_GE(flight.size(), 2u);
    // The last entry is the step it gave up in, which started with the one before it.
    for (std::size_t i = 0; i + 2 < flight.size(); ++i)
        EXPECT_LT(flight[i], 30) << i;
    const int linksAtGiveUp = json["linksAtGiveUp"].GetInt();
    EXPECT_GE(linksAtGiveUp, 30);
    EXPECT_LE(linksAtGiveUp, 31);
    EXPECT_EQ(flight[flight.size() - 2], linksAtGiveUp);
    EXPECT_EQ(json["mostLinks"].GetInt(), linksAtGiveUp);
    EXPECT_GT(json["endStep"].GetInt(), json["gaveUpStep"].GetInt());

    writeFile("tiles.txt", openRoom(true));
    ASSERT_TRUE(scenario("hook", { "--player", "ranger,40,280" })) << output;
    EXPECT_TRUE(json["attached"].GetBool());
    EXPECT_EQ(json["gaveUpStep"].GetInt(), -1);
    EXPECT_LT(json["mostLinks"].GetInt(), 30);
}

TEST_F(PhysicsSimFightTest, AScenarioWithoutWhatItNeedsExitsWithTwo)
{
    // An attack file with the wands' swing but neither the wands nor the fists.
    writeFile("swing-only.json", R"({"attack-scripts": [{"name": "player-swing", "weilder-anchor-x": 0.5,
        "weilder-anchor-y": 0.5, "keyframes": [{"weapon-duration-factor": 1, "frames": 5, "enabled": true}]}],
        "weapon-properties": []})");
    const std::vector<std::vector<std::string>> cases = {
        { "--scenario", "charges" }, // no player
        { "--player", "knight,40,68", "--scenario", "combo" }, // nothing to punch
        { "--player", "mage,40,68", "--attacks", "swing-only.json", "--scenario", "wand" }, // no wands
        { "--player", "mage,40,68", "--attacks", "swing-only.json", "--unit", "60,64,10", "--scenario", "combo" },
        { "--player", "mage,40,68", "--spell", "Frost Nova,40,40", "--scenario", "hook" },
    };
    for (auto args : cases) {
        std::string joined;
        for (const auto& arg : args)
            joined += arg + " ";
        args.insert(args.begin(), { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt" });
        EXPECT_EQ(runToolToFile(args, "out.json"), 2) << joined;
    }
}

} // namespace
