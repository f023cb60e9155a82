// The last boss's first form, painted frame by frame from the sheet's name: a lost adventurer turned sorcerer. A
// gaunt figure a head taller than a player in a long, tattered travelling cloak of weathered slate blue with its hood
// drawn up; in the hood's shadow two pale eyes burn. A faded crimson scarf is wound about the neck and streams out
// behind, a dented steel pauldron still sits on the front shoulder and a broken sword hangs at the hip: what is left
// of the adventurer. It fights with its bare hands, which burn with violet magic. Role colours only (the "white"
// palette of its group swaps them in hard mode). It faces right.
//
// Where the game places it: most sheets stand the figure's feet on the bottom row of the 40 x 40 frame, centred,
// where the game puts the bottom of the 16 x 16 box. The floating sheet is drawn centred on the frame, as the game
// centres it on the box. The flying beam sheet is turned by the game about (35, 20) to aim the beam: the figure
// there floats with its centre 16 pixels behind that point and both hands thrust towards it, aiming right.
#pragma once

#include "Critters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace finalboss {

using critter::fill;
using critter::ix;

// Which role paints which part of the wanderer: its own sheets use the first form's group, the transformation sheet
// paints the same figure with the roles of the final form's group.
struct WandererRoles {
    int cloakD = BODY_D, cloak = BODY, cloakL = BODY_L;
    int scarfD = ACC_D, scarf = ACC, scarfL = ACC_L;
    int leather = SKIN_D, skin = SKIN;
    int metalD = METAL_D, metal = METAL, metalL = METAL_L;
    int eye = EYE, glow = GLOW, shade = OUTLINE;
};

struct WandererPose {
    float cx = 20, ground = 39; // the middle of the feet and the floor line
    float bob = 0; // the body raised (negative) or lowered
    float lean = 0; // the torso tipped forward (positive, radians) or back
    float kneel = 0; // 0 standing .. 1 down on one knee
    float legPhase = 0, legSwing = 0; // the walk
    bool airborne = false; // legs hang and the cloak trails below
    float trail = 0; // the cloak and scarf blown back (speed), 0 .. 1
    float armF = 0.15f, elbowF = 0.3f; // front arm: angle from hanging (0) forwards (pi/2) to raised (pi)
    float armB = -0.1f, elbowB = 0.3f;
    float glowF = 0.3f, glowB = 0.2f; // magic in the hands, 0 .. 1
    float head = 0; // the head bowed (positive) or thrown back
    float wave = 0; // the scarf's and hem's ripple phase
    int eyes = 0; // 0 burning, 1 squeezed shut, 2 dim
    float size = 1.2f; // the figure's scale: a head taller than a player
    float spark = 0; // the phase of the sparks about a glowing hand
};

inline Pt along(Pt p, float angle, float len) // angle from straight down, positive turning forwards
{
    return { p.x + std::sin(angle) * len, p.y + std::cos(angle) * len };
}

// The hand's magic: a soft violet glow, a hot core, and two sparks circling it.
inline void handMagic(Canvas& c, const Colours& P, const WandererRoles& R, Pt h, float power, float spark)
{
    if (power <= 0.02f)
        return;
    c.softDisc(h.x, h.y, 1.5f + power * 2.2f, withAlpha(P[R.glow], static_cast<int>(110 + 90 * power)));
    c.disc(h.x, h.y, 0.6f + power * 0.9f, P[R.glow]);
    c.set(ix(h.x), ix(h.y), P[R.eye]);
    if (power > 0.4f)
        for (int i = 0; i < 2; ++i) {
            const float a = spark + static_cast<float>(i) * PI;
            const float r = 2.0f + power * 1.5f;
            c.set(ix(h.x + std::cos(a) * r), ix(h.y + std::sin(a) * r * 0.8f), P[i ? R.eye : R.glow]);
        }
}

// Where the drawn figure's hands and head ended up, for the magic drawn about them.
struct WandererMarks {
    Pt handF, handB, head;
};

