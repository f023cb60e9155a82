// The headless physics tool's creature run with the creatures of the later floors, each acting on a knight in a
// small cave: the golem's arrow and crush rules, the harpy's volley from its band, the hand's grab and throw, the
// plant's swallow and release, the vine's seed and leash, the ghost's dash through a wall, and the hunts of the
// zombie, the skeletons, the spider and the wisps. What each does is read from the tool's JSON lines.

#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Twenty tiles wide and ten high, a floor from y = 144; with a wall, column 10 (x 160 to 176) is solid from the
// ceiling to the floor.
std::string cave(bool wall)
{
    std::string picture = std::string(20, '#') + "\n";
    for (int row = 1; row < 9; ++row)
        picture += "#" + std::string(9, '.') + (wall ? "#" : ".") + std::string(8, '.') + "#\n";
    return picture + std::string(20, '#') + "\n";
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The number that follows `key` in a creature's state ("length 190.25"), if it is there.
std::optional<float> numberAfter(const std::string& state, const std::string& key)
{
    const std::size_t at = state.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    return std::strtof(state.c_str() + at + key.size(), nullptr);
}

// The point "X,Y" that follows `key` in a creature's state, if it is there.
std::optional<std::pair<float, float>> pointAfter(const std::string& state, const std::string& key)
{
    const std::size_t at = state.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const float x = std::strtof(state.c_str() + at + key.size(), &end);
    if (end == nullptr || *end != ',')
        return std::nullopt;
    return std::pair { x, std::strtof(end + 1, nullptr) };
}

class PhysicsSimMonsterActsTest : public TempFolderTest {
protected:
    // Runs the tool on the cave; false when it failed. Every line of the output is parsed into lines.
    bool run(std::vector<std::string> extra, bool wall = false)
    {
        writeFile("cave.txt", cave(wall));
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "cave.txt" };
        args.insert(args.end(), extra.begin(), extra.end());
        if (runToolToFile(args, "out.json") != 0)
            return false;
        output = readFile("out.json");
        std::istringstream text(output);
        std::string line;
        lines.clear();
        while (std::getline(text, line)) {
            lines.emplace_back();
            if (lines.back().Parse(line.c_str()).HasParseError() || !lines.back().IsObject())
                return false;
        }
        return !lines.empty() && lines.back().HasMember("results");
    }

    // The step lines, without the results line.
    std::size_t steps() const { return lines.size() - 1; }
    const rapidjson::Value& creature(std::size_t step, std::size_t index) const
    {
        return lines[step]["monsters"][static_cast<rapidjson::SizeType>(index)];
    }
    bool exists(std::size_t step, std::size_t index) const { return lines[step]["monsters"].Size() > index; }
    std::string state(std::size_t step, std::size_t index) const { return creature(step, index)["state"].GetString(); }
    const rapidjson::Value& knight(std::size_t step) const { return lines[step]["players"][0]; }
    float knightHp(std::size_t step) const { return knight(step)["hp"].GetFloat(); }
    // How many projectiles of the kind the step made.
    int made(std::size_t step, const char* kind) const
    {
        const rapidjson::Value& shots = lines[step]["projectilesMade"];
        return shots.HasMember(kind) ? shots[kind].GetInt() : 0;
    }
    // The first step line at or after `from` for which the test holds, or steps() when none does.
    template <class Test> std::size_t firstStep(Test test, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < steps(); ++i)
            if (test(i))
                return i;
        return steps();
    }

    std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    std::string output;
    std::vector<rapidjson::Document> lines;
};

// An arrow deals a golem a third of its damage (at least 1) and neither stops it nor makes it cry out; a blow
// lands in full and stuns its decisions. Its armour of 1 may take one more point off.
TEST_F(PhysicsSimMonsterActsTest, ArrowsDealAGolemAThirdAndBlowsLandInFull)
{
    struct Case {
        std::vector<std::string> hit;
        int leastLost;
        int mostLost;
        bool stunned;
    };
    const Case cases[] = {
        { { "--projectile", "Arrow,150,134,6,0,21" }, 6, 7, false },
        { { "--projectile", "Arrow,150,134,6,0,2" }, 1, 1, false },
        { { "--hurt", "3,0,21" }, 20, 21, true },
    };
    for (const Case& c : cases) {
        // The knight stays more than 120 px away: the golem idles where it stands.
        std::vector<std::string> args = { "--steps", "30", "--player", "knight,20,132", "--monster", "golem,200,129" };
        args.insert(args.end(), c.hit.begin(), c.hit.end());
        ASSERT_TRUE(run(args)) << output;
        const float lost = lines.back()["results"]["monsters"][0]["hpLost"].GetFloat();
        EXPECT_GE(lost, c.leastLost) << c.hit[1];
        EXPECT_LE(lost, c.mostLost) << c.hit[1];
        const bool stunned = firstStep([&](std::size_t i) { return has(state(i, 0), " hurt "); }) < steps();
        EXPECT_EQ(stunned, c.stunned) << c.hit[1];
    }
}

