// The headless physics tool's creature runs with the two dragons against a knight, one table of both. The baby
// dragon, woken by a blow, rises, follows its plan above the knight, spits fireball volleys and dives onto the floor
// with a shock that stuns the knight. The undead dragon, woken by a blow in the air above him, breathes its blue
// fireballs and dives; the knight stands in a narrow pit in the floor, out of reach of its body, so a dive at him
// crashes into the rim, breaking the rock and stunning him. The party's size scales the hit points of each.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossDragonsTest : public PhysicsSimBossTest {
protected:
    // The undead dragon's cave: twenty-four tiles wide, fourteen high, rock two tiles thick all round (the inner
    // ring breaks) and the floor's top at y = 176, with a pit one tile wide and two deep at column 11.
    static std::string pitCave()
    {
        std::string picture;
        for (int row = 0; row < 14; ++row) {
            std::string line(24, '#');
            if (row >= 2 && row <= 10)
                line = "##" + std::string(20, '.') + "##";
            else if (row == 11 || row == 12)
                line[11] = '.';
            picture += line + "\n";
        }
        return picture;
    }
    // Runs the tool in the dragon's cave.
    bool runIn(bool pit, const std::vector<std::string>& args)
    {
        writeFile("cave.txt", pit ? pitCave() : cave());
        return run(args);
    }
    int fireballsMade() const { return projectilesMadeOver("Fireball"); }
    float dragon(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
    // Whether the knight lay stunned on a step from `from` to `to`.
    bool knightStunned(int from, int to) const
    {
        bool stunned = false;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            stunned = stunned
                || (lines[i]["step"].GetInt() >= from && lines[i]["step"].GetInt() <= to
                    && lines[i]["players"][0]["stunned"].GetInt() > 0);
        return stunned;
    }
};

TEST_F(PhysicsSimBossDragonsTest, WokenByABlowEachFliesBreathesFireAndDivesStunningTheKnight)
{
    struct Case {
        const char* kind;
        bool pit;
        std::vector<std::string> args;
        float top; // its flight (from the tenth step) rises above this
        const char* topMeans;
        int fireballs; // at least
        const char* fireballsMean;
        std::function<void()> ownDive; // the rest is the dragon's own
    };
    const Case cases[] = {
        { "BossDragon", false,
            { "--steps", "2400", "--player", "knight,80,120", "--monster", "BossDragon,220,131", "--hurt", "2,0,1" },
            100.f, "it rose well above the floor", 3, "a volley of three",
            [this] {
                float left = 1e9f;
                float right = -1e9f;
                for (std::size_t i = 10; i + 1 < lines.size(); ++i) {
                    left = std::min(left, dragon(i, "x"));
                    right = std::max(right, dragon(i, "x"));
                }
                EXPECT_GT(right - left, 40.f) << "it moved about the cave";
                EXPECT_GE(firstState("volley"), 0);
                const int climb = firstState("climbing");
                ASSERT_GE(climb, 0) << "it climbed for a dive";
                const int dive = firstState("diving", climb);
                ASSERT_GT(dive, climb);
                const int recover = firstState("recovering", dive);
                ASSERT_GT(recover, dive) << "it lay stunned after the impact";
                EXPECT_TRUE(knightStunned(recover - 1, recover + 2)) << "the shock stunned the knight near the impact";
            } },
        { "BossZombieDragon", true,
            { "--steps", "800", "--player", "knight,180,176", "--monster", "BossZombieDragon,175,60", "--hurt",
                "2,0,1" },
            60.f, "it flew up to dive", 8, "a ring of eight at least",
            [this] {
                ASSERT_GE(firstState("dive charge"), 0) << "it dived";
                // The crash: the rock broke and the knight in the pit lay stunned.
                EXPECT_GT(lines.back()["results"]["tilesBroken"].GetInt(), 0);
                EXPECT_TRUE(knightStunned(0, std::numeric_limits<int>::max()));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(runIn(c.pit, c.args)) << output;
        EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), c.kind);
        EXPECT_EQ(std::string(lines.front()["monsters"][0]["state"].GetString()).rfind("asleep", 0), 0u);
        float top = 1e9f;
        for (std::size_t i = 10; i + 1 < lines.size(); ++i)
            top = std::min(top, dragon(i, "y"));
        EXPECT_LT(top, c.top) << c.topMeans;
        EXPECT_GE(fireballsMade(), c.fireballs) << c.fireballsMean;
        c.ownDive();
        if (HasFatalFailure())
            return;
        EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
    }
}

TEST_F(PhysicsSimBossDragonsTest, TheHitPointsOfEachScaleWithTheParty)
{
    struct Case {
        const char* monster;
        bool pit;
        std::vector<std::string> players;
        float hp;
    };
    const Case cases[] = {
        { "BossDragon,220,131", false, { "knight,80,120" }, 65.f },
        { "BossDragon,220,131", false, { "knight,80,120", "knight,60,120" }, 81.25f },
        { "BossDragon,220,131", false, { "knight,80,120", "knight,60,120", "knight,40,120", "knight,100,120" },
            113.75f },
        { "BossZombieDragon,260,163", true, { "knight,80,150" }, 250.f },
        { "BossZombieDragon,260,163", true, { "knight,80,150", "knight,60,150" }, 312.5f },
        { "BossZombieDragon,260,163", true, { "knight,80,150", "knight,60,150", "knight,40,150", "knight,100,150" },
            437.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.monster) + " with " + std::to_string(c.players.size()));
        std::vector<std::string> args = { "--steps", "3", "--monster", c.monster };
        withPlayers(args, c.players);
        ASSERT_TRUE(runIn(c.pit, args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp);
    }
}

} // namespace
