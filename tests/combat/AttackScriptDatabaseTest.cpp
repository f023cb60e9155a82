/*
 * Checks how attack scripts and weapon properties are saved to and read from attacks.json, and the
 * sums done on them: damage ranges, keyframe transforms, keyframe lengths, shape centres and
 * lookups by name. The two maps behind attackScripts() and weaponPropertiesMap() are shared static
 * state, so the fixture empties them around each test. A typical test writes JSON text into the
 * temporary folder, calls loadScripts(), then inspects the maps and the log. The log grows through
 * a whole test, so loops over cases compare counts taken before and after a load. The archive test
 * also sets up ResourceManager's static state and has to take it down itself.
 */
#include "combat/AttackScriptDatabase.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using AttackScript = AttackScriptDatabase::AttackScript;
using AttackShape = AttackScriptDatabase::AttackShape;

// Gives each test a temporary folder, a readable log and an empty database. The database has no
// instance of its own, so entries left by one test would otherwise show up in the next.
class AttackScriptDatabaseTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the database is touched only while the
        // folder and the log of TempFolderTest are set up.
        TempFolderTest::SetUp();
        AttackScriptDatabase::clear();
    }
    void TearDown() override
    {
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }

    // Counts the log lines that contain the text anywhere; a line with the text twice still counts
    // once. A prefix such as "ERROR" therefore counts each line that mentions it, and the result
    // covers the whole test so far, not just the last call.
    int countLines(std::string_view text) const
    {
        int count = 0;
        for (const std::string& line : logLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // A file of one script and one weapon whose members are given as text (the rest absent).
    static std::string file(const std::string& scriptMembers, const std::string& keyframeMembers = "",
        const std::string& weaponMembers = "")
    {
        // Each fragment is pasted directly after an existing member, so a non-empty argument must
        // begin with a comma. The "release-projectiles" member is there to give the keyframe
        // fragment something to follow. For example, file("", R"(, "frames": 7)") yields one
        // keyframe with two members, in script "s", beside weapon "w".
        return R"({"attack-scripts": [{"name": "s")" + scriptMembers + R"(, "keyframes": [{"release-projectiles": false)"
            + keyframeMembers + R"(}]}], "weapon-properties": [{"name": "w")" + weaponMembers + "}]}";
    }

    // Every field away from its default, with floats that only survive a round trip bit for bit.
    static void fillDatabase()
    {
        // Used twice below, in a keyframe and in the axe, so both readers of shapes are covered by
        // the same values. The last two corners touch the loader's bound of 4096; anything further
        // out would cost the whole record.
        AttackShape blade;
        blade.vertices = { { 0.f, 0.f }, { 12.5f, -3.25f }, { 1e-7f, 4096.f }, { -4096.f, 0.1f } };
        blade.enabled = false;
        blade.damageMin = -3;
        blade.damageMax = 7;
        blade.knockback = 0.1f;
        // 0.1 has no exact binary form, so it comes back equal only if the writer prints enough
        // digits.
        blade.stunDuration = 65535;
        blade.defaultHitSound = HitSound::BLUNT;

        EffectCue cue;
        cue.type = EffectCueType::GENERATE_SHOCKWAVES;
        cue.beginAtFrameStart = true;
        cue.onlyExecuteOnWeaponStopSwing = true;
        cue.onlyExecuteOnWeaponReload = true;
        cue.frameDuration = 255;
        cue.position = { -1.5f, 2.f / 3.f };
        cue.aabb = { 4.f, 5.f };
        cue.radius = 33.3f;
        // The quotes inside the name have to be escaped in the JSON and unescaped on reading.
        cue.sfxFilename = "player/swing \"1\".wav";
        // Negative zero equals zero under ==, so comparing the maps cannot tell whether the sign
        // survived; the round-trip test looks at its bits separately.
        cue.shakeAmount = -0.f;
        cue.shakeTime = 9;
        cue.particleType = 200;
        cue.particleCount = 0;
        cue.particleBits = -1;

        Keyframe frame;
        // The largest value of the 16-bit count, which would turn negative if it passed through a
        // signed 16-bit integer.
        frame.frames = 65535;
        frame.weilderSpriteFrame = -4;
        frame.origin = { 10.f, -0.3f };
        frame.originDegrees = 359.9f;
        frame.aimOrigin = { 1.f, 2.f };
        frame.weaponGfxScale = { -1.f, 0.75f };
        frame.projectileMid = { 3.f, 4.f };
        frame.weaponDurationFactor = 0.f;
        frame.enabled = false;
        frame.isChargeFrame = true;
        frame.releaseProjectiles = true;
        // A default element follows the filled one in both lists, so a reader that carried values
        // over from the previous element, or swapped the order, would be noticed.
        frame.shapes = { blade, AttackShape {} };
        frame.effectCues = { cue, EffectCue {} };

        AttackScript bow("player-bow");
        // The default keyframe sits between two full ones for the same reason: values must not
        // leak from one keyframe into the next.
        bow.keyframes = { frame, Keyframe {}, frame };
        bow.weilderSpriteName = "player/bow.png";
        bow.weilderSpriteWidth = 64;
        bow.weilderSpriteHeight = -1;
        bow.aimArmSpriteName = "player/arm.png";
        bow.aimArmSpriteWidth = 7;
        bow.aimArmSpriteHeight = 8;
        bow.weilderOverlaySpriteName = "player/over.png";
        bow.weilderOverlaySpriteWidth = 9;
        bow.weilderOverlaySpriteHeight = 10;
        bow.weilderAnchor = { 0.1f, 0.2f };
        bow.useAfterImages = true;
        bow.useAimOrigin = true;
        bow.defaultProjectileType = 44;
        bow.bowDrawFrames = 2;
        bow.manualAttackStep = true;
        bow.manualAttackStop = true;
        bow.requireProjectileReloadAnimation = true;
        bow.maintainProjectileVelocity = false;
        bow.renderProjectileAfterAimArm = true;
        bow.useSeparateAmmo = true;
        bow.isOverheadSwing = true;
        // The map key repeats the script's name. Only the name is stored in the file, so a key
        // that differed from it would not come back.
        AttackScriptDatabase::attackScripts().emplace(bow.name, bow);
        AttackScript jab("jab");
        jab.keyframes = { Keyframe {} };
        AttackScriptDatabase::attackScripts().emplace(jab.name, jab);

        WeaponProperties axe("axe");
        axe.spriteSheetName = "items/axes.png";
        axe.spriteFrame = 300;
        axe.spriteWidth = 31;
        axe.spriteHeight = 17;
        axe.spriteAnchor = { 0.25f, 0.875f };
        axe.perFrameDuration = 255;
        axe.wandTypeFlags = 3;
        axe.rodTypeFlags = 128;
        // Exactly on the bounds that the loader holds damage numbers to, so these survive the trip
        // unchanged.
        axe.projectileDamageMin = -1000000;
        axe.projectileDamageMax = 1000000;
        axe.projectileKnockback = 1e-30f;
        axe.projectileVelocity = 12.345f;
        axe.defaultProjectileType = 7;
        // Nine bits set, so that a cut to 8 bits would lose the top one and break the comparison.
        axe.typeFlags = 0x1ff;
        axe.heavy = true;
        axe.shapes = { blade };
        AttackScriptDatabase::weaponPropertiesMap().emplace(axe.name, axe);
        AttackScriptDatabase::weaponPropertiesMap().emplace("knife", WeaponProperties("knife"));
    }
};

// The bits of a float, so that -0 and 0 differ.
std::uint32_t bitsOf(float value)
{
    // Copying the bytes is the well-defined way to see a float's representation; reading it
    // through a pointer of another type would be undefined behaviour.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Saves a filled database, empties it, loads it again and compares whole maps, which relies on the
// equality operators of the stored types. A member added to those types should also get a
// non-default value in fillDatabase, or its loss on the way would go unnoticed.
TEST_F(AttackScriptDatabaseTest, SavedScriptsLoadBackEqualBitForBit)
{
    fillDatabase();
    // These have to be copies: references would follow the static maps through clear() and then
    // compare them with themselves.
    const AttackScriptDatabase::AttackScriptMap scripts = AttackScriptDatabase::attackScripts();
    const AttackScriptDatabase::WeaponPropertiesMap weapons = AttackScriptDatabase::weaponPropertiesMap();
    ASSERT_TRUE(AttackScriptDatabase::saveScripts());
    // The save goes through a file of this name, which must not remain once the save has
    // succeeded.
    EXPECT_FALSE(std::filesystem::exists(folder / "attacks.json.new"));

    // Without this the comparison would pass even if initialize() read nothing.
    AttackScriptDatabase::clear();
    AttackScriptDatabase::initialize();
    EXPECT_EQ(AttackScriptDatabase::attackScripts(), scripts);
    EXPECT_EQ(AttackScriptDatabase::weaponPropertiesMap(), weapons);
    const EffectCue& cue = AttackScriptDatabase::attackScripts().at("player-bow").keyframes[0].effectCues[0];
    EXPECT_EQ(bitsOf(cue.shakeAmount), bitsOf(-0.f));
    // The field is signed in memory but written as 4294967295, so reading has to bring the upper
    // half of the unsigned range back to negative numbers.
    EXPECT_EQ(cue.particleBits, -1);
    for (const char* line : { "INFO   : AttackScriptDatabase::saveScripts: saving scripts to JSON...",
             "INFO   : AttackScriptDatabase::saveScripts: DONE!",
             "INFO   : AttackScriptDatabase::loadScripts: Got attack data!" })
        EXPECT_EQ(countLines(line), 1) << line;
    EXPECT_EQ(countLines("ERROR"), 0);
}

// Compares the saved file with its full text, so member order, indentation, number format and the
// absence of a final newline are all fixed. Most members are left at their defaults, which makes
// the expected text also a record of the default values; changing a default in the types changes
// this text.
TEST_F(AttackScriptDatabaseTest, TheWriterLaysOutMembersInTheFileOrder)
{
    AttackShape shape;
    shape.vertices = { { 1.f, 2.f } };
    shape.damageMin = 1;
    shape.damageMax = 2;
    Keyframe frame;
    frame.shapes = { shape };
    frame.effectCues = { EffectCue {} };
    // Shows up in the text below as 4294967295, the same 32 bits read as unsigned.
    frame.effectCues[0].particleBits = -1;
    AttackScript script("swing");
    script.keyframes = { frame };
    AttackScriptDatabase::attackScripts().emplace("swing", script);
    AttackScriptDatabase::weaponPropertiesMap().emplace("sword", WeaponProperties("sword"));
    ASSERT_TRUE(AttackScriptDatabase::saveScripts());

    // Floats are widened to double before printing. A short value such as 0.583f therefore appears
    // as 0.5830000042915344, the double that equals the float exactly, while 0.5 and 1.0 stay
    // short.
    EXPECT_EQ(readFile("attacks.json"), R"({
    "_comment": "Similar to rooms.json, do not modify this file manually.  Use the in-game attack script editor!",
    "attack-scripts": [
        {
            "name": "swing",
            "weilder-sprite-name": "",
            "weilder-sprite-width": 0,
            "weilder-sprite-height": 0,
            "aim-arm-sprite-name": "",
            "aim-arm-sprite-width": 0,
            "aim-arm-sprite-height": 0,
            "weilder-overlay-sprite-name": "",
            "weilder-overlay-sprite-width": 0,
            "weilder-overlay-sprite-height": 0,
            "weilder-anchor-x": 0.5,
            "weilder-anchor-y": 1.0,
            "aim-arm-anchor-x": 0.5830000042915344,
            "aim-arm-anchor-y": 0.5419999957084656,
            "use-after-images": false,
            "use-aim-origin": false,
            "default-projectile-type": -1,
            "bow-draw-frames": 0,
            "manual-attack-step": false,
            "manual-attack-stop": false,
            "require-projectile-reload-animation": false,
            "maintain-projectile-velocity": true,
            "render-projectile-after-aim-arm": false,
            "use-separate-ammo": false,
            "is-overhead-swing": false,
            "keyframes": [
                {
                    "enabled": true,
                    "isChargeFrame": false,
                    "frames": 1,
                    "origin-x": 0.0,
                    "origin-y": 0.0,
                    "origin-degrees": 0.0,
                    "weilder-sprite-frame": 0,
                    "weapon-duration-factor": 1.0,
                    "aim-origin-x": 0.0,
                    "aim-origin-y": 0.0,
                    "weapon-gfx-scale-x": 1.0,
                    "weapon-gfx-scale-y": 1.0,
                    "projectile-mid-x": 0.0,
                    "projectile-mid-y": 0.0,
                    "release-projectiles": false,
                    "shapes": [
                        {
                            "enabled": true,
                            "damage-min": 1,
                            "damage-max": 2,
                            "knockback": 0.0,
                            "stun-duration": 0,
                            "default-hit-sound": 0,
                            "vertices": [
                                {
                                    "x": 1.0,
                                    "y": 2.0
                                }
                            ]
                        }
                    ],
                    "effect-cues": [
                        {
                            "type": 0,
                            "begin-at-frame-start": false,
                            "only-execute-on-weapon-stop-swing": false,
                            "only-execute-on-weapon-reload": false,
                            "frame-duration": 0,
                            "position-x": 0.0,
                            "position-y": 0.0,
                            "aabb-x": 0.0,
                            "aabb-y": 0.0,
                            "radius": 0.0,
                            "sfx-filename": "",
                            "shake-amount": 5.0,
                            "shake-time": 5,
                            "particle-type": 0,
                            "particle-count": 1,
                            "particle-bits": 4294967295
                        }
                    ]
                }
            ]
        }
    ],
    "weapon-properties": [
        {
            "name": "sword",
            "sprite-sheet-name": "items/items-weapons.png",
            "sprite-frame": 1,
            "sprite-width": 20,
            "sprite-height": 20,
            "sprite-anchor-x": 0.0,
            "sprite-anchor-y": 0.5,
            "per-frame-duration": 5,
            "wand-type-flags": 0,
            "rod-type-flags": 0,
            "projectile-damage-min": 1,
            "projectile-damage-max": 2,
            "projectile-knockback": 1.0,
            "projectile-velocity": -1.0,
            "default-projectile-type": -1,
            "type-flags": 0,
            "heavy": false,
            "shapes": []
        }
    ]
})");

    // An empty database is the comment and two empty arrays, and reads back empty.
    AttackScriptDatabase::clear();
    ASSERT_TRUE(AttackScriptDatabase::saveScripts());
    EXPECT_EQ(readFile("attacks.json"), R"({
    "_comment": "Similar to rooms.json, do not modify this file manually.  Use the in-game attack script editor!",
    "attack-scripts": [],
    "weapon-properties": []
})");
    // An entry that is not in the file, to show that a successful load replaces the map rather
    // than merging into it.
    AttackScriptDatabase::attackScripts().emplace("old", AttackScript("old"));
    AttackScriptDatabase::loadScripts();
    EXPECT_TRUE(AttackScriptDatabase::attackScripts().empty());
    EXPECT_EQ(countLines("ERROR"), 0);
}

