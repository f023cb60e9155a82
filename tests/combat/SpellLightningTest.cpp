// Lightning spells through the local game's entity pass: the homing and patrolling balls and their ends, the
// carried bolt's reach to the floor and the electric trap's bolt.
#include "SpellBeamsWorld.h"

#include "base/Random.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A tall shaft: a floor at row 6 on the left half, a pit down to row 17 on the right.
const std::vector<std::string> SHAFT = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "##########.........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "#########..........#",
    "####################",
};

} // namespace

// The speed depends on the distance to the anchor: 3 from 32 pixels outwards, 1.9125 at 20, and at
// 0.05 the distance itself, so that the ball does not overshoot.
TEST(SpellLightningTest, AHomingBallSpeedsToItsAnchorByItsDistance)
{
    struct Case {
        float distance;
        float speed;
    };
    for (const Case& c : { Case { 100.f, 3.f }, Case { 32.f, 3.f }, Case { 20.f, 1.9125f }, Case { 0.05f, 0.05f } }) {
        SpellWorld world(OPEN_ROOM);
        auto spell = world.cast(SpellEntity::BALL_LIGHTNING, 40.f, 40.f);
        // The ball homes with its centre, so the anchor is measured from there and not from its x.
        // With the anchor at the same height, vy has to stay 0.
        spell->anchorX = spell->getCenterX() + c.distance;
        spell->anchorY = spell->getCenterY();
        world.play(1);
        EXPECT_NEAR(spell->vx, c.speed, 1e-5f) << c.distance;
        EXPECT_FLOAT_EQ(spell->vy, 0.f);
    }
    // Close enough, the last step lands exactly on the anchor.
    SpellWorld world(OPEN_ROOM);
    // The ball is 16 pixels wide and high, so its centre starts at (48, 48). The anchor is 0.03
    // and 0.04 away, a distance of 0.05, which one step covers.
    auto spell = world.cast(SpellEntity::BALL_LIGHTNING_BEAM, 40.f, 40.f);
    spell->anchorX = 48.03f;
    spell->anchorY = 48.04f;
    world.play(1);
    EXPECT_NEAR(spell->getCenterX(), 48.03f, 1e-4f);
    EXPECT_NEAR(spell->getCenterY(), 48.04f, 1e-4f);
}

