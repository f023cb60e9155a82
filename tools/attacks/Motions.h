#pragma once

#include "combat/AttackScriptDatabase.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The motion makers of the attack author: each turns a handful of numbers (where the hand starts and ends, how
// far it reaches, how long each phase lasts, which pose frames the wielder shows) into the keyframes of one
// attack. Keyframe space: x forward, y down, angles in degrees (0 points forward, -90 up, 90 down); the weapon
// sprite's x axis lies along its blade, so a keyframe's angle is where the blade points.
namespace attackauthor {

using Shape = AttackScriptDatabase::AttackShape;

// What a hit does.
struct Hit {
    int damageMin = 1;
    int damageMax = 2;
    float knockback = 1.f;
    std::uint16_t stun = 0;
    HitSound sound = HitSound::BLADE;
};

// A convex polygon from its corners, wound clockwise on screen.
Shape polygon(std::vector<sf::Vector2f> corners, const Hit& hit);
// A blade along the x axis from `from` to `to`, `halfWidth` either side of it.
Shape blade(float from, float to, float halfWidth, const Hit& hit);

// One keyframe as the makers describe it.
struct Pose {
    float angle = 0.f; // where the weapon points
    sf::Vector2f hand; // the weapon pivot, from the script pivot (ranged scripts: from the shoulder, along the aim)
    int frame = 0; // the wielder's pose frame; -1 leaves the wielder's pose alone
    float length = 1.f; // in units of the weapon's pacing (weapons with properties), or of stepsPerUnit
    bool active = false; // the keyframe's shapes hit
    bool charge = false; // a charging weapon holds here
    sf::Vector2f shoulder; // ranged scripts: the point the aim turns about
    sf::Vector2f projectileMid; // ranged scripts: where a held projectile sits, along the aim
    bool release = false; // a held projectile leaves when this keyframe is reached
    sf::Vector2f scale { 1.f, 1.f };
    std::vector<EffectCue> cues;
};

// The sheets a script shows on its wielder and where the script's pivot sits in the wielder's box.
struct Look {
    std::string sheet;
    int width = 0;
    int height = 0;
    std::string overlay;
    int overlayWidth = 0;
    int overlayHeight = 0;
    std::string aimArm;
    int aimArmWidth = 0;
    int aimArmHeight = 0;
    sf::Vector2f anchor { 0.5f, 0.5f };
};

// The script of the poses: keyframes in order, each lasting `length` times the weapon's pacing, or
// round(length x stepsPerUnit) steps (at least 1) for a weapon without properties; the active keyframes carry the
// hit shapes, the others none.
AttackScriptDatabase::AttackScript makeScript(const std::string& name, const Look& look, const std::vector<Pose>& poses,
    float stepsPerUnit, const std::vector<Shape>& hitShapes);

// The pose frame for keyframe i of n when the poses walk through frames first..last.
int spreadFrame(int i, int n, int first, int last);

// An arc swing: the hand turns about the shoulder at `reach` from angle `from` to angle `to`, the weapon pointing
// out along the radius. A wind-up at `from` (the charge pose), `strikes` hitting keyframes spread over the arc,
// then a follow-through `overshoot` degrees past `to` and a settle back. Pose frames walk from firstFrame to
// lastFrame.
struct ArcSwing {
    sf::Vector2f shoulder;
    float reach = 4.f;
    float from = -110.f;
    float to = 45.f;
    float overshoot = 20.f;
    int strikes = 3;
    float windup = 1.f; // lengths, in units of the pacing
    float strike = 0.5f;
    float followThrough = 1.f;
    float settle = 0.6f;
    int firstFrame = 0;
    int lastFrame = 0;
};
std::vector<Pose> arcSwing(const ArcSwing& p);

// A thrust along `angle`: the hand draws back to `back` from the shoulder, drives out to `out` in `strikes`
// hitting keyframes, holds there, and comes back to `rest`.
struct Thrust {
    sf::Vector2f shoulder;
    float angle = 0.f;
    float back = -2.f;
    float out = 6.f;
    float rest = 1.f;
    int strikes = 2;
    float windup = 1.f;
    float strike = 0.6f;
    float hold = 1.f;
    float recover = 1.f;
    float tilt = 8.f; // the weapon dips by this much while drawn back and while recovering
    int firstFrame = 0;
    int lastFrame = 0;
};
std::vector<Pose> thrust(const Thrust& p);

// A bow or crossbow: `drawKeyframes` keyframes pull the string (the held projectile slides from `nock` back to
// `full` along the aim), the last of them is held while drawn, then a recoil and a lowering. Ranged scripts turn
// about the shoulder by the aim; `grip` is the bow's place along the aim.
struct DrawRelease {
    sf::Vector2f shoulder;
    float grip = 6.f;
    float nock = 4.f; // where the projectile sits when it is nocked
    float full = 0.f; // and when the string is fully drawn
    int drawKeyframes = 3;
    float draw = 1.f;
    float recoil = 1.f;
    float lower = 1.f;
    int firstFrame = 0;
    int lastFrame = 0;
    bool withRecoil = true; // without: the drawn keyframe is the last
};
std::vector<Pose> drawRelease(const DrawRelease& p);

// A throw: the hand with the held item swings up and back over `windupKeyframes` keyframes and holds there until
// the wielder lets go.
struct Throw {
    sf::Vector2f shoulder;
    int windupKeyframes = 5;
    float windup = 1.f;
    float from = 20.f; // the arm's angle at the start and when wound back
    float to = -140.f;
    float reach = 5.f;
    int firstFrame = 0;
    int lastFrame = 0;
};
std::vector<Pose> throwing(const Throw& p);

// A bite: the jaws open at `near`, snap forward to `far` in `strikes` hitting keyframes and let go.
struct Bite {
    sf::Vector2f near;
    sf::Vector2f far;
    int strikes = 2;
    float open = 1.f;
    float strike = 1.f;
    float letGo = 1.f;
    int firstFrame = 0;
    int lastFrame = 0;
};
std::vector<Pose> bite(const Bite& p);

// A cast: the hands rise over `keyframes` keyframes and hold the last, which is where the caster lets go. No
// hits.
struct Cast {
    sf::Vector2f hand;
    int keyframes = 4;
    float length = 1.f;
    float hold = 1.f;
    int firstFrame = 0;
    int lastFrame = 0;
};
std::vector<Pose> cast(const Cast& p);

// Effect cues.
EffectCue soundCue(const std::string& sound, bool atStart = true);
EffectCue shakeCue(float amount, std::uint8_t time, sf::Vector2f position, float radius);
EffectCue particleCue(std::uint8_t type, std::uint8_t count, sf::Vector2f position, sf::Vector2f box);
// The cue by which a wand or rod casts, once, as the keyframe begins.
EffectCue wandCue(sf::Vector2f position);

} // namespace attackauthor
