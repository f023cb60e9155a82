/*
 * Drives a weapon one attack step at a time and checks where its box, polygons and aim end up
 * relative to the player who holds it. Most tests take the same path: build a small tile world,
 * wield a script and weapon, start a swing, call step, then read the weapon's public fields.
 * Expected positions come from the player's live position, so they hold wherever the player
 * settles. A second fixture follows a thrown sword from release to catch and sums the trip up in a
 * small record that its tests compare with distances and step counts.
 */
#include "WeaponTestWorld.h"

#include <algorithm>
#include <cmath>

namespace {

class WeaponPlacementTest : public WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        makeWorld({ "....................", "....................", "....................", "####################" },
            150.f, 20.f);
        world->play(30); // the player settles on the floor
        // Matches the 0 that the tests pass as startSwing's third argument, the wielder's team.
        player->team = 0;
    }
    float centreX() const { return player->x + player->width / 2.f; }
    float feetY() const { return player->y + player->height; }
};

TEST_F(WeaponPlacementTest, TheShapeFollowsTheWielderAndFacingLeftMirrorsIt)
{
    struct Case {
        bool facingLeft;
        float grip;
        const char* weapon;
        float left; // box left edge relative to the wielder's centre
        float right;
        float height;
    };
    // Facing right, a grip of 3 moves the box from 10..18 to 7..15; facing left the same grip
    // moves -18..-10 to -15..-7, so the box always comes closer to the wielder. The sword's blade
    // is 16 long and starts at the same 10 pixels, hence 10..26.
    const Case cases[] = {
        { false, 0.f, "", 10.f, 18.f, 8.f },
        { true, 0.f, "", -18.f, -10.f, 8.f },
        { false, 3.f, "", 7.f, 15.f, 8.f }, // the grip shifts the pivot against the facing
        { true, 3.f, "", -15.f, -7.f, 8.f },
        { false, 0.f, "sword", 10.f, 26.f, 4.f }, // the weapon's own blade replaces the keyframe shapes
        { true, 0.f, "sword", -26.f, -10.f, 4.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.facingLeft ? "left" : "right") + " grip " + std::to_string(c.grip) + " "
            + c.weapon);
        auto weapon = wield("swing3", c.weapon);
        weapon->gripOffset = c.grip;
        player->facingLeft = c.facingLeft;
        weapon->startSwing(0, false, 0, 0.f);
        step(weapon);
        // The second step gives the sweep a previous polygon equal to the current one. The hull
        // then has the polygon's own four corners, which the vertex count below relies on.
        step(weapon);
        // A turn during the steps would flip the signs of the expected offsets, so the case stops
        // here instead of reporting misleading positions.
        ASSERT_FALSE(player->facingLeft != c.facingLeft) << "nothing turned the player";
        // The pivot lies behind the wielder's centre by the grip: centre - 3 when facing right,
        // centre + 3 when facing left.
        EXPECT_NEAR(weapon->scriptOrigin.x, centreX() + (c.facingLeft ? c.grip : -c.grip), 1e-3f);
        EXPECT_NEAR(weapon->scriptOrigin.y, feetY(), 2.f);
        EXPECT_NEAR(weapon->x - centreX(), c.left, 1e-3f);
        EXPECT_NEAR(weapon->x + weapon->width - centreX(), c.right, 1e-3f);
        EXPECT_NEAR(weapon->height, c.height, 1e-3f);
        ASSERT_EQ(weapon->sweptShapes.size(), 1u);
        EXPECT_EQ(weapon->sweptShapes[0].vertices.size(), 4u) << "a still weapon sweeps its own polygon";
        weapon->cancelAttack();
    }
}

