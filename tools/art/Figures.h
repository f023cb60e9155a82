// Figures: jointed humanoids (the player classes and the two-legged creatures) and the other creature
// builds (flyers, beasts, blobs, crawlers, fish, plants). Every figure faces right and is painted with
// role colours only, then ringed with a black outline.
#pragma once

#include "Canvas.h"
#include "Palette.h"

#include <cmath>
#include <string>

namespace art {

// Turns an action name and a frame number into one painted animation frame. For jointed figures,
// poseFor() maps the action to joint angles, classBuild() or creatureBuild() supplies proportions
// and colour roles, and Humanoid::draw() places the joints from the hip outward and paints them
// back to front. Other shapes go through drawBeast(), which gets its movement from motionFor() and
// picks the drawing by shape name. Both paths read timing from Frame, write straight to its Canvas
// and end with the outline. creatureBuild() returns false for a shape it doesn't know, so a caller
// can tell which path to take.
constexpr float PI = 3.14159265f;

// Holds references to the canvas and palette, so both must outlive the Frame. The two clocks
// differ at the end: with n = 4, t() gives 0, 0.25, 0.5, 0.75, so a loop does not show its first
// pose twice, while prog() gives 0, 1/3, 2/3, 1, so a one-shot action reaches its final pose. With
// a single frame t() is 0 and prog() is 1, which makes one-frame actions driven by prog() show
// their end state.
struct Frame {
    Canvas& c;
    const Colours& p;
    int w, h; // frame size
    int f, n; // frame index and count
    float t() const { return n > 1 ? static_cast<float>(f) / static_cast<float>(n) : 0.0f; }
    float phase() const { return 2 * PI * t(); }
    float prog() const { return n > 1 ? static_cast<float>(f) / static_cast<float>(n - 1) : 1.0f; } // 0..1 inclusive
};

// Matches k anywhere in s, so one test covers a family of action names such as "walk" and
// "walk_left". A short k can also match inside a longer, unrelated word, which makes the order of
// the tests in poseFor() matter.
inline bool has(const std::string& s, const char* k)
{
    return s.find(k) != std::string::npos;
}

// ---------------------------------------------------------------------------------------------------------
// Humanoids

enum Hat {
    HAT_NONE,
    HAT_HELM,
    HAT_WIZARD,
    HAT_HOOD,
    HAT_HORNS,
    HAT_CROWN,
    HAT_CAP,
    HAT_EARS,
    HAT_FIN,
    HAT_MASK,
    HAT_LEAVES
};
// Weapons are painted by Humanoid::weapon() from the front hand, so a pose that leaves out the
// front arm leaves out the weapon too.
enum Weapon { W_NONE, W_SWORD, W_STAFF, W_BOW, W_DAGGER, W_AXE, W_SPEAR, W_CLUB, W_CLAWS, W_BAG };

struct Build {
    float height = 18; // feet to top of head in pixels
    float headR = 3.2f;
    float torsoW = 2.6f; // torso half width
    // A radius, not a full width: arms use it as it is or at 0.9 times, and thighs at 1.1 times.
    float limb = 0.9f; // limb radius
    Hat hat = HAT_NONE;
    Weapon weapon = W_NONE;
    // With a robe the front leg is not painted at all and the back leg is mostly covered by the
    // skirt, so the leg angles show mainly through the sway of the hem.
    bool robe = false;
    bool skull = false; // bone head with dark sockets
    bool bareChest = false;
    bool tail = false;
    bool shield = false;
    bool wings = false;
    bool hunch = false;
    // Palette role indexes, not colours. The D roles go on the limbs of the far side (back hand,
    // back arm, back leg), which keeps them apart from the near ones when they cross.
    int skin = SKIN, skinD = SKIN_D, shirt = BODY, shirtD = BODY_D, legs = ACC_D, legsD = BODY_D, hair = ACC_D;
};

// Angles are in radians. For an upper arm or thigh, 0 hangs straight down, positive swings forward
// (to the right), about 1.57 is level and about 3.14 points straight up. A knee is subtracted from
// its thigh angle, so a positive knee folds the shin backward; an elbow is added to its arm angle,
// so a positive elbow brings the forearm forward and up.
struct Pose {
    float legF = 0, legB = 0, kneeF = 0, kneeB = 0;
    float armF = 0.2f, armB = -0.1f, elbowF = 0.3f, elbowB = 0.3f;
    // lean bends the torso at the hip and leaves the legs alone, while rot turns the whole figure
    // about the pivot. lift moves the finished figure up the screen in pixels, negative for down,
    // and dx shifts the hip and what hangs from it.
    float lean = 0, rot = 0, lift = 0, dx = 0;
    float weaponRel = 0.0f; // weapon angle relative to the forearm
    // Runs from 0 to 1 in the poses set here. It widens the staff's orb, or lights the hand when
    // there is no staff, and above 0.6 it changes the colour of a bare-faced figure's eye.
    float glow = 0;
    float headTilt = 0;
    // back shows the figure from behind. armsOnly paints nothing but the front arm with its
    // weapon, the counterpart of noArmF; poseFor() never sets it, so a caller that wants the arm
    // as a separate picture sets it on the returned Pose.
    bool back = false, headless = false, noArmF = false, armsOnly = false, pivotCentre = false, flat = false;
};

// Used both for figure space, where y grows upward from the feet, and for frame pixels, where y
// grows downward. Humanoid::tr() is the crossing point, so a Pt that has been through it must not
// be passed to limbL(), which would convert it again.
struct Pt {
    float x, y;
};

inline Pose poseFor(const std::string& act, const Frame& fr, bool holding)
{
    // Starts from the defaults, so a branch sets just what differs from a relaxed stand. The first
    // matching branch wins and most tests are substring matches, so a new name has to be checked
    // against the branches above its own: "jump_attack", for example, gets the jump pose, not the
    // swing.
    Pose p;
    const float ph = fr.phase(), t = fr.t(), pr = fr.prog();
    const float s = std::sin(ph);
    // Legs swing in opposite phase and each arm swings against the leg of its own side. The knee
    // bends while its leg is behind the body and stays nearly straight in front. At s = -1 with
    // amp 0.8, legF is -0.8 with kneeF 0.9, legB is 0.8 with kneeB 0.15, and armF is 0.56.
    auto walk = [&](float amp) {
        p.legF = amp * s;
        p.legB = -amp * s;
        p.kneeF = s < 0 ? -0.9f * s : 0.15f;
        p.kneeB = s > 0 ? 0.9f * s : 0.15f;
        p.armF = -0.7f * amp * s;
        p.armB = 0.7f * amp * s;
        // The bob is zero when the legs are furthest apart and 0.8 pixels when they pass each
        // other, so the body rises twice per cycle.
        p.lift = std::fabs(std::cos(ph)) * 0.8f;
    };
    if (has(act, "swim")) {
        // walk() has to run first: the lines after it replace its arm angles and its lift and keep
        // just the small leg kick.
        walk(0.4f);
        // Tips the body forward by about 72 degrees. Turning about the middle keeps the swimmer
        // centred; about the feet, the head would swing far out to the right.
        p.rot = 1.25f;
        p.armF = 2.2f + 1.2f * s;
        p.armB = 2.2f - 1.2f * s;
        p.pivotCentre = true;
        p.lift = 2 + std::sin(ph) * 1.0f;
    } else if (has(act, "walk") || has(act, "push") || has(act, "run") || has(act, "exiting") || has(act, "entering")
        || act == "move" || act == "charge") {
        // "charge" is compared as a whole word in this branch, so that "throw_charge" passes on to
        // the swing branch further down.
        walk(has(act, "run") || act == "charge" ? 0.8f : 0.55f);
        if (has(act, "push")) {
            p.lean = 0.45f;
            p.armF = p.armB = 1.4f;
            p.elbowF = p.elbowB = 0.2f;
        }
        if (has(act, "exiting") || has(act, "entering"))
            p.back = true;
    } else if (has(act, "climb") || has(act, "sliding_ladders")) {
        p.back = true;
        // Sliding down a ladder holds the climbing pose still by replacing the sine with 0, which
        // leaves both knees at 0.4 and the lift at 1.
        const float a = has(act, "sliding") ? 0 : s;
        p.armF = 2.7f + 0.35f * a;
        // The sign is negative so that the two arms spread to either side of the body, as the
        // figure is seen from behind. At a = 1 the front arm is at 3.05 and the other at -2.35, so
        // one hand reaches up while the other comes down.
        p.armB = -(2.7f - 0.35f * a);
        p.legF = 0.35f * a;
        p.legB = -0.35f * a;
        p.kneeF = 0.4f + 0.4f * a;
        p.kneeB = 0.4f - 0.4f * a;
        p.elbowF = p.elbowB = 0.2f;
        p.lift = 1 + a;
    } else if (act == "hang" || act == "wall_slide") {
        // Angles just short of 3.14 put both hands almost straight above the shoulders, and the
        // legs merely dangle with the sine.
        p.armF = 2.9f;
        p.armB = 2.7f;
        p.elbowF = p.elbowB = 0.1f;
        p.legF = 0.15f * s;
        p.legB = -0.15f * s;
        p.lift = 3;
    } else if (has(act, "crawl_ledge")) {
        p.armF = 2.8f - 1.6f * pr;
        p.armB = 2.6f - 1.6f * pr;
        p.kneeF = 1.2f * (1 - pr);
        p.legF = 0.9f * (1 - pr);
        // The figure starts 10 pixels below the ground line and ends 4 above it, while the arms
        // come down from overhead to the front and the bent leg straightens, which reads as
        // pulling up over an edge.
        p.lift = -10 + 14 * pr;
        p.lean = 0.4f * (1 - pr);
    } else if (has(act, "duck")) {
        // No lift is needed for the crouch, because draw() derives the hip height from the leg
        // angles. For a height of 18, straight legs put the hip at 6.84 and these angles bring it
        // down to about 3.0.
        p.legF = 1.3f;
        p.kneeF = 2.4f;
        p.legB = 0.9f;
        p.kneeB = 2.2f;
        p.lean = 0.35f;
        p.armF = 0.8f + 0.1f * s;
        p.armB = 0.6f;
    } else if (has(act, "jump") || act == "leap" || act == "hop") {
        // Tucked legs for the first half and stretched ones for the second. A jump with one frame
        // has prog() = 1 and so shows the stretched pose.
        if (pr < 0.5f) {
            p.legF = 0.7f;
            p.kneeF = 1.4f;
            p.legB = -0.2f;
            p.kneeB = 0.9f;
            p.armF = 2.4f;
            p.armB = 2.0f;
        } else {
            p.legF = 0.3f;
            p.kneeF = 0.3f;
            p.legB = -0.4f;
            p.kneeB = 0.5f;
            p.armF = 1.4f;
            p.armB = 1.0f;
        }
        p.lift = 2;
    } else if (has(act, "fall") || act == "flip") {
        p.armF = 2.5f + 0.2f * s;
        p.armB = 2.3f - 0.2f * s;
        p.legF = 0.3f;
        p.legB = -0.3f;
        p.kneeF = 0.6f;
        p.kneeB = 0.8f;
        p.lift = 1;
    } else if (has(act, "dead") || act == "die" || act == "death" || has(act, "unconscious") || has(act, "defeated")) {
        // The fall finishes at prog 0.625 and the remaining frames hold the body still. With six
        // frames k runs 0, 0.32, 0.64, 0.96, 1, 1. A single frame goes straight to lying down.
        const float k = fr.n > 1 ? std::min(1.0f, pr * 1.6f) : 1.0f;
        // A quarter turn backward about the feet, so the figure ends flat on its back with the
        // head to the left.
        p.rot = -1.57f * k;
        p.armF = 0.4f + 2.0f * k;
        p.armB = -0.3f;
        p.legF = 0.2f;
        p.kneeF = 0.3f * k;
        p.headless = has(act, "no_head");
    } else if (has(act, "hurt")) {
        // knocked back: the body tips back from the feet and the arms fly up to shoulder height with the forearms
        // bent back before the face, so that neither the hands nor what they hold rise over the head
        p.rot = -0.25f - 0.1f * (fr.f % 2);
        p.armF = 1.2f;
        p.armB = 0.9f;
        p.elbowF = 0.9f;
        p.elbowB = 0.7f;
        p.legF = 0.3f;
        p.legB = -0.2f;
        p.kneeF = 0.3f;
        // The shift is made at the hip, and the feet follow because the legs are placed from
        // there.
        p.dx = -1;
    } else if (act == "roll" || act == "spin" || has(act, "spin_")) {
        p.legF = 1.5f;
        p.kneeF = 2.6f;
        p.legB = 1.3f;
        p.kneeB = 2.6f;
        p.armF = 1.2f;
        p.armB = 1.0f;
        p.elbowF = 1.2f;
        // One full turn per loop, based on t() so that the last frame stops one step short of
        // upright: four frames show 0, 90, 180 and 270 degrees. With prog() the first and last
        // frames would look the same.
        p.rot = 2 * PI * t;
        p.pivotCentre = true;
        p.lift = 2;
    } else if (act == "dash") {
        p.lean = 0.55f;
        p.legF = 0.9f;
        p.kneeF = 0.6f;
        p.legB = -0.8f;
        p.kneeB = 0.2f;
        p.armF = -0.9f;
        p.armB = -1.2f;
        p.lift = 1;
    } else if (has(act, "stab") || has(act, "thrust") || act == "pogo" || has(act, "down_stab")) {
        // Out and back again: 0 on the first frame, 1 halfway and 0 at the end. The elbow
        // straightens from 0.6 to 0 as the body moves 2 pixels forward, so the reach is longest in
        // the middle of the action.
        const float k = std::sin(std::min(pr, 1.0f) * PI);
        // For a downward thrust the arm hangs at 0, so the weapon, which follows the forearm,
        // points at the ground.
        p.armF = (act == "pogo" || has(act, "down")) ? 0.0f : 1.3f + 0.3f * k;
        p.elbowF = 0.6f - 0.6f * k;
        p.dx = 2 * k;
        p.lean = 0.25f * k;
        p.legF = 0.5f;
        p.legB = -0.4f;
        p.kneeF = 0.4f;
        p.weaponRel = (act == "pogo" || has(act, "down")) ? 0.0f : 0.0f;
        if (act == "pogo") {
            p.legF = p.legB = 0.8f;
            p.kneeF = p.kneeB = 2.0f;
            p.lift = 3;
        }
    } else if (has(act, "swing") || has(act, "attack") || has(act, "smash") || has(act, "lunge") || has(act, "grab")
        || has(act, "bite") || has(act, "throw") || has(act, "shoot") || has(act, "combo")) {
        // Winding up for a throw holds the arm at the top (k = 0), and the release starts at 0.8,
        // where armF is already 0.92, so the two actions join as one movement. Other actions here
        // sweep the full arc from 3.0 overhead down to 0.4.
        const float k = has(act, "throw_charge") ? 0.0f : has(act, "throw_launch") ? 0.8f + 0.2f * pr : pr;
        p.armF = 3.0f - 2.6f * k;
        p.elbowF = 0.2f;
        p.weaponRel = -0.2f;
        p.lean = -0.15f + 0.4f * k;
        p.legF = 0.5f;
        p.legB = -0.35f;
        p.kneeF = 0.35f;
        p.dx = 1.5f * k;
        // Shooting replaces the swing with two level arms, but keeps the forward shift and the leg
        // stance set above.
        if (has(act, "shoot")) {
            p.armF = p.armB = 1.57f;
            p.elbowF = p.elbowB = 0;
            p.lean = 0;
        }
    } else if (has(act, "cast") || has(act, "chant") || has(act, "roar") || has(act, "summon") || has(act, "levitate")
        || has(act, "teleport") || has(act, "transform") || has(act, "prep") || has(act, "_to_")
        || has(act, "charging")) {
        // Moves the sine into 0..1, so the arms rise and sink without dropping below their base
        // angles and the glow stays between 0.4 and 1.
        const float k = 0.5f + 0.5f * std::sin(ph);
        p.armF = 1.6f + 0.9f * k;
        p.armB = 1.3f + 0.9f * k;
        p.elbowF = p.elbowB = 0.2f;
        // A released spell fades in step with prog() and is gone on the last frame, while the
        // other spell actions pulse with the loop.
        p.glow = has(act, "released") ? 1.0f - pr : 0.4f + 0.6f * k;
        p.lift = has(act, "levitate") ? 2 + k * 2 : 0;
    } else if (act == "defend") {
        p.armF = 1.3f;
        p.elbowF = 0.6f;
        p.legF = 0.4f;
        p.legB = -0.4f;
        p.kneeF = 0.3f;
        p.lean = 0.1f * s;
    } else if (act == "aim" || act == "aim_walk") {
        if (act == "aim_walk")
            walk(0.5f);
        // Drops the front arm together with the weapon, since arm() is what paints the weapon; a
        // separate armsOnly picture can supply them at another angle.
        p.noArmF = true;
    } else if (has(act, "sit") || has(act, "bonfire")) {
        p.legF = 1.5f;
        p.kneeF = 1.6f;
        p.legB = 1.4f;
        p.kneeB = 1.5f;
        // Folding the legs lowers the hip, but draw() still rests the lower foot on the ground
        // line, so the negative lift is what brings the seat itself down to the ground.
        p.lift = -5;
        p.armF = 0.9f;
        p.armB = 0.8f;
        p.lean = 0.1f + 0.05f * s;
    } else if (act == "lookup") {
        // Moves the eye pixel up by one, as y grows downward in drawHead(). The head disc stays
        // where it is.
        p.headTilt = -1;
        p.armF = 0.1f;
    } else if (has(act, "wall_jump")) {
        p.lean = -0.3f;
        p.armF = 2.6f;
        p.armB = 2.0f;
        p.legF = 0.8f;
        p.kneeF = 1.2f;
        p.lift = 2;
    } else { // idle and anything unnamed: breathing
        p.armF = 0.15f + 0.08f * s;
        p.armB = -0.1f - 0.05f * s;
        p.kneeF = p.kneeB = 0.05f + 0.1f * std::max(0.0f, s);
        p.legF = 0.12f;
        p.legB = -0.12f;
    }
    // Has to come after the branches: it overrides the arms of whichever action was chosen and
    // keeps its legs, lean and lift, so a figure can walk or jump with something held overhead.
    if (holding) {
        p.armF = p.armB = 3.05f;
        p.elbowF = p.elbowB = 0.05f;
    }
    return p;
}

// Paints one figure in one pose. The Build, Pose and Frame are kept as references and must live
// until draw() returns; a temporary Build or Pose works only when draw() is called in the same
// full expression. The private helpers depend on the segment lengths, hip height and pivot that
// draw() computes first, so they can't be used before it.
class Humanoid {
public:
    // footX and groundY are frame pixels and mark where the figure's origin, the ground between
    // its feet, lands on the canvas.
    Humanoid(const Build& b, const Pose& p, Frame& fr, float footX, float groundY)
        : b(b)
        , p(p)
        , fr(fr)
        , fx(footX)
        , gy(groundY)
    {
    }

