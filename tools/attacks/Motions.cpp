/*
 * Builds attack scripts in two stages. A motion maker such as arcSwing or thrust turns its
 * parameter struct into a list of Pose values in playing order, and makeScript turns such a list
 * into keyframes. Between the two a caller may change poses or append cues by index, so the number
 * and order of poses a maker returns matter to its callers. Makers work in unrounded floats;
 * positions and angles are rounded when makeScript copies them, and shape corners when polygon
 * builds the shape. Nothing here keeps state between calls.
 */
#include "attacks/Motions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace attackauthor {

namespace {

constexpr float DEGREES = 3.14159265358979f / 180.f;

// With y pointing down, positive degrees turn clockwise on screen: -90 lands straight above the
// centre and 90 straight below it.
sf::Vector2f onCircle(sf::Vector2f centre, float radius, float degrees)
{
    return { centre.x + radius * std::cos(degrees * DEGREES), centre.y + radius * std::sin(degrees * DEGREES) };
}

// Rounded to a sixteenth of a pixel (or degree), so that the file holds short numbers.
float tidy(float v)
{
    // Sixteenths are exact in binary floating point and need at most four decimals: 3.3 becomes
    // 52.8, rounds to 53 and gives 3.3125.
    return std::round(v * 16.f) / 16.f;
}

sf::Vector2f tidy(sf::Vector2f v)
{
    return { tidy(v.x), tidy(v.y) };
}

} // namespace

Shape polygon(std::vector<sf::Vector2f> corners, const Hit& hit)
{
    Shape shape;
    // The corners came in by value, so rounding them in place and moving them out leaves the
    // caller's list untouched.
    for (sf::Vector2f& c : corners)
        c = tidy(c);
    shape.vertices = std::move(corners);
    shape.enabled = true;
    shape.damageMin = hit.damageMin;
    shape.damageMax = hit.damageMax;
    shape.knockback = hit.knockback;
    shape.stunDuration = hit.stun;
    shape.defaultHitSound = hit.sound;
    return shape;
}

Shape blade(float from, float to, float halfWidth, const Hit& hit)
{
    // The corners run top left, top right, bottom right, bottom left, which is clockwise on screen
    // only while from < to and halfWidth is positive.
    return polygon({ { from, -halfWidth }, { to, -halfWidth }, { to, halfWidth }, { from, halfWidth } }, hit);
}

int spreadFrame(int i, int n, int first, int last)
{
    // A single keyframe has no span to walk, and n - 1 would be a zero divisor below.
    if (n <= 1)
        return first;
    // Keyframe 0 gets first and keyframe n - 1 gets last, with halves rounded away from zero. Six
    // keyframes over frames 0 to 9 show 0, 2, 4, 5, 7, 9.
    return first + static_cast<int>(std::lround(static_cast<float>(i) * (last - first) / (n - 1)));
}

AttackScriptDatabase::AttackScript makeScript(const std::string& name, const Look& look, const std::vector<Pose>& poses,
    float stepsPerUnit, const std::vector<Shape>& hitShapes)
{
    AttackScriptDatabase::AttackScript script(name);
    script.weilderSpriteName = look.sheet;
    script.weilderSpriteWidth = look.width;
    script.weilderSpriteHeight = look.height;
    script.weilderOverlaySpriteName = look.overlay;
    script.weilderOverlaySpriteWidth = look.overlayWidth;
    script.weilderOverlaySpriteHeight = look.overlayHeight;
    script.aimArmSpriteName = look.aimArm;
    script.aimArmSpriteWidth = look.aimArmWidth;
    script.aimArmSpriteHeight = look.aimArmHeight;
    script.weilderAnchor = look.anchor;
    for (const Pose& pose : poses) {
        Keyframe k;
        // The floor of one step keeps a very short pose from vanishing. At 5 steps per unit,
        // length 0.5 gives 2.5 and rounds to 3 steps, while 0.45 gives 2.25 and rounds to 2.
        k.frames = static_cast<std::uint16_t>(std::max(1L, std::lround(pose.length * stepsPerUnit)));
        k.weilderSpriteFrame = pose.frame;
        k.origin = tidy(pose.hand);
        k.originDegrees = tidy(pose.angle);
        k.aimOrigin = tidy(pose.shoulder);
        k.weaponGfxScale = pose.scale;
        k.projectileMid = tidy(pose.projectileMid);
        // The unrounded length is kept beside the step count, so scaling by a weapon's pacing does
        // not inherit the rounding above.
        k.weaponDurationFactor = pose.length;
        k.enabled = pose.active;
        k.isChargeFrame = pose.charge;
        k.releaseProjectiles = pose.release;
        if (pose.active)
            k.shapes = hitShapes;
        // Cues are copied as they are; their positions do not go through tidy.
        k.effectCues = pose.cues;
        script.keyframes.push_back(std::move(k));
    }
    return script;
}

