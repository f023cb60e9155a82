#pragma once

// The text of the attack file "attacks.json": one object with "_comment", "attack-scripts" and
// "weapon-properties", pretty-printed with four blanks a level. rapidjson stays inside AttackJson.cpp.
//
// Reading takes members by name and ignores the ones it does not know. An absent member reads as 0, false,
// "" or an empty array ("isChargeFrame" is the one member tested for presence: absent it stays false). Floats
// are read from any JSON number and narrowed to float; integers are read as signed 32-bit values (4294967295
// reads as -1, which is how the writer writes a particle-bits of -1) and cut to the field's width (a "frames"
// of 70000 reads as 4464, a "per-frame-duration" of 300 as 44).
//
// The file is refused as a whole when its root is not an object, when "attack-scripts" or
// "weapon-properties" is missing or not an array, when a record is not an object, or when a member holds the
// wrong kind of value: a string member that is not a string, an array member that is not an array, a float
// member that is not a number or too large for a float, an integer member with a fraction or an exponent or
// beyond the 32-bit range.
//
// Values the game cannot use are kept within range as they are read, each with an ERROR line under
// "AttackScriptDatabase::loadScripts": a script longer than 255 keyframes keeps its first 255; a ranged or
// drawn script (aim origin, manual stop or reload animation) with a bow draw of 0 keyframes holds at its first
// keyframe (1), and one whose bow draw is beyond its keyframes holds at its last; damage numbers beyond
// +-1000000 are held there.
//
// A record no weapon can play is left out (the rest of the file is kept), with an ERROR line naming it: a
// script or weapon without a name, a script without keyframes, a keyframe whose "frames" is negative as a
// 32-bit value (-1, or 4294967295 which reads as -1: a swing of 65535 steps), and a shape corner beyond
// +-4096 pixels.

#include "combat/AttackScriptDatabase.h"

#include <string>
#include <string_view>

namespace attackjson {

inline constexpr char FILE_COMMENT[]
    = "Similar to rooms.json, do not modify this file manually.  Use the in-game attack script editor!";
// The largest attack file the loader reads.
inline constexpr std::size_t MAX_TEXT_SIZE = 64u * 1024u * 1024u;

enum class ReadResult { OK, PARSE_ERROR, REFUSED };

// Reads the text into scripts and weapons, which are replaced only when the result is OK. problem says what
// was refused (REFUSED) or where parsing stopped (PARSE_ERROR).
ReadResult readAttackText(std::string_view text, AttackScriptDatabase::AttackScriptMap& scripts,
    AttackScriptDatabase::WeaponPropertiesMap& weapons, std::string& problem);

// The whole file for the two maps: entries in map order, members in the file's order. A float that is not
// finite is written as 0.
std::string writeAttackText(
    const AttackScriptDatabase::AttackScriptMap& scripts, const AttackScriptDatabase::WeaponPropertiesMap& weapons);

} // namespace attackjson