TEST_F(PhysicsSimMonsterActsTest, AGolemFallingOnAStandingKnightCrushesIt)
{
    ASSERT_TRUE(run({ "--steps", "60", "--player", "knight,100,132", "--monster", "golem,97,40" })) << output;
    EXPECT_STREQ(creature(0, 0)["kind"].GetString(), "Golem");
    EXPECT_TRUE(knight(steps() - 1)["dead"].GetBool()) << "999 for a knight standing on the floor";
    EXPECT_GT(creature(steps() - 1, 0)["y"].GetFloat(), 100.f) << "the golem came down";
}

// A harpy closes in on a knight and fires its fan from 40 to 80 px away: three feathers, four for a champion (the
// straight one twice), then waits out its 50-step cool-down.
TEST_F(PhysicsSimMonsterActsTest, AHarpyFiresItsFanFromItsBand)
{
    for (const auto& [harpy, feathers] : { std::pair { "Harpy,100,40", 3 }, std::pair { "Harpy,100,40,0,1", 4 } }) {
        ASSERT_TRUE(run({ "--steps", "500", "--player", "knight,200,132", "--monster", harpy })) << output;
        const std::size_t volley = firstStep([&](std::size_t i) { return made(i, "Harpy Feather") > 0; });
        ASSERT_LT(volley, steps()) << harpy << ": no volley";
        EXPECT_EQ(made(volley, "Harpy Feather"), feathers) << harpy;
        // The cool-down of 50 has counted its first step by the end of the volley's step.
        EXPECT_TRUE(has(state(volley, 0), "cooldown 49")) << state(volley, 0);
        EXPECT_EQ(lines[volley]["projectilesFlying"]["Harpy Feather"].GetInt(), feathers) << harpy;

        // The wind-up began in range: the distance the harpy measured at the start of that step is the one
        // between the places of the step before.
        const std::size_t windUp = firstStep([&](std::size_t i) { return has(state(i, 0), "windup 19"); });
        ASSERT_LT(windUp, volley) << harpy;
        ASSERT_GT(windUp, 0u);
        const float dx = knight(windUp - 1)["x"].GetFloat() + 4.f - (creature(windUp - 1, 0)["x"].GetFloat() + 7.5f);
        const float dy = knight(windUp - 1)["y"].GetFloat() + 6.f - (creature(windUp - 1, 0)["y"].GetFloat() + 7.5f);
        const float distance = std::hypot(dx, dy);
        EXPECT_GT(distance, 40.f) << harpy;
        EXPECT_LE(distance, 80.f) << harpy;
    }
}

// A hand that lands beside a knight winds up, lunges and grabs him, holds him for two seconds while crushing him, then
// throws him away.
TEST_F(PhysicsSimMonsterActsTest, AHandGrabsAKnightAndThrowsHim)
{
    ASSERT_TRUE(run({ "--steps", "700", "--player", "knight,150,132", "--monster", "Hand,180,100" })) << output;
    const std::size_t grab = firstStep([&](std::size_t i) { return knight(i)["grabbed"].GetBool(); });
    ASSERT_LT(grab, steps()) << "never grabbed";
    EXPECT_EQ(state(grab, 0).rfind("holding", 0), 0u) << state(grab, 0);
    const std::size_t thrown = firstStep([&](std::size_t i) { return !knight(i)["grabbed"].GetBool(); }, grab);
    ASSERT_LT(thrown, steps()) << "never let go";
    EXPECT_GE(thrown - grab, 120u) << "held for the whole hold";
    EXPECT_LT(knightHp(thrown), knightHp(grab - 1)) << "crushed while held";
    // Thrown up and away: he rises above where he was let go.
    float highest = knight(thrown)["y"].GetFloat();
    for (std::size_t i = thrown; i < std::min(thrown + 20, steps()); ++i)
        highest = std::min(highest, knight(i)["y"].GetFloat());
    EXPECT_LT(highest, knight(thrown - 1)["y"].GetFloat() - 8.f) << "thrown up";
}

