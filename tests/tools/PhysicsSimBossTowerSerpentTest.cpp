// The headless physics tool's creature run with the tower serpent against a knight on a tower floor: a dry shaft of
// three rooms across, a rock block in the shaft and a niche in the wall where the knight stands above the water's
// highest row. The knight below the serpent's top wakes it, the rising water floods the shaft, the serpent smashes
// the block, swims up at the knight, breaks the surface, and once the water stands at its limit patrols the surface
// and attacks. Its hit points scale with the party of 1, 2 and 4 knights.

#include "support/BossFight.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimBossTowerSerpentTest : public PhysicsSimBossTest {
protected:
    // Eighteen tiles across (three rooms of six, the shaft columns 6 to 11) and forty high; the niche is columns 1
    // to 5, rows 3 to 5, on a floor at row 6; the rock block rows 30 and 31, columns 8 and 9.
    static std::string tower()
    {
        std::string picture = std::string(18, '#') + "\n";
        for (int y = 1; y < 39; ++y) {
            std::string row = std::string(6, '#') + std::string(6, '.') + std::string(6, '#');
            if (y >= 3 && y <= 5)
                row.replace(1, 5, 5, '.');
            if ((y == 30 || y == 31))
                row.replace(8, 2, 2, '#');
            picture += row + "\n";
        }
        return picture + std::string(18, '#') + "\n";
    }
    bool runInTower(std::vector<std::string> extra)
    {
        writeFile("cave.txt", tower());
        extra.insert(extra.begin(), { "--tower", "--act", "5" });
        return run(std::move(extra));
    }
    std::string headState(std::size_t line) const { return lines[line]["monsters"][0]["state"].GetString(); }
    static bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
};

TEST_F(PhysicsSimBossTowerSerpentTest, WokenItSmashesRockSwimsUpBreaksTheSurfaceAndAttacksFromTheRisenWater)
{
    ASSERT_TRUE(runInTower({ "--steps", "3000", "--player", "knight,40,72", "--monster", "BossTowerSerpent,138,56" }))
        << output;
    const rapidjson::Value& first = lines.front()["monsters"];
    ASSERT_EQ(first.Size(), 13u) << "the head and its twelve segments";
    for (rapidjson::SizeType i = 0; i < first.Size(); ++i)
        EXPECT_STREQ(first[i]["kind"].GetString(), "BossTowerSerpent");
    int woke = -1;
    int swam = -1;
    int surfaced = -1;
    int patrolled = -1;
    int attacked = -1;
    for (std::size_t s = 0; s + 1 < lines.size(); ++s) {
        const std::string state = headState(s);
        const int step = lines[s]["step"].GetInt();
        if (woke < 0 && !has(state, "dormant"))
            woke = step;
        if (swam < 0 && has(state, "swimming") && has(state, "in water"))
            swam = step;
        if (swam >= 0 && surfaced < 0 && has(state, "swimming") && !has(state, "in water"))
            surfaced = step;
        if (patrolled < 0 && has(state, "patrolling"))
            patrolled = step;
        if (patrolled >= 0 && attacked < 0 && (has(state, "water jets") || has(state, "lunge")))
            attacked = step;
    }
    EXPECT_GE(woke, 0) << "the knight below its top woke it";
    EXPECT_LT(woke, 10);
    ASSERT_GT(swam, woke) << "the rising water reached it and it swam";
    EXPECT_GT(surfaced, swam) << "it broke the surface swimming up at the dry knight";
    ASSERT_GT(patrolled, swam) << "the water at its limit: it patrols the surface";
    EXPECT_GT(attacked, patrolled) << "and attacks after its patrol";
    const rapidjson::Value& results = lines.back()["results"];
    EXPECT_GE(results["tilesBroken"].GetInt(), 1) << "the rock block in the shaft";
    EXPECT_GE(results["made"]["NET-EVENT"].GetInt(), 1) << "its smash's sound and shake";
}

TEST_F(PhysicsSimBossTowerSerpentTest, ItsHitPointsScaleWithTheParty)
{
    struct Case {
        int knights;
        float hp;
    };
    const Case cases[] = { { 1, 200.f }, { 2, 250.f }, { 4, 350.f } };
    for (const Case& c : cases) {
        std::vector<std::string> args = { "--steps", "2", "--monster", "BossTowerSerpent,138,56" };
        withPlayers(args, knightsInARow(c.knights, 24, 12, 72));
        ASSERT_TRUE(runInTower(args)) << output;
        EXPECT_FLOAT_EQ(lines.front()["monsters"][0]["hp"].GetFloat(), c.hp) << c.knights << " knights";
        EXPECT_FLOAT_EQ(lines.front()["monsters"][12]["hp"].GetFloat(), c.hp) << c.knights << " knights";
    }
}

} // namespace
