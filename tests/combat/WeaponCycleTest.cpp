/*
 * Drives weapons step by step through their attack scripts and checks which keyframe each swing is
 * on, how many steps that keyframe has left and what ends the swing. A typical case takes a weapon
 * from wield, sets its item type, charges or attributes, calls startSwing, advances it with step
 * and then lets go with stopSwing or breaks off with cancelAttack. What stopSwing does depends on
 * the state: a plain swing runs on, a held bow shoots, a charge is released. The world and the
 * player come from the fixture and are shared by the weapons of one test, so loops that wield
 * several weapons end each swing or count against a baseline.
 */
#include "WeaponTestWorld.h"

#include "combat/SpecialEffect.h"
#include "items/ItemAttribute.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared ground for the cases: a level ten tiles wide with three open rows above a solid floor
// row.
class WeaponCycleTest : public WeaponTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, because makeWorld and the steps after it build on that
        // fixture.
        WeaponTest::SetUp();
        makeWorld({ "..........", "..........", "..........", "##########" }, 60.f, 20.f);
        world->play(30); // the player settles on the floor
    }
};

TEST_F(WeaponCycleTest, AFiveFiveFiveSwingAdvancesEveryFiveStepsAndEndsOnTheFifteenth)
{
    auto weapon = wield("swing3", "");
    player->team = 0;
    // The arguments are the bonus damage, whether the hit is critical, the team and the swing's
    // power. Here the bonus 3 and the power 1.5 come back in the checks below.
    weapon->startSwing(3, false, 0, 1.5f);
    EXPECT_TRUE(weapon->attacking);
    // Three keyframes of 5 steps each: 3 * 5 = 15.
    EXPECT_EQ(weapon->swingDuration, 15);
    EXPECT_EQ(weapon->keyframeFramesLeft, 5);
    EXPECT_EQ(weapon->bonusDamage, 3);
    EXPECT_EQ(weapon->getStaggerBonus(), 1.5f) << "the swing's power adds to a hit's stagger";
    EXPECT_TRUE(weapon->isKeyframeDone()) << "right after entering keyframe 0";

    std::vector<int> keyframeAfterCall;
    int endedOn = 0;
    // The limit of 20 lies above the 15 expected steps, so a swing that failed to end would fail
    // the checks instead of looping forever.
    for (int call = 1; call <= 20 && weapon->attacking; ++call) {
        step(weapon);
        // Recorded after the step, so the fifth entry already shows keyframe 1: the step that uses
        // up a keyframe also enters the next one. The last entry is 0 because ending the swing
        // puts the weapon back on keyframe 0.
        keyframeAfterCall.push_back(weapon->currentKeyframe);
        if (!weapon->attacking)
            endedOn = call;
    }
    EXPECT_EQ(endedOn, 15);
    const std::vector<int> expected = { 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0 };
    EXPECT_EQ(keyframeAfterCall, expected);
    EXPECT_EQ(weapon->swingFrame, 15);
    EXPECT_FALSE(weapon->collidesWithEntities) << "an idle weapon takes no part in contacts";
    EXPECT_EQ(weapon->depth, 1);
}