// A plant's head turns on a knight beside it, lunges and swallows him into its mouth from inside its 45-degree
// cone; in the mouth he passes through tiles. Killing the plant lets him out with his tile collision back.
TEST_F(PhysicsSimMonsterActsTest, APlantSwallowsAKnightInItsConeAndReleasesHimWhenItDies)
{
    ASSERT_TRUE(run({ "--steps", "400", "--player", "knight,200,132", "--monster", "ManeatingPlant,160,132", "--hurt",
        "350,0,1000" }))
        << output;
    ASSERT_TRUE(exists(0, 1)) << "the base grew its head";
    EXPECT_STREQ(creature(0, 1)["kind"].GetString(), "ManeatingPlant");
    EXPECT_TRUE(knight(0)["tileCollision"].GetBool());

    const std::size_t swallowed = firstStep([&](std::size_t i) { return knight(i)["swallowed"].GetBool(); });
    ASSERT_LT(swallowed, 349u) << "never swallowed";
    const std::string head = state(swallowed, 1);
    EXPECT_TRUE(has(head, "holding Player")) << head;
    // The mouth faced him within 45 degrees when he went in.
    const auto angle = numberAfter(head, " angle ");
    const auto centre = pointAfter(head, " at ");
    ASSERT_TRUE(angle && centre) << head;
    const float toX = knight(swallowed)["x"].GetFloat() + 4.f - centre->first;
    const float toY = knight(swallowed)["y"].GetFloat() + 6.f - centre->second;
    const float off = std::acos((std::cos(*angle) * toX + std::sin(*angle) * toY) / std::hypot(toX, toY));
    EXPECT_LT(off, 0.7853982f) << head;
    for (std::size_t i = swallowed; i < 349; ++i) {
        ASSERT_TRUE(knight(i)["swallowed"].GetBool()) << "step " << i + 1;
        EXPECT_FALSE(knight(i)["tileCollision"].GetBool()) << "step " << i + 1;
    }

    const std::size_t killed = 349; // the line of step 350
    EXPECT_TRUE(creature(killed, 0)["dead"].GetBool());
    EXPECT_TRUE(creature(killed, 1)["dead"].GetBool()) << "head and base share their hit points";
    EXPECT_FALSE(knight(killed)["swallowed"].GetBool());
    EXPECT_TRUE(knight(killed)["tileCollision"].GetBool());
    EXPECT_FALSE(knight(killed)["dead"].GetBool());
}

// A vine pulled 200 px from its root is drawn back to 190.25 px in one step; at 161 px or less the leash leaves it.
// A seed that comes to rest grows a vine of its team, which crawls once it has grown in.
TEST_F(PhysicsSimMonsterActsTest, AVineGrowsFromItsSeedAndItsLeashDrawsItBack)
{
    // The root at (40, 144); the tip's centre put at a distance along (0.8, -0.6), its box 6 x 6.
    for (const auto& [distance, kept] : { std::pair { 200.f, 190.25f }, std::pair { 150.f, 150.f } }) {
        const std::string tip
            = std::to_string(40.f + 0.8f * distance - 3.f) + "," + std::to_string(144.f - 0.6f * distance - 3.f);
        ASSERT_TRUE(run({ "--steps", "3", "--monster", "Vine,40,144", "--move", "2,0," + tip })) << output;
        EXPECT_EQ(state(0, 0).rfind("growing", 0), 0u) << state(0, 0);
        const auto length = numberAfter(state(1, 0), " length ");
        ASSERT_TRUE(length) << state(1, 0);
        EXPECT_NEAR(*length, kept, 0.01f) << distance;
    }

    ASSERT_TRUE(run({ "--steps", "200", "--monster", "Vine,40,144", "--projectile", "Seed,150,100,0,0,0" })) << output;
    const std::size_t sprouted = firstStep([&](std::size_t i) { return exists(i, 1); });
    ASSERT_LT(sprouted, steps()) << "no vine grew from the seed";
    EXPECT_STREQ(creature(sprouted, 1)["kind"].GetString(), "Vine");
    EXPECT_EQ(creature(sprouted, 1)["team"].GetInt(), 0) << "the seed's team, the players'";
    EXPECT_EQ(state(sprouted, 1).rfind("growing", 0), 0u) << state(sprouted, 1);
    EXPECT_NEAR(creature(sprouted, 1)["x"].GetFloat() + 3.f, 150.f + 3.f, 4.f) << "at the seed";
    const std::size_t crawling = firstStep([&](std::size_t i) { return has(state(i, 1), "crawling"); }, sprouted);
    ASSERT_LT(crawling, steps());
    EXPECT_GE(crawling - sprouted, 69u) << "it grows in for 70 steps first";
}