// An integer that fits 32 bits, signed or unsigned, but not its field keeps only its low bits, and
// no ERROR is logged. With 16 bits, 70000 becomes 70000 - 65536 = 4464; with 8 bits, 300 becomes
// 44 and -1 becomes 255. Keyframe lengths below zero and damage numbers out of range are treated
// differently, as later tests show.
TEST_F(AttackScriptDatabaseTest, IntegersAreCutToTheirFieldsWidth)
{
    struct Case {
        std::string text;
        // Run after the load of its own case, since the entry it looks at does not exist while the
        // table is being built.
        std::function<bool()> holds;
    };
    // Looks the script up anew on each call. A reference kept from one case would not outlive the
    // next load, which replaces the entries.
    const auto script = []() -> const AttackScript& { return AttackScriptDatabase::attackScripts().at("s"); };
    const auto weapon = []() -> const WeaponProperties& { return AttackScriptDatabase::weaponPropertiesMap().at("w"); };
    const auto cue = [&]() -> const EffectCue& { return script().keyframes.at(0).effectCues.at(0); };
    const auto shape = [&]() -> const AttackShape& { return script().keyframes.at(0).shapes.at(0); };
    // The enumerations are cut like the other numbers: type 260 becomes 4 and hit sound 257
    // becomes 1. 65537 in a 16-bit field leaves 1, 4294967295 leaves 65535, and 258 in
    // "bow-draw-frames" leaves 2. The last case shows that the number 1 is not taken for true.
    const Case cases[] = {
        { file("", R"(, "frames": 70000)"), [&] { return script().keyframes[0].frames == 4464; } },
        { file("", "", R"(, "per-frame-duration": 300)"), [&] { return weapon().perFrameDuration == 44; } },
        { file("", R"(, "effect-cues": [{"particle-bits": 4294967295}])"), [&] { return cue().particleBits == -1; } },
        { file("", R"(, "effect-cues": [{"particle-bits": -1}])"), [&] { return cue().particleBits == -1; } },
        { file("", R"(, "effect-cues": [{"type": 260, "shake-time": -1}])"),
            [&] { return cue().type == EffectCueType::GENERATE_SHOCKWAVES && cue().shakeTime == 255; } },
        { file("", R"(, "shapes": [{"knockback": 2, "default-hit-sound": 257}])"),
            [&] { return shape().knockback == 2.0f && shape().defaultHitSound == HitSound::BLADE; } },
        { file("", "", R"(, "type-flags": 65537, "sprite-frame": 4294967295)"),
            [&] { return weapon().typeFlags == 1 && weapon().spriteFrame == 65535; } },
        { file(R"(, "bow-draw-frames": 258)"), [&] { return script().bowDrawFrames == 2; } },
        // Absent members read as 0, false or empty; only "isChargeFrame" keeps its default.
        { file(""), [&] {
             // These differ from a newly constructed Keyframe, which is enabled with factor 1 and
             // scale (1, 1). A member left out of the file is thus not the same as its default in
             // code.
             const Keyframe& frame = script().keyframes[0];
             return frame.enabled == false && frame.isChargeFrame == false && frame.weaponDurationFactor == 0.f
                 && frame.weaponGfxScale == sf::Vector2f() && script().maintainProjectileVelocity == false
                 && weapon().perFrameDuration == 0 && weapon().spriteSheetName.empty();
         } },
        { file("", R"(, "isChargeFrame": true, "enabled": 1)"),
            [&] { return script().keyframes[0].isChargeFrame && !script().keyframes[0].enabled; } },
    };
    for (const Case& c : cases) {
        writeFile("attacks.json", c.text);
        AttackScriptDatabase::loadScripts();
        // Stops here when the script did not load, since the predicates index into its keyframes
        // and shapes.
        ASSERT_EQ(AttackScriptDatabase::attackScripts().count("s"), 1u) << c.text;
        EXPECT_TRUE(c.holds()) << c.text;
    }
    EXPECT_EQ(countLines("ERROR"), 0);
}

