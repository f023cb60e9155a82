// The headless physics tool's creature run with the behemoth against a knight in a hall of its size: woken by a
// blow, it rises and fights with the two fists it made (they join the run as creatures 1 and 2); the attacks it
// chooses follow the fists left to it, the clap needs both, and a slam crushes the knight only from above.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossBehemothTest : public PhysicsSimBossTest {
protected:
    // The behemoth in the hall (the last --tiles counts) with the extra arguments.
    bool fight(std::vector<std::string> extra) { return fightInHall("BossBehemoth,304,200", std::move(extra)); }
    const rapidjson::Value& monster(std::size_t line, int index) const { return lines[line]["monsters"][index]; }
    std::string state(std::size_t line, int index) const { return monster(line, index)["state"].GetString(); }
    // The body's attacks as they were chosen (its state on the first step of each), in the steps from `from` up to
    // (not including) `to`.
    std::set<std::string> attacksChosen(int from, int to = 1 << 30) const
    {
        std::set<std::string> chosen;
        std::string last;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string now = state(i, 0);
            const bool attack = now.rfind("punch", 0) == 0 || now.rfind("slam", 0) == 0 || now == "clap";
            if (attack && last.rfind("punch", 0) != 0 && last.rfind("slam", 0) != 0 && last != "clap"
                && lines[i]["step"].GetInt() >= from && lines[i]["step"].GetInt() < to)
                chosen.insert(now);
            last = now;
        }
        return chosen;
    }
};

TEST_F(PhysicsSimBossBehemothTest, WokenByABlowItChoosesItsAttacksByTheFistsItHasLeft)
{
    struct Case {
        const char* what;
        std::vector<std::string> blows;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        { "both fists", {}, { "punch 1 slam 2", "punch 2 slam 1", "punch 3", "slam 3", "clap" } },
        { "the second fist broken", { "--hurt", "150,2,1000" }, { "punch 1", "slam 1" } },
        { "both fists broken", { "--hurt", "150,1,1000", "--hurt", "150,2,1000" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = { "--steps", "2600", "--player", "knight,300,290", "--hurt", "2,0,1" };
        args.insert(args.end(), c.blows.begin(), c.blows.end());
        ASSERT_TRUE(fight(args));
        EXPECT_STREQ(monster(0, 0)["kind"].GetString(), "BossBehemoth");
        EXPECT_STREQ(monster(0, 1)["kind"].GetString(), "BehemothHand");
        EXPECT_STREQ(monster(0, 2)["kind"].GetString(), "BehemothHand");
        EXPECT_EQ(state(0, 0).rfind("dormant", 0), 0u);
        EXPECT_EQ(state(10, 0), "rising") << "a blow wakes it";
        if (!c.allowed.empty()) {
            EXPECT_EQ(attacksChosen(200), c.allowed);
            continue;
        }
        // Nothing to fight with: it waits for its fists, which come back after the revival time.
        bool down = false;
        int back = -1;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            down = down || state(i, 0).rfind("fists down", 0) == 0;
            if (down && back < 0 && state(i, 1) != "broken")
                back = lines[i]["step"].GetInt();
        }
        EXPECT_TRUE(down);
        EXPECT_GT(back, 750) << "six hundred steps after they broke, and the rise";
        EXPECT_TRUE(attacksChosen(200, back).empty());
        EXPECT_FALSE(attacksChosen(back).empty()) << "back in the fight";
    }
}

// Each blow of 32 or more the knight takes is a slam's crush (twice a punch): it comes only from a slamming fist
// above the knight, and a slam that lands beside the knight does not crush it.
TEST_F(PhysicsSimBossBehemothTest, ASlamCrushesTheKnightOnlyFromAbove)
{
    ASSERT_TRUE(fight({ "--steps", "1200", "--player", "knight,305,290", "--hurt", "2,0,1" }));
    int crushes = 0;
    int besides = 0;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& knight = lines[i]["players"][0];
        const float kx = knight["x"].GetFloat();
        const float kCentreY = knight["y"].GetFloat() + 6.f;
        const float lost = lines[i - 1]["players"][0]["hp"].GetFloat() - knight["hp"].GetFloat();
        bool above = false;
        for (int f = 1; f <= 2; ++f) {
            const std::string s = state(i, f);
            const float fx = monster(i, f)["x"].GetFloat();
            const float bottom = monster(i, f)["y"].GetFloat() + 32.f;
            const bool overlapsX = fx <= kx + 8.f && kx <= fx + 32.f;
            above = above || (s.rfind("slam", 0) == 0 && overlapsX && bottom <= kCentreY);
            // A slam that has just landed beside the knight, within a tile of it.
            if (s == "slam landed" && state(i - 1, f) == "slamming" && !overlapsX && fx <= kx + 24.f
                && kx <= fx + 48.f) {
                ++besides;
                EXPECT_LT(lost, 32.f) << "step " << lines[i]["step"].GetInt();
            }
        }
        if (lost >= 32.f) {
            ++crushes;
            EXPECT_TRUE(above) << "step " << lines[i]["step"].GetInt();
        }
    }
    EXPECT_GE(crushes, 1) << "a slam crushed the knight";
    EXPECT_GE(besides, 1) << "a slam landed beside the knight";
}

TEST_F(PhysicsSimBossBehemothTest, ItsHitPointsScaleWithTheParty)
{
    struct Case {
        int players;
        float hp;
    };
    for (const Case c : { Case { 1, 300.f }, Case { 2, 375.f }, Case { 4, 525.f } }) {
        SCOPED_TRACE(c.players);
        std::vector<std::string> args = { "--steps", "2" };
        withPlayers(args, knightsInARow(c.players, 40, 20, 290));
        ASSERT_TRUE(fight(args));
        EXPECT_FLOAT_EQ(monster(0, 0)["hp"].GetFloat(), c.hp);
    }
}

} // namespace