TEST_F(PhysicsSimMonsterActsTest, AGhostCrossesAWallAndDashesThroughAKnight)
{
    ASSERT_TRUE(run({ "--steps", "1500", "--player", "knight,230,132", "--monster", "ghost,100,90" }, true)) << output;
    EXPECT_STREQ(creature(0, 0)["kind"].GetString(), "Ghost");
    bool inWall = false;
    bool struck = false;
    for (std::size_t i = 1; i < steps() && !struck; ++i) {
        const float centre = creature(i, 0)["x"].GetFloat() + 8.f;
        inWall = inWall || (centre >= 160.f && centre < 176.f);
        struck = knightHp(i) < knightHp(i - 1) && state(i, 0).rfind("dash", 0) == 0;
    }
    EXPECT_TRUE(inWall) << "the ghost passed through the wall";
    EXPECT_TRUE(struck) << "its dash struck the knight";
}

// A zombie watches a knight for 120 steps before it turns on him, then shambles up and claws him.
TEST_F(PhysicsSimMonsterActsTest, AZombieTurnsOnAWatchedKnightAndClawsHim)
{
    ASSERT_TRUE(
        run({ "--steps", "700", "--attacks", attacks, "--player", "knight,150,132", "--monster", "Zombie,200,130" }))
        << output;
    EXPECT_EQ(state(0, 0).rfind("wandering", 0), 0u) << state(0, 0);
    const std::size_t hostile = firstStep([&](std::size_t i) { return state(i, 0).rfind("hostile", 0) == 0; });
    ASSERT_LT(hostile, steps()) << "it never turned on him";
    EXPECT_GE(hostile, 119u) << "watched for 120 steps first";
    const std::size_t clawed = firstStep([&](std::size_t i) { return knightHp(i) < knightHp(0); }, hostile);
    EXPECT_LT(clawed, steps()) << "it never clawed him";
}

// A skeleton swordsman walks up to a knight and cuts him; a bone thrower stops within 40 px and lobs bones at
// him (high over a knight that close).
TEST_F(PhysicsSimMonsterActsTest, SkeletonsFightAKnightBySwordAndByBones)
{
    struct Case {
        const char* skeleton;
        const char* variant; // how its state begins
        bool throwsBones;
        bool cuts;
    };
    for (const Case& c : { Case { "SummonedBones,220,129,0", "sword", false, true },
             Case { "SummonedBones,220,129,3", "bone thrower", true, false } }) {
        ASSERT_TRUE(
            run({ "--steps", "400", "--attacks", attacks, "--player", "knight,150,132", "--monster", c.skeleton }))
            << output;
        EXPECT_EQ(state(0, 0).rfind(c.variant, 0), 0u) << state(0, 0);
        const std::size_t threw = firstStep([&](std::size_t i) { return made(i, "Bone") > 0; });
        EXPECT_EQ(threw < steps(), c.throwsBones) << c.skeleton;
        if (c.throwsBones && threw < steps()) {
            const float gap = creature(threw, 0)["x"].GetFloat() - knight(threw)["x"].GetFloat();
            EXPECT_LE(std::fabs(gap), 40.f) << "thrown from within its range";
        }
        EXPECT_EQ(knightHp(steps() - 1) < knightHp(0), c.cuts) << c.skeleton;
    }
}

