// The headless physics tool's creature run with the spriggan: it notices a knight across a cave after its reaction
// delay, closes in and shoots arrows at it from a few tiles away.

#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PhysicsSimMonsterSprigganTest = PhysicsSimCaveTest;

// A single pass over the steps records when the spriggan first pursued and first aimed, how far
// off the knight was at that moment, and the lowest arrow count its state showed.
TEST_F(PhysicsSimMonsterSprigganTest, ASprigganNoticesAKnightAndShootsArrowsAtItFromRange)
{
    // The creatures' weapons swing the game's attack scripts.
    const std::string attacks = std::string(TARNVEL_RUN_DIR) + "/attacks.json";
    ASSERT_TRUE(
        run({ "--steps", "700", "--attacks", attacks, "--player", "knight,60,132", "--monster", "spriggan,230,132" }))
        << output;
    EXPECT_STREQ(lines.front()["monsters"][0]["kind"].GetString(), "Spriggan");

    int firstPursuit = -1;
    int firstAim = -1;
    float aimDistance = 0.f;
    // Starts at 10, so the final check passes only if some state showed a smaller count.
    int fewestArrows = 10;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const rapidjson::Value& spriggan = lines[i]["monsters"][0];
        const std::string state = spriggan["state"].GetString();
        // The number follows the 7 characters of "arrows ", and std::stoi stops at the first
        // character that is not a digit, so text after the count does no harm.
        const std::size_t count = state.find("arrows ");
        if (count != std::string::npos)
            fewestArrows = std::min(fewestArrows, std::stoi(state.substr(count + 7)));
        if (firstPursuit < 0 && state.rfind("pursuing", 0) == 0)
            firstPursuit = lines[i]["step"].GetInt();
        // Only the first aiming step sets the distance; later movement by either side does not
        // alter it.
        if (firstAim < 0 && state.rfind("aiming", 0) == 0) {
            firstAim = lines[i]["step"].GetInt();
            aimDistance = std::fabs(spriggan["x"].GetFloat() - lines[i]["players"][0]["x"].GetFloat());
        }
    }
    // This lower bound also catches -1, a spriggan that never pursued, which the upper bound alone
    // would let through.
    EXPECT_GE(firstPursuit, 40) << "not before its reaction delay";
    EXPECT_LE(firstPursuit, 75);
    ASSERT_GT(firstAim, firstPursuit) << "it drew its bow";
    // 24 pixels is one and a half tiles.
    EXPECT_GT(aimDistance, 24.f) << "from range, not at arm's length";

    const rapidjson::Value& results = lines.back()["results"];
    // Checked before the lookup below, which needs the member to exist.
    ASSERT_TRUE(results["made"].HasMember("Projectile"));
    EXPECT_GE(results["made"]["Projectile"].GetInt(), 1) << "its arrows";
    EXPECT_LT(results["players"][0]["hp"].GetFloat(), lines.front()["players"][0]["hp"].GetFloat())
        << "and they struck the knight";
    EXPECT_LT(fewestArrows, 10) << "they came out of its quiver";
}

} // namespace
