// The headless physics tool with rocks, plates and spikes: made through the kind table by their identifiers and
// stepped with a knight or a goblin in their way.
#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class PhysicsSimBouldersTest : public PhysicsSimCaveTest {
protected:
    // 300 steps unless the case says otherwise.
    bool run(std::vector<std::string> extra)
    {
        extra.insert(extra.begin(), { "--steps", "300" });
        return PhysicsSimCaveTest::run(std::move(extra));
    }
    const rapidjson::Value& results() const { return lines.back()["results"]; }
};

// What falls on a knight or comes up under him: a rolling rock and spikes kill him, the small rock of an unstable
// floor costs him one hit point; spikes he stands beside and a spike trap nobody primes leave him whole.
TEST_F(PhysicsSimBouldersTest, RocksAndSpikesOverAndUnderAKnight)
{
    struct Case {
        const char* object;
        const char* player;
        double lost; // -1: killed
    };
    const Case cases[] = {
        { "Boulder,44,20,1", "knight,46,112", -1.0 },
        { "Boulder,46,20,0", "knight,46,112", 1.0 },
        { "Spikes,48,128", "knight,50,20", -1.0 },
        { "Spikes,80,128", "knight,50,112", 0.0 },
        { "SpikeTrap,48,128", "knight,50,20", -1.0 },
        { "SpikeTrap,80,128", "knight,50,112", 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.player);
        ASSERT_TRUE(run({ "--player", c.player, "--object", c.object })) << output;
        const double before = lines.front()["players"][0]["hp"].GetDouble();
        const auto& player = results()["players"][0];
        if (c.lost < 0.0)
            EXPECT_TRUE(player["dead"].GetBool()) << player["hp"].GetDouble();
        else
            EXPECT_DOUBLE_EQ(before - player["hp"].GetDouble(), c.lost);
    }
}

// A goblin standing on a plate from the start never fires it; one that drops onto the plate fires it, and the
// boulder hung above comes down and crushes it.
TEST_F(PhysicsSimBouldersTest, APlateCrushesTheGoblinThatDropsOnItButNotOneStandingThereFromTheStart)
{
    struct Case {
        const char* goblin;
        bool crushed;
    };
    for (const Case& c : { Case { "Goblin,83,132", false }, Case { "Goblin,83,40", true } }) {
        SCOPED_TRACE(c.goblin);
        ASSERT_TRUE(run({ "--monster", c.goblin, "--object", "BoulderTrap,80,128" })) << output;
        const auto& goblin = results()["monsters"][0];
        EXPECT_EQ(goblin["dead"].GetBool(), c.crushed);
        EXPECT_FALSE(results()["objects"][0]["removed"].GetBool());
    }
}

} // namespace
