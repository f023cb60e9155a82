// Companions: the ranger's dog, the four familiars and the four damsels with their cages, painted pixel by pixel
// like the act creatures, because at game scale the jointed builds turned the dog into a brown lump and the
// familiars into four copies of one imp.
//
// The dog (32 x 32 frames) faces right with its paws on the frame's bottom row, centred on the frame, about
// 15 px from tail to nose beside a 16-px-tall hero. Each of the four owner variants has its own coat: the
// palette of the group "player_pet" gives the colours, the markings and ears differ. The sheets of the dog stay
// within their palette (role colours only). The carried sheets are drawn where the carrier holds the dog: the
// game lowers them 10 px, so the dog sits against the carrier's chest.
//
// The familiars (16 x 16) hover about the frame's centre; the melee one points up (the game turns it towards
// where it dashes), the others face right. The damsels (24 x 24) face right with their feet on the bottom row;
// their cages (16 x 16) hold a small copy of them.
#pragma once

#include "ActCreatures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace comp {

    using act::add;
    using act::ix;
    using act::joint;
    using act::lerp;
    using act::pose;
    using act::px;
    using act::thick;
    using act::tri;
    using act::turn;

    // A 2-pixel-wide stroke (legs, arms): thick enough to read, thin enough to stay a leg.
    inline void bone(Canvas& c, Pt a, Pt b, Rgba col) { c.line(a.x + 0.5f, a.y + 0.5f, b.x + 0.5f, b.y + 0.5f, col, 2); }

    // A dark dot (an eye, a nose) with coat over it: the light from above brightens a pixel whose upper
    // neighbour is empty, which would turn a dark dot of the palette into its lighter shade.
    inline void dot(Canvas& c, Pt at, Rgba col, Rgba coat)
    {
        const int x = ix(at.x), y = ix(at.y);
        if (c.get(x, y - 1).a == 0)
            c.set(x, y - 1, coat);
        c.set(x, y, col);
    }

    // The number after "classes/pet/" in a sheet's name (1 to 4), 1 when there is none.
    inline int coatOf(const std::string& file)
    {
        const auto at = file.find("pet/");
        if (at == std::string::npos || at + 4 >= file.size())
            return 1;
        const char d = file[at + 4];
        return d >= '1' && d <= '4' ? d - '0' : 1;
    }

// ---------------------------------------------------------------------------------------------------------
// The dog.

// What tells the four coats apart besides their colours: brown with a cream blaze and floppy ears; grey with
// a dark saddle and pricked ears; black with tan points and pricked ears; golden with a plumed tail and floppy
// ears. -1: no marking.
struct DogCoat {
    bool pricked = false;
    int chest = -1, muzzle = -1, paws = -1, brows = -1, saddle = -1, tailTip = -1;
    bool plume = false;
};

inline DogCoat dogCoat(int coat)
{
    DogCoat k;
    switch (coat) {
    case 2:
        k.pricked = true, k.chest = BODY_L, k.muzzle = BODY_L, k.saddle = BODY_D, k.tailTip = BODY_D;
        break;
    case 3:
        k.pricked = true, k.chest = SKIN_D, k.muzzle = SKIN_D, k.paws = SKIN_D, k.brows = SKIN_D;
        break;
    case 4:
        k.chest = BODY_L, k.plume = true, k.tailTip = BODY_L;
        break;
    default:
        k.chest = EYE, k.muzzle = EYE, k.tailTip = EYE;
        break;
    }
    return k;
}

// One pose of the dog. The body is a capsule about its centre b, pitched by `pitch` (positive raises the front);
// the paws are given in frame coordinates; the head sits at the end of the neck, moved by `head`.
struct DogPose {
    Pt b { 16.0f, 24.4f };
    float pitch = 0;
    Pt fn { 0, 0 }, ff { 0, 0 }, hn { 0, 0 }, hf { 0, 0 }; // near/far front paw, near/far hind paw
    bool pawsSet = false;
    Pt head { 0, 0 };
    float headPitch = 0; // positive lifts the nose
    float tail = 0.7f; // radians above the horizontal, pointing back
    float tailLen = 4.0f;
    float mouth = 0; // 0 shut, 1 wide open
    int eyes = 0; // 0 open, 1 shut, 2 crossed (dead)
    float ears = 0; // 0 resting, 1 blown up (in the air), -1 pinned back (hurt)
    bool tongue = false;
    bool farLegs = true;
};

struct DogRig {
    Canvas& c;
    const Colours& P;
    DogCoat k;
    const DogPose& p;

    // a point of the body's own frame (x forward, y down, about the body's centre) in the frame
    Pt body(float x, float y) const { return turn({ p.b.x + x, p.b.y + y }, p.b, -p.pitch); }
    Pt shoulder(bool far) const { return body(far ? 2.4f : 3.0f, 1.0f); }
    Pt hip(bool far) const { return body(far ? -3.8f : -3.2f, 1.0f); }
    Pt headCentre() const { return add(body(5.6f, -3.1f), p.head); }
    // a point of the head's own frame (about its centre, x towards the nose)
    Pt headAt(float x, float y) const { return turn(add(headCentre(), { x, y }), headCentre(), -p.headPitch); }

    void leg(Pt from, Pt paw, bool front, Rgba col, bool nearSide) const
    {
        const Pt knee = joint(from, paw, 2.9f, 2.9f, front ? 1.0f : -1.0f);
        comp::bone(c, from, knee, col);
        comp::bone(c, knee, paw, col);
        if (nearSide && k.paws >= 0)
            c.rect(ix(paw.x), ix(paw.y), 2, 1, P[k.paws]);
    }

    void tail() const
    {
        const Pt base = body(-5.0f, -1.0f);
        const float a = p.tail - p.pitch;
        const Pt mid { base.x - std::cos(a) * p.tailLen * 0.5f, base.y - std::sin(a) * p.tailLen * 0.5f };
        const Pt tip { base.x - std::cos(a + 0.25f) * p.tailLen, base.y - std::sin(a + 0.25f) * p.tailLen };
        if (k.plume) {
            thick(c, base, mid, 1.1f, P[BODY]);
            thick(c, mid, tip, 1.3f, P[BODY]);
        } else {
            thick(c, base, mid, 0.8f, P[BODY]);
            thick(c, mid, tip, 0.7f, P[BODY]);
        }
        if (k.tailTip >= 0)
            px(c, tip, P[k.tailTip]);
    }

