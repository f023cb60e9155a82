// The headless physics tool's creature run with the mushroom golem against a knight: falling on a knight it crushes
// him (999); woken by a blow it smashes a knight beside it, and in hard mode throws boulders, rolls round the cave
// and ends the roll with a homing leap that lands with shrapnel; its hit points scale with the size of the party.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimBossGolemTest : public PhysicsSimBossTest {
protected:
    int projectilesMade(const char* kind) const { return projectilesMadeOver(kind); }
};

TEST_F(PhysicsSimBossGolemTest, FallingOnAKnightItCrushesHim)
{
    // Ten pixels above the knight standing on the floor: it lands before it could do more than raise its fists.
    ASSERT_TRUE(run({ "--steps", "60", "--player", "knight,100,132", "--monster", "BossGolem,96.5,107" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossGolem");
    EXPECT_TRUE(lines.back()["results"]["players"][0]["dead"].GetBool()) << "999 leaves nothing of a knight";
}

// The knight stands clear of its body but within reach of its fists; the smash and the throw are the game's scripts.
TEST_F(PhysicsSimBossGolemTest, WokenByABlowItSmashesAKnightBesideIt)
{
    ASSERT_TRUE(run({ "--steps", "200", "--attacks", std::string(TARNVEL_RUN_DIR) + "/attacks.json", "--player",
        "knight,86,132", "--monster", "BossGolem,60,129", "--hurt", "2,0,1" }))
        << output;
    EXPECT_EQ(std::string(lines.front()["monsters"][0]["state"].GetString()), "dormant");
    const int smash = firstState("smashing");
    ASSERT_GE(smash, 0) << "the knight beside it is smashed";
    const int rest = firstState("idle", smash);
    ASSERT_GT(rest, smash);
    EXPECT_LT(lines[static_cast<std::size_t>(rest)]["players"][0]["hp"].GetFloat(),
        lines[static_cast<std::size_t>(smash)]["players"][0]["hp"].GetFloat())
        << "its fists hurt";
}

TEST_F(PhysicsSimBossGolemTest, InHardModeItThrowsRollsAndEndsARollWithALeap)
{
    ASSERT_TRUE(run({ "--hard", "--steps", "3000", "--attacks", std::string(TARNVEL_RUN_DIR) + "/attacks.json",
        "--player", "knight,86,132", "--monster", "BossGolem,60,129", "--hurt", "2,0,1" }))
        << output;
    EXPECT_GE(firstState("winding up a throw"), 0);
    EXPECT_GE(projectilesMade("Boulder"), 1) << "it heaved a boulder";
    const int roll = firstState("rolling");
    ASSERT_GE(roll, 0);
    EXPECT_GT(firstState("leaping", roll), roll) << "a hard-mode roll ends in a leap";
    EXPECT_EQ(projectilesMade("Bug Shrapenl") % 2, 0);
    EXPECT_GE(projectilesMade("Bug Shrapenl"), 2) << "the landing sprays shrapnel both ways";
    EXPECT_TRUE(lines.back()["results"]["players"][0]["dead"].GetBool()) << "the leap came down on the knight";
}

TEST_F(PhysicsSimBossGolemTest, ItsHitPointsScaleWithTheParty)
{
    struct Row {
        int knights;
        float hp;
    };
    for (const Row row : { Row { 1, 200.f }, Row { 2, 250.f }, Row { 4, 350.f } }) {
        SCOPED_TRACE(row.knights);
        std::vector<std::string> args = { "--steps", "2" };
        withPlayers(args, knightsInARow(row.knights, 200, 12, 114));
        args.push_back("--monster");
        args.push_back("BossGolem,40,129");
        ASSERT_TRUE(run(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), row.hp);
    }
}

} // namespace
