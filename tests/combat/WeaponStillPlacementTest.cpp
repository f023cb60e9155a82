// A weapon whose wielder stands still keeps the swept hulls it built (nothing would change them), rebuilds them
// as soon as anything they come from changes, and rebuilds its polygons in their own storage.
#include "WeaponTestWorld.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class WeaponStillPlacementTest : public WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        makeWorld({ "....................", "....................", "....................", "####################" },
            150.f, 20.f);
        world->play(30); // the player settles on the floor
        player->team = 0;
    }
};

// A mark left on the swept hull stays while the hull would come out the same, and goes when the hull is built
// again: from the engine's step, with the knight standing idle or mid-keyframe of a swing.
TEST_F(WeaponStillPlacementTest, TheSweptHullIsKeptUntilSomethingMoves)
{
    const sf::Vector2f mark(-1000.f, -1000.f);
    struct Case {
        const char* what;
        bool swinging;
        std::function<void(Player&, Weapon&)> change;
        bool rebuilt;
    };
    const std::vector<Case> cases = {
        { "standing idle", false, {}, false },
        { "standing mid-keyframe", true, {}, false },
        { "the wielder moved", true, [](Player& p, Weapon&) { p.x += 2.f; }, true },
        { "the wielder turned", true, [](Player& p, Weapon&) { p.facingLeft = !p.facingLeft; }, true },
        { "the reach grew", false, [](Player&, Weapon& w) { w.reach = 1.f; }, true },
        { "the blade's damage changed", true, [](Player&, Weapon& w) { ownProperties(w).shapes[0].damageMax = 99; },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sword = wield("swing3", "sword");
        sword->keyframeFramesLeft = 0;
        if (c.swinging) {
            sword->startSwing(0, false, 0, 0.f);
            step(sword); // the previous polygon becomes this keyframe's
        }
        step(sword);
        ASSERT_EQ(sword->sweptShapes.size(), 1u);
        ASSERT_EQ(sword->attacking, c.swinging);
        const std::vector<sf::Vector2f> built = sword->sweptShapes[0].vertices;
        const sf::Vector2f* storage = sword->sweptShapes[0].vertices.data();
        sword->sweptShapes[0].vertices[0] = mark;
        if (c.change)
            c.change(*player, *sword);
        step(sword);
        ASSERT_EQ(sword->attacking, c.swinging) << "still in the same keyframe";
        const std::vector<sf::Vector2f>& now = sword->sweptShapes[0].vertices;
        EXPECT_EQ(now[0] == mark, !c.rebuilt);
        EXPECT_EQ(now.data(), storage) << "the hull is written where it was";
        if (!c.rebuilt) {
            EXPECT_TRUE(std::equal(now.begin() + 1, now.end(), built.begin() + 1, built.end()));
        } else if (c.swinging) {
            EXPECT_EQ(sword->sweptShapes[0].damageMax, sword->weaponProperties->shapes[0].damageMax);
        }
        sword->cancelAttack();
        player->facingLeft = false;
    }
}

} // namespace
