// The attack author: the file the build writes, read back by the game, and the checks that stop a bad record.

#include "attacks/AttackAuthor.h"

#include "combat/AttackScriptDatabase.h"
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The stream is opened in binary so the bytes arrive untranslated, which the byte-for-byte
// comparisons below need. A file that cannot be opened gives an empty string and no error, so a
// caller that depends on the file has to test for that itself, as the first test does with its
// ASSERT_FALSE.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the manifest of the source tree, so the checks measure the authored attacks against the
// sheets and sizes the art really lists. The program test hands the tool the same file.
attackauthor::ArtCatalogue realArt()
{
    return attackauthor::readArtCatalogue(readWhole(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv"));
}

// The names come from the source tree's list in the same way. A sound renamed there but not in the
// authored cues makes the last check of the first test fail.
std::set<std::string> realSounds()
{
    return attackauthor::readSoundNames(readWhole(std::string(TARNVEL_SOURCE_DIR) + "/data/audio/audio_list.txt"));
}

// Every attack the game makes: the weapon of each weapon item, the player's fists and the skeleton's bone, the
// scripts a weapon switches to, the pet's and every monster's and boss's attacks (script, weapon; "" for a
// weapon without properties).
struct Wanted {
    const char* script;
    // Must not be null: the first test reads the first character to tell a named weapon from none.
    const char* weapon;
};
// This list is kept by hand, apart from attackauthor::weaponUses(), and the first test holds the
// two against each other. That comparison runs one way: a pair here that weaponUses() lacks fails,
// while a pair only weaponUses() has goes unnoticed. A new pairing therefore belongs in both. What
// counts is the pair, not the script alone, so "spear" stands under both "player-stab" and
// "player-swing".
const std::vector<Wanted> WANTED = {
    { "player-stab", "unarmed" }, // asked for by the player on entering a level
    { "player-stab", "dagger" },
    { "player-stab", "dagger2" },
    { "player-stab", "dagger3" },
    { "player-stab", "dagger-blink" },
    { "player-stab", "sword" },
    { "player-stab", "sword2" },
    { "player-stab", "sword3" },
    { "player-stab", "sword4" },
    { "player-stab", "sword5" },
    { "player-stab", "spear" },
    { "player-stab", "cqc-caestus" },
    { "player-stab", "cqc-claw" },
    { "player-stab", "cqc-qatar" },
    { "player-swing", "club" },
    { "player-swing", "club2" },
    { "player-swing", "club3" },
    { "player-swing", "club4" },
    { "player-swing", "club5" },
    { "player-swing", "club6" },
    { "player-swing", "spear" },
    { "player-swing", "flail" },
    { "player-swing", "thunder-hammer" },
    { "player-swing", "bone-melee" },
    { "player-swing", "wand-lightning" },
    { "player-swing", "wand-fire" },
    { "player-swing", "wand-ice" },
    { "player-swing", "wand-chaos" },
    { "player-swing", "wand-blink" },
    { "player-swing", "wand-poison" },
    { "player-swing", "wand-dig" },
    { "player-swing", "wand-heal" },
    { "player-swing", "wand-broken" },
    { "player-swing", "rod-magic" },
    { "player-swing", "rod-spacer" },
    { "player-swing", "rod-wave" },
    { "player-heavy-swing", "axe" },
    { "player-heavy-swing", "axe2" },
    { "player-draw-bow", "bow" },
    { "player-draw-bow", "bow2" },
    { "player-draw-xbow", "xbow" },
    { "player-throw", "projectile-bomb" },
    { "player-throw", "projectile-boomerang" },
    { "player-throw", "projectile-boomerang-enchanted" },
    { "player-throw", "projectile-snowball" },
    { "player-throw", "projectile-dagger" },
    { "player-pogo", "" }, // the player compares its weapon's script with these two
    { "player-pogo-spin", "" },
    { "player-cqc-up", "" },
    { "player-cqc-down", "" },
    { "pet-dog-bite", "" },
    { "pet-dog-lunge", "" },
    { "goblin-stab", "" },
    { "golem-smash", "" },
    { "shopkeeper-melee", "" },
    { "thief-melee", "" },
    { "zombie-melee", "" },
    { "summonedbones-melee", "" },
    { "summonedbones-mage-cast", "" },
    { "spriggan-swing", "club" },
    { "spriggan-draw-bow", "bow" },
    { "demon-armor-stab", "" },
    { "fishman-melee", "" },
    { "boss-final-combo-up", "" },
    { "boss-final-combo-thrust", "" },
    { "boss-final-combo-down", "" },
    { "shadow-knight-swing", "sword-black" },
    { "shadow-knight-stab", "sword-black" },
    { "shadow-knight-aim", "bow-shadow-knight" },
    { "golem-boss-smash", "" },
    { "golem-boss-throw", "projectile-boulder" },
};

// The script database is reached through static calls and holds its contents beyond a single test,
// so the fixture joins the temporary folder with a reset of that shared state.
class AttackAuthorTest : public TempFolderTest {
protected:
    // Runs whether the test passed or failed, so loaded scripts do not reach the next test in the
    // process. The base call has to stay, because this override replaces the base version and its
    // own teardown would otherwise not happen.
    void TearDown() override
    {
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }
};

// The file the build wrote is the author's text byte for byte, the game reads it as its loose attack file, and
// every script and weapon comes back exactly as authored, each attack the game makes among them.
TEST_F(AttackAuthorTest, TheBuiltFileLoadsThroughTheGame)
{
    const attackauthor::AttackSet authored = attackauthor::authorAttacks();
    const std::string built = readWhole(std::string(TARNVEL_RUN_DIR) + "/attacks.json");
    // An absent file also arrives here as an empty string, so the test stops before the text
    // comparisons can report a puzzling difference.
    ASSERT_FALSE(built.empty()) << "the build wrote no attacks.json";
    EXPECT_EQ(built, attackauthor::attackText(authored));
    // Authoring twice must give the same text. Output that varied from call to call would make the
    // comparison with the built file fail at random.
    EXPECT_EQ(attackauthor::attackText(attackauthor::authorAttacks()), attackauthor::attackText(authored));

    // loadScripts() takes no path, so the built text has to be in the test's folder, under the
    // name the game looks for, before the load.
    writeFile("attacks.json", built);
    // Emptied first, so the comparisons below see only what this load brought in.
    AttackScriptDatabase::clear();
    AttackScriptDatabase::loadScripts();
    EXPECT_TRUE(logContains("AttackScriptDatabase::loadScripts: Got attack data!"));
    for (const std::string& line : logLines())
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    // Whole containers are compared, so an extra entry fails as surely as a missing one. With
    // EXPECT_TRUE a failure says only that they differ, not where.
    EXPECT_TRUE(AttackScriptDatabase::attackScripts() == authored.scripts);
    EXPECT_TRUE(AttackScriptDatabase::weaponPropertiesMap() == authored.weapons);

    for (const Wanted& w : WANTED) {
        EXPECT_TRUE(AttackScriptDatabase::attackScriptExists(w.script)) << w.script;
        // An empty name starts with the terminating zero, so the weapon lookup is left out and
        // only the script has to exist.
        if (*w.weapon) {
            EXPECT_TRUE(AttackScriptDatabase::weaponExists(w.weapon)) << w.weapon;
        }
    }
    // The author's own list of what the game makes, which its checks guard, holds every one of them.
    for (const Wanted& w : WANTED) {
        // Turns true only when script and weapon match in the same entry; the script in one use
        // and the weapon in another is not enough.
        bool listed = false;
        for (const attackauthor::WeaponUse& use : attackauthor::weaponUses())
            listed = listed || (use.script == w.script && use.weapon == w.weapon);
        EXPECT_TRUE(listed) << w.script << " with \"" << w.weapon << "\"";
    }
    // The untouched set must draw no complaint. ChecksRefuseABadRecord builds on this: a complaint
    // there then comes from the spoiled record.
    EXPECT_TRUE(attackauthor::checkAttacks(authored, realArt(), realSounds()).empty());
}

// Each weapon paces the script it uses: a dagger stabs in about half the time of a sword, an axe's heavy swing
// takes twice a club's swing, and a 5-step weapon's basic swing stays near the 15 steps of three 5-step
// keyframes. The sword spin outlasts the player's 25-step turn even with the quickest blade.
TEST_F(AttackAuthorTest, WeaponsPaceTheirSwings)
{
    const attackauthor::AttackSet set = attackauthor::authorAttacks();
    struct Pace {
        const char* script;
        const char* weapon;
        // Both bounds are inclusive and count the steps of the whole script, not of one keyframe.
        int minSteps, maxSteps;
    };
    // Ranges are kept apart where the weapon has to matter. A dagger's stab may take at most 12
    // steps, a sword's at least 14 and sword4's at least 19, so no single length fits all three,
    // and a change that stopped the weapon from affecting the pace would fail here.
    const Pace paces[] = {
        { "player-stab", "dagger", 8, 12 }, { "player-stab", "unarmed", 8, 12 }, { "player-stab", "sword", 14, 18 },
        { "player-stab", "sword4", 19, 26 }, { "player-swing", "club", 15, 22 }, { "player-swing", "club5", 24, 32 },
        { "player-heavy-swing", "axe", 28, 40 },
        { "player-pogo-spin", "dagger", 25, 40 }, // the player turns the blade for 25 steps
    };
    for (const Pace& p : paces) {
        const AttackScriptDatabase::AttackScript& script = set.scripts.at(p.script);
        const WeaponProperties& weapon = set.weapons.at(p.weapon);
        int steps = 0;
        // The weapon goes into each keyframe's length, which is why one script gives different
        // totals. The sum is one full run from first keyframe to last: three keyframes of 5 steps
        // give 15, just enough for the club's lower bound.
        for (std::size_t k = 0; k < script.keyframes.size(); ++k)
            steps += script.keyframeLength(k, &weapon, 0.f);
        EXPECT_GE(steps, p.minSteps) << p.script << " with " << p.weapon;
        EXPECT_LE(steps, p.maxSteps) << p.script << " with " << p.weapon;
    }
}

// The program the build runs writes the set when it passes, and nothing at all when a sheet it names is missing
// from the art catalogue (the build then stops); wrong arguments only print how to call it.
TEST_F(AttackAuthorTest, TheProgramWritesOnlyASetThatPasses)
{
    const std::string manifest = std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv";
    const std::string sounds = std::string(TARNVEL_SOURCE_DIR) + "/data/audio/audio_list.txt";
    ASSERT_EQ(runToolToFile({ TARNVEL_ATTACK_AUTHOR, manifest, sounds, "attacks.json" }, "out.txt"), 0);
    EXPECT_EQ(readFile("attacks.json"), readWhole(std::string(TARNVEL_RUN_DIR) + "/attacks.json"));

    std::string without, line;
    std::istringstream lines(readWhole(manifest));
    // Searching backwards from position 0 can match only at the start of the line, so rfind acts
    // as a prefix test. The tab ends the name column, so a longer name with the same beginning is
    // kept. getline drops the newline, so it is put back.
    while (std::getline(lines, line))
        if (line.rfind("classes/knight/1/stab.png\t", 0) != 0)
            without += line + "\n";
    writeFile("manifest.tsv", without);
    // The output gets a name of its own because attacks.json already exists from the successful
    // run, and its presence would say nothing about this one. Exit code 1 means a refused set, 2 a
    // wrong call.
    EXPECT_EQ(runToolToFile({ TARNVEL_ATTACK_AUTHOR, "manifest.tsv", sounds, "refused.json" }, "out.txt"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "refused.json"));
    // The output path is left off here, two arguments in place of three.
    EXPECT_EQ(runToolToFile({ TARNVEL_ATTACK_AUTHOR, manifest, sounds }, "out.txt"), 2);
}

// A bad record stops the build, and the complaint names it.
TEST_F(AttackAuthorTest, ChecksRefuseABadRecord)
{
    using Set = attackauthor::AttackSet;
    // Returns a reference into the set, so assigning through it changes the record itself. It
    // picks keyframe 0, the index that the complaints of these cases name.
    auto key = [](Set& s, const char* name) -> Keyframe& { return s.scripts.at(name).keyframes.at(0); };
    struct Bad {
        const char* what;
        std::function<void(Set&)> spoil;
        // A fragment looked for anywhere in a complaint, so it may begin or end in the middle of a
        // sentence.
        const char* complaint;
    };
    // Several fragments carry numbers from the authored data, so retuning an attack can mean
    // editing its case. Only damageMin is set to 9, and the 4 in "from 9 to 4" is the dagger's own
    // maximum. Frames count from 0, so frame 6 of a 6-frame sheet and frame 144 of a 144-frame one
    // are the first that do not exist.
    const std::vector<Bad> cases = {
        { "no keyframes", [](Set& s) { s.scripts.at("goblin-stab").keyframes.clear(); },
            "script \"goblin-stab\" has no keyframes" },
        { "too many keyframes",
            [](Set& s) {
                // The vector is filled up with copies of its own first keyframe, so the count is
                // what is wrong and not the added keyframes.
                auto& k = s.scripts.at("zombie-melee").keyframes;
                k.resize(256, k.front());
            },
            "script \"zombie-melee\" has 256 keyframes" },
        { "a keyframe of no steps", [&](Set& s) { key(s, "thief-melee").frames = 0; },
            "script \"thief-melee\" keyframe 0 lasts 0 steps" },
        { "a keyframe of minutes", [&](Set& s) { key(s, "player-swing").weaponDurationFactor = 400.f; },
            "script \"player-swing\" keyframe 0 lasts 400 times" },
        { "a pose frame past the sheet", [&](Set& s) { key(s, "player-stab").weilderSpriteFrame = 6; },
            "script \"player-stab\" keyframe 0 shows pose frame 6 of a 6-frame sheet" },
        { "a sheet the art lacks",
            [](Set& s) { s.scripts.at("golem-smash").weilderSpriteName = "monster/golem/Smesh.png"; },
            "\"monster/golem/Smesh.png\", which the art catalogue lacks" },
        { "a sheet at the wrong size", [](Set& s) { s.scripts.at("fishman-melee").weilderSpriteWidth = 48; },
            "script \"fishman-melee\"'s wielder pose takes \"monster/fish_man/thrust.png\" as 48 x 48" },
        { "a weapon frame past its sheet", [](Set& s) { s.weapons.at("sword").spriteFrame = 144; },
            "weapon \"sword\" shows frame 144 of the 144-frame" },
        { "an anchor outside the picture", [](Set& s) { s.weapons.at("axe").spriteAnchor.x = 1.5f; },
            "weapon \"axe\" holds its picture at (1.5" },
        { "a shape wound the wrong way",
            [](Set& s) {
                // Swapping the second and fourth corners turns the order 0, 1, 2, 3 into 0, 3, 2,
                // 1: the same outline, walked in the other direction. The shape needs at least
                // four corners for this.
                auto& v = s.weapons.at("club").shapes.at(0).vertices;
                std::swap(v[1], v[3]);
            },
            "weapon \"club\" shape 0 turns the wrong way" },
        { "a shape of two corners",
            [](Set& s) { s.scripts.at("golem-boss-smash").keyframes.at(1).shapes.at(0).vertices.resize(2); },
            "script \"golem-boss-smash\" keyframe 1 shape 0 has 2 corners" },
        { "reversed damage", [](Set& s) { s.weapons.at("dagger").shapes.at(0).damageMin = 9; },
            "weapon \"dagger\" shape 0 rolls damage from 9 to 4" },
        { "a sound the list lacks",
            [](Set& s) {
                s.scripts.at("player-stab").keyframes.at(1).effectCues.at(0).sfxFilename = "player/swoosh.wav";
            },
            "script \"player-stab\" keyframe 1 cue 0 plays \"player/swoosh.wav\"" },
        { "a missing weapon", [](Set& s) { s.weapons.erase("dagger"); }, "weapon \"dagger\" is missing (Dagger)" },
        { "a missing script", [](Set& s) { s.scripts.erase("pet-dog-lunge"); },
            "script \"pet-dog-lunge\" is missing (the pet dog)" },
        { "a wand script that never casts",
            [](Set& s) {
                // Each keyframe is stripped of its casting cues, while the other cues stay. The
                // script is shared, so the fault shows only in its pairing with a wand or rod, and
                // "wand-fire" is the pairing looked for.
                for (Keyframe& k : s.scripts.at("player-swing").keyframes)
                    std::erase_if(
                        k.effectCues, [](const EffectCue& c) { return c.type == EffectCueType::ACTIVATE_WAND; });
            },
            "weapon \"wand-fire\" with script \"player-swing\" is a wand or rod but the script never casts" },
        { "a wand that casts every step",
            [](Set& s) {
                // The casting cues stay here and only their duration becomes 0, which separates
                // this complaint from the one about never casting.
                for (Keyframe& k : s.scripts.at("player-swing").keyframes)
                    for (EffectCue& c : k.effectCues)
                        if (c.type == EffectCueType::ACTIVATE_WAND)
                            c.frameDuration = 0;
            },
            "casts on every step of its keyframe" },
        { "a bow that jumps past its script", [](Set& s) { s.scripts.at("spriggan-draw-bow").bowDrawFrames = 3; },
            "weapon \"bow\" with script \"spriggan-draw-bow\": letting go jumps to keyframe 3, past the script's "
            "last" },
        { "a draw longer than the script", [](Set& s) { s.scripts.at("player-throw").bowDrawFrames = 9; },
            "script \"player-throw\" draws for 9 keyframes but has only 5" },
        { "a melee script that holds a projectile", [](Set& s) { s.scripts.at("thief-melee").manualAttackStop = true; },
            "script \"thief-melee\" draws, holds or reloads a projectile but does not aim" },
        { "an aimed script without a draw", [](Set& s) { s.scripts.at("golem-boss-throw").bowDrawFrames = 0; },
            "script \"golem-boss-throw\" aims but draws for 0 keyframes" },
        { "a shooting script without a weapon", [](Set& s) { s.scripts.at("golem-smash").useAimOrigin = true; },
            "script \"golem-smash\" shoots but is used without a weapon (Golem)" },
    };
    const attackauthor::ArtCatalogue art = realArt();
    const std::set<std::string> sounds = realSounds();
    for (const Bad& bad : cases) {
        // Authored afresh for each case, so one case's damage cannot carry over and satisfy or
        // hide the next.
        Set set = attackauthor::authorAttacks();
        bad.spoil(set);
        const std::vector<std::string> problems = attackauthor::checkAttacks(set, art, sounds);
        // One matching complaint is enough. Others may stand beside it, since one spoiled record
        // can break more than one rule.
        bool found = false;
        for (const std::string& p : problems)
            found = found || p.find(bad.complaint) != std::string::npos;
        // Gathers the complaints that did come, so a failure shows whether the wording changed or
        // the check stayed silent.
        std::string all;
        for (const std::string& p : problems)
            all += "\n  " + p;
        EXPECT_TRUE(found) << bad.what << ": expected \"" << bad.complaint << "\" among:" << all;
    }
}

} // namespace
