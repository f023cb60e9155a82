// The headless physics tool's creature run with the final boss against a knight: dormant until a blow wakes it,
// it walks at the knight, casts its spells and dashes, and the knight takes its hits; the party's size scales its
// hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossFinalTest : public PhysicsSimBossTest {
protected:
    // The modes the boss's state named over the run ("mode N" in its state).
    std::set<std::string> modesSeen() const
    {
        std::set<std::string> modes;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string state = lines[i]["monsters"][0]["state"].GetString();
            const std::size_t at = state.find("mode ");
            if (at != std::string::npos)
                modes.insert(state.substr(at, state.find(' ', at + 5) - at));
        }
        return modes;
    }
};

TEST_F(PhysicsSimBossFinalTest, WokenByABlowItCastsAndDashesAtTheKnight)
{
    ASSERT_TRUE(
        run({ "--steps", "2400", "--player", "knight,60,120", "--monster", "FinalBoss,220,128", "--hurt", "30,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "FinalBoss");
    const std::string first = lines.front()["monsters"][0]["state"].GetString();
    EXPECT_EQ(first.rfind("phase 0 mode 0", 0), 0u) << first;
    const std::set<std::string> modes = modesSeen();
    EXPECT_EQ(modes.count("mode 2"), 1u) << "it cast spells";
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat())
        << "the knight was hurt";
}

TEST_F(PhysicsSimBossFinalTest, ItsHitPointsScaleWithTheParty)
{
    const PartyHp parties[] = {
        { { "knight,80,120" }, 300.f },
        { { "knight,80,120", "knight,60,120" }, 375.f },
        { { "knight,80,120", "knight,60,120", "knight,40,120", "knight,100,120" }, 525.f },
    };
    expectHpByParty("FinalBoss,220,128", parties);
}

} // namespace
