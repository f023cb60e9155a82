#pragma once

#include "combat/AttackScriptDatabase.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// The attack author: writes every attack script and weapon of the game into "attacks.json". The scripts are
// made by a few motion makers (an arc swing, a thrust, a draw and release, a throw, a bite, a cast) from the
// numbers that make each attack feel like its weapon; the weapons are one table. Everything is checked against
// the art catalogue and the sound list before the file is written. Shared by the attack_author program and its
// tests.
namespace attackauthor {

// Every attack script and weapon the game ships.
struct AttackSet {
    AttackScriptDatabase::AttackScriptMap scripts;
    AttackScriptDatabase::WeaponPropertiesMap weapons;
};

// The scripts and weapons, the same on every call.
AttackSet authorAttacks();

// One sheet of the art catalogue: its frame size and frame count.
struct ArtSheet {
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = 0;
};
using ArtCatalogue = std::map<std::string, ArtSheet>;

// The sheets of the art manifest (data/art/manifest.tsv: name, set, frame width, frame height, frame count,
// ...; '#' lines are comments). Lines that do not read are left out.
ArtCatalogue readArtCatalogue(const std::string& manifestText);
// The sound names of the audio list (data/audio/audio_list.txt: "sound <name> ..." lines).
std::set<std::string> readSoundNames(const std::string& audioListText);

// A weapon the game makes: an attack script with a weapon's properties ("" for a weapon without properties),
// and who makes it.
struct WeaponUse {
    std::string script;
    std::string weapon;
    std::string maker;
};
// Every pairing the game makes: the items' weapons, the player's fists and bones, the generic scripts a weapon
// may switch to, the pet's and every creature's weapons.
const std::vector<WeaponUse>& weaponUses();

// What is wrong with the set, one sentence each naming the script or weapon; empty when it passes. A script
// needs keyframes (at most 255), keyframe lengths of 1 to 255 steps, pose frames inside its sheets and sheets
// that the catalogue holds at the stated frame size; a ranged script needs a draw count inside its keyframes;
// shapes need 3 or more corners wound clockwise on screen and convex, an ordered damage range and a known hit
// sound; cues a known type, a window inside the keyframe and known sounds. A weapon needs a sheet of the
// catalogue (or none), a frame inside it, an anchor inside the frame and sound shapes. Every pairing of
// weaponUses must name a script and a weapon that exist, a ranged script needs a weapon, and wands and rods
// need a script that casts them.
std::vector<std::string> checkAttacks(
    const AttackSet& set, const ArtCatalogue& art, const std::set<std::string>& sounds);

// The attack file of the set, as the game's own writer writes it (the attack editor saves the same layout).
std::string attackText(const AttackSet& set);
// Writes attackText into the file, beside it first and then moved into place, so that a failed run never leaves
// half a file. False with a message when it failed.
bool writeAttacks(const AttackSet& set, const std::filesystem::path& file, std::string& error);

} // namespace attackauthor