TEST_F(WeaponCycleTest, SwingStateTable)
{
    // One row: act brings a freshly wielded weapon into a state, the other fields are what it must
    // then show. The lambdas capture nothing, as a plain function pointer requires, so the fixture
    // is handed in for rows that need to step.
    struct Case {
        const char* name;
        void (*act)(WeaponCycleTest&, const std::shared_ptr<Weapon>&);
        bool attacking;
        int keyframe;
        int framesLeft; // -1: not checked
    };
    // With three keyframes of 5 steps, a remote frame number splits into a keyframe and the steps
    // used of it: 7 is keyframe 1 with 2 used, so 3 are left. Frame 15 would be keyframe 3, which
    // does not exist, so the copy stays on the last one, 2.
    const Case cases[] = {
        { "start", [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) { w->startSwing(0, false, 0, 0.f); }, true, 0,
            5 },
        { "one step",
            [](WeaponCycleTest& t, const std::shared_ptr<Weapon>& w) {
                w->startSwing(0, false, 0, 0.f);
                t.step(w);
            },
            true, 0, 4 },
        { "skip finishes the keyframe",
            [](WeaponCycleTest& t, const std::shared_ptr<Weapon>& w) {
                w->startSwing(0, false, 0, 0.f);
                t.step(w);
                // The skip drops the 4 steps still left and enters keyframe 1 with its full 5,
                // instead of taking off a single step.
                t.step(w, true);
            },
            true, 1, 5 },
        { "stop keeps a plain swing going",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) {
                w->startSwing(0, false, 0, 0.f);
                w->charging = true;
                w->stopSwing();
            },
            true, 0, 5 },
        { "cancel",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) {
                w->startSwing(0, false, 0, 0.f);
                w->cancelAttack();
            },
            false, 0, -1 },
        { "remote copy at frame 7",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) { w->setSwingState(true, 7); }, true, 1, 3 },
        { "remote copy at frame 0",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) { w->setSwingState(true, 0); }, true, 0, 5 },
        { "remote copy past the end",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) { w->setSwingState(true, 15); }, true, 2, -1 },
        { "remote copy told to stop one keyframe before the last",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) {
                // Frame 7 is keyframe 1. The stop moves the copy on to keyframe 2, the last one,
                // and there the attack is over.
                w->setSwingState(true, 7);
                w->setSwingState(false, 0);
            },
            false, 2, -1 },
        { "remote copy told to stop two keyframes before the last",
            [](WeaponCycleTest&, const std::shared_ptr<Weapon>& w) {
                // Frame 2 is keyframe 0. The stop moves the copy on by one keyframe only, and
                // since 1 is not the last it goes on attacking.
                w->setSwingState(true, 2);
                w->setSwingState(false, 0);
            },
            true, 1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto weapon = wield("swing3", "");
        c.act(*this, weapon);
        EXPECT_EQ(weapon->attacking, c.attacking);
        EXPECT_EQ(weapon->currentKeyframe, c.keyframe);
        if (c.framesLeft >= 0) {
            EXPECT_EQ(weapon->keyframeFramesLeft, c.framesLeft);
        }
        // Several rows leave their swing running; it is ended before the next row wields a new
        // weapon.
        weapon->cancelAttack();
    }
    auto weapon = wield("swing3", "");
    weapon->startSwing(0, false, 0, 0.f);
    step(weapon, true);
    // Counting the call as one step would give 1 here. The whole keyframe is added, so swingFrame
    // still matches the place in the script.
    EXPECT_EQ(weapon->swingFrame, 5) << "a skip counts the frames that were left";
    weapon->stopSwing();
    EXPECT_TRUE(weapon->stoppedSwing);
    EXPECT_FALSE(weapon->charging);
}

TEST_F(WeaponCycleTest, AManualScriptIsSteppedByItsWielderOnly)
{
    auto weapon = wield("manual", "");
    weapon->startSwing(0, false, 0, 0.f);
    // Forty steps would finish a timed 15-step swing more than twice over; here neither the
    // keyframe nor swingFrame moves.
    for (int i = 0; i < 40; ++i)
        step(weapon);
    EXPECT_TRUE(weapon->attacking);
    EXPECT_EQ(weapon->currentKeyframe, 0);
    EXPECT_EQ(weapon->swingFrame, 0);
    // The explicit call is what changes the keyframe, and the step after it leaves the weapon
    // there.
    weapon->setCurrentKeyframe(2);
    step(weapon);
    EXPECT_EQ(weapon->currentKeyframe, 2);
    EXPECT_EQ(weapon->keyframeFramesLeft, 999);
}