// A file with a wrong structure or a value of the wrong kind is refused as a whole, and the
// entries already in memory stay. Text that is not JSON gets another message than JSON of the
// wrong form, so each case names the line it expects.
TEST_F(AttackScriptDatabaseTest, ABrokenFileIsRefusedAndKeepsTheScripts)
{
    const char* const REFUSED = "ERROR  : AttackScriptDatabase::loadScripts: Refusing attacks.json: ";
    const char* const UNPARSED = "ERROR  : AttackScriptDatabase::loadScripts: Error parsing attacks.json!";
    struct Case {
        std::string text;
        const char* line;
    };
    // Both arrays must be present, and integers must be written as integers: 1e3 is refused
    // although its value is whole, because JSON parsing makes it a float. "particle-bits" may run
    // from -2147483648 to 4294967295, and the two cases here are one step outside each end. 1e300
    // is a valid double but too large for a float.
    const Case cases[] = {
        { "[]", REFUSED },
        { "{}", REFUSED },
        { R"({"attack-scripts": []})", REFUSED },
        { R"({"attack-scripts": {}, "weapon-properties": []})", REFUSED },
        { R"({"attack-scripts": [3], "weapon-properties": []})", REFUSED },
        { R"({"attack-scripts": [{"name": 5}], "weapon-properties": []})", REFUSED },
        { file("", R"(, "frames": 1.5)"), REFUSED },
        { file("", R"(, "frames": 1e3)"), REFUSED },
        { file("", R"(, "effect-cues": [{"particle-bits": 4294967296}])"), REFUSED },
        { file("", R"(, "effect-cues": [{"particle-bits": -2147483649}])"), REFUSED },
        { file("", R"(, "effect-cues": [{"sfx-filename": 1}])"), REFUSED },
        { file("", R"(, "origin-x": 1e300)"), REFUSED },
        { file("", R"(, "origin-x": "1")"), REFUSED },
        { file("", R"(, "shapes": {})"), REFUSED },
        { file("", R"(, "shapes": [{"vertices": [[1, 2]]}])"), REFUSED },
        { file("", "", R"(, "projectile-damage-min": 99999999999)"), REFUSED },
        { "{\"attack-scripts\": [", UNPARSED },
        { "", UNPARSED },
    };
    for (const Case& c : cases) {
        // Each case starts from one known script and weapon, so the result does not depend on what
        // the previous case left.
        AttackScriptDatabase::clear();
        AttackScriptDatabase::attackScripts().emplace("kept", AttackScript("kept"));
        AttackScriptDatabase::weaponPropertiesMap().emplace("kept", WeaponProperties("kept"));
        // Many cases share one message, so only the growth of the count shows that this load
        // logged it.
        const int before = countLines(c.line);
        writeFile("attacks.json", c.text);
        AttackScriptDatabase::loadScripts();
        EXPECT_EQ(countLines(c.line), before + 1) << c.text;
        EXPECT_EQ(AttackScriptDatabase::attackScripts().size(), 1u) << c.text;
        EXPECT_EQ(AttackScriptDatabase::weaponPropertiesMap().size(), 1u) << c.text;
    }

    // A missing file keeps the entries too; the script still counted below is the one put in by
    // the last case of the loop.
    std::filesystem::remove(folder / "attacks.json");
    AttackScriptDatabase::loadScripts();
    EXPECT_TRUE(logContains("ERROR  : AttackScriptDatabase::loadScripts: Failed to open attacks.json! Does it exist?"));
    EXPECT_EQ(AttackScriptDatabase::attackScripts().size(), 1u);
}