    void draw()
    {
        // The ratios add up to roughly the requested height. For height 18 and a head radius of
        // 3.15, the legs take 6.84, the torso 5.04 and the head 5.83, about 17.7 in all. Changing
        // one ratio therefore changes how tall a figure stands.
        const float H = b.height;
        thigh = H * 0.19f, shin = H * 0.19f, torso = H * (b.hunch ? 0.24f : 0.28f), upper = H * 0.15f,
        lower = H * 0.15f;
        // Hip height so that the lower foot touches the ground.
        auto footDrop = [&](float a, float k) { return thigh * std::cos(a) + shin * std::cos(a - k); };
        // Uses the leg that reaches further down, so one foot rests at y = 0 and the other is at
        // or above it, whatever the two legs do. Taking the other leg would push a foot through
        // the ground.
        hipY = std::max(footDrop(p.legF, p.kneeF), footDrop(p.legB, p.kneeB));
        // Falls and knock-backs turn about the feet; rolls and swimming turn about the middle of
        // the body.
        pivot = p.pivotCentre ? Pt { 0, H * 0.5f } : Pt { 0, 0 };
        const Pt hip { p.dx, hipY };
        const float lean = p.lean + (b.hunch ? 0.35f : 0.0f);
        const Pt neck { hip.x + torso * std::sin(lean), hip.y + torso * std::cos(lean) };
        const Pt shoulder { hip.x + torso * 0.85f * std::sin(lean), hip.y + torso * 0.85f * std::cos(lean) };
        const Pt head { neck.x + b.headR * 0.9f * std::sin(lean) + (b.hunch ? b.headR * 0.5f : 0),
            neck.y + b.headR * 0.85f * std::cos(lean) };

        // The arm is placed exactly as it would be on the whole body, with the same shoulder and
        // transform, so the two pictures line up when laid over each other with the same pose and
        // foot position.
        if (p.armsOnly) {
            arm(shoulder, p.armF, p.elbowF, true);
            // the sleeve's cuff at the elbow, so the loose arm reads as part of the coat
            const Pt elbow = tr(Pt { shoulder.x + upper * std::sin(p.armF), shoulder.y - upper * std::cos(p.armF) });
            fr.c.disc(elbow.x, elbow.y, b.limb * 1.1f, fr.p[ACC]);
            fr.c.set(static_cast<int>(elbow.x), static_cast<int>(elbow.y) - 1, fr.p[ACC_L]);
            fr.c.set(static_cast<int>(elbow.x) + 1, static_cast<int>(elbow.y), fr.p[METAL_L]); // the cuff's stud
            fr.c.outline();
            return;
        }
        // Painting runs from far to near: wings, tail, back arm, back leg, torso, front leg, robe,
        // head, front arm with weapon. Later shapes cover earlier ones, so moving a call changes
        // what hides what.
        if (b.wings)
            wings(shoulder);
        if (b.tail)
            limbL(Pt { hip.x - 1, hip.y }, Pt { hip.x - H * 0.3f, hip.y - H * 0.15f + std::sin(fr.phase()) * 1.5f },
                b.limb * 0.8f, b.shirtD);
        if (!p.back)
            arm(shoulder, p.armB, p.elbowB, false);
        leg(hip, p.legB, p.kneeB, false);
        // torso
        limbL(hip, neck, b.torsoW, b.bareChest ? b.skin : b.shirt);
        // A very short upright segment, nearly as thick as the torso, shows as a band across the
        // hip. It is left out for bare-chested builds.
        if (!b.bareChest)
            limbL(Pt { hip.x, hip.y + 0.5f }, Pt { hip.x, hip.y + 1.0f }, b.torsoW * 0.95f, ACC); // belt
        leg(hip, p.legF, p.kneeF, true);
        if (b.robe)
            robe(hip, neck);
        if (!p.headless)
            drawHead(head, lean);
        // Seen from behind, neither arm is hidden by the torso, so the second arm is painted here,
        // after the head, instead of before the legs.
        if (p.back)
            arm(shoulder, p.armB, p.elbowB, false);
        if (!p.noArmF)
            arm(shoulder, p.armF, p.elbowF, true);
        // Comes last so that the ring follows the outer edge of the whole figure, weapon and hat
        // included.
        fr.c.outline();
    }

private:
    // Lift is subtracted after the turn, so it moves the figure up the screen even when the body
    // lies flat. For example, with rot = -1.57 about the feet, a point 18 above them ends 18
    // pixels to the left of footX, almost exactly on the ground line.
    Pt tr(Pt q) const
    {
        // Rotate around the pivot (positive rot tips the figure forward), then to frame pixels.
        const float c = std::cos(p.rot), s = std::sin(p.rot);
        const float x = q.x - pivot.x, y = q.y - pivot.y;
        const float rx = x * c + y * s, ry = -x * s + y * c;
        return { fx + rx + pivot.x, gy - (ry + pivot.y) - p.lift };
    }
    // Takes figure-space points and converts both ends. The same point given twice makes a dot,
    // which is how the hands and the bow's stave are painted.
    void limbL(Pt a, Pt q, float r, int role)
    {
        const Pt A = tr(a), B = tr(q);
        fr.c.limb(A.x, A.y, B.x, B.y, r, fr.p[role]);
    }
    // The shin's angle is the thigh's angle minus the knee, so with a = 1.3 and k = 2.4 the thigh
    // points forward and the shin goes back under the body at -1.1.
    void leg(Pt hip, float a, float k, bool front)
    {
        const Pt knee { hip.x + thigh * std::sin(a), hip.y - thigh * std::cos(a) };
        const Pt foot { knee.x + shin * std::sin(a - k), knee.y - shin * std::cos(a - k) };
        const int role = front ? b.legs : b.legsD;
        // The skirt stands in for the front leg. The back leg is still painted, since the robe
        // comes later and covers most of it.
        if (b.robe && front)
            return;
        limbL(hip, knee, b.limb * 1.1f, role);
        limbL(knee, foot, b.limb, role);
        limbL(foot, Pt { foot.x + 1.2f, foot.y }, b.limb * 0.8f, front ? BODY_D : OUTLINE == 0 ? ACC_D : ACC_D); // boot
    }
    // The forearm's angle is the upper arm's plus the elbow, and the weapon continues that line,
    // turned by weaponRel. Bare-chested builds use the skin roles in place of sleeves.
    void arm(Pt sh, float a, float e, bool front)
    {
        const Pt elbow { sh.x + upper * std::sin(a), sh.y - upper * std::cos(a) };
        const float fa = a + e;
        const Pt hand { elbow.x + lower * std::sin(fa), elbow.y - lower * std::cos(fa) };
        const int role = b.bareChest ? (front ? b.skin : b.skinD) : (front ? b.shirt : b.shirtD);
        limbL(sh, elbow, b.limb, role);
        limbL(elbow, hand, b.limb * 0.9f, role);
        limbL(hand, hand, b.limb * 0.9f, front ? b.skin : b.skinD);
        // Painted after the hand, so the grip lies over it.
        if (front)
            weapon(hand, fa + p.weaponRel);
        // The shield is a rectangle in frame pixels, so it stays upright when the body leans or
        // turns. It is left out when the figure is seen from behind.
        if (!front && b.shield && !p.back) {
            const Pt H = tr(hand);
            fr.c.rect(static_cast<int>(H.x) - 1, static_cast<int>(H.y) - 3, 3, 6, fr.p[ACC]);
            fr.c.rect(static_cast<int>(H.x), static_cast<int>(H.y) - 2, 1, 4, fr.p[ACC_L]);
        }
    }
    void weapon(Pt hand, float a)
    {
        const float H = b.height;
        // along() measures from the hand in the weapon's direction, with negative values behind
        // the grip, and across() steps at right angles to it. Describing the shapes with these two
        // makes them turn with the arm, and lengths given as a part of H grow with the figure.
        auto along = [&](float d) { return Pt { hand.x + d * std::sin(a), hand.y - d * std::cos(a) }; };
        auto across = [&](Pt q, float d) { return Pt { q.x + d * std::cos(a), q.y + d * std::sin(a) }; };
        switch (b.weapon) {
        case W_SWORD: {
            limbL(along(-1), along(1), 0.6f, METAL_D);
            limbL(across(along(1), -1.5f), across(along(1), 1.5f), 0.5f, ACC);
            limbL(along(1.5f), along(H * 0.45f), 0.55f, METAL_L);
            break;
        }
        case W_DAGGER:
            limbL(along(0), along(H * 0.25f), 0.5f, METAL_L);
            break;
        case W_STAFF: {
            limbL(along(-H * 0.35f), along(H * 0.4f), 0.6f, ACC_D);
            const Pt top = tr(along(H * 0.45f));
            // Drawn on the canvas directly, which is why the point goes through tr() first. The
            // orb is already lit at rest, and glow only makes it larger.
            fr.c.disc(top.x, top.y, 1.6f + p.glow, fr.p[GLOW]);
            break;
        }
        case W_BOW: {
            // Nine dots form the curved stave. u runs from -1 to 1 and the forward offset is 1.5 -
            // 1.5u², so the middle stands 1.5 ahead of the hand while the tips, 0.3 H to either
            // side, are level with it. The string runs half a pixel behind.
            for (int i = -4; i <= 4; ++i) {
                const float u = static_cast<float>(i) / 4.0f;
                const Pt q = across(along(1.5f - 1.5f * u * u), u * H * 0.3f);
                limbL(q, q, 0.5f, ACC_D);
            }
            limbL(across(along(-0.5f), -H * 0.3f), across(along(-0.5f), H * 0.3f), 0.3f, METAL_L);
            break;
        }
        case W_AXE: {
            limbL(along(-1), along(H * 0.4f), 0.6f, ACC_D);
            const Pt top = along(H * 0.35f);
            limbL(top, across(top, 2.5f), 1.4f, METAL);
            break;
        }
        case W_SPEAR: {
            limbL(along(-H * 0.3f), along(H * 0.5f), 0.5f, ACC_D);
            limbL(along(H * 0.5f), along(H * 0.62f), 0.8f, METAL_L);
            break;
        }
        case W_CLUB:
            limbL(along(0), along(H * 0.35f), 1.1f, ACC_D);
            break;
        case W_CLAWS:
            limbL(along(0), along(2.5f), 0.5f, EYE);
            break;
        case W_BAG: {
            const Pt q = tr(along(2));
            fr.c.disc(q.x, q.y + 1, 2.5f, fr.p[ACC]);
            fr.c.set(static_cast<int>(q.x), static_cast<int>(q.y), fr.p[ACC_L]);
            break;
        }
        default:
            break;
        }
        // Runs after the switch for empty-handed figures too, so a caster without a staff still
        // shows a light at the hand. The staff is excluded because its orb already shows the glow.
        if (p.glow > 0 && b.weapon != W_STAFF) {
            const Pt q = tr(along(1.5f));
            fr.c.disc(q.x, q.y, 1.0f + 1.5f * p.glow, fr.p[GLOW]);
        }
    }
    // The skirt is a four-sided shape made of two triangles, from the middle of the torso to a hem
    // half a pixel above the ground. The hem swings with the front leg: at height 18 and legF =
    // 0.55 it moves about 0.75 pixels.
    void robe(Pt hip, Pt neck)
    {
        const float H = b.height;
        const float sway = std::sin(p.legF) * H * 0.08f;
        const Pt a = tr(Pt { neck.x - b.torsoW, (hip.y + neck.y) * 0.5f }),
                 q = tr(Pt { neck.x + b.torsoW, (hip.y + neck.y) * 0.5f });
        const Pt l = tr(Pt { -H * 0.2f + sway, 0.5f }), r = tr(Pt { H * 0.22f + sway, 0.5f });
        fr.c.triangle(a.x, a.y, q.x, q.y, l.x, l.y, fr.p[b.shirt]);
        fr.c.triangle(q.x, q.y, r.x, r.y, l.x, l.y, fr.p[b.shirt]);
        fr.c.line(l.x, l.y - 1, r.x, r.y - 1, fr.p[ACC]);
    }
    // A single triangle, painted before the rest so the body covers its root. The tip moves up and
    // down by 0.18 H, about 3.2 pixels at height 18.
    void wings(Pt sh)
    {
        const float H = b.height, flap = std::sin(fr.phase()) * 0.6f;
        const Pt base = tr(Pt { sh.x - 1, sh.y - 1 });
        const Pt tip = tr(Pt { sh.x - H * 0.45f, sh.y + H * 0.25f + flap * H * 0.3f });
        const Pt low = tr(Pt { sh.x - H * 0.25f, sh.y - H * 0.2f });
        fr.c.triangle(base.x, base.y, tip.x, tip.y, low.x, low.y, fr.p[ACC_D]);
    }
    // Works in frame pixels around the converted centre, with y downward. The head's position
    // follows lean and rot, but its features stay upright, so a lying figure's face is not turned.
    void drawHead(Pt hc, float lean)
    {
        const Pt c = tr(hc);
        const float r = b.headR;
        const Colours& P = fr.p;
        // Rounds down instead of casting directly, because a cast cuts toward zero and would move
        // points with negative coordinates by a pixel: -0.3 becomes -1 here, not 0.
        auto px = [&](float x, float y, int role) {
            fr.c.set(static_cast<int>(std::floor(c.x + x)), static_cast<int>(std::floor(c.y + y)), P[role]);
        };
        // A bone head is finished here, so it gets neither hair nor a hat, whatever the Build
        // says, and its sockets stay dark when glow is high.
        if (b.skull) {
            fr.c.disc(c.x, c.y, r, P[BODY_L]);
            fr.c.rect(static_cast<int>(c.x), static_cast<int>(c.y + r * 0.4f), static_cast<int>(r), 2, P[BODY_L]);
            if (!p.back) {
                px(r * 0.35f, -r * 0.15f + p.headTilt, PUPIL);
                px(r * 0.35f + 1, -r * 0.15f + p.headTilt, PUPIL);
                px(-r * 0.2f, -r * 0.15f + p.headTilt, PUPIL);
            }
            return;
        }
        fr.c.disc(c.x, c.y, r, P[b.skin]);
        if (p.back) {
            fr.c.disc(c.x, c.y - 0.5f, r, P[b.hair]);
        } else {
            // hair at the back of the head, eye at the front
            fr.c.ellipse(c.x - r * 0.5f, c.y - r * 0.4f, r * 0.7f, r * 0.8f, P[b.hair]);
            px(r * 0.45f, -r * 0.1f + p.headTilt, p.glow > 0.6f ? GLOW : PUPIL);
        }
        switch (b.hat) {
        case HAT_HELM:
            // The helmet covers the eye painted above, so a dark pixel is set again at the head's
            // centre row. That pixel ignores glow and headTilt.
            fr.c.ellipse(c.x, c.y - r * 0.35f, r * 1.1f, r * 0.8f, P[METAL]);
            fr.c.rect(
                static_cast<int>(c.x - r), static_cast<int>(c.y - r * 0.35f), static_cast<int>(r * 2), 1, P[METAL_L]);
            if (!p.back)
                px(r * 0.5f, 0, PUPIL);
            break;
        case HAT_WIZARD: {
            fr.c.rect(static_cast<int>(c.x - r * 1.4f), static_cast<int>(c.y - r * 0.7f), static_cast<int>(r * 2.8f), 1,
                P[ACC]);
            fr.c.triangle(c.x - r, c.y - r * 0.6f, c.x + r, c.y - r * 0.6f,
                c.x - r * 1.2f - std::sin(fr.phase()) * 0.5f, c.y - r * 3.0f, P[ACC]);
            break;
        }
        // The hood is painted over the face, then a smaller skin-coloured opening is set towards
        // the front, and the eye is added again inside it.
        case HAT_HOOD:
            fr.c.ellipse(c.x - r * 0.25f, c.y - r * 0.2f, r * 1.15f, r * 1.1f, P[ACC]);
            fr.c.ellipse(c.x + r * 0.35f, c.y + r * 0.1f, r * 0.55f, r * 0.6f, P[b.skin]);
            if (!p.back)
                px(r * 0.45f, 0, PUPIL);
            break;
        case HAT_HORNS:
            fr.c.triangle(c.x - r * 0.6f, c.y - r * 0.6f, c.x, c.y - r * 0.8f, c.x - r * 1.2f, c.y - r * 2.0f, P[EYE]);
            fr.c.triangle(
                c.x + r * 0.2f, c.y - r * 0.7f, c.x + r * 0.8f, c.y - r * 0.5f, c.x + r * 1.0f, c.y - r * 1.9f, P[EYE]);
            break;
        case HAT_CROWN:
            fr.c.rect(static_cast<int>(c.x - r), static_cast<int>(c.y - r - 1), static_cast<int>(r * 2), 2, P[ACC_L]);
            // Three points, at the left edge, the middle and the right edge of the head.
            for (int i = 0; i < 3; ++i)
                fr.c.set(static_cast<int>(c.x - r + i * r), static_cast<int>(c.y - r - 2), P[ACC_L]);
            break;
        case HAT_CAP:
            fr.c.ellipse(c.x, c.y - r * 0.45f, r, r * 0.65f, P[ACC]);
            fr.c.rect(static_cast<int>(c.x), static_cast<int>(c.y - r * 0.4f), static_cast<int>(r * 1.5f), 1, P[ACC_D]);
            fr.c.line(c.x - r * 0.5f, c.y - r, c.x - r * 1.6f, c.y - r * 1.8f, P[ACC_L]);
            break;
        case HAT_EARS:
            // a long pointed ear swept back, and the hooked nose in front
            fr.c.triangle(c.x - r * 0.9f, c.y - r * 0.05f, c.x - r * 0.1f, c.y - r * 0.45f, c.x - r * 2.4f,
                c.y - r * 1.1f, P[b.skin]);
            if (!p.back)
                px(r * 1.05f, r * 0.15f, b.skin);
            break;
        case HAT_FIN:
            fr.c.triangle(
                c.x - r, c.y - r * 0.3f, c.x + r * 0.4f, c.y - r * 0.9f, c.x - r * 1.3f, c.y - r * 2.0f, P[ACC]);
            break;
        case HAT_MASK:
            fr.c.rect(static_cast<int>(c.x - r * 0.4f), static_cast<int>(c.y - r * 1.3f), static_cast<int>(r * 1.6f),
                static_cast<int>(r * 2.5f), P[ACC]);
            px(r * 0.6f, -r * 0.3f, EYE);
            fr.c.rect(static_cast<int>(c.x), static_cast<int>(c.y + r * 0.5f), static_cast<int>(r), 1, P[PUPIL]);
            break;
        case HAT_LEAVES:
            // Four overlapping discs, 0.7 of the radius apart, with the second and fourth a pixel
            // higher to give an uneven top.
            for (int i = 0; i < 4; ++i)
                fr.c.disc(c.x - r + i * r * 0.7f, c.y - r * 0.9f - (i % 2), r * 0.55f, P[ACC]);
            break;
        default:
            break;
        }
        (void)lean;
    }