TEST_F(WeaponPlacementTest, ReachPushesEveryCornerOutFromTheShapeCentre)
{
    // The sword's blade is 16 x 4 about (8, 0): its corners lie sqrt(68) from the centre.
    for (float reach : { 0.f, 3.f }) {
        SCOPED_TRACE(reach);
        auto weapon = wield("swing3", "sword");
        weapon->reach = reach;
        weapon->startSwing(0, false, 0, 0.f);
        step(weapon);
        step(weapon);
        const float l = std::sqrt(68.f);
        // Scaling by (l + reach) / l moves a corner outward by exactly reach along its own
        // direction. With l about 8.246 and reach 3 the factor is about 1.364, so the box grows
        // from 16 x 4 to about 21.8 x 5.5; with reach 0 it stays as it was.
        const float factor = (l + reach) / l;
        EXPECT_NEAR(weapon->width, 16.f * factor, 1e-3f);
        EXPECT_NEAR(weapon->height, 4.f * factor, 1e-3f);
        // 18 is the 10 pixels from the wielder's centre to the blade's start plus the 8 to the
        // blade's middle. Growth is about that middle, so reach also extends the blade back toward
        // the hand.
        EXPECT_NEAR(weapon->x + weapon->width / 2.f - centreX(), 18.f, 1e-3f) << "the centre stays";
        weapon->cancelAttack();
    }
}

TEST_F(WeaponPlacementTest, AMovingSwingSweepsFromLastStepsPolygonToThisOne)
{
    auto weapon = wield("swing3", "");
    weapon->startSwing(0, false, 0, 0.f);
    step(weapon);
    const float before = weapon->x;
    // The player is moved directly between two steps, so the weapon's displacement is exactly 6
    // and the swept width is the shape's 8 plus 6, which makes 14.
    player->x += 6.f;
    step(weapon);
    EXPECT_NEAR(weapon->x, before, 1e-3f) << "the box starts at last step's polygon";
    EXPECT_NEAR(weapon->width, 14.f, 1e-3f) << "and reaches this step's";
    ASSERT_EQ(weapon->previousShapes.size(), 1u);
    EXPECT_NEAR(weapon->worldShapes[0].centroid().x - weapon->previousShapes[0].centroid().x, 6.f, 1e-3f);

    weapon->cancelAttack();
    // The same shift as before, but with no attack running: the box is the bare 8 pixels wide
    // again instead of 14.
    player->x += 6.f;
    step(weapon);
    EXPECT_TRUE(weapon->previousShapes.empty()) << "an idle weapon keeps no previous polygon";
    EXPECT_NEAR(weapon->width, 8.f, 1e-3f);
}

TEST_F(WeaponPlacementTest, ReparentingKeepsOneEntryAndLeavingTheLevelLetsGoOfTheWielder)
{
    auto weapon = wield("swing3", "");
    const std::shared_ptr<Unit> self = std::static_pointer_cast<Unit>(player->shared_from_this());
    weapon->setParent(self);
    weapon->setParent(self);
    // The entries are weak pointers, so each is locked before the comparison. The test itself
    // still owns the weapon, so a count of 0 at the end means the entry was removed, not that it
    // merely expired.
    auto entries = [&] {
        return std::count_if(player->heldWeapons.begin(), player->heldWeapons.end(),
            [&](const std::weak_ptr<Entity>& held) { return held.lock() == weapon; });
    };
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(weapon->getHitInstigator(), self) << "the wielder is credited with the weapon's hits";

    // Marking the weapon dead is not enough by itself; the world step that follows takes it out of
    // the level and breaks both links, weapon to wielder and wielder to weapon.
    weapon->dead = true;
    world->play(1);
    EXPECT_EQ(weapon->level, nullptr);
    EXPECT_EQ(weapon->parent, nullptr);
    EXPECT_EQ(entries(), 0);
}

