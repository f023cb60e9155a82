// The headless physics tool's creature run with the baby dragon against a knight: woken by a blow, it rises, follows
// its plan above the knight, spits fireball volleys and dives onto the floor with a shock that stuns the knight; the
// party's size scales its hit points.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimBossDragonTest : public PhysicsSimCaveTest {
protected:
    // The first step whose dragon state starts with `prefix`, or -1.
    int firstState(const char* prefix, int from = 0) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const int step = lines[i]["step"].GetInt();
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            if (step >= from && state.rfind(prefix, 0) == 0)
                return step;
        }
        return -1;
    }
    int fireballsMade() const
    {
        int made = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i]["projectilesMade"].HasMember("Fireball"))
                made += lines[i]["projectilesMade"]["Fireball"].GetInt();
        return made;
    }
    float dragon(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
};

TEST_F(PhysicsSimBossDragonTest, WokenByABlowItFliesSpitsVolleysAndDivesWithAStunningShock)
{
    ASSERT_TRUE(
        run({ "--steps", "2400", "--player", "knight,80,120", "--monster", "BossDragon,220,131", "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossDragon");
    EXPECT_EQ(std::string(lines.front()["monsters"][0]["state"].GetString()).rfind("asleep", 0), 0u);
    // It leaves the floor and flies about: the highest and lowest points of its flight lie far apart.
    float top = 1e9f;
    float left = 1e9f;
    float right = -1e9f;
    for (std::size_t i = 10; i + 1 < lines.size(); ++i) {
        top = std::min(top, dragon(i, "y"));
        left = std::min(left, dragon(i, "x"));
        right = std::max(right, dragon(i, "x"));
    }
    EXPECT_LT(top, 100.f) << "it rose well above the floor";
    EXPECT_GT(right - left, 40.f) << "it moved about the cave";
    EXPECT_GE(firstState("volley"), 0);
    EXPECT_GE(fireballsMade(), 3) << "a volley of three";
    const int climb = firstState("climbing");
    ASSERT_GE(climb, 0) << "it climbed for a dive";
    const int dive = firstState("diving", climb);
    ASSERT_GT(dive, climb);
    const int recover = firstState("recovering", dive);
    ASSERT_GT(recover, dive) << "it lay stunned after the impact";
    // The shock stunned the knight standing near the impact.
    bool stunned = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        stunned = stunned
            || (lines[i]["step"].GetInt() >= recover - 1 && lines[i]["step"].GetInt() <= recover + 2
                && lines[i]["players"][0]["stunned"].GetInt() > 0);
    EXPECT_TRUE(stunned);
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossDragonTest, ItsHitPointsScaleWithTheParty)
{
    struct Case {
        std::vector<std::string> players;
        float hp;
    };
    const Case cases[] = {
        { { "knight,80,120" }, 65.f },
        { { "knight,80,120", "knight,60,120" }, 81.25f },
        { { "knight,80,120", "knight,60,120", "knight,40,120", "knight,100,120" }, 113.75f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players.size());
        std::vector<std::string> args = { "--steps", "3", "--monster", "BossDragon,220,131" };
        for (const std::string& p : c.players) {
            args.push_back("--player");
            args.push_back(p);
        }
        ASSERT_TRUE(run(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp);
    }
}

} // namespace