TEST_F(WeaponCycleTest, ABowHoldsItsDrawnProjectileUntilLetGoAndThenJumpsPastTheDraw)
{
    auto bow = wield("bow-draw", "bow");
    bow->startSwing(0, false, 0, 0.f);
    auto arrow = holdProjectile(*bow);
    // Far more steps than the draw takes, so the bow is seen waiting: the keyframe's time has run
    // out, yet it does not advance while a projectile is held.
    for (int i = 0; i < 60; ++i)
        step(bow);
    EXPECT_TRUE(bow->attacking);
    EXPECT_EQ(bow->currentKeyframe, 1) << "held at keyframe bowDrawFrames - 1";
    EXPECT_EQ(bow->keyframeFramesLeft, 0);

    bow->stopSwing();
    EXPECT_EQ(bow->currProjectile, nullptr) << "the arrow has left the bow";
    EXPECT_NE(std::find(world->entities.begin(), world->entities.end(), arrow), world->entities.end())
        << "the released arrow is in the level";
    EXPECT_EQ(bow->currentKeyframe, 2) << "the bow jumps to keyframe bowDrawFrames";
    EXPECT_EQ(bow->keyframeFramesLeft, 5);
    // Keyframe 2 is the last, so its 5 steps finish the swing.
    for (int i = 0; i < 5; ++i)
        step(bow);
    EXPECT_FALSE(bow->attacking);

    // Without a drawn projectile (given up by the wielder) nothing holds: the swing plays through, and letting go
    // ends it.
    auto empty = wield("bow-draw", "bow");
    empty->startSwing(0, false, 0, 0.f);
    empty->dropHeldProjectile();
    // Five steps use up keyframe 0 and two more fall in keyframe 1, so the swing is still under
    // way when it is let go.
    for (int i = 0; i < 7; ++i)
        step(empty);
    EXPECT_EQ(empty->currentKeyframe, 1);
    empty->stopSwing();
    EXPECT_FALSE(empty->attacking);
}

TEST_F(WeaponCycleTest, ABowNocksARealArrowAndLetsItFly)
{
    const int ARROWS_ITEM = 3;
    auto bow = wield("bow-draw", "bow");
    // Set before startSwing, because the swing nocks its projectile as it starts and takes the
    // kind from the item type.
    bow->itemType = ARROWS_ITEM;
    bow->startSwing(2, true, 0, 1.f);
    // A copy of the pointer, since stopSwing clears currProjectile and the arrow is examined after
    // the shot.
    const std::shared_ptr<Projectile> arrow = bow->currProjectile;
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->projectileType, Projectile::ARROW) << "the ammunition decides the kind";
    EXPECT_EQ(arrow->instigator.get(), player);
    EXPECT_EQ(arrow->player.get(), player);
    EXPECT_TRUE(arrow->critical);
    EXPECT_FLOAT_EQ(arrow->knockback, 0.2f) << "0.2 per point of power (the test bow has no knockback of its own)";
    EXPECT_EQ(arrow->level, nullptr) << "held, it is not in the level";

    for (int i = 0; i < 60; ++i)
        step(bow);
    ASSERT_EQ(bow->currProjectile, arrow) << "held while drawn";
    EXPECT_EQ(arrow->level, nullptr);
    EXPECT_LT(std::hypot(arrow->getCenterX() - player->getCenterX(), arrow->getCenterY() - player->getCenterY()), 16.f)
        << "in the wielder's hands";
    EXPECT_FALSE(arrow->mirrored);

    bow->stopSwing();
    EXPECT_NE(std::find(world->entities.begin(), world->entities.end(), arrow), world->entities.end());
    EXPECT_GT(arrow->vx, 0.f) << "shot the way the wielder faces";
    EXPECT_FLOAT_EQ(arrow->flightVx, arrow->vx);
    EXPECT_FLOAT_EQ(arrow->launchVx, arrow->vx);
    EXPECT_FLOAT_EQ(arrow->launchSpeed, std::hypot(arrow->vx, arrow->vy));
    EXPECT_GE(arrow->damage, 2 * 2) << "fully drawn: the roll with its bonus of 2, doubled as critical";
    // Doubling for the critical hit leaves an even number whatever the roll was.
    EXPECT_EQ(arrow->damage % 2, 0);

    // Let go before it is drawn: a harmless shot.
    auto quick = wield("bow-draw", "bow");
    quick->itemType = ARROWS_ITEM;
    quick->startSwing(2, true, 0, 1.f);
    const std::shared_ptr<Projectile> weak = quick->currProjectile;
    ASSERT_NE(weak, nullptr);
    // No step has run since startSwing, so the bow is not drawn at all. The arrow still enters the
    // level, but with no damage.
    quick->stopSwing();
    EXPECT_EQ(weak->damage, 0);
    EXPECT_NE(weak->level, nullptr);
}