TEST_F(WeaponPlacementTest, AimAtAPointAndTheArmLimits)
{
    struct Case {
        const char* weapon;
        float dx; // from the shoulder
        float dy;
        float aimed;
        float afterStep;
    };
    // Angles are positive upward while dy grows downward. The aim behaves like atan2(-dy, |dx|):
    // (20, 40) gives about -63.4, and both (30, -30) and (-30, -30) give 45.
    const Case cases[] = {
        { "bow", 0.f, -40.f, 90.f, 90.f }, // straight up; a bow may aim that high
        { "", 0.f, -40.f, 90.f, 74.f }, // other weapons stop at 74
        { "bow", 30.f, -30.f, 45.f, 45.f },
        { "bow", -30.f, -30.f, 45.f, 45.f }, // behind the wielder counts as in front
        { "bow", 20.f, 40.f, -63.434948f, -45.f }, // at most 45 down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        auto weapon = wield("bow-draw", c.weapon);
        weapon->startSwing(0, false, 0, 0.f);
        step(weapon);
        // aimToWorldPosition gives an offset from the script origin, so the origin is added to get
        // a world point. It is read after a step, once the keyframe and origin have been placed.
        const sf::Vector2f shoulder
            = weapon->attackScript->aimToWorldPosition(weapon->currentKeyframe, false, -weapon->aimAngle, 0.f)
            + weapon->scriptOrigin;
        EXPECT_NEAR(shoulder.y - weapon->scriptOrigin.y, -6.f, 1e-3f);
        weapon->aimAtPoint(shoulder + sf::Vector2f(c.dx, c.dy));
        // aimAtPoint stores the raw angle; the arm limits take effect in the next step. That is
        // why the two expectations differ for the 74 and -45 cases.
        EXPECT_NEAR(weapon->aimAngle, c.aimed, 1e-3f);
        step(weapon);
        EXPECT_NEAR(weapon->aimAngle, c.afterStep, 1e-3f);
        weapon->cancelAttack();
        weapon->setAimAngle(0.f);
    }
}

TEST_F(WeaponPlacementTest, AnAimedArmTurnsTowardItsTarget)
{
    auto weapon = wield("bow-draw", "bow");
    weapon->startSwing(0, false, 0, 0.f);
    holdProjectile(*weapon); // held at the draw, so the swing lasts
    step(weapon);
    const sf::Vector2f shoulder
        = weapon->attackScript->aimToWorldPosition(weapon->currentKeyframe, false, -weapon->aimAngle, 0.f)
        + weapon->scriptOrigin;
    // 57.735 is 100 times the tangent of 30 degrees; the minus sign means up.
    const sf::Vector2f target = shoulder + sf::Vector2f(100.f, -57.735027f); // 30 degrees up
    // The first call sets the target angle but reports false, because the arm has not reached it
    // yet. The loop below repeats the call after each step until it reports true.
    EXPECT_FALSE(weapon->aimTowards(target, 1.f));
    EXPECT_NEAR(weapon->targetAimAngle, 30.f, 1e-3f) << "full accuracy has no spread";
    step(weapon);
    EXPECT_TRUE(weapon->aimArmRaised) << "the arm rises";
    bool arrived = false;
    for (int i = 0; i < 120 && !arrived; ++i) {
        step(weapon);
        arrived = weapon->aimTowards(target, 1.f);
    }
    EXPECT_TRUE(arrived);
    // No new aim is given here: the arm keeps to the stored target angle, and these steps let it
    // come to rest.
    for (int i = 0; i < 120; ++i)
        step(weapon);
    EXPECT_NEAR(weapon->aimAngle, 30.f, 2.f) << "it settles on the target";

    // Without accuracy the spread reaches 22.5 degrees either way.
    float lo = 90.f;
    float hi = -90.f;
    // No steps are run, so just the choice of target angle is sampled. The outer bounds are 7.5
    // and 52.5; the inner ones, 10 and 50, need the 400 draws to come within 2.5 degrees of both
    // ends.
    for (int i = 0; i < 400; ++i) {
        weapon->aimTowards(target, 0.f);
        lo = std::min(lo, weapon->targetAimAngle);
        hi = std::max(hi, weapon->targetAimAngle);
    }
    EXPECT_GE(lo, 30.f - 22.5f);
    EXPECT_LT(hi, 30.f + 22.5f);
    EXPECT_LT(lo, 30.f - 20.f);
    EXPECT_GT(hi, 30.f + 20.f);
}