    const Build& b;
    const Pose& p;
    Frame& fr;
    float fx, gy;
    // Zero until draw() fills them in. tr() itself needs only the pivot, but the limb helpers
    // would collapse to a point without these lengths.
    float thigh = 0, shin = 0, torso = 0, upper = 0, lower = 0, hipY = 0;
    Pt pivot { 0, 0 };
};

// Proportions follow from the height. An unknown class name is no error: it gives a plain figure
// with no hat and no weapon.
inline Build classBuild(const std::string& cls, float H)
{
    Build b;
    b.height = H;
    b.headR = H * 0.175f;
    b.torsoW = H * 0.13f;
    // The floor keeps limbs visible on small figures: a height of 10 would give 0.5 and gets 0.7,
    // while 18 gives 0.9.
    b.limb = std::max(0.7f, H * 0.05f);
    if (cls == "knight") {
        b.hat = HAT_HELM, b.weapon = W_SWORD, b.shield = true, b.legs = METAL_D, b.legsD = METAL_D;
    } else if (cls == "rogue") {
        b.hat = HAT_HOOD, b.weapon = W_DAGGER, b.legs = BODY_D, b.legsD = BODY_D;
    } else if (cls == "mage") {
        b.hat = HAT_WIZARD, b.weapon = W_STAFF, b.robe = true;
    } else if (cls == "deprived") {
        b.bareChest = true, b.weapon = W_CLUB, b.legs = BODY, b.legsD = BODY_D;
    } else if (cls == "ranger") {
        b.hat = HAT_CAP, b.weapon = W_BOW, b.legs = ACC_D;
    } else if (cls == "skeleton") {
        // Painted bones take the body roles for skin, shirt and legs alike, and the limb set below
        // replaces the common one with a thinner value and a lower floor.
        b.skull = true, b.weapon = W_SWORD, b.skin = BODY_L, b.skinD = BODY, b.shirt = BODY, b.shirtD = BODY_D,
        b.legs = BODY, b.legsD = BODY_D;
        b.limb = std::max(0.6f, H * 0.04f);
    }
    return b;
}

// Two-legged creature builds by shape name; false when the shape is not two-legged.
inline bool creatureBuild(const std::string& shape, float H, Build& b)
{
    // b is reset and partly filled even when the function later returns false, so a caller must
    // not expect its old contents to survive. Some names also exist in classBuild() but get other
    // colour roles here.
    b = Build();
    b.height = H;
    b.headR = H * 0.17f;
    b.torsoW = H * 0.13f;
    b.limb = std::max(0.7f, H * 0.05f);
    b.legs = BODY_D;
    b.legsD = BODY_D;
    // A branch may replace the common proportions as well as the colours: here the head radius
    // goes from 0.17 to 0.23 of the height.
    if (shape == "goblin") {
        b.skin = BODY_L, b.skinD = BODY, b.hat = HAT_EARS, b.weapon = W_DAGGER, b.headR = H * 0.23f, b.shirt = ACC,
        b.shirtD = ACC_D, b.hair = BODY;
    } else if (shape == "knight") {
        b.hat = HAT_HELM, b.weapon = W_SWORD, b.shield = true, b.skin = METAL, b.skinD = METAL_D, b.legs = METAL_D;
    } else if (shape == "mage") {
        b.hat = HAT_HOOD, b.robe = true, b.weapon = W_STAFF, b.skin = SKIN;
    } else if (shape == "rogue") {
        b.hat = HAT_HOOD, b.weapon = W_DAGGER, b.shirt = BODY, b.legs = BODY_D;
    } else if (shape == "merchant") {
        b.hat = HAT_CAP, b.weapon = W_BAG, b.torsoW = H * 0.19f, b.shirt = BODY, b.shirtD = BODY_D, b.legs = ACC_D,
        b.legsD = ACC_D, b.hair = SKIN_D;
    } else if (shape == "brute") {
        b.hat = HAT_CROWN, b.weapon = W_AXE, b.torsoW = H * 0.2f, b.limb = H * 0.08f, b.skin = BODY_L, b.skinD = BODY,
        b.bareChest = true, b.hunch = true;
    } else if (shape == "golem") {
        b.torsoW = H * 0.2f, b.limb = H * 0.09f, b.skin = BODY_L, b.skinD = BODY, b.bareChest = true,
        b.headR = H * 0.15f;
    } else if (shape == "zombie") {
        b.skin = BODY_L, b.skinD = BODY, b.shirt = ACC, b.shirtD = ACC_D, b.hunch = true, b.weapon = W_CLAWS;
    } else if (shape == "skeleton") {
        b.skull = true, b.skin = BODY_L, b.skinD = BODY, b.shirt = BODY, b.shirtD = BODY_D, b.weapon = W_SWORD;
        b.limb = std::max(0.6f, H * 0.035f);
    } else if (shape == "imp") {
        b.skin = BODY_L, b.skinD = BODY, b.bareChest = true, b.hat = HAT_HORNS, b.tail = true, b.weapon = W_CLAWS,
        b.headR = H * 0.2f;
    } else if (shape == "fishman") {
        b.skin = BODY_L, b.skinD = BODY, b.bareChest = true, b.hat = HAT_FIN, b.weapon = W_SPEAR;
    } else if (shape == "tiki") {
        b.hat = HAT_MASK, b.skin = SKIN, b.bareChest = true, b.weapon = W_SPEAR, b.legs = ACC_D;
    } else if (shape == "demon") {
        b.skin = BODY_L, b.skinD = BODY, b.hat = HAT_HORNS, b.wings = true, b.weapon = W_SWORD, b.bareChest = true;
    } else if (shape == "treant") {
        b.skin = BODY_L, b.skinD = BODY, b.bareChest = true, b.hat = HAT_LEAVES, b.limb = H * 0.07f;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Other creature builds. Common motion: idle bobs, walk/fly cycles, attack lunges, hurt tilts, dead flattens.

struct Motion {
    // bob is pixels upward, lunge pixels to the right, and squash a height factor where 1 is the
    // resting shape. drawBeast() applies them shape by shape, so a value set here does not move
    // every build.
    float bob = 0, lunge = 0, squash = 1, flap = 0, tilt = 0, glow = 0;
    bool dead = false, hurt = false, open = false;
};

// Names are compared whole, unlike in poseFor(), so a variant such as "walk_left" falls through to
// the idle bob.
inline Motion motionFor(const std::string& act, const Frame& fr)
{
    Motion m;
    const float s = std::sin(fr.phase());
    m.flap = s;
    if (act == "walk" || act == "fly") {
        m.bob = std::fabs(s) * 1.5f;
    } else if (act == "attack") {
        // Forward and back in one action, furthest at 3 pixels halfway through. A single-frame
        // attack has prog() = 1, so it shows no lunge, but the mouth is open.
        m.lunge = std::sin(fr.prog() * PI) * 3;
        m.open = fr.prog() > 0.3f;
    } else if (act == "jump") {
        // A crouch on the ground in the first half, then a stretched body 3 pixels up.
        m.squash = fr.prog() < 0.5f ? 0.75f : 1.2f;
        m.bob = fr.prog() < 0.5f ? 0 : 3;
    } else if (act == "hurt") {
        m.hurt = true;
        m.tilt = (fr.f % 2) ? -0.3f : -0.15f;
        m.lunge = (fr.f % 2) ? -2.5f : -1.5f; // knocked back
    } else if (act == "dead") {
        m.dead = true;
        // Sinks to 0.45 of the height by two thirds of the action and holds there.
        m.squash = 1.0f - 0.55f * std::min(1.0f, fr.prog() * 1.5f);
    } else if (act == "cast") {
        m.glow = 0.5f + 0.5f * s;
        m.bob = 1 + s;
    } else {
        // Shifted and halved so that it stays within 0..1: the body rises from its resting place
        // and never goes below it.
        m.bob = (s + 1) * 0.5f;
    }
    return m;
}

// A small eye is one pixel. The big one is two pixels wide with a dark pixel beneath the right
// half, so its caller should check that the body is large enough.
inline void eye(Canvas& c, const Colours& p, float x, float y, bool big = false)
{
    c.set(static_cast<int>(x), static_cast<int>(y), p[EYE]);
    if (big) {
        c.set(static_cast<int>(x) + 1, static_cast<int>(y), p[EYE]);
        c.set(static_cast<int>(x) + 1, static_cast<int>(y) + 1, p[PUPIL]);
    }
}

inline void drawBeast(Frame& fr, const std::string& shape, const std::string& act)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const Motion m = motionFor(act, fr);
    const float W = static_cast<float>(fr.w), Hh = static_cast<float>(fr.h);
    // The base size is limited by the height as well as the width. A 32 by 16 frame uses 22.4, not
    // 32, so a wide frame does not make a creature too tall.
    const float s = std::min(W, Hh * 1.4f);
    const float ph = fr.phase();
    // Standing on the second row from the bottom leaves the last row free for the outline.
    const float ground = Hh - 2;

    if (shape == "bat" || shape == "bird" || shape == "dragon" || shape == "drone") {
        // Flyers are placed from the middle of the frame, not from the ground. A dead one sinks as
        // squash falls: in a frame 16 high it ends about 2.6 pixels lower.
        const float cx = W * 0.5f + m.lunge, cy = Hh * 0.5f - m.bob + (m.dead ? Hh * 0.3f * (1 - m.squash) : 0);
        const float body = s * (shape == "dragon" ? 0.22f : shape == "bird" ? 0.16f : shape == "bat" ? 0.2f : 0.15f);
        const float up = (m.dead ? -0.2f : act == "idle" && shape == "bat" && has(act, "hang") ? 0 : m.flap);
        // wings: two triangles whose tips move with the flap
        const float span = s * (shape == "drone" ? 0.25f : shape == "bat" ? 0.5f : 0.45f);
        const Rgba wingC = P[shape == "drone" ? METAL : ACC_D], wingL = P[shape == "drone" ? METAL_L : BODY];
        // Wings come before the body so that it covers their roots. y grows downward, so a
        // positive flap takes the tips up.
        c.triangle(cx - body * 0.3f, cy - body * 0.2f, cx + body * 0.3f, cy - body * 0.2f, cx - span * 0.8f,
            cy - span * 0.9f * up, wingC);
        c.triangle(cx - body * 0.3f, cy, cx + body * 0.5f, cy - body * 0.2f, cx + span * 0.7f,
            cy - span * 0.9f * up - 1, wingL);
        if (shape == "dragon") {
            c.limb(cx - body, cy + body * 0.2f, cx - body * 2.2f, cy + body * 0.6f + std::sin(ph) * 2, body * 0.35f,
                P[BODY_D]); // tail
            c.ellipse(cx, cy, body * 1.2f, body * 0.8f, P[BODY]);
            c.ellipse(cx, cy + body * 0.3f, body * 0.8f, body * 0.4f, P[BODY_L]);
            c.limb(cx + body * 0.8f, cy - body * 0.3f, cx + body * 1.6f, cy - body * 0.9f, body * 0.35f, P[BODY]);
            c.ellipse(cx + body * 1.9f, cy - body * 1.0f, body * 0.6f, body * 0.45f, P[BODY]);
            c.triangle(cx + body * 1.7f, cy - body * 1.3f, cx + body * 1.9f, cy - body * 1.3f, cx + body * 1.3f,
                cy - body * 2.0f, P[EYE]);
            eye(c, P, cx + body * 2.0f, cy - body * 1.15f);
            // The fire is a disc in front of the mouth. Casting adds up to 2 pixels to its radius,
            // while an attack keeps it at 1.5.
            if (m.open || act == "cast")
                c.disc(cx + body * 2.6f, cy - body * 0.9f, 1.5f + m.glow * 2, P[GLOW]);
        } else if (shape == "drone") {
            c.disc(cx, cy, body * 1.2f, P[METAL]);
            c.disc(cx, cy, body * 0.9f, P[BODY]);
            c.disc(cx + body * 0.3f, cy, body * 0.45f, P[m.open || act == "attack" ? GLOW : EYE]);
            c.line(cx, cy + body, cx, cy + body * 1.8f, P[METAL_D]);
        } else {
            c.ellipse(cx, cy, body, body * 1.1f, P[BODY]);
            c.ellipse(cx + body * 0.2f, cy + body * 0.3f, body * 0.6f, body * 0.5f, P[BODY_L]);
            if (shape == "bat") {
                c.triangle(cx - body * 0.6f, cy - body * 0.6f, cx - body * 0.1f, cy - body * 0.8f, cx - body * 0.5f,
                    cy - body * 1.6f, P[BODY]);
                c.triangle(cx + body * 0.1f, cy - body * 0.8f, cx + body * 0.6f, cy - body * 0.6f, cx + body * 0.5f,
                    cy - body * 1.6f, P[BODY]);
                eye(c, P, cx + body * 0.3f, cy - body * 0.2f);
                eye(c, P, cx - body * 0.2f, cy - body * 0.2f);
            } else {
                c.disc(cx + body * 0.8f, cy - body * 0.9f, body * 0.6f, P[SKIN]);
                c.ellipse(cx + body * 0.5f, cy - body * 1.3f, body * 0.6f, body * 0.35f, P[ACC]);
                eye(c, P, cx + body * 1.0f, cy - body * 0.95f);
                c.limb(cx, cy + body, cx + body * 0.2f, cy + body * 1.6f, 0.6f, P[ACC_L]);
            }
        }
    } else if (shape == "hound" || shape == "rat" || shape == "tortoise" || shape == "chicken" || shape == "dog") {
        // Everything is derived from the length L and the ground. For a hound in a 20 by 16 frame,
        // L is 12, the body is 3.84 high and the legs 3.6, which puts the body's centre at 8.48.
        const float L = s * (shape == "rat" ? 0.5f : shape == "chicken" ? 0.35f : 0.6f);
        const float bodyH = L * (shape == "tortoise" ? 0.45f : shape == "chicken" ? 0.6f : 0.32f);
        const float legH = shape == "tortoise" ? L * 0.15f : L * 0.3f;
        const float cx = W * 0.5f + m.lunge;
        float cy = ground - legH - bodyH * 0.5f - (act == "jump" ? 3 : 0);
        // A dead animal has no legs painted, so its centre is worked out again from the body
        // alone; otherwise it would float at leg height.
        if (m.dead)
            cy = ground - bodyH * 0.45f;
        const float stride = (act == "walk" || act == "attack") ? std::sin(ph) * L * 0.18f : 0;
        if (!m.dead && shape != "chicken") {
            // Front and hind pairs. Within a pair the two feet move by the same stride in opposite
            // directions, so they cross under the body.
            for (int i = 0; i < 2; ++i) {
                const float lx = cx + (i ? L * 0.32f : -L * 0.32f);
                c.limb(lx, cy, lx + stride, ground, std::max(0.7f, L * 0.06f), P[BODY_D]);
                c.limb(lx - 1, cy, lx - 1 - stride, ground, std::max(0.7f, L * 0.06f), P[BODY]);
            }
        } else if (!m.dead) {
            c.line(cx, cy, cx + stride, ground, P[ACC_L]);
            c.line(cx + 1, cy, cx + 1 - stride, ground, P[ACC_L]);
        }
        // tail
        c.limb(cx - L * 0.5f, cy - bodyH * 0.2f, cx - L * 0.75f, cy - bodyH * (0.3f + 0.3f * std::sin(ph)),
            std::max(0.6f, L * 0.05f), P[shape == "hound" ? ACC : BODY_D]);
        if (shape == "tortoise") {
            c.ellipse(cx, cy, L * 0.5f, bodyH * 0.8f, P[ACC]);
            c.ellipse(cx, cy - 1, L * 0.38f, bodyH * 0.55f, P[ACC_L]);
            c.rect(static_cast<int>(cx - L * 0.5f), static_cast<int>(cy + bodyH * 0.3f), static_cast<int>(L), 2,
                P[BODY_D]);
        } else {
            c.ellipse(cx, cy, L * 0.5f, bodyH * (m.dead ? 0.5f : 0.6f), P[BODY]);
            c.ellipse(cx + L * 0.05f, cy + bodyH * 0.2f, L * 0.35f, bodyH * 0.3f, P[BODY_L]);
        }
        const float hx = cx + L * (shape == "chicken" ? 0.2f : 0.5f),
                    hy = cy - bodyH * (shape == "chicken" ? 0.9f : 0.5f) + (m.dead ? bodyH * 0.5f : 0);
        const float hr = L * (shape == "rat" ? 0.18f : 0.2f);
        c.disc(hx, hy, hr, P[BODY]);
        c.ellipse(hx + hr * 0.9f, hy + hr * 0.3f, hr * 0.7f, hr * 0.45f, P[shape == "chicken" ? ACC_L : BODY_L]);
        if (shape == "chicken")
            c.disc(hx - hr * 0.2f, hy - hr, hr * 0.5f, P[ACC]);
        else
            c.triangle(hx - hr * 0.6f, hy - hr * 0.5f, hx, hy - hr * 0.7f, hx - hr * 0.6f, hy - hr * 1.7f, P[BODY_D]);
        // Comes after the head and muzzle, which would otherwise cover these pixels.
        if (!m.dead)
            eye(c, P, hx + hr * 0.3f, hy - hr * 0.2f);
        else // a closed eye and the tongue out
            c.set(static_cast<int>(hx + hr * 0.3f), static_cast<int>(hy - hr * 0.2f), P[PUPIL]),
                c.set(static_cast<int>(hx + hr * 1.4f), static_cast<int>(hy + hr * 0.7f), P[EYE]);
        if (m.open && shape == "hound")
            c.rect(
                static_cast<int>(hx + hr * 0.6f), static_cast<int>(hy + hr * 0.5f), static_cast<int>(hr), 1, P[PUPIL]);
        if (shape == "hound" && act != "dead")
            for (int i = 0; i < 3; ++i)
                c.set(static_cast<int>(cx - L * 0.3f + i * L * 0.2f), static_cast<int>(cy - bodyH * 0.6f), P[GLOW]);
    } else if (shape == "slime" || shape == "blob" || shape == "wisp" || shape == "ghost" || shape == "pumpkin") {
        const float r = s * (shape == "wisp" ? 0.2f : shape == "blob" ? 0.38f : 0.33f);
        float squash = m.squash, bob = m.bob;
        if (shape == "slime" && act == "jump") {
            // the game shows frame 0 falling, 1 rising and 2 for the leap at a target: drawn out a little, drawn
            // out tall, and balled up
            static const float sq[3] = { 1.05f, 1.22f, 1.11f }, lift[3] = { 2.0f, 3.0f, 2.5f };
            squash = sq[fr.f % 3];
            bob = lift[fr.f % 3];
        }
        const float ry
            = r * squash * (shape == "slime" ? 0.8f : 1.0f) * (1 + (act == "walk" ? 0.12f * std::sin(ph) : 0));
        // Width goes the other way from height: squash 1.2 gives 0.8 of the width and 0.45 gives
        // 1.55, so the body seems to keep its bulk when it flattens or stretches.
        const float rx = r * (2 - squash) * (1 - (act == "walk" ? 0.1f * std::sin(ph) : 0));
        const bool floats = shape == "wisp" || shape == "ghost";
        const float cx = W * 0.5f + m.lunge;
        // Grounded shapes are placed by their own half height, so the underside stays on the
        // ground as they flatten. Floating ones hang around the middle of the frame instead.
        const float cy = floats ? Hh * 0.5f - bob : ground - ry - bob;
        if (shape == "wisp") {
            c.disc(cx, cy, r * 1.35f + std::sin(ph) * 0.8f, P[GLOW]);
            c.disc(cx, cy, r, P[BODY_L]);
            c.disc(cx, cy, r * 0.5f, P[EYE]);
            c.disc(cx - r * 0.6f, cy + r * 0.7f, r * 0.35f, P[ACC_L]); // a spark trailing below
            c.set(static_cast<int>(cx - r * 0.2f), static_cast<int>(cy - r * 0.3f), P[METAL_L]);
        } else if (shape == "ghost") {
            c.ellipse(cx, cy, rx, ry, P[BODY_L]);
            // Three tails side by side cover nearly the full width. Adding i to the phase makes
            // them wave one after another.
            for (int i = 0; i < 3; ++i)
                c.triangle(cx - rx + i * rx * 0.66f, cy, cx - rx + (i + 1) * rx * 0.66f, cy,
                    cx - rx + (i + 0.5f) * rx * 0.66f + std::sin(ph + i) * 1.5f, cy + ry * 1.4f, P[BODY_L]);
            c.ellipse(cx + rx * 0.1f, cy + ry * 0.5f, rx * 0.7f, ry * 0.3f, P[BODY]); // the fading hem
            c.rect(static_cast<int>(cx), static_cast<int>(cy - ry * 0.3f), 2, 2, P[PUPIL]);
            c.set(static_cast<int>(cx), static_cast<int>(cy - ry * 0.3f), P[GLOW]);
            c.rect(static_cast<int>(cx + rx * 0.5f), static_cast<int>(cy - ry * 0.3f), 2, 2, P[PUPIL]);
            if (m.open)
                c.ellipse(cx + rx * 0.35f, cy + ry * 0.35f, 1.5f, 2, P[PUPIL]);
        } else if (shape == "pumpkin") {
            c.ellipse(cx, cy, rx, ry, P[ACC]);
            c.ellipse(cx, cy, rx * 0.45f, ry, P[ACC_L]);
            c.rect(static_cast<int>(cx - 1), static_cast<int>(cy - ry - 2), 2, 3, P[BODY_D]);
            c.triangle(cx + rx * 0.1f, cy - ry * 0.3f, cx + rx * 0.5f, cy - ry * 0.3f, cx + rx * 0.3f, cy - ry * 0.6f,
                P[GLOW]);
            c.rect(static_cast<int>(cx - rx * 0.2f), static_cast<int>(cy + ry * 0.2f), static_cast<int>(rx * 0.8f), 2,
                P[GLOW]);
        } else {
            c.ellipse(cx, cy, rx, ry, P[BODY]);
            c.ellipse(cx - rx * 0.25f, cy - ry * 0.35f, rx * 0.35f, ry * 0.3f, P[BODY_L]);
            c.ellipse(cx + rx * 0.1f, cy + ry * 0.5f, rx * 0.8f, ry * 0.3f, P[BODY_D]);
            if (!m.dead) {
                // The big eye needs a radius above 6, which for a slime means a base size over
                // about 18.
                eye(c, P, cx + rx * 0.25f, cy - ry * 0.1f, r > 6);
                eye(c, P, cx + rx * 0.6f, cy - ry * 0.1f, r > 6);
            }
            if (shape == "blob")
                for (int i = 0; i < 4; ++i) {
                    // Four arms a quarter turn apart circle the body once per loop, so the last
                    // frame leads back into the first without a jump.
                    const float a = ph + i * PI * 0.5f;
                    c.limb(cx + std::cos(a) * rx * 0.7f, cy + std::sin(a) * ry * 0.7f, cx + std::cos(a) * rx * 1.25f,
                        cy + std::sin(a) * ry * 1.2f, 1.2f, P[ACC]);
                }
        }
        // Shared by this whole group: while casting, a light grows above the body.
        if (m.glow > 0)
            c.disc(cx, cy - ry - 2, 1 + m.glow * 2, P[GLOW]);
    } else if (shape == "spider" || shape == "bug") {
        const float r = s * 0.2f;
        const float cx = W * 0.5f + m.lunge, cy = ground - r * (m.dead ? 0.6f : 1.4f) - m.bob;
        const int legs = shape == "spider" ? 4 : 3;
        // Legs are spread evenly about the centre; four give offsets of -0.9, -0.3, 0.3 and 0.9 r.
        // They bend at a knee above the body and then reach out to the ground. The 1.7 step in
        // phase keeps them from moving together.
        for (int i = 0; i < legs; ++i) {
            const float off = (i - (legs - 1) * 0.5f) * r * 0.6f;
            const float k = (act == "walk" || act == "jump") ? std::sin(ph + i * 1.7f) * r * 0.3f : 0;
            const float kx = cx + off * 1.6f, ky = cy - r * 0.9f;
            c.line(cx + off * 0.5f, cy, kx + k, ky, P[BODY_D]);
            c.line(kx + k, ky, cx + off * 2.3f + k, m.dead ? cy : ground, P[BODY_D]);
        }
        c.ellipse(cx - r * 0.6f, cy, r * 1.1f, r * 0.9f, P[BODY]);
        c.ellipse(cx - r * 0.8f, cy - r * 0.3f, r * 0.4f, r * 0.3f, P[ACC]);
        c.disc(cx + r * 0.6f, cy + r * 0.1f, r * 0.6f, P[BODY_D]);
        if (!m.dead) {
            eye(c, P, cx + r * 0.8f, cy - r * 0.1f);
            eye(c, P, cx + r * 0.5f, cy - r * 0.2f);
        }
        if (shape == "bug")
            c.ellipse(cx - r * 0.4f, cy - r * (1.0f + 0.4f * std::fabs(m.flap)), r * 0.9f, r * 0.35f, P[GLOW]);
    } else if (shape == "fish") {
        const float L = s * 0.38f, cx = W * 0.5f + m.lunge, cy = Hh * 0.5f + std::sin(ph) * 0.8f;
        // Mirrors the belly, fin and eye top to bottom, so a dead fish floats belly up. The tail
        // is symmetrical and needs no flip.
        const float flip = m.dead ? -1.0f : 1.0f;
        c.triangle(cx - L * 0.5f, cy, cx - L, cy - L * 0.4f + std::sin(ph) * 1.5f, cx - L,
            cy + L * 0.4f + std::sin(ph) * 1.5f, P[ACC]);
        c.ellipse(cx, cy, L * 0.6f, L * 0.38f, P[BODY]);
        c.ellipse(cx, cy + flip * L * 0.15f, L * 0.45f, L * 0.15f, P[BODY_L]);
        c.triangle(cx - L * 0.2f, cy - L * 0.3f * flip, cx + L * 0.2f, cy - L * 0.3f * flip, cx - L * 0.3f,
            cy - L * 0.6f * flip, P[ACC_D]);
        eye(c, P, cx + L * 0.35f, cy - L * 0.1f * flip);
        if (m.open)
            c.rect(static_cast<int>(cx + L * 0.4f), static_cast<int>(cy + 1), static_cast<int>(L * 0.3f), 1, P[EYE]);
    } else if (shape == "plant" || shape == "hand" || shape == "chest" || shape == "worm" || shape == "mech") {
        const float cx = W * 0.5f, cy = Hh * 0.55f;
        if (shape == "plant") {
            const float r = s * 0.28f;
            const float sway = std::sin(ph) * r * 0.2f + m.lunge;
            c.limb(cx, ground, cx + sway, cy, std::max(0.8f, r * 0.15f), P[BODY_D]);
            c.ellipse(cx - r * 0.6f, ground - 1, r * 0.5f, r * 0.2f, P[BODY]);
            c.ellipse(cx + r * 0.6f, ground - 1, r * 0.5f, r * 0.2f, P[BODY]);
            // Half the opening of the jaws as a part of r. It gapes at 0.9 when attacking and
            // otherwise breathes between 0.2 and 0.5.
            const float open = m.open || act == "attack" ? 0.9f : 0.35f + 0.15f * std::sin(ph);
            c.ellipse(cx + sway, cy - r * 0.3f, r * 0.9f, r * 0.6f, P[ACC]);
            c.triangle(cx + sway, cy - r * 0.3f, cx + sway + r * 1.1f, cy - r * 0.3f - r * open, cx + sway + r * 1.1f,
                cy - r * 0.3f + r * open, P[PUPIL]);
            for (int i = 0; i < 3; ++i)
                c.set(static_cast<int>(cx + sway + r * 0.5f + i * 2), static_cast<int>(cy - r * 0.3f - r * open * 0.5f),
                    P[EYE]);
        } else if (shape == "hand") {
            const float r = s * 0.2f;
            const float y = ground - r - m.bob;
            c.ellipse(cx + m.lunge, y, r * 1.2f, r, P[BODY]);
            for (int i = 0; i < 4; ++i) {
                const float a = -0.9f + i * 0.5f + std::sin(ph + i) * 0.25f;
                c.limb(cx + m.lunge, y, cx + m.lunge + std::sin(a) * r * 2.2f, y - std::cos(a) * r * 0.6f + r,
                    r * 0.28f, P[BODY_L]);
            }
            c.limb(cx + m.lunge - r * 0.8f, y, cx + m.lunge - r * 1.8f, y - r * 0.8f, r * 0.3f, P[BODY_L]);
            eye(c, P, cx + m.lunge, y - r * 0.2f, true);
        } else if (shape == "chest") {
            const float bw = s * 0.6f, bh = s * 0.35f;
            // The lid is shut only while idle. For other actions it flaps between 0.3 and 0.6 of
            // the box height, which is 2.1 to 4.2 pixels at a base size of 20.
            const float lid = (act == "idle" && !m.open) ? 0 : (0.3f + 0.3f * std::fabs(std::sin(ph))) * bh;
            const float x0 = cx - bw * 0.5f + m.lunge, y0 = ground - bh;
            c.rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(bw), static_cast<int>(bh), P[ACC_D]);
            c.rect(static_cast<int>(x0), static_cast<int>(y0 + bh * 0.4f), static_cast<int>(bw), 1, P[METAL]);
            c.rect(static_cast<int>(x0), static_cast<int>(y0 - bh * 0.45f - lid), static_cast<int>(bw),
                static_cast<int>(bh * 0.45f), P[ACC]);
            // The dark gap, teeth and tongue exist only while the lid is raised; teeth sit on
            // alternate pixels along its upper edge.
            if (lid > 0) {
                c.rect(static_cast<int>(x0 + 1), static_cast<int>(y0 - lid), static_cast<int>(bw - 2),
                    static_cast<int>(lid), P[PUPIL]);
                for (int i = 1; i < bw - 2; i += 2)
                    c.set(static_cast<int>(x0 + i), static_cast<int>(y0 - lid), P[EYE]);
                c.rect(static_cast<int>(x0 + bw * 0.6f), static_cast<int>(y0 - lid * 0.5f), static_cast<int>(bw * 0.3f),
                    2, P[BODY]);
            }
        } else if (shape == "worm") {
            const float r = s * 0.3f;
            c.disc(cx, cy, r, P[BODY]);
            c.disc(cx - r * 0.2f, cy - r * 0.2f, r * 0.5f, P[BODY_L]);
            c.ellipse(cx + r * 0.1f, cy + r * 0.6f, r * 0.6f, r * 0.25f, P[ACC]); // the jaw's pale underside
            eye(c, P, cx + r * 0.45f, cy - r * 0.15f, r > 5);
            if (m.open || act == "attack")
                c.rect(static_cast<int>(cx + r * 0.3f), static_cast<int>(cy + r * 0.3f), static_cast<int>(r * 0.6f), 1, P[PUPIL]);
        } else { // mech
            const float bw = s * 0.55f, bh = s * 0.4f;
            // The box sits a quarter of the base size above the ground, leaving room for the legs.
            // bob and lunge move the box, while the feet stay on the ground line.
            const float y0 = ground - bh - s * 0.25f - m.bob;
            const float stride = act == "walk" ? std::sin(ph) * 3 : 0;
            c.limb(cx - bw * 0.25f, y0 + bh, cx - bw * 0.3f + stride, ground, s * 0.05f, P[METAL_D]);
            c.limb(cx + bw * 0.25f, y0 + bh, cx + bw * 0.2f - stride, ground, s * 0.05f, P[METAL]);
            c.rect(static_cast<int>(cx - bw * 0.5f + m.lunge), static_cast<int>(y0), static_cast<int>(bw),
                static_cast<int>(bh), P[BODY]);
            c.rect(
                static_cast<int>(cx - bw * 0.5f + m.lunge), static_cast<int>(y0), static_cast<int>(bw), 2, P[BODY_L]);
            c.rect(static_cast<int>(cx + bw * 0.1f + m.lunge), static_cast<int>(y0 + bh * 0.3f),
                static_cast<int>(bw * 0.3f), 2, P[act == "attack" || act == "cast" ? GLOW : EYE]);
            c.limb(cx + bw * 0.4f + m.lunge, y0 + bh * 0.6f, cx + bw * 0.75f + m.lunge, y0 + bh * 0.6f, s * 0.05f,
                P[METAL]);
        }
    } else {
        // An unknown shape name still gives a visible round body with an eye instead of an empty
        // frame.
        const float r = s * 0.3f;
        c.disc(W * 0.5f, Hh * 0.5f - m.bob, r, P[BODY]);
        eye(c, P, W * 0.5f + r * 0.3f, Hh * 0.5f - m.bob);
    }
    // Reached from all the branches, so a new shape must not return early or it would miss its
    // outline.
    c.outline();
}

} // namespace art
