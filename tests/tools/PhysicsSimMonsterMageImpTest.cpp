// The headless physics tool's creature run with the elemental mage and the imp against a knight: the mage notices
// the knight, closes in, switches element and charges each of its six spells; the imp, woken by a blow, closes in,
// winds up and lunges; both die to a blow and leave their gold.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

namespace {

using PhysicsSimMonsterMageImpTest = PhysicsSimCaveTest;

// The cave with a one-tile step at columns 5 and 6: a knight on it stands above the mage's floor.
std::string caveWithStep()
{
    // Ten rows in all: the ceiling, seven open rows, the row with the step and the floor.
    std::string picture = std::string(20, '#') + "\n";
    for (int row = 1; row < 8; ++row)
        picture += "#" + std::string(18, '.') + "#\n";
    // Column 0 is wall, 1 to 4 are open, 5 and 6 solid, then twelve open and the right wall: 20
    // columns, as in the other rows. With 16-pixel tiles the step spans x 80 to 112 and its top is
    // at y = 128, so the knight starting at 84,90 comes down on it.
    picture += "#....##" + std::string(12, '.') + "#\n";
    return picture + std::string(20, '#') + "\n";
}

TEST_F(PhysicsSimMonsterMageImpTest, AMageSwitchesElementAndChargesEachOfItsSixSpells)
{
    // The step count is text because it goes straight onto the command line.
    struct Run {
        const char* what;
        bool step;
        const char* knight;
        const char* mage;
        const char* steps;
    };
    // The value after the mage's position selects the element it starts with: 0 fire, 1 ice, 2
    // lightning.
    const Run runs[] = {
        { "a fire mage fights on through its elements", false, "knight,60,120", "ElementalMage,160,120,0", "900" },
        { "an ice mage from afar", false, "knight,60,120", "ElementalMage,170,120,1", "150" },
        { "a lightning mage at a knight up a step", true, "knight,84,90", "ElementalMage,150,120,2", "150" },
    };
    // Gathered over all three runs, so no single mage has to cast all six; elements and engaged
    // start afresh in each run.
    std::set<int> spells;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        // The picture has to be on disk before the tool starts.
        writeFile("cave.txt", r.step ? caveWithStep() : cave());
        ASSERT_TRUE(run({ "--steps", r.steps, "--player", r.knight, "--monster", r.mage })) << output;
        EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "ElementalMage");
        std::set<std::string> elements;
        bool engaged = false;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            // The element is the first word of the state: "fire dead" gives "fire". Without a
            // space, find() returns npos and the whole state is taken.
            elements.insert(state.substr(0, state.find(' ')));
            engaged = engaged || state.find(" engaged") != std::string::npos;
            const std::size_t casting = state.find("casting ");
            // "casting " is 8 characters long, so casting + 8 is the spell's digit: "casting 4"
            // inserts 4. Only one digit is read, which is enough for spells 0 to 5.
            if (casting != std::string::npos)
                spells.insert(state[casting + 8] - '0');
        }
        EXPECT_TRUE(engaged) << "it noticed the knight";
        // Only the long run is held to these counts; the two runs of 150 steps just add their
        // spells and must show the mage engaged.
        if (std::string(r.steps) == "900") {
            EXPECT_GE(elements.size(), 3u) << "fire, ice and lightning in turn";
            const rapidjson::Value& results = lines.back()["results"];
            EXPECT_LT(results["players"][0]["hp"].GetFloat(), 60.f) << "its spells struck the knight";
            EXPECT_GE(results["made"]["Projectile"].GetInt(), 5);
            EXPECT_GE(results["made"]["Spell"].GetInt(), 2) << "a frost nova and a lance";
        }
    }
    // Compares the whole set, so a spell outside 0 to 5 fails as surely as a missing one.
    EXPECT_EQ(spells, (std::set<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F(PhysicsSimMonsterMageImpTest, AnImpWokenByABlowLungesAtTheKnightAndBothCreaturesDieAndDropGold)
{
    // The blow of 1 at step 5 wakes the imp without killing it; the blow of 1000 at step 280 kills
    // it, with 20 steps left to see what remains.
    ASSERT_TRUE(run({ "--steps", "300", "--player", "knight,60,120", "--monster", "Imp,110,100", "--hurt", "5,0,1",
        "--hurt", "280,0,1000" }))
        << output;
    // Each flag stays set once seen. Their order is not checked, only that each stage occurred.
    bool noticed = false;
    bool woundUp = false;
    bool lunged = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& imp = lines[i]["monsters"][0];
        const std::string state = imp["state"].GetString();
        noticed = noticed || (imp["target"].IsString() && std::string(imp["target"].GetString()) == "player 0");
        woundUp = woundUp || state.rfind("winding up", 0) == 0;
        lunged = lunged || state.rfind("lunging", 0) == 0;
    }
    EXPECT_TRUE(noticed);
    EXPECT_TRUE(woundUp);
    EXPECT_TRUE(lunged);
    // Refers into lines, which the mage's run below replaces, so everything about the imp is
    // checked before that.
    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_LT(results["players"][0]["hp"].GetFloat(), 100.f) << "the lunge struck";
    EXPECT_TRUE(results["monsters"][0]["dead"].GetBool());
    EXPECT_FALSE(results["monsters"][0]["removed"].GetBool()) << "its body stays";
    EXPECT_EQ(results["kills"]["Imp"].GetInt(), 1);
    EXPECT_GE(results["lootGold"].GetInt(), 1);

    ASSERT_TRUE(run(
        { "--steps", "20", "--player", "knight,60,120", "--monster", "ElementalMage,200,120", "--hurt", "5,0,1000" }))
        << output;
    const rapidjson::Value& mage = lines.back()["results"];
    EXPECT_TRUE(mage["monsters"][0]["dead"].GetBool());
    EXPECT_EQ(mage["kills"]["ElementalMage"].GetInt(), 1);
    EXPECT_GE(mage["lootGold"].GetInt(), 1);
    // The whole state is compared. No element was given for this mage, and it died in fire.
    EXPECT_STREQ(mage["monsters"][0]["state"].GetString(), "fire dead");
}

} // namespace