// Where attacks.json is read from depends on file times: data.trz is used unless the loose file is
// newer. Bad data in the archive is also handled differently from a bad loose file, because it
// empties the database instead of leaving the old entries.
TEST_F(AttackScriptDatabaseTest, TheArchivesCopyReplacesTheScriptsEvenWhenItIsUnusable)
{
    writeFile("rooms.json", "{}");
    writeFile("palettes.json", "{}");
    // Only the bow draw tells the sources apart: 1 is the packed copy and 2 the loose one.
    const std::string archived = file(R"(, "bow-draw-frames": 1)");
    writeFile("attacks.json", archived);
    ResourceManager::setSettings({});
    ASSERT_TRUE(ResourceManager::createNewTrz());
    ASSERT_TRUE(ResourceManager::getArchive()->isLoaded());
    writeFile("attacks.json", file(R"(, "bow-draw-frames": 2)")); // the loose file says something else
    const auto packed = std::filesystem::last_write_time(folder / "data.trz");
    // The loose file was written after the archive, so its time is set back explicitly. Ten
    // seconds each way keeps the result independent of how fast the test runs and how finely the
    // file system records times.
    std::filesystem::last_write_time(folder / "attacks.json", packed - std::chrono::seconds(10)); // and is older

    AttackScriptDatabase::initialize();
    ASSERT_EQ(AttackScriptDatabase::attackScripts().count("s"), 1u);
    EXPECT_EQ(AttackScriptDatabase::attackScripts().at("s").bowDrawFrames, 1);
    EXPECT_EQ(countLines("INFO   : AttackScriptDatabase::loadScripts: Got attack data!"), 1);

    // A loose file written after the archive (an editor's save) is the newer one: the next start reads it.
    std::filesystem::last_write_time(folder / "attacks.json", packed + std::chrono::seconds(10));
    AttackScriptDatabase::loadScripts();
    EXPECT_EQ(AttackScriptDatabase::attackScripts().at("s").bowDrawFrames, 2);
    EXPECT_TRUE(logContains(
        "INFO   : AttackScriptDatabase::loadScripts: attacks.json is newer than data.trz, reading it instead."));

    // An archive record that does not parse leaves the game without attacks.
    writeFile("attacks.json", "{");
    // Packs the broken text just written. The archive is made after that write, so the loose file
    // is not the newer one and the load reads the packed record.
    ASSERT_TRUE(ResourceManager::createNewTrz());
    AttackScriptDatabase::loadScripts();
    EXPECT_TRUE(logContains("ERROR  : AttackScriptDatabase::loadScripts: Error parsing attacks.json in data.trz!"));
    EXPECT_TRUE(AttackScriptDatabase::attackScripts().empty());
    EXPECT_TRUE(AttackScriptDatabase::weaponPropertiesMap().empty());

    // The settings and the archive are static and the fixture does not reset them; left in place,
    // they would be there for the tests that run afterwards.
    ResourceManager::clearSettings();
    ResourceManager::destroyArchive();
}