TEST_F(WeaponPlacementTest, TurningTheWeaponWearsDownHitCooldowns)
{
    auto weapon = wield("swing3", "");
    auto target = world->addUnit(EntityType::PLAYER);
    weapon->hitEntities[target] = 1;
    weapon->hitCooldowns[target] = 360.f;
    struct Turn {
        float angle;
        bool stillCooling;
    };
    // The cooldown is counted in degrees turned. Going from 0 to 200 leaves 160 of the 360;
    // turning back to 0 is another 200, which uses up the rest and drops the entry, although the
    // weapon ends where it began.
    for (const Turn& t : { Turn { 200.f, true }, Turn { 0.f, false } }) {
        weapon->setRotation(t.angle);
        EXPECT_TRUE(weapon->hitEntities.empty());
        EXPECT_EQ(weapon->hitCooldowns.count(target) == 1, t.stillCooling) << t.angle;
    }
    EXPECT_EQ(weapon->rotation, 0.f);
}

class WeaponThrowTest : public WeaponTest {
protected:
    struct Flight {
        float farthest = 0.f; // largest distance of the blade's centre from the hand, signed by the throw's side
        // Stays -1 if the sword is never thrown or does not return within the 300 steps.
        int caughtAfter = -1; // steps from the throw to the catch
        int wallSounds = 0;
    };
    // Needs a world from makeWorld first. It asks for the throw before starting the swing, then
    // watches the thrown flag go up and come down again.
    Flight throwSword(bool facingLeft)
    {
        world->play(30);
        player->team = 0;
        auto sword = wield("throw", "sword");
        player->facingLeft = facingLeft;
        sword->throwRequested = true;
        sword->startSwing(0, false, 0, 0.f);
        Flight flight;
        int thrownAt = -1;
        for (int i = 0; i < 300; ++i) {
            // Sampled just before the step, so sounds made by starting the swing are not counted.
            // Any sound event during a step counts, whatever caused it.
            const int sounds = soundEvents();
            step(sword);
            flight.wallSounds += std::max(0, soundEvents() - sounds);
            if (sword->thrown && thrownAt < 0)
                thrownAt = i;
            const float hand = player->x + player->width / 2.f;
            // The sign flip makes outward positive for both facings, so one set of limits serves
            // left and right throws.
            const float out = (sword->x + sword->width / 2.f - hand) * (facingLeft ? -1.f : 1.f);
            flight.farthest = std::max(flight.farthest, out);
            if (thrownAt >= 0 && !sword->thrown) {
                flight.caughtAfter = i - thrownAt;
                EXPECT_TRUE(sword->caught);
                break;
            }
        }
        // Steps count from 0, so this is the fifth step. A throw that never happened leaves -1 and
        // fails here too.
        EXPECT_EQ(thrownAt, 4) << "the throw happens on entering keyframe 1";
        return flight;
    }
};

TEST_F(WeaponThrowTest, AThrownWeaponFliesOutStraightAndHomesBackIntoTheHand)
{
    for (bool facingLeft : { false, true }) {
        SCOPED_TRACE(facingLeft ? "left" : "right");
        makeWorld({ "..............................", "..............................",
                      "..............................", "##############################" },
            230.f, 20.f);
        const Flight flight = throwSword(facingLeft);
        // The blade starts 18 pixels out, flies 14 steps at 4 pixels and coasts on while it turns.
        EXPECT_GT(flight.farthest, 18.f + 14 * 4.f);
        EXPECT_LT(flight.farthest, 110.f);
        EXPECT_GT(flight.caughtAfter, 15);
        EXPECT_LT(flight.caughtAfter, 60);
        EXPECT_EQ(flight.wallSounds, 0);
    }
}

TEST_F(WeaponThrowTest, AWallTurnsTheFlightBackEarly)
{
    makeWorld({ "..........#", "..........#", "..........#", "###########" }, 120.f, 20.f);
    const Flight flight = throwSword(false);
    // The wall tile spans x 160 to 176: the blade's centre turns inside it and never passes it.
    EXPECT_LT(flight.farthest, 176.f - (player->x + player->width / 2.f));
    // The recorded distance is measured from the hand, so the tile's edges are converted to the
    // same origin.
    EXPECT_GT(flight.farthest, 160.f - (player->x + player->width / 2.f));
    EXPECT_EQ(flight.wallSounds, 1) << "the blade strikes the wall once";
    EXPECT_GE(flight.caughtAfter, 0) << "and still comes back";
}

} // namespace