    void headParts() const
    {
        const Pt h = headCentre();
        // the ear behind the skull when it is pricked, over it when it hangs
        auto ear = [&]() {
            if (k.pricked) {
                const float up = p.ears < 0 ? 1.6f : p.ears > 0 ? -0.6f : 0;
                tri(c, headAt(-1.9f, -1.0f), headAt(0.3f, -1.6f), headAt(-1.1f - up * 1.2f, -4.6f + up), P[BODY]);
                px(c, headAt(-0.9f, -2.2f), P[BODY_D]);
            } else {
                const float lift = p.ears;
                tri(c, headAt(-1.8f, -1.7f), headAt(0.1f, -2.0f),
                    headAt(-2.2f - lift * 1.6f, 1.6f - lift * 3.6f), P[BODY_D]);
            }
        };
        // the nose in a colour the light from above leaves as it is (it sits on the muzzle's top edge)
        auto nose = [&](Pt at) { px(c, at, P[PUPIL]); };
        // the skull and the muzzle; an open mouth drops the jaw
        c.disc(h.x, h.y, 2.4f, P[BODY]);
        const float o = p.mouth;
        if (o > 0) {
            const Pt j0 = headAt(0.8f, 1.4f), j1 = headAt(4.0f, 1.4f + o * 2.2f);
            tri(c, headAt(0.6f, 0.6f), headAt(4.5f, 0.6f), j1, P[PUPIL]);
            comp::bone(c, j0, { j1.x - 1.0f, j1.y }, P[BODY]);
            if (p.tongue)
                px(c, headAt(2.6f, 1.2f + o), P[SKIN]);
            c.ellipse(headAt(2.6f, 0).x, headAt(2.6f, 0).y, 2.0f, 1.0f, P[BODY]);
            nose(headAt(4.3f, -0.3f));
            px(c, headAt(3.4f, 1.0f), P[EYE]); // a fang
        } else {
            const Pt m = headAt(2.6f, 0.7f);
            c.ellipse(m.x, m.y, 2.0f, 1.3f, P[BODY]);
            if (k.muzzle >= 0)
                c.rect(ix(m.x - 0.5f), ix(m.y + 0.5f), 3, 1, P[k.muzzle]);
            nose(headAt(4.2f, 0.4f));
            if (p.tongue) { // panting
                px(c, headAt(2.4f, 2.2f), P[SKIN]);
                px(c, headAt(2.4f, 1.4f), P[SKIN]);
            }
        }
        ear();
        // the eye, a brow over it, and a shut or crossed eye
        const Pt e = headAt(1.0f, 0.0f);
        if (p.eyes == 0) {
            comp::dot(c, e, P[ACC_D], P[BODY]);
            if (k.brows >= 0)
                px(c, { e.x, e.y - 1 }, P[k.brows]);
        } else if (p.eyes == 1) {
            c.rect(ix(e.x) - 1, ix(e.y), 2, 1, P[BODY_D]);
        } else {
            px(c, e, P[PUPIL]);
            px(c, { e.x - 1, e.y - 1 }, P[PUPIL]);
            px(c, { e.x + 1, e.y - 1 }, P[PUPIL]);
            px(c, { e.x - 1, e.y + 1 }, P[PUPIL]);
            px(c, { e.x + 1, e.y + 1 }, P[PUPIL]);
        }
    }

    void draw() const
    {
        if (p.farLegs) {
            leg(shoulder(true), p.ff, true, P[BODY_D], false);
            leg(hip(true), p.hf, false, P[BODY_D], false);
        }
        tail();
        // the body: haunch, barrel and deep chest
        thick(c, body(-3.0f, -0.1f), body(2.6f, 0.0f), 2.1f, P[BODY]);
        const Pt chest = body(3.0f, 0.3f);
        c.disc(chest.x, chest.y, 2.4f, P[BODY]);
        if (k.saddle >= 0)
            thick(c, body(-3.2f, -1.6f), body(1.6f, -1.7f), 0.7f, P[k.saddle]);
        if (k.chest >= 0) {
            px(c, body(4.6f, 0.4f), P[k.chest]);
            px(c, body(4.2f, 1.5f), P[k.chest]);
            px(c, body(3.4f, 2.2f), P[k.chest]);
        }
        // the neck up to the head, and the collar round it with its tag
        const Pt h = headCentre(), n0 = body(3.4f, -1.0f);
        thick(c, n0, add(h, { -0.8f, 0.6f }), 1.7f, P[BODY]);
        const Pt col = lerp(n0, h, 0.45f);
        const float nx = h.x - n0.x, ny = h.y - n0.y, nl = std::max(0.1f, std::hypot(nx, ny));
        const Pt across { -ny / nl, nx / nl };
        c.line(col.x - across.x * 1.6f, col.y - across.y * 1.6f, col.x + across.x * 1.8f, col.y + across.y * 1.8f,
            P[ACC]);
        px(c, { col.x + across.x * 2.2f + 0.5f, col.y + across.y * 2.2f + 0.5f }, P[ACC_L]);
        leg(shoulder(false), p.fn, true, P[BODY], true);
        leg(hip(false), p.hn, false, P[BODY], true);
        headParts();
    }
};

// Standing paws under the shoulders and hips, on the bottom row.
inline void standPaws(DogPose& p, const DogRig& r, float ground = 30.0f)
{
    p.fn = { r.shoulder(false).x + 0.3f, ground };
    p.ff = { r.shoulder(true).x - 0.3f, ground };
    p.hn = { r.hip(false).x - 0.3f, ground };
    p.hf = { r.hip(true).x + 0.3f, ground };
}

inline void drawDogPose(Canvas& c, const Colours& P, int coat, DogPose p, void (*paws)(DogPose&, const DogRig&))
{
    const DogRig probe { c, P, dogCoat(coat), p };
    if (paws)
        paws(p, probe);
    else if (!p.pawsSet)
        standPaws(p, probe);
    const DogRig rig { c, P, dogCoat(coat), p };
    rig.draw();
}

// The dog curled into a ball, turned by a (radians): head, paws and tail go round with it.
inline void dogBall(Canvas& c, const Colours& P, int coat, Pt o, float a)
{
    using namespace act;
    const DogCoat k = dogCoat(coat);
    auto at = [&](float x, float y) { return turn({ o.x + x, o.y + y }, o, a); };
    const Pt tb = at(-3.0f, -3.0f), tt = at(-1.0f, -6.0f);
    thick(c, tb, tt, k.plume ? 1.1f : 0.8f, P[BODY]);
    c.disc(o.x, o.y, 4.6f, P[BODY]);
    c.disc(at(1.2f, 1.0f).x, at(1.2f, 1.0f).y, 2.6f, P[BODY_D]); // the belly, legs tucked in
    for (float x : { -1.0f, 1.2f, 3.0f })
        c.rect(ix(at(x, 3.6f).x), ix(at(x, 3.6f).y), 2, 1, P[k.paws >= 0 ? k.paws : BODY_L]);
    const Pt h = at(2.8f, -2.6f), m = at(4.4f, -1.8f);
    c.disc(h.x, h.y, 2.0f, P[BODY]);
    c.disc(m.x, m.y, 1.2f, P[k.muzzle >= 0 ? k.muzzle : BODY_L]); // the muzzle tucked in
    comp::dot(c, at(4.6f, -1.4f), P[ACC_D], P[BODY]);
    comp::dot(c, at(2.6f, -3.2f), P[ACC_D], P[BODY]);
    tri(c, at(1.0f, -3.8f), at(2.6f, -4.6f), at(0.2f, -6.0f), P[k.pricked ? BODY : BODY_D]);
    if (k.tailTip >= 0)
        px(c, tt, P[k.tailTip]);
}