TEST(SpellLightningTest, BallEndsStrikeOnceByKind)
{
    // 18 ends in a Lightning strike, 19 in a bolt from its caster, 19 without a caster and 20 just burst.
    struct Case {
        // The last two fields are the numbers of Lightning strikes and instant beams expected in
        // the world after the end.
        int kind;
        bool withCaster;
        int lightnings;
        int beams;
    };
    const Case cases[] = {
        { SpellEntity::BALL_LIGHTNING, true, 1, 0 },
        { SpellEntity::BALL_LIGHTNING_BEAM, true, 0, 1 },
        { SpellEntity::BALL_LIGHTNING_BEAM, false, 0, 0 },
        { SpellEntity::PATROL_BALL, true, 0, 0 },
    };
    for (const Case& c : cases) {
        SpellWorld world(OPEN_ROOM);
        auto caster = world.target(40.f, 96.f); // standing on the floor
        auto spell = world.cast(c.kind, 200.f, 60.f, false, c.withCaster ? caster : nullptr);
        // Anchored on their own centre, the homing balls stay put, so the positions checked below
        // are those of the start. The wide range keeps the patrol ball from turning in these few
        // steps.
        spell->anchorX = spell->getCenterX();
        spell->anchorY = spell->getCenterY();
        spell->patrolRange = 1000.f;
        // 7 lies outside the strike's own 10 to 15, so the checks show which end passes on the
        // ball's damage: the beam does, the Lightning strike does not.
        spell->minDamage = spell->maxDamage = 7;
        spell->timer = 3;
        // Kept in the world once dead, so that the frame calls its end again.
        spell->removeWhenDead = false;
        // It ends on the third step; two more steps see it dead, within the short lives of what it leaves.
        world.play(2);
        EXPECT_FALSE(spell->dead) << c.kind;
        world.play(3);
        EXPECT_TRUE(spell->dead) << c.kind;
        // The end is called again on the dead steps, yet there must be a single burst; the counts
        // of strikes and beams below rest on the same rule.
        EXPECT_EQ(world.particleBursts(9), 1) << c.kind << " " << c.withCaster;
        const auto lightnings = world.spellsOfKind(SpellEntity::LIGHTNING);
        // An ASSERT, because the element is indexed further down and a wrong count must stop the
        // test first.
        ASSERT_EQ(static_cast<int>(lightnings.size()), c.lightnings) << c.kind;
        const auto beams = world.spellsOfKind(SpellEntity::LIGHTNINGBEAM_INSTANT);
        ASSERT_EQ(static_cast<int>(beams.size()), c.beams) << c.kind << " " << c.withCaster;
        if (c.lightnings == 1) {
            // The ball's centre is at 200 + 8 = 208, and the strike's x lies 12.5 pixels to the
            // left of it, at 195.5.
            EXPECT_FLOAT_EQ(lightnings[0]->x, 208.f - 12.5f);
            EXPECT_EQ(lightnings[0]->minDamage, 10);
            EXPECT_EQ(lightnings[0]->maxDamage, 15);
            EXPECT_EQ(lightnings[0]->caster, caster);
        }
        if (c.beams == 1) {
            // From the caster's centre (48, 104) to the ball's (208, 68).
            const auto& beam = beams[0];
            EXPECT_FLOAT_EQ(beam->originX, 48.f);
            EXPECT_FLOAT_EQ(beam->originY, 104.f);
            // The ends are 160 apart across and 36 apart in height, which gives a length of 164.
            EXPECT_NEAR(beam->beamLength, std::hypot(160.f, 36.f), 1e-3f);
            // In radians, with y growing downwards: the ball is above its caster, so the angle is
            // negative, about -0.22.
            EXPECT_NEAR(beam->beamAngle, std::atan2(-36.f, 160.f), 1e-5f);
            EXPECT_EQ(beam->minDamage, 7);
            EXPECT_FLOAT_EQ(beam->beamWidth, 1.f);
            EXPECT_EQ(beam->caster, caster);
            // The beam is the spell that carries the damage; its picture is a separate effect, and
            // exactly one may be made.
            int bolts = 0;
            for (const auto& effect : world.all<SpecialEffect>())
                bolts += effect->kind == SpecialEffect::BOLT ? 1 : 0;
            EXPECT_EQ(bolts, 1);
        }
    }
}

TEST(SpellLightningTest, APatrolBallMakesItsBoltAfter90StepsOrWhenChargedOnItsFirstTurn)
{
    {
        SpellWorld world(OPEN_ROOM);
        auto spell = world.cast(SpellEntity::PATROL_BALL, 150.f, 50.f);
        // 89 steps and then one more pin the limit exactly: no bolt before the 90th step.
        world.play(89);
        EXPECT_EQ(spell->childSpell, nullptr);
        world.play(1);
        ASSERT_NE(spell->childSpell, nullptr) << "90 steps have passed, turned or not";
        EXPECT_EQ(world.spellsOfKind(SpellEntity::CARRIED_BOLT).size(), 1u);
    }
    {
        SpellWorld world(OPEN_ROOM);
        auto spell = world.cast(SpellEntity::PATROL_BALL, 150.f, 50.f);
        spell->ballCharged = true;
        // The ball's centre is now exactly patrolRange to the right of the anchor, so the very
        // first step turns it left. Being charged, it makes its bolt then instead of waiting for
        // the 90th step.
        spell->anchorX = spell->getCenterX() - spell->patrolRange; // at its right turning point
        world.play(1);
        EXPECT_TRUE(spell->facingLeft);
        ASSERT_NE(spell->childSpell, nullptr);
        // The bolt hangs from the ball's centre and strikes as hard as the ball.
        spell->minDamage = spell->maxDamage = 9;
        world.play(1);
        // The bolt is one move behind: it sits where the ball's centre was before this step's vx
        // was added, so vx is taken off again.
        EXPECT_FLOAT_EQ(spell->childSpell->getCenterX(), spell->getCenterX() - spell->vx);
        EXPECT_EQ(spell->childSpell->maxDamage, 9);
    }
}

