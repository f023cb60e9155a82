// The headless physics tool's creature run with the chimera against a knight: woken by a blow, it breathes its fire,
// leaps away on a parabola (up and down again while it moves steadily one way) and its snake head fires single-shot
// salvos at the knight, each at least two seconds after the last; the party's size scales its hit points.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class PhysicsSimBossChimeraTest : public PhysicsSimBossTest {
protected:
    std::string state(std::size_t line) const { return lines[line]["monsters"][0]["state"].GetString(); }
    float chimera(std::size_t line, const char* key) const { return lines[line]["monsters"][0][key].GetFloat(); }
    int made(std::size_t line, const char* kind) const
    {
        const auto& shots = lines[line]["projectilesMade"];
        return shots.HasMember(kind) ? shots[kind].GetInt() : 0;
    }
};

TEST_F(PhysicsSimBossChimeraTest, WokenByABlowItBreathesLeapsOnAParabolaAndItsHeadFiresSingleShots)
{
    ASSERT_TRUE(
        run({ "--steps", "1500", "--player", "knight,170,120", "--monster", "BossChimera,230,129", "--hurt", "2,0,1" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "BossChimera");
    EXPECT_EQ(state(0).rfind("dormant", 0), 0u);
    bool breathed = false;
    // The first leap's flight: its highest point against its ends, and whether x ran one way all along.
    std::vector<std::size_t> flight;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        breathed = breathed || state(i).rfind("breathing", 0) == 0;
        if (breathed && state(i).rfind("jumping", 0) == 0 && (flight.empty() || flight.back() + 1 == i))
            flight.push_back(i);
    }
    EXPECT_TRUE(breathed);
    ASSERT_GE(flight.size(), 5u) << "a leap after the breath";
    float top = 1e9f;
    for (std::size_t i : flight)
        top = std::min(top, chimera(i, "y"));
    const float startY = chimera(flight.front(), "y");
    const float endY = chimera(flight.back(), "y");
    EXPECT_LT(top, std::min(startY, endY) - 4.f) << "up and down again";
    const float direction = chimera(flight.back(), "x") - chimera(flight.front(), "x");
    EXPECT_GT(std::fabs(direction), 24.f) << "at least two columns away";
    for (std::size_t k = 1; k < flight.size(); ++k)
        EXPECT_GE((chimera(flight[k], "x") - chimera(flight[k - 1], "x")) * direction, 0.f) << "one way along x";

    // The snake head at full health: one Worm Shot a salvo, salvos at least 120 steps apart.
    std::vector<int> shotSteps;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        for (int n = made(i, "Worm Shot"); n > 0; --n)
            shotSteps.push_back(lines[i]["step"].GetInt());
    ASSERT_GE(shotSteps.size(), 3u) << "the head fired";
    for (std::size_t k = 1; k < shotSteps.size(); ++k)
        EXPECT_GE(shotSteps[k] - shotSteps[k - 1], 120) << "one shot a salvo at full health";
}

TEST_F(PhysicsSimBossChimeraTest, ItsHitPointsScaleWithTheParty)
{
    const PartyHp parties[] = {
        { { "knight,80,120" }, 225.f },
        { { "knight,80,120", "knight,60,120" }, 281.25f },
        { { "knight,80,120", "knight,60,120", "knight,40,120", "knight,100,120" }, 393.75f },
    };
    expectHpByParty("BossChimera,230,129", parties);
}

} // namespace