// Curled up asleep: a round back, the chin on the front paws, the tail wrapped round, breathing (0 .. 1).
inline void dogAsleep(Canvas& c, const Colours& P, int coat, float breath)
{
    using namespace act;
    const DogCoat k = dogCoat(coat);
    c.ellipse(14.6f, 27.6f - breath * 0.3f, 5.6f, 2.9f + breath * 0.3f, P[BODY]);
    c.disc(11.2f, 27.4f - breath * 0.2f, 2.9f, P[BODY]); // the haunch
    if (k.saddle >= 0)
        thick(c, { 10.0f, 25.4f }, { 16.5f, 25.2f - breath * 0.3f }, 0.6f, P[k.saddle]);
    // the tail wrapped round the front of the body along the floor
    thick(c, { 9.0f, 29.0f }, { 12.0f, 30.2f }, k.plume ? 1.0f : 0.7f, P[BODY]);
    thick(c, { 12.0f, 30.2f }, { 16.5f, 30.2f }, k.plume ? 1.0f : 0.7f, P[BODY]);
    if (k.tailTip >= 0)
        c.rect(16, 30, 1, 1, P[k.tailTip]);
    // the head on the paws
    const Pt h { 20.6f, 27.8f };
    c.rect(21, 29, 4, 2, P[k.paws >= 0 ? k.paws : BODY]);
    c.disc(h.x, h.y, 2.4f, P[BODY]);
    c.ellipse(h.x + 2.5f, h.y + 0.9f, 1.9f, 1.1f, P[BODY]);
    if (k.muzzle >= 0)
        c.rect(ix(h.x + 2.0f), ix(h.y + 1.6f), 3, 1, P[k.muzzle]);
    if (c.get(ix(h.x + 4.1f), ix(h.y + 0.4f) - 1).a == 0)
        c.set(ix(h.x + 4.1f), ix(h.y + 0.4f) - 1, P[BODY]);
    px(c, { h.x + 4.1f, h.y + 0.4f }, P[ACC_D]);
    c.rect(ix(h.x + 0.2f), ix(h.y - 0.4f), 2, 1, P[BODY_D]); // the shut eye
    if (k.pricked)
        tri(c, { h.x - 1.8f, h.y - 1.0f }, { h.x + 0.2f, h.y - 1.8f }, { h.x - 4.0f, h.y - 2.8f }, P[BODY]);
    else
        tri(c, { h.x - 1.8f, h.y - 1.6f }, { h.x + 0.2f, h.y - 2.0f }, { h.x - 2.4f, h.y + 1.6f }, P[BODY_D]);
    c.line(h.x - 2.4f, h.y - 1.0f, h.x - 2.0f, h.y + 2.0f, P[ACC]); // the collar
    if (k.chest >= 0)
        px(c, { h.x - 1.4f, h.y + 2.2f }, P[k.chest]);
}

// The dog held against the carrier's chest, seen from the side: hind end down in the carrier's arms, front paws
// hanging over them, head up and looking ahead, tail wagging.
inline DogPose heldPose(int k, float ph)
{
    DogPose p;
    p.b = { 16.0f, 22.0f };
    p.pitch = 0.75f;
    p.head = { -0.6f, 0.4f };
    p.headPitch = 0.1f;
    p.tail = -0.2f + 0.5f * std::sin(ph * 2);
    p.tongue = k % 4 < 2;
    p.pawsSet = true;
    return p;
}

inline void heldPaws(DogPose& p, const DogRig& r)
{
    const Pt s = r.shoulder(false), sf = r.shoulder(true), h = r.hip(false), hf = r.hip(true);
    p.fn = { s.x + 2.4f, s.y + 3.2f };
    p.ff = { sf.x + 1.6f, sf.y + 3.4f };
    p.hn = { h.x + 0.6f, h.y + 4.2f };
    p.hf = { hf.x + 1.2f, hf.y + 4.0f };
}

// Seen from behind, riding on the carrier's back like a pack: the back of the head and the ears on top, the
// front paws over the carrier's shoulders, the back and rump below, the hind legs gripping at the sides and the
// tail wagging under them.
inline void dogFromBehind(Canvas& c, const Colours& P, int coat, int k)
{
    using namespace act;
    const DogCoat kk = dogCoat(coat);
    const float wag = std::sin(k * PI / 2) * 2.0f;
    const Pt head { 16.0f, 17.2f + (k % 4 == 2 ? 0.5f : 0.0f) };
    for (int s = -1; s <= 1; s += 2) // front paws hooked over the shoulders
        comp::bone(c, { 16.0f + s * 2.2f, 20.0f }, { 16.0f + s * 3.4f, 21.8f }, P[BODY]);
    c.ellipse(16.0f, 23.2f, 3.0f, 3.6f, P[BODY]); // the back, broadening to the rump
    c.ellipse(16.0f, 25.0f, 3.6f, 2.0f, P[BODY]);
    if (kk.saddle >= 0)
        c.ellipse(16.0f, 22.6f, 1.6f, 2.4f, P[kk.saddle]);
    for (int s = -1; s <= 1; s += 2) { // the hind legs folded against the carrier's back
        c.disc(16.0f + s * 3.0f, 26.0f, 1.6f, P[BODY_D]);
        c.rect(ix(16.0f + s * 3.4f) - (s < 0 ? 1 : 0), 27, 2, 1, P[kk.paws >= 0 ? kk.paws : BODY_D]);
    }
    c.line(16.0f, 20.6f, 16.0f, 24.0f, P[BODY_D]); // the spine's furrow
    const Pt tb { 16.0f, 26.4f }, tt { 16.0f + wag, 29.6f };
    thick(c, tb, tt, kk.plume ? 1.0f : 0.6f, P[BODY]);
    if (kk.tailTip >= 0)
        px(c, tt, P[kk.tailTip]);
    c.disc(head.x, head.y, 2.5f, P[BODY]);
    if (kk.pricked)
        for (int s = -1; s <= 1; s += 2)
            tri(c, { head.x + s * 0.6f, head.y - 1.6f }, { head.x + s * 2.6f, head.y - 0.8f },
                { head.x + s * 2.4f, head.y - 4.4f }, P[BODY]);
    else
        for (int s = -1; s <= 1; s += 2)
            tri(c, { head.x + s * 1.0f, head.y - 2.2f }, { head.x + s * 2.8f, head.y - 1.2f },
                { head.x + s * 3.2f, head.y + 2.0f }, P[BODY_D]);
    c.line(13.5f, 19.6f, 18.5f, 19.6f, P[ACC]); // the collar round the nape
    for (int s = -1; s <= 1; s += 2)
        c.rect(ix(16.0f + s * 3.4f) - (s < 0 ? 1 : 0), 22, 2, 1, P[kk.paws >= 0 ? kk.paws : BODY_L]);
}

