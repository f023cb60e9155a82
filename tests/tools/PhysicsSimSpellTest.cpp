// The headless physics tool with spells: each spell made as the game makes one, one JSON line per step (the
// spells, the units, the players), then one line of results.

#include "support/PhysicsSimPicture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class PhysicsSimSpellTest : public PhysicsSimPictureTest {
protected:
    // Step counted from 1.
    const rapidjson::Value& spellAt(int step, int index) { return lines[step - 1]["spells"][index]; }
    const rapidjson::Value& unitAt(int step, int index) { return lines[step - 1]["units"][index]; }
    const rapidjson::Value& playerAt(int step, int index) { return lines[step - 1]["players"][index]; }
    int spellsMade(const char* name)
    {
        const rapidjson::Value& made = results()["spellsMade"];
        return made.HasMember(name) ? made[name].GetInt() : 0;
    }
};

// A floor at row 7 (its top at y 112) under open air, 20 tiles wide.
const std::vector<std::string> ROOM = {
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "....................",
    "####################",
};

// What the kind set-up gives, as the tool shows it: a ground bolt two tiles above the floor reaches it, and a rift
// brings its companion.
TEST_F(PhysicsSimSpellTest, TheToolShowsWhatTheKindSetUpGives)
{
    ASSERT_TRUE(simulate(ROOM, 1, { "--spell", "16,40,80", "--spell", "Interdimensional Rift,160,60,left" })) << output;
    EXPECT_EQ(spellAt(1, 0)["kind"].GetInt(), 16);
    EXPECT_DOUBLE_EQ(spellAt(1, 0)["w"].GetDouble(), 25.0);
    EXPECT_DOUBLE_EQ(spellAt(1, 0)["h"].GetDouble(), 32.0);
    EXPECT_EQ(spellAt(1, 1)["kind"].GetInt(), 34);
    EXPECT_EQ(spellsMade("Lightning"), 1);
    EXPECT_EQ(spellsMade("Interdimensional Rift"), 2) << "the rift and its companion";
    EXPECT_EQ(results()["made"]["SpecialEffect"].GetInt(), 1) << "the bolt's lightning";
}

TEST_F(PhysicsSimSpellTest, APushReachesAHundredPixelsAcrossInSixteenSteps)
{
    ASSERT_TRUE(simulate(ROOM, 16, { "--spell", "Push,100,40" })) << output;
    EXPECT_FALSE(spellAt(15, 0)["dead"].GetBool());
    EXPECT_LT(spellAt(15, 0)["w"].GetDouble(), 100.0);
    EXPECT_NEAR(spellAt(16, 0)["w"].GetDouble(), 100.0, 1e-3);
    EXPECT_NEAR(spellAt(16, 0)["h"].GetDouble(), 100.0, 1e-3);
    EXPECT_TRUE(spellAt(16, 0)["dead"].GetBool());
    // It grows around its point.
    EXPECT_NEAR(spellAt(16, 0)["x"].GetDouble() + 50.0, 100.5, 1e-3);
}