// A spider that sees a free knight 32 to 60 px away turns its back on him and shoots a web; the web holds him, and
// the spider leaps at the caught knight and bites him.
TEST_F(PhysicsSimMonsterActsTest, ASpiderWebsAFreeKnightThenBitesHim)
{
    ASSERT_TRUE(run({ "--steps", "600", "--player", "knight,150,132", "--monster", "Spider,110,136" })) << output;
    const std::size_t shot = firstStep([&](std::size_t i) { return made(i, "Web Ball") > 0; });
    ASSERT_LT(shot, steps()) << "no web shot";
    const std::size_t caught = firstStep([&](std::size_t i) { return knight(i)["webbed"].GetInt() > 0; }, shot);
    ASSERT_LT(caught, steps()) << "the web missed";
    EXPECT_EQ(knightHp(caught - 1), knightHp(0)) << "the web does no harm";
    const std::size_t bitten = firstStep([&](std::size_t i) { return knightHp(i) < knightHp(0); }, caught);
    ASSERT_LT(bitten, steps()) << "never bitten";
    EXPECT_EQ(state(bitten, 0), "leap") << "a bite comes from a leap";
}

// A wandering wisp homes in on a knight and hurts him only at its tenth contact, then dissipates; a sweeper hurts
// at the first touch and lives on.
TEST_F(PhysicsSimMonsterActsTest, AWandererHurtsAtItsTenthContactAndASweeperAtOnce)
{
    ASSERT_TRUE(run({ "--steps", "300", "--player", "knight,150,132", "--monster", "Wisp,170,110,0" })) << output;
    EXPECT_EQ(state(0, 0).rfind("wanderer", 0), 0u) << state(0, 0);
    const std::size_t hurt = firstStep([&](std::size_t i) { return knightHp(i) < knightHp(0); });
    ASSERT_LT(hurt, steps()) << "never hurt";
    ASSERT_GT(hurt, 0u);
    EXPECT_TRUE(has(state(hurt - 1, 0), "contacts 9")) << state(hurt - 1, 0);
    EXPECT_TRUE(creature(hurt, 0)["dead"].GetBool()) << state(hurt, 0);
    EXPECT_EQ(lines.back()["results"]["experience"].GetInt(), 0) << "dissipating gives nothing";

    // A sweeper counts from 10: its first contact is its eleventh.
    ASSERT_TRUE(run({ "--steps", "100", "--player", "knight,150,132", "--monster", "Wisp,166,134,1" })) << output;
    const std::size_t struck = firstStep([&](std::size_t i) { return knightHp(i) < knightHp(0); });
    ASSERT_LT(struck, steps()) << "never struck";
    ASSERT_GT(struck, 0u);
    EXPECT_EQ(numberAfter(state(struck - 1, 0), "contacts ").value_or(-1.f), 10.f) << state(struck - 1, 0);
    EXPECT_EQ(numberAfter(state(struck, 0), "contacts ").value_or(-1.f), 11.f) << state(struck, 0);
    EXPECT_FALSE(creature(steps() - 1, 0)["dead"].GetBool()) << "a sweeper lives on";
}

TEST_F(PhysicsSimMonsterActsTest, MovesAndCreatureShotsAreCheckedAndDocumented)
{
    writeFile("cave.txt", cave(false));
    for (const std::vector<std::string>& bad : {
             std::vector<std::string> { "--move", "1,0,5", "--monster", "Vine,40,144" },
             std::vector<std::string> { "--move", "0,0,5,5", "--monster", "Vine,40,144" },
             std::vector<std::string> { "--move", "1,1,5,5", "--monster", "Vine,40,144" },
             std::vector<std::string> { "--move", "1,0,x,5", "--monster", "Vine,40,144" },
             std::vector<std::string> { "--move", "5,0,5,5", "--steps", "4", "--monster", "Vine,40,144" },
             // A team outside 0 to 3, and a creatures' projectile without a creature run.
             std::vector<std::string> { "--projectile", "Seed,150,100,0,0,0,4", "--monster", "Vine,40,144" },
             std::vector<std::string> { "--projectile", "Seed,150,100,0,0,0,1" },
         }) {
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "cave.txt" };
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(runToolToFile(args, "bad.json"), 2) << bad[0] << " " << bad[1];
    }
    std::vector<std::string> help = { TARNVEL_PHYSICS_SIM, "--help" };
    ASSERT_EQ(runToolToFile(help, "help.txt"), 0);
    EXPECT_TRUE(has(readFile("help.txt"), "--move STEP,MONSTER_INDEX,x,y"));
    EXPECT_TRUE(has(readFile("help.txt"), "--projectile KIND,x,y,vx,vy[,damage[,team]]"));
}

} // namespace