// Seen from the front, looking over the carrier's shoulder (the carrier is drawn over its lower half): the face
// with both eyes and ears, the front paws hooked over the shoulders.
inline void dogFromFront(Canvas& c, const Colours& P, int coat, int k)
{
    using namespace act;
    const DogCoat kk = dogCoat(coat);
    const float tilt = (k % 4 == 3) ? 0.5f : (k % 4 == 1 ? -0.5f : 0.0f);
    const Pt h { 16.0f + tilt, 16.8f };
    c.ellipse(16.0f, 22.5f, 3.4f, 3.2f, P[BODY]); // the chest
    if (kk.chest >= 0)
        c.ellipse(16.0f, 23.0f, 1.4f, 1.8f, P[kk.chest]);
    for (int s = -1; s <= 1; s += 2) {
        comp::bone(c, { 16.0f + s * 2.4f, 21.5f }, { 16.0f + s * 4.6f, 23.0f }, P[BODY]);
        c.rect(ix(16.0f + s * 4.6f) - (s < 0 ? 1 : 0), 23, 2, 1, P[kk.paws >= 0 ? kk.paws : BODY_L]);
        if (kk.pricked)
            tri(c, { h.x + s * 0.8f, h.y - 1.8f }, { h.x + s * 2.6f, h.y - 0.8f }, { h.x + s * 2.6f, h.y - 4.2f }, P[BODY]);
    }
    c.disc(h.x, h.y, 3.0f, P[BODY]);
    if (!kk.pricked)
        for (int s = -1; s <= 1; s += 2)
            tri(c, { h.x + s * 1.2f, h.y - 2.4f }, { h.x + s * 3.0f, h.y - 1.4f }, { h.x + s * 3.4f, h.y + 2.2f }, P[BODY_D]);
    c.line(13.5f, 19.8f, 18.5f, 19.8f, P[ACC]);
    px(c, { 16.5f, 20.6f }, P[ACC_L]);
    c.ellipse(h.x, h.y + 1.4f, 1.6f, 1.2f, P[kk.muzzle >= 0 ? kk.muzzle : BODY_L]);
    px(c, { h.x, h.y + 0.8f }, P[ACC_D]); // the nose
    if (k % 4 < 2)
        px(c, { h.x, h.y + 2.4f }, P[SKIN]); // tongue out
    const bool blink = k % 8 == 5;
    for (int s = -1; s <= 1; s += 2) {
        comp::dot(c, { h.x + s * 1.2f, h.y - 0.2f }, P[blink ? BODY_D : ACC_D], P[BODY]);
        if (kk.brows >= 0)
            px(c, { h.x + s * 1.2f, h.y - 1.2f }, P[kk.brows]);
    }
}

inline void drawPetDog(Frame& fr, const std::string& file, const std::string& act)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const int coat = comp::coatOf(file);
    const float ph = fr.phase();
    DogPose p;
    if (act == "walk") {
        // a trot: the diagonal pairs swing together, the body bobbing on each push
        const float s = std::sin(ph), lift = std::fabs(std::cos(ph));
        p.b.y -= lift * 0.6f;
        p.head.y = lift * 0.4f;
        p.tail = 0.9f + 0.2f * std::sin(ph * 2);
        p.tongue = true;
        p.pawsSet = true;
        const DogRig r { c, P, dogCoat(coat), p };
        const Pt s0 = r.shoulder(false), s1 = r.shoulder(true), h0 = r.hip(false), h1 = r.hip(true);
        // a paw swinging forward (its pair's phase rising) is off the floor
        const float cs = std::cos(ph);
        auto paw = [&](Pt from, float sw, float rising) {
            return Pt { from.x + 3.0f * sw, 30.0f - 2.2f * std::max(0.0f, rising) };
        };
        p.fn = paw(s0, s, cs);
        p.hf = paw(h1, s, cs);
        p.ff = paw(s1, -s, -cs);
        p.hn = paw(h0, -s, -cs);
    } else if (act == "bite") {
        // set, draw back (frame 2 is the crouch the lunge winds up in), snap forward with the jaws wide, close
        static const float lean[6] = { 0.0f, -1.0f, -2.0f, 2.5f, 3.0f, 1.0f };
        static const float low[6] = { 0.4f, 1.0f, 1.6f, 0.0f, 0.2f, 0.4f };
        static const float jaw[6] = { 0.0f, 0.2f, 0.3f, 1.0f, 0.4f, 0.0f };
        const int k = pose(fr, 6);
        p.b.x += lean[k] * 0.6f;
        p.b.y += low[k];
        p.pitch = k == 2 ? -0.12f : k == 3 ? 0.06f : 0;
        p.head = { lean[k] * 0.4f, low[k] * 0.8f };
        p.headPitch = k == 3 ? 0.15f : -0.1f * low[k];
        p.mouth = jaw[k];
        p.ears = k == 2 ? -1.0f : 0;
        p.tail = k == 2 ? 0.2f : 0.6f;
        const DogRig r { c, P, dogCoat(coat), p };
        p.pawsSet = true;
        const float reach = lean[k] > 0 ? 1.8f : 0;
        p.fn = { r.shoulder(false).x + 0.8f + reach, 30.0f };
        p.ff = { r.shoulder(true).x + reach * 0.5f, 30.0f };
        p.hn = { r.hip(false).x + (k == 2 ? 1.2f : -0.8f) - reach, 30.0f };
        p.hf = { r.hip(true).x + (k == 2 ? 1.6f : 0.0f) - reach, 30.0f };
    } else if (act == "jump" || act == "jump_attack") {
        // rising, top, falling, landing (one frame per speed band); the lunge flies stretched with its jaws open
        const bool lunge = act == "jump_attack";
        const int k = pose(fr, 4);
        static const float pitch[4] = { 0.45f, 0.1f, -0.2f, -0.45f };
        p.pitch = pitch[k] * (lunge ? 0.8f : 1.0f);
        p.b.y = 22.5f;
        p.ears = k < 2 ? 1.0f : 0.4f;
        p.tail = k < 2 ? 0.1f : 0.9f;
        p.mouth = lunge ? (k == 3 ? 0.5f : 1.0f) : 0;
        p.headPitch = lunge ? 0.1f : 0;
        p.pawsSet = true;
        const DogRig r { c, P, dogCoat(coat), p };
        const Pt s0 = r.shoulder(false), s1 = r.shoulder(true), h0 = r.hip(false), h1 = r.hip(true);
        if (lunge) { // front paws stretched out ahead, hind legs streaming back
            p.fn = { s0.x + 4.2f, s0.y + 1.6f - k * 0.6f };
            p.ff = { s1.x + 3.6f, s1.y + 2.4f - k * 0.6f };
            p.hn = { h0.x - 4.2f, h0.y + 1.8f };
            p.hf = { h1.x - 3.8f, h1.y + 2.6f };
        } else if (k == 0) { // pushing off
            p.fn = { s0.x + 1.8f, s0.y + 2.6f };
            p.ff = { s1.x + 1.2f, s1.y + 2.8f };
            p.hn = { h0.x - 3.4f, h0.y + 3.4f };
            p.hf = { h1.x - 2.8f, h1.y + 3.8f };
        } else if (k == 1) { // legs tucked at the top
            p.fn = { s0.x + 1.0f, s0.y + 2.4f };
            p.ff = { s1.x + 0.4f, s1.y + 2.6f };
            p.hn = { h0.x + 1.2f, h0.y + 2.6f };
            p.hf = { h1.x + 1.6f, h1.y + 2.4f };
        } else { // reaching down for the floor
            p.fn = { s0.x + 1.6f + (k - 2) * 0.6f, s0.y + 4.4f };
            p.ff = { s1.x + 2.2f, s1.y + 4.0f };
            p.hn = { h0.x - 1.4f, h0.y + 3.6f };
            p.hf = { h1.x - 0.8f, h1.y + 3.4f };
        }
    } else if (act == "spin_attack") {
        // thrown bouncing: curled tight and tumbling over once in the cycle (the game lifts the sheet 5 px)
        const float a = 2 * PI * static_cast<float>(fr.f) / static_cast<float>(std::max(1, fr.n));
        dogBall(c, P, coat, { 16.0f, 21.5f }, a);
        c.outline();
        return;
    } else if (act == "death") {
        // struck, legs buckling, down on its side, then over on its back with its legs in the air
        const int k = pose(fr, 5);
        p.eyes = k == 0 ? 1 : 2;
        p.mouth = k == 0 ? 0.7f : 0;
        p.ears = -1.0f;
        p.pawsSet = true;
        if (k == 0) {
            p.pitch = 0.15f;
            p.b.x -= 1.0f;
            p.mouth = 0.5f;
        } else if (k == 1) {
            p.b.y += 2.0f;
            p.pitch = -0.15f;
            p.head.y = 2.0f;
        } else if (k == 2) {
            p.b.y = 27.9f;
            p.head = { 0.6f, 3.0f };
            p.headPitch = -0.15f;
            p.tail = -0.1f;
        } else {
            p.b.y = 27.8f;
            p.pitch = PI;
            p.headPitch = PI;
            p.head = { -0.4f, -2.4f };
            p.tail = 0.2f;
            p.tongue = k == 4;
            p.mouth = k == 4 ? 0.3f : 0;
        }
        const DogRig r { c, P, dogCoat(coat), p };
        const Pt s0 = r.shoulder(false), s1 = r.shoulder(true), h0 = r.hip(false), h1 = r.hip(true);
        if (k <= 1) {
            p.fn = { s0.x + 1.0f, 30.0f };
            p.ff = { s1.x + 0.6f, 30.0f };
            p.hn = { h0.x - (k ? 1.6f : 0.4f), 30.0f };
            p.hf = { h1.x - (k ? 1.0f : 0.0f), 30.0f };
        } else if (k == 2) { // sprawled flat, legs splayed out in front and behind
            p.fn = { s0.x + 4.2f, 30.0f };
            p.ff = { s1.x + 3.2f, 30.0f };
            p.hn = { h0.x - 4.2f, 30.0f };
            p.hf = { h1.x - 3.2f, 30.0f };
        } else { // paws up, kicking once, then stiff
            const float kick = k == 3 ? 1.0f : 0.0f;
            p.fn = { s0.x - 1.0f - kick, s0.y - 5.2f + kick };
            p.ff = { s1.x + 0.6f, s1.y - 4.8f };
            p.hn = { h0.x + 1.0f + kick, h0.y - 5.2f + kick };
            p.hf = { h1.x - 0.6f, h1.y - 4.8f };
        }
    } else if (act == "sleeping") {
        dogAsleep(c, P, coat, 0.5f + 0.5f * std::sin(ph));
        c.outline();
        return;
    } else if (act == "sitting") {
        // sitting up on its haunches, front legs straight, tail sweeping the floor now and then
        p.b = { 15.0f, 25.4f };
        p.pitch = 0.6f;
        p.head = { 0.4f, 0.8f };
        p.headPitch = 0.1f;
        p.tail = -0.55f + 0.15f * std::sin(ph * 2);
        p.eyes = fr.f == 5 ? 1 : 0;
        p.tongue = fr.f >= 2 && fr.f <= 4;
        p.pawsSet = true;
        const DogRig r { c, P, dogCoat(coat), p };
        p.fn = { r.shoulder(false).x + 0.6f, 30.0f };
        p.ff = { r.shoulder(true).x + 0.2f, 30.0f };
        p.hn = { r.hip(false).x + 3.0f, 30.0f };
        p.hf = { r.hip(true).x + 3.2f, 30.0f };
    } else if (act == "hurt") {
        // a yelp: flinching back, ears pinned, eyes squeezed shut
        p.pitch = 0.2f;
        p.b.x -= 1.0f;
        p.eyes = 1;
        p.mouth = 0.6f;
        p.ears = -1.0f;
        p.tail = 0.0f;
        p.pawsSet = true;
        const DogRig r { c, P, dogCoat(coat), p };
        p.fn = { r.shoulder(false).x + 1.6f, 30.0f };
        p.ff = { r.shoulder(true).x + 1.2f, 30.0f };
        p.hn = { r.hip(false).x - 0.2f, 30.0f };
        p.hf = { r.hip(true).x + 0.2f, 30.0f };
    } else if (act == "picked_up") {
        p = heldPose(fr.f, ph);
        const DogRig r { c, P, dogCoat(coat), p };
        heldPaws(p, r);
        const DogRig rig { c, P, dogCoat(coat), p };
        rig.draw();
        c.outline();
        return;
    } else if (act == "picked_up_back") {
        dogFromBehind(c, P, coat, fr.f);
        c.outline();
        return;
    } else if (act == "picked_up_front") {
        dogFromFront(c, P, coat, fr.f);
        c.outline();
        return;
    } else {
        // idle: standing alert, breathing, the tail wagging, a blink and a pant now and then
        const float s = std::sin(ph);
        p.b.y += (s > 0 ? 0.3f : 0);
        p.tail = 0.75f + 0.35f * std::sin(ph * 2);
        p.eyes = fr.f == 6 ? 1 : 0;
        p.tongue = fr.f >= 2 && fr.f <= 4;
        p.head.y = s > 0 ? 0.3f : 0;
    }
    drawDogPose(c, P, coat, p, nullptr);
    c.outline();
}