// A save writes its text to attacks.json.new before it touches attacks.json, so a failure at that
// first step leaves the old file as it was. The function must also return false and must not log
// its closing message.
TEST_F(AttackScriptDatabaseTest, ASaveThatCannotBeWrittenLeavesThePreviousFileWhole)
{
    fillDatabase();
    writeFile("attacks.json", "previous");
    // A directory already holding the name makes opening a file there fail.
    std::filesystem::create_directory(folder / "attacks.json.new"); // the new file cannot be made
    EXPECT_FALSE(AttackScriptDatabase::saveScripts());
    EXPECT_EQ(readFile("attacks.json"), "previous");
    EXPECT_TRUE(logContains("ERROR  : AttackScriptDatabase::saveScripts"));
    EXPECT_FALSE(logContains("AttackScriptDatabase::saveScripts: DONE!"));
}

// Some values are corrected while the record is kept, with one ERROR line for each correction in
// these cases. A script that aims, stops manually or needs a reload must have a bow draw between 1
// and its number of keyframes; other scripts may keep 0.
TEST_F(AttackScriptDatabaseTest, ValuesAWeaponCannotUseAreKeptInRangeWhenRead)
{
    // Builds 300 keyframes with lengths 0 to 299, joined by commas, to exceed the limit of 255.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::string(i == 0 ? "" : ",") + R"({"frames": )" + std::to_string(i) + "}";
    struct Case {
        std::string keyframes;
        std::string scriptMembers;
        std::size_t keyframeCount;
        int bowDrawFrames;
        const char* line; // nullptr: no ERROR line
    };
    // A draw of 0 is raised to 1. A draw of 9 with a single keyframe is lowered to 1, the number
    // of keyframes. A draw of 2 with two keyframes sits on the upper limit and passes without a
    // message.
    const Case cases[] = {
        { many, "", 255, 0, "\"s\" has 300 keyframes; only the first 255 are kept" },
        { "{}", R"(, "use-aim-origin": true, "bow-draw-frames": 0)", 1, 1, "\"s\" has a bow draw of 0 keyframes" },
        { "{}", R"(, "manual-attack-stop": true, "bow-draw-frames": 9)", 1, 1, "\"s\" has a bow draw of 9 keyframes" },
        { "{},{}", R"(, "require-projectile-reload-animation": true)", 2, 1, "\"s\" has a bow draw of 0 keyframes" },
        { "{},{}", R"(, "use-aim-origin": true, "bow-draw-frames": 2)", 2, 2, nullptr },
        { "{}", R"(, "bow-draw-frames": 0)", 1, 0, nullptr }, // a melee script never holds
    };
    for (const Case& c : cases) {
        // Counting all ERROR lines as well as the expected one shows that nothing else was
        // reported; for cases without a line, the total must not move.
        const int errors = countLines("ERROR");
        const std::string line = std::string("ERROR  : AttackScriptDatabase::loadScripts: attack script ")
            + (c.line != nullptr ? c.line : "");
        const int lines = countLines(line);
        writeFile("attacks.json", R"({"attack-scripts": [{"name": "s", "keyframes": [)" + c.keyframes + "]"
                + c.scriptMembers + R"(}], "weapon-properties": []})");
        AttackScriptDatabase::loadScripts();
        // Valid only until the next load, so it is taken again in each round.
        const AttackScript& script = AttackScriptDatabase::attackScripts().at("s");
        EXPECT_EQ(script.keyframes.size(), c.keyframeCount) << c.scriptMembers;
        EXPECT_EQ(script.bowDrawFrames, c.bowDrawFrames) << c.scriptMembers;
        if (c.line != nullptr) {
            EXPECT_EQ(countLines(line), lines + 1) << c.scriptMembers;
        }
        EXPECT_EQ(countLines("ERROR"), errors + (c.line != nullptr ? 1 : 0)) << c.scriptMembers;
    }
    // Damage numbers are held within +-1000000, so that a wielder's bonuses added to them stay in an int.
    writeFile("attacks.json",
        file("", R"(, "shapes": [{"damage-min": 2147483647, "damage-max": -2147483648}])",
            R"(, "projectile-damage-min": 4294967295, "projectile-damage-max": 1000001)"));
    AttackScriptDatabase::loadScripts();
    const AttackShape shape = AttackScriptDatabase::attackScripts().at("s").keyframes[0].shapes[0];
    EXPECT_EQ(shape.damageMin, 1000000);
    // Each number is held on its own. The pair is not sorted, so here the minimum ends up above
    // the maximum.
    EXPECT_EQ(shape.damageMax, -1000000);
    // The cut to 32 bits comes before the range check: 4294967295 is first read as -1, which lies
    // within the range and stays. Checking first would have given 1000000.
    EXPECT_EQ(AttackScriptDatabase::weaponPropertiesMap().at("w").projectileDamageMin, -1);
    EXPECT_EQ(AttackScriptDatabase::weaponPropertiesMap().at("w").projectileDamageMax, 1000000);
    EXPECT_TRUE(logContains("ERROR  : AttackScriptDatabase::loadScripts: attack script \"s\": \"damage-min\" "
                            "2147483647 is held at 1000000"));
}

