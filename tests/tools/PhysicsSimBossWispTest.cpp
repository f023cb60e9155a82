// The headless physics tool's creature run with the wisp boss against a knight in hard mode: woken by a blow, it
// grows in, gathers its wisps (they join the creatures) on its orbit, links them with lightning beams while it moves,
// throws them and floats through the cave's rock; a killing blow ends it 120 steps later with one Treasure Key. The
// party's size scales its hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossWispTest : public PhysicsSimBossTest {
protected:
    std::string state(std::size_t line, std::size_t monster = 0) const
    {
        return lines[line]["monsters"][static_cast<rapidjson::SizeType>(monster)]["state"].GetString();
    }
    float boss(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
    int beams(std::size_t line) const
    {
        const auto& spells = lines[line]["spellsLive"];
        return spells.HasMember("Lightningbeam") ? spells["Lightningbeam"].GetInt() : 0;
    }
};

TEST_F(PhysicsSimBossWispTest, WokenByABlowItGathersWispsLinksThemWithBeamsAndThrowsThem)
{
    // The boss's box reaches into the cave's floor and it is not pushed out.
    ASSERT_TRUE(run({ "--hard", "--steps", "1500", "--player", "knight,70,120", "--monster", "BossWisp,200,110",
        "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossWisp");
    EXPECT_EQ(state(0), "dormant");
    EXPECT_EQ(state(60).rfind("waking", 0), 0u);
    int mostWisps = 0;
    int mostBeams = 0;
    bool thrown = false;
    int wispsBefore = 0;
    float lowest = 0.f;
    float top = 1e9f;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        int wisps = 0;
        for (const auto& m : lines[i]["monsters"].GetArray()) {
            if (std::string(m["kind"].GetString()) != "Wisp" || m["dead"].GetBool())
                continue;
            ++wisps;
            const std::string s = m["state"].GetString();
            EXPECT_EQ(s.rfind("enemy's familiar", 0), 0u) << s;
            thrown = thrown || (s.find("orbiting") == std::string::npos && (m["vx"].GetFloat() != 0.f));
        }
        mostWisps = std::max(mostWisps, wisps);
        mostBeams = std::max(mostBeams, beams(i));
        // A beam a wisp; a wisp's beam ends in the step after the wisp.
        EXPECT_LE(beams(i), std::max(wisps, wispsBefore) + 1) << "at step " << i + 1;
        wispsBefore = wisps;
        lowest = std::max(lowest, boss(i, "y") + 50.f);
        top = std::min(top, boss(i, "y"));
    }
    EXPECT_EQ(mostWisps, 9) << "nine wisps on its orbit";
    EXPECT_EQ(mostBeams, 9) << "a beam to each while it moves";
    EXPECT_TRUE(thrown) << "it threw its wisps";
    EXPECT_GT(lowest, 144.f) << "its box reached into the floor's rock";
    EXPECT_LT(lines.back()["results"]["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat());
}

TEST_F(PhysicsSimBossWispTest, AKillingBlowEndsIt120StepsLaterWithOneKey)
{
    ASSERT_TRUE(run({ "--steps", "260", "--player", "knight,60,120", "--monster", "BossWisp,200,60", "--hurt", "2,0,1",
        "--hurt", "130,0,5000" }))
        << output;
    // The blow lands at the start of step 130; the boss glows through step 248, leaves the key in step 249 and is
    // gone from step 250.
    EXPECT_EQ(state(129).rfind("dying", 0), 0u) << state(129);
    EXPECT_EQ(lines[248]["loot"]["count"].GetInt(), lines[247]["loot"]["count"].GetInt() + 1) << "the key";
    EXPECT_FALSE(lines[248]["monsters"][0]["removed"].GetBool());
    EXPECT_TRUE(lines[249]["monsters"][0]["removed"].GetBool());
    const auto& results = lines.back()["results"];
    EXPECT_EQ(results["lootKinds"]["Treasure Key"].GetInt(), 1);
    EXPECT_EQ(results["kills"].MemberCount(), 0u) << "a boss kill counts among the bosses, not the level's kills";
}

TEST_F(PhysicsSimBossWispTest, ItsHitPointsScaleWithTheParty)
{
    const PartyHp parties[] = {
        { { "knight,60,120" }, 250.f },
        { { "knight,60,120", "knight,80,120" }, 312.5f },
        { { "knight,60,120", "knight,80,120", "knight,100,120", "knight,40,120" }, 437.5f },
    };
    expectHpByParty("BossWisp,200,60", parties);
}

} // namespace
