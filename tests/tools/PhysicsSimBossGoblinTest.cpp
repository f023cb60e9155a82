// The headless physics tool's creature run with the goblin king against a knight: it wakes when the knight is near,
// roars up two goblins, leaps at the knight, grabs him and throws him across the cave, dashes with its axe and
// stomps; its hit points scale with the size of the party.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossGoblinTest : public PhysicsSimBossTest {
protected:
    // The first step whose king state is `state`, from step `from` on, or -1.
    int firstState(const char* state, int from = 0) const
    {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i]["step"].GetInt() >= from && std::string(lines[i]["monsters"][0]["state"].GetString()) == state)
                return lines[i]["step"].GetInt();
        return -1;
    }
    const rapidjson::Value& knightAt(int step) const { return lines[static_cast<std::size_t>(step - 1)]["players"][0]; }
};

TEST_F(PhysicsSimBossGoblinTest, TheKingWakesRoarsUpGoblinsGrabsAndThrowsAKnightDashesAndStomps)
{
    ASSERT_TRUE(run({ "--steps", "2000", "--player", "knight,170,120", "--monster", "BossGoblin,250,130" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossGoblin");
    EXPECT_STREQ(lines.front()["monsters"][0]["state"].GetString(), "patrolling");
    const int roar = firstState("roaring");
    ASSERT_GE(roar, 0) << "the knight 80 px away woke it";
    EXPECT_EQ(lines.back()["results"]["made"]["Goblin"].GetInt(), 2) << "its roar called two goblins";

    const int hold = firstState("holding", roar);
    ASSERT_GT(hold, roar) << "it leapt at the knight and grabbed him";
    EXPECT_TRUE(knightAt(hold)["grabbed"].GetBool());
    const int thrown = firstState("throwing", hold);
    ASSERT_GT(thrown, hold);
    // The throw holds the knight overhead for 70 steps and lets go of him flung sideways: he flies off (until a wall
    // stops him).
    const int released = thrown + 70;
    EXPECT_TRUE(knightAt(released - 1)["grabbed"].GetBool());
    EXPECT_FALSE(knightAt(released + 1)["grabbed"].GetBool());
    EXPECT_GT(std::fabs(knightAt(released + 1)["vx"].GetFloat()), 5.f);
    const float from = knightAt(released - 1)["x"].GetFloat();
    float flown = 0.f;
    for (int step = released; step < released + 30; ++step)
        flown = std::max(flown, std::fabs(knightAt(step)["x"].GetFloat() - from));
    EXPECT_GT(flown, 24.f) << "thrown away";

    const int raise = firstState("raising the axe");
    ASSERT_GE(raise, 0);
    EXPECT_EQ(firstState("dashing", raise) - raise, 75) << "the axe is raised for 75 steps before the dash";
    EXPECT_GE(firstState("stomping"), 0) << "it stomps";
    const float start = lines.front()["players"][0]["hp"].GetFloat();
    EXPECT_LT(lines[lines.size() - 2]["players"][0]["hp"].GetFloat(), start) << "its axe and stomps hurt the knight";
}

TEST_F(PhysicsSimBossGoblinTest, ItsHitPointsScaleWithTheParty)
{
    struct Row {
        int knights;
        float hp;
    };
    for (const Row row : { Row { 1, 70.f }, Row { 2, 87.5f }, Row { 4, 122.5f } }) {
        SCOPED_TRACE(row.knights);
        std::vector<std::string> args = { "--steps", "2" };
        withPlayers(args, knightsInARow(row.knights, 40, 12, 120));
        args.push_back("--monster");
        args.push_back("BossGoblin,250,130");
        ASSERT_TRUE(run(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), row.hp);
    }
}

} // namespace
