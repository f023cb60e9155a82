// The player's attack scripts. The player is an 8 x 12 box; every script pivots on its centre, where the hands
// are, and the weapon's own pacing (its per-frame duration) times each keyframe's length gives the timing, so one
// script feels quick with a dagger and slow with a war hammer. The keyframe shapes only matter for a weapon
// without properties: a weapon's own shapes replace them.

#include "attacks/Content.h"
#include "attacks/Motions.h"

#include <string>
#include <utility>

namespace attackauthor {

namespace {

// The sheets are the knight's: every class has the same sheets at the same sizes, and the player draws its own
// class's pose; the names here are what the attack editor previews.
const std::string CLASS = "classes/knight/1/";
// Keyframes of a script used without weapon properties last this many steps per unit of length (a default
// weapon's pacing).
constexpr float STEPS = 5.f;

Look look(const std::string& sheet, int size = 24)
{
    Look l;
    l.sheet = CLASS + sheet;
    l.width = size;
    l.height = size;
    return l;
}

void add(AttackSet& set, AttackScriptDatabase::AttackScript script)
{
    std::string name = script.name;
    set.scripts.insert_or_assign(std::move(name), std::move(script));
}

// A plain blade for the keyframes, used when the script runs without a weapon's properties.
const Hit PLAIN { 1, 3, 1.f, 0, HitSound::BLADE };

// The stab: the sword's and the fist's main attack. Draw back, drive out in two keyframes, hold at full reach,
// recover. A 5-step weapon takes 19 steps, a 3-step dagger 10.
void addStab(AttackSet& set)
{
    Thrust t;
    t.shoulder = { 0.f, -1.f };
    t.back = -1.5f;
    t.out = 5.f;
    t.rest = 1.f;
    t.strikes = 2;
    t.windup = 1.f;
    t.strike = 0.5f;
    t.hold = 0.8f;
    t.recover = 0.8f;
    t.tilt = 10.f;
    t.firstFrame = 0;
    t.lastFrame = 5;
    std::vector<Pose> poses = thrust(t);
    poses[1].cues.push_back(soundCue("player/swing_weapon1.wav"));
    add(set, makeScript("player-stab", look("stab.png"), poses, STEPS, { blade(2.f, 14.f, 2.5f, PLAIN) }));
}

// The swing: an arc from over the shoulder down to the front, the club's, the wand's and the rod's attack and
// the sword's overhead slash. The wind-up is where a charged swing (and a channelled wand) waits; wands and rods
// cast as the weapon comes level with the ground.
void addSwing(AttackSet& set)
{
    ArcSwing a;
    a.shoulder = { 0.f, -3.f };
    a.reach = 4.f;
    a.from = -120.f;
    a.to = 40.f;
    a.overshoot = 25.f;
    a.strikes = 3;
    a.windup = 1.f;
    a.strike = 0.5f;
    a.followThrough = 1.f;
    a.settle = 0.8f;
    a.firstFrame = 0;
    a.lastFrame = 9;
    std::vector<Pose> poses = arcSwing(a);
    poses[1].cues.push_back(soundCue("player/swing_weapon2.wav"));
    poses[2].cues.push_back(wandCue({ 14.f, 0.f }));
    AttackScriptDatabase::AttackScript script
        = makeScript("player-swing", look("swing.png"), poses, STEPS, { blade(2.f, 14.f, 2.5f, PLAIN) });
    script.isOverheadSwing = true;
    add(set, std::move(script));
}

// The heavy swing of the axes: a long two-handed wind-up from behind the back, a wide arc over the head into the
// ground and a slow recovery; the arms are drawn over the weapon. A 6-step axe takes 31 steps.
void addHeavySwing(AttackSet& set)
{
    ArcSwing a;
    a.shoulder = { 0.f, -4.f };
    a.reach = 5.f;
    a.from = -165.f;
    a.to = 60.f;
    a.overshoot = 20.f;
    a.strikes = 4;
    a.windup = 1.6f;
    a.strike = 0.45f;
    a.followThrough = 1.4f;
    a.settle = 1.f;
    a.firstFrame = 0;
    a.lastFrame = 8;
    std::vector<Pose> poses = arcSwing(a);
    poses[1].cues.push_back(soundCue("player/swing_weapon5.wav"));
    poses[4].cues.push_back(shakeCue(2.f, 4, { 14.f, 0.f }, 200.f));
    Look l = look("swing_two_handed_base.png", 32);
    l.overlay = CLASS + "swing_two_handed_arms.png";
    l.overlayWidth = 32;
    l.overlayHeight = 32;
    AttackScriptDatabase::AttackScript script
        = makeScript("player-heavy-swing", l, poses, STEPS, { blade(3.f, 16.f, 4.f, PLAIN) });
    script.isOverheadSwing = true;
    add(set, std::move(script));
}

// The falling stab: the blade points down under the feet. The player sets the keyframe from its fall speed
// (0 rising fast ... 3 falling fast), so the script never advances by itself.
void addPogo(AttackSet& set)
{
    std::vector<Pose> poses;
    const float angles[] = { 70.f, 80.f, 90.f, 90.f };
    const float depth[] = { 2.f, 3.f, 4.f, 5.f };
    for (int i = 0; i < 4; ++i) {
        Pose p;
        p.angle = angles[i];
        p.hand = { 1.f - 0.3f * i, depth[i] };
        p.frame = i;
        p.active = true;
        poses.push_back(p);
    }
    AttackScriptDatabase::AttackScript script
        = makeScript("player-pogo", look("pogo.png"), poses, STEPS, { blade(2.f, 14.f, 2.5f, PLAIN) });
    script.manualAttackStep = true;
    add(set, std::move(script));
}

// The sword spin: the blade held straight out while the player turns it around itself (the player sets the
// weapon's rotation); after-images trace the circle. The player turns it for 25 steps and then takes the fall
// attack, so the script outlasts the spin even with a dagger's 3-step pacing.
void addPogoSpin(AttackSet& set)
{
    std::vector<Pose> poses;
    for (int i = 0; i < 9; ++i) {
        Pose p;
        p.hand = { 3.f, 0.f };
        p.frame = 3;
        p.active = true;
        poses.push_back(p);
    }
    poses[0].cues.push_back(soundCue("player/swing_weapon6.wav"));
    AttackScriptDatabase::AttackScript script
        = makeScript("player-pogo-spin", look("pogo.png"), poses, STEPS, { blade(2.f, 14.f, 2.5f, PLAIN) });
    script.useAfterImages = true;
    add(set, std::move(script));
}

// The fist moves besides the jab: an uppercut and a downward hammer punch, quick and short.
void addFists(AttackSet& set)
{
    const Hit fist { 1, 2, 0.8f, 0, HitSound::BLUNT };
    for (const auto& [name, angle] : { std::pair<const char*, float> { "player-cqc-up", -60.f },
             std::pair<const char*, float> { "player-cqc-down", 55.f } }) {
        Thrust t;
        t.shoulder = { 0.f, -1.f };
        t.angle = angle;
        t.back = -1.f;
        t.out = 6.f;
        t.rest = 1.f;
        t.strikes = 2;
        t.windup = 0.8f;
        t.strike = 0.5f;
        t.hold = 0.8f;
        t.recover = 0.8f;
        t.tilt = 0.f;
        t.firstFrame = 0;
        t.lastFrame = 5;
        std::vector<Pose> poses = thrust(t);
        poses[1].cues.push_back(soundCue("player/swing_weapon6.wav"));
        add(set, makeScript(name, look("stab.png"), poses, STEPS, { blade(-1.f, 5.f, 3.f, fist) }));
    }
}

// The aiming arm the ranged scripts draw, turned by the aim about the shoulder.
Look aimLook()
{
    Look l = look("aim.png");
    l.aimArm = CLASS + "aim_arm.png";
    l.aimArmWidth = 24;
    l.aimArmHeight = 24;
    return l;
}

// The bow: nock, pull, hold while drawn (the player lets go), spring back and lower. The arrow slides back with
// the string; a released arrow's strength grows with the draw.
void addBow(AttackSet& set)
{
    DrawRelease d;
    d.shoulder = { 0.f, -2.f };
    d.grip = 5.f;
    d.nock = 3.f;
    d.full = -1.f;
    d.drawKeyframes = 3;
    d.draw = 1.f;
    d.recoil = 1.f;
    d.lower = 1.f;
    d.firstFrame = 0;
    d.lastFrame = 3;
    std::vector<Pose> poses = drawRelease(d);
    poses[1].cues.push_back(soundCue("player/draw_bow1.wav"));
    poses[3].cues.push_back(soundCue("player/arrow_shoot1.wav"));
    AttackScriptDatabase::AttackScript script = makeScript("player-draw-bow", aimLook(), poses, STEPS, {});
    script.useAimOrigin = true;
    script.defaultProjectileType = 0; // an arrow
    script.bowDrawFrames = 3;
    script.manualAttackStop = true;
    script.useSeparateAmmo = true;
    add(set, std::move(script));
}

// The crossbow: the first pull winds the string (played once, then the bolt is in), after that every pull aims
// the loaded bolt at once and holds until the player lets go.
void addCrossbow(AttackSet& set)
{
    DrawRelease d;
    d.shoulder = { 0.f, -2.f };
    d.grip = 4.f;
    d.nock = 2.f;
    d.full = 2.f;
    d.drawKeyframes = 3;
    d.draw = 1.f;
    d.recoil = 0.8f;
    d.lower = 1.2f;
    d.firstFrame = 0;
    d.lastFrame = 3;
    std::vector<Pose> poses = drawRelease(d);
    // The winding: the crossbow tips down while the string is cranked back.
    poses[0].angle = 35.f;
    poses[1].angle = 20.f;
    poses[1].cues.push_back(soundCue("player/draw_bow1.wav"));
    EffectCue loaded = soundCue("misc/trap_trigger.wav");
    loaded.onlyExecuteOnWeaponReload = true;
    poses[2].cues.push_back(loaded);
    poses[3].cues.push_back(soundCue("player/arrow_shoot2.wav"));
    AttackScriptDatabase::AttackScript script = makeScript("player-draw-xbow", aimLook(), poses, STEPS, {});
    script.useAimOrigin = true;
    script.defaultProjectileType = 0;
    script.bowDrawFrames = 3;
    script.manualAttackStop = true;
    script.requireProjectileReloadAnimation = true;
    script.useSeparateAmmo = true;
    add(set, std::move(script));
}

// The throw: the hand with the bomb, boomerang, snowball or dagger winds up over the shoulder and holds there
// until the player lets go; the longer the wind-up ran, the harder the throw.
void addThrow(AttackSet& set)
{
    Throw t;
    t.shoulder = { 0.f, -3.f };
    t.windupKeyframes = 5;
    t.windup = 0.8f;
    t.from = 30.f;
    t.to = -150.f;
    t.reach = 4.f;
    t.firstFrame = 0;
    t.lastFrame = 3;
    std::vector<Pose> poses = throwing(t);
    AttackScriptDatabase::AttackScript script = makeScript("player-throw", look("throw_charge.png"), poses, STEPS, {});
    script.useAimOrigin = true;
    script.bowDrawFrames = static_cast<std::uint8_t>(poses.size());
    script.manualAttackStop = true;
    script.maintainProjectileVelocity = false; // the held item stays upright
    add(set, std::move(script));
}

} // namespace

void addPlayerScripts(AttackSet& set)
{
    addStab(set);
    addSwing(set);
    addHeavySwing(set);
    addPogo(set);
    addPogoSpin(set);
    addFists(set);
    addBow(set);
    addCrossbow(set);
    addThrow(set);
}

} // namespace attackauthor
