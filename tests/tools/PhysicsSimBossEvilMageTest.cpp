// The headless physics tool's creature run with the ice mage against a knight in a hall: with no rune orb to guard
// it is out at once, materialises for 400 steps, then teleports round the knight casting cold-bolt volleys and frost
// novas; the party's size scales its hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimBossEvilMageTest : public PhysicsSimBossTest {
protected:
    bool fight(std::vector<std::string> extra) { return fightInHall("BossEvilMage,300,150", std::move(extra)); }
};

TEST_F(PhysicsSimBossEvilMageTest, ItMaterialisesThenCastsVolleysAndFrostNovasAtTheKnight)
{
    ASSERT_TRUE(fight({ "--steps", "1500", "--player", "knight,320,290" })) << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossEvilMage");
    EXPECT_EQ(firstState("appearing"), 1);
    const int idle = firstState("idle");
    EXPECT_GE(idle, 400) << "it materialises for 400 steps first";
    EXPECT_GT(firstState("volley"), idle);
    EXPECT_GT(firstState("frost nova"), idle);
    const auto& made = lines.back()["results"]["made"];
    ASSERT_TRUE(made.HasMember("Projectile"));
    EXPECT_GE(made["Projectile"].GetInt(), 10) << "its cold bolts";
    ASSERT_TRUE(made.HasMember("Spell"));
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossEvilMageTest, ItsHitPointsScaleWithTheParty)
{
    struct Case {
        std::vector<std::string> players;
        float hp;
    };
    const Case cases[] = {
        { { "--player", "knight,100,290" }, 150.f },
        { { "--player", "knight,100,290", "--player", "knight,120,290" }, 187.5f },
        { { "--player", "knight,100,290", "--player", "knight,120,290", "--player", "knight,140,290", "--player",
              "knight,160,290" },
            262.5f },
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = { "--steps", "2" };
        args.insert(args.end(), c.players.begin(), c.players.end());
        ASSERT_TRUE(fight(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp);
    }
}

} // namespace
