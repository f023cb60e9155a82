// The attack author's checks: everything the build refuses to write.

#include "attacks/AttackAuthor.h"

#include <cmath>
#include <sstream>

namespace attackauthor {

namespace {

// Longest keyframe: a weapon's pacing or a script's step count times a keyframe's length stays within this many
// steps, so a keyframe never holds an attack for seconds by mistake (the spriggan's aim is the longest, 120).
constexpr float LONGEST_KEYFRAME = 255.f;
// Highest projectile kind that scripts and weapons may hold. The range checks also let -1 through,
// so the accepted values run from -1 to 45.
constexpr int LAST_PROJECTILE_KIND = 45;

// Collects the sentences that checkAttacks returns. The checkers share one instance and append to
// it instead of stopping the run, so a single pass can report faults in many records.
struct Problems {
    std::vector<std::string> list;
    // Streams all the parts into one sentence. A std::uint8_t would print as a character and a
    // scoped enum does not stream at all, which is why callers turn such values into int first.
    template <typename... Parts> void add(const Parts&... parts)
    {
        std::ostringstream text;
        (text << ... << parts);
        list.push_back(text.str());
    }
};

// False when either coordinate is infinite or NaN.
bool finite(sf::Vector2f v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Serves keyframe shapes and weapon shapes alike; the caller's text in where tells them apart. A
// fault in the corner count, a coordinate or the winding returns at once, so damage, knock-back
// and hit sound are looked at only once those pass.
void checkShape(const AttackScriptDatabase::AttackShape& shape, const std::string& where, Problems& problems)
{
    const std::size_t n = shape.vertices.size();
    if (n < 3) {
        problems.add(where, " has ", n, " corners; a hit shape needs 3 or more");
        return;
    }
    // Has to come before the turn test: comparisons with NaN are false, so a broken corner would
    // not register as a wrong turn there.
    for (const sf::Vector2f& v : shape.vertices)
        if (!finite(v)) {
            problems.add(where, " has a corner that is not a number");
            return;
        }
    // Clockwise on screen (y down) and convex: every turn goes the same way, and the shape has an area.
    bool turns = false;
    // Each step takes the cross product of two neighbouring edges, and the modulo wraps past the
    // last corner so the closing turns count too. With y down, (0,0), (4,0), (4,4) gives 4*4 - 0*0
    // = 16, a clockwise turn; (0,0), (0,4), (4,4) gives 0*0 - 4*4 = -16 and is refused. Zero, from
    // corners in a straight line or a repeated corner, is tolerated.
    for (std::size_t i = 0; i < n; ++i) {
        const sf::Vector2f a = shape.vertices[i], b = shape.vertices[(i + 1) % n], c = shape.vertices[(i + 2) % n];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross < 0.f) {
            problems.add(where, " turns the wrong way at corner ", (i + 1) % n,
                ": its corners must run clockwise on screen around a convex shape");
            return;
        }
        turns = turns || cross > 0.f;
    }
    // Reached with no positive turn only when every cross product was zero, as when all corners
    // lie on one line or coincide.
    if (!turns)
        problems.add(where, " has no area");
    if (shape.damageMin > shape.damageMax)
        problems.add(where, " rolls damage from ", shape.damageMin, " to ", shape.damageMax, ": the range is reversed");
    // Compares magnitudes, so negative damage passes as long as it stays within the same limit.
    if (std::abs(shape.damageMin) > AttackScriptDatabase::MAX_DAMAGE
        || std::abs(shape.damageMax) > AttackScriptDatabase::MAX_DAMAGE)
        problems.add(where, " has damage beyond ", AttackScriptDatabase::MAX_DAMAGE);
    if (!std::isfinite(shape.knockback) || shape.knockback < 0.f)
        problems.add(where, " has a knock-back of ", shape.knockback);
    if (static_cast<int>(shape.defaultHitSound) >= HIT_SOUND_COUNT)
        problems.add(where, " has the unknown hit sound ", static_cast<int>(shape.defaultHitSound));
}

// A sheet named by a script: present in the catalogue at the stated frame size; no sheet, no size.
void checkSheet(const std::string& name, int width, int height, const ArtCatalogue& art, const std::string& where,
    Problems& problems)
{
    // An unused overlay or aiming arm arrives here with an empty name and must have size 0 x 0.
    if (name.empty()) {
        if (width != 0 || height != 0)
            problems.add(where, " gives a frame size without a sheet");
        return;
    }
    const auto sheet = art.find(name);
    if (sheet == art.end())
        problems.add(where, " names the sheet \"", name, "\", which the art catalogue lacks");
    else if (sheet->second.frameWidth != width || sheet->second.frameHeight != height)
        problems.add(where, " takes \"", name, "\" as ", width, " x ", height, " frames; the catalogue draws it ",
            sheet->second.frameWidth, " x ", sheet->second.frameHeight);
}

void checkScript(const AttackScriptDatabase::AttackScript& script, const ArtCatalogue& art,
    const std::set<std::string>& sounds, Problems& problems)
{
    const std::string name = "script \"" + script.name + "\"";
    // Nothing below is useful without keyframes, so an empty script yields this one sentence.
    if (script.keyframes.empty()) {
        problems.add(name, " has no keyframes");
        return;
    }
    if (script.keyframes.size() > AttackScriptDatabase::MAX_KEYFRAMES)
        problems.add(name, " has ", script.keyframes.size(), " keyframes; a weapon counts at most ",
            AttackScriptDatabase::MAX_KEYFRAMES);
    checkSheet(script.weilderSpriteName, script.weilderSpriteWidth, script.weilderSpriteHeight, art,
        name + "'s wielder pose", problems);
    checkSheet(script.weilderOverlaySpriteName, script.weilderOverlaySpriteWidth, script.weilderOverlaySpriteHeight,
        art, name + "'s overlay", problems);
    checkSheet(script.aimArmSpriteName, script.aimArmSpriteWidth, script.aimArmSpriteHeight, art,
        name + "'s aiming arm", problems);
    // A pose sheet the catalogue lacks counts as 0 frames, which switches off the upper bound on
    // pose frames below. The missing sheet is then reported once by checkSheet and not again for
    // each keyframe.
    const auto pose = art.find(script.weilderSpriteName);
    const int poseFrames = pose == art.end() ? 0 : pose->second.frames;
    const int count = static_cast<int>(script.keyframes.size());
    if (script.defaultProjectileType < -1 || script.defaultProjectileType > LAST_PROJECTILE_KIND)
        problems.add(name, " holds the unknown projectile kind ", script.defaultProjectileType);
    // A draw count equal to the number of keyframes is accepted here, as in "shadow-knight-aim",
    // which draws through its whole length. checkUse is stricter for weapons that jump to a
    // keyframe on letting go.
    if (script.useAimOrigin) {
        if (script.bowDrawFrames > count)
            problems.add(name, " draws for ", int(script.bowDrawFrames), " keyframes but has only ", count);
        if (script.bowDrawFrames == 0)
            problems.add(name, " aims but draws for 0 keyframes: a shot's strength grows over its drawn keyframes");
    } else if (script.bowDrawFrames != 0 || script.manualAttackStop || script.requireProjectileReloadAnimation) {
        problems.add(name, " draws, holds or reloads a projectile but does not aim (use-aim-origin is off)");
    }
    for (int i = 0; i < count; ++i) {
        const Keyframe& k = script.keyframes[i];
        const std::string where = name + " keyframe " + std::to_string(i);
        if (k.frames < 1 || k.frames > LONGEST_KEYFRAME)
            problems.add(where, " lasts ", k.frames, " steps; a keyframe lasts 1 to ", LONGEST_KEYFRAME);
        // The factor is tested against a pacing of 5 steps: 24 gives 120 and passes, 51 gives 255
        // and just passes, 52 gives 260 and is refused. Zero and negative factors are refused as
        // well.
        if (!std::isfinite(k.weaponDurationFactor) || k.weaponDurationFactor <= 0.f
            || k.weaponDurationFactor * 5.f > LONGEST_KEYFRAME)
            problems.add(where, " lasts ", k.weaponDurationFactor, " times a weapon's pacing");
        // Frames count from 0, so a 6-frame sheet allows 0 to 5; -1 is accepted too.
        if (k.weilderSpriteFrame < -1 || (poseFrames > 0 && k.weilderSpriteFrame >= poseFrames))
            problems.add(where, " shows pose frame ", k.weilderSpriteFrame, " of a ", poseFrames, "-frame sheet");
        if (!finite(k.origin) || !std::isfinite(k.originDegrees) || !finite(k.aimOrigin) || !finite(k.weaponGfxScale)
            || !finite(k.projectileMid))
            problems.add(where, " has a place or angle that is not a number");
        for (std::size_t s = 0; s < k.shapes.size(); ++s)
            checkShape(k.shapes[s], where + " shape " + std::to_string(s), problems);
        for (std::size_t c = 0; c < k.effectCues.size(); ++c) {
            const EffectCue& cue = k.effectCues[c];
            const std::string at = where + " cue " + std::to_string(c);
            if (static_cast<int>(cue.type) >= EFFECT_CUE_TYPE_COUNT)
                problems.add(at, " has the unknown type ", static_cast<int>(cue.type));
            if (cue.type == EffectCueType::SFX && !sounds.count(cue.sfxFilename))
                problems.add(at, " plays \"", cue.sfxFilename, "\", which the sound list lacks");
            // A duration of 0 is treated as the whole keyframe. Cues limited to the end of the
            // swing or to the reload are exempt from needing a window.
            if (cue.type == EffectCueType::ACTIVATE_WAND && cue.frameDuration == 0 && !cue.onlyExecuteOnWeaponStopSwing
                && !cue.onlyExecuteOnWeaponReload)
                problems.add(at, " casts on every step of its keyframe: a cast needs a window of a few steps");
        }
    }
}

void checkWeapon(const WeaponProperties& weapon, const ArtCatalogue& art, Problems& problems)
{
    const std::string name = "weapon \"" + weapon.name + "\"";
    // The chain reports the first mismatch only: the frame index is compared once the sheet is
    // known to exist at the stated size. A weapon without a sheet skips all of it.
    if (!weapon.spriteSheetName.empty()) {
        const auto sheet = art.find(weapon.spriteSheetName);
        if (sheet == art.end())
            problems.add(name, " names the sheet \"", weapon.spriteSheetName, "\", which the art catalogue lacks");
        else if (sheet->second.frameWidth != weapon.spriteWidth || sheet->second.frameHeight != weapon.spriteHeight)
            problems.add(name, " takes \"", weapon.spriteSheetName, "\" as ", weapon.spriteWidth, " x ",
                weapon.spriteHeight, " frames; the catalogue draws it ", sheet->second.frameWidth, " x ",
                sheet->second.frameHeight);
        else if (weapon.spriteFrame >= sheet->second.frames)
            problems.add(name, " shows frame ", weapon.spriteFrame, " of the ", sheet->second.frames, "-frame \"",
                weapon.spriteSheetName, "\"");
    }
    // The anchor is a fraction of the frame, not pixels: both coordinates run from 0 to 1, edges
    // included.
    if (!finite(weapon.spriteAnchor) || weapon.spriteAnchor.x < 0.f || weapon.spriteAnchor.x > 1.f
        || weapon.spriteAnchor.y < 0.f || weapon.spriteAnchor.y > 1.f)
        problems.add(name, " holds its picture at (", weapon.spriteAnchor.x, ", ", weapon.spriteAnchor.y,
            "), outside the frame");
    if (weapon.perFrameDuration < 1)
        problems.add(name, " has a pacing of 0 steps");
    if (weapon.projectileDamageMin > weapon.projectileDamageMax)
        problems.add(name, " rolls projectile damage from ", weapon.projectileDamageMin, " to ",
            weapon.projectileDamageMax, ": the range is reversed");
    if (weapon.defaultProjectileType < -1 || weapon.defaultProjectileType > LAST_PROJECTILE_KIND)
        problems.add(name, " shoots the unknown projectile kind ", weapon.defaultProjectileType);
    if ((weapon.typeFlags & 0x100) && weapon.shapes.empty())
        problems.add(name, " is a flail without shapes: its ball would carry no damage");
    // Nine behaviour bits are known, 0x1 to 0x100, which together make 0x1ff. A new bit needs this
    // limit raised.
    if (weapon.typeFlags > 0x1ff)
        problems.add(name, " has unknown behaviour bits ", weapon.typeFlags);
    for (std::size_t s = 0; s < weapon.shapes.size(); ++s)
        checkShape(weapon.shapes[s], name + " shape " + std::to_string(s), problems);
}

// One ACTIVATE_WAND cue in any keyframe is enough, whatever its window.
bool casts(const AttackScriptDatabase::AttackScript& script)
{
    for (const Keyframe& k : script.keyframes)
        for (const EffectCue& cue : k.effectCues)
            if (cue.type == EffectCueType::ACTIVATE_WAND)
                return true;
    return false;
}

// Checks what neither record shows alone. Each missing name ends the check early, since the later
// tests need both records.
void checkUse(const WeaponUse& use, const AttackSet& set, Problems& problems)
{
    const std::string who = " (" + use.maker + ")";
    const auto script = set.scripts.find(use.script);
    if (script == set.scripts.end()) {
        problems.add("script \"", use.script, "\" is missing", who);
        return;
    }
    // Fists, bites and the like end here: without a weapon, the one demand is that the script does
    // not aim.
    if (use.weapon.empty()) {
        if (script->second.useAimOrigin)
            problems.add("script \"", use.script, "\" shoots but is used without a weapon", who);
        return;
    }
    const auto weapon = set.weapons.find(use.weapon);
    if (weapon == set.weapons.end()) {
        problems.add("weapon \"", use.weapon, "\" is missing", who);
        return;
    }
    const WeaponProperties& w = weapon->second;
    const AttackScriptDatabase::AttackScript& s = script->second;
    const std::string pair = "weapon \"" + use.weapon + "\" with script \"" + use.script + "\"";
    if ((w.typeFlags & (0x4 | 0x20)) && !casts(s))
        problems.add(pair, " is a wand or rod but the script never casts", who);
    // Keyframes count from 0, so the draw count doubles as the index jumped to. With 4 keyframes a
    // count of 3 lands on the last one, while 4 would land past the end. "spriggan-draw-bow"
    // therefore sets its count to one less than its keyframes.
    if ((w.typeFlags & 0x8) && s.useAimOrigin && s.bowDrawFrames >= s.keyframes.size())
        problems.add(pair, ": letting go jumps to keyframe ", int(s.bowDrawFrames), ", past the script's last", who);
    // Weapons with bit 0x1 need all three swing and pogo scripts, those with 0x40 all three
    // close-combat ones. Only their presence is tested here, and a missing one is reported again
    // for each pairing that needs it.
    for (const auto& [bit, generic] :
        { std::pair<int, const char*> { 0x1, "player-swing" }, std::pair<int, const char*> { 0x1, "player-pogo" },
            std::pair<int, const char*> { 0x1, "player-pogo-spin" },
            std::pair<int, const char*> { 0x40, "player-cqc-up" }, std::pair<int, const char*> { 0x40, "player-stab" },
            std::pair<int, const char*> { 0x40, "player-cqc-down" } })
        if ((w.typeFlags & bit) && !set.scripts.count(generic))
            problems.add(pair, " may switch to \"", generic, "\", which is missing", who);
}

} // namespace

std::vector<std::string> checkAttacks(
    const AttackSet& set, const ArtCatalogue& art, const std::set<std::string>& sounds)
{
    Problems problems;
    for (const auto& [name, script] : set.scripts) {
        // Pairings look records up by key while most messages print the record's own name, so the
        // two have to agree.
        if (name != script.name)
            problems.add("script \"", script.name, "\" is filed as \"", name, "\"");
        checkScript(script, art, sounds, problems);
    }
    for (const auto& [name, weapon] : set.weapons) {
        if (name != weapon.name)
            problems.add("weapon \"", weapon.name, "\" is filed as \"", name, "\"");
        checkWeapon(weapon, art, problems);
    }
    // The pairings come from weaponUses and not from the set, so a record the game needs is
    // noticed even when the set lacks it. The reverse is not reported: a script or weapon that no
    // pairing names passes if it is sound by itself.
    for (const WeaponUse& use : weaponUses())
        checkUse(use, set, problems);
    return problems.list;
}

} // namespace attackauthor