TEST(SpellLightningTest, APatrolBallsTopSpeedIsOneUnchargedFiveChargedAndTwoWithItsBolt)
{
    struct Case {
        bool charged;
        bool withBolt;
        float top;
    };
    for (const Case& c : { Case { false, false, 1.f }, Case { true, false, 5.f }, Case { true, true, 2.f } }) {
        SpellWorld world(OPEN_ROOM);
        auto spell = world.cast(SpellEntity::PATROL_BALL, 100.f, 50.f);
        spell->ballCharged = c.charged;
        spell->patrolRange = 10000.f;
        spell->anchorX = 100.f - 200.f; // far away: no turn, no end at the anchor
        if (c.withBolt) {
            // Given by hand to save the 90 steps of waiting. The ball and the world share the same
            // object, so the carried bolt is also stepped as an entity.
            spell->childSpell = std::make_shared<SpellEntity>(SpellEntity::CARRIED_BOLT, 0, 0.f, 0.f, false, nullptr);
            world.add(spell->childSpell);
        }
        // Starting 0.005 under the limit lets three steps reach it, and shows a speed that climbs
        // past it.
        spell->vx = c.top - 0.005f;
        float fastest = 0.f;
        for (int step = 0; step < 3; ++step) {
            world.play(1);
            // The highest speed is kept, not the last one, so that going over the limit on any
            // step is caught.
            fastest = std::max(fastest, spell->vx);
            spell->x = 100.f; // held in place: the room is small
        }
        EXPECT_FLOAT_EQ(fastest, c.top) << c.charged << c.withBolt;
    }
}

TEST(SpellLightningTest, ACarriedBoltReachesTheFloorOrEightTilesDown)
{
    struct Case {
        const char* name;
        float x, y;
        float height;
    };
    // The floor of the left half starts at y 96, 40 below 56. In the pit the bolt starts in row 1
    // and may reach eight rows further, to y 16 * 9 = 144, which is 124 below 20; the pit's own
    // floor is only at 272.
    const Case cases[] = {
        { "40 pixels over the floor", 60.f, 56.f, 40.f },
        { "over the deep pit", 200.f, 20.f, 16.f * (1 + 8) - 20.f },
    };
    for (const Case& c : cases) {
        SpellWorld world(SHAFT);
        auto bolt = world.cast(SpellEntity::CARRIED_BOLT, c.x, c.y);
        world.play(1);
        EXPECT_FLOAT_EQ(bolt->height, c.height) << c.name;
        // The second step is needed for the picture, which takes its end from the height found on
        // the step before. The height itself must not change while the bolt stays where it is.
        world.play(1);
        EXPECT_FLOAT_EQ(bolt->height, c.height) << c.name;
        // Its picture hangs from its top to the height of the step before.
        ASSERT_NE(bolt->attachedEffect, nullptr);
        // The end is a place in the level and not a length: 96 over the floor and 144 over the
        // pit.
        EXPECT_FLOAT_EQ(bolt->attachedEffect->endY, c.y + c.height) << c.name;
        EXPECT_FLOAT_EQ(bolt->attachedEffect->maxDeviation, 6.f);
        // Still one effect after two steps: the picture is updated, not made anew each time.
        EXPECT_EQ(world.all<SpecialEffect>().size(), 1u) << c.name;
    }
}

TEST(SpellLightningTest, AnElecTrapLightningUpDrawsItsBoltOnceFromBottomToAbove)
{
    SpellWorld world(OPEN_ROOM);
    // As the trap makes it: its direction set before it is added, so that its set-up makes it tall.
    auto bolt = std::make_shared<SpellEntity>(SpellEntity::ELEC_TRAP_LIGHTNING, 1, 100.f, 30.f, false, nullptr);
    bolt->stage = 1; // up
    world.add(bolt);
    EXPECT_FLOAT_EQ(bolt->width, 6.f);
    EXPECT_FLOAT_EQ(bolt->height, 64.f);
    world.play(5);
    const auto effects = world.all<SpecialEffect>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->kind, SpecialEffect::BOLT);
    // The bolt is drawn along the middle, x 100 + 6 / 2 = 103, from the body's bottom at 30 + 64 =
    // 94 up to 25, which is 5 pixels above its top.
    EXPECT_FLOAT_EQ(effects[0]->x, 103.f);
    EXPECT_FLOAT_EQ(effects[0]->y, 94.f);
    EXPECT_FLOAT_EQ(effects[0]->endX, 103.f);
    EXPECT_FLOAT_EQ(effects[0]->endY, 25.f);
    // Nine steps played so far and still alive; the tenth ends it.
    world.play(4);
    EXPECT_FALSE(bolt->dead);
    world.play(1);
    EXPECT_TRUE(bolt->dead) << "its 10 steps are up";
    EXPECT_EQ(world.all<SpecialEffect>().size(), 1u);
}