std::vector<Pose> arcSwing(const ArcSwing& p)
{
    // One wind-up, the strikes, one follow-through and one settle. This count must match the
    // number of calls to at, or the last pose misses lastFrame.
    const int n = p.strikes + 3;
    std::vector<Pose> poses;
    int i = 0;
    auto at = [&](float angle, float length, bool active) {
        Pose pose;
        pose.angle = angle;
        pose.hand = onCircle(p.shoulder, p.reach, angle);
        // The counter advances on every call, so at must be called in playing order.
        pose.frame = spreadFrame(i++, n, p.firstFrame, p.lastFrame);
        pose.length = length;
        pose.active = active;
        return pose;
    };
    Pose windup = at(p.from, p.windup, false);
    windup.charge = true;
    poses.push_back(windup);
    // Starting at 1 makes the first strike already leave the wind-up angle and the last land on
    // p.to. From -120 to 40 in three strikes gives about -66.7, -13.3 and 40.
    for (int s = 1; s <= p.strikes; ++s)
        poses.push_back(at(p.from + (p.to - p.from) * s / p.strikes, p.strike, true));
    // The sign carries the overshoot onward in the direction of the swing, so arcs that run
    // towards smaller angles work too. With p.to at 40 and an overshoot of 25, the follow-through
    // reaches 65 and the settle 52.5.
    const float direction = p.to >= p.from ? 1.f : -1.f;
    poses.push_back(at(p.to + direction * p.overshoot, p.followThrough, false));
    poses.push_back(at(p.to + direction * p.overshoot * 0.5f, p.settle, false));
    return poses;
}

std::vector<Pose> thrust(const Thrust& p)
{
    const int n = p.strikes + 3;
    std::vector<Pose> poses;
    int i = 0;
    auto at = [&](float distance, float tilt, float length, bool active) {
        Pose pose;
        pose.angle = p.angle + tilt;
        pose.hand = onCircle(p.shoulder, 1.f, p.angle);
        // The hand from the line above is one unit from the shoulder, so subtracting the shoulder
        // leaves a direction to scale. A negative distance puts the hand behind the shoulder. The
        // tilt turns only the weapon, not this path.
        pose.hand = p.shoulder + (pose.hand - p.shoulder) * distance;
        pose.frame = spreadFrame(i++, n, p.firstFrame, p.lastFrame);
        pose.length = length;
        pose.active = active;
        return pose;
    };
    Pose windup = at(p.back, -p.tilt, p.windup, false);
    windup.charge = true;
    poses.push_back(windup);
    for (int s = 1; s <= p.strikes; ++s) {
        const float f = static_cast<float>(s) / p.strikes;
        // The tilt fades from -p.tilt to 0 as the hand reaches p.out. The last strike lasts p.hold
        // instead of p.strike, so a thrust with one strike never uses p.strike. With back -1.5,
        // out 5, tilt 10 and two strikes, the distances are 1.75 and 5 and the tilts -5 and 0.
        poses.push_back(
            at(p.back + (p.out - p.back) * f, -p.tilt * (1.f - f), s < p.strikes ? p.strike : p.hold, true));
    }
    // Recovery takes two poses of p.recover each, first halfway between p.out and p.rest, then at
    // rest.
    poses.push_back(at((p.out + p.rest) * 0.5f, p.tilt * 0.5f, p.recover, false));
    poses.push_back(at(p.rest, p.tilt, p.recover, false));
    return poses;
}

std::vector<Pose> drawRelease(const DrawRelease& p)
{
    const int n = p.drawKeyframes + (p.withRecoil ? 2 : 0);
    std::vector<Pose> poses;
    for (int d = 0; d < p.drawKeyframes; ++d) {
        Pose pose;
        // A lone draw keyframe counts as fully drawn, which also avoids dividing by zero. Three
        // keyframes with nock 3 and full -1 place the projectile at 3, 1 and -1.
        const float f = p.drawKeyframes > 1 ? static_cast<float>(d) / (p.drawKeyframes - 1) : 1.f;
        pose.hand = { p.grip, 0.f };
        pose.shoulder = p.shoulder;
        pose.projectileMid = { p.nock + (p.full - p.nock) * f, 0.f };
        pose.frame = spreadFrame(d, n, p.firstFrame, p.lastFrame);
        pose.length = p.draw;
        pose.active = true;
        poses.push_back(pose);
    }
    if (p.withRecoil) {
        // This pose sits at index drawKeyframes, where a caller can attach the release sound. The
        // projectile place returns to the nock.
        Pose recoil;
        recoil.hand = { p.grip - 1.f, 0.f };
        recoil.angle = -6.f;
        recoil.shoulder = p.shoulder;
        recoil.projectileMid = { p.nock, 0.f };
        recoil.frame = spreadFrame(n - 2, n, p.firstFrame, p.lastFrame);
        recoil.length = p.recoil;
        recoil.active = true;
        poses.push_back(recoil);
        // The copy keeps the recoil's shoulder, projectile place and active flag; only what
        // differs is set below.
        Pose lower = recoil;
        lower.hand = { p.grip - 1.5f, 1.f };
        lower.angle = 10.f;
        lower.frame = spreadFrame(n - 1, n, p.firstFrame, p.lastFrame);
        lower.length = p.lower;
        poses.push_back(lower);
    }
    return poses;
}