// Leaves out a single record and keeps its neighbours, unlike the refusal of a whole file. The
// causes are a missing name, a script without keyframes, a negative keyframe length and a shape
// corner beyond 4096 in either direction. One bad keyframe or corner is enough to drop the whole
// script or weapon.
TEST_F(AttackScriptDatabaseTest, RecordsNoWeaponCanPlayAreLeftOutByNameAndTheRestKept)
{
    // Each case is one record beside a playable script "good" and weapon "fine".
    struct Case {
        std::string script; // members of a second script, or empty
        std::string weapon; // members of a second weapon, or empty
        const char* line;
    };
    // Lengths are tested for a negative value after the cut to 32 bits, so 4294967295 is reported
    // as -1 rather than shortened to 65535. Element numbers count from 0, which makes the second
    // record "element 1". An absent "keyframes" member and an empty array get the same message.
    const Case cases[] = {
        { R"("name": "bad", "keyframes": [{"frames": -1}])", "",
            R"(attack script "bad" has a keyframe of -1 "frames")" },
        { R"("name": "bad", "keyframes": [{"frames": 3}, {"frames": 4294967295}])", "",
            R"(attack script "bad" has a keyframe of -1 "frames")" },
        { R"("name": "bad", "keyframes": [])", "", R"(attack script "bad" has no keyframes)" },
        { R"("name": "bad")", "", R"(attack script "bad" has no keyframes)" },
        { R"("keyframes": [{"frames": 5}])", "", R"(attack script "" has no name (element 1))" },
        { R"("name": "bad", "keyframes": [{"shapes": [{"vertices": [{"x": 1, "y": 3e38}]}]}])", "",
            R"(attack script "bad" has a shape corner (1, 3e+38) beyond +-4096)" },
        { R"("name": "bad", "keyframes": [{"shapes": [{"vertices": [{"x": -4096.5, "y": 0}]}]}])", "",
            R"(attack script "bad" has a shape corner (-4096.5, 0) beyond +-4096)" },
        { "", R"("name": "bad", "shapes": [{"vertices": [{"x": 0, "y": -1e30}]}])",
            R"(weapon "bad" has a shape corner (0, -1e+30) beyond +-4096)" },
        { "", R"("sprite-frame": 2)", R"(weapon "" has no name (element 1))" },
    };
    for (const Case& c : cases) {
        const std::string line
            = std::string("ERROR  : AttackScriptDatabase::loadScripts: ") + c.line + "; it is left out";
        // Two pairs of cases expect identical text, so the count before the load is needed to tell
        // them apart.
        const int lines = countLines(line);
        writeFile("attacks.json",
            R"({"attack-scripts": [{"name": "good", "keyframes": [{"frames": 7}]})"
                + (c.script.empty() ? "" : ", {" + c.script + "}") + R"(], "weapon-properties": [{"name": "fine"})"
                + (c.weapon.empty() ? "" : ", {" + c.weapon + "}") + "]}");
        AttackScriptDatabase::loadScripts();
        EXPECT_EQ(countLines(line), lines + 1) << c.line;
        // Has to hold before begin() is read on the next line, which would be undefined on an
        // empty map.
        ASSERT_EQ(AttackScriptDatabase::attackScripts().size(), 1u) << c.line;
        EXPECT_EQ(AttackScriptDatabase::attackScripts().begin()->first, "good") << c.line;
        EXPECT_EQ(AttackScriptDatabase::attackScripts().at("good").keyframes.at(0).frames, 7) << c.line;
        ASSERT_EQ(AttackScriptDatabase::weaponPropertiesMap().size(), 1u) << c.line;
        EXPECT_EQ(AttackScriptDatabase::weaponPropertiesMap().count("fine"), 1u) << c.line;
    }
    // Corners on the bound and the longest unsigned 16-bit keyframe are kept.
    writeFile("attacks.json",
        R"({"attack-scripts": [{"name": "edge", "keyframes": [{"frames": 65535, "shapes": [{"vertices": )"
        R"([{"x": 4096, "y": -4096}]}]}]}], "weapon-properties": []})");
    // Taken after the loop, which has logged its own errors, so that only new ones count. The
    // limits themselves are allowed: a corner at (4096, -4096) loads without a message.
    const int errors = countLines("ERROR");
    AttackScriptDatabase::loadScripts();
    ASSERT_EQ(AttackScriptDatabase::attackScripts().count("edge"), 1u);
    EXPECT_EQ(AttackScriptDatabase::attackScripts().at("edge").keyframes.at(0).frames, 65535);
    EXPECT_EQ(countLines("ERROR"), errors);
}

// Finds the lowest minimum and the highest maximum over a weapon's shapes, or takes the
// projectile's damage for a script that aims. With no shapes at all the answer is 0 to 0.
TEST_F(AttackScriptDatabaseTest, AWeaponWithoutShapesHasADamageRangeBonusesCanBeAddedTo)
{
    AttackScript melee("melee");
    melee.keyframes.resize(2);
    WeaponProperties bare("bare");
    AttackScriptDatabase::DamageRange range = AttackScriptDatabase::shapeDamageRange(melee, nullptr);
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.max, 0);
    range = AttackScriptDatabase::shapeDamageRange(melee, &bare);
    // A search for a minimum often starts at the largest int. If that start value came back for a
    // weapon without shapes, adding a bonus would overflow; half the largest int is added here to
    // show there is room.
    EXPECT_EQ(range.min + std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2);

    AttackShape low, high;
    low.damageMin = 2;
    low.damageMax = 4;
    high.damageMin = 5;
    high.damageMax = 9;
    // The smaller shape is in the second keyframe and the larger in the first, so the result 2 to
    // 9 has to combine both keyframes.
    melee.keyframes[0].shapes = { high };
    melee.keyframes[1].shapes = { low };
    bare.shapes = { high };
    range = AttackScriptDatabase::shapeDamageRange(melee, nullptr);
    EXPECT_EQ(range.min, 2);
    EXPECT_EQ(range.max, 9);
    range = AttackScriptDatabase::shapeDamageRange(melee, &bare); // the properties' shapes replace the keyframes'
    EXPECT_EQ(range.min, 5);
    EXPECT_EQ(range.max, 9);
    // The shapes are ignored from here on. 1 and 2 are the default projectile damage of a
    // WeaponProperties, not values set in this test.
    melee.useAimOrigin = true;
    range = AttackScriptDatabase::shapeDamageRange(melee, &bare); // ranged: the projectile's damage
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.max, 2);
}