// A shock-charged arrow crackles while the bow holds it: one arc through its centre goes along with it, and fades
// out once the arrow is shot. A plain arrow has none.
TEST_F(WeaponCycleTest, AShockChargedArrowCracklesWhileHeldAndItsArcFadesOnceShot)
{
    const int ARROWS_ITEM = 3;
    // Collects the arcs in the level that are not dead, in entity order. One that is fading out
    // still counts until it dies.
    const auto arcs = [&] {
        std::vector<std::shared_ptr<SpecialEffect>> found;
        for (const auto& entity : world->entities)
            if (auto effect = std::dynamic_pointer_cast<SpecialEffect>(entity);
                effect && !effect->dead && effect->kind == SpecialEffect::ARC)
                found.push_back(effect);
        return found;
    };
    for (const bool shock : { false, true }) {
        SCOPED_TRACE(shock ? "shock bow" : "plain bow");
        auto bow = wield("bow-draw", "bow");
        bow->itemType = ARROWS_ITEM;
        if (shock)
            bow->attributes.push_back(ItemAttribute::make(1.f, ATTRIBUTE_SHOCK));
        // A baseline, so that only arcs made during this bow's swing are counted.
        const std::size_t before = arcs().size();
        bow->startSwing(2, true, 0, 1.f);
        const std::shared_ptr<Projectile> arrow = bow->currProjectile;
        ASSERT_NE(arrow, nullptr);
        // Long enough to pass the two 5-step draw keyframes and hold the drawn arrow for a moment.
        // An arc made anew on each step would show up as a count well above one.
        for (int i = 0; i < 12; ++i)
            step(bow);
        ASSERT_EQ(bow->currProjectile, arrow);
        const std::vector<std::shared_ptr<SpecialEffect>> made = arcs();
        if (!shock) {
            EXPECT_EQ(made.size(), before);
            bow->stopSwing();
            continue;
        }
        ASSERT_EQ(made.size(), before + 1) << "one arc, moved along every step";
        // The reference stays valid after the arc has left the level, because the pointers in made
        // keep the effect alive. The checks on dead and level at the end rely on that.
        const SpecialEffect& arc = *made.back();
        // The arc is described by its two end points, so their midpoint must lie on the arrow's
        // centre; the distance between them is 8.
        EXPECT_NEAR((arc.x + arc.endX) / 2.f, arrow->getCenterX(), 0.01f);
        EXPECT_NEAR((arc.y + arc.endY) / 2.f, arrow->getCenterY(), 0.01f);
        EXPECT_NEAR(std::hypot(arc.endX - arc.x, arc.endY - arc.y), 8.f, 0.01f);
        EXPECT_FALSE(arc.finishing);

        bow->stopSwing();
        EXPECT_TRUE(arc.finishing) << "let go with the arrow, it fades out";
        for (int i = 0; i < 60; ++i)
            world->play(1);
        // (The loosed arrow may crackle with arcs of its own in flight.)
        EXPECT_TRUE(arc.dead) << "and is gone";
        EXPECT_EQ(arc.level, nullptr);
    }
}

TEST_F(WeaponCycleTest, AReloadAnimationPlaysOnceThenSwingsStartDrawn)
{
    auto crossbow = wield("xbow-reload", "bow");
    crossbow->startSwing(0, false, 0, 0.f);
    int steps = 0;
    // The second condition bounds the loop should the reload never finish.
    while (crossbow->attacking && steps < 60) {
        step(crossbow);
        ++steps;
    }
    // Keyframes 0 and 1 at 5 steps each. Unlike a finished plain swing, the weapon then stays on
    // keyframe 1 instead of going back to 0.
    EXPECT_EQ(steps, 10) << "the reload ends when keyframe bowDrawFrames - 1 has played";
    EXPECT_TRUE(crossbow->reloaded);
    EXPECT_EQ(crossbow->currentKeyframe, 1);

    crossbow->startSwing(0, false, 0, 0.f);
    EXPECT_EQ(crossbow->currentKeyframe, 1) << "the next swing skips the drawing animation";
    // Keyframe 1 with no steps left is the same state in which a bow waits after a full draw.
    EXPECT_EQ(crossbow->keyframeFramesLeft, 0);
}