inline WandererMarks wanderer(Canvas& c, const Colours& P, const WandererPose& q, const WandererRoles& R = {})
{
    const float k = q.kneel;
    const float S = q.size;
    const float legLen = (q.airborne ? 8.5f : 8.0f) * S;
    // The hip: lowered onto the knee when kneeling.
    const Pt hip { q.cx - 0.5f + k * 0.5f, q.ground - legLen + k * 4.5f * S + q.bob };
    const float torso = 8.0f * S;
    const Pt neck { hip.x + std::sin(q.lean) * torso, hip.y - std::cos(q.lean) * torso };
    const Pt shoulder { neck.x, neck.y + 1.4f * S };
    const Pt headC { neck.x + 0.6f + std::sin(q.lean + q.head) * 3.4f * S,
        neck.y - std::cos(q.lean + q.head) * 3.6f * S };
    const float wave = q.wave;

    // The arms: upper arm and forearm of 4 pixels each.
    const float arm = 4.4f * S;
    const Pt elbowB = along(shoulder, q.armB, arm), handB = along(elbowB, q.armB + q.elbowB, arm);
    const Pt elbowF = along(shoulder, q.armF, arm), handF = along(elbowF, q.armF + q.elbowF, arm);

    // The scarf's two tails, streaming behind the neck.
    for (int t = 0; t < 2; ++t) {
        Pt last { neck.x - 1.0f, neck.y + 0.5f + static_cast<float>(t) };
        const float len = (8.0f + q.trail * 4.0f - static_cast<float>(t) * 2.0f) * S;
        for (int s = 1; s <= 5; ++s) {
            const float u = static_cast<float>(s) / 5.0f;
            const float droop = (1.0f - q.trail) * u * u * 5.0f;
            const Pt p { neck.x - 1.0f - len * u,
                neck.y + 0.5f + static_cast<float>(t) + droop
                    + std::sin(wave + u * 4.0f + static_cast<float>(t)) * (0.6f + u * 1.2f) };
            c.limb(last.x, last.y, p.x, p.y, s < 4 ? 0.8f : 0.5f, P[t ? R.scarfD : R.scarf]);
            last = p;
        }
    }

    // The back arm, behind the body.
    c.limb(shoulder.x - 0.5f, shoulder.y, elbowB.x, elbowB.y, 1.1f, P[R.cloakD]);
    c.limb(elbowB.x, elbowB.y, handB.x, handB.y, 0.9f, P[R.cloakD]);
    c.disc(handB.x, handB.y, 1.0f, P[R.skin]);

    // The legs: thigh and shin, boots of worn leather.
    auto leg = [&](float phase, bool front) {
        Pt knee, foot;
        if (k > 0.01f) {
            // kneeling: the front leg bent with its foot planted ahead, the back knee down behind
            if (front) {
                knee = { hip.x + 3.5f * k + (1 - k) * 0.5f, hip.y + 0.5f + (1 - k) * 4.0f };
                foot = { knee.x + 0.3f, q.ground - 0.5f };
            } else {
                knee = { hip.x - 1.0f * k, q.ground - 1.0f - (1 - k) * 3.0f };
                foot = { knee.x - 4.5f * k, q.ground - 0.8f };
            }
        } else if (q.airborne) {
            const float sw = std::sin(q.legPhase + phase) * 0.25f;
            knee = along(hip, -0.15f - q.trail * 0.5f + sw, legLen * 0.5f);
            foot = along(knee, -0.35f - q.trail * 0.6f + sw, legLen * 0.5f);
        } else {
            const float sw = std::sin(q.legPhase + phase) * q.legSwing;
            const float lift = std::max(0.0f, -std::cos(q.legPhase + phase)) * q.legSwing * 1.2f;
            knee = along(hip, sw * 0.8f, legLen * 0.5f);
            foot = { knee.x + sw * 1.5f, q.ground - 0.5f - lift };
            knee.y = std::min(knee.y, foot.y - 2.5f);
        }
        c.limb(hip.x, hip.y, knee.x, knee.y, 1.0f, P[R.cloakD]);
        c.limb(knee.x, knee.y, foot.x, foot.y - 0.6f, 0.9f, P[R.leather]);
        c.rect(ix(foot.x - 1.0f), ix(foot.y - 1.0f), 3, 1, P[R.leather]);
    };
    leg(PI, false);

    // The cloak: from the shoulders down to a ragged hem, flaring out behind and rippling.
    {
        const float hemY
            = q.airborne ? hip.y + (9.0f - q.trail * 2.0f) * S : std::min(q.ground - 1.5f, hip.y + 8.0f * S);
        const float back = (4.5f + q.trail * 5.0f + (q.airborne ? 1.5f : 0.0f)) * S;
        const Pt s0 { shoulder.x + 1.2f, shoulder.y - 0.5f };
        const Pt s1 { shoulder.x - 2.8f * S, shoulder.y - 0.2f };
        const Pt h0 { hip.x + 2.8f * S - q.trail * 1.5f + std::sin(wave) * 0.4f, hemY - 0.5f };
        const Pt h1 { hip.x - back + std::sin(wave + 1.0f) * 0.8f, hemY + (q.airborne ? q.trail * -3.0f : 0.0f) };
        fill(c, { s0, h0, h1, s1 }, P[R.cloak]);
        // the inside of the cloak behind the back, darker
        fill(c, { s1, { hip.x - 1.0f, hip.y }, h1 }, P[R.cloakD]);
        // tatters along the hem
        for (int i = 0; i < 4; ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / 4.0f;
            const Pt a { h1.x + (h0.x - h1.x) * u, h1.y + (h0.y - h1.y) * u };
            const float len = 1.5f + static_cast<float>((i * 7 + 3) % 3)
                + std::sin(wave * 1.3f + static_cast<float>(i) * 2.0f) * 0.6f;
            c.triangle(a.x - 1.2f, a.y - 0.5f, a.x + 1.2f, a.y - 0.5f, a.x - 0.3f - q.trail * 1.5f, a.y + len,
                P[i % 2 ? R.cloakD : R.cloak]);
        }
        // a fold down the cloak
        c.line(shoulder.x - 1.0f, shoulder.y + 2.0f, hip.x - back * 0.5f, hemY - 1.0f, P[R.cloakD]);
    }

    leg(0.0f, true);

    // The belt and the broken sword at the hip.
    {
        const Pt b0 { hip.x - 2.0f, hip.y - 1.0f }, b1 { hip.x + 2.2f, hip.y - 1.4f };
        c.line(b0.x, b0.y, b1.x, b1.y, P[R.leather]);
        const float sa = 0.9f + q.lean * 0.5f; // the scabbard tips back from the hip
        const Pt hilt { hip.x - 0.5f, hip.y - 1.5f };
        const Pt tip { hilt.x - std::sin(sa) * 6.0f, hilt.y + std::cos(sa) * 6.0f };
        if (k < 0.5f) {
            c.line(hilt.x, hilt.y, tip.x, tip.y, P[R.metalD]);
            c.set(ix(hilt.x + 0.6f), ix(hilt.y - 0.8f), P[R.metal]);
            c.set(ix(hilt.x + 1.2f), ix(hilt.y - 1.4f), P[R.metalL]);
        }
    }

    // The torso under the cloak's front: a dark tunic showing between the cloak's edges.
    c.limb(hip.x + 0.8f, hip.y - 1.5f, shoulder.x + 0.6f, shoulder.y + 1.0f, 1.5f, P[R.cloakD]);

    // The hood: a rounded cowl with a point falling back, the face a shadow with two burning eyes.
    {
        const float tilt = q.lean + q.head;
        const Pt tipH { headC.x - 3.8f - std::cos(tilt) * 0.5f, headC.y - 1.0f + std::sin(tilt) * 2.0f };
        c.triangle(
            headC.x - 1.0f, headC.y - 3.2f, headC.x - 2.0f, headC.y + 2.0f, tipH.x - 1.0f, tipH.y + 1.5f, P[R.cloak]);
        c.disc(headC.x, headC.y, 3.4f * S, P[R.cloak]);
        c.disc(headC.x - 0.8f, headC.y - 0.8f, 2.2f * S, P[R.cloakL]);
        // the face opening
        const Pt face { headC.x + 1.5f + std::sin(tilt) * 0.3f, headC.y + 0.6f + std::sin(tilt) * 0.8f };
        c.ellipse(face.x, face.y, 1.7f, 2.0f, P[R.shade]);
        c.set(ix(face.x - 1.2f), ix(face.y - 1.6f), P[R.cloakL]); // the hood's rim over the brow
        c.set(ix(face.x - 0.4f), ix(face.y - 2.0f), P[R.cloakL]);
        if (q.eyes == 0) {
            c.set(ix(face.x), ix(face.y - 0.4f), P[R.eye]);
            c.set(ix(face.x) + 1, ix(face.y - 0.4f), P[R.eye]);
            c.set(ix(face.x) + 1, ix(face.y + 0.6f), P[R.glow]);
        } else if (q.eyes == 1) {
            c.line(face.x - 0.5f, face.y - 0.2f, face.x + 1.2f, face.y + 0.2f, P[R.glow]);
        } else {
            c.set(ix(face.x) + 1, ix(face.y - 0.4f), P[R.glow]);
        }
    }

    // The scarf wound about the neck, over the cowl's base.
    c.ellipse(neck.x + 0.2f, neck.y + 0.6f, 2.6f, 1.3f, P[R.scarf]);
    c.line(neck.x - 2.0f, neck.y + 1.2f, neck.x + 2.3f, neck.y + 0.8f, P[R.scarfL]);

    // The front arm in its sleeve, the dented pauldron on the shoulder, the bare hand.
    c.limb(shoulder.x, shoulder.y, elbowF.x, elbowF.y, 1.2f, P[R.cloak]);
    c.limb(elbowF.x, elbowF.y, handF.x, handF.y, 1.0f, P[R.cloak]);
    c.disc(handF.x, handF.y, 1.1f, P[R.skin]);
    c.ellipse(shoulder.x + 0.2f, shoulder.y - 0.2f, 2.6f, 1.8f, P[R.metal]);
    c.set(ix(shoulder.x - 0.8f), ix(shoulder.y - 1.2f), P[R.metalL]);
    c.set(ix(shoulder.x + 1.2f), ix(shoulder.y + 0.4f), P[R.metalD]); // the dent

    handMagic(c, P, R, handB, q.glowB, q.spark + 1.0f);
    handMagic(c, P, R, handF, q.glowF, q.spark);
    return { handF, handB, headC };
}