TEST(SpellLightningTest, AnElecLanceInWaterElectrifiesItOnEveryStepIncludingItsLast)
{
    SpellWorld world({
        "####################",
        "#..................#",
        "#..................#",
        "#~~~~~~~~~~~~~~~~~~#",
        "#~~~~~~~~~~~~~~~~~~#",
        "####################",
    });
    // The tilde tiles are turned into water by this call, so it has to come before the first step.
    world.level->initWaterFromTiles();
    // The water covers y 48 to 80. The unit is 16 pixels high, so from y 64 it stands on the
    // bottom, wholly under water.
    auto wading = world.target(100.f, 64.f);
    struct Call {
        Unit* unit;
        int life;
        int damage;
    };
    std::vector<Call> calls;
    // The hook is shared by all levels and outlives this test, so the old one is kept to be put
    // back.
    const auto saved = Level::feelHooks.makeElectricArc;
    // Takes the place of the real maker: it notes the unit, life and damage and returns no entity,
    // so nothing is added to the world.
    Level::feelHooks.makeElectricArc = [&](Level&, const std::shared_ptr<Unit>& unit, int life, int damage) {
        calls.push_back({ unit.get(), life, damage });
        return std::shared_ptr<Entity>();
    };
    auto lance = world.cast(SpellEntity::ELEC_LANCE, 40.f, 60.f);
    lance->timer = 3; // what its creator gives it
    lance->minDamage = 4;
    lance->maxDamage = 6;
    world.play(3);
    EXPECT_TRUE(lance->dead);
    // Two steps with the lance already dead: a call made now would push the count past 3.
    world.play(2);
    // Put back before the checks, because a failing ASSERT leaves the test at once and the hook
    // holds a reference to the local list of calls.
    Level::feelHooks.makeElectricArc = saved;

    ASSERT_EQ(calls.size(), 3u) << "steps 1, 2 and 3, the last one included";
    for (const Call& call : calls) {
        EXPECT_EQ(call.unit, wading.get());
        EXPECT_EQ(call.life, 30);
        EXPECT_GE(call.damage, 4);
        EXPECT_LE(call.damage, 6);
    }
}

TEST(SpellLightningTest, ABallsArcsFlickerAroundItHurtingNobodyAndClingingToNoUnit)
{
    // The arcs come at random; a fixed seed makes every run shed the same ones.
    seedRandom(36);
    SpellWorld world(OPEN_ROOM);
    auto unit = world.target(60.f, 96.f);
    std::vector<std::shared_ptr<SpellEntity>> balls;
    // The balls start at x 40 to 140 in steps of 20, just above the unit at x 60, so there is a
    // unit close by that an arc could wrongly take.
    for (int i = 0; i < 6; ++i) {
        balls.push_back(world.cast(SpellEntity::BALL_LIGHTNING, 40.f + 20.f * static_cast<float>(i), 80.f));
        balls.back()->anchorX = balls.back()->getCenterX();
        balls.back()->anchorY = balls.back()->getCenterY();
    }
    int arcs = 0;
    for (int step = 0; step < 200; ++step) {
        world.play(1);
        for (const auto& arc : world.all<Projectile>()) {
            // Arcs are looked at only at age 1, so one that lives for several steps is checked and
            // counted once.
            if (arc->projectileType != Projectile::ELEC_ARC || arc->age != 1)
                continue;
            ++arcs;
            // An arc that is its own target already has one, so the unit beside it is not taken.
            EXPECT_EQ(arc->target, arc) << "nothing to cling to but itself";
            EXPECT_EQ(arc->damage, 0);
            EXPECT_FALSE(arc->electrifiesWater);
            const auto holder
                = std::find_if(balls.begin(), balls.end(), [&](const auto& b) { return arc->source == b; });
            EXPECT_NE(holder, balls.end()) << "held by the ball that shed it";
        }
    }
    // Without this the checks in the loop would also pass if no arc had ever been shed.
    EXPECT_GT(arcs, 0);
    EXPECT_FLOAT_EQ(unit->hp, unit->maxHp);
    // The unit's own list of projectiles aimed at it must stay empty too, not just its health stay
    // full.
    EXPECT_TRUE(unit->targetProjectiles.empty());
}