TEST_F(WeaponCycleTest, ChargingHoldsAtTheChargeKeyframeAndCountsByWeaponKind)
{
    struct Case {
        const char* weapon;
        int charges;
        int steps;
        int expectedTicks;
        int fullChargeSounds;
    };
    // Where a weapon counts, the steps exceed the expected ticks, for example 130 against 120, so
    // a counter that ran past its limit would show.
    const Case cases[] = {
        { "wand", 0, 130, 120, 1 }, // counts to 120 once, one confirm sound
        { "rod", 0, 80, 0, 0 }, // a rod without charges does not count
        { "rod", 3, 80, 60, 2 }, // the sound at 14 and the one at 60
        { "", 0, 100, 90, 0 }, // any other weapon counts to 90
        { "cqc", 0, 60, 50, 0 }, // close combat: full after 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " charges " + std::to_string(c.charges));
        auto weapon = wield("charge", c.weapon);
        weapon->charges = c.charges;
        weapon->startSwing(0, false, 0, 0.f);
        weapon->charging = true;
        int soundsSeen = 0;
        for (int i = 0; i < c.steps; ++i) {
            const int count = soundEvents();
            step(weapon);
            // The number of sound events may also drop from one step to the next, so only
            // increases are added up.
            soundsSeen += std::max(0, soundEvents() - count);
        }
        EXPECT_TRUE(weapon->attacking);
        EXPECT_EQ(weapon->currentKeyframe, 0) << "held at the charge keyframe";
        EXPECT_EQ(weapon->chargeTicks, c.expectedTicks);
        EXPECT_EQ(soundsSeen, c.fullChargeSounds);
        weapon->stopSwing();
        EXPECT_FALSE(weapon->charging);
        step(weapon);
        EXPECT_EQ(weapon->currentKeyframe, 1) << "letting go moves the swing on";
        weapon->cancelAttack();
    }
}

TEST_F(WeaponCycleTest, GenericScriptsNeedTheirBitAndChangeTheScriptOnce)
{
    auto sword = wield("swing3", "sword");
    sword->useSwingScript();
    EXPECT_EQ(sword->getAttackScriptName(), "player-swing");
    EXPECT_FLOAT_EQ(sword->damageFactor, 0.8f);
    EXPECT_EQ(sword->chargeKeyframe, 1);
    // A marker value: if the next call applied the script again, the factor would be back at 0.8.
    sword->setDamageFactor(1.f);
    sword->useSwingScript();
    EXPECT_FLOAT_EQ(sword->damageFactor, 1.f) << "the second call finds the script already in place";

    sword->usePogoScript(0.5f);
    EXPECT_EQ(sword->getAttackScriptName(), "player-pogo");
    EXPECT_TRUE(sword->pogo);
    EXPECT_FLOAT_EQ(sword->damageFactor, 0.5f);

    // This sword has the bits for swing and pogo but not the one for stab, so the call leaves the
    // pogo script in place.
    sword->useStabScript();
    EXPECT_EQ(sword->getAttackScriptName(), "player-pogo") << "stab needs the close-combat bit";

    auto plain = wield("swing3", "");
    plain->useSwingScript();
    EXPECT_EQ(plain->getAttackScriptName(), "swing3") << "a weapon without properties keeps its script";
}

TEST_F(WeaponCycleTest, AScriptWithoutKeyframesIsNeverSwungOrPlaced)
{
    // The loader leaves a script without keyframes out, but the attack editor can delete every keyframe of
    // one in place: wielding and swinging it must not divide by its keyframe count.
    AttackScriptDatabase::attackScripts().insert_or_assign("empty", AttackScriptDatabase::AttackScript("empty"));
    auto weapon = wield("empty", "");
    // The swing is tried by each route in turn: a local start, a direct attack step, a remote
    // state with a frame number and the ordinary steps. With no keyframes there is nothing to
    // place, so the shapes stay empty and the queries answer 0.
    weapon->startSwing(0, false, 0, 0.f);
    weapon->stepAttack(false, false);
    weapon->setSwingState(true, 3);
    for (int i = 0; i < 5; ++i)
        step(weapon);
    EXPECT_EQ(weapon->worldShapes.size(), 0u);
    EXPECT_EQ(weapon->getFirstActiveKeyframe(), 0);
    EXPECT_EQ(weapon->getSwingDuration(), 0.f);
}

} // namespace
