// The headless physics tool with the gods' shrines beside a player: made through the kind table with the god as
// the argument and settled on the floor.
#include "support/PhysicsSimCave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PhysicsSimShrineTest : public PhysicsSimCaveTest { };

// A shrine of each god made through the kind table with the god as its argument, beside a knight: it falls and
// stands on the floor with its god's body, and is listed on every step; a god outside the six leaves the
// constructor's body and never fails the run.
TEST_F(PhysicsSimShrineTest, ShrinesOfEachGodStandOnTheFloor)
{
    struct Case {
        int god;
        float height;
    };
    const Case cases[] = { { 0, 13.f }, { 1, 20.f }, { 2, 10.f }, { 3, 10.f }, { 4, 9.f }, { 5, 13.f }, { 9, 10.f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.god);
        ASSERT_TRUE(run({ "--steps", "60", "--player", "0,40,120", "--object", "Shrine,100,100," + std::to_string(c.god) }))
            << output;
        const rapidjson::Value& objects = lines.back()["results"]["objects"];
        ASSERT_EQ(objects.Size(), 1u);
        EXPECT_STREQ(objects[0]["kind"].GetString(), "Shrine");
        EXPECT_FLOAT_EQ(objects[0]["y"].GetFloat(), 144.f - c.height);
        EXPECT_FALSE(objects[0]["dead"].GetBool());
        EXPECT_TRUE(lines.front().HasMember("objects"));
    }
}

} // namespace