// Traces one keyframe through the mirror, the rotation and the aim. The origin (10, 0) turned by
// 90 degrees becomes (0, 10), since y points down. With useAimOrigin it is measured from the
// shoulder at (0, -5), giving (0, 5). Angles add up before the mirror, which turns a into 180 - a:
// flipped and aimed, 180 - (90 + 30) = 60.
TEST_F(AttackScriptDatabaseTest, KeyframesPlaceTheWeaponMirroredAndAimed)
{
    AttackScript script("s");
    Keyframe frame;
    frame.origin = { 10.f, 0.f };
    frame.originDegrees = 30.f;
    frame.aimOrigin = { 0.f, -5.f };
    script.keyframes = { frame };
    struct Case {
        bool useAimOrigin;
        bool flipped;
        float aimAngle;
        float rotation;
        sf::Vector2f position;
        float angle;
    };
    // In the third case both the aim and the rotation are 90, yet the angle is 120 and not 210: a
    // script without useAimOrigin ignores the aim.
    const Case cases[] = {
        { false, false, 0.f, 0.f, { 10.f, 0.f }, 30.f },
        { false, true, 0.f, 0.f, { -10.f, 0.f }, 150.f }, // the mirror flips x and the turn
        { false, false, 90.f, 90.f, { 0.f, 10.f }, 120.f },
        { true, false, 90.f, 0.f, { 0.f, 5.f }, 120.f }, // turned about the shoulder
        { true, true, 90.f, 0.f, { 0.f, 5.f }, 60.f },
    };
    for (const Case& c : cases) {
        script.useAimOrigin = c.useAimOrigin;
        const sf::Vector2f position = script.keyFrameToWorldPosition(0, c.flipped, c.aimAngle, c.rotation);
        EXPECT_NEAR(position.x, c.position.x, 1e-4f) << c.useAimOrigin << c.flipped << c.aimAngle << c.rotation;
        EXPECT_NEAR(position.y, c.position.y, 1e-4f) << c.useAimOrigin << c.flipped << c.aimAngle << c.rotation;
        EXPECT_NEAR(script.keyFrameToWorldAngle(0, c.flipped, c.aimAngle, c.rotation), c.angle, 1e-3f)
            << c.useAimOrigin << c.flipped << c.aimAngle << c.rotation;
    }
    // The shoulder takes the aim whether or not the script aims.
    script.useAimOrigin = false;
    EXPECT_EQ(script.aimToWorldPosition(0, true, 45.f, 0.f), sf::Vector2f(0.f, -5.f));
    // The mirror turns 45 into 180 - 45. The position above stays the same because the shoulder's
    // x is 0.
    EXPECT_NEAR(script.aimToWorldAngle(0, true, 45.f, 0.f), 135.f, 1e-3f);

    // An index past the end is logged once per call and wraps.
    EXPECT_EQ(script.keyFrameToWorldPosition(1, false, 0.f, 0.f), script.keyFrameToWorldPosition(0, false, 0.f, 0.f));
    EXPECT_EQ(countLines("ERROR  : AttackScriptDatabase::AttackScript::keyFrameToWorldTransform: invalid keyframe! "
                         "keyFrameIndex=1"),
        1);
}

// Wrapping an index takes it modulo the number of keyframes, which must not happen when there are
// none. Each function has a neutral answer instead: an untouched origin, the mirror's own angle
// and a length of one step.
TEST_F(AttackScriptDatabaseTest, AScriptWithoutKeyframesIsLoggedNotDividedByZero)
{
    // The loader leaves such a script out; the editor can still empty one.
    const AttackScript script("empty");
    const WeaponProperties properties("w");
    EXPECT_EQ(script.keyFrameToWorldPosition(0, true, 10.f, 0.f), sf::Vector2f());
    // The aim of 10 has no effect without a keyframe; otherwise the result would be 170.
    EXPECT_NEAR(script.aimToWorldAngle(3, true, 10.f, 0.f), 180.f, 1e-3f); // the mirror alone
    EXPECT_EQ(script.keyframeLength(0, &properties, 0.f), 1);
    // One line, although two transforms were asked for: the call for the aim is not logged under
    // this text.
    EXPECT_EQ(countLines("ERROR  : AttackScriptDatabase::AttackScript::keyFrameToWorldTransform: no keyframes! "
                         "script=empty"),
        1);
    EXPECT_EQ(countLines("ERROR  : AttackScriptDatabase::AttackScript::keyframeLength: no keyframes!"), 1);
}

// Gives the number of steps a keyframe lasts. With properties it is perFrameDuration times the
// keyframe's factor, without them the keyframe's own frames; either is then multiplied by (1 -
// speedBonus), truncated and held between 1 and 65535. So 5 * 2.5 = 12.5 gives 12, and 7 frames at
// a bonus of -1 give 14.
TEST_F(AttackScriptDatabaseTest, KeyframeLengthInSteps)
{
    struct Case {
        std::uint16_t frames;
        bool properties;
        std::uint8_t perFrameDuration;
        float factor;
        float speedBonus;
        std::uint16_t steps;
    };
    // Comparisons with NaN are false, so a simple clamp could let it through to the conversion to
    // an integer, which is undefined for NaN and for values out of range.
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // A factor of 3 without properties leaves 40 as it is, because the factor only scales the
    // properties' pacing. A bonus of 1 would leave nothing of 7 frames and is raised to one step,
    // as a duration of 0 frames is.
    const Case cases[] = {
        { 40, true, 5, 1.f, 0.f, 5 }, // the properties' pacing, whatever the keyframe's frames
        { 40, true, 5, 1.f, 0.5f, 2 }, // 2.5 truncated
        { 40, true, 5, 0.f, 0.f, 1 }, // never 0 steps
        { 40, true, 5, 2.5f, 0.f, 12 },
        { 40, true, 255, 1e30f, 0.f, 65535 }, // held at the 16-bit count
        { 40, true, 5, NaN, 0.f, 1 },
        { 40, false, 5, 3.f, 0.f, 40 }, // without properties: the keyframe's frames
        { 7, false, 5, 1.f, 0.5f, 3 },
        { 0, false, 5, 1.f, 0.f, 1 },
        { 7, false, 5, 1.f, 1.f, 1 },
        { 7, false, 5, 1.f, -1.f, 14 },
    };
    for (const Case& c : cases) {
        AttackScript script("s");
        script.keyframes.resize(1);
        script.keyframes[0].frames = c.frames;
        script.keyframes[0].weaponDurationFactor = c.factor;
        WeaponProperties properties("w");
        properties.perFrameDuration = c.perFrameDuration;
        EXPECT_EQ(script.keyframeLength(0, c.properties ? &properties : nullptr, c.speedBonus), c.steps)
            << c.frames << " " << c.properties << " " << c.factor << " " << c.speedBonus;
    }
}