std::vector<Pose> throwing(const Throw& p)
{
    std::vector<Pose> poses;
    const int n = p.windupKeyframes;
    for (int i = 0; i < n; ++i) {
        const float f = n > 1 ? static_cast<float>(i) / (n - 1) : 1.f;
        // The arm comes back fast at first and slows as it winds up.
        const float eased = 1.f - (1.f - f) * (1.f - f);
        // Five keyframes from 30 to -150 give 30, -48.75, -105, -138.75 and -150, so the steps
        // shrink towards the held pose.
        const float angle = p.from + (p.to - p.from) * eased;
        Pose pose;
        pose.shoulder = p.shoulder;
        // The circle is centred on the origin because the shoulder travels separately in the pose;
        // adding it here would count it twice.
        pose.hand = onCircle({}, p.reach, angle);
        pose.angle = angle;
        pose.projectileMid = pose.hand;
        pose.frame = spreadFrame(i, n, p.firstFrame, p.lastFrame);
        pose.length = p.windup;
        pose.active = true;
        poses.push_back(pose);
    }
    return poses;
}

std::vector<Pose> bite(const Bite& p)
{
    // One opening pose, the strikes and one letting go; s below therefore doubles as the keyframe
    // index.
    const int n = p.strikes + 2;
    std::vector<Pose> poses;
    Pose open;
    open.hand = p.near;
    open.frame = spreadFrame(0, n, p.firstFrame, p.lastFrame);
    open.length = p.open;
    poses.push_back(open);
    for (int s = 1; s <= p.strikes; ++s) {
        Pose snap;
        snap.hand = p.near + (p.far - p.near) * (static_cast<float>(s) / p.strikes);
        snap.frame = spreadFrame(s, n, p.firstFrame, p.lastFrame);
        snap.length = p.strike;
        snap.active = true;
        poses.push_back(snap);
    }
    // Copying the opening pose brings the hand back to p.near and leaves the pose inactive, so
    // letting go does not hit.
    Pose letGo = open;
    letGo.frame = spreadFrame(n - 1, n, p.firstFrame, p.lastFrame);
    letGo.length = p.letGo;
    poses.push_back(letGo);
    return poses;
}

std::vector<Pose> cast(const Cast& p)
{
    std::vector<Pose> poses;
    for (int i = 0; i < p.keyframes; ++i) {
        Pose pose;
        // Up is negative y, so each keyframe lifts the hand by 1.5: four keyframes sit 0, 1.5, 3
        // and 4.5 above p.hand.
        pose.hand = p.hand + sf::Vector2f(0.f, -1.5f * i);
        pose.angle = -90.f;
        pose.frame = spreadFrame(i, p.keyframes, p.firstFrame, p.lastFrame);
        // The last keyframe takes p.hold; with a single keyframe p.length goes unused.
        pose.length = i + 1 < p.keyframes ? p.length : p.hold;
        poses.push_back(pose);
    }
    return poses;
}

EffectCue soundCue(const std::string& sound, bool atStart)
{
    EffectCue cue;
    cue.type = EffectCueType::SFX;
    // Only the sound cue lets its caller choose this; the other cue makers fix it to true.
    cue.beginAtFrameStart = atStart;
    cue.frameDuration = 1;
    cue.sfxFilename = sound;
    return cue;
}

EffectCue shakeCue(float amount, std::uint8_t time, sf::Vector2f position, float radius)
{
    EffectCue cue;
    cue.type = EffectCueType::SCREEN_SHAKE;
    cue.beginAtFrameStart = true;
    cue.frameDuration = 1;
    cue.position = position;
    cue.radius = radius;
    cue.shakeAmount = amount;
    cue.shakeTime = time;
    return cue;
}

EffectCue particleCue(std::uint8_t type, std::uint8_t count, sf::Vector2f position, sf::Vector2f box)
{
    EffectCue cue;
    cue.type = EffectCueType::PARTICLES;
    cue.beginAtFrameStart = true;
    cue.frameDuration = 1;
    cue.position = position;
    cue.aabb = box;
    cue.particleType = type;
    cue.particleCount = count;
    return cue;
}

EffectCue wandCue(sf::Vector2f position)
{
    EffectCue cue;
    cue.type = EffectCueType::ACTIVATE_WAND;
    cue.beginAtFrameStart = true;
    cue.frameDuration = 1;
    cue.position = position;
    return cue;
}

} // namespace attackauthor