// A Frost Nova freezes the unit it meets, which is encased in a ring of 3 to 6 shards when it is small (under 14
// pixels) and in a scatter of twice as many otherwise.
TEST_F(PhysicsSimSpellTest, AFrostNovaEncasesAUnitInThreeToSixShards)
{
    struct Case {
        const char* unit;
        int fewest;
        int most;
    } cases[] = {
        { "102,100,100,12,12", 3, 6 },
        { "100,96,100", 6, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(simulate(ROOM, 40, { "--unit", c.unit, "--spell", "Frost Nova,108,104" })) << output;
        int mostBlocks = 0;
        for (int step = 1; step <= 40; ++step)
            mostBlocks = std::max(mostBlocks, unitAt(step, 0)["iceBlocks"].GetInt());
        EXPECT_TRUE(results()["units"][0]["frozen"].GetBool());
        EXPECT_GE(mostBlocks, c.fewest);
        EXPECT_LE(mostBlocks, c.most);
        EXPECT_EQ(spellsMade("Ice Shard"), mostBlocks);
    }
}

// Two units on a player's portal entrance are both sent to its portal, but the entrance spends one charge and
// then rests 30 steps before the next one counts.
TEST_F(PhysicsSimSpellTest, APortalEntranceRestsThirtyStepsBetweenCharges)
{
    ASSERT_TRUE(simulate(ROOM, 40,
        { "--player", "knight,20,80", "--unit", "100,96,100", "--unit", "104,96,100", "--spell", "Portal,250,96",
            "--spell-set", "caster=0", "--spell", "Portal Entrance,100,96", "--spell-set", "caster=0" }))
        << output;
    int first = 0;
    for (int step = 1; step <= 40 && first == 0; ++step)
        if (spellAt(step, 1)["cooldown"].GetInt() > 0)
            first = step;
    ASSERT_GT(first, 0) << "nothing was sent";
    EXPECT_EQ(spellAt(first, 1)["cooldown"].GetInt(), 30);
    EXPECT_EQ(spellAt(first, 1)["timer"].GetInt(), 14) << "one charge for both";
    EXPECT_EQ(spellAt(first + 10, 1)["cooldown"].GetInt(), 20);
    EXPECT_EQ(spellAt(first + 30, 1)["cooldown"].GetInt(), 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Centred on the portal's centre (258, 104).
        EXPECT_NEAR(unitAt(first, i)["x"].GetDouble() + 8.0, 258.0, 1.0);
    }
}

// A shockwave runs off a ledge: it dies over a drop deeper than 48 pixels and steps down over a shallower one.
TEST_F(PhysicsSimSpellTest, AShockwaveDiesOffALedgeDeeperThanFortyEightPixels)
{
    struct Case {
        const char* what;
        int highRow; // the high ground's top row
        bool dies;
    } cases[] = {
        { "a 64-pixel drop", 3, true },
        { "a 32-pixel drop", 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> picture = ROOM;
        for (int row = c.highRow; row < 7; ++row)
            picture[static_cast<std::size_t>(row)] = "##########..........";
        const float top = static_cast<float>(c.highRow * 16 - 24);
        ASSERT_TRUE(simulate(picture, 45, { "--spell", "Shockwave,100," + std::to_string(top) })) << output;
        EXPECT_FALSE(spellAt(20, 0)["dead"].GetBool()) << "still on the high ground";
        EXPECT_EQ(spellAt(45, 0)["dead"].GetBool(), c.dies);
        if (!c.dies) {
            EXPECT_NEAR(spellAt(45, 0)["y"].GetDouble() + 24.0, 112.0, 0.01) << "standing on the lower ground";
        }
    }
}

// A Heal Circle's end shares its amount among the allied players it touched: ceil(10 / 3) = 4 each.
TEST_F(PhysicsSimSpellTest, AHealCircleGivesEachPlayerItsShareRoundedUp)
{
    ASSERT_TRUE(simulate(ROOM, 45,
        { "--player", "knight,92,80,20", "--player", "knight,100,80,20", "--player", "knight,108,80,20", "--spell",
            "Heal Circle,108,100", "--spell-set", "damage=10" }))
        << output;
    const int end = results()["spells"][0]["endStep"].GetInt();
    ASSERT_GT(end, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(playerAt(end, i)["hp"].GetDouble() - playerAt(end - 1, i)["hp"].GetDouble(), 4.0);
    }
}

// A light beam along the floor stops at the wall, and the unit behind it is spared; a unit in front (a solid
// body) stops it sooner and burns.
TEST_F(PhysicsSimSpellTest, ABeamStopsAtAWall)
{
    std::vector<std::string> picture = ROOM;
    for (int row = 3; row < 7; ++row)
        picture[static_cast<std::size_t>(row)][8] = '#'; // a wall from x 128 to 144
    const std::vector<std::string> beam
        = { "--spell", "Lightbeam,40,104", "--spell-set", "length=200,angle=0,width=1,damage=5" };
    struct Case {
        const char* what;
        std::vector<std::string> units;
        double endX;
    } cases[] = {
        { "a unit behind the wall", { "--unit", "170,96,100" }, 128.0 },
        { "a unit before the wall", { "--unit", "170,96,100", "--unit", "80,96,100" }, 80.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.units;
        args.insert(args.end(), beam.begin(), beam.end());
        ASSERT_TRUE(simulate(picture, 10, args)) << output;
        EXPECT_NEAR(spellAt(10, 0)["endX"].GetDouble(), c.endX, 0.5);
        EXPECT_NEAR(spellAt(10, 0)["endY"].GetDouble(), 104.0, 0.5);
        EXPECT_DOUBLE_EQ(results()["units"][0]["hpLost"].GetDouble(), 0.0);
        if (c.units.size() > 2) {
            EXPECT_GT(results()["units"][1]["hpLost"].GetDouble(), 0.0);
        }
    }
}

// The rift opens with the cube of its age over 600 steps: 420 x 32 at full size, an eighth of it across after 300.
TEST_F(PhysicsSimSpellTest, ARiftIsFiftyTwoAndAHalfByFourAtThreeHundredSteps)
{
    std::vector<std::string> picture(12, "..............................");
    picture.back() = "##############################";
    ASSERT_TRUE(simulate(picture, 301, { "--spell", "Interdimensional Rift,240,60" })) << output;
    // The step that sees 300 steps lived is the 301st.
    EXPECT_NEAR(spellAt(301, 0)["w"].GetDouble(), 52.5, 0.01);
    EXPECT_NEAR(spellAt(301, 0)["h"].GetDouble(), 4.0, 0.01);
    EXPECT_NEAR(spellAt(301, 0)["x"].GetDouble() + 26.25, 240.5, 0.01) << "around its point";
}

TEST_F(PhysicsSimSpellTest, BadSpellsExitWithTwoAndTheHelpNamesTheOption)
{
    writeFile("tiles.txt", "....\n####\n");
    const std::vector<std::vector<std::string>> bad = {
        { "--spell", "43,1,2" },
        { "--spell", "-1,1,2" },
        { "--spell", "Kettle,1,2" },
        { "--spell", "Unknown Spell,1,2" },
        { "--spell", "Push,1" },
        { "--spell", "Push,1,2,up" },
        { "--spell", "Push,1,x" },
        { "--spell-set", "damage=3" },
        { "--spell", "Push,1,2", "--spell-set", "damage=-3" },
        { "--spell", "Push,1,2", "--spell-set", "colour=3" },
        { "--spell", "Push,1,2", "--spell-set", "caster=0" },
        { "--spell", "Push,1,2", "--spell-set", "anchor=3" },
        { "--spell", "Push,1,2", "--projectile", "Arrow,1,2,3,4" },
        { "--player", "knight,1,2,0" },
        { "--unit", "1,2,3,4" },
        { "--unit", "1,2,3,0,4" },
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        std::vector<std::string> command = { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt" };
        command.insert(command.end(), args.begin(), args.end());
        EXPECT_EQ(runToolToFile(command, "out.json"), 2);
    }
    EXPECT_EQ(runToolToFile({ TARNVEL_PHYSICS_SIM, "--help" }, "out.json"), 0);
    EXPECT_NE(readFile("out.json").find("--spell KIND,x,y[,left|right]"), std::string::npos);
    EXPECT_NE(readFile("out.json").find("--spell-set key=value"), std::string::npos);
}

} // namespace