// Covers picking with the pointer and the centre of a shape. The points are given in world
// coordinates and the corners are moved by the transform, so a point inside the untransformed
// square must miss.
TEST_F(AttackScriptDatabaseTest, ShapesPickPointsAndHaveAFiniteCentre)
{
    AttackShape square;
    square.vertices = { { 0.f, 0.f }, { 10.f, 0.f }, { 10.f, 10.f }, { 0.f, 10.f } };
    sf::Transform moved;
    moved.translate(100.f, 0.f);
    EXPECT_TRUE(square.containsPoint(moved, { 105.f, 5.f }));
    EXPECT_TRUE(square.containsPoint(moved, { 110.f, 5.f })); // on an edge
    EXPECT_TRUE(square.containsPoint(moved, { 100.f, 0.f })); // on a corner
    EXPECT_FALSE(square.containsPoint(moved, { 5.f, 5.f }));
    // With no corners there is no outline to be outside of, and this distant point counts as
    // contained.
    EXPECT_TRUE(AttackShape {}.containsPoint(moved, { -1e6f, 3.f }));
    // The corner at index 2 lies at (110, 10) after the move. This point is 0.3 off on both axes
    // and finds it; the next one is 0.5 off on both and does not.
    EXPECT_EQ(square.findVerticesNear(moved, { 110.3f, 9.7f }), std::vector<int>({ 2 }));
    EXPECT_TRUE(square.findVerticesNear(moved, { 110.5f, 10.5f }).empty());

    struct Case {
        std::vector<sf::Vector2f> vertices;
        sf::Vector2f centre;
    };
    // The usual centroid formula divides by the area, which is zero for corners on a line. Those
    // shapes take the mean of their corners instead: (1 + 2 + 3 + 6) / 4 = 3, not the middle of
    // the extent at 3.5. Rounding can leave collinear corners a tiny area instead of zero, and
    // dividing by that would throw the centre far off, so near-zero areas need the same treatment.
    const Case cases[] = {
        { square.vertices, { 5.f, 5.f } },
        { { { 0.f, 0.f }, { 6.f, 0.f }, { 0.f, 6.f } }, { 2.f, 2.f } },
        { { { 0.f, 0.f }, { 10.f, 0.f }, { 20.f, 0.f } }, { 10.f, 0.f } }, // a thin blade: no area
        { { { 1.f, 1.f }, { 2.f, 2.f }, { 3.f, 3.f }, { 6.f, 6.f } }, { 3.f, 3.f } },
        { { { 0.1f, 0.3f }, { 0.2f, 0.6f }, { 0.3f, 0.9f } }, { 0.2f, 0.6f } }, // collinear but for rounding
        { { { 1.1f, 0.3f }, { 2.2f, 0.6f }, { 3.3f, 0.9f } }, { 2.2f, 0.6f } },
        { { { 4.f, 4.f }, { 4.f, 4.f }, { 4.f, 4.f } }, { 4.f, 4.f } },
        { { { 3.f, -1.f } }, { 3.f, -1.f } },
        { {}, { 0.f, 0.f } },
    };
    for (const Case& c : cases) {
        AttackShape shape;
        shape.vertices = c.vertices;
        const sf::Vector2f centre = shape.centroid();
        // A centre of NaN fails here as well, since the difference would not compare as within the
        // tolerance.
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5f) << c.vertices.size();
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5f) << c.vertices.size();
    }
}

// Lookups by name report a missing entry in the log and return a usable value instead of throwing.
// Scripts and weapons are separate name spaces: "club" exists only as a weapon.
TEST_F(AttackScriptDatabaseTest, NamesAreLookedUpWithoutThrowing)
{
    AttackScript swing("swing");
    swing.keyframes.resize(3);
    AttackScriptDatabase::attackScripts().emplace("swing", swing);
    AttackScriptDatabase::weaponPropertiesMap().emplace("club", WeaponProperties("club"));

    EXPECT_TRUE(AttackScriptDatabase::weaponExists("club"));
    EXPECT_FALSE(AttackScriptDatabase::attackScriptExists("club"));
    EXPECT_EQ(countLines("DEBUG  : AttackScriptDatabase::attackScriptExists: WARNING - \"club\" doesn't exist!"), 1);
    // Has to come before the lookup of "Club", which misses and would log such a line; a
    // successful lookup is silent.
    EXPECT_EQ(countLines("AttackScriptDatabase::weaponExists"), 0);
    EXPECT_TRUE(AttackScriptDatabase::attackScriptExists("swing"));
    EXPECT_FALSE(AttackScriptDatabase::weaponExists("Club")); // names compare as bytes
    EXPECT_EQ(AttackScriptDatabase::getAttackScript("swing"), swing);

    // Starts under another name, so that the checks below can only pass if the lookup really
    // returned a value.
    AttackScript missing("x");
    WeaponProperties missingWeapon("x");
    EXPECT_NO_THROW(missing = AttackScriptDatabase::getAttackScript("nope"));
    EXPECT_NO_THROW(missingWeapon = AttackScriptDatabase::getWeaponProperties("nope"));
    EXPECT_EQ(missing.name, "nope");
    EXPECT_EQ(missing.keyframes.size(), 1u); // enough for a weapon to swing once, harmlessly
    EXPECT_TRUE(missing.keyframes[0].shapes.empty());
    EXPECT_EQ(missingWeapon, WeaponProperties("nope"));
    EXPECT_TRUE(logContains("ERROR  : AttackScriptDatabase::getAttackScript: \"nope\" doesn't exist!"));
    EXPECT_TRUE(logContains("ERROR  : AttackScriptDatabase::getWeaponProperties: \"nope\" doesn't exist!"));
    // Indexing a std::map with [] would insert the missing name, and the next save would then
    // write it out.
    EXPECT_EQ(AttackScriptDatabase::attackScripts().size(), 1u); // a lookup adds nothing

    EXPECT_STREQ(hitSoundName(HitSound::BLUNT), "BLUNT");
    // A number without an enumerator must still give a string and not a null pointer, which
    // EXPECT_STREQ would report as different.
    EXPECT_STREQ(hitSoundName(static_cast<HitSound>(3)), "");
    EXPECT_STREQ(effectCueTypeName(EffectCueType::ACTIVATE_WAND), "ACTIVATE_WAND");
    EXPECT_STREQ(effectCueTypeName(static_cast<EffectCueType>(200)), "");
}

} // namespace