// A ring of runes turning in front of a casting hand (the second chant), drawn side-on as an upright ellipse.
inline void runeRing(Canvas& c, const Colours& P, Pt at, float r, float spin, int glow, int hot)
{
    c.softDisc(at.x, at.y, r * 0.7f, withAlpha(P[glow], 70));
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * PI / 10.0f;
        const Pt p { at.x + std::cos(a) * r * 0.4f, at.y + std::sin(a) * r };
        c.set(ix(p.x), ix(p.y), P[glow]);
    }
    for (int i = 0; i < 3; ++i) { // the runes riding the ring
        const float a = spin + static_cast<float>(i) * 2.0f * PI / 3.0f;
        const Pt p { at.x + std::cos(a) * r * 0.4f, at.y + std::sin(a) * r };
        c.rect(ix(p.x) - (std::cos(a) < 0 ? 1 : 0), ix(p.y), 2, 1, P[hot]);
    }
    c.set(ix(at.x), ix(at.y), P[hot]);
}

inline void drawWanderer(Frame& fr, const std::string& file)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const WandererRoles R;
    const float ph = fr.phase(), prog = fr.prog();
    WandererPose q;
    q.wave = ph;
    q.spark = ph * 2.0f;
    const bool flyingBeam = has(file, "chant_2_flying");
    if (flyingBeam) {
        // aiming right from (35, 20): the centre 16 pixels behind the muzzle, both hands thrust at it
        q.airborne = true;
        q.cx = 14.0f;
        q.ground = 33.0f + std::sin(ph) * 0.4f;
        q.trail = 0.8f;
        q.lean = 0.9f;
        q.head = -0.6f;
        q.armF = 1.55f, q.elbowF = 0.02f;
        q.armB = 1.62f, q.elbowB = -0.02f;
        q.glowF = 0.6f + 0.3f * std::sin(ph * 2.0f);
        q.glowB = 0.0f;
        wanderer(c, P, q, R);
        // the muzzle: a blazing knot of light where the beam leaves the hands
        c.softDisc(35.0f, 20.0f, 5.0f + std::sin(ph * 2.0f), withAlpha(P[GLOW], 200));
        c.disc(35.0f, 20.0f, 2.2f, P[GLOW]);
        c.disc(35.0f, 20.0f, 1.2f, P[EYE]);
        for (int i = 0; i < 3; ++i) {
            const float a = ph + static_cast<float>(i) * 2.1f;
            c.set(ix(35.0f + std::cos(a) * 4.0f), ix(20.0f + std::sin(a) * 4.0f), P[EYE]);
        }
        c.outline();
        return;
    }
    if (has(file, "flying_idle")) {
        // floating centred on the frame: the legs hang, the cloak streams down and back
        q.airborne = true;
        q.ground = 33.0f + std::sin(ph) * 1.0f;
        q.trail = 0.3f + 0.1f * std::sin(ph);
        q.armF = 0.5f + 0.1f * std::sin(ph), q.elbowF = 0.6f;
        q.armB = 0.4f, q.elbowB = 0.5f;
        q.glowF = 0.5f + 0.2f * std::sin(ph * 2.0f);
        q.glowB = 0.4f;
        q.legPhase = ph;
    } else if (has(file, "walk")) {
        q.legPhase = ph;
        q.legSwing = 0.55f;
        q.bob = -std::fabs(std::sin(ph)) * 0.8f;
        q.lean = 0.12f;
        q.armF = -std::sin(ph) * 0.45f, q.elbowF = 0.4f;
        q.armB = std::sin(ph) * 0.45f, q.elbowB = 0.4f;
        q.trail = 0.35f;
        q.glowF = 0.25f, q.glowB = 0.2f;
    } else if (has(file, "hurt")) {
        q.lean = -0.35f - 0.1f * static_cast<float>(fr.f);
        q.head = -0.3f;
        q.armF = 1.9f, q.elbowF = 0.7f;
        q.armB = 2.3f, q.elbowB = 0.5f;
        q.eyes = 1;
        q.glowF = q.glowB = 0.0f;
        q.trail = 0.5f;
        q.bob = -1.0f;
    } else if (has(file, "defeated")) {
        // down on one knee, head bowed, one hand on the floor; the shoulders heave and the eyes gutter
        q.kneel = 1.0f;
        q.lean = 0.55f + 0.05f * std::sin(ph);
        q.head = 0.5f;
        q.bob = std::sin(ph) * 0.4f;
        q.armF = 0.35f, q.elbowF = -0.1f;
        q.armB = 0.1f, q.elbowB = 0.2f;
        q.glowF = 0.0f, q.glowB = 0.0f;
        q.eyes = fr.f % 3 == 1 ? 0 : 2;
        q.trail = 0.0f;
    } else if (has(file, "dash_attack")) {
        // from the crouch, a lunge forward with the burning palm thrust out
        const float go = std::min(1.0f, prog * 2.5f);
        q.lean = 0.3f + go * 0.35f;
        q.legPhase = PI * 0.5f;
        q.legSwing = 0.4f + go * 0.5f;
        q.bob = 1.0f - go * 1.5f;
        q.armF = 1.0f + go * 0.6f, q.elbowF = 0.4f - go * 0.4f;
        q.armB = -0.6f - go * 0.4f, q.elbowB = 0.3f;
        q.glowF = 0.6f + go * 0.4f;
        q.glowB = 0.0f;
        q.trail = 0.3f + go * 0.7f;
        q.cx = 18.0f + go * 3.0f;
        if (go > 0.5f) // speed streaks behind
            for (int i = 0; i < 4; ++i) {
                const float y = 24.0f + static_cast<float>(i) * 3.5f + static_cast<float>((fr.f + i) % 2);
                const float x0 = 2.0f + static_cast<float>((fr.f * 3 + i * 5) % 5);
                c.line(x0, y, x0 + 5.0f + static_cast<float>(i % 2) * 3.0f, y, withAlpha(P[GLOW], 170));
            }
    } else if (has(file, "chant_1")) {
        // both hands raised overhead, a crackling orb between them
        q.armF = 2.7f, q.elbowF = 0.3f;
        q.armB = 2.9f, q.elbowB = -0.2f;
        q.head = -0.25f;
        q.glowF = q.glowB = 0.4f;
        q.trail = 0.15f + 0.1f * std::sin(ph);
        q.bob = std::sin(ph) * 0.4f;
    } else if (has(file, "chant_2")) {
        // the front palm thrust forward behind a turning ring of runes
        q.lean = 0.1f;
        q.armF = 1.55f, q.elbowF = 0.0f;
        q.armB = 0.6f, q.elbowB = 0.9f;
        q.glowF = 0.7f + 0.2f * std::sin(ph * 2.0f);
        q.glowB = 0.3f;
        q.trail = 0.25f;
        q.legPhase = PI * 0.5f;
        q.legSwing = 0.25f;
    } else if (has(file, "chant_3")) {
        // the dash's wind-up: crouched low, the front hand drawn back, gathering
        q.lean = 0.45f;
        q.bob = 1.5f;
        q.legPhase = PI * 0.5f;
        q.legSwing = 0.45f;
        q.armF = -0.9f, q.elbowF = 1.2f;
        q.armB = -0.5f, q.elbowB = 0.6f;
        q.glowF = 0.6f + 0.35f * std::sin(ph * 2.0f);
        q.glowB = 0.2f;
        q.trail = 0.4f + 0.15f * std::sin(ph);
    } else if (has(file, "chant_4")) {
        // arms flung up wide, head thrown back, calling down the sky
        q.armF = 2.4f + 0.1f * std::sin(ph), q.elbowF = -0.2f;
        q.armB = 2.6f - 0.1f * std::sin(ph), q.elbowB = 0.2f;
        q.head = -0.45f;
        q.lean = -0.1f;
        q.glowF = q.glowB = 0.75f + 0.2f * std::sin(ph * 2.0f);
        q.trail = 0.3f + 0.15f * std::sin(ph);
        q.bob = -0.5f;
    } else {
        // idle: standing tall and still, the hands smouldering, the breath slow
        q.bob = std::sin(ph) * 0.4f;
        q.armF = 0.25f, q.elbowF = 0.5f + 0.05f * std::sin(ph);
        q.armB = -0.05f, q.elbowB = 0.3f;
        q.glowF = 0.35f + 0.15f * std::sin(ph);
        q.glowB = 0.25f + 0.1f * std::sin(ph + 1.0f);
        q.trail = 0.05f;
    }
    const WandererMarks m = wanderer(c, P, q, R);
    if (has(file, "chant_1")) {
        // the orb over the raised hands
        const float cx = (m.handF.x + m.handB.x) * 0.5f, cy = std::max(9.0f, std::min(m.handF.y, m.handB.y) - 3.5f);
        const float r = 2.4f + 0.6f * std::sin(ph * 2.0f);
        c.softDisc(cx, cy, r + 3.0f, withAlpha(P[GLOW], 170));
        c.disc(cx, cy, r, P[GLOW]);
        c.disc(cx - 0.5f, cy - 0.5f, r * 0.5f, P[EYE]);
        for (int i = 0; i < 3; ++i) { // little arcs crackling off it
            const float a = ph * 1.5f + static_cast<float>(i) * 2.1f;
            const Pt p0 { cx + std::cos(a) * (r + 1.0f), cy + std::sin(a) * (r + 1.0f) };
            const Pt p1 { cx + std::cos(a + 0.4f) * (r + 3.5f), cy + std::sin(a + 0.4f) * (r + 3.5f) };
            c.line(p0.x, p0.y, p1.x, p1.y, P[EYE]);
        }
    } else if (has(file, "chant_2")) {
        const float tx = m.handF.x + 2.5f, ty = m.handF.y;
        runeRing(c, P, { tx, ty }, 5.0f + 0.4f * std::sin(ph), ph, GLOW, EYE);
    } else if (has(file, "chant_4")) {
        for (int i = 0; i < 5; ++i) { // sparks rising from the raised hands
            const float u = std::fmod(fr.t() + static_cast<float>(i) * 0.2f, 1.0f);
            const Pt h = i % 2 ? m.handB : m.handF;
            const float x = h.x - 2.0f + static_cast<float>(i) + std::sin(ph + static_cast<float>(i)) * 1.0f;
            const float y = std::max(2.0f, h.y - 2.0f - u * 9.0f);
            c.set(ix(x), ix(y), P[i % 2 ? EYE : GLOW]);
            if (u < 0.5f)
                c.set(ix(x), ix(y) + 1, withAlpha(P[GLOW], 150));
        }
    }
    c.outline();
}

} // namespace finalboss

} // namespace art