// The mark over the dog's target: a small down-pointing chevron with a bright core; frame 1 a little smaller,
// so it pulses when shown in turn.
inline void drawDogTarget(Frame& fr)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float w = static_cast<float>(fr.w), inset = fr.f % 2 ? 0.7f : 0;
    c.triangle(0.5f + inset, 1.0f, w - 0.5f - inset, 1.0f, w * 0.5f, fr.h - 1.0f - inset, P[ACC]);
    c.triangle(2.5f + inset, 2.0f, w - 2.5f - inset, 2.0f, w * 0.5f, fr.h - 3.0f - inset, P[ACC_L]);
    c.set(fr.w / 2, 2, P[EYE]);
    c.outline();
}

// The marker over the dog while it is being called or told to stay: frame 0 (follow) a paw print on a green
// badge with an arrow pointing up from it, frame 1 (stay) the paw print on a red stop plate. Later frames repeat
// the two.
inline void drawDogMarker(Frame& fr)
{
    Canvas& c = fr.c;
    const float cx = fr.w * 0.5f, cy = fr.h * 0.5f + 0.5f;
    const bool stay = fr.f % 2 == 1;
    if (stay) {
        const Rgba plate = rgb(200, 50, 45), rim = rgb(120, 25, 30);
        c.disc(cx, cy, 6.6f, rim);
        c.disc(cx, cy, 5.6f, plate);
        for (int i = 0; i < 4; ++i) { // the plate's corners cut: an octagon
            const int x = i % 2 ? fr.w - 3 : 2, y = i / 2 ? fr.h - 3 : 2;
            c.set(x, y, Rgba {});
        }
    } else {
        const Rgba badge = rgb(70, 170, 80), rim = rgb(30, 90, 45);
        c.disc(cx, cy + 1.0f, 5.8f, rim);
        c.disc(cx, cy + 1.0f, 4.8f, badge);
        c.triangle(cx - 3.0f, 3.5f, cx + 3.0f, 3.5f, cx, 0.0f, rim); // the arrow: come along
        c.rect(static_cast<int>(cx) - 1, 2, 2, 2, badge);
    }
    const Rgba paw = rgb(250, 245, 225);
    const float py = stay ? cy + 1.0f : cy + 2.0f;
    c.ellipse(cx, py + 0.5f, 2.0f, 1.5f, paw);
    for (int i = 0; i < 4; ++i) {
        const float tx = cx - 2.6f + i * 1.75f, ty = py - (i == 1 || i == 2 ? 3.0f : 2.0f);
        c.rect(static_cast<int>(tx), static_cast<int>(ty), 1, 1, paw);
    }
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// Familiars: 16 x 16 hovering demons, six frames of a wing beat. The shooter is a fiery imp with bat wings
// nursing an ember between its claws; the healer a round, soft little sprite-demon under a halo with a glowing
// heart; the melee one a horned dart pointing up, claws first, wings swept back; the lifter a lanky moth-winged
// fiend with long arms hanging down to grab with.

inline void drawFamiliar(Frame& fr, const std::string& file)
{
    using namespace act;
    Canvas& c = fr.c;
    // the body in the sheet's hue; wings, halo and ember in colours of their own
    Colours P = fr.p;
    auto paint = [&](int role, Rgba col) { P.c[static_cast<size_t>(role)] = col; };
    if (has(file, "_1"))
        paint(ACC_D, rgb(110, 30, 28)), paint(ACC, rgb(175, 55, 38)), paint(ACC_L, rgb(255, 150, 40)),
            paint(GLOW, rgb(255, 240, 150));
    else if (has(file, "_3"))
        paint(ACC, rgb(185, 200, 225)), paint(ACC_L, rgb(240, 246, 255)), paint(GLOW, rgb(255, 225, 110)),
            paint(PUPIL, rgb(60, 30, 40));
    else if (has(file, "_4"))
        paint(ACC, rgb(88, 78, 118)), paint(ACC_L, rgb(250, 200, 90)), paint(GLOW, rgb(255, 120, 220));
    else if (has(file, "_2"))
        paint(ACC, rgb(60, 70, 120)), paint(ACC_L, rgb(235, 240, 255)), paint(GLOW, rgb(255, 80, 60));
    const int k = pose(fr, 6);
    static const float flap[6] = { -1.0f, -0.4f, 0.5f, 1.0f, 0.4f, -0.5f }; // wing tips: up .. down
    static const float hover[6] = { 0.0f, 0.0f, -0.5f, -1.0f, -0.5f, 0.0f };
    const float f = flap[k], bob = hover[k];
    if (has(file, "_2")) {
        // melee: nose up, everything trailing below it
        const float cx = 8.0f, cy = 8.0f + bob * 0.5f;
        for (int s = -1; s <= 1; s += 2) { // swept wings
            tri(c, { cx + s * 1.0f, cy - 1.0f }, { cx + s * (5.8f + f * 0.6f), cy + 1.5f - f },
                { cx + s * 2.0f, cy + 4.5f }, P[BODY_D]);
            c.line(cx + s * 1.0f, cy - 1.0f, cx + s * (5.8f + f * 0.6f), cy + 1.5f - f, P[BODY]);
        }
        thick(c, { cx, cy + 3.0f }, { cx + std::sin(k * PI / 3) * 1.5f, cy + 7.0f }, 0.6f, P[BODY_D]); // tail
        tri(c, { cx - 0.8f, cy + 6.2f + 0.5f }, { cx + 0.8f, cy + 6.2f }, { cx + std::sin(k * PI / 3) * 1.5f, cy + 7.8f },
            P[ACC]);
        c.ellipse(cx, cy + 1.0f, 2.2f, 3.0f, P[BODY]);
        c.disc(cx, cy - 2.4f, 2.0f, P[BODY]);
        for (int s = -1; s <= 1; s += 2) {
            tri(c, { cx + s * 0.6f, cy - 3.6f }, { cx + s * 2.0f, cy - 3.0f }, { cx + s * 1.2f, cy - 6.8f }, P[ACC_L]);
            comp::bone(c, { cx + s * 1.8f - 0.5f, cy - 0.5f }, { cx + s * 2.6f - 0.5f, cy - 4.6f }, P[BODY_L]);
            px(c, { cx + s * 2.6f, cy - 5.6f }, P[EYE]); // claws forward
        }
        px(c, { cx - 1.0f, cy - 2.4f }, P[GLOW]);
        px(c, { cx + 1.0f, cy - 2.4f }, P[GLOW]);
        c.outline();
        return;
    }
    if (has(file, "_3")) {
        // healer: plump and round, small feathered wings, a halo, a glowing heart on its chest
        const float cx = 8.0f, cy = 9.0f + bob;
        for (int s = -1; s <= 1; s += 2) {
            const Pt root { cx + s * 2.6f, cy - 1.0f };
            c.ellipse(root.x + s * 2.0f, root.y - 0.6f - f * 0.8f, 2.2f, 1.4f, P[ACC_L]);
            px(c, { root.x + s * 3.2f, root.y - 0.4f - f * 0.8f }, P[ACC]);
        }
        thick(c, { cx - 2.0f, cy + 2.5f }, { cx - 4.0f - bob, cy + 4.5f }, 0.6f, P[BODY_D]); // a curled tail
        px(c, { cx - 4.6f - bob, cy + 3.6f }, P[BODY_D]);
        c.disc(cx, cy, 3.7f, P[BODY]);
        c.ellipse(cx + 0.4f, cy + 1.3f, 2.2f, 1.8f, P[BODY_L]);
        tri(c, { cx - 2.2f, cy - 2.6f }, { cx - 0.8f, cy - 3.4f }, { cx - 2.4f, cy - 4.8f }, P[BODY_D]); // nubs of horns
        tri(c, { cx + 0.8f, cy - 3.4f }, { cx + 2.2f, cy - 2.6f }, { cx + 2.4f, cy - 4.8f }, P[BODY_D]);
        c.rect(ix(cx) - 2, ix(cy - 7.0f), 4, 1, P[GLOW]); // the halo
        c.rect(ix(cx) - 3, ix(cy - 6.0f), 1, 1, P[GLOW]);
        c.rect(ix(cx) + 2, ix(cy - 6.0f), 1, 1, P[GLOW]);
        c.rect(ix(cx) - 2, ix(cy - 5.0f), 4, 1, P[GLOW]);
        px(c, { cx + 1.0f, cy - 1.2f }, P[EYE]);
        px(c, { cx + 2.6f, cy - 1.2f }, P[EYE]);
        px(c, { cx + 1.8f, cy + 0.2f }, P[PUPIL]); // a smile
        const bool beat = k % 3 == 0;
        const Pt heart { cx - 0.5f, cy + 1.5f };
        const Rgba red = beat ? rgb(255, 120, 140) : rgb(230, 60, 85);
        c.rect(ix(heart.x) - 1, ix(heart.y), 3, 1, red);
        c.set(ix(heart.x), ix(heart.y) + 1, red);
        c.set(ix(heart.x) - 1, ix(heart.y) - 1, red), c.set(ix(heart.x) + 1, ix(heart.y) - 1, red);
        c.outline();
        return;
    }
    if (has(file, "_4")) {
        // lifter: long-armed, big moth wings high on its back, hands open below to grab its player's shoulders
        const float cx = 8.0f, cy = 6.0f + bob;
        for (int s = -1; s <= 1; s += 2) {
            tri(c, { cx + s * 0.8f, cy - 1.0f }, { cx + s * 7.4f, cy - 3.4f - f * 1.4f }, { cx + s * 6.4f, cy + 1.8f - f * 0.6f },
                P[ACC]);
            px(c, { cx + s * 4.6f, cy - 1.4f - f * 0.8f }, P[ACC_L]); // the eye spot on each wing
            const Pt sh { cx + s * 1.6f, cy + 1.4f }, hand { cx + s * (3.0f - f * 0.3f), cy + 8.5f };
            const Pt el { cx + s * 3.4f, cy + 4.6f };
            c.line(sh.x, sh.y, el.x, el.y, P[BODY_D]);
            c.line(el.x, el.y, hand.x, hand.y, P[BODY_D]);
            px(c, { hand.x - s, hand.y + 1 }, P[BODY_L]); // open claws
            px(c, { hand.x + s, hand.y + 1 }, P[BODY_L]);
        }
        c.ellipse(cx, cy + 1.6f, 1.8f, 2.8f, P[BODY]);
        c.disc(cx, cy - 1.8f, 1.7f, P[BODY]);
        c.line(cx - 1.0f, cy - 3.2f, cx - 2.0f, cy - 5.0f, P[BODY_L]); // feelers
        c.line(cx + 1.0f, cy - 3.2f, cx + 2.0f, cy - 5.0f, P[BODY_L]);
        px(c, { cx - 0.6f, cy - 1.8f }, P[GLOW]);
        px(c, { cx + 1.0f, cy - 1.8f }, P[GLOW]);
        thick(c, { cx, cy + 4.0f }, { cx + std::sin(k * PI / 3), cy + 6.4f }, 0.5f, P[BODY_D]);
        c.outline();
        return;
    }
    // shooter: a fiery little imp with bat wings and horns, an ember held out in front in its claws
    const float cx = 7.0f, cy = 8.5f + bob;
    for (int s = -1; s <= 1; s += 2) {
        const Pt root { cx + s * 1.2f - 0.5f, cy - 1.0f }, tip { cx + s * 6.0f - 1.0f, cy - 2.0f - f * 3.0f };
        tri(c, root, tip, { cx + s * 3.0f - 0.5f, cy + 1.8f }, P[ACC_D]);
        c.line(root.x, root.y, tip.x, tip.y, P[ACC]);
    }
    thick(c, { cx - 1.0f, cy + 2.0f }, { cx - 4.0f, cy + 4.4f + bob }, 0.5f, P[BODY_D]); // the tail and its barb
    tri(c, { cx - 4.6f, cy + 3.4f + bob }, { cx - 4.0f, cy + 5.6f + bob }, { cx - 5.8f, cy + 5.0f + bob }, P[BODY_D]);
    c.ellipse(cx, cy + 1.0f, 2.3f, 2.6f, P[BODY]);
    c.disc(cx + 0.8f, cy - 2.4f, 2.2f, P[BODY]);
    tri(c, { cx - 1.0f, cy - 3.6f }, { cx + 0.4f, cy - 4.2f }, { cx - 1.8f, cy - 6.4f }, P[BODY_L]); // horns
    tri(c, { cx + 1.4f, cy - 4.2f }, { cx + 2.8f, cy - 3.6f }, { cx + 2.6f, cy - 6.4f }, P[BODY_L]);
    px(c, { cx + 1.4f, cy - 2.6f }, P[EYE]);
    px(c, { cx + 2.6f, cy - 2.6f }, P[EYE]);
    comp::bone(c, { cx + 1.0f, cy + 0.4f }, { cx + 3.4f, cy + 1.2f }, P[BODY]);
    const float ember = 1.1f + (k % 2) * 0.4f;
    c.disc(cx + 4.8f, cy + 1.0f, ember + 0.6f, P[ACC_L]);
    c.disc(cx + 4.8f, cy + 1.0f, ember * 0.6f, P[GLOW]);
    c.outline();
}

// ---------------------------------------------------------------------------------------------------------
// The damsels: slight figures in long dresses, each kind with its own sign: the fairy's dragonfly wings, the
// dryad's leafy crown and vine, the demon's horns and tail, the angel's feathered wings and halo. 24 x 24 frames,
// feet on the bottom row, facing right.

struct DamselPose {
    Pt feet { 12.0f, 23.0f };
    float lean = 0; // the upper body tips forward (+) or back (-)
    float crouch = 0; // 0 standing .. 1 huddled down
    float stride = 0; // -1 .. 1 legs apart
    Pt armF { 1.5f, 4.5f }, armB { -1.0f, 4.5f }; // hands from the shoulder
    float rot = 0; // the whole figure turned about its middle (lying: pi/2)
    float wing = 0; // wing beat
    int eyes = 0; // 0 open, 1 shut, 2 crossed
    bool mouth = false; // calling out
    float hover = 0;
};

inline void damselFigure(Canvas& c, const Colours& P, const std::string& kind, const DamselPose& d, float scale = 1.0f)
{
    using namespace act;
    const float S = scale;
    const Pt pivot { d.feet.x, d.feet.y - 7.0f * S };
    auto at = [&](float x, float y) {
        const Pt q { d.feet.x + x * S, d.feet.y - d.hover + y * S };
        return d.rot != 0 ? turn(q, pivot, d.rot) : q;
    };
    const float h = 1.0f - d.crouch * 0.35f;
    const Pt hipC = at(0, -6.0f * h);
    const Pt neck = at(d.lean * 2.0f, -11.5f * h);
    const Pt head = at(d.lean * 2.6f + 0.3f, -14.0f * h);
    const float hr = 2.6f * S;
    // wings behind everything
    if (kind == "fairy") {
        for (int i = 0; i < 2; ++i) {
            const float a = (i ? -0.25f : 0.35f) + d.wing * 0.35f;
            const Pt b = lerp(neck, hipC, 0.3f);
            const Pt t { b.x - std::cos(a) * 6.5f * S, b.y - std::sin(a) * 6.5f * S };
            c.ellipse((b.x + t.x) / 2, (b.y + t.y) / 2, 3.2f * S, (i ? 1.4f : 1.8f) * S, rgb(180, 235, 255));
        }
    } else if (kind == "angel") {
        const Pt b = lerp(neck, hipC, 0.25f);
        tri(c, b, { b.x - 6.0f * S, b.y - (4.0f + d.wing * 2.0f) * S }, { b.x - 4.0f * S, b.y + 4.0f * S }, P[EYE]);
        c.line(b.x - 1.0f * S, b.y + 1.0f * S, b.x - 5.0f * S, b.y - (3.0f + d.wing * 2.0f) * S, P[METAL_L]);
    } else if (kind == "demon") {
        const Pt b = lerp(hipC, at(0, 0), 0.2f);
        const Pt t1 { b.x - 4.0f * S, b.y + 1.0f * S }, t2 { b.x - 5.5f * S, b.y - 2.5f * S };
        c.line(b.x, b.y, t1.x, t1.y, P[BODY_D]);
        c.line(t1.x, t1.y, t2.x, t2.y, P[BODY_D]);
        tri(c, { t2.x - 1.0f * S, t2.y }, { t2.x + 1.0f * S, t2.y }, { t2.x, t2.y - 2.0f * S }, P[BODY_D]);
    }
    // legs under the skirt's hem, the skirt, the bodice
    const Pt kneeA = at(-1.0f + d.stride * 1.5f, -2.5f), kneeB = at(1.0f - d.stride * 1.5f, -2.5f);
    comp::bone(c, at(-1.0f, -4.0f * h), { kneeA.x, at(0, 0).y - 2.0f }, P[SKIN_D]);
    comp::bone(c, at(0.5f, -4.0f * h), { kneeB.x, at(0, 0).y - 2.0f }, P[SKIN]);
    const Pt hem0 = at(-3.2f - d.crouch, -2.0f - d.crouch), hem1 = at(3.2f + d.crouch, -2.0f - d.crouch);
    tri(c, at(-1.2f + d.lean * 1.2f, -9.0f * h), at(1.6f + d.lean * 1.2f, -9.0f * h), hem0, P[BODY]);
    tri(c, at(1.6f + d.lean * 1.2f, -9.0f * h), hem1, hem0, P[BODY]);
    c.line(hem0.x, hem0.y, hem1.x, hem1.y, P[BODY_D]);
    thick(c, neck, at(d.lean * 1.2f + 0.2f, -8.0f * h), 1.5f * S, P[BODY_L]);
    // the back arm, the head, the hair, the sign on the head, the front arm
    const Pt sh = lerp(neck, at(d.lean * 1.2f, -8.0f * h), 0.25f);
    comp::bone(c, sh, { sh.x + d.armB.x * S, sh.y + d.armB.y * S }, P[SKIN_D]);
    c.disc(head.x, head.y, hr, P[SKIN]);
    const Rgba hair = kind == "fairy" ? rgb(250, 200, 120) : kind == "dryad" ? rgb(125, 80, 40)
        : kind == "demon"                                    ? rgb(60, 35, 70)
                                                             : P[EYE];
    c.ellipse(head.x - 1.0f * S, head.y - 0.6f * S, 2.2f * S, 2.4f * S, hair); // the hair, falling behind
    thick(c, { head.x - 1.6f * S, head.y }, { head.x - 2.4f * S, head.y + 4.0f * S }, 1.2f * S, hair);
    if (kind == "demon") {
        tri(c, { head.x - 0.8f * S, head.y - 1.6f * S }, { head.x + 0.6f * S, head.y - 2.2f * S },
            { head.x + 0.8f * S, head.y - 4.8f * S }, P[BODY_D]);
    } else if (kind == "dryad") {
        for (int i = 0; i < 3; ++i)
            c.disc(head.x - 1.6f * S + i * 1.4f * S, head.y - hr + (i == 1 ? -0.6f : 0.0f), 0.9f * S, P[BODY_L]);
        c.line(hem0.x + 1, hem0.y - 1, neck.x - 1, neck.y + 1, P[BODY_D]); // a vine about the dress
    } else if (kind == "angel") {
        c.ellipse(head.x, head.y - hr - 1.2f * S, 2.2f * S, 0.7f * S, rgb(255, 225, 110));
    }
    if (d.eyes == 0) {
        px(c, { head.x + 1.2f * S, head.y - 0.2f * S }, P[PUPIL]);
    } else {
        c.rect(ix(head.x + 0.6f * S), ix(head.y), 2, 1, P[SKIN_D]);
    }
    if (d.mouth)
        px(c, { head.x + 1.8f * S, head.y + 1.3f * S }, P[PUPIL]);
    comp::bone(c, sh, { sh.x + d.armF.x * S, sh.y + d.armF.y * S }, P[SKIN]);
}

inline void drawDamselSheet(Frame& fr, const std::string& kind, const std::string& act)
{
    Canvas& c = fr.c;
    const Colours& P = fr.p;
    const float ph = fr.phase(), s = std::sin(ph);
    const bool winged = kind == "fairy" || kind == "angel";
    DamselPose d;
    d.wing = std::sin(ph * 2);
    if (act == "caged" || act == "caged_help") {
        // the cage: a domed bird cage with a ring on top and a heavy base, the damsel small inside it; calling
        // for help she waves both arms over her head and shouts
        const bool help = act == "caged_help";
        const int k = fr.f % 4;
        DamselPose m;
        m.feet = { 8.0f, 13.0f };
        m.wing = d.wing;
        if (help) {
            m.armF = { 1.5f + (k % 2), -4.0f };
            m.armB = { -1.5f - (k % 2), -4.0f };
            m.mouth = k % 2 == 0;
            m.hover = winged ? 0.5f : 0;
        } else {
            m.armF = { 2.0f, 1.0f }; // hands on the bars
            m.armB = { -0.5f, 3.0f };
            m.eyes = fr.f == 3 ? 1 : 0;
        }
        // she is outlined on her own; the bars stand clear of each other, so the room behind shows through
        damselFigure(c, P, kind, m, 0.66f);
        c.outline();
        const Rgba bar = P[METAL_L], barD = P[METAL];
        for (int x = 2; x <= 13; ++x) { // the dome
            const float dx = (x + 0.5f - 8.0f) / 6.0f;
            const int y = ix(4.5f - 3.2f * std::sqrt(std::max(0.0f, 1.0f - dx * dx)));
            c.set(x, y, bar);
        }
        for (int x : { 2, 5, 10, 13 })
            c.rect(x, 4, 1, 10, x == 2 || x == 13 ? barD : bar);
        c.rect(7, 0, 2, 1, barD); // the ring to hang it by
        c.rect(1, 14, 14, 2, P[METAL_D]); // the base
        c.rect(2, 14, 12, 1, barD);
        return;
    }
    if (act == "walk") {
        d.stride = s;
        d.armF = { 1.5f - s * 1.5f, 4.2f };
        d.armB = { -1.0f + s * 1.5f, 4.2f };
        d.feet.y -= std::fabs(std::cos(ph)) * 0.6f;
        d.lean = 0.15f;
    } else if (act == "cornered") {
        // huddled down, arms over the head, trembling
        d.crouch = 1.0f;
        d.lean = -0.3f;
        d.armF = { 1.0f, -2.5f };
        d.armB = { 0.0f, -2.0f };
        d.feet.x += (fr.f % 2) ? 0.5f : -0.5f;
        d.eyes = 1;
        d.wing = 0;
    } else if (act == "hurt") {
        d.lean = -0.6f;
        d.armF = { 2.5f, -1.5f };
        d.armB = { -2.5f, -1.0f };
        d.eyes = 1;
        d.mouth = true;
        d.feet.x -= fr.f % 2;
    } else if (act == "dead") {
        // lying on her side on the floor, still; the wings fold down over the frames
        d.rot = -PI / 2;
        d.feet = { 12.5f, 28.5f };
        d.eyes = 2;
        d.armF = { 3.0f, 1.0f };
        d.armB = { 2.0f, 2.0f };
        d.wing = -1.0f + fr.prog() * 0.5f;
    } else if (act == "pickup") {
        // carried in the arms: hanging sideways, legs kicking, holding on with one arm, looking where she goes
        d.rot = -1.1f;
        d.feet = { 12.0f, 21.0f };
        d.stride = std::sin(ph * 2) * 0.8f;
        d.armF = { 2.5f, -1.5f };
        d.armB = { 1.5f, 2.5f };
    } else if (act == "onback" || act == "ledgeback") {
        // riding on the carrier's back: sitting high with arms round its neck, wings fluttering
        d.crouch = 0.7f;
        d.lean = 0.5f;
        d.armF = { 4.0f, 1.5f };
        d.armB = { 3.5f, 2.0f };
        d.stride = 0.6f;
        d.feet.y -= (act == "ledgeback" ? 2.0f : 1.0f) + (fr.f % 2) * 0.5f;
    } else {
        // idle: hands clasped, swaying a little, a blink
        d.lean = s * 0.1f;
        d.armF = { 2.0f, 3.5f };
        d.armB = { 1.0f, 3.8f };
        d.eyes = fr.f == fr.n - 2 ? 1 : 0;
    }
    damselFigure(c, P, kind, d);
    c.outline();
}

} // namespace comp

using comp::drawDamselSheet;
using comp::drawDogMarker;
using comp::drawDogTarget;
using comp::drawFamiliar;
using comp::drawPetDog;

} // namespace art
